/*
 * Runs the life of a cash-drawer shift: opening it with a float, recording money put in or taken
 * out, tying sales and returns to it, and closing it against a counted amount. Opening, recording
 * and closing take the write lock, write, check the resulting state and commit last, so a failed
 * check throws before anything is committed. compute_z_report gathers the figures for both closing
 * and later viewing. For output, rows feeds lines, and lines feeds html.
 */
#include "core/shifts/shifts.h"

#include "core/app/currency.h"
#include "core/app/text_cut.h"
#include "core/db/datetime.h"
#include "core/sales/receipt.h"
#include "core/shifts/takings_sql.h"

#include <cmath>

namespace pos {

namespace {

// The highest id wins should several shifts be open, matching MAX(sh.id) in attach_to_open_shift,
// so both settle on the same shift.
const QString OPEN_SHIFT_SQL = QStringLiteral(
    "SELECT * FROM shifts WHERE cashier_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1");

std::optional<Shift> read_shift(Session& s, qint64 id)
{
    Query q = s.query(QStringLiteral("SELECT * FROM shifts WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return shift_from_row(q);
}

bool is_money(double v)
{
    // Infinity would pass the comparison alone, so finiteness is tested too; 0 is accepted, as a
    // drawer may be empty.
    return std::isfinite(v) && v >= 0.0;
}

QString separator_line()
{
    return QString(RECEIPT_COLUMN_CHARS, QLatin1Char('-'));
}

// "label ........ value" in the receipt's width; a label too long for it is cut, by characters.
QString row_line(const QString& label, const QString& value)
{
    // One column is held back for the space before the value: with a width of 40 and a value of 6
    // characters, the label gets at most 33. A value as wide as the line makes this negative,
    // hence the clamp in the cut.
    const qsizetype room = RECEIPT_COLUMN_CHARS - char_count(value) - 1;
    QString left = label;
    if (char_count(left) > room)
        left = left.isEmpty() ? left : left_chars(left, std::max<qsizetype>(room, 0));
    const qsizetype gap = RECEIPT_COLUMN_CHARS - char_count(left) - char_count(value);
    return left + QString(std::max<qsizetype>(gap, 1), QLatin1Char(' ')) + value;
}

} // namespace

// Rounds halves away from zero: 1.239 becomes 123.9, then 124, then 1.24. NaN and infinity give 0,
// so callers that must refuse them test before calling.
double round_cents(double value)
{
    if (!std::isfinite(value)) return 0.0;
    const double r = std::round(value * 100.0) / 100.0;
    // -0.001 rounds to -0.0, which compares equal to 0.0 and is replaced by a plain zero.
    return r == 0.0 ? 0.0 : r;
}

// The sign is chosen after rounding, so -0.004 prints as an unsigned zero. fmt_money gets the
// magnitude, which leaves the sign in front.
QString fmt_signed_money(double value)
{
    const double r = round_cents(value);
    if (r > 0.0) return QLatin1Char('+') + fmt_money(r);
    if (r < 0.0) return QLatin1Char('-') + fmt_money(-r);
    return fmt_money(0.0);
}

std::optional<Shift> open_shift_of(Session& s, qint64 cashier_id)
{
    Query q = s.query(OPEN_SHIFT_SQL, { cashier_id });
    if (!q.next()) return std::nullopt;
    return shift_from_row(q);
}

std::optional<Shift> open_shift_of(qint64 cashier_id)
{
    Session s = get_session();
    return open_shift_of(s, cashier_id);
}

void attach_to_open_shift(Session& s, const char* table, qint64 row_id, qint64 user_id)
{
    // MAX over no rows yields NULL, which is how a row without an open shift keeps its NULL. The
    // table name is joined into the text because SQL parameters cannot stand for identifiers. The
    // commit is left to the caller.
    s.exec(QStringLiteral("UPDATE ") + QLatin1String(table)
            + QStringLiteral(" SET shift_id = (SELECT MAX(sh.id) FROM shifts sh WHERE sh.cashier_id = ? "
                             "AND sh.closed_at IS NULL) WHERE id = ?"),
        { user_id, row_id });
}

Shift open_shift(qint64 cashier_id, double opening_cash)
{
    if (!is_money(opening_cash)) throw Error("The opening float must be an amount of 0 or more.");
    Session s = get_session();
    s.write_lock("shifts");
    // The new row is the first write: with the write lock held, a second open shift of this cashier
    // (another till, a double click) is seen below and refused.
    const qint64 id = s.insert("shifts",
        { { "cashier_id", cashier_id }, { "opening_cash", round_cents(opening_cash) },
            { "opened_at", utc_now_db() } });
    // The count includes the row just inserted: 1 means it is alone, 2 means an earlier shift is
    // still open and the throw leaves before the commit.
    const qint64 open = s.scalar(QStringLiteral("SELECT COUNT(*) FROM shifts WHERE cashier_id = ? AND "
                                                "closed_at IS NULL"),
                             { cashier_id })
                            .toLongLong();
    if (open > 1) throw Error("You already have an open drawer shift. Close it before opening another.");
    std::optional<Shift> shift = read_shift(s, id);
    s.commit();
    return *shift;
}

CashMovement record_cash_movement(qint64 shift_id, double amount, const QString& reason, qint64 user_id)
{
    // The rounded amount is tested, so 0.004 is refused instead of being stored as a movement of
    // 0.00.
    if (!std::isfinite(amount) || round_cents(amount) == 0.0) throw Error("Enter an amount other than zero.");
    const QString why = reason.trimmed();
    if (why.isEmpty()) throw Error("Enter a reason for the cash movement.");
    Session s = get_session();
    s.write_lock("shifts");
    const qint64 id = s.insert("cash_movements",
        { { "shift_id", shift_id }, { "amount", round_cents(amount) }, { "reason", why },
            { "created_by_id", user_id } });
    // Checked after the insert, under the write lock: a shift closed meanwhile takes no more money.
    const std::optional<Shift> shift = read_shift(s, shift_id);
    if (!shift) throw Error(QStringLiteral("Shift %1 no longer exists.").arg(shift_id));
    // Throwing here skips the commit, so the movement inserted above is not added to a closed
    // shift.
    if (shift->closed_at)
        throw ShiftClosedError(QStringLiteral("Shift %1 has already been closed.").arg(shift_id));
    Query q = s.query(QStringLiteral("SELECT * FROM cash_movements WHERE id = ?"), { id });
    q.next();
    CashMovement out = cash_movement_from_row(q);
    s.commit();
    return out;
}

// An opening float of 100.00, cash 60.00, change 12.50, refunds 5.00, cash in 20.00 and cash out
// 30.00 give 132.50. Card and other tenders stay out, but change given on them counts, as it
// leaves the drawer in cash.
double expected_drawer_cash(const ZReport& z)
{
    return round_cents(z.opening_cash + z.cash - z.change_given - z.refunds + z.cash_in - z.cash_out);
}

// Works in the caller's session, so close_shift gets figures for the state it is about to commit.
// Expected cash is computed afresh; the value stored on the shift is not read.
ZReport compute_z_report(Session& s, const Shift& shift)
{
    ZReport z;
    z.shift_id = shift.id;
    z.store_name = get_store_name();
    if (shift.cashier_id)
        z.cashier = s.scalar(QStringLiteral("SELECT name FROM users WHERE id = ?"), { *shift.cashier_id })
                        .toString();
    z.opened_at = shift.opened_at ? to_db_datetime(*shift.opened_at) : QString();
    z.closed_at = shift.closed_at ? to_db_datetime(*shift.closed_at) : QString();
    z.opening_cash = shift.opening_cash;
    {
        // The indexes below follow the column order of SHIFT_SALES, so both must change together.
        // The statement leaves out sales not marked paid, and a shift without sales still yields
        // one row of zeros.
        Query q = s.query(QString::fromLatin1(takings_sql::SHIFT_SALES), { shift.id });
        if (q.next()) {
            z.sale_count = q.value(0).toLongLong();
            z.gross_sales = q.value(1).toDouble();
            z.discounts = q.value(2).toDouble();
            z.tax = q.value(3).toDouble();
            z.net_sales = q.value(4).toDouble();
            z.cash = q.value(5).toDouble();
            z.card = q.value(6).toDouble();
            z.other = q.value(7).toDouble();
            z.change_given = q.value(8).toDouble();
        }
    }
    {
        // COUNT on refund_amount skips NULLs, so a return without a refund does not raise
        // refund_count.
        Query q = s.query(QString::fromLatin1(takings_sql::SHIFT_REFUNDS), { shift.id });
        if (q.next()) {
            z.refund_count = q.value(0).toLongLong();
            z.refunds = q.value(1).toDouble();
        }
    }
    {
        Query q = s.query(
            QStringLiteral("SELECT amount, reason FROM cash_movements WHERE shift_id = ? ORDER BY id"),
            { shift.id });
        while (q.next()) {
            ZReport::Movement m { q.value(0).toDouble(), q.value(1).toString() };
            // Amounts are split by sign: 20 adds 20 to cash_in, -30 adds 30 to cash_out.
            if (m.amount >= 0)
                z.cash_in += m.amount;
            else
                z.cash_out -= m.amount;
            z.movements.push_back(std::move(m));
        }
    }
    z.expected_cash = expected_drawer_cash(z);
    if (shift.closing_cash && shift.closed_at) {
        z.counted_cash = *shift.closing_cash;
        // Negative when money is missing: 130.00 counted against 132.50 expected gives -2.50.
        z.over_short = round_cents(*shift.closing_cash - z.expected_cash);
    }
    return z;
}

ZReport close_shift(qint64 shift_id, double counted_cash)
{
    if (!is_money(counted_cash)) throw Error("The counted cash must be an amount of 0 or more.");
    Session s = get_session();
    s.write_lock("shifts");
    // The close is the first write, and only an open shift is closed: of two closes only one finds it
    // open, and no sale or movement can join the shift between this check and the commit.
    const int closed = s.exec(QStringLiteral("UPDATE shifts SET closing_cash = ?, closed_at = ? "
                                             "WHERE id = ? AND closed_at IS NULL"),
        { round_cents(counted_cash), utc_now_db(), shift_id });
    // Read after the update so that the shift carries closing_cash and closed_at, without which
    // compute_z_report would leave the counted and over/short figures absent.
    std::optional<Shift> shift = read_shift(s, shift_id);
    // An unknown id and a closed shift both update no row; this read tells them apart.
    if (!shift) throw Error(QStringLiteral("Shift %1 does not exist.").arg(shift_id));
    if (closed == 0)
        throw ShiftClosedError(QStringLiteral("Shift %1 has already been closed.").arg(shift_id));
    ZReport z = compute_z_report(s, *shift);
    s.update("shifts", shift_id, { { "expected_cash", z.expected_cash } });
    s.commit();
    return z;
}

std::optional<ZReport> load_z_report(qint64 shift_id)
{
    Session s = get_session();
    const std::optional<Shift> shift = read_shift(s, shift_id);
    if (!shift) return std::nullopt;
    return compute_z_report(s, *shift);
}

// An empty pair marks a break between groups, which lines turns into dashes. Figures that exist
// only after closing show a placeholder while the shift is open, so their rows do not vanish.
std::vector<std::pair<QString, QString>> ZReport::rows() const
{
    std::vector<std::pair<QString, QString>> r;
    r.push_back({ QStringLiteral("Shift"), QString::number(shift_id) });
    r.push_back({ QStringLiteral("Cashier"), cashier });
    r.push_back({ QStringLiteral("Opened"), fmt_local_datetime(from_db_datetime(opened_at)) });
    r.push_back({ QStringLiteral("Closed"),
        closed_at.isEmpty() ? QStringLiteral("Open") : fmt_local_datetime(from_db_datetime(closed_at)) });
    r.push_back({});
    r.push_back({ QStringLiteral("Sales"), QString::number(sale_count) });
    r.push_back({ QStringLiteral("Gross sales"), fmt_money(gross_sales) });
    r.push_back({ QStringLiteral("Discounts"), fmt_money(discounts) });
    r.push_back({ QStringLiteral("Tax"), fmt_money(tax) });
    r.push_back({ QStringLiteral("Net sales"), fmt_money(net_sales) });
    r.push_back({});
    r.push_back({ QStringLiteral("Cash"), fmt_money(cash) });
    r.push_back({ QStringLiteral("Card"), fmt_money(card) });
    r.push_back({ QStringLiteral("Other"), fmt_money(other) });
    r.push_back({ QStringLiteral("Change given"), fmt_money(change_given) });
    r.push_back({ QStringLiteral("Refunds (%1)").arg(refund_count), fmt_money(refunds) });
    r.push_back({});
    for (const Movement& m : movements)
        r.push_back({ (m.amount >= 0 ? QStringLiteral("Cash in: ") : QStringLiteral("Cash out: ")) + m.reason,
            fmt_signed_money(m.amount) });
    r.push_back({ QStringLiteral("Cash in"), fmt_money(cash_in) });
    r.push_back({ QStringLiteral("Cash out"), fmt_money(cash_out) });
    r.push_back({});
    r.push_back({ QStringLiteral("Opening float"), fmt_money(opening_cash) });
    r.push_back({ QStringLiteral("Expected cash"), fmt_money(expected_cash) });
    r.push_back(
        { QStringLiteral("Counted cash"), counted_cash ? fmt_money(*counted_cash) : QStringLiteral("—") });
    r.push_back(
        { QStringLiteral("Over / short"), over_short ? fmt_signed_money(*over_short) : QStringLiteral("—") });
    return r;
}

QStringList ZReport::lines() const
{
    QStringList out { store_name, QStringLiteral("Z Report"), separator_line() };
    // Both halves must be empty to count as a break: a cashier whose user is gone has an empty
    // value but keeps its label.
    for (const auto& [label, value] : rows())
        out << (label.isEmpty() && value.isEmpty() ? separator_line() : row_line(label, value));
    return out;
}

QString ZReport::html() const
{
    const QStringList all = lines();
    QStringList body;
    // Skips the store name and title, which are printed centred above; the dashed line at index 2
    // is kept. The pre block preserves the padding that aligns the amounts.
    for (qsizetype i = 2; i < all.size(); ++i)
        body << html_escape(all.at(i));
    return QStringLiteral("<div style=\"text-align:center;\">") + html_escape(store_name)
        + QStringLiteral("<br><b>Z Report</b></div>")
        + QStringLiteral("<pre style=\"margin:0; font-family:'Consolas',monospace;\">")
        + body.join(QLatin1Char('\n')) + QStringLiteral("</pre>");
}

std::vector<ShiftListRow> list_shifts(const QString& from, const QString& to)
{
    Session s = get_session();
    // The left join keeps shifts whose user is gone, and counting sales in a subquery keeps one
    // row per shift.
    Query q = s.query(QStringLiteral("SELECT sh.id, u.name, sh.opened_at, sh.closed_at, sh.opening_cash, "
                                     "sh.expected_cash, sh.closing_cash, "
                                     "(SELECT COUNT(*) FROM sales sa WHERE sa.shift_id = sh.id) "
                                     "FROM shifts sh LEFT JOIN users u ON u.id = sh.cashier_id "
                                     "WHERE sh.opened_at >= ? AND sh.opened_at <= ? "
                                     "ORDER BY sh.opened_at DESC, sh.id DESC"),
        { from, to });
    std::vector<ShiftListRow> out;
    while (q.next()) {
        ShiftListRow r;
        r.id = q.value(0).toLongLong();
        r.cashier = q.value(1).toString();
        r.opened_at = q.value(2).toString();
        r.closed_at = q.value(3).toString();
        r.opening_cash = q.value(4).toDouble();
        if (!q.value(5).isNull()) r.expected_cash = q.value(5).toDouble();
        if (!q.value(6).isNull()) r.closing_cash = q.value(6).toDouble();
        r.sale_count = q.value(7).toLongLong();
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace pos
