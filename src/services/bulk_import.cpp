#include "services/bulk_import.h"

#include "core/app/files.h"
#include "core/db/database.h"
#include "services/c_numbers.h"
#include "services/xlsx_reader.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace pos {

namespace {

// With 620 data rows, progress is reported after rows 250 and 500; the closing "Saving" report
// then gives 620.
constexpr int PROGRESS_EVERY_ROWS = 250;

// A large import dirties more pages than SQLite's default cache holds (spilling them mid-transaction writes
// the journal and the file over and over), and each row's savepoint copies the pages it touches into a
// sub-journal, a temporary file unless temporary storage is memory. The import's connection gets a
// larger cache and memory for temporary storage while it runs.
class ImportConnection {
public:
    explicit ImportConnection(Session& s)
        : db_(s.handle())
    {
        if (!db_) return; // the server tunes itself
        cache_size_ = s.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        temp_store_ = s.scalar(QStringLiteral("PRAGMA temp_store")).toLongLong();
        // Up to 128 MiB, as used: with the reader's own bounds that keeps any import well under 250 MB.
        sqlite3_exec(db_, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    }
    ~ImportConnection()
    {
        if (!db_) return;
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(cache_size_)
            + "; PRAGMA temp_store = " + QByteArray::number(temp_store_);
        sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_;
    qint64 cache_size_ = -2000;
    qint64 temp_store_ = 0;
};

template <typename Importer>
ImportResult import_into_database(XlsxReader& reader, const ProgressFn& progress);

template <typename Importer> ImportResult import_workbook(const QString& path, const ProgressFn& progress)
{
    report(progress, 0, 0, QStringLiteral("Opening the workbook…"));
    XlsxReader reader(path);
    try {
        return import_into_database<Importer>(reader, progress);
    } catch (const DbError& e) {
        // Locked, full, read-only or damaged: the import ends at once, nothing stored.
        throw_save_failure(e.message());
    }
}

template <typename Importer> ImportResult import_into_database(XlsxReader& reader, const ProgressFn& progress)
{
    Session session = get_session();
    const ImportConnection tuning(session);
    std::unique_ptr<Importer> importer;
    qint64 rows = 0;
    reader.read_active_sheet([&](const SheetRow& row) {
        if (!importer) {
            // The first row holding values is the header row only when it is row 1.
            importer = std::make_unique<Importer>(
                session, row.number == 1 ? _header_index_map(row) : HeaderMap {});
            if (row.number == 1) return;
        }
        importer->add_row(row);
        if (++rows % PROGRESS_EVERY_ROWS == 0)
            report(progress, reader.sheet_bytes_read(), reader.sheet_bytes_total(),
                QStringLiteral("Rows read and written: %1").arg(QLocale::c().toString(rows)));
    });
    if (!importer) importer = std::make_unique<Importer>(session, HeaderMap {});
    report(progress, reader.sheet_bytes_total(), reader.sheet_bytes_total(),
        QStringLiteral("Saving %1 rows…").arg(QLocale::c().toString(rows)));
    try {
        session.commit();
    } catch (const DbError& e) {
        throw_save_failure(e.message());
    }
    return importer->result();
}

// A template writer's workbook, written beside the final path and moved over it once complete.
class TemplateBook {
public:
    explicit TemplateBook(const QString& path)
        : target_(path)
    {
        // Cleared so that fail() doesn't report an errno left over from some earlier call.
        errno = 0;
        book_ = workbook_new(QFile::encodeName(target_.temp_path()).constData());
        if (!book_) fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        header_ = workbook_add_format(book_);
        format_set_bold(header_);
        format_set_font_color(header_, 0xFFFFFF);
        format_set_pattern(header_, LXW_PATTERN_SOLID);
        format_set_bg_color(header_, 0x2F6FED);
    }
    ~TemplateBook()
    {
        if (book_) workbook_close(book_); // only after a failure; the temporary file then goes
    }

    // The workbook owns the returned sheet, so the pointer must not be used after save().
    lxw_worksheet* sheet(const char* name) { return workbook_add_worksheet(book_, name); }

    // Header cells bold white on blue, each column max(header length + 4, 14) characters wide.
    void header_row(lxw_worksheet* ws, const QStringList& headers)
    {
        for (int c = 0; c < headers.size(); ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), headers[c].toUtf8().constData(), header_);
            // A header of 4 characters gets the minimum of 14 (4 + 4 = 8), one of 13 characters
            // gets 17.
            worksheet_set_column(
                ws, lxw_col_t(c), lxw_col_t(c), std::max(headers[c].size() + 4, qsizetype(14)), nullptr);
        }
    }

    // Has to be the last call on the book. Without it the destructor still closes the workbook,
    // but the target is never committed.
    void save()
    {
        errno = 0;
        const lxw_error err = workbook_close(book_);
        // workbook_close() frees the workbook even when it returns an error, so the pointer is
        // cleared before fail() throws; otherwise the destructor would close it a second time.
        book_ = nullptr;
        if (err != LXW_NO_ERROR) fail(err);
        target_.commit();
    }

private:
    [[noreturn]] void fail(lxw_error err)
    {
        // The system's reason, such as a denied access, says more than the library's general code,
        // which serves only when errno stayed 0.
        const QString why = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                       : QString::fromUtf8(lxw_strerror(err));
        // Names the path the caller asked for, not the temporary one being written.
        throw FileError(target_.final_path() + QStringLiteral(" could not be written: ") + why);
    }

    AtomicFileTarget target_;
    ScopedCNumbers c_numbers_; // before the book: outlives every write to it
    lxw_workbook* book_ = nullptr;
    lxw_format* header_ = nullptr;
};

// One cell of a sample row. The text pointer is not owned and must outlive the write_row() call,
// as the string literals used here do.
struct Sample {
    enum Kind { None, Text, Number } kind = None;
    const char* text = nullptr;
    double number = 0;
};
Sample T(const char* t)
{
    return { Sample::Text, t, 0 };
}
Sample N(double v)
{
    return { Sample::Number, nullptr, v };
}
// Marks a cell to be left unwritten while still taking up its column.
const Sample E {};

// Cells are placed by position, so they must follow the order of the headers. Rows count from 0:
// in the products template, row 2 is the sheet's third row, where the E in second place leaves B3
// empty and "Sample Product B" lands in C3.
void write_row(lxw_worksheet* ws, int row, std::initializer_list<Sample> cells)
{
    int c = 0;
    for (const Sample& s : cells) {
        if (s.kind == Sample::Text)
            worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), s.text, nullptr);
        else if (s.kind == Sample::Number)
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(c), s.number, nullptr);
        ++c;
    }
}

// Puts each string in its own row of column A. Adjacent literals without a comma between them join
// into one string, so the product notes fill four rows.
void write_notes(TemplateBook& book, double width, std::initializer_list<const char*> lines)
{
    lxw_worksheet* notes = book.sheet("Notes");
    worksheet_set_column(notes, 0, 0, width, nullptr);
    int r = 0;
    for (const char* line : lines)
        worksheet_write_string(notes, lxw_row_t(r++), 0, line, nullptr);
}

} // namespace

ImportResult import_products_from_excel(const QString& path, const ProgressFn& progress)
{
    return import_workbook<ProductRowImporter>(path, progress);
}

ImportResult import_suppliers_from_excel(const QString& path, const ProgressFn& progress)
{
    return import_workbook<SupplierRowImporter>(path, progress);
}

void generate_products_template(const QString& path)
{
    TemplateBook book(path);
    lxw_worksheet* ws = book.sheet("Products");
    book.header_row(ws, PRODUCT_HEADERS);
    // The barcode is a text cell, so a spreadsheet program keeps all 13 digits.
    write_row(ws, 1,
        { T("SKU-100"), T("8901234567893"), T("Sample Product A"), T("Groceries"), T("Sample Distributors"),
            T("Piece"), N(100), N(150), N(17), N(0), N(10), T("Yes"), T("No"), N(40) });
    write_row(ws, 2,
        { T("SKU-101"), E, T("Sample Product B"), T("Beverages"), E, E, N(50), N(80), N(0), N(5), N(20),
            T("Yes"), T("No"), N(0) });
    write_row(ws, 3,
        { T("SKU-102"), E, T("Cooking Oil (loose, per kg)"), T("Groceries"), E, T("Kilogram"), N(280), N(300),
            N(0), N(0), N(20), T("Yes"), T("Yes"), N(12.5) });
    write_notes(book, 100,
        { "SKU is required and unique — importing a SKU that already exists updates that product.",
            "Category, Supplier, and Unit are created automatically if they don't already exist.",
            "Barcode, Tax Rate, Discount, Reorder Level, and Active are all optional (blank = 0 / Yes).",
            "Sold By Amount = Yes for loose/bulk items (oil, perfume, grain...). Sale Price is then the "
            "price per "
            "ONE unit; the cashier enters an amount or quantity at the till. Optional (blank = No).",
            "Opening Stock sets the stock of a product the import creates (blank = 0). For a SKU that "
            "already "
            "exists it is ignored: change its stock with Adjust Stock." });
    book.save();
}

void generate_suppliers_template(const QString& path)
{
    TemplateBook book(path);
    lxw_worksheet* ws = book.sheet("Suppliers");
    book.header_row(ws, SUPPLIER_HEADERS);
    write_row(ws, 1,
        { T("Sample Supplier Co"), T("Sample Contact"), T("0300-1112222"), T("sales@example.com"),
            T("Main Market, Karachi"), T("Yes") });
    write_notes(book, 90,
        { "Name is required and unique — importing a Name that already exists updates that supplier.",
            "Contact Person, Phone, Email, and Address are all optional." });
    book.save();
}

} // namespace pos
