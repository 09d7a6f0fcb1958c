#pragma once

#include "core/db/records.h"
#include "core/sales/cart.h"
#include "core/sales/sale_counter.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos::ui {

class DrawerButton;
class PaymentPanel;
class ProductGrid;
class TotalsPanel;

// The cashier's register: categories, name search, barcode entry and the product grid on the left and in
// the middle, the payment panel under the grid and the cart with its totals on the right. The cart lives
// only as long as the screen.
class SaleWindow : public QWidget {
    Q_OBJECT
public:
    // Below this height the payment panel takes its compact form, so that the grid keeps two rows of tiles.
    static constexpr int COMPACT_BELOW_HEIGHT = 900;
    // From this width on the cart panel may take more than its narrowest width for long amounts.
    static constexpr int WIDER_CART_FROM_WIDTH = 1100;

    SaleWindow(const User& user, std::function<void()> toggle_sidebar = {}, QWidget* parent = nullptr);
    ~SaleWindow() override;

    const User& user() const { return user_; }
    std::vector<CartLine>& cart() { return cart_; }
    const std::vector<CartLine>& cart() const { return cart_; }
    double overall_discount_pct() const { return overall_discount_pct_; }
    // Sets the discount box and the value (also for users who may not change the box themselves).
    void set_overall_discount(double pct);
    std::optional<qint64> active_category_id() const { return active_category_id_; }
    QString search_text() const { return search_text_; }
    int grid_columns() const;
    const std::vector<std::pair<QPushButton*, std::optional<qint64>>>& category_buttons() const
    {
        return category_buttons_;
    }

    Totals _compute_totals() const;
    // (customer id or absent, name shown); "Walk-in Customer" without a customer.
    std::pair<std::optional<qint64>, QString> _current_customer() const;
    double _paid_amount_value() const;
    void set_paid_text(const QString& text);

    // The one way into the cart (tile, barcode): sell-by-amount products ask for the quantity first.
    void _add_product_to_cart(const Product& product);
    // A scale's label: a line of its own with the label's quantity, no question asked.
    void _add_scale_line(const Product& product, double qty);

    ProductGrid* product_grid() const { return grid_; }
    PaymentPanel* payment_panel() const { return payment_; }
    TotalsPanel* totals_panel() const { return totals_; }
    QLineEdit* search_field() const { return search_; }
    QLineEdit* barcode_field() const { return barcode_; }
    QDateEdit* date_field() const { return date_; }
    QPushButton* menu_button() const { return menu_button_; }
    QPushButton* theme_button() const { return theme_button_; }
    QPushButton* held_sales_button() const { return held_sales_button_; }
    DrawerButton* drawer_button() const { return drawer_button_; } // nullptr for users who may not sell
    QLabel* store_name_label() const { return store_name_; }
    QLabel* store_address_label() const { return store_address_; }
    QLabel* logged_in_label() const { return logged_in_; }
    // Shown while the shop's server does not answer; hidden again by itself once it does.
    QLabel* server_notice() const { return server_notice_; }
    static const QString SERVER_AWAY_NOTICE;

public Q_SLOTS:
    void add_product_id_to_cart(qint64 product_id);
    void populate_grid();
    // Shows the current stock on the tiles already in the grid (after a sale, a hold or a resume); the
    // grid itself is not read again.
    void refresh_tile_stock();
    void refresh_all();
    void refresh_totals_only();
    void on_barcode_entered();
    void toggle_theme();
    void fill_exact_cash();

    // Cart editing, holding and checkout; their actions are filled in by the cart-editing and checkout
    // work and are wired to the buttons and shortcuts already.
    void complete_and_preview();
    void print_and_enter();
    void split_payment_checkout();
    void hold_sale();
    void resume_sale();
    void void_cart();
    void remove_selected_line();
    void edit_selected_qty();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Checkout (sale_checkout.cpp).
    struct CheckoutResult {
        QString invoice_no;
        QString receipt_text;
        QString receipt_html;
        double change = 0.0;
    };
    bool _validate_before_checkout();
    // Records the cart through pos::_write_sale; a failure is shown ("Failed to save sale: ...") and
    // leaves the cart as it is. The invoice number, or empty on failure.
    std::optional<QString> _record_sale(
        const std::vector<PaymentPair>& payments, double total_payable, double combined_discount);
    std::optional<CheckoutResult> _single_tender_checkout();
    void _finish_and_reset();

private:
    QWidget* build_top_bar();
    QWidget* build_category_panel();
    void set_active_category(std::optional<qint64> category_id);
    void update_theme_button();
    void _refresh_mini_cart();
    void report_db_error(const QString& what, const QString& error);
    // Other tills' sales show here within two seconds: "Next Invoice #" and the tiles' stock; and the
    // notice says whether the server answers.
    void notice_other_tills();
    void show_unavailable(const Product& product);

    User user_;
    std::function<void()> toggle_sidebar_;
    std::vector<CartLine> cart_;
    double overall_discount_pct_ = 0.0;
    std::optional<qint64> active_category_id_;
    QString search_text_;
    std::vector<std::pair<QPushButton*, std::optional<qint64>>> category_buttons_;
    bool focused_once_ = false;
    // "Next Invoice #" is counted when the screen is built and after a sale, not on every refresh.
    std::unique_ptr<SaleCounter> sale_counter_ = std::make_unique<SaleCounter>();
    static constexpr int OTHER_TILLS_POLL_MS = 1000;

    QLabel* server_notice_ = nullptr;
    ProductGrid* grid_ = nullptr;
    PaymentPanel* payment_ = nullptr;
    TotalsPanel* totals_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPushButton* menu_button_ = nullptr;
    QPushButton* theme_button_ = nullptr;
    QPushButton* held_sales_button_ = nullptr;
    DrawerButton* drawer_button_ = nullptr;
    bool can_sell_ = false;
    QLabel* store_name_ = nullptr;
    QLabel* store_address_ = nullptr;
    QLabel* logged_in_ = nullptr;
};

} // namespace pos::ui
