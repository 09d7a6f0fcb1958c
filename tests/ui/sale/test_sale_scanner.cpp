/*
 * Checks that a fast run of keys ending in Return is taken as a barcode, whichever field of the
 * sale screen has the focus, while slower, short or auto-repeated typing stays in the field. Key
 * helpers send either back-to-back or spaced keys to a real window. The tests then compare the
 * cart, the text left in the field and the recorded prompts. The window must be active before a
 * test moves the focus, so the setup waits for that.
 */
#include "core/db/database.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/scan_detector.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QtTest>

using namespace pos;
using pos::ui::SaleWindow;
using pos::ui::ScanDetector;

namespace {

// Shared by the setup, which gives it to Biscuits as barcode, and by the scan test, which types
// it.
const QString CODE = QStringLiteral("8901234500011");

// Keys as a scanner sends them: back to back, then Return.
void scanner_types(QWidget* target, const QString& code)
{
    QTest::keyClicks(target, code);
    QTest::keyClick(target, Qt::Key_Return);
}

// Keys as a person types them, well apart.
void person_types(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClick(target, c.toLatin1());
        // Twice the detector's key gap, so that no two keys are close enough to count as one
        // burst.
        QTest::qWait(ScanDetector::SCAN_KEY_GAP_MS * 2);
    }
}

QStringList cart_names(const SaleWindow& w)
{
    QStringList out;
    for (const CartLine& l : w.cart())
        out << l.product.name + QLatin1Char(' ') + QString::number(l.qty);
    return out;
}

} // namespace

class TestSaleScanner : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        test::add_product({ .name = QStringLiteral("Biscuits"), .barcode = CODE, .sale_price = 2 });
        window_ = std::make_unique<SaleWindow>(test::get_user_by_name(QStringLiteral("Admin")));
        window_->resize(1280, 760);
        window_->show();
        window_->activateWindow();
        // Focus is given to a widget only in the active window; without this wait
        // QApplication::focusWidget() could still be null when a test types.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void tear_down() override { window_.reset(); }

private Q_SLOTS:
    // Wherever the focus is, a scan adds the product and leaves the field it landed in as it was.
    void scan_is_a_barcode_wherever_the_focus_is_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("paid field") << "paid";
        QTest::newRow("search field") << "search";
        QTest::newRow("comment field") << "comment";
        QTest::newRow("discount box") << "discount";
        QTest::newRow("barcode field") << "barcode";
    }
    void scan_is_a_barcode_wherever_the_focus_is()
    {
        QFETCH(QString, field);
        SaleWindow& w = *window_;
        QWidget* target = nullptr;
        QString before;
        if (field == "paid") target = w.payment_panel()->paid_field();
        if (field == "search") target = w.search_field();
        if (field == "comment") target = w.payment_panel()->comment_field();
        if (field == "barcode") target = w.barcode_field();
        if (field == "discount") target = w.payment_panel()->discount_box();
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            // Known text shows both a leaked digit and a wrongly cleared field. The barcode field
            // is left empty, because text already there would become part of the code.
            if (field != "barcode") edit->setText(QStringLiteral("12"));
            before = edit->text();
        }
        target->setFocus();
        QCoreApplication::processEvents();
        // The keys go to the widget that really holds the focus once events are processed, not
        // blindly to the target.
        scanner_types(QApplication::focusWidget(), CODE);
        QCOMPARE(cart_names(w), QStringList { "Biscuits 1" });
        if (auto* edit = qobject_cast<QLineEdit*>(target)) QCOMPARE(edit->text(), before);
        // The discount box is no QLineEdit, so the text comparison above skips it; its value is
        // checked here instead.
        QCOMPARE(w.payment_panel()->discount_box()->value(), 0.0);
        QCOMPARE(w.barcode_field()->text(), QString());
        QVERIFY(prompts().calls.empty());
    }

    // An unknown scanned code says so, as the barcode field does, and the paid amount stays.
    void unknown_scan_is_reported()
    {
        SaleWindow& w = *window_;
        w.payment_panel()->paid_field()->setFocus();
        scanner_types(w.payment_panel()->paid_field(), QStringLiteral("1234567890"));
        // The field still shows its starting 0: none of the ten scanned digits stayed in it.
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("0"));
        QCOMPARE(prompts().last().title, QStringLiteral("Not Found"));
        QCOMPARE(prompts().last().text, QStringLiteral("No product matches '1234567890'."));
        QVERIFY(w.cart().empty());
    }

    // Typing by hand, short bursts and held-down keys reach the field as always.
    void hand_typing_is_left_alone()
    {
        SaleWindow& w = *window_;
        QLineEdit* paid = w.payment_panel()->paid_field();
        paid->setFocus();
        person_types(paid, QStringLiteral("1500"));
        QTest::keyClick(paid, Qt::Key_Return);
        QCOMPARE(paid->text(), QStringLiteral("1500"));

        // Five fast characters are not a scan.
        paid->setText(QString());
        scanner_types(paid, QStringLiteral("12345"));
        QCOMPARE(paid->text(), QStringLiteral("12345"));

        // Auto-repeated keys never count towards a burst.
        paid->setText(QString());
        for (int i = 0; i < 8; ++i) {
            // Only the first press is a real one, the other seven carry the auto-repeat flag.
            // Eight nines are more than the five-key burst above, so length alone does not explain
            // why they stay.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"), i > 0);
            QApplication::sendEvent(paid, &press);
        }
        QTest::keyClick(paid, Qt::Key_Return);
        QCOMPARE(paid->text(), QStringLiteral("99999999"));
        QVERIFY(w.cart().empty());
        QVERIFY(prompts().calls.empty());
    }

private:
    std::unique_ptr<SaleWindow> window_;
};

QTEST_MAIN(TestSaleScanner)
#include "test_sale_scanner.moc"
