#pragma once

#include "core/db/records.h"
#include "core/purchasing/purchase_returns.h"

#include <QWidget>
#include <vector>

class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// Stock sent back to suppliers, one product at a time; returns are never edited or deleted.
class PurchaseReturnsWindow : public QWidget {
public:
    explicit PurchaseReturnsWindow(const User& user, QWidget* parent = nullptr);

    void load_returns();
    void create_return();

    QTableView* table() const { return table_; }
    TextTableModel* model() const { return model_; }
    QPushButton* return_button() const { return return_; }

private:
    User user_;
    std::vector<PurchaseReturnRow> rows_;
    TextTableModel* model_;
    QTableView* table_;
    QPushButton* return_;
};

} // namespace pos::ui
