// Importing products and suppliers from workbooks written by openpyxl, by LibreOffice and by our own
// template writers, into a real pos.db; the templates read back by openpyxl. It runs on the database server
// as well (POS_SERVER_TOO), but for the locks and the full disk of pos.db.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "services/bulk_import.h"
#include "services/xlsx_reader.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"
#include "support/small_disk.h"
#include "support/workbook_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>
#include <sqlite3.h>

using namespace pos;

namespace {

// Cells are placed by position, so a blank one needs an entry of its own: without this null, every
// later value in the row would slide one column to the left.
const QJsonValue null_cell = QJsonValue::Null;

// Runs one query in a session that ends with the call, so a check made this way leaves no session
// open when a test goes on to import again.
QVariant scalar(const QString& sql, const QVariantList& binds = {})
{
    Session s = get_session();
    return s.scalar(sql, binds);
}

// The tables an import can add rows to, besides the inventory ledger. The defaulted comparison
// covers all four fields, so one QVERIFY(counts() == before) shows that a failed import left no
// product, category, supplier or unit behind. It compares numbers of rows, not contents: a changed
// name or price has to be checked through product() or a query.
struct Counts {
    qint64 products, categories, suppliers, units;
    bool operator==(const Counts&) const = default;
};
// The values are matched to the fields of Counts by position. All four are qint64, so a swapped
// pair would still compile and then blame the wrong table.
Counts counts()
{
    return { test::count_rows("products"), test::count_rows("categories"), test::count_rows("suppliers"),
        test::count_rows("units") };
}

// Builds the first row of a sheet. The names go in exactly as written, with their case and blanks,
// because the matching of headers is itself under test.
QJsonArray header(std::initializer_list<const char*> names)
{
    QJsonArray a;
    for (const char* n : names)
        a.append(QString::fromUtf8(n));
    return a;
}

// The product of a SKU as a map of column -> value (nulls as invalid QVariants).
QVariantMap product(const QString& sku)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM products WHERE sku = ?"), { sku });
    QVariantMap m;
    // An unknown SKU gives an empty map, which is how a test shows that a refused row stored no
    // product. Any column read from that map is an invalid QVariant, which counts as null and
    // converts to 0 or to empty text.
    if (!q.next()) return m;
    for (int c = 0; c < q.column_count(); ++c)
        m.insert(q.column_name(c), q.value(c));
    return m;
}

// A table name cannot be bound as a parameter, so it is put into the SQL text and has to be a
// literal of the test. The name searched for is bound.
qint64 id_of(const char* table, const QString& name)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)), { name })
        .toLongLong();
}

} // namespace

// Each test starts with an empty TempApp from init(), writes a workbook into its folder with
// sheet() or hostile(), imports it, and then reads the database through sessions of its own. Most
// tests take counts() after their seed rows and just before the import, so that the differences
// belong to the import alone. The importers answer in two ways: an ImportResult with created,
// updated, errors and notices when the file was worked through, or an exception when the whole
// import was given up, after which the counts must be as before.
class TestBulkImport : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempApp> app_;

    // Writes a one-sheet workbook and returns its path. The first array is the header and so row 1
    // of the sheet, which makes the first product row 2 in the importer's messages. A failed write
    // ends the program with qFatal, as QVERIFY contains a plain return and cannot be used in a
    // function that returns a value.
    QString sheet(const QString& name, const QJsonArray& rows)
    {
        const QString path = app_->path(name);
        if (!test::write_sheet(path, rows)) qFatal("openpyxl could not write %s", qPrintable(name));
        return path;
    }

    // A workbook of workbooks.py's hostile kinds.
    QString hostile(const QString& kind)
    {
        // The file is named after its kind and lies in the folder of the current test, so one test
        // can ask for several kinds without overwriting a file.
        const QString path = app_->path(kind + QStringLiteral(".xlsx"));
        bool ok = false;
        test::run_workbooks_script({ QStringLiteral("hostile"), kind, path }, &ok);
        if (!ok) qFatal("workbooks.py could not write %s", qPrintable(kind));
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test and before each of its data rows, so no row sees
    // products stored by an earlier one.
    void init() { app_ = std::make_unique<test::TempApp>(); }
    // Destroys the old TempApp before init() builds the next. With the assignment in init() alone,
    // the new one would be constructed while the old one was still alive.
    void cleanup() { app_.reset(); }

    // Imports the template exactly as it is written, twice. The first run has to create the
    // products with their category, supplier and unit; the second finds the same SKUs and may only
    // update them.
    void product_template_imports_unchanged_then_updates()
    {
        {
            // The inner block ends this session before the import begins, and the commit makes the
            // deletion visible to it.
            Session s = get_session(); // Kilogram missing: the import creates it; Piece is reused
            s.exec(QStringLiteral("DELETE FROM units WHERE name = 'Kilogram'"));
            s.commit();
        }
        const qint64 piece = test::unit_id(QStringLiteral("Piece"));
        const QString path = app_->path(QStringLiteral("Products_Import_Template.xlsx"));
        generate_products_template(path);
        const Counts before = counts();

        // Collects the progress reports as pairs of done and total; the text that comes with them
        // is not looked at.
        std::vector<std::pair<qint64, qint64>> reports;
        const ImportResult first = import_products_from_excel(
            path, [&](qint64 done, qint64 total, const QString&) { reports.emplace_back(done, total); });
        QCOMPARE(first.created, 3);
        QCOMPARE(first.updated, 0);
        QCOMPARE(first.errors, QStringList());
        // How many reports come is left open. Just the last one is checked: its total is above 0
        // and equal to what is done, so a progress bar ends full.
        QVERIFY(!reports.empty());
        QVERIFY(reports.back().second > 0);
        QCOMPARE(reports.back().first, reports.back().second);

        const Counts after = counts();
        QCOMPARE(after.products, before.products + 3);
        QCOMPARE(after.categories, before.categories + 2); // Groceries, Beverages
        QCOMPARE(after.suppliers, before.suppliers + 1); // Sample Distributors
        QCOMPARE(after.units, before.units + 1); // Kilogram again
        const QVariantMap a = product(QStringLiteral("SKU-100"));
        QCOMPARE(a.value("barcode").toString(), QStringLiteral("8901234567893"));
        QCOMPARE(a.value("name").toString(), QStringLiteral("Sample Product A"));
        QCOMPARE(a.value("unit_id").toLongLong(), piece);
        QCOMPARE(a.value("preferred_supplier_id").toLongLong(),
            id_of("suppliers", QStringLiteral("Sample Distributors")));
        QCOMPARE(a.value("category_id").toLongLong(), id_of("categories", QStringLiteral("Groceries")));
        QCOMPARE(a.value("tax_rate").toDouble(), 17.0);
        QCOMPARE(a.value("stock_qty").toDouble(), 40.0); // its opening stock
        QCOMPARE(a.value("sell_by_amount").toInt(), 0);
        const QVariantMap oil = product(QStringLiteral("SKU-102"));
        QCOMPARE(oil.value("sell_by_amount").toInt(), 1);
        QCOMPARE(oil.value("unit_id").toLongLong(), id_of("units", QStringLiteral("Kilogram")));
        // SKU-100 and SKU-102 name the same category. Equal ids show that the second row was
        // linked to the category the first one had created, which is also why three products add
        // just two categories.
        QCOMPARE(oil.value("category_id"), a.value("category_id"));
        QCOMPARE(oil.value("stock_qty").toDouble(), 12.5);
        QVERIFY(product(QStringLiteral("SKU-101")).value("barcode").isNull());
        QCOMPARE(product(QStringLiteral("SKU-101")).value("stock_qty").toDouble(), 0.0);
        // One "import" ledger row per product given a non-zero opening stock.
        QCOMPARE(test::count_rows("inventory_ledger"), qint64(2));

        // Again: the products exist, so their stock stays and the result says why.
        const ImportResult second = import_products_from_excel(path);
        QCOMPARE(second.created, 0);
        QCOMPARE(second.updated, 3);
        QCOMPARE(second.errors, QStringList());
        // Rows are numbered as a spreadsheet shows them, with the header as row 1: SKU-100 is in
        // row 2 and SKU-102 in row 4. SKU-101 in row 3 has no stock to set aside and therefore
        // gets no notice.
        QCOMPARE(second.notices,
            (QStringList { QStringLiteral("Row 2: opening stock ignored for an existing product"),
                QStringLiteral("Row 4: opening stock ignored for an existing product") }));
        // Equal counts after the second run show that the category, supplier and unit names were
        // matched again and not created a second time.
        QVERIFY(counts() == after);
        QCOMPARE(product(QStringLiteral("SKU-100")).value("stock_qty").toDouble(), 40.0);
        QCOMPARE(test::count_rows("inventory_ledger"), qint64(2));
    }

    // The templates are read by another library than the one that wrote them, because a mistake
    // shared by our own writer and reader would go unseen. Besides the texts this pins what a user
    // sees on opening the file: the selected sheet, the style of the header and the column widths.
    void templates_read_back_by_openpyxl()
    {
        const QString products = app_->path(QStringLiteral("p.xlsx"));
        const QString suppliers = app_->path(QStringLiteral("s.xlsx"));
        generate_products_template(products);
        generate_suppliers_template(suppliers);

        const QJsonObject p = test::inspect_workbook(products);
        QCOMPARE(p.value("sheets").toArray(),
            (QJsonArray { QStringLiteral("Products"), QStringLiteral("Notes") }));
        QCOMPARE(p.value("active").toString(), QStringLiteral("Products"));
        const QJsonArray rows = p.value("cells").toObject().value("Products").toArray();
        QCOMPARE(rows.size(), 4);
        // Checked before the loop below, which indexes PRODUCT_HEADERS up to 13 and would run past
        // the end of a shorter list. A new column needs changes here, in the loops and in the
        // widths.
        QCOMPARE(PRODUCT_HEADERS.size(), 14);
        QCOMPARE(PRODUCT_HEADERS.last(), QStringLiteral("Opening Stock"));
        for (int c = 0; c < 14; ++c) {
            QCOMPARE(rows[0].toArray()[c].toObject().value("value").toString(), PRODUCT_HEADERS[c]);
            const QJsonObject style = p.value("header_style").toArray()[0].toArray()[c].toObject();
            QVERIFY(style.value("bold").toBool());
            // Colours are read as eight hex digits with the opacity first: the leading FF means
            // opaque, and FFFFFF after it is white.
            QCOMPARE(style.value("color").toString(), QStringLiteral("FFFFFFFF"));
            QCOMPARE(style.value("fill").toString(), QStringLiteral("FF2F6FED"));
            QCOMPARE(style.value("pattern").toString(), QStringLiteral("solid"));
        }
        // Widths in characters; the writer adds the few pixels of padding a spreadsheet program expects.
        const QJsonObject widths = p.value("widths").toObject().value("Products").toObject();
        // One width for each column, looked up by its letter: 'A' + c gives A for 0 and N for 13,
        // which works as long as the sheet stays within column Z. The padding is a fraction of a
        // character, so rounding down removes it: a stored 14.7 would count as 14.
        const int expected_widths[] = { 14, 14, 14, 14, 14, 14, 14, 14, 16, 16, 17, 19, 27, 17 };
        for (int c = 0; c < 14; ++c)
            QCOMPARE(int(std::floor(widths.value(QString(QChar(u'A' + c))).toDouble())), expected_widths[c]);
        const QJsonArray r2 = rows[1].toArray();
        // The type is the name of the Python type openpyxl returns. A barcode kept as a number
        // would lose its leading zeros, and a spreadsheet may show its 13 digits with an exponent.
        QCOMPARE(r2[1].toObject().value("type").toString(), QStringLiteral("str")); // barcode as text
        QCOMPARE(r2[1].toObject().value("value").toString().size(), 13);
        QCOMPARE(r2[6].toObject().value("type").toString(), QStringLiteral("int")); // numbers as number cells
        QCOMPARE(r2[6].toObject().value("value").toInt(), 100);
        QCOMPARE(r2[11].toObject().value("value").toString(), QStringLiteral("Yes"));
        QVERIFY(rows[2].toArray()[1].toObject().value("value").isNull()); // shown empty, left empty
        QCOMPARE(rows[3].toArray()[12].toObject().value("value").toString(), QStringLiteral("Yes"));
        // The notes stand in the first column, one to a row, so each is read as cell 0 of its row.
        const QJsonArray notes = p.value("cells").toObject().value("Notes").toArray();
        QCOMPARE(notes.size(), 5);
        QCOMPARE(notes[0].toArray()[0].toObject().value("value").toString(),
            QStringLiteral(
                "SKU is required and unique — importing a SKU that already exists updates that product."));
        QVERIFY(notes[3].toArray()[0].toObject().value("value").toString().endsWith(
            QStringLiteral("Optional (blank = No).")));
        QCOMPARE(notes[4].toArray()[0].toObject().value("value").toString(),
            QStringLiteral(
                "Opening Stock sets the stock of a product the import creates (blank = 0). For a SKU "
                "that already exists it is ignored: change its stock with Adjust Stock."));
        QCOMPARE(rows[1].toArray()[13].toObject().value("value").toInt(), 40);
        QCOMPARE(int(p.value("widths").toObject().value("Notes").toObject().value("A").toDouble()), 100);

        // The same checks in short for the supplier template: a header and one sample row. The
        // phone is compared as text, since 0300-1112222 has a leading zero and a dash.
        const QJsonObject s = test::inspect_workbook(suppliers);
        QCOMPARE(s.value("sheets").toArray(),
            (QJsonArray { QStringLiteral("Suppliers"), QStringLiteral("Notes") }));
        QCOMPARE(s.value("active").toString(), QStringLiteral("Suppliers"));
        const QJsonArray srows = s.value("cells").toObject().value("Suppliers").toArray();
        QCOMPARE(srows.size(), 2);
        QCOMPARE(
            srows[1].toArray()[0].toObject().value("value").toString(), QStringLiteral("Sample Supplier Co"));
        QCOMPARE(srows[1].toArray()[2].toObject().value("value").toString(), QStringLiteral("0300-1112222"));
        QCOMPARE(int(s.value("widths").toObject().value("Suppliers").toObject().value("B").toDouble()), 18);
        QCOMPARE(int(s.value("widths").toObject().value("Notes").toObject().value("A").toDouble()), 90);
        QCOMPARE(s.value("cells")
                     .toObject()
                     .value("Notes")
                     .toArray()[1]
                     .toArray()[0]
                     .toObject()
                     .value("value")
                     .toString(),
            QStringLiteral("Contact Person, Phone, Email, and Address are all optional."));

        // The supplier template imports as one new supplier.
        const ImportResult r = import_suppliers_from_excel(suppliers);
        QCOMPARE(r.created, 1);
        QCOMPARE(r.errors, QStringList());
    }

    // An empty failure means that the import has to succeed; otherwise it is the complete message.
    // The rows show how headers are matched: case and outer blanks do not count and unknown
    // columns are ignored, but blanks inside a name do count, so "Sale  Price" with two of them is
    // not "sale price".
    void required_headers_data()
    {
        QTest::addColumn<QJsonArray>("headers");
        QTest::addColumn<QString>("failure");
        QTest::newRow("other cases, blanks at the ends")
            << header({ " SKU ", "NAME", "cost PRICE  ", "\tSale Price", "extra" }) << QString();
        QTest::newRow("two blanks inside") << header({ "SKU", "Name", "Cost Price", "Sale  Price" })
                                           << "Missing required column(s): sale price";
        // The missing columns are named in lower case and in the importer's own order, sku, name,
        // cost price, sale price, whatever the order of the sheet.
        QTest::newRow("both prices missing")
            << header({ "Name", "SKU" }) << "Missing required column(s): cost price, sale price";
        QTest::newRow("empty sheet") << QJsonArray()
                                     << "Missing required column(s): sku, name, cost price, sale price";
    }
    void required_headers()
    {
        QFETCH(QJsonArray, headers);
        QFETCH(QString, failure);
        QJsonArray rows { headers };
        // The values fit the order of the accepted header, SKU, Name, Cost Price, Sale Price; its
        // "extra" column gets no cell. The empty sheet gets no product row, so that it really is
        // empty.
        if (!headers.isEmpty()) rows.append(QJsonArray { "H-1", "Hat", 1, 2 });
        const QString path = sheet(QStringLiteral("h.xlsx"), rows);
        const Counts before = counts();
        try {
            const ImportResult r = import_products_from_excel(path);
            // Reached when the import did not throw, which is right just for the row that expects
            // no failure.
            QVERIFY2(failure.isEmpty(), "imported despite missing headers");
            QCOMPARE(r.created, 1);
        } catch (const ImportError& e) {
            QCOMPARE(e.message(), failure);
            QVERIFY(counts() == before);
        }
    }

    void notes_sheet_selected_names_all_four()
    {
        // The last argument selects sheet 1, counted from 0, so the workbook opens on Notes. The
        // import reads the selected sheet and does not look for a fitting one, although Products
        // in the same file would import.
        const QString path = app_->path(QStringLiteral("notes.xlsx"));
        QVERIFY(test::write_workbook(path,
            QJsonArray { QJsonObject { { "name", "Products" },
                             { "rows",
                                 QJsonArray { header({ "SKU", "Name", "Cost Price", "Sale Price" }),
                                     QJsonArray { "N-1", "Nut", 1, 2 } } } },
                QJsonObject { { "name", "Notes" },
                    { "rows", QJsonArray { QJsonArray { "SKU is required and unique." } } } } },
            1));
        // The import runs twice because the macro checks the type of the exception but does not
        // hand out its message. This first call also makes sure that it throws at all: if the
        // second did not, its catch block would simply be passed over.
        QVERIFY_THROWS_EXCEPTION(ImportError, import_products_from_excel(path));
        try {
            import_products_from_excel(path);
        } catch (const ImportError& e) {
            QCOMPARE(
                e.message(), QStringLiteral("Missing required column(s): sku, name, cost price, sale price"));
        }
    }

    // One workbook in which each row tries another rule of reading cells: matching without case,
    // blanks around values, zeros and blanks that mean nothing given, numbers written as text, and
    // a SKU that comes twice.
    void rows_are_read_by_the_rules()
    {
        const qint64 beverages = test::add_category(QStringLiteral("Beverages"));
        {
            Session s = get_session();
            s.insert("suppliers", { { "name", QStringLiteral("Wholesale Ltd") }, { "is_active", false } });
            s.commit();
        }
        // Taken after the seed rows, so that Beverages and Wholesale Ltd are not mistaken for
        // something the import created.
        const Counts before = counts();
        // Short rows are allowed: cells missing at the end count as blank, as in the row that
        // stops after its category.
        const QString path = sheet(QStringLiteral("rows.xlsx"),
            QJsonArray {
                header({ "SKU", "Barcode", "Name", "Category", "Supplier", "Unit", "Cost Price", "Sale Price",
                    "Tax Rate (%)", "Discount (%)", "Reorder Level", "Active (Yes/No)",
                    "Sold By Amount (Yes/No)" }),
                QJsonArray { "P-1", null_cell, "Tea", "beverages", null_cell, null_cell, " 1200 ", 5,
                    null_cell, null_cell, null_cell, null_cell, null_cell },
                QJsonArray { "P-2", null_cell, null_cell, "Ghost", null_cell, null_cell, 1, 2 },
                QJsonArray { null_cell, null_cell, null_cell, "Ghost", null_cell, null_cell, 1, 2 },
                QJsonArray { "P-1", null_cell, " Tea Large ", "BEVERAGES", null_cell, null_cell, 3, 7 },
                QJsonArray { 0, null_cell, "Zero", "Ghost" },
                QJsonArray { " P-3 ", 5012345678900.0, "Coffee", 0, "wholesale ltd", "Crate", "12.5", " 20 ",
                    "17.5", true, "", "no", "yes" },
                QJsonArray { "p-3", null_cell, "Coffee, lower-case SKU", null_cell, null_cell, "crate",
                    null_cell, "-2.5e1" },
            });
        const ImportResult r = import_products_from_excel(path);
        // A row with a SKU but no Name is the one that is reported. Row 4 has neither, and row 6
        // has the number 0 as its SKU, which counts as none; both are passed over without a
        // message. All three name the category "Ghost", so a skipped row that created its category
        // would show in the counts below.
        QCOMPARE(r.errors, QStringList { QStringLiteral("Row 3: missing Name, skipped.") });
        QCOMPARE(r.created, 3); // P-1, P-3, p-3 (SKUs match with their case)
        QCOMPARE(r.updated, 1); // row 5 updates row 2's product

        const Counts after = counts();
        QCOMPARE(after.categories, before.categories); // "beverages" linked, "Ghost" rows skipped
        QCOMPARE(after.suppliers, before.suppliers); // matched without case, inactive included
        QCOMPARE(after.units, before.units + 1); // Crate, reused by the last row
        const QVariantMap tea = product(QStringLiteral("P-1"));
        QCOMPARE(tea.value("name").toString(), QStringLiteral("Tea Large"));
        QCOMPARE(tea.value("sale_price").toDouble(), 7.0);
        QCOMPARE(tea.value("cost_price").toDouble(), 3.0);
        QCOMPARE(tea.value("category_id").toLongLong(), beverages);
        const QVariantMap coffee = product(QStringLiteral("P-3"));
        // The cell holds a number. As text it must have all 13 digits, with no decimal point and
        // no exponent.
        QCOMPARE(coffee.value("barcode").toString(), QStringLiteral("5012345678900"));
        QVERIFY(coffee.value("category_id").isNull()); // a 0 means none
        QCOMPARE(coffee.value("preferred_supplier_id").toLongLong(),
            id_of("suppliers", QStringLiteral("Wholesale Ltd")));
        QCOMPARE(coffee.value("cost_price").toDouble(), 12.5);
        QCOMPARE(coffee.value("sale_price").toDouble(), 20.0);
        QCOMPARE(coffee.value("tax_rate").toDouble(), 17.5);
        // A checkbox value in a number column is read as a number, true as 1.
        QCOMPARE(coffee.value("discount_percent").toDouble(), 1.0);
        QCOMPARE(coffee.value("reorder_level").toDouble(), 0.0); // empty text: the default
        QCOMPARE(coffee.value("is_active").toInt(), 0);
        QCOMPARE(coffee.value("sell_by_amount").toInt(), 1);
        // "crate" in the last row finds the "Crate" that the row before it created, so both
        // products share one unit.
        QCOMPARE(product(QStringLiteral("p-3")).value("unit_id"), coffee.value("unit_id"));
        QCOMPARE(product(QStringLiteral("p-3")).value("sell_by_amount").toInt(), 0);
        QCOMPARE(product(QStringLiteral("p-3")).value("cost_price").toDouble(), 0.0);
        // Text with an exponent is a number too: -2.5e1 is -25. A negative price is stored as it
        // stands.
        QCOMPARE(product(QStringLiteral("p-3")).value("sale_price").toDouble(), -25.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'P-2'")).toInt(), 0);
        // Without an "Opening Stock" column every product starts at 0 with no journal row.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE stock_qty <> 0")).toInt(), 0);
        QCOMPARE(test::count_rows("inventory_ledger"), qint64(0));
        QVERIFY(r.notices.isEmpty());
    }

    // "Opening Stock" sets a created product's stock with one "import" ledger row; on a product that
    // exists (stored, or made by an earlier row) it is left aside and named in the result.
    void opening_stock_for_created_products_only()
    {
        const qint64 stored
            = test::add_product({ .name = QStringLiteral("Kept"), .sku = QStringLiteral("K-1") });
        // Taken after the product above is stored, so that the increase of 3 further down counts
        // rows of the import alone.
        const qint64 ledger = test::count_rows("inventory_ledger");
        const QString path = sheet(QStringLiteral("stock.xlsx"),
            QJsonArray {
                header({ "SKU", "Name", "Cost Price", "Sale Price", " opening STOCK " }),
                QJsonArray { "N-1", "Nuts", 1, 2, 7 },
                QJsonArray { "N-2", "Oil", 1, 2, "2.5" },
                QJsonArray { "N-3", "Salt", 1, 2, null_cell },
                QJsonArray { "N-4", "Sugar", 1, 2, 0 },
                QJsonArray { "N-5", "Loss", 1, 2, -3 },
                QJsonArray { "K-1", "Kept", 1, 2, 5 },
                QJsonArray { "N-1", "Nuts", 1, 2, 9 },
                QJsonArray { "K-1", "Kept", 1, 2, null_cell },
            });
        const ImportResult r = import_products_from_excel(path);
        // N-1 to N-5 are created. The three updates are K-1 in rows 7 and 9 and the second N-1 in
        // row 8, which by then exists although the same import made it.
        QCOMPARE(r.created, 5);
        QCOMPARE(r.updated, 3);
        QCOMPARE(r.errors, QStringList());
        // Row 9 updates K-1 as well, but its stock cell is blank: nothing is ignored there, so
        // nothing is said.
        QCOMPARE(r.notices,
            (QStringList { QStringLiteral("Row 7: opening stock ignored for an existing product"),
                QStringLiteral("Row 8: opening stock ignored for an existing product") }));
        // N-1 keeps the 7 of its first row and does not take the 9 of row 8. A negative opening
        // stock is accepted as it is. The three values other than 0, namely 7, 2.5 and -3, account
        // for the three ledger rows.
        const std::pair<const char*, double> stocks[]
            = { { "N-1", 7 }, { "N-2", 2.5 }, { "N-3", 0 }, { "N-4", 0 }, { "N-5", -3 }, { "K-1", 0 } };
        for (const auto& [sku, qty] : stocks)
            QCOMPARE(product(QString::fromLatin1(sku)).value("stock_qty").toDouble(), qty);
        QCOMPARE(test::get_product(stored).stock_qty, 0.0);
        // One journal row per non-zero opening stock, carrying the same change.
        QCOMPARE(test::count_rows("inventory_ledger"), ledger + 3);
        const QVariant nuts = product(QStringLiteral("N-1")).value("id");
        Session s = get_session();
        Query q = s.query(
            QStringLiteral(
                "SELECT change_qty, reason, reference_id FROM inventory_ledger WHERE product_id = ?"),
            { nuts });
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 7.0);
        QCOMPARE(q.value(1).toString(), QStringLiteral("import"));
        QVERIFY(q.value(2).isNull());
        // There is no second row: the ignored 9 left no trace in the ledger either.
        QVERIFY(!q.next());
    }

    // A column that is present but blank is an instruction and a column that is absent is not. The
    // blank category and barcode are cleared and the blank Active cell falls back to yes, which
    // makes the inactive product active again, while a value whose column is missing from the
    // sheet stays.
    void blanks_on_update_clear_and_reactivate()
    {
        const qint64 cat = test::add_category(QStringLiteral("Dairy"));
        test::add_product({ .name = QStringLiteral("Milk"),
            .sku = QStringLiteral("M-1"),
            .barcode = QStringLiteral("123"),
            .stock_qty = 5,
            .category_id = cat,
            .is_active = false,
            .sell_by_amount = true });
        const QString path = sheet(QStringLiteral("blanks.xlsx"),
            QJsonArray { header({ "SKU", "Barcode", "Name", "Category", "Cost Price", "Sale Price",
                             "Active (Yes/No)" }),
                QJsonArray { "M-1", "", "Milk 1 l", null_cell, 1, 2, null_cell } });
        const ImportResult r = import_products_from_excel(path);
        QCOMPARE(r.updated, 1);
        const QVariantMap m = product(QStringLiteral("M-1"));
        QVERIFY(m.value("category_id").isNull());
        QVERIFY(m.value("barcode").isNull());
        QCOMPARE(m.value("is_active").toInt(), 1);
        QCOMPARE(m.value("sell_by_amount").toInt(), 1); // no such column: left as it was
        QCOMPARE(m.value("stock_qty").toDouble(), 5.0);
    }

    // The barcode can collide with a row of the same workbook or with a product stored earlier.
    // Both must end the import in the same way.
    void duplicate_barcode_fails_the_whole_import_data()
    {
        QTest::addColumn<bool>("stored_owner");
        QTest::newRow("two rows share it") << false;
        QTest::newRow("a stored product has it") << true;
    }
    void duplicate_barcode_fails_the_whole_import()
    {
        QFETCH(bool, stored_owner);
        if (stored_owner)
            test::add_product({ .name = QStringLiteral("Old"),
                .sku = QStringLiteral("OLD"),
                .barcode = QStringLiteral("111") });
        const Counts before = counts();
        // With a stored owner, Apple gets 999, so that Banana's 111 can collide with nothing but
        // the stored product OLD. Without one, Apple and Banana both have 111. Cherry is valid by
        // itself and must be missing afterwards too.
        const QString path = sheet(QStringLiteral("dup.xlsx"),
            QJsonArray { header({ "SKU", "Barcode", "Name", "Category", "Unit", "Cost Price", "Sale Price" }),
                QJsonArray { "A", stored_owner ? "999" : "111", "Apple", "Fruit", "Crate", 1, 2 },
                QJsonArray { "B", "111", "Banana", "Fruit", "Crate", 1, 2 },
                QJsonArray { "C", "222", "Cherry", "Fruit", "Bag", 1, 2 } });
        try {
            import_products_from_excel(path);
            QFAIL("imported two products with one barcode");
        } catch (const ImportError& e) {
            // The same wording is expected from both databases, so a run on the server does not
            // get a text of its own here.
            QCOMPARE(e.message(),
                QStringLiteral("Import failed while saving: UNIQUE constraint failed: products.barcode"));
        }
        QVERIFY(counts() == before); // not even the category and units it created
    }

    // A row the database refuses for another reason than uniqueness is reported and leaves nothing behind;
    // the rows around it are imported.
    void a_refused_row_is_reported_and_undone()
    {
        {
            Session s = get_session();
            // Both triggers refuse the SKU BAD with the same words, so one expected message serves
            // both databases. SQLite can raise the error in the body of the trigger, while
            // PostgreSQL needs a separate function for it.
            if (test::on_server()) {
                s.exec(QStringLiteral(
                    "CREATE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "IF NEW.sku = 'BAD' THEN RAISE EXCEPTION 'refused for this test'; END IF; RETURN NEW; "
                    "END $$"));
                s.exec(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON products FOR EACH ROW "
                                      "EXECUTE FUNCTION refuse_bad()"));
            } else {
                s.exec(
                    QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON products WHEN NEW.sku = 'BAD' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused for this test'); END"));
            }
            // The import works in a session of its own and would not see an uncommitted trigger.
            s.commit();
        }
        const Counts before = counts();
        const QString path = sheet(QStringLiteral("refused.xlsx"),
            QJsonArray { header({ "SKU", "Name", "Category", "Unit", "Cost Price", "Sale Price" }),
                QJsonArray { "OK-1", "Fine", "Tools", null_cell, 1, 2 },
                QJsonArray { "BAD", "Refused", "Garden", "Sack", 1, 2 },
                QJsonArray { "OK-2", "Also fine", "garden", null_cell, 1, 2 } });
        const ImportResult r = import_products_from_excel(path);
        // The message is the row number and the bare text of the database. Unlike a repeated
        // barcode, this refusal costs one row and the import goes on.
        QCOMPARE(r.errors, QStringList { QStringLiteral("Row 3: refused for this test") });
        QCOMPARE(r.created, 2);
        const Counts after = counts();
        QCOMPARE(after.categories, before.categories + 2); // Tools, and Garden once more by row 4
        QCOMPARE(after.units, before.units); // Sack went with its row
        // The lower-case spelling shows who created the category. Row 3 wrote "Garden" and row 4
        // "garden"; had the one from row 3 survived, row 4 would have been matched to it without
        // case. An id remembered from the undone row would fail here as well, as no category has
        // it any more.
        QCOMPARE(scalar(QStringLiteral("SELECT name FROM categories WHERE id = ?"),
                     { product(QStringLiteral("OK-2")).value("category_id") })
                     .toString(),
            QStringLiteral("garden"));
    }

    // Suppliers have no SKU, so the name without regard to case decides between a new one and an
    // update. An update takes over the spelling of the sheet along with the other fields.
    void suppliers_match_by_name_without_case()
    {
        {
            Session s = get_session();
            s.insert("suppliers",
                { { "name", QStringLiteral("Wholesale Ltd") }, { "phone", QStringLiteral("111") },
                    { "is_active", false } });
            s.commit();
        }
        const Counts before = counts();
        const QString path = sheet(QStringLiteral("sup.xlsx"),
            QJsonArray { header({ "Email", "NAME ", "Contact Person", "Phone", "Active (Yes/No)" }),
                QJsonArray { null_cell, "WHOLESALE LTD", " Ayesha ", null_cell, null_cell },
                QJsonArray { "a@b.example", "New Co", null_cell, 4212345, "No" },
                QJsonArray { null_cell, null_cell, "nobody" },
                QJsonArray { null_cell, "new co", null_cell, null_cell, "yes" } });
        const ImportResult r = import_suppliers_from_excel(path);
        // Row 3 creates New Co, and rows 2 and 5 update. Row 4 has a contact but no name and is
        // skipped without an error, as a product row without a SKU is.
        QCOMPARE(r.created, 1);
        QCOMPARE(r.updated, 2);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(counts().suppliers, before.suppliers + 1);
        Session s = get_session();
        // The search uses the new spellings, so it finds two rows only if both names were
        // rewritten. Ordering by id puts the supplier stored before the import first.
        Query q
            = s.query(QStringLiteral("SELECT name, contact_person, phone, email, is_active FROM suppliers "
                                     "WHERE name IN ('WHOLESALE LTD', 'new co') ORDER BY id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Ayesha"));
        QVERIFY(q.value(2).isNull()); // blank cell clears the phone
        QCOMPARE(q.value(4).toInt(), 1); // blank active: active
        QVERIFY(q.next());
        QCOMPARE(q.value(2), QVariant()); // the later row overwrote all fields
        QVERIFY(q.value(3).isNull());
        QCOMPARE(q.value(4).toInt(), 1);
        s.close();

        const QString no_name = sheet(QStringLiteral("noname.xlsx"), QJsonArray { header({ "Phone" }) });
        try {
            import_suppliers_from_excel(no_name);
            QFAIL("imported without a Name column");
        } catch (const ImportError& e) {
            // The supplier import asks for one column and has its own wording: the singular, and
            // the header with its capital letter.
            QCOMPARE(e.message(), QStringLiteral("Missing required column: Name"));
        }
    }

    // The row names are the kinds themselves, so a failing row tells which damaged file to look
    // at.
    void bad_files_store_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* k : { "not_zip", "zip_without_workbook", "truncated", "not_well_formed",
                 "sheet_points_nowhere", "huge_entry", "bad_shared_index", "beyond_last_row" })
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void bad_files_store_nothing()
    {
        QFETCH(QString, kind);
        const QString path = test::bad_workbook(kind);
        // A file that is not there could end in an error as well, and the test would then pass
        // without having read anything.
        QVERIFY(QFile::exists(path));
        const Counts before = counts();
        try {
            import_products_from_excel(path);
            QFAIL("imported a bad file");
        } catch (const ImportError& e) {
            // The reader has to give up on the damaged file with an XlsxError. An ImportError
            // would mean that the import got as far as judging the content, such as a missing
            // column.
            QFAIL(qPrintable(QStringLiteral("a bad file is no import failure of its own: ") + e.message()));
        } catch (const XlsxError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(counts() == before);
    }

    // Files saved by LibreOffice differ inside from those openpyxl writes, for instance in
    // formulas stored with their last result. They are ready-made test data, so the program is not
    // needed for the test.
    void libreoffice_saved_workbooks_import()
    {
        const ImportResult p = import_products_from_excel(
            QStringLiteral(POS_TEST_DATA_DIR "/import/libreoffice_products.xlsx"));
        QCOMPARE(p.created, 3);
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(
            product(QStringLiteral("LO-1")).value("barcode").toString(), QStringLiteral("5012345678900"));
        QCOMPARE(
            product(QStringLiteral("LO-2")).value("sale_price").toDouble(), 30.0); // cached formula value
        QCOMPARE(product(QStringLiteral("LO-2")).value("is_active").toInt(), 0);
        // The leading zeros must survive, which they do only if the value is kept as text
        // throughout.
        QCOMPARE(product(QStringLiteral("LO-3")).value("barcode").toString(), QStringLiteral("0001234"));
        QCOMPARE(product(QStringLiteral("LO-3")).value("category_id"),
            product(QStringLiteral("LO-2")).value("category_id"));
        QCOMPARE(product(QStringLiteral("LO-3")).value("preferred_supplier_id"),
            product(QStringLiteral("LO-1")).value("preferred_supplier_id"));

        const ImportResult s = import_suppliers_from_excel(
            QStringLiteral(POS_TEST_DATA_DIR "/import/libreoffice_suppliers.xlsx"));
        QCOMPARE(s.created, 1); // Fresh Farms; Wholesale Ltd came with the products
        QCOMPARE(s.updated, 1);
        QCOMPARE(scalar(QStringLiteral("SELECT phone FROM suppliers WHERE name = 'Fresh Farms'")).toString(),
            QStringLiteral("4212345"));
    }

    // A text in a number column that is no number refuses its row: "1,49" is not 0.00.
    void a_number_that_is_no_number_refuses_its_row_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("German decimal comma") << "Sale Price"
                                              << "1,49";
        QTest::newRow("thousands comma") << "Cost Price"
                                         << "1,200";
        QTest::newRow("currency sign") << "Sale Price"
                                       << "$2";
        QTest::newRow("unit after it") << "Reorder Level"
                                       << "12 kg";
        QTest::newRow("a word") << "Tax Rate (%)"
                                << "none";
        QTest::newRow("percent sign") << "Discount (%)"
                                      << "5%";
    }
    void a_number_that_is_no_number_refuses_its_row()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        const QStringList headers { "SKU", "Name", "Cost Price", "Sale Price", "Tax Rate (%)", "Discount (%)",
            "Reorder Level" };
        // Every value here is valid by itself. One cell is then replaced by the text under test,
        // so the refusal can have no other cause: "Discount (%)", for example, stands at index 5
        // and its 0 becomes "5%".
        QJsonArray bad { "BAD-1", "Refused", 1, 2, 0, 0, 0 };
        bad[int(headers.indexOf(column))] = text;
        QJsonArray head;
        for (const QString& h : headers)
            head.append(h);
        const Counts before = counts();
        // OK-1 holds what is still allowed next to the refused texts: blanks around a number, an
        // empty text and an empty cell. OK-2 follows the bad row to show that the import goes on
        // after it.
        const QString path = sheet(QStringLiteral("numbers.xlsx"),
            QJsonArray { head, QJsonArray { "OK-1", "Fine", 1.5, " 2.25 ", "", null_cell, 3 }, bad,
                QJsonArray { "OK-2", "Also fine", 1, 2 } });
        const ImportResult r = import_products_from_excel(path);
        // The quoted cell text stands between Unicode isolate marks, which keep right-to-left text
        // from reordering the rest of the message. Both values go into one arg() call, which fills
        // the places in a single pass, so a percent sign in the column or in the cell is not taken
        // for another place.
        QCOMPARE(r.errors,
            QStringList { QStringLiteral("Row 3: %1 '\u2068%2\u2069' is not a number").arg(column, text) });
        QCOMPARE(r.created, 2);
        QCOMPARE(counts().products, before.products + 2);
        QVERIFY(product(QStringLiteral("BAD-1")).isEmpty());
        QCOMPARE(product(QStringLiteral("OK-1")).value("sale_price").toDouble(), 2.25);
        QCOMPARE(product(QStringLiteral("OK-1")).value("tax_rate").toDouble(), 0.0);
    }

    // Excel's cell limit, counted in characters (an emoji is one).
    void a_cell_past_32767_characters_refuses_its_row()
    {
        const QString path = hostile(QStringLiteral("long_cells"));
        const Counts before = counts();
        const ImportResult r = import_products_from_excel(path);
        QCOMPARE(r.errors,
            QStringList({ QStringLiteral("Row 3: Name is longer than 32,767 characters"),
                QStringLiteral("Row 4: Category is longer than 32,767 characters") }));
        QCOMPARE(r.created, 1);
        // size() counts UTF-16 units, in which an emoji takes two. The name exactly at the limit
        // is stored in full and not shortened.
        QCOMPARE(product(QStringLiteral("AT-LIMIT")).value("name").toString().size(), 32767);
        QCOMPARE(counts().categories, before.categories + 1); // the refused row's category went with it

        const ImportResult rs = import_suppliers_from_excel(hostile(QStringLiteral("long_supplier")));
        QCOMPARE(
            rs.errors, QStringList { QStringLiteral("Row 2: Address is longer than 32,767 characters") });
        QCOMPARE(rs.created, 1);
    }

    // Workbooks made to exhaust memory are refused, or their long cells are, within 250 MB.
    void hostile_workbooks_stay_within_memory_data()
    {
        // The outcome is a part of what the probe prints. In the first two kinds the file is
        // readable and one other row is imported; in the third the whole file is refused, so no
        // counts appear in it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("a 100 MB name")
            << "name_100mb"
            << "created=1 updated=0\nerror: Row 2: Name is longer than 32,767 characters";
        QTest::newRow("a shared text of many long runs")
            << "many_long_runs"
            << "created=1 updated=0\nerror: Row 2: Name is longer than 32,767 characters";
        QTest::newRow("a sheet that unpacks past its declared size")
            << "declares_1000_bytes"
            << "unpacks to more than the 1000 bytes it declares";
    }
    void hostile_workbooks_stay_within_memory()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        QTemporaryDir work;
        const QString path = hostile(kind);
        QDir().mkpath(work.filePath(QStringLiteral("app")));
        // The import runs in a process of its own, because peak memory is measured for a whole
        // process and this one has its own history. The probe also gets its own application folder
        // and leaves the database of this test alone.
        QProcess probe;
        probe.start(QStringLiteral(POS_BINARY_DIR "/tests/import_memory_probe"),
            { work.filePath(QStringLiteral("app")), path });
        QVERIFY(probe.waitForFinished(300000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(out.contains(outcome), qPrintable(out));
        // Takes what follows the marker, so the figure has to be the last thing printed. If it is
        // missing, the result is 0, which fails below instead of passing as very little memory.
        const qint64 peak_kb = out.section(QStringLiteral("peak_kb="), 1).trimmed().toLongLong();
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's shadow memory and freed-block quarantine add to the peak: only the outcome
        // counts in that build.
        QVERIFY2(peak_kb > 0, qPrintable(out));
#else
        // 250 * 1024 is 256,000 kB. On failure the probe's complete output is shown.
        QVERIFY2(peak_kb > 0 && peak_kb <= 250 * 1024, qPrintable(out));
#endif
    }

    // Another program holds the write lock: the first row waits out the busy timeout once and the
    // import ends, nothing stored.
    void a_locked_database_ends_the_import_at_once()
    {
        if (test::on_server()) QSKIP("the write lock of pos.db");
        const Counts before = counts();
        QJsonArray rows { header({ "SKU", "Name", "Cost Price", "Sale Price" }) };
        // With several rows, an import that carried on after the lock would collect errors row by
        // row; it has to end with one exception instead.
        for (int i = 0; i < 3; ++i)
            rows.append(QJsonArray { QStringLiteral("L-%1").arg(i), "Locked out", 1, 2 });
        const QString path = sheet(QStringLiteral("locked.xlsx"), rows);
        // A plain SQLite connection beside the application's own plays the other program.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(DB_PATH().toUtf8().constData(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock now. A plain BEGIN would wait for its first write, and
        // the import would find the database free.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The message is kept and compared later, because a failing QCOMPARE returns from the
        // function and would leave the lock held. If the import succeeds, this stays empty and the
        // comparison fails.
        QString failure;
        try {
            import_products_from_excel(path);
        } catch (const ImportError& e) {
            failure = e.message();
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(failure, QStringLiteral("Import failed while saving: database is locked"));
        QVERIFY(counts() == before);
    }

    // The disk fills up part-way: the import ends with the database's own reason, nothing stored.
    void a_full_disk_ends_the_import_at_once()
    {
        if (test::on_server()) QSKIP("pos.db on a full disk");
        // 8 << 20 is 8 MiB, room enough to set up a new database before the rest is filled.
        test::SmallDisk disk(8 << 20);
        POS_REQUIRE_SMALL_DISK(disk);
        // Written before the application folder is changed, so the workbook lies in the normal
        // folder and takes no space on the small disk.
        const QString path = hostile(QStringLiteral("many_rows"));
        // Connections are closed before the folder changes, so that later sessions open the pos.db
        // on the small disk and do not go on with the old one.
        close_all_connections();
        set_app_dir_for_tests(disk.dir());
        test::prepare_quietly();
        close_all_connections();
        // 256 << 10 leaves 256 KiB: the import can begin, but its many rows do not fit.
        disk.fill_leaving(256 << 10);
        const qint64 products_before = test::count_rows("products");
        QString failure;
        try {
            const ImportResult r = import_products_from_excel(path);
            // An import that succeeds is turned into a text as well, so the check below fails and
            // shows what was created.
            failure
                = QStringLiteral("imported: %1 created, errors %2").arg(r.created).arg(r.errors.join(u'|'));
        } catch (const ImportError& e) {
            failure = e.message();
        }
        // SQLite may report a full disk in either of these ways, depending on which write fails.
        // Only the start is compared, and the output is cut to 300 characters.
        QVERIFY2(failure.startsWith(QStringLiteral("Import failed while saving: database or disk is full"))
                || failure.startsWith(QStringLiteral("Import failed while saving: disk I/O error")),
            qPrintable(failure.left(300)));
        // Gives the space back before the database is read again.
        QFile::remove(disk.path(QStringLiteral("filler.bin")));
        QCOMPARE(test::count_rows("products"), products_before);
        // The one category comes from setting up the database; none of those in the workbook may
        // have stayed.
        QCOMPARE(test::count_rows("categories"), qint64(1));
        // The small disk goes away when the function ends, so its database is closed first and the
        // folder set back to the one cleanup() expects.
        close_all_connections();
        set_app_dir_for_tests(app_->dir());
    }

    // The writer does not create missing folders. The message has to begin with the complete path;
    // the reason after it comes from the system and is left open.
    void template_into_missing_folder_fails_with_the_reason()
    {
        const QString path = app_->path(QStringLiteral("no/such/folder/t.xlsx"));
        try {
            generate_products_template(path);
            QFAIL("wrote into a missing folder");
        } catch (const FileError& e) {
            QVERIFY2(e.message().startsWith(path + QStringLiteral(" could not be written: ")),
                qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(path));
    }
};

// The import needs no window, so the tests run under a QCoreApplication and work without a
// display.
QTEST_GUILESS_MAIN(TestBulkImport)
#include "test_bulk_import.moc"
