/*
 * Collects one purchase order line from a product picker and two number boxes and returns it by
 * value. Choosing another product overwrites the unit cost, which can still be edited afterwards.
 * OK accepts without checks, so the caller reads get_data() after acceptance and tests the product
 * id itself.
 */
#include "ui/purchasing/add_po_item_dialog.h"

#include "core/app/currency.h"
#include "ui/common/number_box.h"
#include "ui/purchasing/product_pick_list.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace pos::ui {

AddPOItemDialog::AddPOItemDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Line Item"));
    setModal(true);
    setMinimumWidth(420);
    auto* form = new QFormLayout(this);
    product_ = new ProductPickList(this);
    qty_ = new QDoubleSpinBox(this);
    use_plain_numbers(qty_);
    qty_->setRange(0, 1000000);
    qty_->setDecimals(2);
    qty_->setValue(1.0);
    cost_ = new QDoubleSpinBox(this);
    use_plain_numbers(cost_);
    cost_->setRange(0, 1000000);
    cost_->setDecimals(2);
    cost_->setPrefix(get_currency_symbol());
    form->addRow(QStringLiteral("Product"), product_);
    form->addRow(QStringLiteral("Qty Ordered"), qty_);
    form->addRow(QStringLiteral("Unit Cost"), cost_);

    // Comes after the range and decimals, because it fills in the cost at once and a spin box
    // clamps and rounds to the settings it has then.
    product_->follow_cost(cost_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

NewPoLine AddPOItemDialog::get_data() const
{
    const ProductListRow* p = product_->current();
    // With no product chosen, as after a search without matches, the line has product id 0, which
    // add_line_item() drops.
    if (!p) return {};
    return { p->id, p->name, qty_->value(), cost_->value() };
}

} // namespace pos::ui
