// The Shifts tab: closed and open shifts newest first, and the Z report again on a double-click.
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/shifts/shifts.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/shift_report_tabs.h"
#include "ui/reports/z_report_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

using namespace pos;

// The clock is pinned at 09:00 and moved only by the test, so the listed start and end times can
// be compared as exact text.
class TestShiftReports : public test::UiCase {
    Q_OBJECT
    void set_up() override { Clock::set_fixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0), Qt::LocalTime)); }

private Q_SLOTS:
    void shifts_listed_and_z_report_reopened()
    {
        const User cashier = test::get_user_by_name(QStringLiteral("Cashier"));
        const User admin = test::get_user_by_name(QStringLiteral("Admin"));
        // The closed shift's figures: 40 opening cash less the 12.5 paid out makes 27.5 expected,
        // and counting 27 at closing leaves a difference of -0.5.
        const Shift closed = open_shift(cashier.id, 40);
        record_cash_movement(closed.id, -12.5, QStringLiteral("Window cleaner"), cashier.id);
        Clock::advance_ms(3600 * 1000);
        close_shift(closed.id, 27);
        // The extra minute gives the second shift a later start, 10:01 against 09:00, so newest
        // first puts it in row 0.
        Clock::advance_ms(60 * 1000);
        const Shift open = open_shift(admin.id, 0);

        ui::ShiftsTab tab;
        tab.run();
        ui::TextTableModel* m = tab.model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->all_texts()[0],
            QStringList({ QString::number(open.id), "Admin", "2024-03-15 10:01", "Open", "0", fmt_money(0.0),
                "—", "—", "—" }));
        QCOMPARE(m->all_texts()[1],
            QStringList({ QString::number(closed.id), "Cashier", "2024-03-15 09:00", "2024-03-15 10:00", "0",
                fmt_money(40.0), fmt_money(27.5), fmt_money(27.0), "-" + fmt_money(0.5) }));

        // An open shift has no Z report yet.
        Q_EMIT tab.view()->doubleClicked(m->index(0, 1));
        QCOMPARE(prompts().last().title, QStringLiteral("Shift Open"));
        QString shown;
        // The handler has to be in place before the double-click that opens the dialog. It copies
        // the text out while the dialog exists, and shown stays empty if some other dialog
        // appears, which fails the checks below.
        prompts().on_dialog([&](QDialog* d) {
            if (auto* z = qobject_cast<ui::ZReportDialog*>(d)) shown = z->text_view()->toPlainText();
            return int(QDialog::Accepted);
        });
        // Column 3 here and column 1 above: the row decides which shift is meant, not the cell
        // that was hit.
        Q_EMIT tab.view()->doubleClicked(m->index(1, 3));
        QVERIFY2(shown.contains(QStringLiteral("Cash out: Window cleaner")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("-") + fmt_money(0.5)), qPrintable(shown));
    }
};

QTEST_MAIN(TestShiftReports)
#include "test_shift_reports.moc"
