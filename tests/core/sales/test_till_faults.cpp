// A till on a server that goes away: restarted while the till is idle and while it checks out, and cut
// off for half a minute (every process of the server paused). Each time the till says so, keeps the
// cart, stores nothing half, and sells again after the server is back, without a new login. The server is
// one of the test's own, so the other test programs on the shared one are not disturbed.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/sales/sale_recording.h"
#include "support/app_fixture.h"
#include "support/own_server.h"
#include "support/scripted_prompts.h"
#include "support/seed.h"
#include "support/server_env.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <libpq-fe.h>
#include <thread>

using namespace pos;
using pos::ui::SaleWindow;

namespace {

// The checkout's message: a connection that broke, or one that could not be made again.
bool says_unreachable(const QString& text)
{
    return text == QLatin1String("Failed to save sale: the database server cannot be reached")
        || (text.startsWith(QLatin1String("Failed to save sale: the database server \""))
            && text.contains(QLatin1String("\" cannot be reached: ")));
}

qint64 count(const char* sql)
{
    Session s = get_session();
    return s.scalar(QString::fromLatin1(sql)).toLongLong();
}

// Every sale whole, and stock the sum of the ledger.
void check_nothing_half_stored()
{
    QCOMPARE(
        count("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS (SELECT 1 FROM sale_items i WHERE i.sale_id = "
              "s.id) OR NOT EXISTS (SELECT 1 FROM payments p WHERE p.sale_id = s.id)"),
        0LL);
    QCOMPARE(count("SELECT COUNT(*) FROM sale_items i WHERE NOT EXISTS (SELECT 1 FROM sales s WHERE s.id = "
                   "i.sale_id)"),
        0LL);
    QCOMPARE(
        count("SELECT COUNT(*) FROM products p WHERE ABS(p.stock_qty - (SELECT COALESCE(SUM(change_qty), "
              "0) FROM inventory_ledger l WHERE l.product_id = p.id)) > 0.000001"),
        0LL);
}

} // namespace

class TestTillFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!test::on_server()) QSKIP("a till on a server (the postgresql run)");
        server_ = std::make_unique<test::OwnServer>();
        close_all_connections();
        set_app_dir_for_tests(dir_.path());
        set_database_server_for_tests(server_->conninfo());
        test::prepare_quietly();
        product_ = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 4, .stock_qty = 100 });
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
    }
    void cleanupTestCase()
    {
        close_all_connections();
        set_database_server_for_tests(QString());
        set_app_dir_for_tests(QString());
        server_.reset();
    }
    void init() { prompts_ = std::make_unique<test::ScriptedPrompts>(); }
    void cleanup() { prompts_.reset(); }

    // Restarted while the till sat idle: its pooled connections were ended meanwhile.
    void server_restarted_while_idle()
    {
        SaleWindow w(admin_);
        QVERIFY(checkout(w, 1));
        const qint64 sales = count("SELECT COUNT(*) FROM sales");
        w.add_product_id_to_cart(product_);
        server_->stop();
        QVERIFY(!checkout(w, 0));
        QCOMPARE(prompts_->last().kind, QStringLiteral("critical"));
        QVERIFY2(says_unreachable(prompts_->last().text), qPrintable(prompts_->last().text));
        QCOMPARE(int(w.cart().size()), 1);
        server_->start();
        // The same cart goes through on the first try after the restart.
        QVERIFY(checkout(w, 0));
        QVERIFY(w.cart().empty());
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), sales + 1);
        check_nothing_half_stored();
    }

    // Restarted in the middle of a checkout: another till holds the product's row, so the checkout waits
    // inside its transaction (sale row written, stock not yet) when the server goes down.
    void server_restarted_during_checkout()
    {
        const qint64 sales = count("SELECT COUNT(*) FROM sales");
        SaleWindow w(admin_);
        PGconn* other = PQconnectdb(server_->conninfo().toUtf8().constData());
        QCOMPARE(PQstatus(other), CONNECTION_OK);
        PQclear(PQexec(other,
            QByteArray(
                "BEGIN; SELECT 1 FROM products WHERE id = " + QByteArray::number(product_) + " FOR UPDATE")
                .constData()));
        std::thread stopper([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            server_->stop();
        });
        const bool saved = checkout(w, 1);
        stopper.join();
        PQfinish(other);
        QVERIFY(!saved);
        QVERIFY2(says_unreachable(prompts_->last().text), qPrintable(prompts_->last().text));
        QCOMPARE(int(w.cart().size()), 1);
        server_->start();
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), sales);
        check_nothing_half_stored();
        QVERIFY(checkout(w, 0));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), sales + 1);
    }

    // The connection cut for 30 s (POS_CUT_SECONDS): a checkout meanwhile gives up before the cut ends,
    // the screen says the server cannot be reached, and both mend by themselves once it answers.
    void connection_cut_for_half_a_minute()
    {
        const int seconds = qEnvironmentVariableIsSet("POS_CUT_SECONDS")
            ? qEnvironmentVariableIntValue("POS_CUT_SECONDS")
            : 30;
        const qint64 sales = count("SELECT COUNT(*) FROM sales");
        SaleWindow w(admin_);
        QVERIFY(!w.server_notice()->isVisibleTo(&w));
        w.add_product_id_to_cart(product_);
        QCOMPARE(int(w.cart().size()), 1);
        server_->pause();
        std::atomic<bool> resumed { false };
        std::thread resumer([this, seconds, &resumed] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            server_->resume();
            resumed = true;
        });
        QElapsedTimer waited;
        waited.start();
        const bool saved = checkout(w, 0);
        const bool gave_up_during_cut = !resumed;
        qInfo().noquote() << "the checkout gave up after" << QLocale::c().toString(waited.elapsed()) << "ms";
        QTRY_VERIFY_WITH_TIMEOUT(w.server_notice()->isVisibleTo(&w) || resumed, 20000);
        const bool notice_during_cut = !resumed && w.server_notice()->isVisibleTo(&w);
        resumer.join();
        QVERIFY2(!saved, qPrintable(prompts_->last().text));
        QVERIFY(gave_up_during_cut);
        QVERIFY(notice_during_cut);
        QVERIFY2(says_unreachable(prompts_->last().text), qPrintable(prompts_->last().text));
        QCOMPARE(int(w.cart().size()), 1);
        QCOMPARE(w.server_notice()->text(), SaleWindow::SERVER_AWAY_NOTICE);

        QTRY_VERIFY_WITH_TIMEOUT(!w.server_notice()->isVisibleTo(&w), 20000);
        QVERIFY(checkout(w, 0));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), sales + 1);
        check_nothing_half_stored();
    }

    // The server goes quiet after the till sent the commit and before it confirmed it: it still runs that
    // commit once it answers again, so the till must not say that nothing was saved.
    void commit_unconfirmed_is_said_as_such()
    {
        const qint64 before = count("SELECT COUNT(*) FROM categories");
        QString said;
        {
            Session s = get_session();
            s.insert("categories", { { "name", QStringLiteral("Teas") } });
            server_->pause();
            try {
                s.commit();
            } catch (const DbError& e) {
                said = e.message();
            }
        }
        server_->resume();
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT COUNT(*) FROM categories"), before + 1, 10000);
        QCOMPARE(said, QString::fromLatin1(COMMIT_UNCONFIRMED_MESSAGE));
    }

    // The connection broken while the commit waits for its answer (the server's process for it killed):
    // the outcome is not known to the till, so it says so rather than that the server cannot be reached.
    void commit_on_a_broken_connection_is_unconfirmed()
    {
        QString said;
        {
            Session s = get_session();
            const qint64 pid = s.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            s.insert("categories", { { "name", QStringLiteral("Herbs") } });
            server_->pause();
            std::thread killer([pid] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                ::kill(pid_t(pid), SIGKILL);
            });
            try {
                s.commit();
            } catch (const DbError& e) {
                said = e.message();
            }
            killer.join();
        }
        server_->resume();
        QCOMPARE(said, QString::fromLatin1(COMMIT_UNCONFIRMED_MESSAGE));
        // The server mends itself after losing a process; the till goes on once it answers.
        close_all_connections();
        QTRY_VERIFY_WITH_TIMEOUT(server_answers(), 20000);
    }

private:
    static bool server_answers()
    {
        try {
            count("SELECT COUNT(*) FROM categories");
            return true;
        } catch (const DbError&) {
            return false;
        }
    }

    // Adds `units` of the product and completes the sale with exact cash; true when it was saved.
    bool checkout(SaleWindow& w, int units)
    {
        for (int i = 0; i < units; ++i)
            w.add_product_id_to_cart(product_);
        w.fill_exact_cash();
        prompts_->on_dialog([](QDialog*) { return int(QDialog::Rejected); }); // the receipt preview
        const size_t calls = prompts_->calls.size();
        w.complete_and_preview();
        const bool saved = w.cart().empty();
        // Saved: the preview is the one prompt; refused: one message, and no preview.
        if (prompts_->calls.size() != calls + 1) return false;
        if (!saved) prompts_->dialog_handlers.clear();
        return saved;
    }

    QTemporaryDir dir_;
    std::unique_ptr<test::OwnServer> server_;
    std::unique_ptr<test::ScriptedPrompts> prompts_;
    qint64 product_ = 0;
    User admin_;
};

QTEST_MAIN(TestTillFaults)
#include "test_till_faults.moc"
