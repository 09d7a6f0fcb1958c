/*
 * Declares the widget that lists the suppliers; edit and deactivate act on the table's current
 * row, and load_suppliers refills the model after a change.
 */
#pragma once

#include "core/db/records.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// The suppliers the store buys from: add, edit, deactivate, bulk import. Suppliers are never deleted.
class SuppliersWindow : public QWidget {
public:
    explicit SuppliersWindow(const User& user, QWidget* parent = nullptr);

    void load_suppliers();
    void add_supplier();
    void edit_supplier();
    void deactivate_supplier();
    void open_bulk_import();

    QTableView* table() const { return table_; }
    TextTableModel* model() const { return model_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* deactivate_button() const { return deactivate_; }
    QPushButton* import_button() const { return import_; }

private:
    User user_;
    // The model and the widgets below are created with this window as their parent, so Qt deletes
    // them with it and they must not be deleted by hand.
    TextTableModel* model_;
    QTableView* table_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* deactivate_;
    QPushButton* import_;
};

} // namespace pos::ui
