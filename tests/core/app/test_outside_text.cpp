/*
 * Checks that plain_line() turns outside text into one line without control or invisible
 * formatting characters, and that isolated() encloses a text in Unicode direction isolates without
 * changing it.
 */
#include "core/app/outside_text.h"

#include <QtTest>

using namespace pos;

class TestOutsideText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plain_line_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keep_tabs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Sunflower Oil 1 l" << false << "Sunflower Oil 1 l";
        // CR LF counts as one break and gives one blank, not two.
        QTest::newRow("line breaks") << "a\nb\r\nc\rd" + QString(QChar(0x2028)) + "e" + QChar(0x2029) + "f"
                                     << false << "a b c d e f";
        // Only the ESC character goes; the rest of its sequence stays as visible text. NUL is
        // added as a QChar because it would end a C string literal.
        QTest::newRow("NUL and ESC") << QString("ab") + QChar(0) + "c\x1b[31md" << false << "abc[31md";
        // U+0085 is a line break and gives the blank; the other two vanish.
        QTest::newRow("C1 and DEL") << QString("x") + QChar(0x9B) + QChar(0x85) + QChar(0x7F) + "y" << false
                                    << "x y";
        QTest::newRow("tab dropped") << "a\tb" << false << "ab";
        QTest::newRow("tab kept") << "a\tb" << true << "a\tb";
        QTest::newRow("direction controls")
            << QString("Tea") + QChar(0x202E) + "7.50" + QChar(0x2067) + QChar(0x200F) + QChar(0x061C)
            << false << "Tea7.50";
        QTest::newRow("zero width") << QString("Ja") + QChar(0x200B) + "m" + QChar(0xFEFF) + QChar(0x2060)
                                    << false << "Jam";
        QTest::newRow("letters of other scripts stay") << QString::fromUtf8(
            "Çay شاي 茶 \xF0\x9F\x8D\xB5") << false << QString::fromUtf8("Çay شاي 茶 \xF0\x9F\x8D\xB5");
    }
    void plain_line()
    {
        QFETCH(QString, text);
        QFETCH(bool, keep_tabs);
        QFETCH(QString, expected);
        // Qualified because the slot of the same name hides the function here.
        QCOMPARE(pos::plain_line(text, keep_tabs), expected);
    }

    void isolated_wraps_the_text()
    {
        const QString name = QStringLiteral("Ann") + QChar(0x202E) + QStringLiteral("x");
        // The override inside the name stays; the closing isolate ends its effect on the text that
        // follows.
        QCOMPARE(isolated(name), QChar(0x2068) + name + QChar(0x2069));
    }
};

QTEST_GUILESS_MAIN(TestOutsideText)
#include "test_outside_text.moc"
