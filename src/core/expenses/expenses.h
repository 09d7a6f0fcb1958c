#pragma once

#include "core/db/records.h"
#include "core/expenses/expense_rows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace pos {

// The store's running costs and their categories. An expense's date is a calendar date stored at
// midnight without a zone: it is compared with unconverted day bounds, never shifted by a clock.

// The payment methods, stored and offered in lower case, in this order.
const QStringList& PAYMENT_METHODS();

struct ExpenseList {
    std::vector<ExpenseRow> rows; // newest date first
    double total = 0.0;
};

// Expenses dated from `first` 00:00:00 to `last` 23:59:59 inclusive, with the sum of their amounts.
ExpenseList list_expenses(const QDate& first, const QDate& last);

// What the expense dialog hands in; `expense_date` in the stored form (a picked date at midnight).
struct ExpenseData {
    std::optional<qint64> category_id;
    std::optional<QString> description;
    double amount = 0.0;
    QString payment_method = QStringLiteral("cash");
    QString expense_date;
    std::optional<QString> notes;
};

std::optional<Expense> load_expense(qint64 id);
// Inserts in one commit; returns the new id. An amount of 0 or less is refused with
// Error("Amount must be greater than zero.").
qint64 add_expense(const ExpenseData& data, qint64 created_by_id);
// Overwrites the six values (creator and creation time stay) in one commit, with the same check.
// False when the expense no longer exists.
bool update_expense(qint64 id, const ExpenseData& data);
// Deletes in one commit; false when it no longer existed.
bool delete_expense(qint64 id);

// Categories by name in the database's text order (case-sensitive).
std::vector<ExpenseCategory> list_expense_categories();

enum class CategoryOutcome {
    Done,
    Duplicate, // another category already has exactly this name
    InUse, // expenses name the category
    Gone, // the category no longer exists
};

// `name` is trimmed by the caller and not empty. Names are compared exactly: "Rent" and "rent" differ.
CategoryOutcome add_expense_category(const QString& name);
CategoryOutcome rename_expense_category(qint64 id, const QString& name);
// Refused while any expense names the category.
CategoryOutcome delete_expense_category(qint64 id);

} // namespace pos
