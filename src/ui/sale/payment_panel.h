#pragma once

#include "core/sales/cart.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos::ui {

class ElidingLabel;

// The payment panel of the sale screen: paid amount with keypad and quick cash, due and change, customer,
// tender, comment, overall discount and the checkout, hold and clear buttons. The screen owns the cart and
// the totals; this panel shows what it is given and reports what the cashier does.
class PaymentPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr double QUICK_CASH[] = { 1, 2, 5, 10, 20, 50, 100 };
    static constexpr double MAX_PAID = 100000000.0;
    static const QString WALK_IN; // "Walk-in Customer"
    static const QString ADD_CUSTOMER; // "+ Add New Customer…"

    PaymentPanel(bool can_discount, bool can_void, QWidget* parent = nullptr);
    ~PaymentPanel() override;

    // A text as an amount: a decimal number with a point; empty, unreadable or not finite counts as 0.
    static double parse_amount(const QString& text);
    // An amount as plain decimal text that reads back as the amount: no exponent, no trailing zeros.
    static QString plain_amount(double amount);

    double paid_amount_value() const;
    void set_paid_text(const QString& text);
    // One keypad key: "0"-"9", ".", "C" or "⌫ Back"; focus goes back to the paid field.
    void press_key(const QString& key);
    void add_quick_cash(double amount);

    void show_totals(const Totals& totals);

    // Fills the customer list again keeping the chosen customer (or "Walk-in Customer" when it is gone).
    void load_customers();
    // Fills the list and chooses the customer with this id; absent (or gone) chooses "Walk-in Customer".
    void load_customers_choosing(std::optional<qint64> customer_id);
    // (id or absent, name shown); the walk-in and add entries give (absent, "Walk-in Customer").
    std::pair<std::optional<qint64>, QString> current_customer() const;

    QLineEdit* paid_field() const { return paid_; }
    QLabel* due_value() const { return due_; }
    QLabel* change_value() const { return change_; }
    QComboBox* customer_box() const { return customer_; }
    QComboBox* pay_by_box() const { return pay_by_; }
    QLineEdit* comment_field() const { return comment_; }
    QDoubleSpinBox* discount_box() const { return discount_; }
    QLabel* total_payable_label() const { return total_payable_; }
    QLabel* discount_applied_label() const { return discount_applied_; }
    const std::vector<QPushButton*>& keypad_buttons() const { return keypad_; }
    const std::vector<QPushButton*>& quick_cash_buttons() const { return quick_cash_; }
    QPushButton* key_button(const QString& key) const;
    QPushButton* cash_button() const { return cash_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* clear_button() const { return clear_; }
    QPushButton* complete_button() const { return complete_; }
    QPushButton* print_button() const { return print_; }
    QPushButton* split_button() const { return split_; }

Q_SIGNALS:
    void paid_changed();
    void discount_changed(double pct);
    void cash_clicked();
    void save_clicked();
    void clear_clicked();
    void complete_clicked();
    void print_clicked();
    void split_clicked();

public:
    // True while the columns stand in two rows because the panel is narrower than they need side by side.
    bool two_rows() const { return two_rows_; }
    // The compact form for screens of little height: quick cash as one row, customer, pay-by, comment and
    // discount in two columns, the keypad folded behind the "Keypad" button over the screen.
    void set_compact(bool compact);
    bool compact() const { return compact_; }
    // The button that unfolds and folds the keypad; shown in the compact form only.
    QPushButton* keypad_toggle() const { return keypad_toggle_; }
    // The frame the keypad stands in while unfolded in the compact form.
    QFrame* keypad_popup() const { return keypad_popup_; }
    bool keypad_unfolded() const;
    // The narrowest the panel gets: its columns in two rows (or the compact form's rows).
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void arrange(bool two_rows);
    int one_row_min_width() const;
    void build_widgets(bool can_discount, bool can_void);
    void clear_layout();
    void lay_out_wide();
    void lay_out_compact();
    QVBoxLayout* paid_column();
    QVBoxLayout* quick_cash_column();
    QVBoxLayout* keypad_column();
    QVBoxLayout* totals_column();
    QLayout* key_grid();
    void show_keypad(bool unfold);
    void place_keypad_popup();

    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* rows_[2] = {};
    std::vector<std::pair<QVBoxLayout*, int>> columns_; // with their width shares
    bool two_rows_ = false;
    bool compact_ = false;
    void fill_customers(std::optional<qint64> choose);
    void on_customer_chosen(int index);
    void add_new_customer();

    ElidingLabel* paid_caption_ = nullptr;
    QLabel* due_caption_ = nullptr;
    QLabel* change_caption_ = nullptr;
    QLabel* customer_caption_ = nullptr;
    QLabel* pay_by_caption_ = nullptr;
    QLabel* comment_caption_ = nullptr;
    QLabel* quick_cash_caption_ = nullptr;
    QLabel* keypad_caption_ = nullptr;
    QLabel* discount_caption_ = nullptr;
    QPushButton* keypad_toggle_ = nullptr;
    QPointer<QFrame> keypad_popup_; // over the screen while unfolded, so not always a child of this panel
    QLineEdit* paid_ = nullptr;
    QLabel* due_ = nullptr;
    QLabel* change_ = nullptr;
    QComboBox* customer_ = nullptr;
    QComboBox* pay_by_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QDoubleSpinBox* discount_ = nullptr;
    QLabel* total_payable_ = nullptr;
    QLabel* discount_applied_ = nullptr;
    std::vector<QPushButton*> keypad_;
    std::vector<QPushButton*> quick_cash_;
    QPushButton* cash_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* complete_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* split_ = nullptr;
    double total_payable_value_ = 0.0;
};

} // namespace pos::ui
