#include "services/print_service.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace pos {

namespace {

constexpr double MM_PER_INCH = 25.4;
constexpr double PAGE_MARGIN_MM = 5.0;
constexpr double WIDE_FONT_MM = 4.5;
constexpr double ROLL_FONT_MM = 3.2;
constexpr int MIN_FONT_PX = 8;
constexpr int MIN_SHRUNK_FONT_PX = 6;

std::function<int(QDialog*)>& dialog_runner()
{
    static std::function<int(QDialog*)> runner;
    return runner;
}

int run_dialog(QDialog* dialog)
{
    if (dialog_runner()) return dialog_runner()(dialog);
    return dialog->exec();
}

// A queue chosen by name keeps Qt's A4 layout unless told otherwise, whatever paper the queue has; the
// printer's own default (its roll, its tray) is what the shop set up.
void use_printer_default_page_size(QPrinter& printer)
{
    const QPageSize size = QPrinterInfo(printer).defaultPageSize();
    if (size.isValid()) printer.setPageSize(size);
}

} // namespace

void set_print_dialog_runner(std::function<int(QDialog*)> runner)
{
    dialog_runner() = std::move(runner);
}

QStringList list_available_printers()
{
    return QPrinterInfo::availablePrinterNames();
}

std::optional<QString> get_default_printer_name()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::unique_ptr<QPrinter> create_printer(const std::optional<QString>& printer_name, QWidget* parent)
{
    if (printer_name && *printer_name == ASK_EVERY_TIME) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), parent);
        dialog.setWindowTitle(QStringLiteral("Print"));
        if (run_dialog(&dialog) != QDialog::Accepted) return nullptr;
        return printer; // as set up in the dialog, page size included
    }
    if (printer_name && !printer_name->isEmpty()) {
        if (!list_available_printers().contains(*printer_name))
            throw PrintError(
                QStringLiteral("Printer '%1' is not installed or is offline.").arg(*printer_name));
        auto printer
            = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(*printer_name), QPrinter::HighResolution);
        use_printer_default_page_size(*printer);
        return printer;
    }
    // Qt falls back to the first installed printer when no default is set; silently printing on some
    // other printer is not what the shop asked for, so the default is looked up explicitly.
    const QPrinterInfo default_printer = QPrinterInfo::defaultPrinter();
    if (default_printer.isNull() || default_printer.printerName().isEmpty())
        throw PrintError(QStringLiteral(
            "No default printer is set up on this PC. Install a printer, or pick one in Store Setup."));
    auto printer = std::make_unique<QPrinter>(default_printer, QPrinter::HighResolution);
    use_printer_default_page_size(*printer);
    return printer;
}

QFont receipt_font(int pixel_size)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono") });
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixel_size);
    return font;
}

DashRunWidth dash_run_width_on(const QPaintDevice* device)
{
    return [device](int pixel_size) {
        const QString dashes(RECEIPT_COLUMN_CHARS, QLatin1Char('-'));
        const QFont font = receipt_font(pixel_size);
        return device ? QFontMetricsF(font, device).horizontalAdvance(dashes)
                      : QFontMetricsF(font).horizontalAdvance(dashes);
    };
}

ReceiptLayout compute_receipt_layout(int available_width, int available_height, int resolution_dpi,
    bool is_html, const DashRunWidth& dash_run_width)
{
    if (available_width <= 1 || available_height <= 1)
        throw PrintError(QStringLiteral(
            "This printer reported an invalid/zero page size (width=%1px, height=%2px, "
            "resolution=%3dpi). This usually means the printer driver rejected the custom "
            "paper size that's configured for it \u2014 check the paper size in this printer's "
            "Windows properties, or try a different printer (e.g. 'Microsoft Print to PDF', "
            "which is built into Windows and handles custom sizes more predictably than some "
            "third-party virtual printers).")
                             .arg(available_width)
                             .arg(available_height)
                             .arg(resolution_dpi));

    const double px_per_mm = resolution_dpi / MM_PER_INCH;
    // Multiplying first keeps a width of exactly 100 mm at exactly 100.
    const double usable_mm = available_width * MM_PER_INCH / resolution_dpi;

    ReceiptLayout layout;
    layout.wide = usable_mm > THERMAL_WIDTH_THRESHOLD_MM;
    // nearbyint rounds a tie to the even neighbour (the default rounding mode).
    const double font_px = (layout.wide ? WIDE_FONT_MM : ROLL_FONT_MM) * px_per_mm;
    layout.pixel_size = std::max(MIN_FONT_PX, static_cast<int>(std::nearbyint(font_px)));

    double dashes = dash_run_width(layout.pixel_size);
    if (!layout.wide) {
        // Shrink until the 48 columns fit the roll; below 6 px a receipt is unreadable, so lines wrap
        // instead.
        while (layout.pixel_size > MIN_SHRUNK_FONT_PX && dashes > available_width) {
            --layout.pixel_size;
            dashes = dash_run_width(layout.pixel_size);
        }
    }
    layout.text_width = is_html ? std::min<double>(available_width, dashes) : available_width;
    return layout;
}

double receipt_offset_x(const ReceiptLayout& layout, int available_width, double content_width)
{
    if (!layout.wide) return 0;
    return std::max(0.0, (available_width - content_width) / 2);
}

bool print_receipt_text(const QString& text, const std::optional<QString>& printer_name, QWidget* parent)
{
    return _print_receipt(text, false, printer_name, parent);
}

bool print_receipt_html(const QString& html, const std::optional<QString>& printer_name, QWidget* parent)
{
    return _print_receipt(html, true, printer_name, parent);
}

bool _print_receipt(
    const QString& content, bool is_html, const std::optional<QString>& printer_name, QWidget* parent)
{
    std::unique_ptr<QPrinter> printer = create_printer(printer_name, parent);
    if (!printer) return false;
    printer->setPageMargins(
        QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PrintError(QStringLiteral("Could not start the print job (printer busy or offline?)."));
    // Once started, the job is closed whatever happens, so nothing is left open in the queue.
    struct EndPainting {
        QPainter& painter;
        ~EndPainting()
        {
            if (painter.isActive()) painter.end();
        }
    } end_painting { painter };

    const int resolution = printer->resolution();
    const int available_width = painter.viewport().width();
    const int available_height = printer->pageLayout().paintRectPixels(resolution).height();
    const ReceiptLayout layout = compute_receipt_layout(
        available_width, available_height, resolution, is_html, dash_run_width_on(printer.get()));

    QTextDocument doc;
    // Laid out with the printer's own metrics, so what was measured above is what is drawn.
    doc.documentLayout()->setPaintDevice(printer.get());
    // The default margin would take room from the 48 columns and wrap every full-width line.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(receipt_font(layout.pixel_size));
    if (is_html)
        doc.setHtml(content);
    else
        doc.setPlainText(content);
    doc.setTextWidth(layout.text_width);

    const double content_width = is_html ? layout.text_width : doc.idealWidth();
    const double offset = receipt_offset_x(layout, available_width, content_width);
    painter.translate(offset, 0);
    // One page only: whatever runs past the printable area is cut off there.
    doc.drawContents(&painter, QRectF(0, 0, available_width - offset, available_height));
    painter.end();
    return true;
}

} // namespace pos
