#pragma once

#include "core/db/records.h"
#include "core/sales/scale_barcode.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pos::ui {

// Store Setup: the address and contacts printed on receipts, the currency of every amount and the
// printer receipts and stickers go to. The store's name is shown but not edited here; the look is not
// touched by a save.
class StoreSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StoreSettingsWindow(const User& user, QWidget* parent = nullptr);

    void load_settings();
    void save_settings();

    QLineEdit* store_name_edit() const { return store_name_; }
    QLineEdit* address_edit() const { return address_; }
    QLineEdit* city_edit() const { return city_; }
    QLineEdit* country_edit() const { return country_; }
    QLineEdit* phone_edit() const { return phone_; }
    QLineEdit* email_edit() const { return email_; }
    QLineEdit* website_edit() const { return website_; }
    // Items carry a QStringList {country, code, symbol} (symbol untrimmed).
    QComboBox* currency_box() const { return currency_; }
    // Items carry the stored value: "" (system default), ASK_EVERY_TIME or a printer's name.
    QComboBox* printer_box() const { return printer_; }
    QLabel* store_name_hint() const { return store_name_hint_; }
    QLabel* currency_hint() const { return currency_hint_; }
    QLabel* printer_hint() const { return printer_hint_; }
    QPushButton* save_button() const { return save_; }
    // "Scale barcodes": checkable (on or off); the value box's items carry "weight" and "price".
    QGroupBox* scale_group() const { return scale_group_; }
    QLineEdit* scale_prefixes_edit() const { return scale_prefixes_; }
    QSpinBox* scale_item_digits_box() const { return scale_item_digits_; }
    QSpinBox* scale_value_digits_box() const { return scale_value_digits_; }
    QComboBox* scale_value_kind_box() const { return scale_value_kind_; }
    QSpinBox* scale_decimals_box() const { return scale_decimals_; }
    QCheckBox* scale_price_check_box() const { return scale_price_check_; }
    QLabel* scale_layout_hint() const { return scale_layout_; }

private:
    QGroupBox* build_scale_group();
    void show_scale_settings(const ScaleBarcodeSettings& scale);
    ScaleBarcodeSettings scale_settings_entered() const;
    void update_scale_layout();

    User user_;
    QLineEdit* store_name_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* city_ = nullptr;
    QLineEdit* country_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* website_ = nullptr;
    QComboBox* currency_ = nullptr;
    QComboBox* printer_ = nullptr;
    QLabel* store_name_hint_ = nullptr;
    QLabel* currency_hint_ = nullptr;
    QLabel* printer_hint_ = nullptr;
    QPushButton* save_ = nullptr;
    QGroupBox* scale_group_ = nullptr;
    QLineEdit* scale_prefixes_ = nullptr;
    QSpinBox* scale_item_digits_ = nullptr;
    QSpinBox* scale_value_digits_ = nullptr;
    QComboBox* scale_value_kind_ = nullptr;
    QSpinBox* scale_decimals_ = nullptr;
    QCheckBox* scale_price_check_ = nullptr;
    QLabel* scale_layout_ = nullptr;
};

} // namespace pos::ui
