#pragma once

#include "core/db/records.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// The catalogue's units of work. Each function opens its own session and commits once; a failure throws
// (DbError with the database's description) and leaves nothing written.

// A volume tier as the product editor hands it over.
struct TierInput {
    double min_qty = 0.0;
    double unit_price = 0.0;
};

// Every category by name, the way the categories list shows them.
std::vector<Category> list_categories();
// Every unit by name.
std::vector<Unit> list_units();

// What the product editor offers, read in one session that is closed before it returns: every category
// by id, the active suppliers by id, every unit by name.
struct ProductPickLists {
    std::vector<Category> categories;
    std::vector<Supplier> suppliers;
    std::vector<Unit> units;
};
ProductPickLists load_product_pick_lists();

// The product with its tiers (ascending minimum quantity), or nothing when it does not exist.
std::optional<Product> load_product_for_edit(qint64 id);

// The 14 fields of a product that the editor sets (named as the columns; absent values are NULL). The
// stock is never among them: only receiving, sales, returns and adjustments change it.
struct ProductData {
    QString sku;
    std::optional<QString> barcode;
    QString name;
    std::optional<qint64> category_id;
    std::optional<qint64> preferred_supplier_id;
    std::optional<qint64> unit_id;
    double cost_price = 0.0;
    double sale_price = 0.0;
    double tax_rate = 0.0;
    double discount_percent = 0.0;
    double reorder_level = 0.0;
    std::optional<QString> image_path;
    bool is_active = true;
    bool sell_by_amount = false;

    bool operator==(const ProductData&) const = default;
};

// The editable fields of a stored product, as the editor starts from them.
ProductData editable_fields(const Product& p);

// A new product with the fields of `fields` (stock 0, no ledger row) and its tiers in list order.
// Returns the new id. A product without SKU or name is refused (an empty SKU would break the import's
// matching and the sticker code): InputError("Missing Data", "SKU and Name are required.").
qint64 insert_product(const ProductData& fields, const std::vector<TierInput>& tiers);
// Overwrites the 14 editable fields (the stock stays) and replaces every tier of the product; refuses a
// missing SKU or name as insert_product does. Given the product as the editor loaded it, it first locks
// the row and compares: when another till (or another copy of the program) has changed the editable
// fields or the tiers since, nothing is written and InputError PRODUCT_CHANGED_TITLE /
// PRODUCT_CHANGED_TEXT is thrown, so that neither edit is silently lost. The stock is not compared:
// sales move it all day and the editor never writes it.
void update_product(qint64 id, const ProductData& fields, const std::vector<TierInput>& tiers,
    const Product* as_loaded = nullptr);
extern const QString PRODUCT_CHANGED_TITLE;
extern const QString PRODUCT_CHANGED_TEXT;
void deactivate_product(qint64 id);

// Adds the signed change to the stock and writes its "adjustment" ledger row in the same commit; the
// notes are the reason as typed, or "manual adjustment" when it is empty.
void adjust_product_stock(qint64 product_id, double change, const QString& reason);
extern const QString MANUAL_ADJUSTMENT_NOTE;

qint64 insert_category(const QString& name);
void rename_category(qint64 id, const QString& name);

// An empty code is stored as NULL.
qint64 insert_unit(const QString& name, const QString& code);
void update_unit(qint64 id, const QString& name, const QString& code);
// The number of products (active or not) whose unit this is.
int count_unit_products(qint64 unit_id);
// Deletes the unit when no product uses it; returns the number of products using it (0: deleted).
int delete_unit_if_unused(qint64 unit_id);

} // namespace pos
