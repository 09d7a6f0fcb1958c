/*
 * Builds the form for one expense and reads it back as an ExpenseData. The constructor fills the
 * choices first and then selects the stored values, or defaults for a new expense: no category,
 * amount 0, the first payment method and today's date. The caller saves what get_data() returns,
 * and input_problem() holds back an amount of zero.
 */
#include "ui/expenses/expense_dialog.h"

#include "core/app/clock.h"
#include "core/app/text_cut.h"
#include "core/db/datetime.h"
#include "ui/common/form_rows.h"
#include "ui/common/number_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pos::ui {

ExpenseDialog::ExpenseDialog(QWidget* parent, const std::optional<Expense>& expense)
    : CheckedDialog(parent)
{
    setWindowTitle(expense ? QStringLiteral("Edit Expense") : QStringLiteral("Add Expense"));
    setMinimumWidth(420);
    auto* form = new QFormLayout(this);

    category_ = new QComboBox;
    // Added without item data, so its currentData() is an invalid QVariant; get_data() relies on
    // that to leave the category absent.
    category_->addItem(QStringLiteral("(None)"));
    for (const ExpenseCategory& c : list_expense_categories())
        category_->addItem(c.name, QVariant::fromValue(c.id));
    if (expense && expense->category_id) {
        // findData() gives -1 when the stored category is not in the list; the box then stays on
        // "(None)".
        const int found = category_->findData(QVariant::fromValue(*expense->category_id));
        if (found >= 0) category_->setCurrentIndex(found);
    }

    description_ = new QLineEdit(expense ? expense->description.value_or(QString()) : QString());

    // Two decimals: a stored amount with more is shown, and saved again, rounded.
    amount_ = new QDoubleSpinBox;
    use_plain_numbers(amount_);
    // Range and decimals must come before setValue(): a QDoubleSpinBox starts with a maximum of
    // 99.99 and would cut a stored 250.00 down to that.
    amount_->setRange(0.0, MAX_AMOUNT);
    amount_->setDecimals(2);
    amount_->setGroupSeparatorShown(false);
    amount_->setValue(expense ? expense->amount : 0.0);

    method_ = new QComboBox;
    method_->addItems(PAYMENT_METHODS());
    // A stored method that is not in the list gives -1, which the next line turns into the first
    // entry, so the box is never left without a choice.
    const int method = expense ? int(PAYMENT_METHODS().indexOf(expense->payment_method)) : 0;
    method_->setCurrentIndex(method < 0 ? 0 : method);

    // A stored expense date is a calendar date: its date part as stored, not shifted into local time.
    const bool has_date = expense && expense->expense_date && expense->expense_date->isValid();
    date_ = make_date_edit(has_date ? expense->expense_date->date() : Clock::now_local().date());

    notes_ = new QPlainTextEdit;
    notes_->setFixedHeight(70);
    if (expense && expense->notes) notes_->setPlainText(*expense->notes);

    form->addRow(QStringLiteral("Category"), category_);
    form->addRow(QStringLiteral("Description"), description_);
    form->addRow(QStringLiteral("Amount"), amount_);
    form->addRow(QStringLiteral("Payment Method"), method_);
    form->addRow(QStringLiteral("Date"), date_);
    form->addRow(QStringLiteral("Notes"), notes_);

    const SaveCancelRow buttons = make_save_cancel_row(this);
    save_ = buttons.save;
    cancel_ = buttons.cancel;
    form->addRow(buttons.row);
}

ExpenseData ExpenseDialog::get_data() const
{
    ExpenseData d;
    const QVariant category = category_->currentData();
    // Only the items added with an id have valid data; for "(None)" category_id stays unset.
    if (category.isValid()) d.category_id = category.toLongLong();
    d.description = trimmed_or_absent(description_->text());
    d.amount = amount_->value();
    d.payment_method = method_->currentText();
    d.expense_date = qdate_to_dt(date_->date());
    d.notes = trimmed_or_absent(notes_->toPlainText());
    return d;
}

std::optional<InputProblem> ExpenseDialog::input_problem() const
{
    // The box's range starts at 0, so zero is the only value refused. A stored 0.004 is rounded to
    // 0.00 by the box and is refused as well.
    if (amount_->value() > 0.0) return std::nullopt;
    return InputProblem { QStringLiteral("Missing Data"), QStringLiteral("Amount must be greater than zero."),
        amount_ };
}

} // namespace pos::ui
