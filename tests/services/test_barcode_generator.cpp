// Code 128 images decoded back with an independent reader (zbarimg), also once stretched as on a sticker.

#include "services/barcode_generator.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace pos;

namespace {

// zbarimg's reading of an image file: the decoded values, one per barcode found.
QStringList decode(const QString& png)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"), png });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestBarcodeGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodes_back_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("ean-13 digits") << "4006381333931"
                                       << "4006381333931";
        QTest::newRow("odd digit count") << "7712345"
                                         << "7712345";
        QTest::newRow("sku with letters and dashes") << "SKU-AB-12x"
                                                     << "SKU-AB-12x";
        QTest::newRow("20 characters") << "ABCD-1234-EFGH-5678X"
                                       << "ABCD-1234-EFGH-5678X";
        QTest::newRow("blanks trimmed") << "  CAT42 \t"
                                        << "CAT42";
    }
    void decodes_back()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        const QByteArray png = generate_barcode_png_bytes(value);
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png, "PNG");
        QVERIFY(!image.isNull());
        QTemporaryDir dir;
        // As drawn, and squeezed into a sticker's barcode area at 300 dpi (55 x 18 mm).
        const QString plain = dir.filePath("plain.png");
        QVERIFY(image.save(plain));
        QCOMPARE(decode(plain), QStringList { encoded });
        const QString stretched = dir.filePath("stretched.png");
        QVERIFY(image
                    .scaled(int(55 / 25.4 * 300), int(18 / 25.4 * 300), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation)
                    .save(stretched));
        QCOMPARE(decode(stretched), QStringList { encoded });
        // No text under the bars: every column is one colour from top to bottom.
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        for (int x = 0; x < gray.width(); x += 3)
            QCOMPARE(gray.pixelColor(x, gray.height() - 1), gray.pixelColor(x, 0));
        // The quiet zone: ten modules (at least ten pixels) of white on either side.
        for (int x : { 0, 9, gray.width() - 10, gray.width() - 1 })
            QCOMPARE(gray.pixelColor(x, gray.height() / 2), QColor(Qt::white));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: the renderer's own description
        QTest::newRow("empty") << ""
                               << "Empty barcode value.";
        QTest::newRow("blanks only") << "  \t "
                                     << "Empty barcode value.";
        QTest::newRow("outside Latin-1") << QStringLiteral("条码") << "";
    }
    void refuses()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        try {
            generate_barcode_png_bytes(value);
            QFAIL("no failure");
        } catch (const BarcodeError& e) {
            if (message.isEmpty())
                QVERIFY2(e.message().startsWith("Error "), qPrintable(e.message()));
            else
                QCOMPARE(e.message(), message);
        }
    }
};

QTEST_MAIN(TestBarcodeGenerator)
#include "test_barcode_generator.moc"
