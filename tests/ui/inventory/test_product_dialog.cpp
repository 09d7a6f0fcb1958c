/*
 * Drives a product dialog through its widgets and checks what it shows against what get_data() and
 * get_tiers() return. Rows are committed to the database before a dialog is built on them, and
 * modal questions are answered from a queue that has to be filled before the call that asks. The
 * database, the image folder and the application style sheet live outside the dialogs, so several
 * checks depend on what those hold when a test starts.
 */
#include "core/db/database.h"
#include "core/inventory/product_images.h"
#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/inventory/product_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

using namespace pos;
using ui::ProductDialog;

namespace {

// The format is given explicitly, so the content is PNG whatever the path ends in; Front.JPG below
// holds PNG data too.
QString write_picture(const QString& path)
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    img.save(path, "PNG");
    return path;
}

// Lists plain files only, so its size can be used as the number of stored copies.
QStringList image_files()
{
    return QDir(PRODUCT_IMAGE_DIR()).entryList(QDir::Files, QDir::Name);
}

// Commits before returning, so a dialog built afterwards can offer the supplier. The returned id
// is what tests link a product to.
qint64 add_supplier(const QString& name, bool active)
{
    Session s = get_session();
    const qint64 id = s.insert("suppliers", { { "name", name }, { "is_active", active ? 1 : 0 } });
    s.commit();
    return id;
}

} // namespace

// Qt Test runs the private slots as tests, so a helper declared in that section would be run as
// one too. Shared helpers therefore sit in the unnamed namespace above.
class TestProductDialog : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void adding_starts_empty_with_the_first_category()
    {
        test::add_category(QStringLiteral("Aardvark food")); // first by name, not by id
        test::add_category(QStringLiteral("Zoo"));
        ProductDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Add Product"));
        QCOMPARE(d.width(), 520);
        // The two added here plus "General", so the test relies on exactly one category being
        // there beforehand.
        QCOMPARE(d.category_box()->count(), 3);
        QCOMPARE(d.supplier_box()->currentText(), QStringLiteral("(none)"));
        QCOMPARE(d.unit_box()->currentText(), QStringLiteral("(none)"));
        QCOMPARE(d.unit_box()->itemText(1), QStringLiteral("Box (bx)"));
        QCOMPARE(d.preview_label()->text(), QStringLiteral("No image"));
        const ProductData data = d.get_data();
        QCOMPARE(data.category_id, std::optional<qint64>(1)); // "General", the first stored
        // A "(none)" choice and an empty barcode come back as no value, not as 0 or empty text.
        QVERIFY(!data.barcode && !data.preferred_supplier_id && !data.unit_id && !data.image_path);
        QCOMPARE(data.is_active, true);
        QCOMPARE(data.sell_by_amount, false);
        QVERIFY(d.get_tiers().empty());

        Session s = get_session();
        s.exec(QStringLiteral("DELETE FROM categories"));
        s.commit();
        // Needs a dialog built after the delete; with nothing to choose, the category is absent
        // instead of a made-up id.
        ProductDialog none(nullptr);
        QVERIFY(!none.get_data().category_id);
    }

    // Typed as a cashier types it, "." as the decimal mark; the same under any system language (this test
    // also runs under de_DE).
    void typed_price_reads_with_a_decimal_point()
    {
        ProductDialog d(nullptr);
        // Selects the number already in the box, so the typed digits replace it instead of being
        // added to it.
        d.price_box()->selectAll();
        QTest::keyClicks(d.price_box(), QStringLiteral("1234.5"));
        // Turns the typed text into a value without Enter or a change of focus, and rewrites it
        // with two decimals: 1234.5 becomes 1234.50, with no thousands separator.
        d.price_box()->interpretText();
        QCOMPARE(d.price_box()->value(), 1234.5);
        QCOMPARE(d.price_box()->text(), QStringLiteral("Rs. 1234.50"));
        QCOMPARE(d.get_data().sale_price, 1234.5);
        d.tax_box()->setValue(12.5);
        QCOMPARE(d.tax_box()->text(), QStringLiteral("12.50"));
    }

    void looks_under_the_theme()
    {
        qApp->setStyleSheet(get_stylesheet(QStringLiteral("dark")));
        {
            // The inner block destroys the dialog before the application-wide sheet is cleared
            // below.
            ProductDialog d(nullptr);
            // Style rules take effect when a widget is polished, which normally happens on first
            // show. The dialog is never shown here, so it is forced.
            d.ensurePolished();
            QLabel* hint = nullptr;
            for (QLabel* l : d.findChildren<QLabel*>())
                if (l->text().startsWith(QLatin1String("Example: 5 units"))) hint = l;
            QVERIFY(hint);
            hint->ensurePolished();
            QCOMPARE(hint->font().pointSizeF(), 8.5); // smaller than the theme's other hints
            // Only the two removing buttons are red; the rest keep the plain button look.
            QStringList toned;
            // An unset property gives an invalid QVariant, which is how plain buttons are skipped.
            // The list is sorted afterwards so the check doesn't depend on the order of the child
            // widgets.
            for (const QPushButton* b : d.findChildren<QPushButton*>())
                if (b->property("tone").isValid())
                    toned << b->text() + QLatin1Char('=') + b->property("tone").toString();
            toned.sort();
            QCOMPARE(toned, QStringList({ "Remove Image=remove", "Remove Selected Tier=remove" }));
            // Their red is the lighter #ef4444, not the theme's darker danger red.
            for (QPushButton* b : d.findChildren<QPushButton*>()) {
                if (!b->property("tone").isValid()) continue;
                b->resize(b->sizeHint());
                const QImage face = b->grab().toImage();
                // Samples near the top at mid-width, to hit the button's background and not its
                // caption.
                QCOMPARE(face.pixelColor(face.width() / 2, 3), QColor(0xef, 0x44, 0x44));
            }
        }
        qApp->setStyleSheet(QString());
    }

    void editing_shows_the_product_with_clamped_numbers()
    {
        const qint64 gone = add_supplier(QStringLiteral("Gone Ltd"), false);
        const qint64 kg = test::unit_id(QStringLiteral("Kilogram"));
        // Several values are deliberately outside what the dialog accepts or shows: cost above
        // 1000000, tax above 100, a price with three decimals, and tiers in descending order.
        const qint64 id = test::add_product({ .name = QStringLiteral("Flour"),
            .sku = QStringLiteral("F-1"),
            .barcode = QStringLiteral("99"),
            .sale_price = 12.345,
            .cost_price = 2000000,
            .tax_rate = 150,
            .reorder_level = 4,
            .unit_id = kg,
            .image_path = QStringLiteral("/no/such/file.png"),
            .sell_by_amount = true,
            .tiers = { { 10, 9 }, { 5, 11 } } });
        Session s = get_session();
        s.update("products", id, { { "preferred_supplier_id", gone } });
        s.commit();
        ProductDialog d(nullptr, test::get_product(id));
        QCOMPARE(d.windowTitle(), QStringLiteral("Edit Product"));
        QCOMPARE(d.sku_edit()->text(), QStringLiteral("F-1"));
        QCOMPARE(d.supplier_box()->currentText(), QStringLiteral("(none)")); // deactivated supplier
        QCOMPARE(d.unit_box()->currentText(), QStringLiteral("Kilogram (kg)"));
        QCOMPARE(d.category_box()->currentIndex(), 0); // no category: the first
        QCOMPARE(d.cost_box()->text(), QStringLiteral("Rs. 1000000.00"));
        QCOMPARE(d.preview_label()->text(), QStringLiteral("No image")); // missing file: path kept
        QCOMPARE(d.tier_model()->all_texts(),
            std::vector<QStringList>({ { "5", "Rs. 11.00" }, { "10", "Rs. 9.00" } }));
        // Returns what the widgets hold, not what is stored: 2000000 comes back as 1000000, 150 as
        // 100 and 12.345 as 12.35. The inactive supplier comes back as none although the row still
        // refers to it.
        const ProductData data = d.get_data();
        QCOMPARE(data.cost_price, 1000000.0);
        QCOMPARE(data.sale_price, 12.35);
        QCOMPARE(data.tax_rate, 100.0);
        QVERIFY(!data.preferred_supplier_id);
        QCOMPARE(data.category_id, std::optional<qint64>(1));
        QCOMPARE(data.unit_id, std::optional<qint64>(kg));
        QCOMPARE(data.image_path, std::optional<QString>(QStringLiteral("/no/such/file.png")));
        QCOMPARE(data.sell_by_amount, true);

        // An active supplier is preselected.
        const qint64 acme = add_supplier(QStringLiteral("Acme"), true);
        Session s2 = get_session();
        s2.update("products", id, { { "preferred_supplier_id", acme } });
        s2.commit();
        // A fresh dialog is needed, since the new supplier and the changed link were stored after
        // the first one was built.
        ProductDialog d2(nullptr, test::get_product(id));
        QCOMPARE(d2.supplier_box()->currentText(), QStringLiteral("Acme"));
        QCOMPARE(d2.get_data().preferred_supplier_id, std::optional<qint64>(acme));
    }

    void tiers_are_sorted_stably_and_removed_by_row()
    {
        ProductDialog d(nullptr);
        d.price_box()->setValue(95);
        // Queues both answers first, because add_tier() asks for the quantity and then the price
        // before it returns. An invalid QVariant stands for a cancelled prompt.
        auto add = [&](QVariant min_qty, QVariant price) {
            prompts().answer(min_qty);
            prompts().answer(price);
            d.add_tier();
        };
        add(10.0, 80.0);
        add(5.0, 90.0);
        add(5.0, 85.0); // same minimum: after the earlier one
        add(2.5, QVariant()); // cancelled price: nothing added
        add(QVariant(), 1.0); // cancelled quantity
        // Cancelling the quantity means the price is never asked, so the 1.0 queued for it is
        // still waiting and would answer a later prompt.
        prompts().answers.clear();
        // Two prompts per add, quantity at even and price at odd positions, so index 7 is the
        // price prompt of the fourth add, for 2.5.
        const auto doubles = prompts().of_kind(QStringLiteral("get_double"));
        QCOMPARE(doubles[0].title, QStringLiteral("Add Volume Tier"));
        QCOMPARE(doubles[0].text, QStringLiteral("Minimum quantity to qualify:"));
        QCOMPARE(doubles[1].text, QStringLiteral("Unit price (Rs.) when buying 10 or more:"));
        QCOMPARE(doubles[7].text, QStringLiteral("Unit price (Rs.) when buying 2.5 or more:"));
        QCOMPARE(d.tier_model()->all_texts(),
            std::vector<QStringList>({ { "5", "Rs. 90.00" }, { "5", "Rs. 85.00" }, { "10", "Rs. 80.00" } }));
        d.remove_tier(); // no row: nothing
        QCOMPARE(int(d.get_tiers().size()), 3);
        // Row 0 is 5 at 90.00. The other tier with minimum 5 has to survive, which shows that
        // removal goes by row and not by quantity.
        d.tier_view()->selectRow(0);
        d.remove_tier();
        const auto tiers = d.get_tiers();
        QCOMPARE(int(tiers.size()), 2);
        QCOMPARE(tiers[0].unit_price, 85.0);
        QCOMPARE(tiers[1].min_qty, 10.0);
    }

    void uploads_copy_at_once()
    {
        const QString first = write_picture(app().path(QStringLiteral("shelf.png")));
        const QString second = write_picture(app().path(QStringLiteral("Front.JPG")));
        // The stored picture lies outside the image folder, so the files counted later come from
        // uploads alone.
        const qint64 id = test::add_product({ .name = QStringLiteral("Soap"), .image_path = first });
        ProductDialog d(nullptr, test::get_product(id));
        QVERIFY(!d.preview_label()->pixmap().isNull());
        QVERIFY(d.preview_label()->text().isEmpty());
        QVERIFY(d.preview_label()->pixmap().width() <= ProductDialog::PREVIEW_IMAGE_SIZE);

        prompts().answer(first);
        d.upload_image();
        prompts().answer(second);
        d.upload_image();
        QCOMPARE(prompts().of_kind(QStringLiteral("open_file")).front().title,
            QStringLiteral("Select Product Image"));
        // Both copies remain: a second upload changes the path the dialog holds but doesn't delete
        // the first copy.
        QCOMPARE(image_files().size(), 2);
        const QString path = d.get_data().image_path.value_or(QString());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(PRODUCT_IMAGE_DIR()).absoluteFilePath());
        // The copy gets a name of 32 lowercase hex digits in place of "Front", while the extension
        // keeps its capitals.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.JPG$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
        QVERIFY(!d.preview_label()->pixmap().isNull());
        // The stored product is untouched until the caller saves.
        QCOMPARE(test::get_product(id).image_path, std::optional<QString>(first));

        d.clear_image();
        QVERIFY(!d.get_data().image_path);
        QCOMPARE(d.preview_label()->text(), QStringLiteral("No image"));
        QCOMPARE(image_files().size(), 2); // removing keeps the file

        // Not a picture: still copied, the preview falls back.
        const QString text = app().path(QStringLiteral("notes.png"));
        // Plain text under a .png name, so copying works but decoding fails.
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        prompts().answer(text);
        d.upload_image();
        QCOMPARE(image_files().size(), 3);
        QCOMPARE(d.preview_label()->text(), QStringLiteral("No image"));
        QVERIFY(d.get_data().image_path);

        prompts().answer(QString()); // cancelled file dialog
        const std::optional<QString> before = d.get_data().image_path;
        d.upload_image();
        QCOMPARE(d.get_data().image_path, before);
    }

    void failed_upload_keeps_the_picture()
    {
        const QString pic = write_picture(app().path(QStringLiteral("a.png")));
        // The folder has to go first, or a file could not be created under the same name. With
        // that file in place the copy has no directory to go to.
        QDir(PRODUCT_IMAGE_DIR()).removeRecursively();
        QFile blocker(PRODUCT_IMAGE_DIR()); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProductDialog d(nullptr);
        prompts().answer(pic);
        d.upload_image();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Upload Failed"));
        // Only the fixed beginning is compared; the reason that follows is left open.
        QVERIFY(prompts().last().text.startsWith(QStringLiteral("Could not copy image: ")));
        // The dialog started without a picture, so the failed copy must not leave a path behind.
        QVERIFY(!d.get_data().image_path);
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_MAIN(TestProductDialog)
#include "test_product_dialog.moc"
