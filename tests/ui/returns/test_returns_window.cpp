/*
 * Drives the returns window through its own widgets and checks the outcome on screen, in the
 * dialogs and in the database. A case searches for a sale, opens a match, picks a line and presses
 * the button, while scripted prompts stand in for the user's answers. Those answers must be queued
 * before the button is pressed, because the dialogs run inside the click. The cases share one
 * seeded sale of 3 tea and 1.5 jam, and count on starting without any recorded returns.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "support/seed.h"
#include "support/seed_returns.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/returns/returns_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace pos;
using pos::ui::ReturnsWindow;

namespace {

// Also keeps what the quantity dialog was opened with.
struct QtyPrompts : test::ScriptedPrompts {
    struct Asked {
        double value, min, max;
        int decimals;
    };
    // One entry for each quantity dialog in the order they opened, so at(1) is the second one of
    // the test case.
    std::vector<Asked> asked;
    std::optional<double> get_double(QWidget* w, const QString& title, const QString& label, double value,
        double min, double max, int decimals) override
    {
        // Recorded before the scripted answer is fetched, so a dialog that ends up cancelled is
        // kept as well.
        asked.push_back({ value, min, max, decimals });
        return ScriptedPrompts::get_double(w, title, label, value, min, max, decimals);
    }
};

// Goes through the search button, so the text reaches the window exactly as typed, with any spaces
// around it; trimming is left to the window.
void search(ReturnsWindow& w, const QString& text)
{
    w.search_field()->setText(text);
    w.search_button()->click();
}

// Selecting the row is enough to open the sale; no double-click or button is involved.
void open_match(ReturnsWindow& w, int row)
{
    w.matches_view()->selectRow(row);
}

// Column 4 holds the return status, such as "Partially Returned (1/3)".
QString status(const ReturnsWindow& w, int row)
{
    return w.lines_model()->text(row, 4);
}

} // namespace

class TestReturnsWindow : public test::UiCaseWith<QtyPrompts> {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        tea_ = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 4.0, .stock_qty = 10 });
        jam_ = test::add_product({ .name = QStringLiteral("Jam"), .sale_price = 3.0, .stock_qty = 10 });
        // The total is 3 x 4.00 + 1.5 x 3.00 = 16.50. Seeding the sale also takes the goods out of
        // stock, which leaves 7 tea and 8.5 jam; the stock checks below start from these numbers.
        // The time is stored in UTC, so 14:45 shows as 15:45 in Berlin.
        sale_ = test::add_sale_at(QStringLiteral("INV-20240131-1545"), { { tea_, 3 }, { jam_, 1.5 } },
            admin_.id, QVariant(), QStringLiteral("2024-01-31 14:45:02.000000"));
    }

private:
    User admin_;
    qint64 tea_ = 0, jam_ = 0;
    qint64 sale_ = 0;

    // Selects the line, answers the quantity and reason dialogs (a cancelled quantity asks no reason),
    // presses the button.
    void return_line(ReturnsWindow& w, int row, const QVariant& qty, const QVariant& reason = QString())
    {
        // The order matters: the line is selected first, then the answers are queued, then the
        // click uses them up. A null quantity means cancel, and a reason queued after it would be
        // left over for the next dialog.
        w.lines_view()->selectRow(row);
        prompts().answer(qty);
        if (!qty.isNull()) prompts().answer(reason);
        w.process_button()->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected times are Berlin times, so the zone is set here, before the first case
        // runs. Changing the variable alone may not reach the C library, so tzset makes it read
        // the zone again.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void search_fills_matches_and_opening_one_shows_its_lines()
    {
        ReturnsWindow w(admin_);
        // Blank text does nothing at all, also after a search.
        search(w, QStringLiteral("   "));
        QCOMPARE(w.matches_model()->rowCount(), 0);
        search(w, QStringLiteral("1545"));
        QCOMPARE(w.matches_model()->all_texts(),
            (std::vector<QStringList> {
                { "INV-20240131-1545", "Walk-in Customer", "Admin", "2024-01-31 15:45", "Rs. 16.50" } }));
        open_match(w, 0);
        QVERIFY(w.current_sale());
        // The marks around the cashier's name are Unicode isolates: they keep a name written right
        // to left from reordering the rest of the line.
        QCOMPARE(w.info_label()->text(),
            QStringLiteral("Invoice INV-20240131-1545 — 2024-01-31 15:45 — Cashier: \u2068Admin\u2069 — "
                           "Total: Rs. 16.50"));
        QCOMPARE(w.lines_model()->all_texts(),
            (std::vector<QStringList> { { "Tea", "3", "Rs. 4.00", "Rs. 12.00", "Not Returned" },
                { "Jam", "1.5", "Rs. 3.00", "Rs. 4.50", "Not Returned" } }));
        // A blank search must leave the earlier match and the open sale alone, and the empty call
        // list shows that no message was raised up to here.
        search(w, QStringLiteral(" \t "));
        QCOMPARE(w.matches_model()->rowCount(), 1);
        QVERIFY(w.current_sale());
        QVERIFY(prompts().calls.empty());

        // A new search clears the shown sale; no match says so with the trimmed text.
        search(w, QStringLiteral("  nobody "));
        QCOMPARE(w.matches_model()->rowCount(), 0);
        QVERIFY(!w.current_sale());
        QCOMPARE(w.lines_model()->rowCount(), 0);
        QVERIFY(w.info_label()->text().isEmpty());
        QCOMPARE(prompts().last().title, QStringLiteral("No Matches"));
        QCOMPARE(prompts().last().text, QStringLiteral("No sales found matching 'nobody'."));
    }

    // Returns one tea line in two steps, 1 and then 2 of 3, and follows what each step does to the
    // next dialog's limit, the status, the stock and the selection.
    void one_then_two_of_three_ends_fully_returned_and_unselectable()
    {
        ReturnsWindow w(admin_);
        search(w, QStringLiteral("INV"));
        open_match(w, 0);
        return_line(w, 0, 1.0, QStringLiteral("  wrong size "));
        QCOMPARE(
            prompts().of_kind("get_double").at(0).text, QStringLiteral("Quantity to return (max 3.000):"));
        QCOMPARE(prompts().of_kind("get_text").at(0).title, QStringLiteral("Reason"));
        QCOMPARE(prompts().of_kind("get_text").at(0).text, QStringLiteral("Reason for return (optional):"));
        QCOMPARE(prompts().last().title, QStringLiteral("Return Processed"));
        // One tea at 4.00 each is refunded, not the line's total of 12.00.
        QCOMPARE(prompts().last().text, QStringLiteral("Return recorded. Refund due: Rs. 4.00"));
        QCOMPARE(status(w, 0), QStringLiteral("Partially Returned (1/3)"));
        QCOMPARE(w.returned_by_item().begin()->second, 1.0);
        // The reason was answered with spaces around it and is stored without them.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT reason FROM returns")).toString(),
            QStringLiteral("wrong size"));

        return_line(w, 0, 2.0);
        // After the first return 3 - 1 = 2 are left, and that is both the quantity offered and the
        // most allowed.
        QCOMPARE(prompts().asked.at(1).value, 2.0);
        QCOMPARE(prompts().asked.at(1).max, 2.0);
        QCOMPARE(status(w, 0), QStringLiteral("Fully Returned"));
        // Both returns went back on the shelf: 7 + 1 + 2 = 10, the stock before the sale.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), { tea_ })
                     .toDouble(),
            10.0);
        const QModelIndex cell = w.lines_model()->index(0, 2);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0x5b, 0x65, 0x77));
        QVERIFY(!(w.lines_model()->flags(cell) & Qt::ItemIsSelectable));

        // The greyed line cannot be chosen: the button asks for a line.
        prompts().clear();
        // The row has lost its selectable flag, so this call selects nothing and the button finds
        // no line. The single recorded call shows that no quantity dialog came first.
        w.lines_view()->selectRow(0);
        w.process_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Select Item"));
    }

    // Returns 0.5 of 1.5 jam with restocking switched off, then cancels once at each dialog to
    // show that only the first return is kept.
    void half_of_one_and_a_half_leaves_one_and_cleared_restock_keeps_stock()
    {
        ReturnsWindow w(admin_);
        search(w, QStringLiteral("1545"));
        open_match(w, 0);
        w.restock_box()->setChecked(false);
        return_line(w, 1, 0.5);
        QCOMPARE(prompts().asked.at(0).value, 1.5);
        // The smallest quantity is one step of the dialog's three decimals, so zero cannot be
        // entered.
        QCOMPARE(prompts().asked.at(0).min, 0.001);
        QCOMPARE(prompts().asked.at(0).decimals, 3);
        QCOMPARE(status(w, 1), QStringLiteral("Partially Returned (0.5/1.5)"));
        // Jam stays at 10 - 1.5 = 8.5; with the box ticked the half would have come back and made
        // it 9. No ledger row for a return may appear either.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), { jam_ })
                     .toDouble(),
            8.5);
        QCOMPARE(
            test::sql_value(QStringLiteral("SELECT COUNT(*) FROM inventory_ledger WHERE reason = 'return'"))
                .toInt(),
            0);
        QVERIFY(!w.restock_box()->isChecked()); // stays as the user left it

        // Cancelling the quantity or the reason writes nothing.
        return_line(w, 1, QVariant());
        // 1.5 - 0.5 = 1.0 is left. This dialog was cancelled, yet its limits were recorded.
        QCOMPARE(prompts().asked.at(1).value, 1.0);
        QCOMPARE(prompts().asked.at(1).max, 1.0);
        // The chosen line stays chosen, so the next try needs no new click.
        prompts().answer(1.0);
        // The quantity is accepted this time and the null answer cancels the reason dialog that
        // follows.
        prompts().answer(QVariant());
        w.process_button()->click();
        // Two reason dialogs in three tries: the cancelled quantity never got as far as asking for
        // one.
        QCOMPARE(prompts().of_kind("get_text").size(), size_t(2));
        QCOMPARE(test::count_rows("returns"), 1);
    }

    // An older return names only the product: it counts against that product's lines in line order, and
    // keeps counting once the line has a return of its own.
    void older_return_naming_only_the_product_counts_on_its_lines_in_order()
    {
        // Tea stands on two lines with jam between them, so a return that names only tea could
        // belong to either.
        const qint64 sale
            = test::add_sale_at(QStringLiteral("INV-OLD-1"), { { tea_, 2 }, { jam_, 1 }, { tea_, 1 } },
                admin_.id, QStringLiteral("Mrs. Khan"), QStringLiteral("2023-06-01 09:00:00.000000"));
        // The null in second place leaves the sale line open. The first tea line has 2 and takes
        // the whole 1.0, so nothing is left over for the second.
        test::add_return_row(sale, QVariant(), tea_, 1.0);
        ReturnsWindow w(admin_);
        search(w, QStringLiteral("khan"));
        open_match(w, 0);
        QCOMPARE(status(w, 0), QStringLiteral("Partially Returned (1/2)"));
        QCOMPARE(status(w, 1), QStringLiteral("Not Returned"));
        QCOMPARE(status(w, 2), QStringLiteral("Not Returned"));
        return_line(w, 0, 1.0);
        // The older return still counts, so 2 - 1 = 1 can be returned. Once this line has its own
        // return the two add up to 2, and the last tea line must stay untouched.
        QCOMPARE(prompts().asked.at(0).max, 1.0);
        QCOMPARE(prompts().last().title, QStringLiteral("Return Processed"));
        QCOMPARE(status(w, 0), QStringLiteral("Fully Returned"));
        QCOMPARE(status(w, 2), QStringLiteral("Not Returned"));
    }

    // A line sold by amount (0.740741 kg) is offered as 0.741 by the three-decimal dialog, and that
    // returns the whole line.
    void line_sold_by_amount_returns_in_full()
    {
        const qint64 sale = test::add_sale_at(QStringLiteral("INV-KG-1"), { { tea_, 0.740741 } }, admin_.id,
            QStringLiteral("Mr. Weigh"), QStringLiteral("2024-02-01 09:00:00.000000"));
        QVERIFY(sale > 0);
        ReturnsWindow w(admin_);
        search(w, QStringLiteral("weigh"));
        open_match(w, 0);
        return_line(w, 0, 0.740741); // the offered quantity accepted: the box holds 0.741
        // The dialog is handed the full six decimals; rounding to 0.741 is only a matter of
        // display.
        QCOMPARE(prompts().asked.at(0).value, 0.740741);
        QCOMPARE(prompts().last().title, QStringLiteral("Return Processed"));
        QCOMPARE(status(w, 0), QStringLiteral("Fully Returned"));
        // The stored quantity equals what was sold. Storing 0.741 would record more than the
        // 0.740741 on the line.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT qty FROM returns")).toDouble(), 0.740741);
    }

    // The two messages come in order: without a sale the window asks for one, and with a sale open
    // it asks for a line, since opening a sale selects no line by itself.
    void nothing_chosen_says_what_to_do_first()
    {
        ReturnsWindow w(admin_);
        w.process_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("No Sale"));
        QCOMPARE(prompts().last().text, QStringLiteral("Search and select a sale first."));
        search(w, QStringLiteral("1545"));
        open_match(w, 0);
        w.process_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Select Item"));
        QCOMPARE(prompts().last().text, QStringLiteral("Select the line item to return."));
    }

    void stale_screen_cannot_return_more_than_was_sold_data()
    {
        QTest::addColumn<double>("other_returns");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Of 3 sold, 3.0 returned elsewhere leaves nothing, while 2.5 leaves 0.5, less than the
        // 1.0 the stale window asks for. Each case has its own message.
        QTest::newRow("all gone") << 3.0 << "Already Returned"
                                  << "This item has already been fully returned and can't be returned again.";
        QTest::newRow("some left") << 2.5 << "Quantity Changed"
                                   << "Only 0.500 of this item can still be returned.";
    }
    // Two windows open the same sale, and the second returns goods after the first has loaded its
    // lines. The first then tries to return 1.0 on outdated numbers, so the limit has to come from
    // the database and not from what it shows.
    void stale_screen_cannot_return_more_than_was_sold()
    {
        QFETCH(double, other_returns);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ReturnsWindow stale(admin_);
        search(stale, QStringLiteral("1545"));
        open_match(stale, 0);
        {
            ReturnsWindow other(admin_);
            search(other, QStringLiteral("1545"));
            open_match(other, 0);
            return_line(other, 0, other_returns);
        }
        return_line(stale, 0, 1.0);
        QCOMPARE(prompts().last().title, title);
        QCOMPARE(prompts().last().text, text);
        // The only row is the one written by the other window; the refused return left nothing
        // behind.
        QCOMPARE(test::count_rows("returns"), 1);
        QCOMPARE(test::sql_value(QStringLiteral("SELECT SUM(qty) FROM returns")).toDouble(), other_returns);
        // The stale screen now shows what really came back.
        QCOMPARE(stale.returned_by_item().begin()->second, other_returns);

        // Asked again on the line that is fully gone, the screen refuses before any dialog.
        if (other_returns == 3.0) {
            prompts().clear();
            stale.lines_view()->selectRow(0);
            // The refusal has also refreshed the stale window, so the line that is gone can no
            // longer be selected.
            QVERIFY(stale.lines_view()->selectionModel()->selectedRows().isEmpty());
        }
    }

    void failed_write_is_reported_and_screen_stays_usable()
    {
        // The trigger makes every insert into returns fail with this text, which has to reach the
        // user in the error message.
        test::run_sql(QStringLiteral("CREATE TRIGGER no_returns BEFORE INSERT ON returns "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        ReturnsWindow w(admin_);
        search(w, QStringLiteral("1545"));
        open_match(w, 0);
        return_line(w, 0, 1.0);
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not record return: disk I/O error"));
        QCOMPARE(test::count_rows("returns"), 0);
        // Still 7, the stock after the sale: the failed return must not put the goods back on its
        // own.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), { tea_ })
                     .toDouble(),
            7.0);
        test::run_sql(QStringLiteral("DROP TRIGGER no_returns"));
        // The same window is used again without a new search, which shows that the failure left
        // its sale and lines intact.
        return_line(w, 0, 1.0);
        QCOMPARE(prompts().last().title, QStringLiteral("Return Processed"));
        QCOMPARE(status(w, 0), QStringLiteral("Partially Returned (1/3)"));
    }
};

QTEST_MAIN(TestReturnsWindow)
#include "test_returns_window.moc"
