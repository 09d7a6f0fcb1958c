/*
 * Composes a sale's receipt and saves it. load_receipt_context gathers the cart, the totals, the
 * store's details and the time into a ReceiptContext. _build_receipt_parts turns that into three
 * lists of plain lines, and both the text and the HTML form are built from those lists, so they
 * show the same figures. Values that must be fixed at checkout (invoice number, payable total,
 * payments, change) are passed in separately by the caller. Names and store details are reduced to
 * one clean line before any width is measured, and HTML escaping comes last, because escaping
 * earlier would upset the column widths.
 */
#include "core/sales/receipt.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/app/files.h"
#include "core/app/number_format.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/amount_pricing.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pos {

const QString ASK_EVERY_TIME = QStringLiteral("__ask__");

namespace {

// Column widths count characters (code points), so a name is never cut inside a surrogate pair.
QString pad_right(const QString& s, qsizetype width)
{
    // Text already at or over the width comes back whole, so a caller that needs a fixed column
    // has to cut it first, as item_table does with names.
    const qsizetype n = char_count(s);
    return n >= width ? s : s + QString(width - n, QLatin1Char(' '));
}

QString pad_left(const QString& s, qsizetype width)
{
    const qsizetype n = char_count(s);
    return n >= width ? s : QString(width - n, QLatin1Char(' ')) + s;
}

// Two decimals, no symbol, no grouping.
QString two_decimals(double value)
{
    return fixed_decimals(value, 2);
}

// Only an absent or empty value counts as no text; a value of blanks alone still passes.
bool has_text(const std::optional<QString>& v)
{
    return v && !v->isEmpty();
}

QStringList header_lines(const ReceiptContext& ctx)
{
    // The store name is there with or without a settings row, so the header always has at least
    // one line.
    QStringList out { ctx.store_name };
    if (!ctx.settings) return out;
    const StoreSettings& st = *ctx.settings;
    // Only the parts that are filled in are joined, so a missing city gives "address, country"
    // with no stray comma.
    QStringList address;
    for (const auto* part : { &st.address, &st.city, &st.country })
        if (has_text(*part)) address << **part;
    if (!address.isEmpty()) out << address.join(QStringLiteral(", "));
    if (has_text(st.phone)) out << QStringLiteral("Tel: ") + *st.phone;
    if (has_text(st.email)) out << *st.email;
    if (has_text(st.website)) out << *st.website;
    return out;
}

constexpr int NUMBER_COLUMNS = 5;

// A name as it may stand in a receipt row: without the bidirectional embedding, override and isolate
// controls (which would reverse the figures after it, "7.50" read as "05.7"), and with each line or
// paragraph break as one space, so that a name never splits a row.
QString receipt_name(const QString& name)
{
    // Control characters (an ESC would reach the printer) and zero-width ones (they would shift the
    // columns) go too.
    return plain_line(name);
}
// Room for a two-digit row number and a blank, then the least width a name is given however wide
// the figures grow.
constexpr int NO_WIDTH = 3;
constexpr int MIN_ITEM_WIDTH = 9;

// Heading row and one row per line, widths fitted to this receipt's figures.
QStringList item_table(const std::vector<CartLine>& lines)
{
    const QString headings[NUMBER_COLUMNS] = { QStringLiteral("Qty"), QStringLiteral("Rate"),
        QStringLiteral("Disc"), QStringLiteral("Tax"), QStringLiteral("Amt") };
    std::vector<std::array<QString, NUMBER_COLUMNS>> cells;
    cells.reserve(lines.size());
    for (const CartLine& line : lines)
        cells.push_back(
            { fmt_qty(line.qty), two_decimals(line.unit_price()), two_decimals(line.discount_amount()),
                two_decimals(line.line_tax()), two_decimals(line.line_total()) });

    qsizetype widths[NUMBER_COLUMNS];
    qsizetype numbers_width = 0;
    for (int c = 0; c < NUMBER_COLUMNS; ++c) {
        // Starting from the heading's own length keeps the heading aligned when every figure is
        // shorter, and lets an empty cart still give a valid heading row.
        qsizetype w = char_count(headings[c]);
        for (const auto& row : cells)
            w = std::max(w, char_count(row[c]));
        // The extra character is the blank that separates a right-aligned figure from the column
        // before it.
        widths[c] = w + 1;
        numbers_width += widths[c];
    }
    // Figures wider than 36 characters in total would leave less than the minimum, so the row then
    // runs past RECEIPT_COLUMN_CHARS instead of losing digits or the name.
    const qsizetype item_width
        = std::max<qsizetype>(RECEIPT_COLUMN_CHARS - NO_WIDTH - numbers_width, MIN_ITEM_WIDTH);

    // Headings and lines share this one layout, so they cannot drift apart. The name is cut one
    // short of its column, which keeps a blank before the quantity, and `numbers` must point at
    // NUMBER_COLUMNS strings.
    auto row_text = [&](const QString& no, const QString& name, const QString* numbers) {
        QString row = pad_right(no, NO_WIDTH) + pad_right(left_chars(name, item_width - 1), item_width);
        for (int c = 0; c < NUMBER_COLUMNS; ++c)
            row += pad_left(numbers[c], widths[c]);
        return row;
    };

    QStringList out { row_text(QStringLiteral("#"), QStringLiteral("Item"), headings), receipt_separator() };
    for (size_t i = 0; i < lines.size(); ++i)
        out << row_text(QString::number(i + 1), receipt_name(lines[i].product.name), cells[i].data());
    return out;
}

} // namespace

QString receipt_separator()
{
    return QString(RECEIPT_COLUMN_CHARS, QLatin1Char('-'));
}

ReceiptContext load_receipt_context(std::vector<CartLine> lines, const Totals& totals,
    const QString& cashier_name, const QString& customer_name)
{
    ReceiptContext ctx;
    ctx.lines = std::move(lines);
    ctx.totals = totals;
    ctx.store_name = get_store_name();
    ctx.cashier_name = cashier_name;
    ctx.customer_name = customer_name;
    ctx.composed_at = Clock::now_local();
    // Only the settings read is covered here. Without settings header_lines falls back to the
    // store name alone.
    try {
        Session s = get_session();
        ctx.settings = load_store_settings(s);
    } catch (const DbError&) {
        ctx.settings.reset();
    }
    return ctx;
}

ReceiptParts _build_receipt_parts(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change)
{
    ReceiptParts parts;
    // Cleaning happens per finished header line, so a line break typed into the address cannot add
    // a line to the receipt.
    for (const QString& line : header_lines(ctx))
        parts.header << receipt_name(line);

    const QString sep = receipt_separator();
    parts.items << sep << QStringLiteral("Invoice: ") + invoice_no
                << QStringLiteral("Cashier: ") + receipt_name(ctx.cashier_name)
                << QStringLiteral("Customer: ") + receipt_name(ctx.customer_name)
                << QStringLiteral("Date: ") + ctx.composed_at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                << sep;
    parts.items << item_table(ctx.lines);
    parts.items << sep;

    const Totals& t = ctx.totals;
    parts.totals << QStringLiteral("Subtotal: ") + fmt_money(t.sub_total);
    // A zero discount is left out, while tax and change are printed even when they are zero.
    if (t.combined_discount != 0.0)
        parts.totals << QStringLiteral("Discount: ") + fmt_money(t.combined_discount);
    parts.totals << QStringLiteral("Tax: ") + fmt_money(t.tax_total);
    parts.totals << QStringLiteral("Total: ") + fmt_money(total_payable);
    for (const PaymentPair& p : payments)
        parts.totals << capitalized(p.method) + QLatin1Char(' ') + fmt_money(p.amount);
    parts.totals << QStringLiteral("Change: ") + fmt_money(change);
    return parts;
}

QString _build_receipt_text(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change)
{
    // The parts are joined without further changes, so the width and cleaning rules of
    // _build_receipt_parts hold for the text as well.
    const ReceiptParts parts = _build_receipt_parts(ctx, invoice_no, total_payable, payments, change);
    QStringList all;
    all << parts.header << parts.items << parts.totals << receipt_separator()
        << QStringLiteral("Thank you for shopping!") << receipt_name(ctx.store_name);
    return all.join(QLatin1Char('\n'));
}

QString html_escape(const QString& text)
{
    QString out;
    // Room for some growth, since each escaped character becomes four to six; a longer result
    // simply reallocates.
    out.reserve(text.size() + text.size() / 8);
    // One pass over the input means the "&" of an inserted reference is never escaped again: "<"
    // gives "&lt;", not "&amp;lt;". Halves of a surrogate pair fall to the default case and are
    // copied unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#x27;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString _build_receipt_html(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change)
{
    const ReceiptParts parts = _build_receipt_parts(ctx, invoice_no, total_payable, payments, change);
    // Each line is escaped before it is joined, because escaping the joined text would turn the
    // "<br>" glue into visible characters.
    auto escaped = [](const QStringList& lines, const QString& glue) {
        QStringList out;
        out.reserve(lines.size());
        for (const QString& l : lines)
            out << html_escape(l);
        return out.join(glue);
    };
    const QString br = QStringLiteral("<br>");
    // The font name stands in single quotes because the style attribute itself is closed by a
    // double quote.
    const QString pre_open = QStringLiteral("<pre style=\"margin:0; font-family:'Consolas',monospace;\">");
    const QString centred_open = QStringLiteral("<div style=\"text-align:center;\">");
    QString html;
    html += centred_open + escaped(parts.header, br) + QStringLiteral("</div>");
    // The item table relies on runs of blanks for its columns. Inside "pre" these and the "\n"
    // breaks are kept, whereas in a "div" the blanks would collapse, so the header and totals use
    // "<br>" instead.
    html += pre_open + escaped(parts.items, QStringLiteral("\n")) + QStringLiteral("</pre>");
    html += QStringLiteral("<div style=\"text-align:right; font-family:'Consolas',monospace;\">")
        + escaped(parts.totals, br) + QStringLiteral("</div>");
    html += pre_open + html_escape(receipt_separator()) + QStringLiteral("</pre>");
    html += centred_open + QStringLiteral("Thank you for shopping!") + br
        + html_escape(receipt_name(ctx.store_name)) + QStringLiteral("</div>");
    return html;
}

QString _write_receipt_file(const QString& invoice_no, const QString& text)
{
    // The folder has to exist before the file is written; mkpath also succeeds when it is already
    // there.
    const QString folder = app_path(QStringLiteral("receipts"));
    if (!QDir().mkpath(folder))
        throw ReceiptFileError(QStringLiteral("The folder %1 could not be created.")
                                   .arg(QDir::toNativeSeparators(folder))
                                   .toStdString());
    const QString path = QDir(folder).filePath(invoice_no + QStringLiteral(".txt"));

    QString body = text;
    // Existing "\r\n" pairs are reduced first, otherwise the Windows step below would turn them
    // into "\r\r\n". Elsewhere the file keeps plain "\n".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#ifdef Q_OS_WIN
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
    const QByteArray bytes = body.toUtf8();

    try {
        write_file_atomically(path, bytes);
    } catch (const FileError& e) {
        // The file layer's error is passed on as ReceiptFileError, so callers have one type to
        // catch for both the folder and the file.
        throw ReceiptFileError(e.message());
    }
    return path;
}

std::optional<QString> _get_configured_printer_name()
{
    Session s = get_session();
    const std::optional<StoreSettings> st = load_store_settings(s);
    // ASK_EVERY_TIME is returned like any other stored value, so the caller has to compare for it
    // before using the result as a printer name.
    if (st && has_text(st->receipt_printer_name)) return st->receipt_printer_name;
    return std::nullopt;
}

} // namespace pos
