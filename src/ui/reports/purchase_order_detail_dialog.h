#pragma once

#include <QDialog>

class QLabel;

namespace pos::ui {

class TextTableModel;

// Read-only detail of one purchase order: header, lines, total order value and notes. Reads the order in
// its own session when built (throws when the database cannot be read); a missing order shows only
// "Purchase order not found.".
class PurchaseOrderDetailDialog : public QDialog {
public:
    PurchaseOrderDetailDialog(QWidget* parent, qint64 po_id);

    bool found() const { return found_; }
    QLabel* header_label() const { return header_; }
    TextTableModel* lines_model() const { return lines_; }
    QLabel* total_label() const { return total_; }
    QLabel* notes_label() const { return notes_; } // nullptr without notes

private:
    bool found_ = false;
    QLabel* header_ = nullptr;
    TextTableModel* lines_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* notes_ = nullptr;
};

} // namespace pos::ui
