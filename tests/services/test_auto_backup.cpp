// Automatic backups on a real pos.db into a real folder: the names they own, a verified backup under
// the default name, the rotation that touches nothing else, the failures, and kills at random moments.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "support/app_fixture.h"
#include "support/kill_loop.h"
#include "support/seed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace pos;

namespace {

const QDateTime NOW(QDate(2025, 1, 31), QTime(17, 45, 2)); // local time
const QString NOW_NAME = QStringLiteral("Ulvio_POS_Backup_20250131_174502.zip");

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList backups_in(const QString& folder)
{
    QStringList out;
    for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (is_backup_file_name(n)) out << n;
    return out;
}

QStringList all_names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Empty when the archive validates (its extraction folder removed again), else why not.
QString validation_problem(const QString& archive)
{
    try {
        QDir(validate_backup(archive)).removeRecursively();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Files beside the backups that no backup run may touch: names close to a backup's, in other cases,
// other suffixes, a folder named as one.
const QStringList OTHERS
    = { "notes.txt", "Ulvio_POS_Backup_old.zip", "Ulvio_POS_Backup_20200101_000000.zip.bak",
          "ulvio_pos_backup_20200101_000000.zip", "Ulvio_POS_Backup_20200101_00000.zip",
          "Ulvio_POS_Backup_20200101_000000.ZIP", "pre_restore_backup_20200101_000000.zip" };

QMap<QString, QByteArray> write_others(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& n : OTHERS) {
        write_bytes(QDir(folder).filePath(n), n.toUtf8());
        out.insert(n, digest(QDir(folder).filePath(n)));
    }
    QDir(folder).mkpath(QStringLiteral("Ulvio_POS_Backup_20000101_000000.zip"));
    return out;
}

QString others_changed(const QString& folder, const QMap<QString, QByteArray>& others)
{
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        if (digest(QDir(folder).filePath(it.key())) != it.value())
            return it.key() + QStringLiteral(" changed");
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("Ulvio_POS_Backup_20000101_000000.zip"))).isDir())
        return QStringLiteral("the folder named as a backup is gone");
    return {};
}

} // namespace

class TestAutoBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 5 });
        write_bytes(app_path(QStringLiteral("product_images/tea.png")), "not really a picture");
        folder_ = app_->path(QStringLiteral("usb"));
        QDir().mkpath(folder_);
        Clock::set_fixed(NOW);
    }
    void cleanup()
    {
        Clock::set_fixed(std::nullopt);
        app_.reset();
    }

    void backup_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("is_backup");
        QTest::newRow("default name") << NOW_NAME << true;
        for (const QString& other : OTHERS)
            QTest::newRow(qPrintable(other)) << other << false;
        QTest::newRow("working name") << NOW_NAME + QStringLiteral(".part") << false;
        QTest::newRow("path") << QStringLiteral("x/") + NOW_NAME << false;
    }
    void backup_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, is_backup);
        QCOMPARE(is_backup_file_name(name), is_backup);
    }

    // The backup lands under the default name, verified, with no working file and no extraction folder
    // left; the oldest beyond the kept number go, nothing else in the folder does.
    void verified_backup_and_rotation()
    {
        const QMap<QString, QByteArray> others = write_others(folder_);
        for (const char* stamp :
            { "20250101_080000", "20250102_080000", "20250103_080000", "20250104_080000" })
            write_bytes(QDir(folder_).filePath(QStringLiteral("Ulvio_POS_Backup_%1.zip").arg(stamp)), "old");

        const QString path = run_automatic_backup(folder_, 3);
        QCOMPARE(path, QDir(folder_).filePath(NOW_NAME));
        QCOMPARE(validation_problem(path), QString());
        QCOMPARE(backups_in(folder_),
            QStringList({ "Ulvio_POS_Backup_20250103_080000.zip", "Ulvio_POS_Backup_20250104_080000.zip",
                NOW_NAME }));
        QCOMPARE(others_changed(folder_, others), QString());
        QStringList expected = OTHERS;
        expected << QStringLiteral("Ulvio_POS_Backup_20000101_000000.zip") << backups_in(folder_);
        expected.sort();
        QCOMPARE(all_names(folder_), expected);
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
    }

    // Working files of a run cut off long ago are cleared; fresh ones may be another till's run.
    void old_working_files_are_cleared()
    {
        const QString old
            = QDir(folder_).filePath(QStringLiteral("Ulvio_POS_Backup_20240101_000000.zip.part"));
        const QString old_snapshot = old + QStringLiteral(".tmp.db");
        const QString fresh
            = QDir(folder_).filePath(QStringLiteral("Ulvio_POS_Backup_20250131_170000.zip.part"));
        for (const QString& p : { old, old_snapshot, fresh })
            write_bytes(p, "partial");
        for (const QString& p : { old, old_snapshot }) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(
                QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
        }
        run_automatic_backup(folder_, 14);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(!QFileInfo::exists(old_snapshot));
        QVERIFY(QFileInfo::exists(fresh));
    }

    // A failed run says why, leaves every backup the folder had and nothing under a backup's name.
    void failures_keep_what_was_there_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "missing"
                                        << "the folder %1 is not available";
        QTest::newRow("written backup does not validate")
            << "not a shop database"
            << "the written backup did not pass its check: This backup file looks corrupted or isn't an "
               "Ulvio POS database.";
    }
    void failures_keep_what_was_there()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QString folder = folder_;
        const QString kept = QDir(folder_).filePath(QStringLiteral("Ulvio_POS_Backup_20250101_080000.zip"));
        write_bytes(kept, "an older backup");
        if (fault == QLatin1String("missing")) folder = app_->path(QStringLiteral("unplugged"));
        if (fault == QLatin1String("not a shop database")) {
            Session s = get_session();
            s.exec(QStringLiteral("DROP TABLE sales"));
            s.commit();
        }
        QString error;
        try {
            run_automatic_backup(folder, 1);
        } catch (const BackupError& e) {
            error = e.message();
        }
        QCOMPARE(error,
            reason.contains(QLatin1String("%1")) ? reason.arg(QDir::toNativeSeparators(folder)) : reason);
        QCOMPARE(backups_in(folder_), QStringList({ "Ulvio_POS_Backup_20250101_080000.zip" }));
        QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden),
            QStringList({ "Ulvio_POS_Backup_20250101_080000.zip" }));
    }

    // Killed at random moments of backups and their rotation, over and over: the folder never holds a
    // file under a backup's name that does not validate, never loses a verified backup other than the
    // oldest beyond the three kept, and never any other file.
    void kills_never_cost_a_verified_backup()
    {
        // Enough data (most of it not compressible) that a backup takes long enough to be cut anywhere.
        {
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE filler (data BLOB)"));
            QRandomGenerator rng(7);
            for (int i = 0; i < 24; ++i) {
                QByteArray blob(128 * 1024, Qt::Uninitialized);
                rng.fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
                s.exec(QStringLiteral("INSERT INTO filler VALUES (?)"), { blob });
            }
            s.commit();
        }
        // One verified backup is there before the first kill, so every round has one to keep even where the
        // machine is too slow for a backup to finish between two kills.
        Clock::set_fixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0), Qt::LocalTime));
        QVERIFY(!run_automatic_backup(folder_, 3).isEmpty());
        close_all_connections();
        const QMap<QString, QByteArray> others = write_others(folder_);

        QStringList before = backups_in(folder_);
        QCOMPARE(before.size(), 1);
        int rotated = 0;
        const auto check = [&]() -> QString {
            const QStringList now = backups_in(folder_);
            for (const QString& n : now)
                if (const QString p = validation_problem(QDir(folder_).filePath(n)); !p.isEmpty())
                    return n + QStringLiteral(" does not validate: ") + p;
            for (const QString& gone : before) {
                if (now.contains(gone)) continue;
                // Only rotation may take one, and only once three newer verified ones are there.
                const auto newer
                    = std::count_if(now.cbegin(), now.cend(), [&](const QString& n) { return n > gone; });
                if (newer < 3) return gone + QStringLiteral(" was lost");
                ++rotated;
            }
            if (const QString changed = others_changed(folder_, others); !changed.isEmpty()) return changed;
            before = now;
            return {};
        };
        const test::KillLoopResult r = test::kill_writer_repeatedly(
            QStringLiteral(POS_BINARY_DIR "/tests/auto_backup_writer"), app_->dir(), 25, check);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(!before.isEmpty());
        qInfo("%d verified backups in the folder at the end, %d rotated away", int(before.size()), rotated);
    }

private:
    std::unique_ptr<test::TempApp> app_;
    QString folder_;
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "test_auto_backup.moc"
