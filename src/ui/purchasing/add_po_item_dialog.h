#pragma once

#include "core/purchasing/purchase_orders.h"
#include "ui/purchasing/product_pick_list.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace pos::ui {

// "Add Line Item": an active product (picked from a list that typing narrows), the quantity ordered and the
// unit cost, which follows the chosen product's cost price. Nothing is validated: a quantity of 0 is
// accepted. Reads the active products when built.
class AddPOItemDialog : public QDialog {
public:
    explicit AddPOItemDialog(QWidget* parent);

    bool has_products() const { return !product_->empty(); }
    NewPoLine get_data() const; // product_id, product_name, qty_ordered, unit_cost

    QComboBox* product_box() const { return product_->box(); }
    ProductPickList* product_pick_list() const { return product_; }
    QDoubleSpinBox* qty_box() const { return qty_; }
    QDoubleSpinBox* cost_box() const { return cost_; }

private:
    ProductPickList* product_;
    QDoubleSpinBox* qty_;
    QDoubleSpinBox* cost_;
};

} // namespace pos::ui
