// The embedded backend is the reference of every result: the same generated shop, loaded into pos.db and
// into the database server, gives the same texts in every cell and summary of all ten reports, and the same
// workbooks when they are exported, over the tabs' default ranges and over a year.
#include "core/app/clock.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/reports/report_tables.h"
#include "services/report_export.h" // TableData: what the exports write
#include "support/app_fixture.h"
#include "support/seed_shop.h"
#include "support/server_env.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

struct Report {
    QString title;
    QString summary; // empty for a report without one
    ReportTable table;
};

// Every report over the bounds.
std::vector<Report> all_reports(const ReportBounds& b)
{
    std::vector<Report> out;
    const auto daily = share(run_daily_sales(b));
    out.push_back({ "Daily Sales", daily->summary(), daily_sales_table(daily) });
    out.push_back({ "Top Products", {}, top_products_table(share(run_top_products(b))) });
    out.push_back({ "Sales by Cashier", {}, sales_by_cashier_table(share(run_sales_by_cashier(b))) });
    out.push_back({ "Sales by Customer", {}, sales_by_customer_table(share(run_sales_by_customer(b))) });
    const auto returns = share(run_sales_returns(b));
    out.push_back({ "Sales Returns", returns->summary(), sales_returns_table(returns) });
    const auto profit = share(run_profit_loss(b));
    out.push_back({ "Profit & Loss", profit->summary(), profit_loss_table(profit) });
    const auto stock = share(run_inventory_report());
    out.push_back({ "Inventory", stock->summary(), inventory_table(stock) });
    const auto purchases = share(run_purchase_report(b));
    out.push_back({ "Purchases", purchases->summary(), purchase_report_table(purchases) });
    const auto purchase_returns = share(run_purchase_returns(b));
    out.push_back(
        { "Purchase Returns", purchase_returns->summary(), purchase_returns_table(purchase_returns) });
    const auto expenses = share(run_expenses_report(b, std::nullopt));
    out.push_back({ "Expenses", expenses->summary(QStringLiteral("All")), expenses_table(expenses) });
    return out;
}

struct Exported {
    QString title;
    QString summary;
    TableData data;
    QString workbook; // the XLSX export's path
};

// The ten reports over the tabs' default ranges and a year, each also exported as a workbook into `dir`.
std::vector<Exported> run_everything(const QString& dir)
{
    std::vector<Exported> out;
    for (const int days_back : { 0, 7, 30, 365 }) {
        const ReportBounds b = report_bounds(report_default_start(days_back), report_default_start(0));
        for (Report& r : all_reports(b)) {
            const QString title = r.title + QStringLiteral(" (%1 days)").arg(days_back);
            const QString path = QStringLiteral("%1/%2.xlsx").arg(dir).arg(out.size());
            write_report_xlsx(
                path, ReportDocument { title, report_heading(QString()), r.summary, {} }, r.table);
            out.push_back({ title, r.summary, table_data(r.table), path });
        }
    }
    return out;
}

// Each workbook's parts as SHA-256 sums, all but the time it was written (docProps/core.xml).
QJsonObject workbook_parts(const QStringList& paths)
{
    static const char* script = R"(
import hashlib, json, sys, zipfile
out = {}
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        out[path] = {n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist() if n != "docProps/core.xml"}
print(json.dumps(out))
)";
    QProcess p;
    p.start(
        QStringLiteral("python3"), QStringList { QStringLiteral("-c"), QString::fromLatin1(script) } + paths);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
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
        QVERIFY(QDir(app.dir()).mkpath(QStringLiteral("server")));
        QVERIFY(QDir(app.dir()).mkpath(QStringLiteral("embedded")));

        // On the server (the fixture's schema) ...
        test::prepare_quietly();
        test::seed_generated_shop(size, LAST_DAY);
        const auto server = run_everything(app.path(QStringLiteral("server")));

        // ... and in pos.db of the same folder.
        close_all_connections();
        set_database_server_for_tests(QString());
        QCOMPARE(database_backend(), DatabaseBackend::Sqlite);
        test::prepare_quietly();
        test::seed_generated_shop(size, LAST_DAY);
        const auto embedded = run_everything(app.path(QStringLiteral("embedded")));

        QCOMPARE(server.size(), embedded.size());
        int rows_seen = 0;
        QStringList differences;
        QStringList workbooks;
        for (size_t i = 0; i < server.size(); ++i) {
            const QString& title = server[i].title;
            QCOMPARE(title, embedded[i].title);
            QCOMPARE(server[i].summary, embedded[i].summary);
            const TableData& a = server[i].data;
            const TableData& b = embedded[i].data;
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
            workbooks << server[i].workbook << embedded[i].workbook;
        }
        for (const QString& d : differences.mid(0, 40))
            qWarning("%s", qPrintable(d));
        QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " cells differ"));
        // The shop filled the reports: this is no comparison of empty tables.
        QVERIFY2(rows_seen > 10000, qPrintable(QString::number(rows_seen)));

        // The exports write the same workbooks, number cells included.
        const QJsonObject parts = workbook_parts(workbooks);
        QCOMPARE(parts.size(), workbooks.size());
        for (size_t i = 0; i < server.size(); ++i) {
            const QJsonObject a = parts[server[i].workbook].toObject();
            QVERIFY(a.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
            QVERIFY2(a == parts[embedded[i].workbook].toObject(), qPrintable(server[i].title));
        }
    }
};

QTEST_GUILESS_MAIN(TestReportOracle)
#include "test_report_oracle.moc"
