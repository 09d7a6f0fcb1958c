// The sale screen's dialogs: split payment, receipt preview and held sales.
#include "registry.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/held_sales.h"
#include "core/sales/receipt.h"
#include "ui/sale/hold_sale_dialog.h"
#include "ui/sale/receipt_preview_dialog.h"
#include "ui/sale/split_payment_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>

using namespace pos;

namespace {

// Turns pairs of product index and quantity into cart lines, so { 5, 4 } means four of the sixth
// product. An index out of range or a product that does not load is skipped, so the cart can come
// back shorter than the picks, or empty.
std::vector<CartLine> demo_cart(
    const shots::DemoData& demo, std::initializer_list<std::pair<size_t, double>> picks)
{
    std::vector<CartLine> lines;
    Session s = get_session();
    for (const auto& [index, qty] : picks) {
        if (index >= demo.product_ids.size()) continue;
        if (auto p = load_product(s, demo.product_ids[index])) lines.emplace_back(*p, qty);
    }
    return lines;
}

// Held once per run: each look renders the same list.
void hold_demo_carts(const shots::DemoData& demo)
{
    static bool held = false;
    if (held) return;
    // Set before the carts are held, so the later call for the other look leaves at the check
    // above and the list keeps three entries.
    held = true;
    hold_cart(demo.cashier.id, QStringLiteral("Mrs. Khan — back in 10 min"), 0.0,
        demo_cart(demo, { { 0, 2 }, { 3, 1 }, { 5, 4 } }));
    hold_cart(demo.admin.id, QString(), 5.0, demo_cart(demo, { { 1, 1 } }));
    hold_cart(demo.cashier.id, QStringLiteral("Table 4"), 0.0, demo_cart(demo, { { 2, 1 }, { 4, 2 } }));
}

// A receipt composed as checkout composes it: a tiered line, a discounted one and a loose one, paid in two
// tenders.
QWidget* demo_receipt_preview(const shots::DemoData& demo)
{
    std::vector<CartLine> lines;
    Session s = get_session();
    // Two plain lines first, as the sale screen would have them (one line per product).
    for (qint64 id : demo.product_ids) {
        // Stops at two plain lines. The quantity comes from the lines collected so far, giving 1
        // for the first and 2 for the second.
        if (lines.size() == 2) break;
        // These three products get their own lines below, so taking them here as well would put a
        // product on the receipt twice.
        if (id == demo.tiered_product_id || id == demo.discounted_product_id || id == demo.loose_product_id)
            continue;
        if (auto p = load_product(s, id)) lines.emplace_back(*p, double(lines.size() + 1));
    }
    for (qint64 id : { demo.tiered_product_id, demo.discounted_product_id })
        if (auto p = load_product(s, id)) lines.emplace_back(*p, 6);
    if (auto p = load_product(s, demo.loose_product_id)) lines.emplace_back(*p, 0.741);
    s.close();
    const Totals totals = _compute_totals(lines, 0.0);
    const ReceiptContext ctx
        = load_receipt_context(lines, totals, demo.cashier.name, QStringLiteral("Walk-in Customer"));
    // The card amount is worked out so that the tenders exceed the total by exactly 20, the change
    // passed to both builders below. For a total of 500 that is 100 in cash and 420 by card, 520
    // together. The total must stay above 80, or the card amount would not be positive.
    const std::vector<PaymentPair> payments { { QStringLiteral("cash"), 100.0 },
        { QStringLiteral("card"), totals.total_payable - 100.0 + 20.0 } };
    // A fixed number rather than one taken from the clock, so this part of the picture is the same
    // in every run.
    const QString invoice = QStringLiteral("INV-20240131154502");
    // The text and HTML versions are built from the same arguments and have to stay that way,
    // since one dialog presents both.
    return new ui::ReceiptPreviewDialog(nullptr,
        _build_receipt_text(ctx, invoice, totals.total_payable, payments, 20.0),
        _build_receipt_html(ctx, invoice, totals.total_payable, payments, 20.0));
}

const shots::Registration registration {
    { QStringLiteral("split_payment_dialog"), { 480, 420 },
        [](const shots::DemoData&) -> QWidget* { return new ui::SplitPaymentDialog(nullptr, 284.31); },
        [](QWidget* w, const shots::DemoData&) {
            auto* d = static_cast<ui::SplitPaymentDialog*>(w);
            // The second row exists only after the add button is clicked, so its boxes can be
            // filled only then. The tenders come to 300 against 284.31 due, which is 15.69 too
            // much.
            d->amount_box(0)->setValue(100);
            d->add_button()->click();
            d->method_box(1)->setCurrentText(QStringLiteral("card"));
            d->amount_box(1)->setValue(200);
        } },
    { QStringLiteral("split_payment_dialog_short"), { 480, 420 },
        [](const shots::DemoData&) -> QWidget* { return new ui::SplitPaymentDialog(nullptr, 1250000.5); } },
    { QStringLiteral("receipt_preview_dialog"), { 420, 520 }, demo_receipt_preview },
    { QStringLiteral("held_sales_dialog"), { 600, 400 },
        [](const shots::DemoData& demo) -> QWidget* {
            // The carts have to be in the database before the dialog that lists them is created.
            hold_demo_carts(demo);
            return new ui::ResumeSaleDialog(nullptr);
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::ResumeSaleDialog*>(w)->table()->selectRow(1);
        } },
};

} // namespace
