#pragma once

#include "core/db/records.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// The customer list: add, edit and deactivate customers (never deleted). The sale screen offers the
// active ones.
class CustomersWindow : public QWidget {
    Q_OBJECT
public:
    explicit CustomersWindow(const User& user, QWidget* parent = nullptr);

    void load_customers();
    void add_customer();
    void edit_customer();
    void deactivate_customer();

    QTableView* table_view() const { return view_; }
    TextTableModel* table_model() const { return model_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* deactivate_button() const { return deactivate_; }

private:
    User user_;
    TextTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* deactivate_ = nullptr;
};

} // namespace pos::ui
