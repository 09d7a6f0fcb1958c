/*
 * Declares a list window whose actions work on the current row and end by reloading the list.
 */
#pragma once

#include "core/db/records.h"
#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>

class QPushButton;
class QTableView;

namespace pos::ui {

// The suppliers the store buys from: add, edit, deactivate, bulk import. Suppliers are never deleted.
class SuppliersWindow : public ListScreen {
public:
    explicit SuppliersWindow(const User& user, QWidget* parent = nullptr);

    void load_suppliers();
    // Reloads the list even when the dialog is cancelled.
    void add_supplier();
    // Does nothing when no row is current; the same holds for deactivate_supplier().
    void edit_supplier();
    void deactivate_supplier();
    void open_bulk_import();

    QTableView* table() const { return list_->view(); }
    TextTableModel* model() const { return list_->model(); }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* deactivate_button() const { return deactivate_; }
    QPushButton* import_button() const { return import_; }

private:
    User user_;
    // Created in the constructor before the first load; table() and model() dereference it without
    // a check.
    std::unique_ptr<RecordList<Supplier>> list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* deactivate_;
    QPushButton* import_;
};

} // namespace pos::ui
