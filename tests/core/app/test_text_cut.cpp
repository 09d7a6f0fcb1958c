#include "core/app/text_cut.h"
#include "services/report_export.h"

#include <QtTest>

using namespace pos;

// Cuts never split a character: an emoji (two UTF-16 units) at the limit goes whole, and so does a letter
// with its combining accent or an emoji built of several code points.
class TestTextCut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void left_chars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("cut");
        const QString smile = QStringLiteral("\U0001F600");
        const QString a27(27, QLatin1Char('A'));
        QTest::newRow("plain") << "Basmati Rice 5kg" << 7 << "Basmati";
        QTest::newRow("short enough") << "Tea" << 28 << "Tea";
        QTest::newRow("emoji within the limit") << a27 + smile << 28 << a27 + smile;
        QTest::newRow("emoji across the limit") << a27 + "A" + smile << 28 << a27 + "A";
        QTest::newRow("emoji at the limit, more after") << a27 + smile + "B" << 28 << a27 + smile;
        QTest::newRow("accent stays with its letter") << QStringLiteral("Cafe\u0301 noir") << 4 << "Caf";
        QTest::newRow("accented letter within") << QStringLiteral("Cafe\u0301 noir") << 5 << "Cafe\u0301";
        QTest::newRow("flag is one character to a reader")
            << QStringLiteral("Ab\U0001F1F5\U0001F1F0") << 3 << "Ab";
        QTest::newRow("nothing") << "Tea" << 0 << "";
    }
    void left_chars()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, cut);
        QCOMPARE(pos::left_chars(text, count), cut);
    }

    void counts_characters_not_units()
    {
        QCOMPARE(char_count(QStringLiteral("A\U0001F600B")), qsizetype(3));
        QCOMPARE(char_count(QString()), qsizetype(0));
    }

    // A worksheet name holds 31 characters: an emoji as the 31st is kept whole, not half of it.
    void sheet_name_keeps_whole_characters()
    {
        const QString a30(30, QLatin1Char('A'));
        QCOMPARE(
            xlsx_sheet_name(a30 + QStringLiteral("\U0001F600 and more")), a30 + QStringLiteral("\U0001F600"));
        QCOMPARE(xlsx_sheet_name(QStringLiteral("\U0001F600 Sales")), QStringLiteral("\U0001F600 Sales"));
    }
};

QTEST_GUILESS_MAIN(TestTextCut)
#include "test_text_cut.moc"
