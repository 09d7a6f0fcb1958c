/*
 * Builds the sale screen and keeps its panels in step with the cart. Product clicks and barcodes
 * lead to _add_product_to_cart, or to _add_scale_line for a scale's label; both change cart_ and
 * then call refresh_all. Totals are computed from cart_ and overall_discount_pct_, the state that
 * holding, resuming and checkout also read and reset, so whoever changes either must refresh
 * afterwards. Typing a paid amount or a discount redraws the totals but not the cart lines. A
 * timer watches for sales made on other tills and for a server that stops answering.
 */
#include "ui/sale/sale_window.h"

#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/app/theme_prefs.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/sale_recording.h"
#include "core/sales/scale_barcode.h"
#include "core/users/permissions.h"
#include "services/theme.h"
#include "ui/common/prompts.h"
#include "ui/common/tones.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/drawer_button.h"
#include "ui/sale/eliding_button.h"
#include "ui/sale/eliding_label.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/scan_detector.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace pos::ui {

namespace {

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// Stacks a caption over a field and adds the pair to the parent layout. The stretch decides who
// gets spare width: the search and barcode fields pass 1 and grow, the date keeps 0 and stays at
// its natural width.
QVBoxLayout* block(QBoxLayout* parent, const QString& title, QWidget* field, int stretch = 0)
{
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(caption(title));
    v->addWidget(field);
    parent->addLayout(v, stretch);
    return v;
}

QLabel* one_line_label(const QString& text)
{
    auto* label = new ElidingLabel(1);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // QWIDGETSIZE_MAX is Qt's value for "no maximum", so any height cap on the label is lifted and
    // the line of text can have its full height.
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    label->set_full_text(text);
    return label;
}

// Qt does not re-evaluate style sheet rules when a dynamic property changes. Without the unpolish
// and polish pair the button would keep its old look although "active" has changed.
void set_active_property(QPushButton* button, bool active)
{
    button->setProperty("active", active);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace

// The order matters: permissions are read first because the top bar and the payment panel depend
// on them, the top bar creates barcode_ before the scan detector is given it, and the panels exist
// and are connected before the first grid load and refresh.
SaleWindow::SaleWindow(const User& user, std::function<void()> toggle_sidebar, QWidget* parent)
    : QWidget(parent)
    , user_(user)
    , toggle_sidebar_(std::move(toggle_sidebar))
{
    // Both start as false, so when the database cannot be read, a right that was not confirmed
    // stays off: a failure in the first check leaves the cashier without discount and without
    // void.
    bool can_discount = false;
    bool can_void = false;
    try {
        Session s = get_session();
        can_discount = user_has_permission(user_, QStringLiteral("sales.discount"), &s);
        can_void = user_has_permission(user_, QStringLiteral("sales.void"), &s);
        // Has to be known before build_top_bar runs, which adds the drawer button only when this
        // is true.
        can_sell_ = user_has_permission(user_, QStringLiteral("sales.create"), &s);
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("read your permissions"), e.message());
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    outer->addWidget(build_top_bar());
    // Hidden at first; notice_other_tills shows or hides it after each poll.
    server_notice_ = new QLabel(SERVER_AWAY_NOTICE, this);
    server_notice_->setTextFormat(Qt::PlainText);
    server_notice_->setWordWrap(true);
    server_notice_->setProperty("role", QStringLiteral("warningHint"));
    server_notice_->hide();
    outer->addWidget(server_notice_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(build_category_panel());
    auto* centre = new QVBoxLayout;
    centre->setSpacing(12);
    grid_ = new ProductGrid;
    payment_ = new PaymentPanel(can_discount, can_void);
    // Stretch 3 against 0: extra height goes to the product grid, while the payment panel keeps
    // its natural height.
    centre->addWidget(grid_, 3);
    centre->addWidget(payment_, 0);
    row->addLayout(centre, 1);
    totals_ = new TotalsPanel;
    row->addWidget(totals_);
    outer->addLayout(row, 1);

    connect(grid_, &ProductGrid::product_clicked, this, &SaleWindow::add_product_id_to_cart);
    // A scanner typing into any field of the screen enters a barcode, wherever the focus is.
    new ScanDetector(this, barcode_, [this](const QString& code) {
        // Setting the text does not emit returnPressed, so the handler is called directly. A scan
        // thus takes the same path as a typed code, and replaces whatever was half typed in the
        // field.
        barcode_->setText(code);
        on_barcode_entered();
    });
    connect(grid_, &ProductGrid::load_failed, this,
        [this](const QString& error) { report_db_error(QStringLiteral("load the products"), error); });
    connect(payment_, &PaymentPanel::paid_changed, this, &SaleWindow::refresh_totals_only);
    connect(payment_, &PaymentPanel::discount_changed, this, [this](double pct) {
        // Stored before the refresh, because _compute_totals reads this member and not the spin
        // box.
        overall_discount_pct_ = pct;
        refresh_totals_only();
    });
    connect(payment_, &PaymentPanel::cash_clicked, this, &SaleWindow::fill_exact_cash);
    connect(payment_, &PaymentPanel::save_clicked, this, &SaleWindow::hold_sale);
    connect(payment_, &PaymentPanel::clear_clicked, this, &SaleWindow::void_cart);
    connect(payment_, &PaymentPanel::complete_clicked, this, &SaleWindow::complete_and_preview);
    connect(payment_, &PaymentPanel::print_clicked, this, &SaleWindow::print_and_enter);
    connect(payment_, &PaymentPanel::split_clicked, this, &SaleWindow::split_payment_checkout);
    connect(totals_, &TotalsPanel::edit_qty_clicked, this, &SaleWindow::edit_selected_qty);
    connect(totals_, &TotalsPanel::remove_clicked, this, &SaleWindow::remove_selected_line);

    // Ctrl+Enter on the number block is the same key to a cashier as Ctrl+Return.
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto* print = new QShortcut(keys, this);
        // With the window context the key works whichever widget of the window has the focus, the
        // text fields included.
        print->setContext(Qt::WindowShortcut);
        connect(print, &QShortcut::activated, this, &SaleWindow::print_and_enter);
    }
    auto* complete = new QShortcut(QKeySequence(Qt::Key_F9), this);
    complete->setContext(Qt::WindowShortcut);
    connect(complete, &QShortcut::activated, this, &SaleWindow::complete_and_preview);

    populate_grid();
    refresh_all();
    payment_->paid_field()->setFocus();

    // One cheap probe a second, never a query per keystroke; the screen reads again only after a change.
    auto* other_tills = new QTimer(this);
    other_tills->setInterval(OTHER_TILLS_POLL_MS);
    connect(other_tills, &QTimer::timeout, this, &SaleWindow::notice_other_tills);
    other_tills->start();
}

const QString SaleWindow::SERVER_AWAY_NOTICE
    = QStringLiteral("The database server cannot be reached: sales cannot be saved until it answers again. "
                     "The cart is kept.");

// Runs at each timer tick. A poll that throws counts as "nothing changed", so the screen keeps its
// last figures. All standard exceptions are caught, not just DbError, because Qt does not support
// exceptions leaving a slot through its event loop.
void SaleWindow::notice_other_tills()
{
    bool changed = false;
    try {
        changed = sale_counter_->poll();
    } catch (const std::exception&) {
        // the server is away: the notice and the next checkout say so
    }
    // Set before the early return, so the notice also disappears when the server answers again
    // without any new sale. The cart is left alone whatever the poll finds.
    server_notice_->setVisible(!sale_counter_->server_reachable());
    if (!changed) return;
    refresh_totals_only();
    refresh_tile_stock();
}

SaleWindow::~SaleWindow() = default;

// Assigns barcode_, search_ and the other fields that the rest of the class uses, so the
// constructor calls it before anything that needs them.
QWidget* SaleWindow::build_top_bar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("saleTopBar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(18);

    menu_button_ = new QPushButton(QStringLiteral("☰"));
    menu_button_->setObjectName(QStringLiteral("posMenuButton"));
    menu_button_->setFixedWidth(44);
    menu_button_->setToolTip(QStringLiteral("Show/hide navigation menu"));
    connect(menu_button_, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (toggle_sidebar_) toggle_sidebar_();
    });
    h->addWidget(menu_button_);

    theme_button_ = new QPushButton;
    theme_button_->setObjectName(QStringLiteral("posMenuButton"));
    theme_button_->setFixedWidth(44);
    connect(theme_button_, &QPushButton::clicked, this, &SaleWindow::toggle_theme);
    update_theme_button();
    h->addWidget(theme_button_);

    auto* store = new QVBoxLayout;
    store->setSpacing(0);
    // A long store name or address is cut with an ellipsis before it pushes the bar past a small screen.
    store_name_ = one_line_label(get_store_name());
    store_name_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 800;"));
    store->addWidget(store_name_);
    QStringList address;
    try {
        Session s = get_session();
        // Blank parts are skipped so that no stray comma appears: address "A", a blank city and
        // country "B" give "A, B". Trimming is only for the test; the part is shown as stored.
        if (const std::optional<StoreSettings> settings = load_store_settings(s)) {
            for (const std::optional<QString>& part :
                { settings->address, settings->city, settings->country })
                if (part && !part->trimmed().isEmpty()) address << *part;
        }
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("read the store settings"), e.message());
    }
    store_address_ = one_line_label(address.join(QStringLiteral(", ")));
    store_address_->setProperty("role", QStringLiteral("hint"));
    store_address_->setStyleSheet(QStringLiteral("font-size: 9px;"));
    // With nothing to show, the line is hidden instead of taking up a blank row.
    store_address_->setVisible(!address.isEmpty());
    store->addWidget(store_address_);
    store->addStretch(1);
    h->addLayout(store);

    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Type to filter products…"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Trimmed, so a space typed before or after the words does not change what is searched
        // for.
        search_text_ = text.trimmed();
        populate_grid();
    });
    block(h, QStringLiteral("Search Item"), search_, 1);

    date_ = new QDateEdit(Clock::now_local().date());
    date_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    date_->setCalendarPopup(true);
    // For display only: the field is disabled, and _record_sale takes no date from it.
    date_->setEnabled(false);
    block(h, QStringLiteral("Sales Date"), date_);

    barcode_ = new QLineEdit;
    barcode_->setPlaceholderText(QStringLiteral("Scan or type barcode/SKU, then Enter"));
    connect(barcode_, &QLineEdit::returnPressed, this, &SaleWindow::on_barcode_entered);
    block(h, QStringLiteral("Barcode  ·  Scanner Support"), barcode_, 1);

    // Without the permission no button is created, so code that uses drawer_button_ must allow for
    // there being none.
    if (can_sell_) {
        drawer_button_ = new DrawerButton(user_);
        h->addWidget(drawer_button_, 0, Qt::AlignBottom);
    }

    held_sales_button_ = make_button(QStringLiteral("Held Sales"), Tone::Secondary);
    connect(held_sales_button_, &QPushButton::clicked, this, &SaleWindow::resume_sale);
    h->addWidget(held_sales_button_, 0, Qt::AlignBottom);
    return bar;
}

// "All Items" is added before the categories are read, so if that read fails the panel still has a
// working button and the cashier can go on selling.
QWidget* SaleWindow::build_category_panel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("saleCategoryPanel"));
    panel->setMinimumWidth(170);
    panel->setMaximumWidth(220);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("saleCategoryList"));
    // The list and the viewport would otherwise paint the window colour over the panel.
    scroll->setStyleSheet(
        QStringLiteral("#qt_scrollarea_viewport, #saleCategoryList { background: transparent; }"));
    auto* buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);

    auto add_button = [&](const QString& text, std::optional<qint64> id) {
        // "&" would mark a shortcut letter in a button's text; category names show it as typed.
        // Long names end in an ellipsis at the panel's edge, the full name as tooltip.
        auto* b = new ElidingButton(text);
        b->setObjectName(QStringLiteral("categoryButton"));
        // Long names are cut at the panel's edge instead of widening the panel past its 220 px.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Only "All Items" has no id, so it alone starts highlighted, in line with a grid that is
        // not yet filtered by category.
        set_active_property(b, !id);
        // The id is captured by value because the connection outlives this function's local
        // variables.
        connect(b, &QPushButton::clicked, this, [this, id] { set_active_category(id); });
        buttons->addWidget(b);
        category_buttons_.emplace_back(b, id);
    };
    add_button(QStringLiteral("All Items"), std::nullopt);
    try {
        Session s = get_session();
        for (const Category& c : list_categories(s))
            add_button(c.name, c.id);
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("read the categories"), e.message());
    }
    // Takes up the spare height, so a short list stays at the top of the panel.
    buttons->addStretch(1);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);

    v->addWidget(make_separator());
    logged_in_ = make_plain_label(QStringLiteral("Logged in as\n") + user_.name);
    logged_in_->setProperty("role", QStringLiteral("hint"));
    logged_in_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    logged_in_->setWordWrap(true);
    v->addWidget(logged_in_);
    return panel;
}

// Two empty optionals compare equal, which is how "All Items" matches "no category". Going from
// "All Items" to category 7 re-polishes two buttons: "All Items" turns off, 7 turns on, and the
// others already hold the right state.
void SaleWindow::set_active_category(std::optional<qint64> category_id)
{
    active_category_id_ = category_id;
    // Re-polishing is costly under the style sheet, so only buttons whose highlight changes get it.
    for (auto& [button, id] : category_buttons_)
        if (button->property("active").toBool() != (id == category_id))
            set_active_property(button, id == category_id);
    populate_grid();
}

// Passes both filters together, so choosing a category keeps the search text and typing keeps the
// category.
void SaleWindow::populate_grid()
{
    grid_->set_filter(active_category_id_, search_text_);
}

void SaleWindow::refresh_tile_stock()
{
    grid_->refresh_stock();
}

int SaleWindow::grid_columns() const
{
    return grid_->grid_columns();
}

// The button shows the theme a press would switch to, not the current one. Any mode other than
// "light" is treated as dark, and so is one that cannot be read; that failure gets no message, as
// the button is merely a hint.
void SaleWindow::update_theme_button()
{
    QString mode;
    try {
        mode = get_theme_mode();
    } catch (const DbError&) {
        mode = QStringLiteral("dark");
    }
    if (mode == QLatin1String("light")) {
        theme_button_->setText(QStringLiteral("🌙"));
        theme_button_->setToolTip(QStringLiteral("Switch to dark theme"));
    } else {
        theme_button_->setText(QStringLiteral("☀️"));
        theme_button_->setToolTip(QStringLiteral("Switch to light theme"));
    }
}

void SaleWindow::toggle_theme()
{
    try {
        const QString next
            = get_theme_mode() == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
        // The style sheet is built from the mode set_theme_mode hands back, and only after it
        // succeeded. If storing throws, the application keeps its present look.
        const QString stored = set_theme_mode(next);
        if (qApp) qApp->setStyleSheet(get_stylesheet(stored));
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("switch the theme"), e.message());
    }
    // Runs after a failure too: the mode is read again, so the icon follows what is stored and not
    // what was attempted.
    update_theme_button();
}

// Loads the product afresh, so the cart gets its current price and state and not what the tile was
// drawn with. An id that no longer has a product is ignored. The session ends with the try block,
// before a dialog for the amount may open.
void SaleWindow::add_product_id_to_cart(qint64 product_id)
{
    std::optional<Product> product;
    try {
        Session s = get_session();
        product = load_product(s, product_id);
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("read the product"), e.message());
        return;
    }
    if (product) _add_product_to_cart(*product);
}

// Looks for a product with this code first and tries the scale label second. If a product is
// found, scale keeps its default value and is not looked at; otherwise its outcome decides between
// a message and a new line.
void SaleWindow::on_barcode_entered()
{
    const QString code = barcode_->text().trimmed();
    // Cleared before the lookup, so the field is ready for the next scan however this one ends.
    barcode_->clear();
    if (code.isEmpty()) return;
    std::optional<Product> product;
    ScaleScan scale;
    try {
        Session s = get_session();
        product = load_product_by_code(s, code);
        // A product that carries the code itself always wins over reading it as a scale's label.
        if (!product) scale = resolve_scale_scan(s, code);
    } catch (const DbError& e) {
        report_db_error(QStringLiteral("look up the code"), e.message());
        return;
    }
    if (product) {
        _add_product_to_cart(*product);
        return;
    }
    const auto not_found = [this](const QString& shown) {
        prompts().warning(
            this, QStringLiteral("Not Found"), QStringLiteral("No product matches '%1'.").arg(shown));
    };
    const auto invalid
        = [this](const QString& text) { prompts().warning(this, QStringLiteral("Invalid Barcode"), text); };
    switch (scale.outcome) {
    case ScaleScan::Outcome::NotScale:
        not_found(code);
        return;
    case ScaleScan::Outcome::BadCheckDigit:
        invalid(QStringLiteral("Invalid barcode: the check digit does not match."));
        return;
    case ScaleScan::Outcome::BadPriceCheckDigit:
        invalid(QStringLiteral("Invalid barcode: the price check digit does not match."));
        return;
    case ScaleScan::Outcome::UnknownItem:
        // The label could be read but its item is unknown, so the message names the item code
        // within it and not the whole scan, unlike the case of an ordinary code.
        not_found(scale.code.item_code);
        return;
    case ScaleScan::Outcome::NothingToSell:
        // Three reasons, told apart in order: a weight label, a price that is not above 0, and a
        // real price for which no quantity can be found. The last message uses scale.product, so
        // resolve_scale_scan must have filled it in for that case, as it must for Found.
        if (!scale.code.is_price)
            invalid(QStringLiteral("Invalid barcode: the label's weight is 0."));
        else if (!(scale.code.value > 0.0))
            invalid(QStringLiteral("Invalid barcode: the label's price is 0."));
        else
            invalid(QStringLiteral("No quantity of %1 comes to %2.")
                        .arg(scale.product->name, fmt_money(scale.code.value)));
        return;
    case ScaleScan::Outcome::Found:
        _add_scale_line(*scale.product, scale.qty);
        return;
    }
}

// Adds one piece, or the quantity asked for when the product is sold by amount. Two taps on an
// ordinary product give one line with quantity 2. Only the quantity of an existing line changes;
// it keeps the product details, price included, from when it was first added.
void SaleWindow::_add_product_to_cart(const Product& product)
{
    // Checked here and not by the callers, so it covers tile clicks and barcodes alike.
    if (!product.is_active) {
        show_unavailable(product);
        return;
    }
    double qty = 1.0;
    if (product.sell_by_amount) {
        AmountSaleDialog dialog(this, product);
        // Cancelling, or a quantity of 0 or less, leaves the cart as it was.
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted || dialog.get_data() <= 0) return;
        qty = dialog.get_data();
    }
    // Lines from scale labels are passed over, since their quantity belongs to one labelled pack.
    // Tapping the same product later starts a separate line.
    auto line = std::find_if(cart_.begin(), cart_.end(),
        [&](const CartLine& l) { return l.product.id == product.id && !l.scale_label; });
    if (line != cart_.end())
        line->qty += qty;
    else
        cart_.emplace_back(product, qty);
    refresh_all();
}

void SaleWindow::_add_scale_line(const Product& product, double qty)
{
    if (!product.is_active) {
        show_unavailable(product);
        return;
    }
    // The label says how much: no sell-by-amount question, and a line of its own.
    CartLine& line = cart_.emplace_back(product, qty);
    // Marks the line so that _add_product_to_cart will not merge into it. Two labels of 0.5
    // therefore stay two lines of 0.5 and do not become one of 1.0.
    line.scale_label = true;
    refresh_all();
}

void SaleWindow::show_unavailable(const Product& product)
{
    prompts().warning(
        this, QStringLiteral("Unavailable"), QStringLiteral("%1 is not active for sale.").arg(product.name));
}

Totals SaleWindow::_compute_totals() const
{
    // The pos:: prefix is needed: without it the name would resolve to this member function, which
    // hides the free function.
    return pos::_compute_totals(cart_, overall_discount_pct_);
}

std::pair<std::optional<qint64>, QString> SaleWindow::_current_customer() const
{
    return payment_->current_customer();
}

double SaleWindow::_paid_amount_value() const
{
    return payment_->paid_amount_value();
}

void SaleWindow::set_paid_text(const QString& text)
{
    payment_->set_paid_text(text);
}

// Sets the discount from code, as when a cart is cleared or resumed. It refreshes the totals at
// once, so callers change cart_ first; otherwise the new discount would briefly be shown against
// the old lines.
void SaleWindow::set_overall_discount(double pct)
{
    QDoubleSpinBox* box = payment_->discount_box();
    {
        // Keeps the box from announcing the change, which would otherwise come back as if the
        // cashier had typed it. The inner braces end the blocking right after the value is set.
        const QSignalBlocker blocker(box);
        box->setValue(pct);
    }
    // Read back from the box instead of taking pct, because a spin box rounds to its decimals and
    // clamps to its range: with two decimals, 12.346 becomes 12.35. The totals then use the very
    // number on the screen.
    overall_discount_pct_ = box->value();
    refresh_totals_only();
}

void SaleWindow::fill_exact_cash()
{
    payment_->pay_by_box()->setCurrentText(QStringLiteral("Cash"));
    // Fills in the total as it stands at this moment, so the payment matches exactly and no change
    // is due.
    payment_->set_paid_text(PaymentPanel::plain_amount(_compute_totals().total_payable));
    payment_->paid_field()->setFocus();
}

// For changes to the cart's lines. When only the discount or the paid amount changes,
// refresh_totals_only is enough and spares rebuilding the cart table.
void SaleWindow::refresh_all()
{
    _refresh_mini_cart();
    refresh_totals_only();
}

void SaleWindow::_refresh_mini_cart()
{
    totals_->show_cart(cart_);
}

void SaleWindow::refresh_totals_only()
{
    // Computed once and given to both panels, so they cannot show different figures.
    const Totals totals = _compute_totals();
    totals_->show_totals(totals, int(cart_.size()));
    payment_->show_totals(totals);
    try {
        // A forecast: with 41 sales counted it shows 42. The number that ends up on the receipt is
        // the one _write_sale returns, which may differ if another till sells first.
        totals_->show_next_invoice(sale_counter_->count() + 1);
    } catch (const DbError& e) {
        // Counted on every keystroke of the paid field, so a failure is shown in place, not in a box.
        totals_->show_next_invoice(std::nullopt, e.message());
    }
}

// The text in "what" completes the sentence "Could not ...", so it starts with a verb, as in "load
// the products". Both values go into one arg call, so a "%1" or "%2" inside them is not mistaken
// for a placeholder.
void SaleWindow::report_db_error(const QString& what, const QString& error)
{
    prompts().critical(
        this, QStringLiteral("Database Error"), QStringLiteral("Could not %1: %2").arg(what, error));
}

void SaleWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The payment and cart panels are adjusted before the grid is asked to reflow, because their
    // size decides how much room the tiles have.
    payment_->set_compact(height() < COMPACT_BELOW_HEIGHT);
    totals_->set_may_widen(width() >= WIDER_CART_FROM_WIDTH);
    grid_->schedule_reflow();
}

void SaleWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    grid_->schedule_reflow();
    // A window can be shown many times. Only the first showing moves the focus to the paid field;
    // later ones leave it where the cashier had it.
    if (!focused_once_) {
        focused_once_ = true;
        payment_->paid_field()->setFocus();
    }
}

} // namespace pos::ui
