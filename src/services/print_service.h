#pragma once

// Receipt printing on any installed printer: a thermal roll or an office sheet. The printer's driver
// decides the page; this module picks the font size, the text width and the horizontal position so a
// 48-column receipt reads well on either.

#include "core/sales/receipt.h" // RECEIPT_COLUMN_CHARS, ASK_EVERY_TIME

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QDialog;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace pos {

// Usable page width (mm) above which a page is a sheet rather than a receipt roll.
inline constexpr int THERMAL_WIDTH_THRESHOLD_MM = 100;

// A printer could not be used. message() is a sentence for the user.
class PrintError : public Error {
public:
    using Error::Error;
};

// Names of the installed printers, in the order the system reports them.
QStringList list_available_printers();
// The system's default printer, or std::nullopt when none is set up.
std::optional<QString> get_default_printer_name();

// A high-resolution printer for the name: empty or absent = the default printer, ASK_EVERY_TIME = the
// print dialog (titled "Print", run through the dialog runner below), otherwise that installed printer.
// nullptr when the dialog was cancelled; throws PrintError when the printer cannot be used. A printer
// picked by name gets that printer's own default page size.
std::unique_ptr<QPrinter> create_printer(
    const std::optional<QString>& printer_name = std::nullopt, QWidget* parent = nullptr);

// Print one receipt on one page. True once the job is handed to the print queue, false when the print
// dialog was cancelled; throws PrintError on failure.
bool print_receipt_text(const QString& text, const std::optional<QString>& printer_name = std::nullopt,
    QWidget* parent = nullptr);
bool print_receipt_html(const QString& html, const std::optional<QString>& printer_name = std::nullopt,
    QWidget* parent = nullptr);
bool _print_receipt(
    const QString& content, bool is_html, const std::optional<QString>& printer_name, QWidget* parent);

// How the print dialog is run. Defaults to QDialog::exec(); the UI layer installs its prompts here so
// that tests can answer the dialog. An empty function restores the default.
void set_print_dialog_runner(std::function<int(QDialog*)> runner);

// The page arithmetic of one receipt, kept apart from the painting so it can be checked without a
// printer.
struct ReceiptLayout {
    bool wide = false; // a sheet (centred, larger font) rather than a roll
    int pixel_size = 0; // font size in device pixels
    double text_width = 0; // width the document is laid out at, device pixels
};

// Width in device pixels of RECEIPT_COLUMN_CHARS "-" in the receipt font at a pixel size.
using DashRunWidth = std::function<double(int pixel_size)>;

// Throws PrintError (with the three numbers) when the width or height is 1 pixel or less.
ReceiptLayout compute_receipt_layout(int available_width, int available_height, int resolution_dpi,
    bool is_html, const DashRunWidth& dash_run_width);
// How far right the receipt is shifted: centred on a sheet by its content width, never negative;
// 0 on a roll.
double receipt_offset_x(const ReceiptLayout& layout, int available_width, double content_width);

// The receipt font: "Consolas" where installed, else another fixed-width face (DejaVu Sans Mono).
QFont receipt_font(int pixel_size);
// dash_run_width measured with real font metrics on a paint device (nullptr: the screen).
DashRunWidth dash_run_width_on(const QPaintDevice* device);

} // namespace pos
