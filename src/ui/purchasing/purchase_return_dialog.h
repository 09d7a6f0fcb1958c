#pragma once

#include "core/db/records.h"
#include "core/purchasing/purchase_returns.h"
#include "ui/purchasing/product_pick_list.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace pos::ui {

// "Return Stock to Supplier": an active supplier, an active product (from a list that typing narrows), the
// quantity, the unit cost (which follows the chosen product's cost price) and a reason. OK performs no check.
// Reads its lists when built.
class CreatePurchaseReturnDialog : public QDialog {
public:
    explicit CreatePurchaseReturnDialog(QWidget* parent);

    bool has_suppliers() const { return !suppliers_.empty(); }
    bool has_products() const { return !product_->empty(); }
    // supplier_id, product_id, qty, unit_cost and the reason trimmed (empty when none was typed).
    NewPurchaseReturn get_data() const;

    QComboBox* supplier_box() const { return supplier_; }
    QComboBox* product_box() const { return product_->box(); }
    ProductPickList* product_pick_list() const { return product_; }
    QDoubleSpinBox* qty_box() const { return qty_; }
    QDoubleSpinBox* cost_box() const { return cost_; }
    QLineEdit* reason_edit() const { return reason_; }

private:
    std::vector<Supplier> suppliers_;
    QComboBox* supplier_;
    ProductPickList* product_;
    QDoubleSpinBox* qty_;
    QDoubleSpinBox* cost_;
    QLineEdit* reason_;
};

} // namespace pos::ui
