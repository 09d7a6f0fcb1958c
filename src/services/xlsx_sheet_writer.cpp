/*
 * Builds a one-sheet XLSX workbook in two passes. Cells are appended as XML to a memory buffer
 * that spills into a scratch file between rows, while the used range is tracked alongside. Because
 * that range and the column widths belong in front of the rows, the constructor leaves a blank
 * stretch there, and finish goes back to fill it in before libzip packs the scratch file with a
 * few small fixed parts. The order of calls matters: cells row by row, widths at any time before
 * the end, then finish once.
 */
#include "services/xlsx_sheet_writer.h"

#include "core/app/text_cut.h"
#include "services/report_export.h"

#include <QDir>
#include <charconv>
#include <cmath>
#include <cstring>
#include <zip.h>

namespace pos {

namespace {

// The sheet is packed fast rather than small: a million rows are some 250 MB of XML, which the default level
// packs a quarter smaller in three times as long.
constexpr int SHEET_DEFLATE_LEVEL = 1;
// Compared at row boundaries, so the buffer can outgrow this by the length of one row.
constexpr size_t FLUSH_AT = 1 << 20;
// Room kept per column for its width element, and for the used range.
constexpr int HEAD_BYTES_PER_COLUMN = 80;
// Covers the used range, the sheet view, the default row height and the enclosing cols tags. A col
// element has 45 fixed characters, so 80 per column leaves 35 for two column numbers and the
// width.
constexpr int HEAD_BYTES_FIXED = 400;

// The order of the xf entries in cellXfs is what cell_start refers to by number: 0 plain, 1 bold
// 14 point, 2 bold 11 point, 3 the money format with id 164. Inserting or moving an entry means
// changing the numbers there too. finish puts the escaped money format in place of %MONEY%.
const char* const STYLES_XML = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="%MONEY%"/></numFmts><fonts count="3"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font><font><b/><sz val="14"/><name val="Calibri"/><family val="2"/></font><font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles><dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/></styleSheet>)";

// The part names listed here must match the names under which finish adds the entries to the
// archive.
const char* const CONTENT_TYPES_XML = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";

const char* const ROOT_RELS_XML = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

const char* const WORKBOOK_XML = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView xWindow="240" yWindow="15" windowWidth="16095" windowHeight="9660"/></bookViews><sheets><sheet name="%NAME%" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char* const WORKBOOK_RELS_XML = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// finish seeks to the length of this text to find the blank head, so it must be the very first
// thing in the scratch file.
const char* const SHEET_START = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
const char* const SHEET_END
    = R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

void append_int(std::string& out, long long n)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not looked at.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    out.append(buf, size_t(end - buf));
}

// "A1" style: the column's letters and the 1-based row.
void append_ref(std::string& out, int row, int column)
{
    // Column letters count A to Z, then AA, with no digit for zero, hence the minus one in each
    // step. Column 27 starts as c = 28: 27 % 26 gives B, c becomes 1 and gives A. The letters come
    // out last first, so they are copied backwards, as AB. Seven letters are enough for any int.
    char letters[8];
    int n = 0;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
    append_int(out, row + 1);
}

// Escapes what XML reads as markup; in attributes the quote too.
void append_escaped(std::string& out, const char* s, size_t n, bool attribute = false)
{
    // Going byte by byte is fine for UTF-8: the bytes of a multi-byte character are all above 127
    // and never equal one of these ASCII marks.
    for (size_t i = 0; i < n; ++i) {
        switch (s[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            // A quote in element text has no special meaning and is copied as it is.
            [[fallthrough]];
        default:
            out += s[i];
        }
    }
}

QByteArray escaped_attribute(const QByteArray& text)
{
    std::string out;
    append_escaped(out, text.constData(), size_t(text.size()), true);
    return QByteArray::fromStdString(out);
}

// The stored width for a width in characters, as spreadsheets store it: the characters of the default
// font's digit width (7 pixels) plus 5 pixels of padding, in 1/256 of a character.
double stored_width(int width)
{
    // A width of 10 is 75 pixels; 75 / 7 * 256 is 2742.86, cut to 2742, and 2742 / 256 gives
    // 10.7109375. Zero or less gives 0.
    if (width <= 0) return 0;
    const int pixels = width * 7 + 5;
    return double(int(double(pixels) / 7.0 * 256.0)) / 256.0;
}

bool is_xml_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QString zip_open_error(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    // The text belongs to the error object, so it is copied into a QString before zip_error_fini
    // releases it.
    const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return reason;
}

// Packing reports its progress through libzip's callbacks, which must not throw: a cancel is noted and
// libzip told to stop.
struct Packing {
    // Points to the caller's function, and libzip in turn holds a pointer to this struct, so both
    // must outlive zip_close.
    const ProgressFn* progress;
    qint64 total;
    std::exception_ptr failure;
};

// libzip gives the fraction done from 0 to 1, which is turned into bytes of the unpacked sheet:
// 0.5 of 250,000,000 is reported as 125,000,000.
void pack_progress(zip_t*, double fraction, void* data)
{
    auto* p = static_cast<Packing*>(data);
    // Once a report has thrown, the progress function is not called again, and the first exception
    // is the one kept.
    if (p->failure) return;
    try {
        report(*p->progress, qint64(fraction * double(p->total)), p->total,
            QStringLiteral("Saving the workbook"));
    } catch (...) {
        p->failure = std::current_exception();
    }
}

int pack_cancelled(zip_t*, void* data)
{
    // A nonzero answer makes zip_close give up and return an error; finish then rethrows the
    // exception kept here.
    return static_cast<Packing*>(data)->failure ? 1 : 0;
}

} // namespace

// A negative column count is taken as zero, since converting it to size_t would ask for an
// enormous vector. The name is checked before the scratch file is opened, so a refused name leaves
// no file behind.
XlsxSheetWriter::XlsxSheetWriter(
    const QString& sheet_name, int columns, const QString& money_format, const QString& shown_path)
    : shown_path_(QDir::toNativeSeparators(shown_path))
    , sheet_name_(sheet_name.toUtf8())
    , money_format_(money_format.toUtf8())
    , scratch_(QDir::temp().filePath(QStringLiteral("pos-sheet-XXXXXX.xml")))
    , widths_(size_t(std::max(columns, 0)), 0)
{
    // What spreadsheets refuse in a sheet's name.
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool allowed = !sheet_name.isEmpty() && char_count(sheet_name) <= 31;
    for (const QChar ch : sheet_name)
        allowed = allowed && !forbidden.contains(ch);
    if (!allowed) throw ExportError(QStringLiteral("The sheet name \"%1\" is not allowed.").arg(sheet_name));
    if (!scratch_.open())
        throw ExportError(QStringLiteral("A temporary file could not be created in %1: %2")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), scratch_.errorString()));
    // The extra 4096 bytes take the end of a row that crosses the flush mark; a longer row simply
    // makes the string grow.
    buf_.reserve(FLUSH_AT + 4096);
    buf_ = SHEET_START;
    // With 10 columns this keeps 400 + 800 = 1200 bytes. Blanks between elements mean nothing to
    // an XML reader, so whatever part of the room finish does not need can stay blank.
    head_size_ = HEAD_BYTES_FIXED + qint64(widths_.size()) * HEAD_BYTES_PER_COLUMN;
    buf_.append(size_t(head_size_), ' ');
    buf_ += "<sheetData>";
}

void XlsxSheetWriter::flush()
{
    if (buf_.empty()) return;
    if (scratch_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size()))
        throw ExportError(
            QStringLiteral("%1 could not be written: %2").arg(shown_path_, scratch_.errorString()));
    buf_.clear();
}

// Called by each cell writer before it adds anything. A new row number closes the open row and
// starts the next; a closed row cannot be reopened, which is why cells must come row by row.
void XlsxSheetWriter::open_row(int row)
{
    if (row == row_) return;
    if (row_ >= 0) buf_ += "</row>";
    // Flushing here, between two rows, is what keeps memory use independent of the number of rows.
    if (buf_.size() >= FLUSH_AT) flush();
    row_ = row;
    buf_ += "<row r=\"";
    append_int(buf_, row + 1);
    buf_ += "\">";
}

// Columns need a minimum as well as a maximum, because a later row may start further left. Cells
// at (0, 2) and (3, 0) give rows 0 to 3 and columns 0 to 2, written as A1:C4.
void XlsxSheetWriter::track(int row, int column)
{
    if (first_row_ < 0 || row < first_row_) first_row_ = row;
    last_row_ = std::max(last_row_, row);
    if (first_col_ < 0 || column < first_col_) first_col_ = column;
    last_col_ = std::max(last_col_, column);
}

// Takes the row from row_, so open_row must have run. The tag is left open for the caller to add
// its own attributes and the closing bracket.
void XlsxSheetWriter::cell_start(int column, Style style)
{
    buf_ += "<c r=\"";
    append_ref(buf_, row_, column);
    buf_ += '"';
    // The s number is a position in the cellXfs list of STYLES_XML; Plain is entry 0, which a cell
    // without the attribute gets anyway.
    switch (style) {
    case Style::Plain:
        break;
    case Style::Title:
        buf_ += " s=\"1\"";
        break;
    case Style::Bold:
        buf_ += " s=\"2\"";
        break;
    case Style::Money:
        buf_ += " s=\"3\"";
        break;
    }
}

void XlsxSheetWriter::text(int row, int column, const char* utf8, qsizetype size, Style style)
{
    // Returns before the row is opened or the range tracked, so empty text leaves no trace in the
    // sheet. It also guarantees that the first and last byte looked at below exist.
    if (size <= 0) return;
    open_row(row);
    track(row, column);
    cell_start(column, style);
    // The text is stored inside the cell itself, so no shared string table has to be collected in
    // memory and added to the archive.
    buf_ += " t=\"inlineStr\"><is>";
    // Spaces at either end are kept only when the cell says so.
    buf_ += is_xml_space(utf8[0]) || is_xml_space(utf8[size - 1]) ? "<t xml:space=\"preserve\">" : "<t>";
    append_escaped(buf_, utf8, size_t(size));
    buf_ += "</t></is></c>";
}

void XlsxSheetWriter::number(int row, int column, double value, Style style)
{
    open_row(row);
    track(row, column);
    cell_start(column, style);
    buf_ += "><v>";
    // The longest shortest form of a double, such as -1.7976931348623157e+308, takes 24
    // characters. Infinities and NaN have no number form in a cell and are written as 0.
    char digits[32];
    // The shortest text that reads back as the same double.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::isfinite(value) ? value : 0.0);
    buf_.append(digits, ec == std::errc {} ? size_t(end - digits) : 0);
    buf_ += "</v></c>";
}

void XlsxSheetWriter::set_width(int column, int width)
{
    // Columns outside the count given to the constructor are ignored, because head room was kept
    // for that many. The last call for a column wins, and zero or less leaves it at the default
    // width.
    if (column >= 0 && column < int(widths_.size())) widths_[size_t(column)] = width;
}

void XlsxSheetWriter::finish(const QString& path, const ProgressFn& progress)
{
    const QString& shown = shown_path_;
    if (row_ >= 0) buf_ += "</row>";
    row_ = -1;
    buf_ += SHEET_END;
    flush();
    // Taken once all rows are flushed. The head overwrites bytes that already exist, so this
    // remains the final size and serves as the total for progress.
    const qint64 sheet_size = scratch_.size();

    // The head, now that the used range and the widths are known, over the room kept for it.
    std::string head = "<dimension ref=\"";
    // A sheet without cells still needs a reference, so it names A1.
    if (first_row_ < 0) {
        head += "A1";
    } else {
        append_ref(head, first_row_, first_col_);
        // A single used cell is written as B2 rather than B2:B2.
        if (last_row_ != first_row_ || last_col_ != first_col_) {
            head += ':';
            append_ref(head, last_row_, last_col_);
        }
    }
    head += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/>";
    bool any_width = false;
    for (size_t c = 0; c < widths_.size(); ++c) {
        if (widths_[c] <= 0) continue;
        // The cols element may not be empty, so it is opened at the first column that has a width
        // and left out when none has.
        if (!any_width) head += "<cols>";
        any_width = true;
        head += "<col min=\"";
        append_int(head, qint64(c) + 1);
        head += "\" max=\"";
        append_int(head, qint64(c) + 1);
        head += "\" width=\"";
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, stored_width(widths_[c])).ptr;
        head.append(digits, size_t(end - digits));
        head += "\" customWidth=\"1\"/>";
    }
    if (any_width) head += "</cols>";
    // A longer head would run over the start of the row data, so this stops before anything is
    // overwritten.
    if (qint64(head.size()) > head_size_)
        throw ExportError(QStringLiteral("%1 could not be written.").arg(shown));
    // Padding to the full room makes the write end exactly where the sheetData tag begins.
    head.append(size_t(head_size_ - qint64(head.size())), ' ');
    // The flush matters because libzip opens the scratch file by name through its own handle and
    // would not see bytes still in Qt's buffer.
    if (!scratch_.seek(qint64(std::strlen(SHEET_START)))
        || scratch_.write(head.data(), qint64(head.size())) != qint64(head.size()) || !scratch_.flush())
        throw ExportError(QStringLiteral("%1 could not be written: %2").arg(shown, scratch_.errorString()));

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw ExportError(QStringLiteral("%1 could not be written: %2").arg(shown, zip_open_error(err)));
    // libzip reads the parts when the archive is closed: they live until then.
    const QByteArray styles = QByteArray(STYLES_XML).replace("%MONEY%", escaped_attribute(money_format_));
    const QByteArray workbook = QByteArray(WORKBOOK_XML).replace("%NAME%", escaped_attribute(sheet_name_));
    const std::pair<const char*, QByteArray> parts[] = {
        { "[Content_Types].xml", QByteArray(CONTENT_TYPES_XML) },
        { "_rels/.rels", QByteArray(ROOT_RELS_XML) },
        { "xl/workbook.xml", workbook },
        { "xl/_rels/workbook.xml.rels", QByteArray(WORKBOOK_RELS_XML) },
        { "xl/styles.xml", styles },
    };
    // Takes the reason as a finished QString, because the text from zip_strerror belongs to the
    // archive that is discarded here.
    const auto fail = [&](const QString& reason) {
        zip_discard(za);
        throw ExportError(QStringLiteral("%1 could not be written: %2").arg(shown, reason));
    };
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns a source once it has been added; after a failed add it is still
            // ours to free.
            if (src) zip_source_free(src);
            fail(QString::fromUtf8(zip_strerror(za)));
        }
    }
    const QByteArray scratch_name = QFile::encodeName(scratch_.fileName());
    // Start 0 and length 0 mean the whole file. It is read during zip_close, so scratch_ must
    // still exist then.
    zip_source_t* sheet = zip_source_file(za, scratch_name.constData(), 0, 0);
    const zip_int64_t index
        = sheet ? zip_file_add(za, "xl/worksheets/sheet1.xml", sheet, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (sheet) zip_source_free(sheet);
        fail(QString::fromUtf8(zip_strerror(za)));
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, SHEET_DEFLATE_LEVEL) != 0)
        fail(QString::fromUtf8(zip_strerror(za)));
    Packing packing { &progress, sheet_size, {} };
    zip_register_progress_callback_with_state(za, 0.01, pack_progress, nullptr, &packing);
    zip_register_cancel_callback_with_state(za, pack_cancelled, nullptr, &packing);
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive open: the reason is read first, then the archive
        // discarded. If the progress function threw, its own exception goes on to the caller
        // instead of an ExportError.
        const QString reason = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        if (packing.failure) std::rethrow_exception(packing.failure);
        throw ExportError(QStringLiteral("%1 could not be written: %2").arg(shown, reason));
    }
    // An exception from a report made after libzip's last cancel check does not fail the close, so
    // it is passed on here, with the archive already written.
    if (packing.failure) std::rethrow_exception(packing.failure);
}

} // namespace pos
