/*
 * Lets the user give each product a number of copies and turns those numbers into barcode
 * stickers, in a PDF or on a printer. The table shows a StickerTableModel, which holds products,
 * copies and filter, while a CopiesDelegate paints and edits the copies column. Both outputs take
 * the same path: commit the open editor, expand the copies into a flat label list, refuse an empty
 * one, begin a painter and hand everything to draw_stickers. Whatever reads or rearranges the
 * copies must call commit_open_editor first, because a number being typed is not yet in the model.
 */
#include "ui/stickers/barcode_sticker_window.h"

#include "core/app/files.h"
#include "core/inventory/inventory.h"
#include "core/store/store_settings.h"
#include "services/print_service.h"
#include "services/report_export.h"
#include "ui/common/category_filter_box.h"
#include "ui/common/list_table.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/stickers/copies_delegate.h"
#include "ui/stickers/sticker_table_model.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// Rows are fixed, so the delegate's size hint is not consulted: keep this at 36 or more, the 30
// pixel minimum box plus its 6 pixels of margin.
constexpr int ROW_HEIGHT = 40;
// Shared by the PDF and the print job, and set before painting begins, since the sticker grid is
// computed from the page's paint area.
const QMarginsF PAGE_MARGINS(
    STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM);

// Ends the painting however drawing ends, so the job or file is closed.
struct EndPainting {
    // Held by reference, so the painter has to be declared before the guard and outlive it.
    QPainter& painter;
    ~EndPainting()
    {
        // generate_pdf ends the painter itself to see the result; the check keeps the guard from
        // ending it a second time.
        if (painter.isActive()) painter.end();
    }
};

} // namespace

// Builds the widgets first, connects them next and loads the products last, so the load finds the
// model, the table and the category box in place.
BarcodeStickerWindow::BarcodeStickerWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Barcode Sticker Generator"), this));
    layout->addWidget(
        make_hint(QStringLiteral("Set how many stickers you need for each product, then generate a "
                                 "PDF or print directly using the printer configured in Store Setup."),
            this));

    // The filter: a text over SKU, barcode, name and category, one category, and the copies of what it shows.
    auto* filter_row = new QHBoxLayout;
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(QStringLiteral("Filter by SKU, barcode, name or category"));
    filter_->setClearButtonEnabled(true);
    category_ = make_category_filter_box(this);
    set_shown_ = new QPushButton(QStringLiteral("Set copies of shown products to…"), this);
    filter_row->addWidget(filter_, 1);
    filter_row->addWidget(category_);
    filter_row->addWidget(set_shown_);
    layout->addLayout(filter_row);

    model_ = new StickerTableModel(this);
    delegate_ = new CopiesDelegate(StickerTableModel::MAX_COPIES, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setItemDelegateForColumn(StickerTableModel::CopiesColumn, delegate_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as a cell becomes current, so arrow keys lead
    // straight into the next copies box. It also means an editor is often open when a button is
    // pressed or the filter changes.
    table_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setVisible(false);
    // Fixed heights and widths: the view never measures the rows of a long list.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    QHeaderView* header = table_->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    new ColumnFit(table_,
        { { .header = QStringLiteral("SKU"), .width = 140, .least = 80 },
            { .header = QStringLiteral("Name"), .width = 200, .stretch = true },
            { .header = QStringLiteral("Barcode"), .width = 160, .least = 120 },
            { .header = QStringLiteral("Price"), .width = 120, .least = 100 },
            { .header = QStringLiteral("Copies"), .width = 110, .least = 100 } });
    // A header click sorts the shown rows (again: reversed).
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 means no sort column, which leaves the products in the order they were loaded. It
    // is set before the connection below, so it does not reach sort_by.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // Sorting moves the rows, so the number being typed is stored while its index still points
        // at the right product.
        commit_open_editor();
        model_->sort_by(column, order);
    });
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    pdf_ = make_button(QStringLiteral("Generate PDF"), Tone::Danger, this);
    print_ = make_button(QStringLiteral("Print Stickers"), Tone::Confirm, this);
    buttons->addWidget(pdf_);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Runs on each change of the text or the category. The product categories are loaded only once
    // a text or a category is set and the model has none yet, so opening the window does not pay
    // for them.
    const auto refilter = [this] {
        commit_open_editor();
        const QString text = filter_->text().trimmed();
        const std::optional<qint64> category = chosen_category(category_);
        if ((!text.isEmpty() || category) && !model_->has_product_categories())
            run_action(this, QStringLiteral("Could not filter products: "),
                [this] { model_->set_product_categories(load_product_categories()); });
        model_->set_filter(text, category);
    };
    connect(filter_, &QLineEdit::textChanged, this, refilter);
    connect(category_, &QComboBox::currentIndexChanged, this, refilter);
    connect(set_shown_, &QPushButton::clicked, this, &BarcodeStickerWindow::set_copies_of_shown);
    connect(pdf_, &QPushButton::clicked, this, &BarcodeStickerWindow::generate_pdf);
    connect(print_, &QPushButton::clicked, this, &BarcodeStickerWindow::print_stickers);

    load_products();
}

// Loads categories and products in one guarded step. If the categories fail to load, the model is
// left untouched; if the products fail, the old ones stay in the table under the new category
// names.
void BarcodeStickerWindow::load_products()
{
    run_action(this, QStringLiteral("Could not load products: "), [&] {
        const std::vector<Category> categories = list_categories();
        QHash<qint64, QString> names;
        for (const Category& c : categories)
            names.insert(c.id, c.name);
        // The names go in before the products, so the model already knows them when the rows
        // arrive.
        model_->set_category_names(std::move(names));
        model_->set_products(load_sticker_products());
        // On a true result the model is filtered by the typed text alone, with no category.
        if (fill_category_filter_box(category_, categories))
            model_->set_filter(filter_->text().trimmed(), std::nullopt);
    });
}

void BarcodeStickerWindow::set_copies_of_shown()
{
    commit_open_editor();
    // rowCount counts the rows the filter leaves, so the prompt names the number of products that
    // will change. With none shown there is nothing to ask.
    const int shown = model_->rowCount();
    if (shown == 0) return;
    const std::optional<int> copies = prompts().get_int(this, QStringLiteral("Set Copies"),
        QStringLiteral("Copies for each of the %1 shown product(s):").arg(shown), 1, 0,
        StickerTableModel::MAX_COPIES);
    // A cancelled prompt gives no value and changes nothing, whereas an entered 0 is a value and
    // clears the copies of the shown products.
    if (copies) model_->set_copies_of_shown(*copies);
}

// Expands copies into single labels: products A, B and C with copies 2, 0 and 1 give A, A, C. It
// walks products() and not the rows counted by rowCount(), and relies on all_copies() having one
// entry for each product at the same position.
std::vector<StickerLabel> BarcodeStickerWindow::_build_label_list() const
{
    std::vector<StickerLabel> labels;
    const auto& products = model_->products();
    for (int row = 0; row < int(products.size()); ++row) {
        const int copies = model_->all_copies()[size_t(row)];
        const StickerProduct& p = products[size_t(row)];
        for (int i = 0; i < copies; ++i)
            labels.push_back({ p.name, p.sale_price, p.code_value() });
    }
    return labels;
}

// Draws with a progress display that lives only as long as this call. The painter must already be
// active on the printer, and ending it is left to the caller.
void BarcodeStickerWindow::_draw_labels(
    QPainter& painter, QPrinter& printer, const std::vector<StickerLabel>& labels)
{
    WorkProgress progress(this, QStringLiteral("Barcode Stickers"), QStringLiteral("Drawing stickers…"));
    const ProgressFn report = progress.callback();
    // The total is the number of stickers, not pages, and matches the count that draw_stickers
    // reports.
    draw_stickers(painter, printer, labels, [&](int drawn) { report(drawn, qint64(labels.size()), {}); });
}

// Writes the open editor's number into the model without closing the editor. Going through the
// delegate also turns half-typed text into a number first; without an open editor nothing happens.
void BarcodeStickerWindow::commit_open_editor()
{
    // A copies box still being edited holds a number not yet in the model.
    const QModelIndex current = table_->currentIndex();
    if (QWidget* editor = current.isValid() ? table_->indexWidget(current) : nullptr)
        delegate_->setModelData(editor, model_, current);
}

bool BarcodeStickerWindow::have_labels(const std::vector<StickerLabel>& labels)
{
    if (!labels.empty()) return true;
    prompts().information(
        this, QStringLiteral("Nothing Selected"), QStringLiteral("Set copies for at least one product."));
    return false;
}

// Draws into a temporary file and commits it to the chosen path only at the end. An early return
// or an exception on the way skips the commit and the success message.
void BarcodeStickerWindow::generate_pdf()
{
    commit_open_editor();
    const std::vector<StickerLabel> labels = _build_label_list();
    if (!have_labels(labels)) return;
    QString path = prompts().save_file_name(this, QStringLiteral("Save Barcode Stickers"),
        QDir::current().filePath(QStringLiteral("Barcode_Stickers.pdf")), QStringLiteral("PDF Files (*.pdf)"),
        QStringLiteral("pdf"));
    // An empty path means no file was chosen, so it must be caught before the extension is added
    // and makes it look like a name.
    if (path.isEmpty()) return;
    path = with_extension(path, QStringLiteral(".pdf"));

    run_action(this, QStringLiteral("Could not create PDF: "), [&] {
        // Declared outside the inner block, so the printer and painter are destroyed before the
        // finished file is examined and committed.
        AtomicFileTarget target(path);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(target.temp_path());
            printer.setOutputFormat(QPrinter::PdfFormat); // after the name: the temporary one ends in .tmp
            printer.setPageMargins(PAGE_MARGINS, QPageLayout::Millimeter);
            // Declared after the printer, so it is destroyed before the device it paints on.
            QPainter painter;
            if (!painter.begin(&printer)) {
                prompts().critical(this, QStringLiteral("Error"), QStringLiteral("Could not create PDF."));
                return;
            }
            // Covers an exception from the drawing; it is created only once the painter has really
            // begun.
            EndPainting end { painter };
            _draw_labels(painter, printer, labels);
            // Ended by hand because the result matters here: a false return has to become an
            // error, and a destructor could not report it.
            if (!painter.end()) throw FileError(QStringLiteral("%1 could not be written.").arg(path));
        }
        // The PDF writer loses the errors of a full disk: a file without its end marker is cut short.
        if (!file_ends_with(target.temp_path(), "%%EOF")) fail_incomplete_file(path);
        // Comes after the end marker check, so that the check still looks at the temporary file.
        target.commit();
        prompts().information(this, QStringLiteral("PDF Created"),
            QStringLiteral("%1 sticker(s) saved to:\n%2").arg(labels.size()).arg(path));
    });
}

// Follows the same steps as the PDF, but the pages go straight to the device, so there is no file
// to check or commit afterwards.
void BarcodeStickerWindow::print_stickers()
{
    commit_open_editor();
    const std::vector<StickerLabel> labels = _build_label_list();
    if (!have_labels(labels)) return;
    run_action(this, QStringLiteral("Could not print stickers: "), [&] {
        std::unique_ptr<QPrinter> printer;
        try {
            // A PrintError is caught here to show its own message under a printer title; other
            // exceptions go on to run_action with the general prefix.
            printer = create_printer(configured_printer_name(), this);
        } catch (const PrintError& e) {
            prompts().critical(this, QStringLiteral("Printer Problem"), e.message());
            return;
        }
        if (!printer) return; // the print dialog was cancelled
        printer->setPageMargins(PAGE_MARGINS, QPageLayout::Millimeter);
        // Declared after the printer pointer, so the painter goes first when the function leaves
        // early.
        QPainter painter;
        if (!painter.begin(printer.get())) {
            prompts().critical(
                this, QStringLiteral("Error"), QStringLiteral("Could not start the print job."));
            return;
        }
        {
            // The inner block ends the painting, and with it the print job, before the message
            // says that the stickers were sent.
            EndPainting end { painter };
            _draw_labels(painter, *printer, labels);
        }
        prompts().information(this, QStringLiteral("Printed"),
            QStringLiteral("Sent %1 sticker(s) to the printer.").arg(labels.size()));
    });
}

} // namespace pos::ui
