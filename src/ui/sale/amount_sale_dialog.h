#pragma once

#include "core/db/records.h"

#include <QDialog>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace pos::ui {

// Asks for the money a customer wants to spend on a loose product, or the quantity, and fills the other
// in while one is typed. Accepted only with a quantity above 0; get_data() is then the quantity to use.
class AmountSaleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double QUICK_AMOUNTS[] = { 50, 100, 200, 500, 1000 };
    static constexpr double MAX_VALUE = 10000000.0;

    AmountSaleDialog(QWidget* parent, const Product& product, double current_qty = 0.0);

    double get_data() const { return qty_; }
    double qty() const { return qty_; }
    // The unit's code when not empty, else its name; "unit" without a unit.
    static QString unit_label(const Product& product);

    QDoubleSpinBox* amount_box() const { return amount_; }
    QDoubleSpinBox* qty_box() const { return qty_box_; }
    QLabel* info_label() const { return info_; }
    QLabel* note_label() const { return note_; }
    const std::vector<QPushButton*>& quick_buttons() const { return quick_; }

public Q_SLOTS:
    void accept() override;

private:
    void on_amount_changed(double amount);
    void on_qty_changed(double qty);
    void refresh_note();
    void set_note(const QString& text, const char* tone);

    Product product_;
    QString unit_;
    double qty_ = 0.0;
    bool updating_ = false;
    QDoubleSpinBox* amount_ = nullptr;
    QDoubleSpinBox* qty_box_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* note_ = nullptr;
    std::vector<QPushButton*> quick_;
};

} // namespace pos::ui
