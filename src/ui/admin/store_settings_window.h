#pragma once

#include "core/db/records.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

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

private:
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
};

} // namespace pos::ui
