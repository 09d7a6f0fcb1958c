#include "core/app/clock.h"
#include "core/reports/report_tables.h"
#include "core/reports/reports.h"
#include "support/seed.h"
#include "support/seed_reports.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/expenses/expenses_window.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_returns_window.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace pos;

namespace {

const QDate TODAY(2024, 3, 15);

// The report's rows as texts, the first `columns` cells of each (all when -1).
std::vector<QStringList> report_texts(const ReportTable& t, int columns = -1)
{
    const int n = columns < 0 ? int(t.headers.size()) : columns;
    std::vector<QStringList> out;
    for (int r = 0; r < t.rows; ++r) {
        QStringList row;
        for (int c = 0; c < n; ++c)
            row << t.cell(r, c);
        out.push_back(row);
    }
    return out;
}

std::vector<QStringList> first_columns(const std::vector<QStringList>& rows, int columns)
{
    std::vector<QStringList> out;
    for (const QStringList& r : rows)
        out.push_back(r.mid(0, columns));
    return out;
}

QStringList column_texts(const ui::TextTableModel* m, int column)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, column);
    return out;
}

} // namespace

// A screen and the report that list the same rows show the same cells: both are built from one column
// declaration, so a change to a cell's text reaches both.
class TestScreenReportColumns : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        Clock::set_fixed(QDateTime(TODAY, QTime(12, 0), Qt::LocalTime));
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
    }

private Q_SLOTS:
    void expenses_screen_and_report()
    {
        const qint64 rent = test::add_expense_category(QStringLiteral("Rent"));
        test::add_expense(rent, QStringLiteral("March"), 500, QStringLiteral("bank"),
            QStringLiteral("2024-03-01 00:00:00.000000"), QStringLiteral("paid early"));
        // No category, no description, a method stored in capitals by an old import.
        test::add_expense(QVariant(), QVariant(), 80.5, QStringLiteral("CASH"),
            QStringLiteral("2024-03-14 00:00:00.000000"));
        ui::ExpensesWindow w(admin_);
        const auto report = std::make_shared<const ExpensesReport>(
            run_expenses_report(report_bounds(TODAY.addDays(-30), TODAY), std::nullopt));
        const ReportTable table = expenses_table(report);
        QCOMPARE(w.table_model()->all_texts(), report_texts(table));
        QCOMPARE(w.table_model()->all_texts().at(0),
            (QStringList { "2024-03-14", "", "", "Cash", "Rs. 80.50", "" }));
        QCOMPARE(table.headers, w.table_model()->headers());
    }

    void purchase_returns_screen_and_report()
    {
        const qint64 acme = test::add_supplier(QStringLiteral("Acme"));
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea") });
        test::add_purchase_return(acme, tea, 3, 1.5, QStringLiteral("2024-03-02 10:00:00.000000"));
        test::add_purchase_return(acme, tea, 1, 10, QStringLiteral("2024-03-03 10:00:00.000000"));
        test::add_purchase_return(acme, 999, 2.5, 1.1, QStringLiteral("2024-03-04 10:00:00.000000"));
        ui::PurchaseReturnsWindow w(admin_);
        const ReportTable table = purchase_returns_table(std::make_shared<const PurchaseReturnsReport>(
            run_purchase_returns(report_bounds(TODAY.addDays(-30), TODAY))));
        QCOMPARE(w.model()->all_texts(), report_texts(table));
        QCOMPARE(w.model()->all_texts().at(0),
            (QStringList { "Acme", "", "2.5", "Rs. 1.10", "Rs. 2.75", "2024-03-04 11:00" }));
        // The screen sorts a money column by its value, not by its text ("Rs. 10.00" before "Rs. 2.75").
        w.table()->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
        QCOMPARE(column_texts(w.model(), 4), QStringList({ "Rs. 2.75", "Rs. 4.50", "Rs. 10.00" }));
    }

    void purchase_orders_screen_and_report()
    {
        const qint64 acme = test::add_supplier(QStringLiteral("Acme"));
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea") });
        test::add_purchase_order(QStringLiteral("PO-1"), acme, QStringLiteral("received"),
            QStringLiteral("2024-03-01 23:30:00.000000"), { { tea, 2, 5, 2 }, { tea, 1, 1.25, 0 } },
            QStringLiteral("urgent"));
        test::add_purchase_order(QStringLiteral("PO-2"), 999, QStringLiteral("draft"),
            QStringLiteral("2024-03-10 08:00:00.000000"), {});
        ui::PurchaseOrdersWindow w(admin_);
        const ReportTable table = purchase_report_table(std::make_shared<const PurchaseReport>(
            run_purchase_report(report_bounds(TODAY.addDays(-30), TODAY))));
        // The screen lists the newest created first, the report the newest ordered: compare as sets.
        std::vector<QStringList> screen = first_columns(w.model()->all_texts(), 5);
        std::vector<QStringList> report = report_texts(table, 5);
        std::sort(screen.begin(), screen.end());
        std::sort(report.begin(), report.end());
        QCOMPARE(screen, report);
        // An order dated late on 1 March UTC is 2 March in Berlin, on both.
        QCOMPARE(report.at(0), (QStringList { "PO-1", "Acme", "received", "2024-03-02", "2" }));
        QCOMPARE(w.model()->headers().last(), QStringLiteral("Notes"));
        QCOMPARE(table.headers.last(), QStringLiteral("Order Value"));
    }

private:
    User admin_;
};

QTEST_MAIN(TestScreenReportColumns)
#include "test_screen_report_columns.moc"
