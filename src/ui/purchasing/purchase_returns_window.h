#pragma once

#include "core/db/records.h"
#include "core/purchasing/purchase_returns.h"

#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>
#include <vector>

class QPushButton;
class QTableView;

namespace pos::ui {

// Stock sent back to suppliers, one product at a time; returns are never edited or deleted.
class PurchaseReturnsWindow : public ListScreen {
public:
    explicit PurchaseReturnsWindow(const User& user, QWidget* parent = nullptr);

    void load_returns();
    void create_return();

    QTableView* table() const { return list_->view(); }
    TextTableModel* model() const { return list_->model(); }
    QPushButton* return_button() const { return return_; }

private:
    User user_;
    std::unique_ptr<RecordList<PurchaseReturnRow>> list_;
    QPushButton* return_;
};

} // namespace pos::ui
