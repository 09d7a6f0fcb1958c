#include "core/import/import_rows.h"

#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "core/db/database.h"

#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace pos {

const QStringList PRODUCT_HEADERS = { QStringLiteral("SKU"), QStringLiteral("Barcode"),
    QStringLiteral("Name"), QStringLiteral("Category"), QStringLiteral("Supplier"), QStringLiteral("Unit"),
    QStringLiteral("Cost Price"), QStringLiteral("Sale Price"), QStringLiteral("Tax Rate (%)"),
    QStringLiteral("Discount (%)"), QStringLiteral("Reorder Level"), QStringLiteral("Active (Yes/No)"),
    QStringLiteral("Sold By Amount (Yes/No)"), QStringLiteral("Opening Stock") };

const QStringList SUPPLIER_HEADERS
    = { QStringLiteral("Name"), QStringLiteral("Contact Person"), QStringLiteral("Phone"),
          QStringLiteral("Email"), QStringLiteral("Address"), QStringLiteral("Active (Yes/No)") };

namespace {

const QString K_SKU = QStringLiteral("sku");
const QString K_BARCODE = QStringLiteral("barcode");
const QString K_NAME = QStringLiteral("name");
const QString K_CATEGORY = QStringLiteral("category");
const QString K_SUPPLIER = QStringLiteral("supplier");
const QString K_UNIT = QStringLiteral("unit");
const QString K_COST = QStringLiteral("cost price");
const QString K_SALE = QStringLiteral("sale price");
const QString K_TAX = QStringLiteral("tax rate (%)");
const QString K_DISCOUNT = QStringLiteral("discount (%)");
const QString K_REORDER = QStringLiteral("reorder level");
const QString K_ACTIVE = QStringLiteral("active (yes/no)");
const QString K_SOLD_BY_AMOUNT = QStringLiteral("sold by amount (yes/no)");
const QString K_OPENING_STOCK = QStringLiteral("opening stock");
const QString K_CONTACT = QStringLiteral("contact person");
const QString K_PHONE = QStringLiteral("phone");
const QString K_EMAIL = QStringLiteral("email");
const QString K_ADDRESS = QStringLiteral("address");

// The statements of every row, prepared once and taken from the session's statement cache after that.
const QString INSERT_PRODUCT
    = QStringLiteral("INSERT INTO products (sku, barcode, name, category_id, preferred_supplier_id, unit_id, "
                     "cost_price, sale_price, "
                     "tax_rate, discount_percent, reorder_level, is_active, sell_by_amount, stock_qty) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// A new product's opening stock, journalled as every stock change is.
const QString INSERT_OPENING_STOCK = QStringLiteral(
    "INSERT INTO inventory_ledger (product_id, change_qty, reason, notes) VALUES (?, ?, 'import', ?)");
const QString UPDATE_KEEPING_SOLD_BY_AMOUNT = QStringLiteral(
    "UPDATE products SET barcode = ?, name = ?, category_id = ?, preferred_supplier_id = ?, unit_id = ?, "
    "cost_price = ?, sale_price = ?, tax_rate = ?, discount_percent = ?, reorder_level = ?, is_active = ? "
    "WHERE id = ?");
const QString UPDATE_WITH_SOLD_BY_AMOUNT = QStringLiteral(
    "UPDATE products SET barcode = ?, name = ?, category_id = ?, preferred_supplier_id = ?, unit_id = ?, "
    "cost_price = ?, sale_price = ?, tax_rate = ?, discount_percent = ?, reorder_level = ?, is_active = ?, "
    "sell_by_amount = ? WHERE id = ?");

bool parse_decimal(QStringView text, double& out);

// Goes by SQLite's wording, so the exception text must carry that message unchanged. Both add_row
// methods stop the import on it, while other failures are noted and the next row can follow.
bool is_unique_refusal(const QString& message)
{
    return message.contains(QLatin1String("UNIQUE constraint failed"));
}

// A failure of the database itself rather than of one row's values: the next row would fail the same way
// (after waiting out the lock again), and SQLite may already have rolled the whole transaction back.
bool is_database_failure(const QString& message)
{
    static const int CODES[] = { SQLITE_BUSY, SQLITE_LOCKED, SQLITE_IOERR, SQLITE_FULL, SQLITE_READONLY,
        SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_CANTOPEN, SQLITE_NOMEM, SQLITE_PROTOCOL };
    for (const int code : CODES)
        if (message == QLatin1String(sqlite3_errstr(code))) return true;
    return message == QLatin1String("another open session of this program holds the database")
        || message.startsWith(QLatin1String("The database was restored by another copy"))
        || message.startsWith(QLatin1String("the database server"));
}

// The longest text a cell may hold: Excel's own limit, to which the report export also cuts.
constexpr qsizetype MAX_CELL_CHARS = 32767;

// A row refused for one of its cells: "Row {row}: {message}", nothing stored for the row.
struct RowRefusal {
    QString message;
};

// Refuses the row when the cell holds more text than a cell may.
void check_length(const CellValue& cell, const QString& column)
{
    if (cell.kind == CellValue::Kind::Text && cell.text.size() > MAX_CELL_CHARS
        && char_count(cell.text) > MAX_CELL_CHARS)
        throw RowRefusal { column + QStringLiteral(" is longer than 32,767 characters") };
}

// A number column's value: its default when empty, refusing the row for a text that is no number.
double number_or_refuse(const CellValue& cell, const QString& column)
{
    if (cell.kind == CellValue::Kind::Text) {
        const QString t = cell.text.trimmed();
        double v = 0;
        if (!t.isEmpty() && !parse_decimal(t, v))
            // The text is shown inside a sentence: isolated, so its own direction cannot reorder it.
            throw RowRefusal { column + QStringLiteral(" '") + isolated(t)
                + QStringLiteral("' is not a number") };
    }
    return _parse_float(cell);
}

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent; blanks around.
bool parse_decimal(QStringView text, double& out)
{
    text = text.trimmed();
    // Each input character puts at most one byte in buf, so 300 characters fit its 304 bytes; a
    // higher limit needs a larger buf.
    if (text.isEmpty() || text.size() > 300) return false;
    char buf[304];
    qsizetype n = 0, i = 0;
    // Past the end this gives 0, which is no digit, sign, point or exponent letter, so the loops
    // below stop without bounds checks of their own.
    auto at = [&](qsizetype k) { return k < text.size() ? text[k].unicode() : char16_t(0); };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // std::from_chars refuses a leading plus, so a plus is skipped and just a minus is copied.
    if (at(i) == u'+' || at(i) == u'-') {
        if (at(i) == u'-') buf[n++] = '-';
        ++i;
    }
    int int_digits = 0, frac_digits = 0;
    while (digit(at(i)))
        buf[n++] = char(at(i++)), ++int_digits;
    if (at(i) == u'.') {
        buf[n++] = '.';
        ++i;
        while (digit(at(i)))
            buf[n++] = char(at(i++)), ++frac_digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (int_digits + frac_digits == 0) return false;
    if (at(i) == u'e' || at(i) == u'E') {
        buf[n++] = 'e';
        ++i;
        if (at(i) == u'+' || at(i) == u'-') buf[n++] = char(at(i++));
        if (!digit(at(i))) return false;
        while (digit(at(i)))
            buf[n++] = char(at(i++));
    }
    // Leftover characters reject the whole text: "1,250" stops at the comma with i at 1 of 5, so
    // it is not read as 1.
    if (i != text.size()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    // A number too large for a double, such as "1e999", ends here as well; out is written on
    // success alone.
    if (ec != std::errc() || end != buf + n || !std::isfinite(v)) return false;
    out = v;
    return true;
}

QVariant id_or_null(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}
QVariant text_or_null(const std::optional<QString>& t)
{
    return t ? QVariant(*t) : QVariant();
}

// The trimmed text of a cell; std::nullopt when that is empty.
std::optional<QString> optional_text(const CellValue& cell)
{
    return trimmed_or_absent(cell.to_text());
}

using NameMap = QHash<QString, qint64>;

// A category, supplier or unit that a row created (forgotten again when the row's product write fails).
struct Added {
    NameMap* map;
    QString key;
};

// A later insert replaces an earlier one, so with ORDER BY id the highest id wins among names that
// differ in case alone: 3 "Drinks" and 7 "drinks" leave "drinks" -> 7. The statement must select
// the id first, then the name.
NameMap load_name_map(Session& s, const char* sql)
{
    NameMap map;
    Query q = s.query(QString::fromLatin1(sql));
    while (q.next())
        map.insert(q.value(1).toString().toLower(), q.value(0).toLongLong());
    return map;
}

} // namespace

HeaderMap _header_index_map(const SheetRow& header_row)
{
    HeaderMap map;
    for (const SheetCell& c : header_row.cells) {
        if (c.value.is_empty() || (c.value.kind == CellValue::Kind::Number && c.value.number == 0)) continue;
        const QString key = c.value.to_text().trimmed().toLower();
        if (key.isEmpty()) continue;
        const auto it = map.find(key);
        // Compares column numbers, so the order of the cells does not matter: "Name" in columns 2
        // and 5 gives 5.
        if (it == map.end() || c.column > *it) map.insert(key, c.column);
    }
    return map;
}

const CellValue& _get_cell(const SheetRow& row, const HeaderMap& headers, const QString& key)
{
    // Static, so the returned reference stays valid after the call.
    static const CellValue empty;
    const auto it = headers.constFind(key);
    if (it == headers.cend()) return empty;
    return row.cell(*it);
}

// Boolean cells are read through number too, so that field must hold 1 or 0 for them. Refused text
// gives the default without an error entry: "12 kg" becomes 0 by default.
double _parse_float(const CellValue& cell, double default_value)
{
    switch (cell.kind) {
    case CellValue::Kind::Empty:
        return default_value;
    case CellValue::Kind::Number:
    case CellValue::Kind::Boolean:
        return cell.number;
    case CellValue::Kind::Text:
        break;
    }
    double v = 0;
    return parse_decimal(cell.text, v) ? v : default_value;
}

// Number cells are judged by their text, so one counts as true just when to_text writes it as "1".
bool _parse_bool(const CellValue& cell, bool default_value)
{
    if (cell.is_empty()) return default_value;
    if (cell.kind == CellValue::Kind::Boolean) return cell.boolean;
    const QString t = cell.to_text().trimmed().toLower();
    if (t.isEmpty()) return default_value;
    return t == QLatin1String("yes") || t == QLatin1String("y") || t == QLatin1String("true")
        || t == QLatin1String("1");
}

// Just a numeric 0 counts as blank; a text cell holding "0" is a usable key.
std::optional<QString> _key_text(const CellValue& cell)
{
    if (cell.kind == CellValue::Kind::Number && cell.number == 0) return std::nullopt;
    return optional_text(cell);
}

void throw_save_failure(const QString& error)
{
    throw ImportError(QStringLiteral("Import failed while saving: ") + error);
}

// ---------------------------------------------------------------------------------------------------

struct ProductRowImporter::Impl {
    Session& s;
    HeaderMap headers;
    bool has_sold_by_amount = false;
    NameMap categories, suppliers, units;
    ImportResult result;
    QHash<QString, std::pair<const NameMap*, QString>> exact; // text as written -> its map and key
    QHash<QString, qint64> skus; // stored SKU (exactly as written) -> product id, with those this import made
    // Column of each field (0 when the header is missing: no cell there).
    int c_sku = 0, c_barcode = 0, c_name = 0, c_category = 0, c_supplier = 0, c_unit = 0, c_cost = 0,
        c_sale = 0, c_tax = 0, c_discount = 0, c_reorder = 0, c_active = 0, c_sold = 0, c_opening = 0;

    void find_columns()
    {
        const auto col = [&](const QString& key) { return headers.value(key, 0); };
        c_sku = col(K_SKU);
        c_barcode = col(K_BARCODE);
        c_name = col(K_NAME);
        c_category = col(K_CATEGORY);
        c_supplier = col(K_SUPPLIER);
        c_unit = col(K_UNIT);
        c_cost = col(K_COST);
        c_sale = col(K_SALE);
        c_tax = col(K_TAX);
        c_discount = col(K_DISCOUNT);
        c_reorder = col(K_REORDER);
        c_active = col(K_ACTIVE);
        c_sold = col(K_SOLD_BY_AMOUNT);
        c_opening = col(K_OPENING_STOCK);
    }

    // Finds or creates a category, supplier or unit by name; records what it added for a row's undo.
    std::optional<qint64> lookup(
        const CellValue& cell, NameMap& map, const char* table, std::vector<Added>& added)
    {
        const std::optional<QString> name = _key_text(cell);
        if (!name) return std::nullopt;
        // Most rows repeat a name as written before: skip lower-casing it again.
        if (const auto seen = exact.constFind(*name); seen != exact.cend() && seen->first == &map)
            if (const auto it = map.constFind(seen->second); it != map.cend()) return *it;
        const QString key = name->toLower();
        exact.insert(*name, { &map, key });
        const auto it = map.constFind(key);
        if (it != map.cend()) return *it;
        qint64 id = 0;
        if (qstrcmp(table, "suppliers") == 0)
            id = s.insert("suppliers", { { "name", *name }, { "is_active", true } });
        else
            id = s.insert(table, { { "name", *name } });
        map.insert(key, id);
        added.push_back({ &map, key });
        return id;
    }

    void write_row(const SheetRow& row, const QString& sku, const QString& name, std::vector<Added>& added)
    {
        const auto cell = [&](int column) -> const CellValue& { return row.cell(column); };
        // Every cell is checked before anything of the row is written.
        const int text_columns[] = { c_sku, c_barcode, c_name, c_category, c_supplier, c_unit };
        for (int i = 0; i < 6; ++i)
            check_length(cell(text_columns[i]), PRODUCT_HEADERS.at(i));
        const double cost = number_or_refuse(cell(c_cost), PRODUCT_HEADERS.at(6));
        const double sale = number_or_refuse(cell(c_sale), PRODUCT_HEADERS.at(7));
        const double tax = number_or_refuse(cell(c_tax), PRODUCT_HEADERS.at(8));
        const double discount = number_or_refuse(cell(c_discount), PRODUCT_HEADERS.at(9));
        const double reorder = number_or_refuse(cell(c_reorder), PRODUCT_HEADERS.at(10));
        const std::optional<qint64> category_id = lookup(cell(c_category), categories, "categories", added);
        const std::optional<qint64> supplier_id = lookup(cell(c_supplier), suppliers, "suppliers", added);
        const std::optional<qint64> unit_id = lookup(cell(c_unit), units, "units", added);
        const std::optional<QString> barcode = optional_text(cell(c_barcode));
        const bool active = _parse_bool(cell(c_active), true);
        const bool sold_by_amount = has_sold_by_amount && _parse_bool(cell(c_sold), false);
        // Without the column the cell is empty: 0, as a workbook without it has always imported.
        const double opening_stock = _parse_float(cell(c_opening));

        const auto found = skus.constFind(sku);
        if (found != skus.cend()) {
            const qint64 existing = *found;
            QVariantList binds { text_or_null(barcode), name, id_or_null(category_id),
                id_or_null(supplier_id), id_or_null(unit_id), cost, sale, tax, discount, reorder, active };
            if (has_sold_by_amount) binds << sold_by_amount;
            binds << existing;
            s.exec(has_sold_by_amount ? UPDATE_WITH_SOLD_BY_AMOUNT : UPDATE_KEEPING_SOLD_BY_AMOUNT, binds);
            ++result.updated;
            // Stock already held is changed only through its own journalled actions.
            if (opening_stock != 0.0)
                result.notices << QStringLiteral("Row %1: opening stock ignored for an existing product")
                                      .arg(row.number);
        } else {
            s.exec(INSERT_PRODUCT,
                { sku, text_or_null(barcode), name, id_or_null(category_id), id_or_null(supplier_id),
                    id_or_null(unit_id), cost, sale, tax, discount, reorder, active, sold_by_amount,
                    opening_stock });
            const qint64 id = s.last_insert_id();
            // Stock never stands without its ledger row: a failure here undoes the row's product too.
            if (opening_stock != 0.0)
                s.exec(INSERT_OPENING_STOCK, { id, opening_stock, QStringLiteral("opening stock") });
            skus.insert(sku, id);
            ++result.created;
        }
    }
};

// The column check comes first, so a sheet without a required column fails before anything is
// queried. The message names the missing columns by their lower-case keys, in the order listed
// below.
ProductRowImporter::ProductRowImporter(Session& session, const HeaderMap& headers)
    : d(std::make_unique<Impl>(Impl { session, headers }))
{
    QStringList missing;
    for (const QString& key : { K_SKU, K_NAME, K_COST, K_SALE })
        if (!headers.contains(key)) missing << key;
    if (!missing.isEmpty())
        throw ImportError(
            QStringLiteral("Missing required column(s): ") + missing.join(QStringLiteral(", ")));
    d->has_sold_by_amount = headers.contains(K_SOLD_BY_AMOUNT);
    d->find_columns();
    {
        d->skus.reserve(
            qsizetype(session.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toLongLong()) + 1024);
        Query q = session.query(QStringLiteral("SELECT id, sku FROM products"));
        while (q.next())
            d->skus.insert(q.value(1).toString(), q.value(0).toLongLong());
    }
    d->categories = load_name_map(session, "SELECT id, name FROM categories ORDER BY id");
    d->suppliers = load_name_map(session, "SELECT id, name FROM suppliers ORDER BY id");
    d->units = load_name_map(session, "SELECT id, name FROM units ORDER BY id");
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
ProductRowImporter::~ProductRowImporter() = default;

void ProductRowImporter::add_row(const SheetRow& row)
{
    if (row.number < 2) return;
    const std::optional<QString> sku = _key_text(row.cell(d->c_sku));
    if (!sku) return;
    const std::optional<QString> name = _key_text(row.cell(d->c_name));
    if (!name) {
        d->result.errors << QStringLiteral("Row %1: missing Name, skipped.").arg(row.number);
        return;
    }
    // Each row in a savepoint of its own: a failure undoes everything the row wrote (a category, supplier
    // or unit it created too), so a skipped row leaves nothing behind, and the import goes on in the same
    // transaction (the server ends a transaction at a failed statement, short of its savepoint).
    std::vector<Added> added;
    Session::Savepoint row_writes = d->s.savepoint();
    QString refused;
    try {
        d->write_row(row, *sku, *name, added);
        row_writes.release();
        return;
    } catch (const RowRefusal& refusal) {
        refused = refusal.message;
    } catch (const std::exception& e) {
        refused = QString::fromUtf8(e.what());
        if (is_unique_refusal(refused) || is_database_failure(refused)) throw_save_failure(refused);
    }
    for (const Added& a : added)
        a.map->remove(a.key);
    d->result.errors << QStringLiteral("Row %1: ").arg(row.number) + refused;
}

const ImportResult& ProductRowImporter::result() const
{
    return d->result;
}

// ---------------------------------------------------------------------------------------------------

struct SupplierRowImporter::Impl {
    Session& s;
    HeaderMap headers;
    NameMap suppliers;
    ImportResult result;
};

SupplierRowImporter::SupplierRowImporter(Session& session, const HeaderMap& headers)
    : d(std::make_unique<Impl>(Impl { session, headers }))
{
    if (!headers.contains(K_NAME)) throw ImportError(QStringLiteral("Missing required column: Name"));
    d->suppliers = load_name_map(session, "SELECT id, name FROM suppliers ORDER BY id");
}

SupplierRowImporter::~SupplierRowImporter() = default;

void SupplierRowImporter::add_row(const SheetRow& row)
{
    if (row.number < 2) return;
    const auto cell = [&](const QString& key) -> const CellValue& { return _get_cell(row, d->headers, key); };
    const std::optional<QString> name = _key_text(cell(K_NAME));
    if (!name) return;
    try {
        for (int i = 0; i < 5; ++i)
            check_length(cell(SUPPLIER_HEADERS.at(i).toLower()), SUPPLIER_HEADERS.at(i));
    } catch (const RowRefusal& refusal) {
        d->result.errors << QStringLiteral("Row %1: ").arg(row.number) + refusal.message;
        return;
    }
    const QVariant contact = text_or_null(optional_text(cell(K_CONTACT)));
    const QVariant phone = text_or_null(optional_text(cell(K_PHONE)));
    const QVariant email = text_or_null(optional_text(cell(K_EMAIL)));
    const QVariant address = text_or_null(optional_text(cell(K_ADDRESS)));
    const bool active = _parse_bool(cell(K_ACTIVE), true);
    const QString key = name->toLower();
    // A refused row is undone to its savepoint, and the import goes on (see ProductRowImporter::add_row).
    Session::Savepoint row_writes = d->s.savepoint();
    try {
        const auto it = d->suppliers.constFind(key);
        if (it != d->suppliers.cend()) {
            d->s.update("suppliers", *it,
                { { "name", *name }, { "contact_person", contact }, { "phone", phone }, { "email", email },
                    { "address", address }, { "is_active", active } });
            ++d->result.updated;
        } else {
            const qint64 id = d->s.insert("suppliers",
                { { "name", *name }, { "contact_person", contact }, { "phone", phone }, { "email", email },
                    { "address", address }, { "is_active", active } });
            d->suppliers.insert(key, id);
            ++d->result.created;
        }
        row_writes.release();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (is_unique_refusal(message) || is_database_failure(message)) throw_save_failure(message);
        d->result.errors << QStringLiteral("Row %1: ").arg(row.number) + message;
    }
}

const ImportResult& SupplierRowImporter::result() const
{
    return d->result;
}

} // namespace pos
