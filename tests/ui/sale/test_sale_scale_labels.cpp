// Labels of weighing scales scanned into the real sale screen: typed into the barcode field and Return,
// as a scanner sends them; what the cart table shows; checkout, receipt and returns of a weighed line.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/returns/sales_returns.h"
#include "core/sales/amount_pricing.h"
#include "core/sales/scale_barcode.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace pos;
using pos::ui::SaleWindow;

namespace {

enum class Layout { Off, Weight, Price, PriceChecked, Prefix28 };

void use_layout(Layout layout)
{
    const bool price = layout == Layout::Price || layout == Layout::PriceChecked;
    test::set_store_settings({ { "scale_enabled", layout != Layout::Off },
        { "scale_prefixes", layout == Layout::Prefix28 ? QStringLiteral("28") : QStringLiteral("20-29") },
        { "scale_value_kind", price ? QStringLiteral("price") : QStringLiteral("weight") },
        { "scale_value_decimals", price ? 2 : 3 },
        { "scale_value_digits", layout == Layout::PriceChecked ? 4 : 5 },
        { "scale_price_check", layout == Layout::PriceChecked } });
}

void scan(SaleWindow& w, const QString& code)
{
    w.barcode_field()->setFocus();
    QTest::keyClicks(w.barcode_field(), code);
    QTest::keyClick(w.barcode_field(), Qt::Key_Return);
}

// "name qty total" per cart line, quantities as the cart table shows them and totals to the cent.
QStringList cart_lines(const SaleWindow& w)
{
    QStringList out;
    for (const CartLine& l : w.cart())
        out << l.product.name + QLatin1Char(' ') + fmt_qty(l.qty) + QLatin1Char(' ')
                + fmt_money_number(l.line_total());
    return out;
}

} // namespace

class TestSaleScaleLabels : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        const qint64 kg = test::unit_id(QStringLiteral("Kilogram"));
        test::add_product({ .name = QStringLiteral("Cheddar"),
            .sku = QStringLiteral("12345"),
            .sale_price = 24,
            .stock_qty = 20,
            .unit_id = kg,
            .sell_by_amount = true });
        // Priced by the label: a tier from 1 kg, a discount and tax, all applied to reach the label's price.
        test::add_product({ .name = QStringLiteral("Salami"),
            .barcode = QStringLiteral("33333"),
            .sale_price = 18.9,
            .tax_rate = 17,
            .discount_percent = 10,
            .unit_id = kg,
            .tiers = { { 1, 17.5 } } });
        test::add_product(
            { .name = QStringLiteral("Ham"), .sku = QStringLiteral("2854321"), .sale_price = 30 });
        test::add_product({ .name = QStringLiteral("Old Brie"),
            .sku = QStringLiteral("44444"),
            .sale_price = 40,
            .is_active = false });
        // A product that carries a whole scale code as its own barcode.
        test::add_product({ .name = QStringLiteral("Gift Box"),
            .barcode = QStringLiteral("2012345015005"),
            .sale_price = 55 });
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
    }

private Q_SLOTS:
    void scanned_labels_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("warning"); // "title: text", or empty

        const auto row = [](const char* name, Layout layout, const char* code, QStringList lines,
                             const QString& warning = {}) {
            QTest::newRow(name) << int(layout) << QString::fromLatin1(code) << lines << warning;
        };
        // A sell-by-amount product: the label's weight is the quantity, no question asked.
        row("weight 5+5, item code as SKU", Layout::Weight, "2012345004573", { "Cheddar 0.457 10.97" });
        row("largest weight", Layout::Weight, "2012345999992", { "Cheddar 99.999 2,399.98" });
        row("price 5+5 through tier, discount and tax", Layout::Price, "2133333012346",
            { "Salami 0.62 12.34" });
        row("price with its check digit", Layout::PriceChecked, "2033333228757", { "Salami 1.56 28.75" });
        row("prefix 28, SKU is prefix and item code", Layout::Prefix28, "2854321015001", { "Ham 1.5 45.00" });
        row("exact barcode wins over the label", Layout::Weight, "2012345015005", { "Gift Box 1 55.00" });
        row("price check digit wrong", Layout::PriceChecked, "2033333428751", {},
            "Invalid Barcode: Invalid barcode: the price check digit does not match.");
        row("check digit wrong", Layout::Weight, "2012345004574", {},
            "Invalid Barcode: Invalid barcode: the check digit does not match.");
        row("weight of 0", Layout::Weight, "2012345000001", {},
            "Invalid Barcode: Invalid barcode: the label's weight is 0.");
        row("unknown item code", Layout::Weight, "2099999004579", {},
            "Not Found: No product matches '99999'.");
        row("inactive product", Layout::Weight, "2044444004574", {},
            "Unavailable: Old Brie is not active for sale.");
        row("prefix not configured", Layout::Prefix28, "2012345004573", {},
            "Not Found: No product matches '2012345004573'.");
        row("scale barcodes off", Layout::Off, "2012345004573", {},
            "Not Found: No product matches '2012345004573'.");
    }
    void scanned_labels()
    {
        QFETCH(int, layout);
        QFETCH(QString, code);
        QFETCH(QStringList, lines);
        QFETCH(QString, warning);
        use_layout(Layout(layout));
        SaleWindow w(admin_);
        w.show();
        scan(w, code);
        QCOMPARE(cart_lines(w), lines);
        QCOMPARE(w.barcode_field()->text(), QString());
        if (warning.isEmpty()) {
            QVERIFY(prompts().calls.empty()); // no sell-by-amount dialog either
            // The cart table shows the label's quantity.
            QCOMPARE(w.totals_panel()->cart_table()->item(0, 1)->text(), fmt_qty(w.cart()[0].qty));
        } else {
            QCOMPARE(int(prompts().calls.size()), 1);
            QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
            QCOMPARE(prompts().last().title + QStringLiteral(": ") + prompts().last().text, warning);
        }
    }

    // Each label is its own pack: two labels are two lines, and a tap on the product's tile neither
    // changes a label's line nor joins it.
    void labels_keep_their_own_lines()
    {
        use_layout(Layout::Price);
        const qint64 ham = test::add_product({ .name = QStringLiteral("Smoked Ham"),
            .sku = QStringLiteral("77777"),
            .sale_price = 10,
            .tiers = { { 2, 8 } } });
        SaleWindow w(admin_);
        w.show();
        scan(w, QStringLiteral("2177777005007")); // 5.00
        scan(w, QStringLiteral("2177777020000")); // 20.00: 2.5 at the tier price
        w.add_product_id_to_cart(ham);
        w.add_product_id_to_cart(ham);
        QCOMPARE(cart_lines(w),
            QStringList({ "Smoked Ham 0.5 5.00", "Smoked Ham 2.5 20.00", "Smoked Ham 2 16.00" }));
        QVERIFY(prompts().calls.empty());
    }

    // A weighed line is sold, printed on the receipt with its weight, and returned gram by gram.
    void weighed_line_is_sold_printed_and_returned()
    {
        use_layout(Layout::Weight);
        Clock::set_fixed(QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)));
        SaleWindow w(admin_);
        w.show();
        scan(w, QStringLiteral("2012345004573"));
        w.set_paid_text(QStringLiteral("20"));
        // The receipt preview is answered Rejected (the queue of dialog answers is empty).
        w.payment_panel()->complete_button()->click();
        QVERIFY(w.cart().empty());

        QFile receipt(app_path(QStringLiteral("receipts/INV-20240506100000.txt")));
        QVERIFY(receipt.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(receipt.readAll());
        QVERIFY2(text.contains(QStringLiteral("0.457")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("10.97")), qPrintable(text));

        Session s = get_session();
        const qint64 sale_id
            = s.scalar("SELECT id FROM sales WHERE invoice_no = 'INV-20240506100000'").toLongLong();
        s.close();
        const LoadedSale sale = load_sale(sale_id).value();
        QCOMPARE(sale.lines.size(), size_t(1));
        QCOMPARE(sale.lines[0].item.qty, 0.457);
        const qint64 item = sale.lines[0].item.id;
        for (const double qty : { 0.4, 0.05, 0.007 }) {
            const ReturnResult r = record_return({ .sale_item_id = item, .qty = qty, .user_id = admin_.id });
            QCOMPARE(int(r.outcome), int(ReturnOutcome::Recorded));
        }
        const ReturnResult more = record_return({ .sale_item_id = item, .qty = 0.001, .user_id = admin_.id });
        QCOMPARE(int(more.outcome), int(ReturnOutcome::AlreadyReturned));
        Clock::set_fixed(std::nullopt);
    }

private:
    User admin_;
};

QTEST_MAIN(TestSaleScaleLabels)
#include "test_sale_scale_labels.moc"
