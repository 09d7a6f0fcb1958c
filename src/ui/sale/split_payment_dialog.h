#pragma once

#include "core/sales/cart.h"

#include <QDialog>
#include <utility>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pos::ui {

// Takes a sale's payment in several tenders. Opens with one "cash" row holding the total due; after it
// is accepted, get_payments() hands back the tenders and the change.
class SplitPaymentDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double MAX_AMOUNT = 1000000.0;

    SplitPaymentDialog(QWidget* parent, double total_due);

    // One pair per row whose amount is above 0, in row order, and the change (never negative).
    std::pair<std::vector<PaymentPair>, double> get_payments() const;

    double total_due() const { return total_due_; }
    double tendered() const;
    int row_count() const { return int(rows_.size()); }
    QComboBox* method_box(int row) const { return rows_.at(size_t(row)).method; }
    QDoubleSpinBox* amount_box(int row) const { return rows_.at(size_t(row)).amount; }
    QPushButton* remove_button(int row) const { return rows_.at(size_t(row)).remove; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* confirm_button() const { return confirm_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QLabel* status_label() const { return status_; }

public Q_SLOTS:
    void add_row(const QString& method = QStringLiteral("cash"), double amount = 0.0);
    void confirm();

private:
    struct Row {
        QWidget* widget = nullptr;
        QComboBox* method = nullptr;
        QDoubleSpinBox* amount = nullptr;
        QPushButton* remove = nullptr;
    };

    void remove_row(QPushButton* button);
    void update_status();

    double total_due_ = 0.0;
    std::vector<Row> rows_;
    QVBoxLayout* rows_layout_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* confirm_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

} // namespace pos::ui
