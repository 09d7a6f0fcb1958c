#pragma once

#include "core/sales/cart.h"

#include <QFrame>
#include <QVariant>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pos::ui {

// The totals panel of the sale screen: the cart as a compact table with "Edit Qty" and "Remove", the
// totals lines, the total payable, the number of lines and the next sale number.
class TotalsPanel : public QFrame {
    Q_OBJECT
public:
    explicit TotalsPanel(QWidget* parent = nullptr);

    // One row per line in cart order: name (full name as tooltip), quantity, tier-aware unit price, total.
    void show_cart(const std::vector<CartLine>& cart);
    void show_totals(const Totals& totals, int line_count);
    // The running count; absent when the sales could not be counted (`error` becomes the tooltip).
    void show_next_invoice(std::optional<qint64> next, const QString& error = {});
    // The cart table's current row, or -1.
    int current_row() const;
    // The point size of the Unit and Total amounts: the table's own, or smaller where the amounts would
    // otherwise leave the Item column fewer than ITEM_MIN_CHARS characters.
    double amount_point_size() const;
    static constexpr int ITEM_MIN_CHARS = 10;

    QTableWidget* cart_table() const { return table_; }
    QPushButton* edit_qty_button() const { return edit_qty_; }
    QPushButton* remove_button() const { return remove_; }
    QLabel* total_value() const { return total_; }
    QLabel* discount_value() const { return discount_; }
    QLabel* sub_total_value() const { return sub_total_; }
    QLabel* tax_value() const { return tax_; }
    QLabel* total_payable_value() const { return total_payable_; }
    QLabel* item_types_label() const { return item_types_; }
    QLabel* next_invoice_label() const { return next_invoice_; }

Q_SIGNALS:
    void edit_qty_clicked();
    void remove_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Unit and Total as wide as their widest amount, in a smaller font where needed, so that the four
    // columns always fit the table without a horizontal scroll bar.
    void fit_columns();
    void set_amount_point_size(double point_size);
    QVariant amount_font() const; // invalid while the amounts use the table's font
    double amount_point_size_ = 0.0; // 0: the table's own font
    QTableWidget* table_ = nullptr;
    QPushButton* edit_qty_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* discount_ = nullptr;
    QLabel* sub_total_ = nullptr;
    QLabel* tax_ = nullptr;
    QLabel* total_payable_ = nullptr;
    QLabel* item_types_ = nullptr;
    QLabel* next_invoice_ = nullptr;
};

} // namespace pos::ui
