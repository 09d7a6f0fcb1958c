// The "Scale barcodes" group of Store Setup on a real pos.db: what a first visit shows, how the fields
// follow each other, what is saved and shown again, and a layout that cannot be used.
#include "core/db/database.h"
#include "core/sales/scale_barcode.h"
#include "core/store/store_settings.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/store_settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace pos;
using pos::ui::StoreSettingsWindow;

namespace {

// Picks the entry by its stored data, not its visible label, so rewording the list does not matter
// here. An unknown kind gives index -1, which clears the selection.
void choose_kind(StoreSettingsWindow& w, const char* kind)
{
    QComboBox* box = w.scale_value_kind_box();
    box->setCurrentIndex(box->findData(QString::fromLatin1(kind)));
}

// Goes to the database and not to the window, so it shows what was really saved.
ScaleBarcodeSettings stored()
{
    return scale_barcode_settings(read_store_settings());
}

} // namespace

class TestStoreScaleSettings : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void first_visit_shows_the_defaults_off()
    {
        StoreSettingsWindow w(admin_);
        QCOMPARE(w.scale_group()->title(), QStringLiteral("Scale barcodes"));
        QVERIFY(w.scale_group()->isCheckable());
        QVERIFY(!w.scale_group()->isChecked());
        QCOMPARE(w.scale_prefixes_edit()->text(), QStringLiteral("20-29"));
        QCOMPARE(w.scale_item_digits_box()->value(), 5);
        QCOMPARE(w.scale_value_digits_box()->value(), 5);
        QCOMPARE(w.scale_value_kind_box()->currentData().toString(), QStringLiteral("weight"));
        QCOMPARE(w.scale_decimals_box()->value(), 3);
        // The price check digit belongs to price layouts, and the kind shown here is weight.
        QVERIFY(!w.scale_price_check_box()->isEnabled());
        // The letters count the digits: 2 of prefix, 5 of item code, 5 of value and 1 check digit
        // make the 13 of an EAN-13 barcode.
        QVERIFY(w.scale_layout_hint()->text().startsWith(QStringLiteral("Layout: PP IIIII VVVVV C  —  ")));
        // Saving the untouched screen keeps scale barcodes off.
        w.save_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Saved"));
        // Equal to a default-constructed value: saving must not turn the shown defaults into a
        // changed or enabled layout.
        QCOMPARE(stored(), ScaleBarcodeSettings {});
    }

    // A price layout with a price check digit: the kind brings its usual decimals, the check digit fixes
    // the price at four digits; saved, it shows again as saved (its own decimals included).
    void price_layout_is_saved_and_shown_again()
    {
        {
            // The block destroys this window before the stored values are read and a second window
            // is opened.
            StoreSettingsWindow w(admin_);
            w.scale_group()->setChecked(true);
            w.scale_prefixes_edit()->setText(QStringLiteral("21, 28"));
            choose_kind(w, SCALE_VALUE_PRICE);
            // Changing the kind moved the decimals from 3, usual for a weight, to 2.
            QCOMPARE(w.scale_decimals_box()->value(), 2);
            QVERIFY(w.scale_price_check_box()->isEnabled());
            w.scale_price_check_box()->setChecked(true);
            // The check digit K takes one place from the value, which drops from 5 digits to 4: 2
            // + 5 + 1 + 4 + 1 is 13 again. The box is locked because no other length is allowed
            // with it.
            QCOMPARE(w.scale_value_digits_box()->value(), 4);
            QVERIFY(!w.scale_value_digits_box()->isEnabled());
            QVERIFY(w.scale_layout_hint()->text().startsWith(QStringLiteral("Layout: PP IIIII K VVVV C")));
            w.scale_decimals_box()->setValue(3); // a currency of three decimals
            w.save_button()->click();
            QCOMPARE(prompts().last().title, QStringLiteral("Saved"));
        }
        // The number of item digits is not set here, since the test left it at its default.
        ScaleBarcodeSettings expected;
        expected.enabled = true;
        expected.prefixes = QStringLiteral("21, 28");
        expected.value_kind = QStringLiteral("price");
        expected.value_digits = 4;
        expected.value_decimals = 3;
        expected.price_check = true;
        QCOMPARE(stored(), expected);

        StoreSettingsWindow again(admin_);
        QVERIFY(again.scale_group()->isChecked());
        QCOMPARE(again.scale_prefixes_edit()->text(), QStringLiteral("21, 28"));
        QCOMPARE(again.scale_value_kind_box()->currentData().toString(), QStringLiteral("price"));
        // Loading must keep the stored 3; applying the usual decimals of the price kind while
        // filling the fields would show 2.
        QCOMPARE(again.scale_decimals_box()->value(), 3);
        QVERIFY(again.scale_price_check_box()->isChecked());
        QVERIFY(!again.scale_value_digits_box()->isEnabled());
        // Back to a weight: no price check digit, the weight's decimals.
        choose_kind(again, SCALE_VALUE_WEIGHT);
        QVERIFY(!again.scale_price_check_box()->isChecked());
        QVERIFY(again.scale_value_digits_box()->isEnabled());
        QCOMPARE(again.scale_decimals_box()->value(), 3);
    }

    // Each row breaks one rule and leaves the other field usable. In the second, 7 item digits and
    // the default 5 value digits make 12, while 13 less the 2 of the prefix and the final check
    // digit leaves 10.
    void unusable_layout_is_refused_and_nothing_saved_data()
    {
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<int>("item_digits");
        QTest::addColumn<QString>("problem");
        QTest::newRow("prefixes")
            << "20 to 29" << 5
            << "Scale barcode prefixes must be two-digit numbers or ranges, for example "
               "20-29 or 21, 28.";
        QTest::newRow("digits") << "20-29" << 7
                                << "The item code and the value take 12 digits; only 10 follow "
                                   "the prefix.";
    }
    void unusable_layout_is_refused_and_nothing_saved()
    {
        QFETCH(QString, prefixes);
        QFETCH(int, item_digits);
        QFETCH(QString, problem);
        StoreSettingsWindow w(admin_);
        // A valid change elsewhere on the screen, to show that the refusal holds back the whole
        // form and not just the scale fields.
        w.address_edit()->setText(QStringLiteral("Market Street 1"));
        w.scale_group()->setChecked(true);
        w.scale_prefixes_edit()->setText(prefixes);
        w.scale_item_digits_box()->setValue(item_digits);
        w.save_button()->click();
        // Exactly one prompt: the warning is not followed by a "Saved" message.
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Invalid Input"));
        QCOMPARE(prompts().last().text, problem);
        // Nothing was stored before in this fresh database, so there must still be no settings at
        // all, the address included.
        QVERIFY(!read_store_settings());
    }

private:
    // Looked up again in set_up(), because each test has a database of its own.
    User admin_;
};

QTEST_MAIN(TestStoreScaleSettings)
#include "test_store_scale_settings.moc"
