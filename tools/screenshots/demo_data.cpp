/*
 * Builds the demo shop that the screenshots show. Two constant tables drive it: each product finds
 * its category by name, may get a painted PNG, and becomes a products row with its ledger and tier
 * rows. The ids collected on the way are returned in DemoData. The users Admin and Cashier and the
 * units kg and pc are looked up, not created, so they must exist first. The two extra users are
 * saved through sessions of their own; the rest goes through one session, committed at the end.
 */
#include "demo_data.h"

#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

namespace pos::shots {

namespace {

// The fields with defaults come last, so a row can stop early. Setting a later one means spelling
// out those before it: Mango Nectar ends in 22, 6, 0, 10 for stock, reorder, tax and discount.
struct DemoProduct {
    const char* name;
    // Must equal a name in CATEGORIES exactly. The lookup of an unknown name would yield category
    // id 0 and an invalid colour.
    const char* category;
    double price;
    double cost;
    double stock;
    double reorder = 5;
    double tax = 0;
    double discount = 0;
    // Pairs of minimum quantity and unit price. With { 6, 110 } on an item priced at 120, the tier
    // row stores 110 as the unit price from a quantity of 6.
    std::vector<std::pair<double, double>> tiers = {};
    // Selects the unit kg instead of pc and sets sell_by_amount.
    bool loose = false;
};

struct DemoCategory {
    const char* name;
    const char* colour; // picture background of its products
};

// The order here becomes the order of DemoData::category_ids.
const std::vector<DemoCategory> CATEGORIES = {
    { "Beverages", "#2563eb" },
    { "Bakery", "#d97706" },
    { "Dairy", "#0891b2" },
    { "Fruit & Vegetables", "#16a34a" },
    { "Snacks", "#db2777" },
    { "Household", "#7c3aed" },
};

// Position matters: it sets the SKU, the barcode, the picture's file name and which rows go
// without a picture. seed_demo_purchasing also picks products by position, so append new rows
// rather than inserting them in the middle.
const std::vector<DemoProduct> PRODUCTS = {
    { "Mineral Water 1.5L", "Beverages", 120, 80, 240, 24, 0, 0, { { 6, 110 }, { 12, 100 } } },
    { "Orange Juice 1L", "Beverages", 450, 320, 36, 6 },
    { "Cola 330ml Can", "Beverages", 150, 95, 180, 24, 0, 0, { { 24, 135 } } },
    { "Green Tea 25 Bags", "Beverages", 380, 250, 3, 6 },
    { "Ground Coffee 250g", "Beverages", 1250, 900, 14, 4, 5 },
    { "Mango Nectar 1L", "Beverages", 420, 300, 22, 6, 0, 10 },
    { "White Bread Loaf", "Bakery", 180, 120, 30, 10 },
    { "Whole Wheat Bread", "Bakery", 220, 150, 2, 8 },
    { "Butter Croissant", "Bakery", 160, 90, 40, 10 },
    { "Chocolate Muffin", "Bakery", 190, 110, 25, 8, 0, 15 },
    { "Rusk Biscuits 200g", "Bakery", 240, 160, 45, 10 },
    { "Fresh Milk 1L", "Dairy", 280, 220, 60, 20, 0, 0, { { 10, 265 } } },
    { "Plain Yogurt 500g", "Dairy", 260, 190, 18, 10 },
    { "Cheddar Cheese 200g", "Dairy", 890, 650, 9, 5, 5 },
    { "Salted Butter 200g", "Dairy", 720, 560, 4, 6 },
    { "Eggs (Dozen)", "Dairy", 420, 330, 50, 12 },
    { "Basmati Rice (loose)", "Fruit & Vegetables", 380, 290, 125.5, 20, 0, 0, {}, true },
    { "Bananas", "Fruit & Vegetables", 160, 100, 80, 20 },
    { "Red Apples", "Fruit & Vegetables", 420, 300, 1, 10 },
    { "Tomatoes", "Fruit & Vegetables", 180, 120, 35, 10 },
    { "Potatoes 5kg Bag", "Fruit & Vegetables", 650, 480, 20, 5 },
    { "Onions 2kg Bag", "Fruit & Vegetables", 390, 280, 28, 5 },
    { "Salted Crisps 150g", "Snacks", 210, 140, 70, 15, 0, 0, { { 5, 195 } } },
    { "Milk Chocolate Bar", "Snacks", 250, 170, 90, 20 },
    { "Roasted Peanuts 200g", "Snacks", 320, 220, 12, 10 },
    { "Butter Cookies Tin", "Snacks", 1450, 1050, 6, 3, 0, 20 },
    { "Popcorn Kernels 500g", "Snacks", 340, 230, 0, 5 },
    { "Trail Mix 250g", "Snacks", 560, 400, 16, 5 },
    { "Dish Soap 500ml", "Household", 310, 210, 40, 10, 16 },
    { "Laundry Powder 1kg", "Household", 690, 500, 24, 6, 16 },
    { "Paper Towels 2 Rolls", "Household", 450, 320, 30, 8, 16 },
    { "Trash Bags 30 Pack", "Household", 380, 260, 5, 6, 16 },
    { "AA Batteries 4 Pack", "Household", 520, 360, 42, 10, 16, 0, { { 3, 480 } } },
    { "Hand Soap 250ml", "Household", 260, 170, 33, 8, 16 },
    { "Matches 10 Boxes", "Household", 120, 70, 60, 10 },
    { "Light Bulb 9W LED", "Household", 480, 330, 18, 6, 16 },
};

// The first letters of the first two words, for the picture.
QString initials(const QString& name)
{
    QString out;
    for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word that starts with punctuation is passed over, so "Eggs (Dozen)" gives just E,
        // while digits count and "Cola 330ml Can" gives C3. Reading at(0) is valid because the
        // split drops empty parts.
        if (!w.at(0).isLetterOrNumber()) continue;
        out += w.at(0).toUpper();
        if (out.size() == 2) break;
    }
    return out;
}

// A square product picture: a rounded tile in the category's colour with the product's initials.
QString paint_picture(const QString& name, const QColor& colour, int index)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the corners outside the rounded tile must stay
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    QLinearGradient g(0, 0, 256, 256);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour.darker(115));
    p.fillPath(tile, g);
    // Keeps an outline off the pale highlight circle. The pen has to be set again before the text,
    // which NoPen would leave undrawn.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(200, 60), 70, 70);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(96);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 8, 240, 240), Qt::AlignCenter, initials(name));
    // Painting has to be finished before the image is written out.
    p.end();

    const QString dir = app_path(QStringLiteral("product_images"));
    QDir().mkpath(dir);
    // The index is padded to two digits, so product 3 gets demo_03.png. Running again in the same
    // folder overwrites the same files.
    const QString path
        = QDir(dir).filePath(QStringLiteral("demo_%1.png").arg(index, 2, 10, QLatin1Char('0')));
    if (!img.save(path, "PNG")) throw std::runtime_error("could not write " + path.toStdString());
    return path;
}

// Returns the user with the lowest id if several share the name, and throws if there is none,
// since the demo data can't be built without them.
User user_named(Session& s, const QString& name)
{
    Query q = s.query(QStringLiteral("SELECT * FROM users WHERE name = ? ORDER BY id LIMIT 1"), { name });
    if (!q.next()) throw std::runtime_error("demo user missing: " + name.toStdString());
    return user_from_row(q);
}

User add_user(const QString& name, const QString& role, const QString& pin)
{
    Session s = get_session();
    User u { 0, name, role, hash_pin(pin), true };
    // The id is 0 until the insert supplies it, and the role grant below needs the real one.
    u.id = s.insert(
        "users", { { "name", name }, { "role", role }, { "pin_hash", u.pin_hash }, { "is_active", 1 } });
    grant_role_template(s, u, role); // commits
    return u;
}

} // namespace

void write_demo_installation(const QString& store_name)
{
    QFile f(app_path(QStringLiteral("installation.ini")));
    // Truncate drops whatever the file held, so the store section is all that remains in it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write installation.ini");
    f.write(QStringLiteral("[store]\nname=%1\n").arg(store_name).toUtf8());
}

DemoData seed_demo_data()
{
    DemoData demo;
    // Each add_user call opens a session and commits in it, so both users are stored before the
    // long session below begins.
    demo.manager = add_user(QStringLiteral("Sara Malik"), QStringLiteral("manager"), QStringLiteral("2468"));
    add_user(QStringLiteral("Omar Farooq"), QStringLiteral("cashier"), QStringLiteral("1357"));

    Session s = get_session();
    demo.admin = user_named(s, QStringLiteral("Admin"));
    demo.cashier = user_named(s, QStringLiteral("Cashier"));

    const qint64 supplier = s.insert("suppliers",
        { { "name", QStringLiteral("Metro Wholesale") }, { "contact_person", QStringLiteral("Bilal Rana") },
            { "phone", QStringLiteral("0300-1234567") }, { "email", QStringLiteral("orders@metro.example") },
            { "is_active", 1 } });
    for (const char* name : { "Ayesha Siddiqui", "Hamza Qureshi", "Nadia Karim" })
        s.insert("customers", { { "name", QString::fromUtf8(name) }, { "is_active", 1 } });

    // Category name to row id and tile colour, filled here so that the product loop needs no query
    // per product.
    QHash<QString, std::pair<qint64, QColor>> categories;
    for (const DemoCategory& c : CATEGORIES) {
        const qint64 id = s.insert("categories", { { "name", QString::fromUtf8(c.name) } });
        categories.insert(QString::fromUtf8(c.name), { id, QColor(QString::fromLatin1(c.colour)) });
        demo.category_ids.push_back(id);
    }
    const qint64 kg = s.scalar(QStringLiteral("SELECT id FROM units WHERE code = 'kg'")).toLongLong();
    const qint64 piece = s.scalar(QStringLiteral("SELECT id FROM units WHERE code = 'pc'")).toLongLong();

    int index = 0;
    for (const DemoProduct& p : PRODUCTS) {
        // Counts from 1, so the first product is DM-001 and the 7th, 14th, 21st, 28th and 35th
        // have no picture.
        ++index;
        const QString name = QString::fromUtf8(p.name);
        const auto [category_id, colour] = categories.value(QString::fromUtf8(p.category));
        // A few products have no picture, so both tile heights show.
        const QVariant image = index % 7 == 0 ? QVariant() : QVariant(paint_picture(name, colour, index));
        // The barcode is 89 followed by eleven padded digits, 13 in all: product 1 gives 1000000 +
        // 7919 = 1007919, hence 8900001007919. The step of 7919 keeps the codes distinct.
        const qint64 id = s.insert("products",
            { { "sku", QStringLiteral("DM-%1").arg(index, 3, 10, QLatin1Char('0')) },
                { "barcode", QStringLiteral("89%1").arg(1000000 + index * 7919, 11, 10, QLatin1Char('0')) },
                { "name", name }, { "category_id", category_id }, { "preferred_supplier_id", supplier },
                { "unit_id", p.loose ? kg : piece }, { "cost_price", p.cost }, { "sale_price", p.price },
                { "tax_rate", p.tax }, { "discount_percent", p.discount }, { "stock_qty", p.stock },
                { "reorder_level", p.reorder }, { "image_path", image }, { "is_active", 1 },
                { "sell_by_amount", p.loose ? 1 : 0 } });
        // Stock only ever moves with a ledger row of the same change.
        if (p.stock != 0.0)
            s.insert("inventory_ledger",
                { { "product_id", id }, { "change_qty", p.stock }, { "reason", QStringLiteral("adjustment") },
                    { "notes", QStringLiteral("opening stock") }, { "created_at", utc_now_db() } });
        for (const auto& [min_qty, price] : p.tiers)
            s.insert("volume_pricing_tiers",
                { { "product_id", id }, { "min_qty", min_qty }, { "unit_price", price } });

        demo.product_ids.push_back(id);
        // The last loose product wins here, while the two lines below keep the first match by
        // testing for an id of 0. With the present table these are the rice, the mango nectar and
        // the mineral water.
        if (p.loose) demo.loose_product_id = id;
        if (p.discount > 0 && !demo.discounted_product_id) demo.discounted_product_id = id;
        if (!p.tiers.empty() && !demo.tiered_product_id) demo.tiered_product_id = id;
        // Stock equal to the reorder level counts as low too. Six products qualify at present,
        // from the green tea (3 against 6) to the trash bags (5 against 6).
        if (p.stock <= p.reorder) demo.low_stock_ids.push_back(id);
    }
    s.commit();
    return demo;
}

} // namespace pos::shots
