// Every file the program writes, written onto a small disk that fills up part-way: the writer reports the
// failure and leaves nothing under the chosen name (nor a temporary file beside it).
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/error.h"
#include "core/sales/receipt.h"
#include "services/backup_service.h"
#include "services/bulk_import.h"
#include "services/report_export.h"
#include "support/app_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace pos;

namespace {

// Gives the two report writers 3000 rows of five columns, enough text that the finished PDF or
// workbook is expected to outgrow even the roomiest case, 64 kB. Cutting the row count could let a
// write succeed and fail the test.
TableData big_report()
{
    TableData data;
    data.headers = QStringList { "Invoice", "Date", "Customer", "Cashier", "Total" };
    for (int i = 0; i < 3000; ++i)
        data.rows.push_back({ QStringLiteral("INV-%1").arg(i), QStringLiteral("2025-01-31 17:45"),
            QStringLiteral("Customer number %1").arg(i), QStringLiteral("Cashier"),
            QStringLiteral("12.50") });
    return data;
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, so each writer and free-space pair
// gets its own TempApp, and the filler table made for one backup row is not carried into the next.
class TestWritersOnFullDisk : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempApp> app_;

private Q_SLOTS:
    void init() { app_ = std::make_unique<test::TempApp>(); }
    void cleanup() { app_.reset(); }

    // Builds 16 rows: four writers at 0, 8 and 64 kB free, then two templates at 0 and 4 kB. The
    // shift turns bytes into the kB shown in the row name, so 8 << 10 = 8192 is printed as 8.
    void a_full_disk_fails_the_write_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("left");
        // Room for part of the file, never all of it (a template is about 6 kB).
        for (const char* writer : { "report pdf", "report xlsx", "backup", "receipt" })
            for (const qint64 left : { qint64(0), qint64(8 << 10), qint64(64 << 10) })
                QTest::addRow("%s, %lld kB free", writer, left >> 10) << QString::fromLatin1(writer) << left;
        // Templates stop at 4 kB because 8 kB would hold the whole file and the write would
        // rightly succeed.
        for (const char* writer : { "products template", "suppliers template" })
            for (const qint64 left : { qint64(0), qint64(4 << 10) })
                QTest::addRow("%s, %lld kB free", writer, left >> 10) << QString::fromLatin1(writer) << left;
    }
    void a_full_disk_fails_the_write()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, left);
        test::SmallDisk disk(4 << 20);
        POS_REQUIRE_SMALL_DISK(disk);
        if (writer == QLatin1String("backup")) {
            // A database that does not pack into the room left.
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
            // 256 kB of random bytes hardly compress, so the zipped backup stays well above 64 kB;
            // a repeated byte would shrink to almost nothing. The fixed seed gives the same data
            // on each run.
            QByteArray noise(256 << 10, Qt::Uninitialized);
            QRandomGenerator gen(7);
            for (char& c : noise)
                c = char(gen.bounded(256));
            s.exec(QStringLiteral("INSERT INTO filler VALUES (?)"), { noise });
            s.commit();
        }
        const TableData report = big_report();
        disk.fill_leaving(left);

        // Each branch sets the path before calling its writer, so it is still known after a throw.
        // An empty failure after the try block means the writer returned normally.
        QString path;
        QString failure;
        try {
            if (writer == QLatin1String("report pdf")) {
                path = disk.path(QStringLiteral("Sales.pdf"));
                write_report_pdf(path, QStringLiteral("Sales"), QStringLiteral("3000 sales"), report);
            } else if (writer == QLatin1String("report xlsx")) {
                path = disk.path(QStringLiteral("Sales.xlsx"));
                write_report_xlsx(path, QStringLiteral("Sales"), QStringLiteral("3000 sales"), report);
            } else if (writer == QLatin1String("products template")) {
                path = disk.path(QStringLiteral("Products_Import_Template.xlsx"));
                generate_products_template(path);
            } else if (writer == QLatin1String("suppliers template")) {
                path = disk.path(QStringLiteral("Suppliers_Import_Template.xlsx"));
                generate_suppliers_template(path);
            } else if (writer == QLatin1String("backup")) {
                path = disk.path(QStringLiteral("Ulvio_POS_Backup_20250131_174502.zip"));
                create_backup(path);
            } else {
                // Receipts go into the application folder's "receipts" folder.
                close_all_connections();
                set_app_dir_for_tests(disk.dir());
                QDir().mkpath(disk.path(QStringLiteral("receipts")));
                // Fills again because the new receipts folder may itself have used some of the
                // free space.
                disk.fill_leaving(left);
                path = disk.path(QStringLiteral("receipts/INV-20250131174502.txt"));
                // 100000 characters take at least 100000 bytes, more than the 65536 of the largest
                // case.
                _write_receipt_file(QStringLiteral("INV-20250131174502"), QString(100000, u'r'));
            }
        } catch (const Error& e) {
            failure = e.message();
        }
        // Must come before the checks: a failing QVERIFY2 returns from the function at once, which
        // would leave the application folder pointing at the small disk.
        set_app_dir_for_tests(app_->dir());
        QVERIFY2(!failure.isEmpty(), qPrintable(writer + QStringLiteral(" reported success")));
        // The reason is the system's (or the database's) word for a full disk.
        QVERIFY2(failure.contains(QStringLiteral("No space left on device"))
                || failure.contains(QStringLiteral("database or disk is full")),
            qPrintable(failure));
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        // QDir::Hidden also lists dot-named temporary files. The listing does not descend into
        // folders, so receipts is read separately below.
        QStringList left_over = QDir(disk.dir()).entryList(QDir::Files | QDir::Hidden);
        left_over.removeAll(QStringLiteral("filler.bin"));
        // For the other writers this folder does not exist, and listing a missing folder gives an
        // empty list.
        const QStringList in_receipts
            = QDir(disk.path(QStringLiteral("receipts"))).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(
            left_over.isEmpty() && in_receipts.isEmpty(), qPrintable((left_over + in_receipts).join(u' ')));
    }
};

QTEST_MAIN(TestWritersOnFullDisk)
#include "test_writers_on_full_disk.moc"
