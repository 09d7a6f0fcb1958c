#include "ui/purchasing/add_po_item_dialog.h"

#include "core/app/currency.h"
#include "ui/common/number_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace pos::ui {

AddPOItemDialog::AddPOItemDialog(QWidget* parent)
    : QDialog(parent)
    , products_(list_active_product_choices())
{
    setWindowTitle(QStringLiteral("Add Line Item"));
    setModal(true);
    setMinimumWidth(420);
    auto* form = new QFormLayout(this);
    product_ = new QComboBox(this);
    for (const ProductChoice& p : products_)
        product_->addItem(p.label(), p.id);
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

    auto follow_product = [this](int index) {
        if (index >= 0 && index < int(products_.size())) cost_->setValue(products_[size_t(index)].cost_price);
    };
    connect(product_, &QComboBox::currentIndexChanged, this, follow_product);
    follow_product(product_->currentIndex());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

NewPoLine AddPOItemDialog::get_data() const
{
    const int index = product_->currentIndex();
    if (index < 0 || index >= int(products_.size())) return {};
    const ProductChoice& p = products_[size_t(index)];
    return { p.id, p.name, qty_->value(), cost_->value() };
}

} // namespace pos::ui
