/*
 * Adds up takings per local day and payment kind, and wraps both that result and a list of shifts
 * as tables. run_takings_by_tender fills one row per active day together with running totals,
 * which summary prints. The two table builders put the data behind callbacks for text, number and
 * row id, so a cell is formatted when it is asked for. Headers, column kinds and the switch cases
 * in the callbacks share the same column numbering and must be changed together.
 */
#include "core/reports/takings.h"

#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/shifts/takings_sql.h"

namespace pos {

namespace {

// A missing amount is shown as a dash, so that it can't be mistaken for a real amount of zero.
QString money_or_dash(const std::optional<double>& v)
{
    return v ? fmt_money(*v) : QStringLiteral("—");
}

} // namespace

// An invalid date or an end before the start returns an empty report with zero totals, without
// opening a session. Otherwise two queries are run for each day, so the cost grows with the length
// of the range.
TakingsReport run_takings_by_tender(const QDate& start, const QDate& end)
{
    TakingsReport report;
    if (!start.isValid() || !end.isValid() || end < start) return report;
    Session s = get_session();
    const QString sales_sql = QString::fromLatin1(takings_sql::DAY_SALES);
    const QString refunds_sql = QString::fromLatin1(takings_sql::DAY_REFUNDS);
    // One day at a time, each over its own bounds in the local zone (a day may be 23 or 25 hours long),
    // so every sum is made by the database and only one row per day comes back.
    for (QDate day = start; day <= end; day = day.addDays(1)) {
        const DbRange bounds = local_day_bounds(day, day);
        TakingsDayRow row;
        row.day = day;
        qint64 refunds = 0;
        {
            Query q = s.query(sales_sql, { bounds.from, bounds.to });
            if (q.next()) {
                row.sales = q.int64(0);
                // Column 8 is taken off the cash and touches neither card nor other: 120 in column
                // 5 and 20 in column 8 leave 100.
                row.cash = q.real(5) - q.real(8);
                row.card = q.real(6);
                row.other = q.real(7);
            }
        }
        {
            Query q = s.query(refunds_sql, { bounds.from, bounds.to });
            if (q.next()) {
                // The number of refunds serves the activity test below and isn't kept in the row;
                // column 1 holds the amount.
                refunds = q.int64(0);
                row.refunds = q.real(1);
            }
        }
        // Tests counts, not amounts. A day with refunds but no sales stays in the report with a
        // negative net, and a day whose sales come to zero stays too, while a day without either
        // is left out.
        if (row.sales == 0 && refunds == 0) continue;
        // The total must come before the net that is built on it. Cash 100, card 50, other 10 and
        // refunds 25 give a total of 160 and a net of 135.
        row.total = row.cash + row.card + row.other;
        row.net = row.total - row.refunds;
        // The totals reuse the row type; its day is not set here.
        TakingsDayRow& t = report.totals;
        t.sales += row.sales;
        t.cash += row.cash;
        t.card += row.card;
        t.other += row.other;
        t.total += row.total;
        t.refunds += row.refunds;
        t.net += row.net;
        report.rows.push_back(row);
    }
    return report;
}

// "Days" is the number of rows, thus days with a sale or a refund, not the length of the chosen
// range.
QString TakingsReport::summary() const
{
    const QString sep = QStringLiteral("   ");
    return QStringLiteral("Days: %1").arg(rows.size()) + sep + QStringLiteral("Sales: %1").arg(totals.sales)
        + sep + QStringLiteral("Cash: ") + fmt_money(totals.cash) + sep + QStringLiteral("Card: ")
        + fmt_money(totals.card) + sep + QStringLiteral("Other: ") + fmt_money(totals.other) + sep
        + QStringLiteral("Takings: ") + fmt_money(totals.total) + sep + QStringLiteral("Refunds: ")
        + fmt_money(totals.refunds) + sep + QStringLiteral("Net: ") + fmt_money(totals.net);
}

QStringList takings_headers()
{
    return { QStringLiteral("Date"), QStringLiteral("Sales"), QStringLiteral("Cash"), QStringLiteral("Card"),
        QStringLiteral("Other"), QStringLiteral("Total Takings"), QStringLiteral("Refunds"),
        QStringLiteral("Net") };
}

// The callbacks capture the shared pointer by value, which keeps the report alive for as long as
// the table or a copy of it exists. A null report gives a table with headers and no rows.
ReportTable takings_table(std::shared_ptr<const TakingsReport> report)
{
    ReportTable t;
    t.headers = takings_headers();
    t.rows = report ? int(report->rows.size()) : 0;
    t.cell = [report](int r, int c) -> QString {
        // Rows outside the report give an empty text here; a column without a case falls out of
        // the switch to the same result.
        if (!report || r < 0 || r >= int(report->rows.size())) return {};
        const TakingsDayRow& row = report->rows[size_t(r)];
        switch (c) {
        case 0:
            return row.day.toString(QStringLiteral("yyyy-MM-dd"));
        case 1:
            return QString::number(row.sales);
        case 2:
            return fmt_money(row.cash);
        case 3:
            return fmt_money(row.card);
        case 4:
            return fmt_money(row.other);
        case 5:
            return fmt_money(row.total);
        case 6:
            return fmt_money(row.refunds);
        case 7:
            return fmt_money(row.net);
        }
        return {};
    };
    t.kinds = { ColumnKind::Text, ColumnKind::Count, ColumnKind::Money, ColumnKind::Money, ColumnKind::Money,
        ColumnKind::Money, ColumnKind::Money, ColumnKind::Money };
    // Numeric counterpart of the cell callback, with the same row check. The date column has no
    // case and so gives no number.
    t.number = [report](int r, int c) -> std::optional<double> {
        if (!report || r < 0 || r >= int(report->rows.size())) return std::nullopt;
        const TakingsDayRow& row = report->rows[size_t(r)];
        switch (c) {
        case 1:
            return double(row.sales);
        case 2:
            return shown_number(ColumnKind::Money, row.cash);
        case 3:
            return shown_number(ColumnKind::Money, row.card);
        case 4:
            return shown_number(ColumnKind::Money, row.other);
        case 5:
            return shown_number(ColumnKind::Money, row.total);
        case 6:
            return shown_number(ColumnKind::Money, row.refunds);
        case 7:
            return shown_number(ColumnKind::Money, row.net);
        }
        return std::nullopt;
    };
    // A day is a sum over many records and has none of its own to point to, so each row answers 0.
    t.id = [](int) -> qint64 { return 0; };
    return t;
}

QStringList shifts_headers()
{
    return { QStringLiteral("Shift"), QStringLiteral("Cashier"), QStringLiteral("Opened"),
        QStringLiteral("Closed"), QStringLiteral("Sales"), QStringLiteral("Opening Float"),
        QStringLiteral("Expected Cash"), QStringLiteral("Counted Cash"), QStringLiteral("Over / Short") };
}

// Built like takings_table, with the callbacks sharing ownership of the rows. Here the rows are
// passed in ready-made and shown in the order given.
ReportTable shifts_table(std::shared_ptr<const std::vector<ShiftListRow>> rows)
{
    ReportTable t;
    t.headers = shifts_headers();
    t.rows = rows ? int(rows->size()) : 0;
    t.cell = [rows](int r, int c) -> QString {
        if (!rows || r < 0 || r >= int(rows->size())) return {};
        const ShiftListRow& row = (*rows)[size_t(r)];
        switch (c) {
        case 0:
            return QString::number(row.id);
        case 1:
            return row.cashier;
        case 2:
            return fmt_local_datetime(from_db_datetime(row.opened_at));
        case 3:
            // An empty closing time is what marks a shift as still open.
            return row.closed_at.isEmpty() ? QStringLiteral("Open")
                                           : fmt_local_datetime(from_db_datetime(row.closed_at));
        case 4:
            return QString::number(row.sale_count);
        case 5:
            return fmt_money(row.opening_cash);
        case 6:
            return money_or_dash(row.expected_cash);
        case 7:
            return money_or_dash(row.closing_cash);
        case 8:
            // The difference needs both amounts, so a shift lacking either one shows a dash.
            // Counted minus expected makes a shortage negative: 95 counted against 100 expected
            // gives -5.
            if (!row.expected_cash || !row.closing_cash) return QStringLiteral("—");
            return fmt_signed_money(*row.closing_cash - *row.expected_cash);
        }
        return {};
    };
    // The over / short column keeps its sign in front of the symbol: it stays text.
    t.kinds = { ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Count,
        ColumnKind::Money, ColumnKind::Money, ColumnKind::Money, ColumnKind::Text };
    // Column 8 has no case because its kind is text; it yields no number even when both amounts
    // are present.
    t.number = [rows](int r, int c) -> std::optional<double> {
        if (!rows || r < 0 || r >= int(rows->size())) return std::nullopt;
        const ShiftListRow& row = (*rows)[size_t(r)];
        auto money = [](const std::optional<double>& v) -> std::optional<double> {
            if (!v) return std::nullopt; // shown as "—"
            return shown_number(ColumnKind::Money, *v);
        };
        switch (c) {
        case 4:
            return double(row.sale_count);
        case 5:
            return money(row.opening_cash);
        case 6:
            return money(row.expected_cash);
        case 7:
            return money(row.closing_cash);
        }
        return std::nullopt;
    };
    // Returns the id of the shift behind a row, and 0 when the row doesn't exist.
    t.id = [rows](int r) -> qint64 {
        if (!rows || r < 0 || r >= int(rows->size())) return 0;
        return (*rows)[size_t(r)].id;
    };
    return t;
}

} // namespace pos
