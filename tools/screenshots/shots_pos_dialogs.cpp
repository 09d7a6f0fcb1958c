// The sale screen's dialogs: split payment and held sales.
#include "registry.h"

#include "core/database.h"
#include "core/held_sales.h"
#include "core/loaders.h"
#include "ui/hold_sale_dialog.h"
#include "ui/split_payment_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>

using namespace pos;

namespace {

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
    held = true;
    hold_cart(demo.cashier.id, QStringLiteral("Mrs. Khan — back in 10 min"), 0.0,
        demo_cart(demo, { { 0, 2 }, { 3, 1 }, { 5, 4 } }));
    hold_cart(demo.admin.id, QString(), 5.0, demo_cart(demo, { { 1, 1 } }));
    hold_cart(demo.cashier.id, QStringLiteral("Table 4"), 0.0, demo_cart(demo, { { 2, 1 }, { 4, 2 } }));
}

const shots::Registration registration {
    { QStringLiteral("split_payment_dialog"), { 480, 420 },
        [](const shots::DemoData&) -> QWidget* { return new ui::SplitPaymentDialog(nullptr, 284.31); },
        [](QWidget* w, const shots::DemoData&) {
            auto* d = static_cast<ui::SplitPaymentDialog*>(w);
            d->amount_box(0)->setValue(100);
            d->add_button()->click();
            d->method_box(1)->setCurrentText(QStringLiteral("card"));
            d->amount_box(1)->setValue(200);
        } },
    { QStringLiteral("split_payment_dialog_short"), { 480, 420 },
        [](const shots::DemoData&) -> QWidget* { return new ui::SplitPaymentDialog(nullptr, 1250000.5); } },
    { QStringLiteral("held_sales_dialog"), { 600, 400 },
        [](const shots::DemoData& demo) -> QWidget* {
            hold_demo_carts(demo);
            return new ui::ResumeSaleDialog(nullptr);
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::ResumeSaleDialog*>(w)->table()->selectRow(1);
        } },
};

} // namespace
