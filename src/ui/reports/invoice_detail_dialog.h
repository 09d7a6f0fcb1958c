#pragma once

#include <QDialog>

class QLabel;
class QTableView;

namespace pos::ui {

class TextTableModel;

// Read-only detail of one sale: header, lines, payments, totals and the comment. Reads the sale in its
// own session when built (throws when the database cannot be read); a missing sale shows only
// "Invoice not found.".
class InvoiceDetailDialog : public QDialog {
public:
    // Payments beyond this many scroll; up to it every row shows.
    static constexpr int MAX_PAYMENT_ROWS_SHOWN = 4;

    InvoiceDetailDialog(QWidget* parent, qint64 sale_id);

    bool found() const { return found_; }
    QLabel* header_label() const { return header_; }
    TextTableModel* lines_model() const { return lines_; }
    TextTableModel* payments_model() const { return payments_; }
    QTableView* payments_view() const { return payments_view_; }
    QLabel* totals_label() const { return totals_; }
    QLabel* grand_total_label() const { return grand_total_; }
    QLabel* comment_label() const { return comment_; } // nullptr without a comment

private:
    bool found_ = false;
    QLabel* header_ = nullptr;
    TextTableModel* lines_ = nullptr;
    TextTableModel* payments_ = nullptr;
    QTableView* payments_view_ = nullptr;
    QLabel* totals_ = nullptr;
    QLabel* grand_total_ = nullptr;
    QLabel* comment_ = nullptr;
};

} // namespace pos::ui
