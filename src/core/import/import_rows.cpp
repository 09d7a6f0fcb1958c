#include "core/import/import_rows.h"

#include "core/db/database.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace pos {

const QStringList PRODUCT_HEADERS = { QStringLiteral("SKU"), QStringLiteral("Barcode"), QStringLiteral("Name"),
    QStringLiteral("Category"), QStringLiteral("Supplier"), QStringLiteral("Unit"), QStringLiteral("Cost Price"),
    QStringLiteral("Sale Price"), QStringLiteral("Tax Rate (%)"), QStringLiteral("Discount (%)"),
    QStringLiteral("Reorder Level"), QStringLiteral("Active (Yes/No)"), QStringLiteral("Sold By Amount (Yes/No)") };

const QStringList SUPPLIER_HEADERS = { QStringLiteral("Name"), QStringLiteral("Contact Person"),
    QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("Address"), QStringLiteral("Active (Yes/No)") };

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
const QString K_CONTACT = QStringLiteral("contact person");
const QString K_PHONE = QStringLiteral("phone");
const QString K_EMAIL = QStringLiteral("email");
const QString K_ADDRESS = QStringLiteral("address");

bool is_unique_refusal(const QString& message) { return message.contains(QLatin1String("UNIQUE constraint failed")); }

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent; blanks around.
bool parse_decimal(QStringView text, double& out)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 300) return false;
    char buf[304];
    qsizetype n = 0, i = 0;
    auto at = [&](qsizetype k) { return k < text.size() ? text[k].unicode() : char16_t(0); };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (at(i) == u'+' || at(i) == u'-') {
        if (at(i) == u'-') buf[n++] = '-';
        ++i;
    }
    int int_digits = 0, frac_digits = 0;
    while (digit(at(i))) buf[n++] = char(at(i++)), ++int_digits;
    if (at(i) == u'.') {
        buf[n++] = '.';
        ++i;
        while (digit(at(i))) buf[n++] = char(at(i++)), ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return false;
    if (at(i) == u'e' || at(i) == u'E') {
        buf[n++] = 'e';
        ++i;
        if (at(i) == u'+' || at(i) == u'-') buf[n++] = char(at(i++));
        if (!digit(at(i))) return false;
        while (digit(at(i))) buf[n++] = char(at(i++));
    }
    if (i != text.size()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    if (ec != std::errc() || end != buf + n || !std::isfinite(v)) return false;
    out = v;
    return true;
}

QVariant id_or_null(const std::optional<qint64>& id) { return id ? QVariant(*id) : QVariant(); }
QVariant text_or_null(const std::optional<QString>& t) { return t ? QVariant(*t) : QVariant(); }

// The trimmed text of a cell; std::nullopt when that is empty.
std::optional<QString> optional_text(const CellValue& cell)
{
    QString t = cell.to_text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

using NameMap = QHash<QString, qint64>;

NameMap load_name_map(Session& s, const char* sql)
{
    NameMap map;
    Query q = s.query(QString::fromLatin1(sql));
    while (q.next()) map.insert(q.value(1).toString().toLower(), q.value(0).toLongLong());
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
        if (it == map.end() || c.column > *it) map.insert(key, c.column);
    }
    return map;
}

const CellValue& _get_cell(const SheetRow& row, const HeaderMap& headers, const QString& key)
{
    static const CellValue empty;
    const auto it = headers.constFind(key);
    if (it == headers.cend()) return empty;
    return row.cell(*it);
}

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

bool _parse_bool(const CellValue& cell, bool default_value)
{
    if (cell.is_empty()) return default_value;
    if (cell.kind == CellValue::Kind::Boolean) return cell.boolean;
    const QString t = cell.to_text().trimmed().toLower();
    if (t.isEmpty()) return default_value;
    return t == QLatin1String("yes") || t == QLatin1String("y") || t == QLatin1String("true")
        || t == QLatin1String("1");
}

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

    // Finds or creates a category, supplier or unit by name; records what it added for a row's undo.
    std::optional<qint64> lookup(const CellValue& cell, NameMap& map, const char* table,
        std::vector<std::pair<NameMap*, QString>>& added)
    {
        const std::optional<QString> name = _key_text(cell);
        if (!name) return std::nullopt;
        const QString key = name->toLower();
        const auto it = map.constFind(key);
        if (it != map.cend()) return *it;
        qint64 id = 0;
        if (qstrcmp(table, "suppliers") == 0)
            id = s.insert("suppliers", { { "name", *name }, { "is_active", true } });
        else
            id = s.insert(table, { { "name", *name } });
        map.insert(key, id);
        added.emplace_back(&map, key);
        return id;
    }

    void write_row(const SheetRow& row, const QString& sku, const QString& name,
        std::vector<std::pair<NameMap*, QString>>& added)
    {
        const auto cell = [&](const QString& key) -> const CellValue& { return _get_cell(row, headers, key); };
        const std::optional<qint64> category_id = lookup(cell(K_CATEGORY), categories, "categories", added);
        const std::optional<qint64> supplier_id = lookup(cell(K_SUPPLIER), suppliers, "suppliers", added);
        const std::optional<qint64> unit_id = lookup(cell(K_UNIT), units, "units", added);
        const std::optional<QString> barcode = optional_text(cell(K_BARCODE));
        const double cost = _parse_float(cell(K_COST));
        const double sale = _parse_float(cell(K_SALE));
        const double tax = _parse_float(cell(K_TAX));
        const double discount = _parse_float(cell(K_DISCOUNT));
        const double reorder = _parse_float(cell(K_REORDER));
        const bool active = _parse_bool(cell(K_ACTIVE), true);
        const bool sold_by_amount = has_sold_by_amount && _parse_bool(cell(K_SOLD_BY_AMOUNT), false);

        const QVariant existing
            = s.scalar(QStringLiteral("SELECT id FROM products WHERE sku = ?"), { sku });
        if (existing.isValid()) {
            const qint64 id = existing.toLongLong();
            if (has_sold_by_amount)
                s.update("products", id,
                    { { "barcode", text_or_null(barcode) }, { "name", name },
                        { "category_id", id_or_null(category_id) }, { "preferred_supplier_id", id_or_null(supplier_id) },
                        { "unit_id", id_or_null(unit_id) }, { "cost_price", cost }, { "sale_price", sale },
                        { "tax_rate", tax }, { "discount_percent", discount }, { "reorder_level", reorder },
                        { "is_active", active }, { "sell_by_amount", sold_by_amount } });
            else
                s.update("products", id,
                    { { "barcode", text_or_null(barcode) }, { "name", name },
                        { "category_id", id_or_null(category_id) }, { "preferred_supplier_id", id_or_null(supplier_id) },
                        { "unit_id", id_or_null(unit_id) }, { "cost_price", cost }, { "sale_price", sale },
                        { "tax_rate", tax }, { "discount_percent", discount }, { "reorder_level", reorder },
                        { "is_active", active } });
            ++result.updated;
        } else {
            s.insert("products",
                { { "sku", sku }, { "barcode", text_or_null(barcode) }, { "name", name },
                    { "category_id", id_or_null(category_id) }, { "preferred_supplier_id", id_or_null(supplier_id) },
                    { "unit_id", id_or_null(unit_id) }, { "cost_price", cost }, { "sale_price", sale },
                    { "tax_rate", tax }, { "discount_percent", discount }, { "stock_qty", 0.0 },
                    { "reorder_level", reorder }, { "is_active", active }, { "sell_by_amount", sold_by_amount } });
            ++result.created;
        }
    }
};

ProductRowImporter::ProductRowImporter(Session& session, const HeaderMap& headers)
    : d(std::make_unique<Impl>(Impl { session, headers }))
{
    QStringList missing;
    for (const QString& key : { K_SKU, K_NAME, K_COST, K_SALE })
        if (!headers.contains(key)) missing << key;
    if (!missing.isEmpty())
        throw ImportError(QStringLiteral("Missing required column(s): ") + missing.join(QStringLiteral(", ")));
    d->has_sold_by_amount = headers.contains(K_SOLD_BY_AMOUNT);
    d->categories = load_name_map(session, "SELECT id, name FROM categories ORDER BY id");
    d->suppliers = load_name_map(session, "SELECT id, name FROM suppliers ORDER BY id");
    d->units = load_name_map(session, "SELECT id, name FROM units ORDER BY id");
}

ProductRowImporter::~ProductRowImporter() = default;

void ProductRowImporter::add_row(const SheetRow& row)
{
    if (row.number < 2) return;
    const std::optional<QString> sku = _key_text(_get_cell(row, d->headers, K_SKU));
    if (!sku) return;
    const std::optional<QString> name = _key_text(_get_cell(row, d->headers, K_NAME));
    if (!name) {
        d->result.errors << QStringLiteral("Row %1: missing Name, skipped.").arg(row.number);
        return;
    }
    std::vector<std::pair<NameMap*, QString>> added;
    const ImportResult before = d->result;
    try {
        Session::Savepoint sp = d->s.savepoint();
        d->write_row(row, *sku, *name, added);
        sp.release();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (is_unique_refusal(message)) throw_save_failure(message);
        // The savepoint took the row's writes back: forget what it had added to the lookups.
        for (const auto& [map, key] : added) map->remove(key);
        d->result.created = before.created;
        d->result.updated = before.updated;
        d->result.errors << QStringLiteral("Row %1: ").arg(row.number) + message;
    }
}

const ImportResult& ProductRowImporter::result() const { return d->result; }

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
    const QVariant contact = text_or_null(optional_text(cell(K_CONTACT)));
    const QVariant phone = text_or_null(optional_text(cell(K_PHONE)));
    const QVariant email = text_or_null(optional_text(cell(K_EMAIL)));
    const QVariant address = text_or_null(optional_text(cell(K_ADDRESS)));
    const bool active = _parse_bool(cell(K_ACTIVE), true);
    const QString key = name->toLower();
    bool added = false;
    try {
        Session::Savepoint sp = d->s.savepoint();
        const auto it = d->suppliers.constFind(key);
        if (it != d->suppliers.cend()) {
            d->s.update("suppliers", *it,
                { { "name", *name }, { "contact_person", contact }, { "phone", phone }, { "email", email },
                    { "address", address }, { "is_active", active } });
            sp.release();
            ++d->result.updated;
        } else {
            const qint64 id = d->s.insert("suppliers",
                { { "name", *name }, { "contact_person", contact }, { "phone", phone }, { "email", email },
                    { "address", address }, { "is_active", active } });
            d->suppliers.insert(key, id);
            added = true;
            sp.release();
            ++d->result.created;
        }
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (is_unique_refusal(message)) throw_save_failure(message);
        if (added) d->suppliers.remove(key);
        d->result.errors << QStringLiteral("Row %1: ").arg(row.number) + message;
    }
}

const ImportResult& SupplierRowImporter::result() const { return d->result; }

} // namespace pos
