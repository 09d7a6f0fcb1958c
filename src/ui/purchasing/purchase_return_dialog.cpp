/*
 * Builds the form for one purchase return and turns its inputs into a NewPurchaseReturn. The
 * constructor reads the suppliers, fills the widgets and ties the cost box to the product list.
 * Nothing is stored here: the caller runs the dialog and then asks get_data() for the result.
 * Supplier ids travel as the combo box's item data, so get_data() needs no lookup by name.
 */
#include "ui/purchasing/purchase_return_dialog.h"

#include "core/app/currency.h"
#include "core/purchasing/suppliers.h"
#include "ui/common/number_box.h"
#include "ui/purchasing/product_pick_list.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pos::ui {

CreatePurchaseReturnDialog::CreatePurchaseReturnDialog(QWidget* parent)
    : QDialog(parent)
    , suppliers_(list_active_suppliers_by_name())
{
    setWindowTitle(QStringLiteral("Return Stock to Supplier"));
    setModal(true);
    resize(420, 320);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    supplier_ = new QComboBox(this);
    for (const Supplier& s : suppliers_)
        supplier_->addItem(s.name, s.id);
    product_ = new ProductPickList(this);
    qty_ = new QDoubleSpinBox(this);
    use_plain_numbers(qty_);
    qty_->setRange(0, 1000000);
    qty_->setDecimals(2);
    qty_->setValue(1.0);
    cost_ = new QDoubleSpinBox(this);
    use_plain_numbers(cost_);
    // The range is set before a price can reach the box: with Qt's default maximum of 99.99, a
    // cost of 250 would be cut to 99.99.
    cost_->setRange(0, 1000000);
    cost_->setDecimals(2);
    cost_->setPrefix(get_currency_symbol());
    reason_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Supplier"), supplier_);
    form->addRow(QStringLiteral("Product"), product_);
    form->addRow(QStringLiteral("Quantity"), qty_);
    form->addRow(QStringLiteral("Unit Cost"), cost_);
    form->addRow(QStringLiteral("Reason"), reason_);

    product_->follow_cost(cost_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

NewPurchaseReturn CreatePurchaseReturnDialog::get_data() const
{
    NewPurchaseReturn ret;
    // With no supplier listed, currentData() is an invalid QVariant and converts to 0, the same
    // value an unchosen product gets below.
    ret.supplier_id = supplier_->currentData().toLongLong();
    const ProductListRow* product = product_->current();
    ret.product_id = product ? product->id : 0;
    ret.qty = qty_->value();
    ret.unit_cost = cost_->value();
    ret.reason = reason_->text().trimmed();
    return ret;
}

} // namespace pos::ui
