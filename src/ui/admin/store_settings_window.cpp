/*
 * Shows the store's contact details, currency, receipt printer and scale barcode layout in one
 * form and writes them back together. The constructor fills the choice lists first and loads the
 * stored values last, since loading selects among items that must already exist. Combo boxes carry
 * the value to store as item data, so the visible labels can be worded freely. The scale controls
 * adjust one another through signals, and every route ends in redrawing the layout hint. Filling
 * them from stored values therefore has to follow a fixed order, or the signal handlers would
 * overwrite what was saved.
 */
#include "ui/admin/store_settings_window.h"

#include "core/app/currency.h"
#include "core/sales/receipt.h"
#include "core/store/currencies.h"
#include "core/store/store_settings.h"
#include "services/print_service.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// An empty optional gives the "no default printer" sentence; the note about PDF printers follows
// in both cases.
QString printer_hint_text(const std::optional<QString>& default_printer)
{
    const QString first = default_printer ? QStringLiteral("System default printer: %1").arg(*default_printer)
                                          : QStringLiteral("No default printer detected on this PC.");
    return first
        + QStringLiteral(
            "\nNote: PDF printers (e.g. Microsoft Print to PDF) always ask where to save the file "
            "— that's how they work. Pick a physical printer for silent printing, or \"Ask every "
            "time\" to choose a printer when printing.");
}

} // namespace

StoreSettingsWindow::StoreSettingsWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Store Setup"), this));

    auto* form = new QFormLayout;
    const auto line = [this] { return new QLineEdit(this); };
    store_name_ = line();
    // Read once, when the window is built. Saving does not pass the name on, so this field is for
    // display only.
    store_name_->setText(get_store_name());
    store_name_->setEnabled(false);
    address_ = line();
    city_ = line();
    country_ = line();
    phone_ = line();
    email_ = line();
    website_ = line();

    currency_ = new QComboBox(this);
    // Items are added in the order of CURRENCIES, so an index into that list is also an index into
    // the box. load_settings() relies on this.
    for (const Currency& c : CURRENCIES)
        currency_->addItem(currency_label(c),
            QStringList {
                QString::fromUtf8(c.country), QString::fromLatin1(c.code), QString::fromUtf8(c.symbol) });

    printer_ = new QComboBox(this);
    // This item must stay first: load_settings() falls back to index 0 when the saved printer is
    // not in the list. Its empty data also matches a store that has no printer saved.
    printer_->addItem(QStringLiteral("System Default (prints silently)"), QString());
    printer_->addItem(QStringLiteral("Ask every time (show print dialog)"), ASK_EVERY_TIME);
    // Declared outside the lambda so that it survives a failed listing. The two fixed items are
    // already in the box by then, so the window stays usable, and the hint reports that no default
    // printer was found.
    std::optional<QString> default_printer;
    run_action(this, QStringLiteral("Could not list the printers: "), [&] {
        for (const QString& name : list_available_printers())
            printer_->addItem(name, name);
        default_printer = get_default_printer_name();
    });

    // The name is read-only here; the hint right under it says where it does come from.
    auto* name_cell = new QWidget(this);
    auto* name_column = new QVBoxLayout(name_cell);
    name_column->setContentsMargins(0, 0, 0, 0);
    name_column->setSpacing(3);
    store_name_hint_ = make_small_hint(
        QStringLiteral("The store name is set in installation.ini beside the program (name= under [store])."),
        name_cell);
    name_column->addWidget(store_name_);
    name_column->addWidget(store_name_hint_);
    form->addRow(QStringLiteral("Store Name"), name_cell);
    form->addRow(QStringLiteral("Address"), address_);
    form->addRow(QStringLiteral("City"), city_);
    form->addRow(QStringLiteral("Country"), country_);
    form->addRow(QStringLiteral("Phone"), phone_);
    form->addRow(QStringLiteral("Email"), email_);
    form->addRow(QStringLiteral("Website"), website_);
    form->addRow(QStringLiteral("Currency"), currency_);
    form->addRow(QStringLiteral("Receipt Printer"), printer_);
    layout->addLayout(form);

    currency_hint_
        = make_small_hint(QStringLiteral("This determines the currency symbol shown throughout the app — the "
                                         "Sale screen, receipts, and all reports."),
            this);
    printer_hint_ = make_small_hint(printer_hint_text(default_printer), this);
    layout->addWidget(currency_hint_);
    layout->addWidget(printer_hint_);
    // Has to come before load_settings() below, which writes to the scale controls created here.
    layout->addWidget(build_scale_group());

    auto* save_row = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_row->addWidget(save_);
    save_row->addStretch(1);
    layout->addLayout(save_row);
    layout->addStretch(1);

    connect(save_, &QPushButton::clicked, this, &StoreSettingsWindow::save_settings);

    load_settings();
}

// Can be called again on an open window: an extra currency item from the last load is removed
// first, and absent text values clear their fields.
void StoreSettingsWindow::load_settings()
{
    run_action(this, QStringLiteral("Could not load store settings: "), [&] {
        const std::optional<StoreSettings> st = read_store_settings();
        // A saved currency the list does not have is an item of its own at the top, so that saving without
        // touching the box keeps it; one from an earlier load goes first.
        if (currency_->count() > CURRENCY_COUNT) currency_->removeItem(0);
        // Looked up only after the extra item is gone, because the result counts positions in the
        // plain list and would be one off with an item still on top. A negative result means the
        // saved currency is not listed.
        int currency = currency_index_for_saved(
            st ? st->currency_code : std::nullopt, st ? st->currency_country : std::nullopt);
        if (currency < 0) {
            const QString country = st->currency_country.value_or(QString());
            const QString code = st->currency_code.value_or(QString());
            const QString symbol = st->currency_symbol.value_or(QString());
            // The label trims the symbol, but the item data keeps it as stored, so a save writes
            // back the same spacing.
            currency_->insertItem(0, QStringLiteral("%1 — %2 (%3)").arg(country, code, symbol.trimmed()),
                QStringList { country, code, symbol });
            currency = 0;
        }
        currency_->setCurrentIndex(currency);
        // The currency is selected before this return, so it is set even when no settings are
        // stored yet. The other controls then keep what they already show.
        if (!st) return;
        const auto fill
            = [](QLineEdit* edit, const std::optional<QString>& v) { edit->setText(v.value_or(QString())); };
        fill(address_, st->address);
        fill(city_, st->city);
        fill(country_, st->country);
        fill(phone_, st->phone);
        fill(email_, st->email);
        fill(website_, st->website);
        // A missing name becomes an empty string, which is the data of the system default item.
        const int printer = printer_->findData(st->receipt_printer_name.value_or(QString()));
        // A printer removed since it was saved: the first item.
        printer_->setCurrentIndex(printer < 0 ? 0 : printer);
        show_scale_settings(scale_barcode_settings(st));
    });
}

// Checks the scale entries before anything else, so a problem there stops the whole save and the
// address or currency is not stored on its own.
void StoreSettingsWindow::save_settings()
{
    if (const QString problem = scale_settings_problem(scale_settings_entered()); !problem.isEmpty()) {
        prompts().warning(this, QStringLiteral("Invalid Input"), problem);
        return;
    }
    const bool saved = run_action(this, QStringLiteral("Could not save store settings: "), [&] {
        StoreSettingsInput in;
        in.address = address_->text();
        in.city = city_->text();
        in.country = country_->text();
        in.phone = phone_->text();
        in.email = email_->text();
        in.website = website_->text();
        in.receipt_printer_name = printer_->currentData().toString();
        const QStringList currency = currency_->currentData().toStringList();
        // With no current item the data converts to an empty list, and the three currency fields
        // are left as StoreSettingsInput sets them.
        if (currency.size() == 3) {
            in.currency_country = currency[0];
            in.currency_code = currency[1];
            in.currency_symbol = currency[2];
        }
        in.scale = scale_settings_entered();
        save_store_settings(in);
    });
    if (saved)
        prompts().information(this, QStringLiteral("Saved"), QStringLiteral("Store settings updated."));
}

// Creates the scale controls, connects them and fills them with default settings. The group is
// checkable, so Qt disables the controls inside while it is unchecked; their values stay readable.
QGroupBox* StoreSettingsWindow::build_scale_group()
{
    scale_group_ = new QGroupBox(QStringLiteral("Scale barcodes"), this);
    scale_group_->setCheckable(true);
    scale_group_->setChecked(false);
    auto* grid = new QGridLayout(scale_group_);
    grid->setHorizontalSpacing(10);

    scale_prefixes_ = new QLineEdit(scale_group_);
    scale_prefixes_->setPlaceholderText(QStringLiteral("20-29"));
    const auto digits_box = [this](int min, int max) {
        auto* box = new QSpinBox(scale_group_);
        box->setRange(min, max);
        return box;
    };
    // Each maximum is one short of the whole body, which leaves at least one digit for the other
    // part.
    scale_item_digits_ = digits_box(1, SCALE_BODY_DIGITS - 1);
    scale_value_digits_ = digits_box(1, SCALE_BODY_DIGITS - 1);
    scale_decimals_ = digits_box(0, SCALE_MAX_DECIMALS);
    scale_value_kind_ = new QComboBox(scale_group_);
    scale_value_kind_->addItem(QStringLiteral("Weight (kg)"), QString::fromLatin1(SCALE_VALUE_WEIGHT));
    scale_value_kind_->addItem(QStringLiteral("Price"), QString::fromLatin1(SCALE_VALUE_PRICE));
    scale_price_check_ = new QCheckBox(QStringLiteral("Price check digit"), scale_group_);
    scale_price_check_->setToolTip(
        QStringLiteral("The digit before a 4-digit price checks that price, as some scales print it."));

    // A field takes two grid columns, caption then control: field column 2 lands in grid columns 4
    // and 5. The price check box below spans those same two columns, and the layout hint spans all
    // six.
    const auto field = [&](int row, int column, const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, scale_group_), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
    };
    field(0, 0, QStringLiteral("Prefixes"), scale_prefixes_);
    field(0, 1, QStringLiteral("Item code digits"), scale_item_digits_);
    field(0, 2, QStringLiteral("Value digits"), scale_value_digits_);
    field(1, 0, QStringLiteral("Value"), scale_value_kind_);
    field(1, 1, QStringLiteral("Decimals"), scale_decimals_);
    grid->addWidget(scale_price_check_, 1, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    scale_layout_ = make_hint(QString(), scale_group_);
    scale_layout_->setWordWrap(true);
    grid->addWidget(scale_layout_, 2, 0, 1, 6);

    // The usual decimals follow the kind of value: grams to kilograms, or the currency's cents.
    connect(scale_value_kind_, &QComboBox::currentIndexChanged, this, [this] {
        const bool price = scale_value_kind_->currentData().toString() == QLatin1String(SCALE_VALUE_PRICE);
        // Replaces any decimals typed before, so this must run only when the user changes the
        // kind; show_scale_settings() blocks the signal for that reason.
        scale_decimals_->setValue(price ? 2 : 3);
        // A weight has no price check digit. Clearing the box also fires its own handler, which
        // unlocks the value digits again.
        if (!price) scale_price_check_->setChecked(false);
        scale_price_check_->setEnabled(price);
        // Called directly because setValue() emits nothing when the number stays the same. Going
        // from weight with 2 decimals to price sets 2 again, and the hint would otherwise still
        // describe a weight.
        update_scale_layout();
    });
    // The price check digit is defined here for a 4-digit price only.
    connect(scale_price_check_, &QCheckBox::toggled, this, [this](bool on) {
        // The length is set and then locked while the box is ticked. Unticking unlocks it but
        // leaves the number where it is.
        if (on) scale_value_digits_->setValue(SCALE_CHECKED_PRICE_DIGITS);
        scale_value_digits_->setEnabled(!on);
        update_scale_layout();
    });
    for (QSpinBox* box : { scale_item_digits_, scale_value_digits_, scale_decimals_ })
        connect(box, &QSpinBox::valueChanged, this, &StoreSettingsWindow::update_scale_layout);
    // Every control has to exist by now, since this call writes to all of them. It gives the group
    // a consistent state even if no stored settings are loaded later.
    show_scale_settings(ScaleBarcodeSettings {});
    return scale_group_;
}

// Puts stored settings into the controls. The kind goes first because it decides whether the price
// check may be ticked, and the numbers go last so that they win over anything the handlers set on
// the way.
void StoreSettingsWindow::show_scale_settings(const ScaleBarcodeSettings& scale)
{
    scale_group_->setChecked(scale.enabled);
    scale_prefixes_->setText(scale.prefixes);
    {
        // Filled as stored: the kind's usual decimals must not replace the saved ones.
        const QSignalBlocker blocker(scale_value_kind_);
        const int kind = scale_value_kind_->findData(scale.value_kind);
        scale_value_kind_->setCurrentIndex(kind < 0 ? 0 : kind);
    }
    const bool price = scale_value_kind_->currentData().toString() == QLatin1String(SCALE_VALUE_PRICE);
    // The kind's handler was blocked above, so its effect on the price check box is repeated here.
    // A stored price check is ignored when the kind is not price.
    scale_price_check_->setEnabled(price);
    scale_price_check_->setChecked(price && scale.price_check);
    scale_value_digits_->setEnabled(!scale_price_check_->isChecked());
    scale_item_digits_->setValue(scale.item_digits);
    // Must follow the price check: ticking that box sets the value digits itself, and the stored
    // number would be lost if it were written earlier.
    scale_value_digits_->setValue(scale.value_digits);
    scale_decimals_->setValue(scale.value_decimals);
    // Needed even though the boxes report changes, because values equal to the current ones emit
    // no signal.
    update_scale_layout();
}

// Collects the entries as they stand, without checking them, whether the group is on or off.
// Saving and the layout hint both start from it, so they judge the same values.
ScaleBarcodeSettings StoreSettingsWindow::scale_settings_entered() const
{
    ScaleBarcodeSettings s;
    s.enabled = scale_group_->isChecked();
    s.prefixes = scale_prefixes_->text().trimmed();
    s.item_digits = scale_item_digits_->value();
    s.value_digits = scale_value_digits_->value();
    s.value_kind = scale_value_kind_->currentData().toString();
    s.value_decimals = scale_decimals_->value();
    s.price_check = scale_price_check_->isChecked();
    return s;
}

// The 13 digits as a pattern, so the layout can be compared with a printed label at a glance.
void StoreSettingsWindow::update_scale_layout()
{
    ScaleBarcodeSettings s = scale_settings_entered();
    // Prefixes being typed are checked on saving; the pattern only shows the digits after them.
    s.prefixes = ScaleBarcodeSettings {}.prefixes;
    // A layout that does not work shows its problem in place of the pattern, so the lines below
    // deal only with accepted lengths.
    if (const QString problem = scale_settings_problem(s); !problem.isEmpty()) {
        scale_layout_->setText(problem);
        return;
    }
    const bool price = s.value_kind == QLatin1String(SCALE_VALUE_PRICE);
    // Body digits that no part claims. In the 13-digit code, two prefix digits and the final check
    // digit leave 10 for the body: 5 item digits and 4 value digits leave 1, giving "PP IIIII x
    // VVVV C". With the price check ticked that digit is used up, giving "PP IIIII K VVVV C".
    const int unused = SCALE_BODY_DIGITS - s.item_digits - s.value_digits - (s.price_check ? 1 : 0);
    QString pattern = QStringLiteral("PP ") + QString(s.item_digits, QLatin1Char('I'));
    if (unused > 0) pattern += QLatin1Char(' ') + QString(unused, QLatin1Char('x'));
    pattern += QLatin1Char(' ');
    if (s.price_check) pattern += QStringLiteral("K ");
    pattern += QString(s.value_digits, QLatin1Char('V')) + QStringLiteral(" C");
    // The legend explains only letters that occur in the pattern, so its conditions must match the
    // ones used above.
    QString legend = QStringLiteral("P prefix, I item code (a product's barcode or SKU), ");
    if (unused > 0) legend += QStringLiteral("x not read, ");
    if (s.price_check) legend += QStringLiteral("K price check digit, ");
    legend
        += (price ? QStringLiteral("V price with %1 decimals") : QStringLiteral("V weight with %1 decimals"))
               .arg(s.value_decimals);
    legend += QStringLiteral(", C check digit. Read only when no product has the scanned code itself.");
    scale_layout_->setText(QStringLiteral("Layout: ") + pattern + QStringLiteral("  —  ") + legend);
}

} // namespace pos::ui
