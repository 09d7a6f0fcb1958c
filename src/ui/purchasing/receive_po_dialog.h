#pragma once

#include "core/purchasing/purchase_orders.h"

#include <QDialog>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace pos::ui {

// "Receive Stock": one row per line of the order with a "Receive Now" box that starts at what is still
// due. Reads the order, its supplier and its lines with their products once, when built (throws DbError
// when that fails or the order is gone).
class ReceivePODialog : public QDialog {
public:
    ReceivePODialog(QWidget* parent, qint64 po_id);

    // The (line, quantity) pairs whose quantity is above zero, in line order.
    std::vector<ReceiveQuantity> get_receive_quantities() const;

    const PoForReceiving& order() const { return order_; }
    QLabel* heading() const { return heading_; }
    QTableWidget* table() const { return table_; }
    QDoubleSpinBox* receive_box(int row) const;

private:
    PoForReceiving order_;
    QLabel* heading_;
    QTableWidget* table_;
};

} // namespace pos::ui
