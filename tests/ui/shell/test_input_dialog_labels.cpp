// The real input dialogs behind the prompts: their labels quote outside text and show it as typed.
#include "support/app_fixture.h"
#include "support/seed.h"
#include "ui/common/prompts.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace pos;

namespace {

// Holds both tags and an ampersand, so a label that treats it as rich text would show something
// other than what was typed.
const QString MARKUP_NAME = QStringLiteral("<u>Soap</u> & <b>Co</b>");

// What was read from the dialog. The defaults make a dialog that never appeared fail: seen stays
// false, and AutoText differs from the PlainText the tests expect.
struct SeenLabel {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs `open`, which shows a real input dialog; the dialog's label is read as shown and the dialog is
// cancelled.
SeenLabel label_of_dialog(const std::function<void()>& open)
{
    SeenLabel seen;
    QTimer poll;
    poll.setInterval(20);
    // A modal input dialog blocks open() in its own event loop, where the timer still fires. That
    // is why reading and closing happen in this callback and why the timer starts before open() is
    // called.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up do nothing; the next one tries again.
        if (!dialog) return;
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        if (!labels.isEmpty()) {
            seen.seen = true;
            seen.title = dialog->windowTitle();
            seen.text = labels.first()->text();
            seen.format = labels.first()->textFormat();
        }
        // Rejects even when no label was found, so that open() can return and the test fails on
        // seen instead of hanging.
        dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

} // namespace

class TestInputDialogLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clears any replacement set for the prompts, since these tests need real QInputDialog windows
    // on screen.
    void init() { ui::set_prompts(nullptr); }

    void input_labels_are_plain_text_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : { "text", "double", "int", "item" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void input_labels_are_plain_text()
    {
        QFETCH(QString, kind);
        const QString label = QStringLiteral("Quantity for %1:").arg(MARKUP_NAME);
        const SeenLabel seen = label_of_dialog([&] {
            ui::Prompts& p = ui::prompts();
            // Cancelling must give an empty result. A failed QVERIFY in this lambda leaves only
            // the lambda, so the checks after label_of_dialog() still run.
            if (kind == QLatin1String("text")) QVERIFY(!p.get_text(nullptr, QStringLiteral("T"), label));
            if (kind == QLatin1String("double"))
                QVERIFY(!p.get_double(nullptr, QStringLiteral("T"), label, 1, 0, 10, 3));
            if (kind == QLatin1String("int"))
                QVERIFY(!p.get_int(nullptr, QStringLiteral("T"), label, 1, 0, 10));
            if (kind == QLatin1String("item"))
                QVERIFY(!p.get_item(nullptr, QStringLiteral("T"), label, { QStringLiteral("a") }));
        });
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, label);
        QCOMPARE(seen.format, Qt::PlainText);
    }

    // The sale screen's "Edit Quantity" box names the product as typed.
    void edit_quantity_names_the_product_as_typed()
    {
        test::TempApp app;
        const qint64 id = test::add_product({ .name = MARKUP_NAME, .sale_price = 4 });
        ui::SaleWindow w(test::get_user_by_name(QStringLiteral("Admin")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.add_product_id_to_cart(id);
        // Makes the cart's only row current before the edit button is clicked.
        w.totals_panel()->cart_table()->setCurrentCell(0, 0);
        const SeenLabel seen = label_of_dialog([&] { w.totals_panel()->edit_qty_button()->click(); });
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("Edit Quantity"));
        QCOMPARE(seen.text, QStringLiteral("Quantity for %1:").arg(MARKUP_NAME));
        QCOMPARE(seen.format, Qt::PlainText);
        // The box was cancelled, so the quantity stays at the 1 it was added with.
        QCOMPARE(w.cart().front().qty, 1.0);
    }
};

QTEST_MAIN(TestInputDialogLabels)
#include "test_input_dialog_labels.moc"
