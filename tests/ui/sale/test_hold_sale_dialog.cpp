/*
 * Checks the held sales list: what it shows, how a sale is chosen, resumed or deleted, and how it
 * keeps up with changes made by other tills. Before each test set_up writes three held sales
 * straight to the database, with known UTC times, and keeps their ids. The tests then build a
 * ResumeSaleDialog, drive its table and buttons, and compare row ids, recorded prompts and table
 * counts with those ids. The expected times are in Berlin time, so the zone has to be set before a
 * list is filled.
 */
#include "core/db/database.h"
#include "core/sales/held_sales.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/hold_sale_dialog.h"

#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <ctime>

using namespace pos;
using pos::ui::ResumeSaleDialog;

namespace {

// A held sale written directly, so its time stamp (UTC, stored form) is under the test's control.
qint64 add_held(const QVariant& label, const QVariant& cashier_id, const QString& created_at, int items)
{
    // Each held sale gets a product of its own, named after the time stamp.
    const qint64 product = test::add_product({ .name = QStringLiteral("P%1").arg(created_at) });
    Session s = get_session();
    const qint64 id = s.insert("held_sales",
        { { "cashier_id", cashier_id }, { "label", label }, { "discount_total", 0.0 },
            { "created_at", created_at } });
    // Every line has quantity 1, so a sale made with 3 items has three rows in held_sale_items and
    // a total quantity of 3.
    for (int i = 0; i < items; ++i)
        s.insert("held_sale_items", { { "held_sale_id", id }, { "product_id", product }, { "qty", 1.0 } });
    s.commit();
    return id;
}

// The held sale's id travels in the user data of the row's first cell. The row must exist:
// QTableWidget::item() returns null for row -1 or one past the end.
qint64 row_id(const QTableWidget* t, int row)
{
    return t->item(row, 0)->data(Qt::UserRole).toLongLong();
}

// Reads a whole row as shown text, left to right, so one comparison covers all its columns. Every
// cell of the row must hold an item.
QStringList row_texts(const QTableWidget* t, int row)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->item(row, c)->text();
    return out;
}

} // namespace

// Tests delete and resume held sales freely, yet each one starts again from the same three: in
// list order newest_, middle_, older_, with 1, 2 and 3 items.
class TestHoldSaleDialog : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin")).id;
        const qint64 gone
            = test::add_user(QStringLiteral("Temp"), QStringLiteral("cashier"), QStringLiteral("1111")).id;
        // Times in UTC; the list shows them in Berlin time (winter +1, summer +2).
        older_
            = add_held(QStringLiteral("Mrs. Khan"), admin_, QStringLiteral("2024-01-31 14:45:02.000000"), 3);
        // Inserted second although it is the latest, so sorting by id would not give the expected
        // order. Its label is null and its cashier is about to be deleted, which covers both
        // blanks in one row.
        newest_ = add_held(QVariant(), gone, QStringLiteral("2024-07-01 22:30:00.000000"), 1);
        // One microsecond short of 08:06 UTC: the list must show 09:05, with the seconds cut off
        // rather than rounded up.
        middle_
            = add_held(QStringLiteral("Table 4"), admin_, QStringLiteral("2024-03-05 08:05:59.999999"), 2);
        Session s = get_session();
        // The user goes only after the sale has been stored under that id. The held sale outlives
        // its cashier and is still listed.
        s.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), { gone });
        s.commit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected local times below are Berlin's, also when the binary is run outside CTest.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again after the change. initTestCase runs once, ahead of the
        // first test function.
        tzset();
    }

    void lists_newest_first_with_ids()
    {
        ResumeSaleDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Held Sales"));
        QCOMPARE(d.size(), QSize(600, 400));
        QTableWidget* t = d.table();
        QCOMPARE(t->columnCount(), 4);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Label"));
        QCOMPARE(t->horizontalHeaderItem(3)->text(), QStringLiteral("Items"));
        QCOMPARE(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->rowCount(), 3);
        // 22:30 UTC plus two summer hours falls on the next day, 00:30 on 2 July. The deleted
        // cashier leaves the name empty.
        QCOMPARE(row_texts(t, 0), (QStringList { "(no label)", "", "2024-07-02 00:30", "1" }));
        QCOMPARE(row_texts(t, 1), (QStringList { "Table 4", "Admin", "2024-03-05 09:05", "2" }));
        QCOMPARE(row_texts(t, 2), (QStringList { "Mrs. Khan", "Admin", "2024-01-31 15:45", "3" }));
        QCOMPARE(row_id(t, 0), newest_);
        QCOMPARE(row_id(t, 1), middle_);
        QCOMPARE(row_id(t, 2), older_);
        QVERIFY(prompts().calls.empty());
        // Under the table: "Delete Selected" at the left, then a row with "Resume Selected" and "Cancel".
        d.layout()->activate();
        // The dialog is not shown in this test, so these positions mean something only because the
        // layout was activated first.
        const QRect del = d.delete_button()->geometry();
        QVERIFY(t->geometry().bottom() < del.top());
        QCOMPARE(del.left(), t->geometry().left());
        QVERIFY(del.bottom() < d.resume_button()->geometry().top());
        QCOMPARE(d.resume_button()->geometry().top(), d.cancel_button()->geometry().top());
        QVERIFY(d.resume_button()->geometry().right() < d.cancel_button()->geometry().left());
    }

    // Other tills hold and resume meanwhile: the open list follows within seconds, the chosen sale stays
    // chosen, and one resumed elsewhere can no longer be chosen.
    void follows_other_tills()
    {
        ResumeSaleDialog d;
        QTableWidget* t = d.table();
        t->setCurrentCell(1, 0);
        QCOMPARE(row_id(t, 1), middle_);
        const qint64 added
            = add_held(QStringLiteral("Till 2"), admin_, QStringLiteral("2024-08-01 10:00:00.000000"), 1);
        // One sale added and one removed leaves the count at 3, so the row count alone could not
        // show that the list was refreshed; the wait below looks at the id in the first row
        // instead.
        QVERIFY(delete_held_sale(older_));
        // The QTRY macros keep the event loop running while they wait, which lets the open dialog
        // refresh itself; a plain sleep would block it.
        QTRY_COMPARE_WITH_TIMEOUT(row_id(t, 0), added, 10000);
        QCOMPARE(t->rowCount(), 3);
        // The list is now added, newest_, middle_, so the chosen sale has moved from row 1 to row
        // 2. The selection follows the sale's id, not its row number.
        QCOMPARE(row_id(t, t->currentRow()), middle_);

        QVERIFY(resume_held_sale(middle_));
        QTRY_COMPARE_WITH_TIMEOUT(t->rowCount(), 2, 10000);
        // The selection is dropped, not passed to a neighbouring row, so a cashier cannot resume a
        // different sale by accident.
        QCOMPARE(t->currentRow(), -1);
        d.resume_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Select a Sale"));
        QVERIFY(!d.selected_held_sale_id());
    }

    void resume_needs_a_current_row()
    {
        ResumeSaleDialog d;
        // Shown and focused as a cashier sees it: no row is chosen until one is clicked.
        d.show();
        // A Qt item view may make its first item current when it receives focus, so the check
        // needs a window really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.resume_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Select a Sale"));
        QCOMPARE(prompts().last().text, QStringLiteral("Select a held sale first."));
        QVERIFY(d.isVisible());
        QVERIFY(!d.selected_held_sale_id());

        d.table()->setCurrentCell(1, 0);
        d.resume_button()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selected_held_sale_id(), std::optional<qint64>(middle_));
        // Resuming is the caller's business: the dialog leaves the held sale in place.
        QCOMPARE(test::count_rows("held_sales"), 3);
    }

    void double_click_resumes_that_row()
    {
        ResumeSaleDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableWidget* t = d.table();
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the table. Column 1 shows that a double-click outside the label works too.
        const QRect cell = t->visualRect(t->model()->index(2, 1));
        // A real double-click: the first click's press and release, then the second press as a double-click.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selected_held_sale_id(), std::optional<qint64>(older_));
        QVERIFY(prompts().calls.empty());
    }

    void delete_asks_and_reloads()
    {
        ResumeSaleDialog d;
        d.delete_button()->click(); // no current row: nothing at all
        QVERIFY(prompts().calls.empty());

        d.table()->setCurrentCell(2, 0);
        // The first round answers no and must change nothing; the second answers yes on the same
        // row, which is still the current one.
        prompts().answer(false);
        d.delete_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Delete Held Sale"));
        QCOMPARE(prompts().last().text, QStringLiteral("Discard this held sale permanently?"));
        QVERIFY(prompts().last().default_no);
        QCOMPARE(test::count_rows("held_sales"), 3);
        QCOMPARE(d.table()->rowCount(), 3);

        prompts().answer(true);
        d.delete_button()->click();
        QCOMPARE(prompts().of_kind(QStringLiteral("question")).size(), size_t(2));
        QCOMPARE(test::count_rows("held_sales"), 2);
        Session s = get_session();
        // The sale's lines must go along with it, or rows would remain that belong to no held
        // sale.
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?"),
                      { older_ })
                     .toLongLong(),
            0);
        QCOMPARE(d.table()->rowCount(), 2);
        QCOMPARE(row_id(d.table(), 0), newest_);
        QCOMPARE(row_id(d.table(), 1), middle_);
        QVERIFY(d.isHidden() || d.result() != QDialog::Accepted);
    }

    void delete_failure_is_reported_and_nothing_lost()
    {
        {
            // The inner block ends this session before the dialog tries to delete. The trigger
            // makes SQLite abort any delete from held_sales, and its message must reach the
            // cashier within the error text.
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TRIGGER keep_held BEFORE DELETE ON held_sales"
                                  " BEGIN SELECT RAISE(ABORT, 'held sales are locked'); END"));
            s.commit();
        }
        ResumeSaleDialog d;
        d.table()->setCurrentCell(0, 0);
        prompts().answer(true);
        d.delete_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not delete held sale: held sales are locked"));
        QCOMPARE(test::count_rows("held_sales"), 3);
        // 3 + 1 + 2 lines. The trigger guards only held_sales, so this count shows that the lines
        // were not lost while their sale stayed.
        QCOMPARE(test::count_rows("held_sale_items"), 6);
        QCOMPARE(d.table()->rowCount(), 3);
    }

    void cancel_returns_nothing()
    {
        ResumeSaleDialog d;
        // A row is chosen first, so the empty result below comes from cancelling and not from a
        // missing selection.
        d.table()->setCurrentCell(0, 0);
        d.cancel_button()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.selected_held_sale_id());
    }

private:
    // Ids filled in by set_up; the zeros are only placeholders until then.
    qint64 admin_ = 0;
    qint64 older_ = 0;
    qint64 middle_ = 0;
    qint64 newest_ = 0;
};

QTEST_MAIN(TestHoldSaleDialog)
#include "test_hold_sale_dialog.moc"
