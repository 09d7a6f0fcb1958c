#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/expenses/expenses.h"
#include "support/seed.h"
#include "support/seed_returns.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/expenses/expense_category_dialog.h"
#include "ui/expenses/expense_dialog.h"
#include "ui/expenses/expenses_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace pos;
using pos::ui::ExpenseCategoryDialog;
using pos::ui::ExpenseDialog;
using pos::ui::ExpensesWindow;

namespace {

const QDate TODAY(2024, 5, 2);

// The description carries the date, such as "on 2024-05-02", so a row can be recognised in the
// table. The creator is passed as 1, which the edit test later looks for.
qint64 expense_on(const QDate& day, double amount, std::optional<qint64> category = std::nullopt,
    const QString& method = QStringLiteral("cash"))
{
    ExpenseData d;
    d.category_id = category;
    d.description = QStringLiteral("on %1").arg(day.toString(Qt::ISODate));
    d.amount = amount;
    d.payment_method = method;
    d.expense_date = qdate_to_dt(day);
    return add_expense(d, 1);
}

// Runs `edit` on the next expense dialog, then presses Save; the dialog's state is copied out first.
struct SeenDialog {
    QString title, category, method, date;
    // Starts at -1 so that a dialog never seen cannot pass for one that showed 0.
    double amount = -1;
};
std::function<int(QDialog*)> answer_dialog(
    std::function<void(ExpenseDialog*)> edit, SeenDialog* seen = nullptr)
{
    // The edit function is copied in, while seen is a bare pointer whose target has to live until
    // the dialog has run.
    return [edit, seen](QDialog* d) {
        auto* dialog = qobject_cast<ExpenseDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        if (seen)
            *seen = { dialog->windowTitle(), dialog->category_box()->currentText(),
                dialog->method_box()->currentText(), dialog->date_edit()->date().toString(Qt::ISODate),
                dialog->amount_box()->value() };
        // An empty edit means pressing Save on the dialog as it opened; calling an empty
        // std::function would throw.
        if (edit) edit(dialog);
        dialog->save_button()->click();
        return dialog->result();
    };
}

QStringList column(const ui::TextTableModel* model, int c)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->text(r, c);
    return out;
}

// Exact, case-sensitive match on column c; the first hit wins, and -1 means none. The category
// test depends on this to tell "Rent" from "rent".
int row_of(const ui::TextTableModel* model, const QString& text, int c = 0)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->text(r, c) == text) return r;
    return -1;
}

} // namespace

class TestExpensesWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        Clock::set_fixed(QDateTime(TODAY, QTime(23, 30), Qt::LocalTime));
        manager_ = test::add_user(QStringLiteral("Mona"), QStringLiteral("manager"), QStringLiteral("2468"));
    }

private:
    User manager_;

private Q_SLOTS:
    void default_range_is_the_last_thirty_days_inclusive()
    {
        // Two rows sit just outside the range, 31 days back and tomorrow, and two on its edges.
        // Only the edge rows count: 25.50 + 4.50 = 30.00.
        expense_on(TODAY.addDays(-31), 1000.0);
        expense_on(TODAY.addDays(-30), 25.5);
        expense_on(TODAY, 4.5, std::nullopt, QStringLiteral("bank"));
        expense_on(TODAY.addDays(1), 7.0);
        ExpensesWindow w(manager_);
        QCOMPARE(w.from_edit()->date(), TODAY.addDays(-30));
        QCOMPARE(w.to_edit()->date(), TODAY);
        QCOMPARE(w.table_model()->all_texts(),
            (std::vector<QStringList> { { "2024-05-02", "", "on 2024-05-02", "Bank", "Rs. 4.50", "" },
                { "2024-04-02", "", "on 2024-04-02", "Cash", "Rs. 25.50", "" } }));
        QCOMPARE(w.total_label()->text(), QStringLiteral("Total for range: Rs. 30.00"));

        // Changing a date alone does not reload; "Filter" does.
        w.from_edit()->setDate(TODAY.addDays(-31));
        QCOMPARE(w.table_model()->rowCount(), 2);
        w.filter_button()->click();
        QCOMPARE(w.table_model()->rowCount(), 3);
        // Moving the start to 2024-04-01 lets in the 1000.00 row: 1000.00 + 30.00 = 1030.00.
        // Tomorrow's 7.00 stays out.
        QCOMPARE(w.total_label()->text(), QStringLiteral("Total for range: Rs. 1,030.00"));
    }

    void add_refuses_zero_and_stores_the_dialog_values()
    {
        add_expense_category(QStringLiteral("Rent"));
        ExpensesWindow w(manager_);
        SeenDialog seen;
        prompts().on_dialog(answer_dialog({}, &seen));
        w.add_button()->click();
        QCOMPARE(seen.title, QStringLiteral("Add Expense"));
        QCOMPARE(seen.category, QStringLiteral("(None)"));
        QCOMPARE(seen.method, QStringLiteral("cash"));
        QCOMPARE(seen.date, QStringLiteral("2024-05-02"));
        QCOMPARE(seen.amount, 0.0);
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(prompts().last().text, QStringLiteral("Amount must be greater than zero."));
        QCOMPARE(test::count_rows("expenses"), 0);

        prompts().on_dialog(answer_dialog([](ExpenseDialog* d) {
            d->category_box()->setCurrentText(QStringLiteral("Rent"));
            d->description_field()->setText(QStringLiteral("  May rent "));
            d->amount_box()->setValue(1200.456); // the box keeps two decimals
            d->method_box()->setCurrentText(QStringLiteral("bank"));
            d->date_edit()->setDate(QDate(2024, 4, 15));
            d->notes_field()->setPlainText(QStringLiteral("   "));
        }));
        w.add_button()->click();
        Session s = get_session();
        Query q = s.query(QStringLiteral("SELECT * FROM expenses"));
        QVERIFY(q.next());
        const Expense e = expense_from_row(q);
        QVERIFY(e.category_id);
        QCOMPARE(e.description, QStringLiteral("May rent"));
        QCOMPARE(e.amount, 1200.46);
        QCOMPARE(e.payment_method, QStringLiteral("bank"));
        QCOMPARE(q.value("expense_date").toString(), QStringLiteral("2024-04-15 00:00:00.000000"));
        QVERIFY(!e.notes);
        QCOMPARE(e.created_by_id, manager_.id);
        QVERIFY(!q.next());
        QCOMPARE(column(w.table_model(), 1), QStringList { "Rent" });
    }

    void edit_offers_cash_for_unknown_method_and_rounds_stored_amount()
    {
        const qint64 id = expense_on(TODAY.addDays(-3), 1.0);
        test::run_sql(
            QStringLiteral("UPDATE expenses SET payment_method = 'cheque', amount = 10.126 WHERE id = ?"),
            { id });
        ExpensesWindow w(manager_);
        QCOMPARE(column(w.table_model(), 3), QStringList { "Cheque" });
        w.table_view()->selectRow(0);
        // Zero is refused and the row keeps its values.
        SeenDialog seen;
        prompts().on_dialog(answer_dialog([](ExpenseDialog* d) { d->amount_box()->setValue(0); }, &seen));
        w.edit_button()->click();
        QCOMPARE(seen.title, QStringLiteral("Edit Expense"));
        QCOMPARE(seen.method, QStringLiteral("cash"));
        QCOMPARE(seen.amount, 10.13);
        QCOMPARE(seen.date, TODAY.addDays(-3).toString(Qt::ISODate));
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(test::sql_value(QStringLiteral("SELECT amount FROM expenses")).toDouble(), 10.126);

        w.table_view()->selectRow(0);
        prompts().on_dialog(answer_dialog({}));
        w.edit_button()->click();
        QCOMPARE(test::sql_value(QStringLiteral("SELECT payment_method FROM expenses")).toString(),
            QStringLiteral("cash"));
        QCOMPARE(test::sql_value(QStringLiteral("SELECT amount FROM expenses")).toDouble(), 10.13);
        QCOMPARE(test::sql_value(QStringLiteral("SELECT created_by_id FROM expenses")).toLongLong(), 1);
        QCOMPARE(column(w.table_model(), 3), QStringList { "Cash" });
    }

    void delete_asks_first_and_reports_failure()
    {
        expense_on(TODAY, 3.0);
        ExpensesWindow w(manager_);
        w.delete_button()->click(); // no row: nothing
        QVERIFY(prompts().calls.empty());
        w.table_view()->selectRow(0);
        prompts().answer(false);
        w.delete_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Delete Expense"));
        QCOMPARE(prompts().last().text, QStringLiteral("Delete this expense record? This cannot be undone."));
        QVERIFY(prompts().last().default_no);
        QCOMPARE(test::count_rows("expenses"), 1);

        test::run_sql(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON expenses BEGIN SELECT "
                                     "RAISE(ABORT, 'disk I/O error'); END"));
        w.table_view()->selectRow(0);
        prompts().answer(true);
        w.delete_button()->click();
        QCOMPARE(prompts().last().text, QStringLiteral("Could not delete expense: disk I/O error"));
        QCOMPARE(w.table_model()->rowCount(), 1);
        test::run_sql(QStringLiteral("DROP TRIGGER keep"));

        w.table_view()->selectRow(0);
        prompts().answer(true);
        w.delete_button()->click();
        QCOMPARE(test::count_rows("expenses"), 0);
        QCOMPARE(w.total_label()->text(), QStringLiteral("Total for range: Rs. 0.00"));
    }

    void failed_save_is_reported()
    {
        test::run_sql(QStringLiteral("CREATE TRIGGER no_expenses BEFORE INSERT ON expenses BEGIN SELECT "
                                     "RAISE(ABORT, 'database is locked'); END"));
        ExpensesWindow w(manager_);
        prompts().on_dialog(answer_dialog([](ExpenseDialog* d) { d->amount_box()->setValue(5); }));
        w.add_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save expense: database is locked"));
    }

    void categories_are_compared_exactly_and_kept_while_in_use()
    {
        ExpenseCategoryDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Expense Categories"));
        for (const char* name : { " Rent ", "rent", "Rent", "   " })
            prompts().answer(QString::fromUtf8(name));
        for (int i = 0; i < 4; ++i)
            d.add_button()->click();
        QCOMPARE(column(d.table_model(), 0), (QStringList { "Rent", "rent" }));
        QCOMPARE(prompts().of_kind("warning").size(), size_t(1));
        QCOMPARE(prompts().of_kind("warning").at(0).title, QStringLiteral("Duplicate"));
        QCOMPARE(prompts().of_kind("warning").at(0).text, QStringLiteral("That category already exists."));
        QCOMPARE(prompts().of_kind("get_text").at(0).title, QStringLiteral("Add Category"));
        QCOMPARE(prompts().of_kind("get_text").at(0).text, QStringLiteral("Category name:"));

        // Renaming onto another's exact name is refused; the name stays.
        d.table_view()->selectRow(row_of(d.table_model(), QStringLiteral("rent")));
        prompts().clear();
        prompts().answer(QStringLiteral("Rent"));
        d.rename_button()->click();
        QCOMPARE(prompts().of_kind("get_text").at(0).title, QStringLiteral("Rename Category"));
        QCOMPARE(prompts().last().title, QStringLiteral("Duplicate"));
        QCOMPARE(column(d.table_model(), 0), (QStringList { "Rent", "rent" }));

        // In use: refused. Unused: gone without a question.
        const qint64 rent_id = d.table_model()->row_id(row_of(d.table_model(), QStringLiteral("Rent")));
        expense_on(TODAY, 9.0, rent_id);
        prompts().clear();
        d.table_view()->selectRow(row_of(d.table_model(), QStringLiteral("Rent")));
        d.delete_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Category In Use"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("This category has expenses recorded against it and can't be deleted."));
        d.table_view()->selectRow(row_of(d.table_model(), QStringLiteral("rent")));
        d.delete_button()->click();
        QCOMPARE(column(d.table_model(), 0), QStringList { "Rent" });
        QCOMPARE(prompts().calls.size(), size_t(1));
    }

    void renamed_category_shows_in_the_list_after_filter()
    {
        add_expense_category(QStringLiteral("Power"));
        const qint64 power = list_expense_categories().at(0).id;
        expense_on(TODAY, 80.0, power);
        ExpensesWindow w(manager_);
        prompts().on_dialog([this](QDialog* dialog) {
            auto* d = qobject_cast<ExpenseCategoryDialog*>(dialog);
            d->table_view()->selectRow(0);
            prompts().answer(QStringLiteral("Electricity"));
            d->rename_button()->click();
            return int(QDialog::Accepted);
        });
        w.categories_button()->click();
        QCOMPARE(column(w.table_model(), 1), QStringList { "Power" });
        w.filter_button()->click();
        QCOMPARE(column(w.table_model(), 1), QStringList { "Electricity" });
    }

    void failed_category_writes_are_reported()
    {
        test::run_sql(QStringLiteral("CREATE TRIGGER no_cat BEFORE INSERT ON expense_categories BEGIN SELECT "
                                     "RAISE(ABORT, 'disk I/O error'); END"));
        ExpenseCategoryDialog d(nullptr);
        prompts().answer(QStringLiteral("Fuel"));
        d.add_button()->click();
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save category: disk I/O error"));
        QCOMPARE(d.table_model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestExpensesWindow)
#include "test_expenses_window.moc"
