// The bulk import dialog on a real pos.db: template saving, imports with their outcomes and failures.
#include "services/bulk_import.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "support/workbook_fixtures.h"
#include "ui/import/bulk_import_dialog.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace pos;
using namespace pos::ui;

namespace {

// Also remembers the folder a file dialog proposed.
class DirPrompts : public test::ScriptedPrompts {
public:
    QString last_dir;
    QString save_file_name(QWidget* p, const QString& caption, const QString& dir, const QString& filter,
        const QString& default_suffix) override
    {
        last_dir = dir;
        last_filter = filter;
        return ScriptedPrompts::save_file_name(p, caption, dir, filter, default_suffix);
    }
    QString open_file_name(
        QWidget* p, const QString& caption, const QString& dir, const QString& filter) override
    {
        last_dir = dir;
        last_filter = filter;
        return ScriptedPrompts::open_file_name(p, caption, dir, filter);
    }
    QString last_filter;
};

// The dialog class knows nothing about products: its import function, template generator and
// default file name are passed in. Another kind of import is tested by swapping these arguments,
// as the supplier test below does. There is no parent widget, so the returned pointer is the sole
// owner.
std::unique_ptr<BulkImportDialog> products_dialog()
{
    return std::make_unique<BulkImportDialog>(nullptr, QStringLiteral("Bulk Import Products"),
        import_products_from_excel, generate_products_template,
        QStringLiteral("Products_Import_Template.xlsx"));
}

} // namespace

class TestBulkImportDialog : public test::UiCaseWith<DirPrompts> {
    Q_OBJECT

private Q_SLOTS:
    void shows_hint_buttons_and_empty_result_area()
    {
        auto d = products_dialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Bulk Import Products"));
        QCOMPARE(d->size(), QSize(480, 380));
        QCOMPARE(d->template_button()->text(), QStringLiteral("Download Sample Template…"));
        QCOMPARE(d->import_button()->text(), QStringLiteral("Import From Excel…"));
        QVERIFY(d->result_area()->isReadOnly());
        QCOMPARE(d->result_area()->placeholderText(), QStringLiteral("Import results will appear here…"));
        // The label is looked up by type alone, without an object name, so this check depends on
        // the hint being the label that findChild returns.
        QVERIFY(d->findChild<QLabel*>()->text().startsWith(
            QStringLiteral("Download the sample template, fill it in")));
        // The Close button is looked up by its caption among all push buttons. The pointer stays
        // null when no caption matches, which the check after the loop turns into a failure before
        // the click.
        QPushButton* close = nullptr;
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Close")) close = b;
        QVERIFY(close);
        // Shown first because a dialog that was never shown is invisible anyway, and the last
        // check would then pass without the click doing anything.
        d->show();
        close->click();
        QVERIFY(!d->isVisible());
    }

    void download_template_proposes_desktop_and_adds_the_extension()
    {
        auto d = products_dialog();
        prompts().answer(QString()); // cancelled: nothing written, nothing said
        d->download_template();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Save Template"));
        QCOMPARE(prompts().last().default_suffix, QStringLiteral("xlsx"));
        QCOMPARE(
            prompts().last_dir, QDir::homePath() + QStringLiteral("/Desktop/Products_Import_Template.xlsx"));
        QCOMPARE(prompts().last_filter, QStringLiteral("Excel Files (*.xlsx)"));

        const QString chosen = app().path(QStringLiteral("mine"));
        prompts().answer(chosen);
        d->download_template();
        QVERIFY(QFile::exists(chosen + QStringLiteral(".xlsx")));
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Template Saved"));
        QCOMPARE(prompts().last().text, QStringLiteral("Saved to:\n") + chosen + QStringLiteral(".xlsx"));

        prompts().answer(app().path(QStringLiteral("Upper.XLSX"))); // any case of the extension will do
        d->download_template();
        QVERIFY(QFile::exists(app().path(QStringLiteral("Upper.XLSX"))));

        prompts().answer(app().path(QStringLiteral("missing/folder/t.xlsx")));
        d->download_template();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QVERIFY(prompts().last().text.startsWith(QStringLiteral("Could not save template:\n")));
    }

    void import_shows_counts_and_row_problems()
    {
        const QString path = app().path(QStringLiteral("rows.xlsx"));
        QVERIFY(test::write_sheet(path,
            QJsonArray { QJsonArray { "SKU", "Name", "Cost Price", "Sale Price" },
                QJsonArray { "A-1", "Apple", 1, 2 }, QJsonArray { "A-2", QJsonValue::Null, 1, 2 },
                QJsonArray { "A-3", "", 1, 2 } }));
        auto d = products_dialog();
        d->show();
        prompts().answer(QString());
        d->run_import(); // cancelled
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Select Excel File"));
        QCOMPARE(prompts().last_dir, QDir::currentPath());

        prompts().answer(path);
        d->run_import();
        QCOMPARE(d->result_area()->toPlainText(),
            QStringLiteral("Created: 1\nUpdated: 0\n\n2 row(s) had problems and were skipped:\n"
                           "Row 3: missing Name, skipped.\nRow 4: missing Name, skipped."));
        QCOMPARE(prompts().last().title, QStringLiteral("Import Complete"));
        QCOMPARE(prompts().last().text, QStringLiteral("Created: 1   Updated: 0"));

        prompts().answer(path);
        d->run_import();
        QCOMPARE(d->result_area()->toPlainText(),
            QStringLiteral("Created: 0\nUpdated: 1\n\n2 row(s) had problems and were skipped:\n"
                           "Row 3: missing Name, skipped.\nRow 4: missing Name, skipped."));

        // An opening stock left aside is listed after the errors.
        const QString stock = app().path(QStringLiteral("stock.xlsx"));
        QVERIFY(test::write_sheet(stock,
            QJsonArray { QJsonArray { "SKU", "Name", "Cost Price", "Sale Price", "Opening Stock" },
                QJsonArray { "A-1", "Apple", 1, 2, 6 } }));
        prompts().answer(stock);
        d->run_import();
        QCOMPARE(d->result_area()->toPlainText(),
            QStringLiteral("Created: 0\nUpdated: 1\n\nNo errors.\n\n"
                           "Row 2: opening stock ignored for an existing product"));
    }

    void failures_keep_the_previous_result()
    {
        const QString good = app().path(QStringLiteral("good.xlsx"));
        const QString headless = app().path(QStringLiteral("headless.xlsx"));
        const QString bad = test::bad_workbook(QStringLiteral("not_zip"));
        QVERIFY(test::write_sheet(good,
            QJsonArray { QJsonArray { "SKU", "Name", "Cost Price", "Sale Price" },
                QJsonArray { "G-1", "Grape", 1, 2 } }));
        QVERIFY(test::write_sheet(
            headless, QJsonArray { QJsonArray { "SKU", "Name" }, QJsonArray { "H-1", "Hat" } }));

        auto d = products_dialog();
        prompts().answer(good);
        d->run_import();
        const QString shown = d->result_area()->toPlainText();
        QCOMPARE(shown, QStringLiteral("Created: 1\nUpdated: 0\n\nNo errors."));

        prompts().answer(headless);
        d->run_import();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Import Failed"));
        QCOMPARE(prompts().last().text, QStringLiteral("Missing required column(s): cost price, sale price"));
        QCOMPARE(d->result_area()->toPlainText(), shown);

        prompts().answer(bad);
        d->run_import();
        QCOMPARE(prompts().last().title, QStringLiteral("Import Failed"));
        QVERIFY2(prompts().last().text.startsWith(QStringLiteral(
                     "Unexpected error:\n\"\u2068not_zip.xlsx\u2069\" is not an Excel workbook")),
            qPrintable(prompts().last().text));
        QCOMPARE(d->result_area()->toPlainText(), shown);
        QCOMPARE(test::count_rows("products"), qint64(1));
    }

    void import_runs_under_a_progress_dialog()
    {
        bool progress_seen = false;
        BulkImportDialog d(
            nullptr, QStringLiteral("Bulk Import Suppliers"),
            [&](const QString&, const ProgressFn& progress) {
                auto* pd = d.findChild<QProgressDialog*>(QStringLiteral("workProgress"));
                progress_seen = pd && pd->isVisible() && bool(progress);
                report(progress, 5, 10, QStringLiteral("Rows read and written: 5"));
                return ImportResult { 0, 2, {} };
            },
            generate_suppliers_template, QStringLiteral("Suppliers_Import_Template.xlsx"));
        d.show();
        prompts().answer(QStringLiteral("/any.xlsx"));
        d.run_import();
        QVERIFY(progress_seen);
        QVERIFY(!d.findChild<QProgressDialog*>(QStringLiteral("workProgress")));
        QCOMPARE(prompts().last().text, QStringLiteral("Created: 0   Updated: 2"));
    }

    void entry_point_opens_the_dialog_of_its_kind()
    {
        QString seen;
        prompts().on_dialog([&](QDialog* dialog) {
            seen = dialog->windowTitle();
            return int(QDialog::Accepted);
        });
        open_bulk_import_dialog(nullptr, BulkImportKind::Suppliers);
        QCOMPARE(seen, QStringLiteral("Bulk Import Suppliers"));
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBulkImportDialog)
#include "test_bulk_import_dialog.moc"
