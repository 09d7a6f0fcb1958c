/*
 * Takes the payment details of a sale and shows what is due. The widgets are created once and then
 * only moved between layouts: the wide form has four columns in one or two rows, the compact form
 * has stacked rows and a keypad that unfolds over the screen. set_compact() switches by clearing
 * the layouts and building the other form. The paid field's text is the one source of the paid
 * amount, which the keypad and quick-cash buttons rewrite. Due and change are recomputed only in
 * show_totals(), so they follow a new paid amount when that is called again.
 */
#include "ui/sale/payment_panel.h"

#include "core/app/currency.h"
#include "core/customers/customers.h"
#include "core/db/database.h"
#include "core/sales/tender.h"
#include "ui/common/number_box.h"
#include "ui/common/prompts.h"
#include "ui/common/tones.h"
#include "ui/sale/eliding_label.h"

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

// Serves both as the first entry of the customer box and as the name reported when no customer is
// chosen.
const QString PaymentPanel::WALK_IN = QStringLiteral("Walk-in Customer");
const QString PaymentPanel::ADD_CUSTOMER = QStringLiteral("+ Add New Customer…");

namespace {

// The label is also the key's identity: press_key() compares against it.
const QString BACK_KEY = QStringLiteral("⌫ Back");
// Marks the "add" entry by a flag instead of its text, so a customer of the same name is not
// mistaken for it. Qt::UserRole itself holds the customer's id.
constexpr int ADD_ENTRY_ROLE = Qt::UserRole + 1;
// Between the columns side by side, and in two rows, where every pixel of width counts.
constexpr int COLUMN_SPACING = 20;
constexpr int TWO_ROW_SPACING = 12;
// 12px high; 6px at the sides so that the two large buttons share a row on 1280 px screens. The compact
// form gives them the height of the other buttons.
const char* const LARGE_BUTTON_STYLE = "QPushButton { padding: 12px 6px; }";
const char* const COMPACT_LARGE_BUTTON_STYLE = "QPushButton { padding: 8px 6px; }";
constexpr int PAID_CAPTION_HEIGHT = 40; // two lines in the wide form
const char* const PAID_STYLE = "font-size: 18px; font-weight: bold;";
// Buttons of the compact form's quick-cash row: narrower than the look's 40 px and 8 px padding.
const char* const COMPACT_KEY_STYLE = "QPushButton { padding: 7px 2px; min-width: 30px; }";

// What may be typed into the paid field: 0 to MAX_PAID with at most two decimals. The keypad and the
// buttons write the text directly and are not held to this.
class PaidValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        // Takes "12", "12.", ".5" and "12.34"; refuses "12.345", "-1" and "1,5".
        static const QRegularExpression form(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
        // Lets the cashier clear the field before typing a new amount.
        if (input.isEmpty()) return Intermediate;
        // Typing into the starting "0" replaces it: "0" then "3" reads "3", not "03".
        qsizetype zeros = 0;
        // Counts the zeros that stand before another digit: two in "007", which becomes "7". "0.5"
        // and a lone "0" keep theirs, since no digit follows the zero directly.
        while (
            zeros + 1 < input.size() && input.at(zeros) == QLatin1Char('0') && input.at(zeros + 1).isDigit())
            ++zeros;
        if (zeros > 0) {
            input.remove(0, zeros);
            // The cursor moves left with the text, so in "03" it goes from 2 to 1 and stays behind
            // the typed digit.
            pos = std::max(0, pos - int(zeros));
        }
        if (!form.match(input).hasMatch()) return Invalid;
        if (PaymentPanel::parse_amount(input) > PaymentPanel::MAX_PAID) return Invalid;
        // A lone point is no number yet, but must be allowed on the way to ".5".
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
    if (large) b->setStyleSheet(QString::fromLatin1(LARGE_BUTTON_STYLE));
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
    // The order matters: the layouts place widgets that must exist by then, lay_out_wide() fills
    // outer_, and load_customers() fills the customer box.
    build_widgets(can_discount, can_void);
    outer_ = new QVBoxLayout(this);
    lay_out_wide();
    load_customers();
}

PaymentPanel::~PaymentPanel()
{
    // While unfolded over the screen the keypad's frame belongs to the screen, not to this panel.
    delete keypad_popup_.data();
}

// Creates each widget and its connections once, whichever form is shown. A widget made without a
// parent gets one when a layout first places it.
void PaymentPanel::build_widgets(bool can_discount, bool can_void)
{
    paid_caption_ = new ElidingLabel(PAID_CAPTION_HEIGHT);
    paid_caption_->setProperty("role", QStringLiteral("caption"));
    paid_caption_->set_full_text(QStringLiteral("Paid Amount (type or click keypad)"));
    paid_ = new QLineEdit(QStringLiteral("0"));
    paid_->setValidator(new PaidValidator(paid_));
    paid_->setStyleSheet(QString::fromLatin1(PAID_STYLE) + QStringLiteral(" padding: 10px;"));
    // textChanged also fires for setText(), so amounts from the keypad and the quick-cash buttons
    // are announced like typed ones.
    connect(paid_, &QLineEdit::textChanged, this, &PaymentPanel::paid_changed);

    auto amount = [](const char* tone) {
        auto* value = new QLabel(fmt_money_unbroken(0.0));
        value->setWordWrap(true);
        value->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
        value->setProperty("tone", QString::fromLatin1(tone));
        return value;
    };
    due_caption_ = caption(QStringLiteral("Due Amount"));
    due_ = amount("due");
    change_caption_ = caption(QStringLiteral("Change Amount"));
    change_ = amount("change");

    customer_caption_ = caption(QStringLiteral("Customer"));
    customer_ = new QComboBox;
    // Long customer names must not widen the screen; the open list still shows them in full.
    customer_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    customer_->setMinimumContentsLength(8);
    connect(customer_, &QComboBox::currentIndexChanged, this, &PaymentPanel::on_customer_chosen);
    pay_by_caption_ = caption(QStringLiteral("Pay By"));
    pay_by_ = new QComboBox;
    pay_by_->addItems({ QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other") });
    comment_caption_ = caption(QStringLiteral("Comment (optional)"));
    comment_ = new QLineEdit;

    quick_cash_caption_ = caption(QStringLiteral("Quick Cash"));
    for (double value : QUICK_CASH) {
        auto* b = new QPushButton(plain_amount(value));
        b->setObjectName(QStringLiteral("denomButton"));
        b->setFocusPolicy(Qt::NoFocus);
        // The value is captured by copy, because the loop variable is gone by the time of the
        // click.
        connect(b, &QPushButton::clicked, this, [this, value] { add_quick_cash(value); });
        quick_cash_.push_back(b);
    }

    keypad_caption_ = caption(QStringLiteral("Keypad"));
    // The order is the order on screen: key_grid() places the keys by their index, three to a row.
    static const char* const keys[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "C" };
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
    for (const char* key : keys) {
        QPushButton* b = make_key(QString::fromUtf8(key));
        if (b->text() == QLatin1String("C")) b->setToolTip(QStringLiteral("Clear"));
    }
    // Must be made last: key_grid() leaves out the last key, and both forms place keypad_.back()
    // under the grid.
    make_key(BACK_KEY);
    keypad_toggle_ = new QPushButton(QStringLiteral("Keypad"));
    keypad_toggle_->setObjectName(QStringLiteral("keypadButton"));
    keypad_toggle_->setStyleSheet(QString::fromLatin1(COMPACT_KEY_STYLE)
        + QStringLiteral("QPushButton { font-size: 10pt; padding-left: 8px; padding-right: 8px; }"));
    keypad_toggle_->setCheckable(true);
    keypad_toggle_->setFocusPolicy(Qt::NoFocus);
    keypad_toggle_->setToolTip(QStringLiteral("Show or hide the keypad"));
    // Connected to toggled, not clicked, so that unchecking the button from code, as hideEvent()
    // does, folds the keypad too.
    connect(keypad_toggle_, &QPushButton::toggled, this, &PaymentPanel::show_keypad);
    keypad_popup_ = new QFrame(this);
    keypad_popup_->setObjectName(QStringLiteral("saleKeypadPopup"));
    keypad_popup_->hide();

    total_payable_ = new QLabel;
    total_payable_->setObjectName(QStringLiteral("totalPayableValue"));
    total_payable_->setWordWrap(true);
    discount_caption_ = caption(QStringLiteral("Overall Disc %"));
    discount_ = new QDoubleSpinBox;
    use_plain_numbers(discount_);
    discount_->setRange(0.0, 100.0);
    discount_->setDecimals(2);
    discount_->setEnabled(can_discount);
    connect(discount_, &QDoubleSpinBox::valueChanged, this, &PaymentPanel::discount_changed);
    discount_applied_ = new QLabel;
    discount_applied_->setProperty("role", QStringLiteral("hint"));
    discount_applied_->setWordWrap(true);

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
    // Comes last, since it reads the paid field and writes to labels created above.
    show_totals(Totals {});
}

void PaymentPanel::clear_layout()
{
    // Sub-layouts go with their items; the widgets stay, to be placed again.
    while (QLayoutItem* item = outer_->takeAt(0))
        delete item;
    // A widget holds one layout at a time, so the old one must go before lay_out_compact() can
    // install another on the frame.
    if (QLayout* keys = keypad_popup_ ? keypad_popup_->layout() : nullptr) delete keys;
    // These pointed into the layouts just deleted. The compact form leaves them empty, so code
    // that uses the columns must check compact_ first.
    rows_[0] = rows_[1] = nullptr;
    columns_.clear();
}

void PaymentPanel::lay_out_wide()
{
    // This and the next two lines undo what the compact form sets on the same widgets.
    paid_caption_->set_max_height(PAID_CAPTION_HEIGHT);
    paid_caption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    paid_->setStyleSheet(QString::fromLatin1(PAID_STYLE) + QStringLiteral(" padding: 10px;"));
    outer_->setContentsMargins(18, 16, 18, 16);
    outer_->setSpacing(TWO_ROW_SPACING);
    // Both rows are created at once; the second stays empty until arrange() moves the totals
    // column into it.
    for (QHBoxLayout*& row : rows_) {
        row = new QHBoxLayout;
        row->setSpacing(COLUMN_SPACING);
        outer_->addLayout(row);
    }
    // The numbers are stretch shares: of 8 parts, the totals column gets 3. It must stay last,
    // because arrange() and minimumSizeHint() take the last column as the one for the second row.
    columns_ = { { paid_column(), 2 }, { quick_cash_column(), 1 }, { keypad_column(), 2 },
        { totals_column(), 3 } };
    // Has to match the placing below, since arrange() does nothing when the flag already has the
    // wanted value.
    two_rows_ = false;
    for (const auto& [column, share] : columns_)
        rows_[0]->addLayout(column, share);
    for (QWidget* w : { static_cast<QWidget*>(quick_cash_caption_), static_cast<QWidget*>(keypad_caption_) })
        w->show();
    for (QPushButton* key : keypad_)
        key->show();
    keypad_toggle_->hide();
    for (QPushButton* b : quick_cash_)
        b->setStyleSheet(QString());
    for (QPushButton* b : { complete_, print_ })
        b->setStyleSheet(QString::fromLatin1(LARGE_BUTTON_STYLE));
    // Decided here as well as in resizeEvent(), because a switch of form need not change the
    // panel's size and so may bring no resize event.
    arrange(width() < one_row_min_width());
}

void PaymentPanel::lay_out_compact()
{
    outer_->setContentsMargins(14, 8, 14, 8);
    outer_->setSpacing(4);
    for (QPushButton* b : { complete_, print_ })
        b->setStyleSheet(QString::fromLatin1(COMPACT_LARGE_BUTTON_STYLE));
    auto field = [](QLabel* title, QWidget* w) {
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(title);
        v->addWidget(w);
        return v;
    };

    // The paid field beside due, change and the discount applied, each a caption and its value in a line.
    auto* money = new QHBoxLayout;
    money->setSpacing(12);
    // One line, cut with an ellipsis rather than widening the screen beside long amounts.
    paid_caption_->set_max_height(paid_caption_->fontMetrics().lineSpacing());
    paid_caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paid_->setStyleSheet(QString::fromLatin1(PAID_STYLE) + QStringLiteral(" padding: 6px 10px;"));
    money->addLayout(field(paid_caption_, paid_), 1);
    auto* amounts = new QGridLayout;
    amounts->setHorizontalSpacing(8);
    amounts->setVerticalSpacing(2);
    amounts->addWidget(due_caption_, 0, 0);
    amounts->addWidget(due_, 0, 1, Qt::AlignRight);
    amounts->addWidget(change_caption_, 1, 0);
    amounts->addWidget(change_, 1, 1, Qt::AlignRight);
    // Spans both columns, as this label holds its caption and its amount in one text.
    amounts->addWidget(discount_applied_, 2, 0, 1, 2);
    money->addLayout(amounts);
    outer_->addLayout(money);

    auto* quick = new QHBoxLayout;
    quick->setSpacing(4);
    // Seven amounts and the keypad button share one row, also beside the cart on a 1024 px screen.
    for (QPushButton* b : quick_cash_) {
        b->setStyleSheet(QString::fromLatin1(COMPACT_KEY_STYLE));
        quick->addWidget(b, 1);
    }
    quick->addSpacing(6);
    quick->addWidget(keypad_toggle_);
    outer_->addLayout(quick);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(6);
    fields->addLayout(field(customer_caption_, customer_), 0, 0);
    fields->addLayout(field(pay_by_caption_, pay_by_), 0, 1);
    fields->addLayout(field(comment_caption_, comment_), 1, 0);
    fields->addLayout(field(discount_caption_, discount_), 1, 1);
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 2);
    outer_->addLayout(fields);

    outer_->addWidget(total_payable_);

    auto* row1 = new QHBoxLayout;
    for (QPushButton* b : { cash_, save_, clear_, split_ })
        row1->addWidget(b);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(complete_);
    row2->addWidget(print_);
    outer_->addLayout(row1);
    outer_->addLayout(row2);

    // The keypad stands in its own frame, unfolded over the screen above the "Keypad" button.
    auto* keys = new QVBoxLayout(keypad_popup_);
    keys->setContentsMargins(12, 10, 12, 10);
    keys->setSpacing(6);
    keys->addWidget(keypad_caption_);
    keys->addLayout(key_grid());
    keys->addWidget(keypad_.back());
    // Has no place in this row layout; set_compact() leaves it out when it shows the widgets
    // again.
    quick_cash_caption_->hide();
    keypad_toggle_->show();
    two_rows_ = false;
}

void PaymentPanel::set_compact(bool compact)
{
    if (compact == compact_) return;
    compact_ = compact;
    show_keypad(false);
    {
        // The keypad is folded already, so the signal would only repeat that. The button must
        // still be unchecked, or the next click would fold instead of unfold.
        const QSignalBlocker blocker(keypad_toggle_);
        keypad_toggle_->setChecked(false);
    }
    // The new form is built into the same outer_, so the old one has to be taken out first.
    clear_layout();
    if (compact)
        lay_out_compact();
    else
        lay_out_wide();
    // Widgets moved to another parent are shown again, except what this form keeps hidden.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != keypad_popup_ && w != keypad_toggle_ && w != quick_cash_caption_) w->show();
    // The two forms have different minimum sizes, which the surrounding layout has to ask for
    // again.
    updateGeometry();
}

bool PaymentPanel::keypad_unfolded() const
{
    return keypad_popup_ && keypad_popup_->isVisible();
}

void PaymentPanel::show_keypad(bool unfold)
{
    if (!keypad_popup_) return;
    // In the wide form the keys stand in their own column, so there is nothing to unfold.
    if (!unfold || !compact_) {
        keypad_popup_->hide();
        return;
    }
    // Over the screen, not inside this panel, so that it covers the grid instead of pushing it away.
    QWidget* host = parentWidget() ? parentWidget() : this;
    if (keypad_popup_->parentWidget() != host) keypad_popup_->setParent(host);
    // A widget turns invisible when it changes parent, as the keys do on their way into this
    // frame, so each is shown explicitly.
    for (QWidget* w : keypad_popup_->findChildren<QWidget*>())
        w->show();
    keypad_popup_->adjustSize();
    // Placed before it is shown, so that it does not appear at its former position first.
    place_keypad_popup();
    keypad_popup_->show();
    keypad_popup_->raise();
    // Typing on the keyboard goes on working beside the unfolded keys.
    paid_->setFocus();
}

void PaymentPanel::place_keypad_popup()
{
    QWidget* host = keypad_popup_->parentWidget();
    const QSize size = keypad_popup_->sizeHint().expandedTo(QSize(220, 0));
    // Over the grid, just above this panel, in line with the button's right edge, so that due and change
    // stay in sight while typing; moved inside the screen.
    const int right = keypad_toggle_->mapTo(host, keypad_toggle_->rect().topRight()).x();
    // mapTo() gives this panel's top edge in the host's coordinates; if the panel is its own host,
    // the button's top edge serves instead.
    const int top = host == this ? keypad_toggle_->y() : mapTo(host, QPoint(0, 0)).y();
    // With the button's right edge at 799, a top of 500 and a size of 220 by 260, the frame starts
    // at 580, 234: its right edge is 799 again, because QRect counts the last pixel, and 6 pixels
    // stay free below it.
    QRect r(QPoint(right - size.width() + 1, top - size.height() - 6), size);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // frame wider than the screen then starts at its left edge.
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, host->width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, host->height() - r.height())));
    keypad_popup_->setGeometry(r);
}

// Counts with the one-row spacing even while two rows are shown, so the switching point does not
// depend on the current arrangement. Columns of at least 250, 100, 150 and 300 pixels need 800 + 3
// * 20 + 36 for the margins = 896; any narrower panel gets two rows.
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
    // There are no columns in the compact form, and columns_.back() below needs at least one.
    if (compact_) return QFrame::minimumSizeHint();
    // Two rows: the first three columns over the totals column.
    int first = 0;
    // The narrower two-row width is reported even while one row is shown; otherwise the
    // surrounding layout would not let the panel shrink far enough to switch.
    for (std::size_t i = 0; i + 1 < columns_.size(); ++i)
        first += columns_[i].first->minimumSize().width();
    // Four columns leave three in the first row, with two gaps between them: 24 pixels.
    first += TWO_ROW_SPACING * int(columns_.size() - 2);
    const QMargins m = outer_->contentsMargins();
    const int width = std::max(first, columns_.back().first->minimumSize().width()) + m.left() + m.right();
    // The height is that of the current arrangement, so it changes when arrange() moves the last
    // column.
    return { width, outer_->minimumSize().height() };
}

void PaymentPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (compact_) {
        // No layout manages the unfolded frame, so it has to be moved along by hand.
        if (keypad_unfolded()) place_keypad_popup();
        return;
    }
    arrange(width() < one_row_min_width());
}

void PaymentPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The unfolded keypad may belong to the screen and would stay visible without the panel.
    // Unchecking the button folds it through show_keypad(false).
    keypad_toggle_->setChecked(false);
}

void PaymentPanel::arrange(bool two_rows)
{
    // Called on each resize in the wide form; the columns are moved only when the switching point
    // is crossed.
    if (two_rows == two_rows_) return;
    two_rows_ = two_rows;
    for (const auto& column : columns_) {
        // The column stands in one of the two rows; removing it from the other does nothing.
        rows_[0]->removeItem(column.first);
        rows_[1]->removeItem(column.first);
        // addLayout() refuses a layout that still has a parent, so the column is released before
        // it is placed again.
        column.first->setParent(nullptr);
    }
    for (QHBoxLayout* row : rows_)
        row->setSpacing(two_rows ? TWO_ROW_SPACING : COLUMN_SPACING);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Only the last column goes to the second row, and only in the two-row arrangement.
        QHBoxLayout* row = two_rows && i + 1 == columns_.size() ? rows_[1] : rows_[0];
        row->addLayout(columns_[i].first, columns_[i].second);
    }
    updateGeometry();
}

QVBoxLayout* PaymentPanel::paid_column()
{
    auto* v = column_layout();
    v->addWidget(paid_caption_);
    v->addWidget(paid_);
    auto* amounts = new QHBoxLayout;
    for (const auto& [title, value] :
        { std::pair { due_caption_, due_ }, std::pair { change_caption_, change_ } }) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(title);
        box->addWidget(value);
        amounts->addLayout(box);
    }
    v->addLayout(amounts);
    for (QWidget* w : { static_cast<QWidget*>(customer_caption_), static_cast<QWidget*>(customer_),
             static_cast<QWidget*>(pay_by_caption_), static_cast<QWidget*>(pay_by_),
             static_cast<QWidget*>(comment_caption_), static_cast<QWidget*>(comment_) })
        v->addWidget(w);
    // Takes the spare height, so the fields stay together at the top.
    v->addStretch(1);
    return v;
}

QVBoxLayout* PaymentPanel::quick_cash_column()
{
    auto* v = column_layout();
    v->addWidget(quick_cash_caption_);
    for (QPushButton* b : quick_cash_)
        v->addWidget(b);
    v->addStretch(1);
    return v;
}

// Key i goes to row i / 3 and column i % 3, counted from zero: "8" has index 7 and lands in row 2,
// column 1.
QLayout* PaymentPanel::key_grid()
{
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // Four rows of three: 1 2 3; 4 5 6; 7 8 9; . 0 C ("⌫ Back" is the last key, under the grid).
    for (int i = 0; i + 1 < int(keypad_.size()); ++i)
        grid->addWidget(keypad_[size_t(i)], i / 3, i % 3);
    return grid;
}

QVBoxLayout* PaymentPanel::keypad_column()
{
    auto* v = column_layout();
    v->addWidget(keypad_caption_);
    v->addLayout(key_grid());
    v->addWidget(keypad_.back());
    v->addStretch(1);
    return v;
}

QVBoxLayout* PaymentPanel::totals_column()
{
    auto* v = column_layout();
    v->addWidget(total_payable_);
    auto* disc_row = new QHBoxLayout;
    disc_row->addWidget(discount_caption_);
    disc_row->addWidget(discount_, 1);
    v->addLayout(disc_row);
    v->addWidget(discount_applied_);
    // The spare height goes here, which keeps the buttons at the bottom edge of the panel.
    v->addStretch(1);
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
    return v;
}

double PaymentPanel::parse_amount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Gives the shortest plain text of an amount: 0.1 + 0.2 goes from "0.300000" to "0.3", and 50 from
// "50.000000" over "50." to "50". The loop stops at the point, so the zeros of 100 survive.
QString PaymentPanel::plain_amount(double amount)
{
    // Six decimals keep any amount a cashier can reach exact while hiding binary noise (0.1 + 0.2).
    QString text = QString::number(amount, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative amount rounds to "-0.000000" and would otherwise be shown as "-0".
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

// Finds a key by its label, such as "7" or BACK_KEY, and returns null for a label no key has.
QPushButton* PaymentPanel::key_button(const QString& key) const
{
    for (QPushButton* b : keypad_)
        if (b->text() == key) return b;
    return nullptr;
}

void PaymentPanel::press_key(const QString& key)
{
    QString text = paid_->text();
    // An emptied field is treated as "0", so the branches below need no case of their own for it.
    if (text.isEmpty()) text = QStringLiteral("0");
    if (key == QLatin1String("C")) {
        text = QStringLiteral("0");
    } else if (key == BACK_KEY) {
        text.chop(1);
        if (text.isEmpty()) text = QStringLiteral("0");
    } else if (key == QLatin1String(".")) {
        // Stands before the branch that replaces "0", so a point after the starting zero gives
        // "0.". A second point is ignored.
        if (!text.contains(QLatin1Char('.'))) text += key;
    } else if (text == QLatin1String("0")) {
        // A digit replaces the starting zero: "0" and then "5" gives "5", and a further "2" gives
        // "52".
        text = key;
    } else {
        text += key;
    }
    paid_->setText(text);
    paid_->setFocus();
}

void PaymentPanel::add_quick_cash(double amount)
{
    // Adds to the amount already there: 50 on top of "20" gives "70".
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
    // One of the two sides is shown at a time: 30 paid on 50 leaves 20 due, while 60 paid would
    // give -10 and is held at 0, the rest being a matter of change.
    due_->setText(fmt_money_unbroken(std::max(0.0, totals.total_payable - paid)));
    change_->setText(fmt_money_unbroken(change_due(paid, totals.total_payable)));
}

void PaymentPanel::load_customers()
{
    // The choice is read before the box is cleared, so it survives the reload. While the box is
    // still empty, it reads as walk-in.
    fill_customers(current_customer().first);
}

void PaymentPanel::load_customers_choosing(std::optional<qint64> customer_id)
{
    fill_customers(customer_id);
}

void PaymentPanel::fill_customers(std::optional<qint64> wanted)
{
    // Clearing and refilling change the current index several times; without the blocker each
    // change would reach on_customer_chosen() as if the cashier had picked an entry.
    const QSignalBlocker blocker(customer_);
    customer_->clear();
    // Carries no id, which is how current_customer() tells it from a stored customer.
    customer_->addItem(WALK_IN);
    try {
        for (const Customer& c : list_active_customers())
            customer_->addItem(c.name, QVariant::fromValue(c.id));
    } catch (const DbError& e) {
        // The box still gets its two fixed entries after a failure, so a walk-in customer can be
        // chosen.
        prompts().critical(this, QStringLiteral("Customers"),
            QStringLiteral("Could not read the customers: ") + e.message());
    }
    customer_->addItem(ADD_CUSTOMER);
    customer_->setItemData(customer_->count() - 1, true, ADD_ENTRY_ROLE);
    // Index 0 is the walk-in entry. It stays the choice when no customer is wanted or the wanted
    // one is no longer in the list.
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
    // No selection, the "add" entry and the walk-in entry all count as walk-in.
    if (i < 0 || customer_->itemData(i, ADD_ENTRY_ROLE).toBool() || !customer_->itemData(i).isValid())
        return { std::nullopt, WALK_IN };
    return { customer_->itemData(i).toLongLong(), customer_->itemText(i) };
}

void PaymentPanel::on_customer_chosen(int index)
{
    // The "add" entry is an action, not a customer. add_new_customer() refills the box on each of
    // its ways out, so the entry does not stay selected.
    if (index >= 0 && customer_->itemData(index, ADD_ENTRY_ROLE).toBool()) add_new_customer();
}

void PaymentPanel::add_new_customer()
{
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Add New Customer"), QStringLiteral("Customer name:"));
    // A cancelled prompt or a blank name ends at the walk-in entry, not at the customer chosen
    // before.
    if (!name || name->trimmed().isEmpty()) {
        load_customers_choosing(std::nullopt);
        return;
    }
    // Cancelling this second prompt does not give up the customer; it counts as no phone number.
    const QString phone
        = prompts()
              .get_text(this, QStringLiteral("Add New Customer"), QStringLiteral("Phone (optional):"))
              .value_or(QString())
              .trimmed();
    try {
        CustomerData data;
        data.name = name->trimmed();
        if (!phone.isEmpty()) data.phone = phone;
        // The new customer is not in the box yet, so the list is read again and the returned id
        // chosen in it.
        load_customers_choosing(add_customer(data));
    } catch (const Error& e) {
        prompts().critical(this, QStringLiteral("Add New Customer"),
            QStringLiteral("Could not add the customer: ") + e.message());
        load_customers_choosing(std::nullopt);
    }
}

} // namespace pos::ui
