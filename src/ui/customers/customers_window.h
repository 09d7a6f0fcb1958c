#pragma once

#include "core/db/records.h"

#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>

class QPushButton;
class QTableView;

namespace pos::ui {

// The customer list: add, edit and deactivate customers (never deleted). The sale screen offers the
// active ones.
class CustomersWindow : public ListScreen {
    Q_OBJECT
public:
    explicit CustomersWindow(const User& user, QWidget* parent = nullptr);

    void load_customers();
    void add_customer();
    void edit_customer();
    void deactivate_customer();

    QTableView* table_view() const { return list_->view(); }
    TextTableModel* table_model() const { return list_->model(); }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* deactivate_button() const { return deactivate_; }

private:
    User user_;
    std::unique_ptr<RecordList<Customer>> list_;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* deactivate_ = nullptr;
};

} // namespace pos::ui
