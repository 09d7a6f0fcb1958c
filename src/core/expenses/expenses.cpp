/*
 * Stores and lists expenses and their categories, with each database operation opening its own
 * session. Writes take effect at s.commit(); a return or exception before it lets the session's
 * destructor roll back. Bad amounts are refused by throwing InputError before a session is opened,
 * while category conflicts and missing rows come back as return values.
 */
#include "core/expenses/expenses.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/error.h"

namespace pos {

namespace {

void require_amount(const ExpenseData& data)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (!(data.amount > 0.0))
        throw InputError(QStringLiteral("Missing Data"), QStringLiteral("Amount must be greater than zero."));
}

// Looks for another category with this name. Renaming passes the category's own id, so keeping its
// current name is no duplicate; adding passes 0, which relies on no category having that id.
bool category_name_taken(Session& s, const QString& name, qint64 except_id)
{
    return s
        .scalar(QStringLiteral("SELECT 1 FROM expense_categories WHERE name = ? AND id <> ? LIMIT 1"),
            { name, except_id })
        .isValid();
}

} // namespace

const QStringList& PAYMENT_METHODS()
{
    static const QStringList methods { QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("bank"),
        QStringLiteral("other") };
    return methods;
}

// The calendar date of a stored expense_date, read straight from its "YYYY-MM-DD" start (the list reads
// thousands); other forms go through the general reader. Never converted between zones.
QDate stored_expense_date(const QVariant& value)
{
    const QString text = value.toString();
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        // For "2024-03-05 00:00:00" this takes 2024, 03 and 05. Parts that are not numbers become
        // 0, which makes the date invalid and sends the value to the general reader below.
        const QDate day(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        if (day.isValid()) return day;
    }
    const auto at = from_db_datetime(value);
    return at ? at->date() : QDate();
}

ExpenseList list_expenses(const QDate& first, const QDate& last)
{
    ExpenseList out;
    Session s = get_session();
    // The left join keeps expenses whose category is unset or deleted; their name comes out empty.
    // Ordering by id as well gives expenses with the same stored date a fixed order, newest id
    // first.
    Query q = s.query(QStringLiteral("SELECT e.id, e.expense_date, c.name, e.description, e.payment_method, "
                                     "e.amount, e.notes FROM expenses e "
                                     "LEFT JOIN expense_categories c ON c.id = e.category_id "
                                     "WHERE e.expense_date >= ? AND e.expense_date <= ? "
                                     "ORDER BY e.expense_date DESC, e.id DESC"),
        { qdate_to_dt(first), qdate_to_dt(last, true) });
    while (q.next()) {
        ExpenseRow r;
        r.id = q.value(0).toLongLong();
        r.expense_date = stored_expense_date(q.value(1));
        r.category_name = q.value(2).toString();
        // NULL leaves the optional unset, so it stays distinct from an empty text.
        if (!q.value(3).isNull()) r.description = q.value(3).toString();
        r.payment_method = q.value(4).toString();
        r.amount = q.value(5).toDouble();
        if (!q.value(6).isNull()) r.notes = q.value(6).toString();
        // Summed from the same rows that are returned, so the total matches the list.
        out.total += r.amount;
        out.rows.push_back(std::move(r));
    }
    return out;
}

std::optional<Expense> load_expense(qint64 id)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return expense_from_row(q);
}

qint64 add_expense(const ExpenseData& data, qint64 created_by_id)
{
    require_amount(data);
    Session s = get_session();
    // Columns not named here that have an entry in column_defaults() are filled in by insert().
    // The id is known before the commit but is returned only once the commit has succeeded.
    const qint64 id = s.insert("expenses",
        { { "category_id", opt(data.category_id) }, { "description", opt(data.description) },
            { "amount", data.amount }, { "payment_method", data.payment_method },
            { "expense_date", data.expense_date }, { "notes", opt(data.notes) },
            { "created_by_id", created_by_id } });
    s.commit();
    return id;
}

bool update_expense(qint64 id, const ExpenseData& data)
{
    require_amount(data);
    Session s = get_session();
    // The creator is not among the columns, so an edit leaves created_by_id as it was.
    const int changed = s.update("expenses", id,
        { { "category_id", opt(data.category_id) }, { "description", opt(data.description) },
            { "amount", data.amount }, { "payment_method", data.payment_method },
            { "expense_date", data.expense_date }, { "notes", opt(data.notes) } });
    s.commit();
    // False means that no expense has this id, for example because it was deleted in the meantime.
    return changed == 1;
}

bool delete_expense(qint64 id)
{
    Session s = get_session();
    const int changed = s.exec(QStringLiteral("DELETE FROM expenses WHERE id = ?"), { id });
    s.commit();
    return changed == 1;
}

std::vector<ExpenseCategory> list_expense_categories()
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM expense_categories ORDER BY name, id"));
    std::vector<ExpenseCategory> out;
    while (q.next())
        out.push_back(expense_category_from_row(q));
    return out;
}

CategoryOutcome add_expense_category(const QString& name)
{
    Session s = get_session();
    if (category_name_taken(s, name, 0)) return CategoryOutcome::Duplicate;
    s.insert("expense_categories", { { "name", name } });
    s.commit();
    return CategoryOutcome::Done;
}

CategoryOutcome rename_expense_category(qint64 id, const QString& name)
{
    Session s = get_session();
    // Checked before the update, so a taken name is reported as Duplicate even if the category
    // itself no longer exists.
    if (category_name_taken(s, name, id)) return CategoryOutcome::Duplicate;
    const int changed = s.update("expense_categories", id, { { "name", name } });
    s.commit();
    return changed == 1 ? CategoryOutcome::Done : CategoryOutcome::Gone;
}

CategoryOutcome delete_expense_category(qint64 id)
{
    Session s = get_session();
    // The delete is the first statement, so it holds the write lock while the check looks for expenses:
    // none can be filed under the category between the check and the commit.
    const int changed = s.exec(QStringLiteral("DELETE FROM expense_categories WHERE id = ?"), { id });
    if (changed == 0) return CategoryOutcome::Gone;
    // The database does not enforce the reference, so this query is what stops a category in use
    // from being removed. If category 4 has one expense, the delete removes its row, the query
    // finds the expense, and leaving without a commit brings the row back.
    if (s.scalar(QStringLiteral("SELECT 1 FROM expenses WHERE category_id = ? LIMIT 1"), { id }).isValid())
        return CategoryOutcome::InUse; // rolled back with the session
    s.commit();
    return CategoryOutcome::Done;
}

} // namespace pos
