#include "ui/sale/payment_panel.h"

#include "core/app/currency.h"
#include "core/customers/customers.h"
#include "core/db/database.h"
#include "core/sales/tender.h"
#include "ui/common/number_box.h"
#include "ui/common/tones.h"
#include "ui/shell/prompts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace pos::ui {

const QString PaymentPanel::WALK_IN = QStringLiteral("Walk-in Customer");
const QString PaymentPanel::ADD_CUSTOMER = QStringLiteral("+ Add New Customer…");

namespace {

const QString BACK_KEY = QStringLiteral("⌫ Back");
constexpr int ADD_ENTRY_ROLE = Qt::UserRole + 1;
// Between the columns side by side, and in two rows, where every pixel of width counts.
constexpr int COLUMN_SPACING = 20;
constexpr int TWO_ROW_SPACING = 12;

// What may be typed into the paid field: 0 to MAX_PAID with at most two decimals. The keypad and the
// buttons write the text directly and are not held to this.
class PaidValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        static const QRegularExpression form(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
        if (input.isEmpty()) return Intermediate;
        // Typing into the starting "0" replaces it: "0" then "3" reads "3", not "03".
        qsizetype zeros = 0;
        while (
            zeros + 1 < input.size() && input.at(zeros) == QLatin1Char('0') && input.at(zeros + 1).isDigit())
            ++zeros;
        if (zeros > 0) {
            input.remove(0, zeros);
            pos = std::max(0, pos - int(zeros));
        }
        if (!form.match(input).hasMatch()) return Invalid;
        if (PaymentPanel::parse_amount(input) > PaymentPanel::MAX_PAID) return Invalid;
        return input == QLatin1String(".") ? Intermediate : Acceptable;
    }
};

// Captions may wrap, so that on a 1280 px screen the four columns fit beside the category and cart panels.
QLabel* caption(const QString& text)
{
    QLabel* label = make_caption(text);
    label->setWordWrap(true);
    return label;
}

// Tones colour a button while it is enabled only, so a disabled one keeps the look's disabled colours.
QPushButton* coloured_button(const QString& text, Tone tone, const QString& tooltip, bool large = false)
{
    QPushButton* b = make_button(text, tone);
    // 12px high; 6px at the sides so that the two large buttons share a row on 1280 px screens.
    if (large) b->setStyleSheet(QStringLiteral("QPushButton { padding: 12px 6px; }"));
    b->setToolTip(tooltip);
    return b;
}

// Columns are layouts, not widgets: a plain widget would paint the window colour over the panel.
QVBoxLayout* column_layout()
{
    auto* v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    return v;
}

} // namespace

PaymentPanel::PaymentPanel(bool can_discount, bool can_void, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("salePaymentPanel"));
    setMinimumHeight(250);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(18, 16, 18, 16);
    outer_->setSpacing(TWO_ROW_SPACING);
    for (QHBoxLayout*& row : rows_) {
        row = new QHBoxLayout;
        row->setSpacing(COLUMN_SPACING);
        outer_->addLayout(row);
    }
    columns_ = { { build_paid_column(), 2 }, { build_quick_cash_column(), 1 }, { build_keypad_column(), 2 },
        { build_totals_column(can_discount, can_void), 3 } };
    for (const auto& [column, share] : columns_)
        rows_[0]->addLayout(column, share);
    load_customers();
}

int PaymentPanel::one_row_min_width() const
{
    int width = 0;
    for (const auto& column : columns_)
        width += column.first->minimumSize().width();
    const QMargins m = outer_->contentsMargins();
    return width + COLUMN_SPACING * int(columns_.size() - 1) + m.left() + m.right();
}

QSize PaymentPanel::minimumSizeHint() const
{
    // Two rows: the first three columns over the totals column.
    int first = 0;
    for (std::size_t i = 0; i + 1 < columns_.size(); ++i)
        first += columns_[i].first->minimumSize().width();
    first += TWO_ROW_SPACING * int(columns_.size() - 2);
    const QMargins m = outer_->contentsMargins();
    const int width = std::max(first, columns_.back().first->minimumSize().width()) + m.left() + m.right();
    return { width, outer_->minimumSize().height() };
}

void PaymentPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange(width() < one_row_min_width());
}

void PaymentPanel::arrange(bool two_rows)
{
    if (two_rows == two_rows_) return;
    two_rows_ = two_rows;
    for (const auto& column : columns_) {
        rows_[0]->removeItem(column.first);
        rows_[1]->removeItem(column.first);
        column.first->setParent(nullptr);
    }
    for (QHBoxLayout* row : rows_)
        row->setSpacing(two_rows ? TWO_ROW_SPACING : COLUMN_SPACING);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        QHBoxLayout* row = two_rows && i + 1 == columns_.size() ? rows_[1] : rows_[0];
        row->addLayout(columns_[i].first, columns_[i].second);
    }
    updateGeometry();
}

QVBoxLayout* PaymentPanel::build_paid_column()
{
    auto* v = column_layout();
    v->addWidget(caption(QStringLiteral("Paid Amount (type or click keypad)")));
    paid_ = new QLineEdit(QStringLiteral("0"));
    paid_->setValidator(new PaidValidator(paid_));
    paid_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 10px;"));
    connect(paid_, &QLineEdit::textChanged, this, &PaymentPanel::paid_changed);
    v->addWidget(paid_);

    auto* amounts = new QHBoxLayout;
    auto add_amount = [&](const QString& title, const char* tone) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(caption(title));
        auto* value = new QLabel(fmt_money_unbroken(0.0));
        value->setWordWrap(true);
        value->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
        value->setProperty("tone", QString::fromLatin1(tone));
        box->addWidget(value);
        amounts->addLayout(box);
        return value;
    };
    due_ = add_amount(QStringLiteral("Due Amount"), "due");
    change_ = add_amount(QStringLiteral("Change Amount"), "change");
    v->addLayout(amounts);

    v->addWidget(caption(QStringLiteral("Customer")));
    customer_ = new QComboBox;
    // Long customer names must not widen the screen; the open list still shows them in full.
    customer_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    customer_->setMinimumContentsLength(8);
    connect(customer_, &QComboBox::currentIndexChanged, this, &PaymentPanel::on_customer_chosen);
    v->addWidget(customer_);
    v->addWidget(caption(QStringLiteral("Pay By")));
    pay_by_ = new QComboBox;
    pay_by_->addItems({ QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other") });
    v->addWidget(pay_by_);
    v->addWidget(caption(QStringLiteral("Comment (optional)")));
    comment_ = new QLineEdit;
    v->addWidget(comment_);
    v->addStretch(1);
    return v;
}

QVBoxLayout* PaymentPanel::build_quick_cash_column()
{
    auto* v = column_layout();
    v->addWidget(caption(QStringLiteral("Quick Cash")));
    for (double amount : QUICK_CASH) {
        auto* b = new QPushButton(plain_amount(amount));
        b->setObjectName(QStringLiteral("denomButton"));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, amount] { add_quick_cash(amount); });
        v->addWidget(b);
        quick_cash_.push_back(b);
    }
    v->addStretch(1);
    return v;
}

QVBoxLayout* PaymentPanel::build_keypad_column()
{
    auto* v = column_layout();
    v->addWidget(caption(QStringLiteral("Keypad")));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    static const char* const keys[4][3]
        = { { "1", "2", "3" }, { "4", "5", "6" }, { "7", "8", "9" }, { ".", "0", "C" } };
    auto make_key = [this](const QString& key) {
        auto* b = new QPushButton(key);
        b->setObjectName(QStringLiteral("keypadButton"));
        // Narrower than the look's keys (10px side padding, 40px wide) so that three keys stand beside
        // the paid column on a 1024 px screen; wider panels stretch them anyway.
        b->setStyleSheet(
            QStringLiteral("QPushButton { padding-left: 6px; padding-right: 6px; min-width: 26px; }"));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, key] { press_key(key); });
        keypad_.push_back(b);
        return b;
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            QPushButton* b = make_key(QString::fromUtf8(keys[r][c]));
            if (b->text() == QLatin1String("C")) b->setToolTip(QStringLiteral("Clear"));
            grid->addWidget(b, r, c);
        }
    v->addLayout(grid);
    v->addWidget(make_key(BACK_KEY));
    v->addStretch(1);
    return v;
}

QVBoxLayout* PaymentPanel::build_totals_column(bool can_discount, bool can_void)
{
    auto* v = column_layout();
    total_payable_ = new QLabel;
    total_payable_->setObjectName(QStringLiteral("totalPayableValue"));
    total_payable_->setWordWrap(true);
    v->addWidget(total_payable_);

    auto* disc_row = new QHBoxLayout;
    disc_row->addWidget(caption(QStringLiteral("Overall Disc %")));
    discount_ = new QDoubleSpinBox;
    use_plain_numbers(discount_);
    discount_->setRange(0.0, 100.0);
    discount_->setDecimals(2);
    discount_->setEnabled(can_discount);
    connect(discount_, &QDoubleSpinBox::valueChanged, this, &PaymentPanel::discount_changed);
    disc_row->addWidget(discount_, 1);
    v->addLayout(disc_row);
    discount_applied_ = new QLabel;
    discount_applied_->setProperty("role", QStringLiteral("hint"));
    discount_applied_->setWordWrap(true);
    v->addWidget(discount_applied_);
    v->addStretch(1);

    cash_ = coloured_button(
        QStringLiteral("Cash"), Tone::Confirm, QStringLiteral("Set Pay By = Cash and fill exact amount due"));
    save_ = coloured_button(
        QStringLiteral("Save"), Tone::Neutral, QStringLiteral("Hold this sale for later (Only Save)"));
    clear_ = coloured_button(QStringLiteral("Clear"), Tone::Remove, QStringLiteral("Clear Cart"));
    clear_->setEnabled(can_void);
    complete_ = coloured_button(QStringLiteral("Complete (F9)"), Tone::Danger,
        QStringLiteral("Complete and Preview receipt — shortcut: F9"), true);
    print_ = coloured_button(QStringLiteral("Print (Ctrl+↵)"), Tone::Neutral,
        QStringLiteral("Print + Enter — finalize immediately"), true);
    split_ = coloured_button(QStringLiteral("Split Payment"), Tone::Primary,
        QStringLiteral("Pay with multiple tenders (e.g. part cash, part card)"));
    connect(cash_, &QPushButton::clicked, this, &PaymentPanel::cash_clicked);
    connect(save_, &QPushButton::clicked, this, &PaymentPanel::save_clicked);
    connect(clear_, &QPushButton::clicked, this, &PaymentPanel::clear_clicked);
    connect(complete_, &QPushButton::clicked, this, &PaymentPanel::complete_clicked);
    connect(print_, &QPushButton::clicked, this, &PaymentPanel::print_clicked);
    connect(split_, &QPushButton::clicked, this, &PaymentPanel::split_clicked);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(cash_);
    row1->addWidget(save_);
    row1->addWidget(clear_);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(complete_);
    row2->addWidget(print_);
    v->addLayout(row1);
    v->addLayout(row2);
    v->addWidget(split_);
    show_totals(Totals {});
    return v;
}

double PaymentPanel::parse_amount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString PaymentPanel::plain_amount(double amount)
{
    // Six decimals keep any amount a cashier can reach exact while hiding binary noise (0.1 + 0.2).
    QString text = QString::number(amount, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

double PaymentPanel::paid_amount_value() const
{
    return parse_amount(paid_->text());
}

void PaymentPanel::set_paid_text(const QString& text)
{
    paid_->setText(text);
}

QPushButton* PaymentPanel::key_button(const QString& key) const
{
    for (QPushButton* b : keypad_)
        if (b->text() == key) return b;
    return nullptr;
}

void PaymentPanel::press_key(const QString& key)
{
    QString text = paid_->text();
    if (text.isEmpty()) text = QStringLiteral("0");
    if (key == QLatin1String("C")) {
        text = QStringLiteral("0");
    } else if (key == BACK_KEY) {
        text.chop(1);
        if (text.isEmpty()) text = QStringLiteral("0");
    } else if (key == QLatin1String(".")) {
        if (!text.contains(QLatin1Char('.'))) text += key;
    } else if (text == QLatin1String("0")) {
        text = key;
    } else {
        text += key;
    }
    paid_->setText(text);
    paid_->setFocus();
}

void PaymentPanel::add_quick_cash(double amount)
{
    paid_->setText(plain_amount(paid_amount_value() + amount));
    paid_->setFocus();
}

void PaymentPanel::show_totals(const Totals& totals)
{
    total_payable_value_ = totals.total_payable;
    // The line may wrap after "Total Payable:", never inside the amount.
    total_payable_->setText(QStringLiteral("Total Payable: ") + fmt_money_unbroken(totals.total_payable));
    discount_applied_->setText(
        QStringLiteral("Discount Applied: ") + fmt_money(totals.overall_discount_amount));
    const double paid = paid_ ? paid_amount_value() : 0.0;
    due_->setText(fmt_money_unbroken(std::max(0.0, totals.total_payable - paid)));
    change_->setText(fmt_money_unbroken(change_due(paid, totals.total_payable)));
}

void PaymentPanel::load_customers()
{
    fill_customers(current_customer().first);
}

void PaymentPanel::load_customers_choosing(std::optional<qint64> customer_id)
{
    fill_customers(customer_id);
}

void PaymentPanel::fill_customers(std::optional<qint64> wanted)
{
    const QSignalBlocker blocker(customer_);
    customer_->clear();
    customer_->addItem(WALK_IN);
    try {
        for (const Customer& c : list_active_customers())
            customer_->addItem(c.name, QVariant::fromValue(c.id));
    } catch (const DbError& e) {
        prompts().critical(this, QStringLiteral("Customers"),
            QStringLiteral("Could not read the customers: ") + e.message());
    }
    customer_->addItem(ADD_CUSTOMER);
    customer_->setItemData(customer_->count() - 1, true, ADD_ENTRY_ROLE);
    int index = 0;
    if (wanted) {
        const int found = customer_->findData(QVariant::fromValue(*wanted));
        if (found >= 0) index = found;
    }
    customer_->setCurrentIndex(index);
}

std::pair<std::optional<qint64>, QString> PaymentPanel::current_customer() const
{
    const int i = customer_->currentIndex();
    if (i < 0 || customer_->itemData(i, ADD_ENTRY_ROLE).toBool() || !customer_->itemData(i).isValid())
        return { std::nullopt, WALK_IN };
    return { customer_->itemData(i).toLongLong(), customer_->itemText(i) };
}

void PaymentPanel::on_customer_chosen(int index)
{
    if (index >= 0 && customer_->itemData(index, ADD_ENTRY_ROLE).toBool()) add_new_customer();
}

void PaymentPanel::add_new_customer()
{
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Add New Customer"), QStringLiteral("Customer name:"));
    if (!name || name->trimmed().isEmpty()) {
        load_customers_choosing(std::nullopt);
        return;
    }
    const QString phone
        = prompts()
              .get_text(this, QStringLiteral("Add New Customer"), QStringLiteral("Phone (optional):"))
              .value_or(QString())
              .trimmed();
    try {
        CustomerData data;
        data.name = name->trimmed();
        if (!phone.isEmpty()) data.phone = phone;
        load_customers_choosing(add_customer(data));
    } catch (const Error& e) {
        prompts().critical(this, QStringLiteral("Add New Customer"),
            QStringLiteral("Could not add the customer: ") + e.message());
        load_customers_choosing(std::nullopt);
    }
}

} // namespace pos::ui
