#include "ui/stickers/barcode_sticker_window.h"

#include "core/app/files.h"
#include "core/store/store_settings.h"
#include "services/print_service.h"
#include "services/report_export.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/shell/prompts.h"
#include "ui/stickers/copies_delegate.h"
#include "ui/stickers/sticker_table_model.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

constexpr int ROW_HEIGHT = 40;
const QMarginsF PAGE_MARGINS(
    STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM, STICKER_PAGE_MARGIN_MM);

// Ends the painting however drawing ends, so the job or file is closed.
struct EndPainting {
    QPainter& painter;
    ~EndPainting()
    {
        if (painter.isActive()) painter.end();
    }
};

} // namespace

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

    model_ = new StickerTableModel(this);
    delegate_ = new CopiesDelegate(StickerTableModel::MAX_COPIES, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setItemDelegateForColumn(StickerTableModel::CopiesColumn, delegate_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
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
    header->setSectionResizeMode(StickerTableModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(StickerTableModel::SkuColumn, 140);
    header->resizeSection(StickerTableModel::BarcodeColumn, 160);
    header->resizeSection(StickerTableModel::PriceColumn, 120);
    header->resizeSection(StickerTableModel::CopiesColumn, 110);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    pdf_ = make_button(QStringLiteral("Generate PDF"), Tone::Danger, this);
    print_ = make_button(QStringLiteral("Print Stickers"), Tone::Confirm, this);
    buttons->addWidget(pdf_);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(pdf_, &QPushButton::clicked, this, &BarcodeStickerWindow::generate_pdf);
    connect(print_, &QPushButton::clicked, this, &BarcodeStickerWindow::print_stickers);

    load_products();
}

void BarcodeStickerWindow::load_products()
{
    run_action(this, QStringLiteral("Could not load products: "),
        [&] { model_->set_products(load_sticker_products()); });
}

std::vector<StickerLabel> BarcodeStickerWindow::_build_label_list() const
{
    std::vector<StickerLabel> labels;
    const auto& products = model_->products();
    for (int row = 0; row < int(products.size()); ++row) {
        const int copies = model_->copies(row);
        const StickerProduct& p = products[size_t(row)];
        for (int i = 0; i < copies; ++i)
            labels.push_back({ p.name, p.sale_price, p.code_value() });
    }
    return labels;
}

void BarcodeStickerWindow::_draw_labels(
    QPainter& painter, QPrinter& printer, const std::vector<StickerLabel>& labels)
{
    WorkProgress progress(this, QStringLiteral("Barcode Stickers"), QStringLiteral("Drawing stickers…"));
    const ProgressFn report = progress.callback();
    draw_stickers(painter, printer, labels, [&](int drawn) { report(drawn, qint64(labels.size()), {}); });
}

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

void BarcodeStickerWindow::generate_pdf()
{
    commit_open_editor();
    const std::vector<StickerLabel> labels = _build_label_list();
    if (!have_labels(labels)) return;
    QString path = prompts().save_file_name(this, QStringLiteral("Save Barcode Stickers"),
        QDir::current().filePath(QStringLiteral("Barcode_Stickers.pdf")), QStringLiteral("PDF Files (*.pdf)"),
        QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    path = with_extension(path, QStringLiteral(".pdf"));

    run_action(this, QStringLiteral("Could not create PDF: "), [&] {
        AtomicFileTarget target(path);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(target.temp_path());
            printer.setOutputFormat(QPrinter::PdfFormat); // after the name: the temporary one ends in .tmp
            printer.setPageMargins(PAGE_MARGINS, QPageLayout::Millimeter);
            QPainter painter;
            if (!painter.begin(&printer)) {
                prompts().critical(this, QStringLiteral("Error"), QStringLiteral("Could not create PDF."));
                return;
            }
            EndPainting end { painter };
            _draw_labels(painter, printer, labels);
            if (!painter.end()) throw FileError(QStringLiteral("%1 could not be written.").arg(path));
        }
        target.commit();
        prompts().information(this, QStringLiteral("PDF Created"),
            QStringLiteral("%1 sticker(s) saved to:\n%2").arg(labels.size()).arg(path));
    });
}

void BarcodeStickerWindow::print_stickers()
{
    commit_open_editor();
    const std::vector<StickerLabel> labels = _build_label_list();
    if (!have_labels(labels)) return;
    run_action(this, QStringLiteral("Could not print stickers: "), [&] {
        std::unique_ptr<QPrinter> printer;
        try {
            printer = create_printer(configured_printer_name(), this);
        } catch (const PrintError& e) {
            prompts().critical(this, QStringLiteral("Printer Problem"), e.message());
            return;
        }
        if (!printer) return; // the print dialog was cancelled
        printer->setPageMargins(PAGE_MARGINS, QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(printer.get())) {
            prompts().critical(
                this, QStringLiteral("Error"), QStringLiteral("Could not start the print job."));
            return;
        }
        {
            EndPainting end { painter };
            _draw_labels(painter, *printer, labels);
        }
        prompts().information(this, QStringLiteral("Printed"),
            QStringLiteral("Sent %1 sticker(s) to the printer.").arg(labels.size()));
    });
}

} // namespace pos::ui
