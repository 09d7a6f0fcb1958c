// POS_SERVER_TOO: runs on pos.db and once more on the database server, where two tills share it.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/inventory/inventory.h"
#include "core/inventory/product_images.h"
#include "support/seed.h"
#include "support/server_env.h"
#include "support/ui_case.h"
#include "ui/inventory/product_dialog.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace pos;
using ui::ProductDialog;
using ui::ProductGrid;

namespace {

QString write_picture(const QString& path, Qt::GlobalColor colour, int width)
{
    QImage img(width, 50, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, "PNG");
    return path;
}

// The picture a till's editor shows for the product, or a null image.
QImage editor_preview(qint64 id)
{
    ProductDialog d(nullptr, test::get_product(id));
    return d.preview_label()->pixmap().toImage();
}

QImage first_tile_picture(const ProductGrid& grid)
{
    if (grid.tile_count() < 1 || !grid.tile(0)->has_picture()) return {};
    return grid.tile(0)->picture_label()->pixmap().toImage();
}

// The first tile of a freshly built sale-screen grid.
QImage tile_picture()
{
    ProductGrid grid;
    grid.resize(800, 600);
    grid.set_filter(std::nullopt, QString());
    return first_tile_picture(grid);
}

} // namespace

// A picture chosen in the product editor of one till shows in the editor and on the sale screen's tiles of
// every till of the shop.
class TestSharedPictures : public test::UiCase {
    Q_OBJECT
    void tear_down() override { set_app_dir_for_tests(app().dir()); }

private Q_SLOTS:
    void a_picture_chosen_on_one_till_shows_on_the_others()
    {
        const qint64 id = test::add_product({ .name = QStringLiteral("Soap") });
        // Till A chooses the picture and saves the product, as the inventory screen does.
        ProductDialog editor(nullptr, test::get_product(id));
        prompts().answer(write_picture(sources_.filePath(QStringLiteral("soap.png")), Qt::red, 100));
        editor.upload_image();
        update_product(id, editor.get_data(), {});
        QCOMPARE(editor_preview(id).pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(tile_picture().pixelColor(5, 5), QColor(Qt::red));
        if (!test::on_server()) return; // one folder: nothing else to share
        ProductGrid sale_screen_a; // stays on till A's screen
        sale_screen_a.resize(800, 600);
        sale_screen_a.set_filter(std::nullopt, QString());

        // Till B, another folder on the same database, has no copy of it yet, and another PC's folder is
        // out of its reach: till A's copies leave the place its stored path names.
        QVERIFY(QDir(app().dir()).rename(QStringLiteral("product_images"), QStringLiteral("elsewhere")));
        QTemporaryDir till_b;
        set_app_dir_for_tests(till_b.path());
        QCOMPARE(tile_picture().pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(editor_preview(id).pixelColor(10, 10), QColor(Qt::red));

        QCOMPARE(QDir(PRODUCT_IMAGE_DIR()).entryList(QDir::Files).size(), 1);

        // Till B gives the product another picture; till A fetches it into a cache of its own again, and
        // its sale screen follows on the refresh after another till's write, without a rebuild.
        ProductDialog other(nullptr, test::get_product(id));
        prompts().answer(write_picture(sources_.filePath(QStringLiteral("blue.png")), Qt::blue, 100));
        other.upload_image();
        update_product(id, other.get_data(), {});
        set_app_dir_for_tests(app().dir());
        QCOMPARE(first_tile_picture(sale_screen_a).pixelColor(5, 5), QColor(Qt::red));
        sale_screen_a.refresh_stock();
        QCOMPARE(first_tile_picture(sale_screen_a).pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(tile_picture().pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(editor_preview(id).pixelColor(10, 10), QColor(Qt::blue));
    }

private:
    QTemporaryDir sources_;
};

QTEST_MAIN(TestSharedPictures)
#include "test_shared_pictures.moc"
