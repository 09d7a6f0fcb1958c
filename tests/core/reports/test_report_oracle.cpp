// The embedded backend is the reference of every result: the same generated shop, loaded into pos.db and
// into the database server, gives the same texts in every cell of all ten reports (which is all their
// exports write), over the tabs' default ranges and over a year.
#include "core/app/clock.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/reports/report_tables.h"
#include "services/report_export.h" // TableData: what the exports write
#include "support/app_fixture.h"
#include "support/seed_shop.h"
#include "support/server_env.h"

#include <QtTest>

using namespace pos;

namespace {

const QDate LAST_DAY(2025, 6, 30);

TableData table_data(const ReportTable& t)
{
    TableData data { t.headers, {} };
    for (int r = 0; r < t.rows; ++r) {
        QStringList row;
        for (int c = 0; c < t.headers.size(); ++c)
            row << t.cell(r, c);
        data.rows.push_back(row);
    }
    return data;
}

template <typename T> std::shared_ptr<const T> share(T value)
{
    return std::make_shared<const T>(std::move(value));
}

// Every report over the bounds, as the texts of their tables (which the exports write).
std::vector<std::pair<QString, TableData>> all_reports(const ReportBounds& b)
{
    std::vector<std::pair<QString, ReportTable>> tables;
    tables.emplace_back("Daily Sales", daily_sales_table(share(run_daily_sales(b))));
    tables.emplace_back("Top Products", top_products_table(share(run_top_products(b))));
    tables.emplace_back("Sales by Cashier", sales_by_cashier_table(share(run_sales_by_cashier(b))));
    tables.emplace_back("Sales by Customer", sales_by_customer_table(share(run_sales_by_customer(b))));
    tables.emplace_back("Sales Returns", sales_returns_table(share(run_sales_returns(b))));
    tables.emplace_back("Profit & Loss", profit_loss_table(share(run_profit_loss(b))));
    tables.emplace_back("Inventory", inventory_table(share(run_inventory_report())));
    tables.emplace_back("Purchases", purchase_report_table(share(run_purchase_report(b))));
    tables.emplace_back("Purchase Returns", purchase_returns_table(share(run_purchase_returns(b))));
    tables.emplace_back("Expenses", expenses_table(share(run_expenses_report(b, std::nullopt))));
    std::vector<std::pair<QString, TableData>> out;
    for (const auto& [title, table] : tables)
        out.emplace_back(title, table_data(table));
    return out;
}

std::vector<std::pair<QString, TableData>> run_everything()
{
    std::vector<std::pair<QString, TableData>> out;
    for (const int days_back : { 0, 7, 30, 365 }) {
        const ReportBounds b = report_bounds(report_default_start(days_back), report_default_start(0));
        for (auto& [title, doc] : all_reports(b))
            out.emplace_back(title + QStringLiteral(" (%1 days)").arg(days_back), std::move(doc));
    }
    return out;
}

} // namespace

class TestReportOracle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void server_reports_equal_the_embedded_ones()
    {
        if (!test::on_server()) QSKIP("compares the server's reports with pos.db's: the server run only");
        test::TempApp app(false);
        Clock::set_fixed(QDateTime(LAST_DAY, QTime(18, 0), Qt::UTC));
        const test::ShopSize size;

        // On the server (the fixture's schema) ...
        test::prepare_quietly();
        test::seed_generated_shop(size, LAST_DAY);
        const auto server = run_everything();

        // ... and in pos.db of the same folder.
        close_all_connections();
        set_database_server_for_tests(QString());
        QCOMPARE(database_backend(), DatabaseBackend::Sqlite);
        test::prepare_quietly();
        test::seed_generated_shop(size, LAST_DAY);
        const auto embedded = run_everything();

        QCOMPARE(server.size(), embedded.size());
        int rows_seen = 0;
        QStringList differences;
        for (size_t i = 0; i < server.size(); ++i) {
            const QString& title = server[i].first;
            QCOMPARE(title, embedded[i].first);
            const TableData& a = server[i].second;
            const TableData& b = embedded[i].second;
            QCOMPARE(a.headers, b.headers);
            QVERIFY2(a.rows.size() == b.rows.size(), qPrintable(title));
            rows_seen += int(b.rows.size());
            for (size_t r = 0; r < a.rows.size(); ++r)
                for (qsizetype c = 0; c < a.headers.size(); ++c)
                    if (a.rows[r].at(c) != b.rows[r].at(c))
                        differences << QStringLiteral("%1, row %2, %3: server \"%4\", pos.db \"%5\"")
                                           .arg(title)
                                           .arg(r)
                                           .arg(a.headers.at(c), a.rows[r].at(c), b.rows[r].at(c));
        }
        for (const QString& d : differences.mid(0, 40))
            qWarning("%s", qPrintable(d));
        QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " cells differ"));
        // The shop filled the reports: this is no comparison of empty tables.
        QVERIFY2(rows_seen > 10000, qPrintable(QString::number(rows_seen)));
    }
};

QTEST_GUILESS_MAIN(TestReportOracle)
#include "test_report_oracle.moc"
