#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace pos {

// One expense as the Expenses screen and the Expenses report list it.
struct ExpenseRow {
    qint64 id = 0;
    QDate expense_date; // invalid when the stored date cannot be read
    QString category_name; // empty without a category (or when it is gone)
    std::optional<QString> description;
    QString payment_method; // as stored
    double amount = 0.0;
    std::optional<QString> notes;
};

// The calendar date of a stored expense_date (its date part as stored); invalid when it cannot be read.
QDate stored_expense_date(const QVariant& stored);

} // namespace pos
