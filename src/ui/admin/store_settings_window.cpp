#include "ui/admin/store_settings_window.h"

#include "core/app/currency.h"
#include "core/sales/receipt.h"
#include "core/store/currencies.h"
#include "core/store/store_settings.h"
#include "services/print_service.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/shell/prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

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
    store_name_->setText(get_store_name());
    store_name_->setEnabled(false);
    address_ = line();
    city_ = line();
    country_ = line();
    phone_ = line();
    email_ = line();
    website_ = line();

    currency_ = new QComboBox(this);
    for (const Currency& c : CURRENCIES)
        currency_->addItem(currency_label(c),
            QStringList {
                QString::fromUtf8(c.country), QString::fromLatin1(c.code), QString::fromUtf8(c.symbol) });

    printer_ = new QComboBox(this);
    printer_->addItem(QStringLiteral("System Default (prints silently)"), QString());
    printer_->addItem(QStringLiteral("Ask every time (show print dialog)"), ASK_EVERY_TIME);
    std::optional<QString> default_printer;
    run_action(this, QStringLiteral("Could not list the printers: "), [&] {
        for (const QString& name : list_available_printers())
            printer_->addItem(name, name);
        default_printer = get_default_printer_name();
    });

    form->addRow(QStringLiteral("Store Name"), store_name_);
    // The name is read-only here; the hint says where it does come from.
    store_name_hint_ = make_small_hint(
        QStringLiteral("The store name is set in installation.ini beside the program (name= under [store])."),
        this);
    form->addRow(QString(), store_name_hint_);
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

    auto* save_row = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_row->addWidget(save_);
    save_row->addStretch(1);
    layout->addLayout(save_row);
    layout->addStretch(1);

    connect(save_, &QPushButton::clicked, this, &StoreSettingsWindow::save_settings);

    load_settings();
}

void StoreSettingsWindow::load_settings()
{
    run_action(this, QStringLiteral("Could not load store settings: "), [&] {
        const std::optional<StoreSettings> st = read_store_settings();
        // A saved currency the list does not have is an item of its own at the top, so that saving without
        // touching the box keeps it; one from an earlier load goes first.
        if (currency_->count() > CURRENCY_COUNT) currency_->removeItem(0);
        int currency = currency_index_for_saved(
            st ? st->currency_code : std::nullopt, st ? st->currency_country : std::nullopt);
        if (currency < 0) {
            const QString country = st->currency_country.value_or(QString());
            const QString code = st->currency_code.value_or(QString());
            const QString symbol = st->currency_symbol.value_or(QString());
            currency_->insertItem(0, QStringLiteral("%1 — %2 (%3)").arg(country, code, symbol.trimmed()),
                QStringList { country, code, symbol });
            currency = 0;
        }
        currency_->setCurrentIndex(currency);
        if (!st) return;
        const auto fill
            = [](QLineEdit* edit, const std::optional<QString>& v) { edit->setText(v.value_or(QString())); };
        fill(address_, st->address);
        fill(city_, st->city);
        fill(country_, st->country);
        fill(phone_, st->phone);
        fill(email_, st->email);
        fill(website_, st->website);
        const int printer = printer_->findData(st->receipt_printer_name.value_or(QString()));
        // A printer removed since it was saved: the first item.
        printer_->setCurrentIndex(printer < 0 ? 0 : printer);
    });
}

void StoreSettingsWindow::save_settings()
{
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
        if (currency.size() == 3) {
            in.currency_country = currency[0];
            in.currency_code = currency[1];
            in.currency_symbol = currency[2];
        }
        save_store_settings(in);
    });
    if (saved)
        prompts().information(this, QStringLiteral("Saved"), QStringLiteral("Store settings updated."));
}

} // namespace pos::ui
