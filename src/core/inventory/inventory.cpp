/*
 * Reads and writes the product catalogue: categories, units, products with their volume price
 * tiers, and manual stock changes. An edit starts from load_product_for_edit, whose Product feeds
 * editable_fields and later returns to update_product as the state to compare against. Product
 * writes check SKU and name before opening a session, then write the products row, its tiers and
 * the commit in that order. The other writes commit their own session too, except the stock
 * adjustment, which hands its statements to run_unit_of_work.
 */
#include "core/inventory/inventory.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/db/unit_of_work.h"
#include "core/error.h"

#include <algorithm>

namespace pos {

const QString MANUAL_ADJUSTMENT_NOTE = QStringLiteral("manual adjustment");

namespace {

// Only adds rows and does not commit: the caller removes old tiers first and commits afterwards,
// so that the product and its tiers are stored together.
void insert_tiers(Session& s, qint64 product_id, const std::vector<TierInput>& tiers)
{
    for (const TierInput& t : tiers)
        s.insert("volume_pricing_tiers",
            { { "product_id", product_id }, { "min_qty", t.min_qty }, { "unit_price", t.unit_price } });
}

QVariant flag(bool b)
{
    // Both branches are int, so the QVariant holds the number 1 or 0 rather than a bool, the same
    // form deactivate_product writes.
    return b ? 1 : 0;
}

} // namespace

std::vector<Category> list_categories()
{
    Session s = get_session();
    std::vector<Category> out;
    // The id settles the order of categories that share a name, so the list does not shuffle
    // between reads.
    Query q = s.query(QStringLiteral("SELECT * FROM categories ORDER BY name, id"));
    while (q.next())
        out.push_back(category_from_row(q));
    return out;
}

std::vector<Unit> list_units()
{
    Session s = get_session();
    std::vector<Unit> out;
    Query q = s.query(QStringLiteral("SELECT * FROM units ORDER BY name, id"));
    while (q.next())
        out.push_back(unit_from_row(q));
    return out;
}

ProductPickLists load_product_pick_lists()
{
    ProductPickLists lists;
    Session s = get_session();
    {
        Query q = s.query(QStringLiteral("SELECT * FROM categories ORDER BY id"));
        while (q.next())
            lists.categories.push_back(category_from_row(q));
    }
    {
        Query q = s.query(QStringLiteral("SELECT * FROM suppliers ORDER BY id"));
        while (q.next()) {
            Supplier sup = supplier_from_row(q);
            // Tested on the converted record rather than in the SQL, so supplier_from_row alone
            // decides what counts as active.
            if (sup.is_active) lists.suppliers.push_back(std::move(sup));
        }
    }
    {
        Query q = s.query(QStringLiteral("SELECT * FROM units ORDER BY name, id"));
        while (q.next())
            lists.units.push_back(unit_from_row(q));
    }
    // Each query above sits in a block of its own and is gone before the session closes here.
    s.close();
    return lists;
}

std::optional<Product> load_product_for_edit(qint64 id)
{
    Session s = get_session();
    return load_product(s, id);
}

ProductData editable_fields(const Product& p)
{
    // Filled by position, so the order must follow ProductData's declaration. Two neighbours of
    // one type, such as cost_price and sale_price, would swap without a compile error.
    return { p.sku, p.barcode, p.name, p.category_id, p.preferred_supplier_id, p.unit_id, p.cost_price,
        p.sale_price, p.tax_rate, p.discount_percent, p.reorder_level, p.image_path, p.is_active,
        p.sell_by_amount };
}

namespace {

void require_sku_and_name(const ProductData& f)
{
    // Trimming serves the test only: "   " is refused, while " A1 " passes and is stored with its
    // spaces.
    if (f.sku.trimmed().isEmpty() || f.name.trimmed().isEmpty())
        throw InputError(QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."));
}

} // namespace

qint64 insert_product(const ProductData& f, const std::vector<TierInput>& tiers)
{
    require_sku_and_name(f);
    Session s = get_session();
    const qint64 id = s.insert("products",
        { { "sku", f.sku }, { "barcode", opt(f.barcode) }, { "name", f.name },
            { "category_id", opt(f.category_id) }, { "preferred_supplier_id", opt(f.preferred_supplier_id) },
            { "unit_id", opt(f.unit_id) }, { "cost_price", f.cost_price }, { "sale_price", f.sale_price },
            { "tax_rate", f.tax_rate }, { "discount_percent", f.discount_percent }, { "stock_qty", 0.0 },
            { "reorder_level", f.reorder_level }, { "image_path", opt(f.image_path) },
            { "is_active", flag(f.is_active) }, { "sell_by_amount", flag(f.sell_by_amount) } });
    // The tiers need the new product's id, so the product row has to be inserted first.
    insert_tiers(s, id, tiers);
    s.commit();
    return id;
}

const QString PRODUCT_CHANGED_TITLE = QStringLiteral("Product Changed");
const QString PRODUCT_CHANGED_TEXT
    = QStringLiteral("This product was changed on another till while you were editing it, so your changes "
                     "were not saved. Open it again to see its current details.");

namespace {

// Pairs sort by quantity, then price: (10, 4.5), (10, 4.0) and the same two reversed both become
// (10, 4.0), (10, 4.5), so the comparison sees equal lists.
std::vector<std::pair<double, double>> sorted_tiers(const Product& p)
{
    std::vector<std::pair<double, double>> out;
    for (const VolumePricingTier& t : p.volume_tiers)
        out.emplace_back(t.min_qty, t.unit_price);
    // Tiers of one minimum quantity come back in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

// Both are reads of the database, so equal values read back bit for bit alike.
bool same_editable_fields(const Product& a, const Product& b)
{
    return editable_fields(a) == editable_fields(b) && sorted_tiers(a) == sorted_tiers(b);
}

} // namespace

void update_product(
    qint64 id, const ProductData& f, const std::vector<TierInput>& tiers, const Product* as_loaded)
{
    require_sku_and_name(f);
    Session s = get_session();
    // Without as_loaded the comparison is skipped and this write replaces whatever is stored.
    if (as_loaded) {
        // A write that changes nothing takes the row's write lock (on pos.db the file's) first, so no other
        // till can change the product between this comparison and the commit.
        if (s.exec(QStringLiteral("UPDATE products SET sku = sku WHERE id = ?"), { id }) == 0)
            throw Error(QStringLiteral("the product no longer exists"));
        // Read after the lock is taken and in the same session; a read before it could miss a
        // change committed in between.
        const std::optional<Product> now = load_product(s, id);
        if (!now) throw Error(QStringLiteral("the product no longer exists"));
        if (!same_editable_fields(*now, *as_loaded))
            throw InputError(PRODUCT_CHANGED_TITLE, PRODUCT_CHANGED_TEXT);
    }
    const int changed = s.update("products", id,
        { { "sku", f.sku }, { "barcode", opt(f.barcode) }, { "name", f.name },
            { "category_id", opt(f.category_id) }, { "preferred_supplier_id", opt(f.preferred_supplier_id) },
            { "unit_id", opt(f.unit_id) }, { "cost_price", f.cost_price }, { "sale_price", f.sale_price },
            { "tax_rate", f.tax_rate }, { "discount_percent", f.discount_percent },
            { "reorder_level", f.reorder_level }, { "image_path", opt(f.image_path) },
            { "is_active", flag(f.is_active) }, { "sell_by_amount", flag(f.sell_by_amount) } });
    // The first check for a missing product when as_loaded is null. It relies on the count being
    // of rows matched, not of rows whose values differ, or saving an unchanged product would end
    // here.
    if (changed == 0) throw Error(QStringLiteral("the product no longer exists"));
    // Must come before the insert, or it would remove the new tiers as well. With tiers at 10 and
    // 50 stored and only 20 given, just 20 remains; an empty list leaves none.
    s.exec(QStringLiteral("DELETE FROM volume_pricing_tiers WHERE product_id = ?"), { id });
    insert_tiers(s, id, tiers);
    s.commit();
}

void deactivate_product(qint64 id)
{
    Session s = get_session();
    // The row and its tiers stay, so the product still counts as a user of its unit in
    // delete_unit_if_unused.
    s.update("products", id, { { "is_active", 0 } });
    s.commit();
}

void adjust_product_stock(qint64 product_id, double change, const QString& reason)
{
    run_unit_of_work([&](Session& s) {
        // The database adds to the value it holds at that moment, so a sale made meanwhile is
        // kept: with 12 in stock, a sale of 2 and a change of -3 leave 7. A NULL stock counts as
        // 0.
        const int changed = s.exec(
            QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) + ? WHERE id = ?"),
            { change, product_id });
        // Thrown before the ledger insert, so a missing product gets no ledger row.
        if (changed == 0) throw Error(QStringLiteral("the product no longer exists"));
        s.insert("inventory_ledger",
            { { "product_id", product_id }, { "change_qty", change },
                { "reason", QStringLiteral("adjustment") }, { "reference_id", QVariant() },
                { "notes", reason.isEmpty() ? MANUAL_ADJUSTMENT_NOTE : reason } });
    });
}

qint64 insert_category(const QString& name)
{
    Session s = get_session();
    const qint64 id = s.insert("categories", { { "name", name } });
    // The id is returned only once this succeeds, so a caller does not receive the id of a
    // category that was not stored.
    s.commit();
    return id;
}

void rename_category(qint64 id, const QString& name)
{
    Session s = get_session();
    s.update("categories", id, { { "name", name } });
    s.commit();
}

qint64 insert_unit(const QString& name, const QString& code)
{
    Session s = get_session();
    const qint64 id = s.insert("units", { { "name", name }, { "code", opt_text(code) } });
    s.commit();
    return id;
}

void update_unit(qint64 id, const QString& name, const QString& code)
{
    Session s = get_session();
    s.update("units", id, { { "name", name }, { "code", opt_text(code) } });
    s.commit();
}

int count_unit_products(qint64 unit_id)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE unit_id = ?"), { unit_id }).toInt();
}

int delete_unit_if_unused(qint64 unit_id)
{
    Session s = get_session();
    const int in_use
        = s.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE unit_id = ?"), { unit_id }).toInt();
    // Nothing has been written yet, so leaving without a commit is fine: with 3 products on the
    // unit it stays and 3 is returned.
    if (in_use > 0) return in_use;
    s.exec(QStringLiteral("DELETE FROM units WHERE id = ?"), { unit_id });
    s.commit();
    return 0;
}

} // namespace pos
