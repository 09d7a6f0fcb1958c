// Cashing up: the sale screen with the drawer open, the Z report of a closed shift, and the two Reports
// tabs that follow the ten (Takings by Tender, Shifts).
#include "demo_reports.h"
#include "registry.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/shifts/shifts.h"
#include "ui/reports/reports_window.h"
#include "ui/reports/z_report_dialog.h"
#include "ui/sale/sale_window.h"

#include <QTabWidget>
#include <QTimeZone>

using namespace pos;

namespace {

// Reads the day and time as local wall-clock time and converts it to the database's form. Inserts
// and query limits both go through here, so they compare alike.
QString at_local(const QDate& day, int hour, int minute)
{
    return to_db_datetime(QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone()));
}

// A shift of the cashier on the last day before today with their sales, closed 2.50 short and holding
// those sales; and the cashier's shift of this morning, still open.
qint64 seed_demo_shifts(const shots::DemoData& demo)
{
    // Zero means not seeded yet. Later calls return the stored id, so several shots share one
    // closed and one open shift.
    static qint64 closed_id = 0;
    if (closed_id) return closed_id;
    // The sales must exist first, as the day of the shift is taken from them.
    shots::seed_demo_reports(demo);
    const QDate today = Clock::now_local().date();
    QDate day = today.addDays(-1);
    {
        Session s = get_session();
        // Finds the cashier's latest sale before midnight today. Without one there is no value to
        // convert, and the day stays yesterday.
        const auto last = from_db_datetime(s.scalar(
            QStringLiteral("SELECT MAX(created_at) FROM sales WHERE cashier_id = ? AND created_at < ?"),
            { demo.cashier.id, at_local(today, 0, 0) }));
        // Converted to local time before the date is taken, since a sale near midnight can fall on
        // another day in UTC.
        if (last) day = last->toLocalTime().date();
    }
    {
        Session s = get_session();
        // The shift spans nearly the whole day. Its closing cash is left out because it depends on
        // the sales and movements attached below.
        closed_id = s.insert("shifts",
            { { "cashier_id", demo.cashier.id }, { "opening_cash", 150.0 },
                { "opened_at", at_local(day, 0, 5) }, { "closed_at", at_local(day, 23, 50) } });
        // Uses the same limits as the shift, both included, so a sale at 00:05 belongs to it and
        // one at 00:04 does not.
        s.exec(QStringLiteral("UPDATE sales SET shift_id = ? WHERE cashier_id = ? AND created_at >= ? AND "
                              "created_at <= ?"),
            { closed_id, demo.cashier.id, at_local(day, 0, 5), at_local(day, 23, 50) });
        s.insert("cash_movements",
            { { "shift_id", closed_id }, { "amount", 50.0 },
                { "reason", QStringLiteral("Coins from the bank") }, { "created_by_id", demo.cashier.id },
                { "created_at", at_local(day, 9, 10) } });
        // A negative amount is cash taken out. With the 50.00 put in above, the movements add
        // 31.60 in all.
        s.insert("cash_movements",
            { { "shift_id", closed_id }, { "amount", -18.4 },
                { "reason", QStringLiteral("Milk for the staff room") }, { "created_by_id", demo.cashier.id },
                { "created_at", at_local(day, 15, 30) } });
        s.commit();
    }
    // The report gets only the id, not the session, so the shift, its sales and its movements are
    // committed first. The expected cash then comes from the program's own calculation.
    const double expected = load_z_report(closed_id)->expected_cash;
    {
        Session s = get_session();
        // Stores the count 2.50 below the expected cash: 400.00 expected would give 397.50
        // counted.
        s.update("shifts", closed_id,
            { { "closing_cash", round_cents(expected - 2.5) }, { "expected_cash", expected } });
        // No closed_at is set, which leaves this shift open.
        s.insert("shifts",
            { { "cashier_id", demo.cashier.id }, { "opening_cash", 150.0 },
                { "opened_at", at_local(today, 7, 58) } });
        s.commit();
    }
    return closed_id;
}

// These tabs need shifts as well as sales, so the shifts are seeded before the window is built;
// that call seeds the report data too.
shots::Shot reports_tab(const char* name, int index)
{
    return { QStringLiteral("reports_%1").arg(QLatin1String(name)), { 1280, 760 },
        [index](const shots::DemoData& demo) -> QWidget* {
            seed_demo_shifts(demo);
            auto* w = new ui::ReportsWindow(demo.admin);
            w->tabs()->setCurrentIndex(index);
            return w;
        } };
}

// The indexes 10 and 11 continue after the ten report tabs, which use 0 to 9.
const shots::Registration registration {
    { QStringLiteral("sale_window_drawer_open"), { 1280, 760 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_demo_shifts(demo);
            // Opened as the cashier, not the admin, because the open shift belongs to the cashier.
            return new ui::SaleWindow(demo.cashier);
        } },
    { QStringLiteral("z_report_dialog"), { 460, 640 },
        [](const shots::DemoData& demo) -> QWidget* {
            return new ui::ZReportDialog(nullptr, *load_z_report(seed_demo_shifts(demo)));
        } },
    reports_tab("11_takings_by_tender", 10),
    reports_tab("12_shifts", 11),
};

} // namespace
