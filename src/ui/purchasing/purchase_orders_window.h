#pragma once

#include "core/db/records.h"
#include "core/purchasing/purchase_orders.h"

#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>
#include <vector>

class QPushButton;
class QTableView;

namespace pos::ui {

// Purchase orders: create, receive stock against the selected one (in full or in parts), cancel one that
// has received nothing. Orders are never edited or deleted.
class PurchaseOrdersWindow : public ListScreen {
public:
    explicit PurchaseOrdersWindow(const User& user, QWidget* parent = nullptr);

    void load_pos();
    void create_po();
    void receive_po();
    void cancel_po();

    QTableView* table() const { return list_->view(); }
    TextTableModel* model() const { return list_->model(); }
    QPushButton* create_button() const { return create_; }
    QPushButton* receive_button() const { return receive_; }
    QPushButton* cancel_button() const { return cancel_; }
    // Makes the row of the order current (tests, screenshots); false when it is not listed.
    bool select_po(qint64 po_id);

private:
    User user_;
    std::unique_ptr<RecordList<PurchaseOrderRow>> list_;
    QPushButton* create_;
    QPushButton* receive_;
    QPushButton* cancel_;
};

} // namespace pos::ui
