// The barcode sticker screen with copies set, and the first page of the sheet it makes.
#include "registry.h"

#include "ui/stickers/barcode_sticker_window.h"
#include "ui/stickers/sticker_sheet.h"
#include "ui/stickers/sticker_table_model.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

using namespace pos;

namespace {

// Copies on a few rows, one of them being edited.
void set_demo_copies(QWidget* w, const shots::DemoData&)
{
    // Also called directly by sheet_page, so the sheet is made from the same copies the screen
    // shot shows.
    auto* screen = static_cast<ui::BarcodeStickerWindow*>(w);
    ui::StickerTableModel* model = screen->model();
    // Indexed by table row; zeros leave some rows without stickers. With eight rows or more the
    // sheet has 3 + 12 + 1 + 21 + 2 = 39 copies.
    const int counts[] = { 3, 0, 12, 1, 0, 21, 0, 2 };
    // Stops at the shorter of the table and the list, so a table with fewer than eight rows is
    // fine and later rows keep their copies.
    for (int row = 0; row < model->rowCount() && row < int(std::size(counts)); ++row)
        model->set_copies(row, counts[row]);
    // Row 2 is the one with 12 copies.
    screen->table()->setCurrentIndex(model->index(2, ui::StickerTableModel::CopiesColumn));
}

// The sheet of the screen above as Generate PDF writes it, first page rendered by pdftoppm.
QWidget* sheet_page(const shots::DemoData& demo)
{
    ui::BarcodeStickerWindow screen(demo.admin);
    set_demo_copies(&screen, demo);
    const std::vector<ui::StickerLabel> labels = screen._build_label_list();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The inner block matters: at its end the painter is destroyed first and then the printer,
        // which completes the PDF. pdftoppm must not read it earlier.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(pdf);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        QPainter painter(&printer);
        ui::draw_stickers(painter, printer, labels);
    }
    // At 96 dots per inch an A4 page comes to about 794 by 1123 pixels, which fits the 820 by 1140
    // shot with a small border.
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
            pdf, dir.filePath(QStringLiteral("page")) });
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    // Loaded into memory here, before dir deletes the file on return.
    label->setPixmap(QPixmap(dir.filePath(QStringLiteral("page.png"))));
    return label;
}

const shots::Registration registration {
    { QStringLiteral("barcode_sticker_window"), { 1100, 640 },
        [](const shots::DemoData& demo) -> QWidget* { return new ui::BarcodeStickerWindow(demo.admin); },
        set_demo_copies },
    // Beside the sidebar of a 1024 px window, filtered to one category.
    { QStringLiteral("barcode_sticker_window_1024"), { 1024 - 230, 640 },
        [](const shots::DemoData& demo) -> QWidget* { return new ui::BarcodeStickerWindow(demo.admin); },
        [](QWidget* w, const shots::DemoData& demo) {
            set_demo_copies(w, demo);
            auto* screen = static_cast<ui::BarcodeStickerWindow*>(w);
            screen->category_box()->setCurrentIndex(1);
        } },
    { QStringLiteral("barcode_sticker_sheet_page"), { 820, 1140 }, sheet_page },
};

} // namespace
