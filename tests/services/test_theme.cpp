/*
 * Checks the program's dark and light looks on three levels: the text of the style sheets, the
 * mode stored in the database, and what Qt paints once a sheet is applied. The text tests cut a
 * sheet into ordered rules and look up properties in them; the painting tests set the sheet on the
 * application and read palettes and pixels from real widgets. Two things are shared between tests:
 * the application's style sheet, which is removed after each test, and a list of Qt's parse
 * complaints, which a test has to clear before it applies a sheet and relies on the list.
 */
#include "core/app/theme_prefs.h"
#include "core/db/database.h"
#include "services/theme.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <utility>
#include <vector>

using namespace pos;

namespace {

// One block of a style sheet. The declarations are a list and not a map, so their written order
// and any repeated names survive, which the comparison of the two looks depends on.
struct Rule {
    QString selector;
    std::vector<std::pair<QString, QString>> declarations;

    // Returns the first declaration of that name. No value means the property is absent, which
    // differs from an empty string: that stands for a declaration written without a colon.
    std::optional<QString> value(const QString& property) const
    {
        for (const auto& [name, value] : declarations)
            if (name == property) return value;
        return std::nullopt;
    }
};

// Reads a sheet back into its rules, in order, so the tests look at what Qt will see rather than at how
// the text was put together.
std::vector<Rule> parse_sheet(const QString& sheet)
{
    std::vector<Rule> rules;
    qsizetype pos = 0;
    while (true) {
        // A rule runs from the end of the previous one to its closing brace: "QLabel { color: red;
        // }" gives the selector "QLabel" and the pair "color", "red". When a brace is missing the
        // loop ends and the rest is left unread, which looks_differ_only_in_colours detects by
        // counting braces.
        const qsizetype open = sheet.indexOf(QLatin1Char('{'), pos);
        if (open < 0) break;
        const qsizetype close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0) break;
        Rule rule;
        // Line breaks and runs of blanks shrink to single spaces, so a selector list spread over
        // several lines can be looked up as "QMainWindow, QDialog".
        rule.selector = sheet.mid(pos, open - pos).simplified();
        const QStringList decls
            = sheet.mid(open + 1, close - open - 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& decl : decls) {
            // Only the first colon separates name from value. Later ones belong to the value, as
            // in url(:/theme/...).
            const qsizetype colon = decl.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                // A piece without a colon is kept with an empty value, so that a damaged
                // declaration fails a later check and does not silently disappear. The blank text
                // after the last semicolon is no declaration and is skipped.
                if (!decl.trimmed().isEmpty()) rule.declarations.push_back({ decl.trimmed(), QString() });
                continue;
            }
            rule.declarations.push_back({ decl.left(colon).trimmed(), decl.mid(colon + 1).simplified() });
        }
        rules.push_back(std::move(rule));
        pos = close + 1;
    }
    return rules;
}

// Needs the selector exactly as the sheet has it, in the same order and with single spaces. The
// pointer leads into the given vector and is valid only as long as that lives unchanged; null
// means there is no such rule.
const Rule* find_rule(const std::vector<Rule>& rules, const QString& selector)
{
    for (const Rule& r : rules)
        if (r.selector == selector) return &r;
    return nullptr;
}

// Colours written in the sheets, so two values can be compared with their colours masked out. The arrow
// images are drawn in each look's colours, so the look in their file name counts as a colour too.
QString mask_colours(QString value)
{
    // "1px solid #2b3648" and "1px solid #d0d5dd" both become "1px solid <colour>", while a
    // different width would still show. The look-ahead leaves ".png" in place, so only the look is
    // masked in a file name.
    static const QRegularExpression colour(
        QStringLiteral("#[0-9a-fA-F]{3,8}\\b|\\bwhite\\b|\\btransparent\\b|_(?:dark|light)(?=\\.png\\))"));
    return value.replace(colour, QStringLiteral("<colour>"));
}

// Globals, because a Qt message handler is a plain function and cannot carry a pointer to the test
// object.
QStringList g_parse_warnings;
QtMessageHandler g_previous_handler = nullptr;

// Keeps a copy of the style sheet complaints and passes every message on to the handler that was
// there before, so the normal test log loses nothing.
void record_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("Could not parse"))) g_parse_warnings.append(message);
    if (g_previous_handler) g_previous_handler(type, context, message);
}

// Every image a sheet refers to, as the resource path inside url(...).
QStringList image_urls(const QString& sheet)
{
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QStringList urls;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        // An image used by several rules is listed once, so the lengths of two lists compare
        // distinct images.
        if (!urls.contains(path)) urls.append(path);
    }
    return urls;
}

// How many pixels of a widget's rendering, inside `area`, are close to `colour`: the arrows are the only
// thing the controls below draw in the body text colour.
int pixels_near(QWidget* w, const QRect& area, const QColor& colour)
{
    // The differences of the three colour channels are added up and must stay below 30, which lets
    // slightly blended edge pixels count. Against #e5e7eb (229, 231, 235) a pixel of (220, 225,
    // 230) differs by 9 + 6 + 5 = 20 and is counted. The area must lie inside the grabbed image.
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
                    + qAbs(c.blue() - colour.blue())
                < 30)
                ++count;
        }
    return count;
}

// The colour a style-sheet background actually paints, read from the rendered widget.
QColor painted_colour(QWidget* w, QPoint at)
{
    // grab() renders the widget together with its children and works without a window on the
    // screen, so the result is what was drawn and not merely what the palette says.
    const QImage image = w->grab().toImage();
    return image.pixelColor(at);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, and its counterpart below once after the last, which puts
    // the earlier handler back.
    void initTestCase() { g_previous_handler = qInstallMessageHandler(record_messages); }
    void cleanupTestCase() { qInstallMessageHandler(g_previous_handler); }
    // Qt Test calls this after each test function and data row, also when a check has ended it
    // early, so no sheet leaks into the next one.
    void cleanup() { qApp->setStyleSheet(QString()); }

    // Only the exact word "light" selects the light look. Capitals, a leading space, an empty text
    // or another word all end in the dark one.
    void stylesheet_for_mode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << "light" << true;
        QTest::newRow("dark") << "dark" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("capitalised") << "Light" << false;
        QTest::newRow("upper case") << "LIGHT" << false;
        QTest::newRow("padded") << " light" << false;
        QTest::newRow("other word") << "blue" << false;
    }
    void stylesheet_for_mode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, light);
        QCOMPARE(get_stylesheet(mode), light ? LIGHT_STYLESHEET() : DARK_STYLESHEET());
        // If both sheets were the same text, the comparison above would pass for any mode and
        // prove nothing.
        QVERIFY(DARK_STYLESHEET() != LIGHT_STYLESHEET());
    }

    // What is read back for each stored state, and which sheet start-up would apply for it.
    void reads_stored_mode_data()
    {
        // "row" says whether the settings table has a row at all, and "stored" what its mode
        // column holds. An invalid QVariant in an existing row is the case of a row without a
        // value.
        QTest::addColumn<bool>("row");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("light_sheet");
        QTest::newRow("no row") << false << QVariant() << "dark" << false;
        QTest::newRow("row without a value") << true << QVariant() << "dark" << false;
        QTest::newRow("empty value") << true << QVariant(QString("")) << "dark" << false;
        QTest::newRow("light") << true << QVariant(QString("light")) << "light" << true;
        QTest::newRow("dark") << true << QVariant(QString("dark")) << "dark" << false;
        // Reading does not tidy up: "Light" comes back as "Light", yet selects the dark sheet
        // because only the exact word counts. The clean-up happens on writing, as
        // stores_normalised_mode shows.
        QTest::newRow("capitalised is kept as stored")
            << true << QVariant(QString("Light")) << "Light" << false;
        QTest::newRow("unknown word is kept as stored")
            << true << QVariant(QString("sepia")) << "sepia" << false;
    }
    void reads_stored_mode()
    {
        QFETCH(bool, row);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QFETCH(bool, light_sheet);
        test::TempApp app;
        if (row) test::set_store_settings({ { "theme_mode", stored } });
        QCOMPARE(get_theme_mode(), expected);
        // Chains the two calls, so it also covers stored words that neither sheet is named after.
        QCOMPARE(get_stylesheet(get_theme_mode()), light_sheet ? LIGHT_STYLESHEET() : DARK_STYLESHEET());
        QCOMPARE(test::count_rows("store_settings"), qint64(row ? 1 : 0)); // reading creates nothing
    }

    // Writing reduces the mode to one of two words: "light" stays, everything else in this table,
    // "Light" and the empty text included, is stored as "dark".
    void stores_normalised_mode_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("light, no row") << false << "light"
                                       << "light";
        QTest::newRow("dark, no row") << false << "dark"
                                      << "dark";
        QTest::newRow("capitalised, no row") << false << "Light"
                                             << "dark";
        QTest::newRow("empty, no row") << false << ""
                                       << "dark";
        QTest::newRow("light over a row") << true << "light"
                                          << "light";
        QTest::newRow("other word over a row") << true << "blue"
                                               << "dark";
    }
    void stores_normalised_mode()
    {
        QFETCH(bool, row);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        test::TempApp app;
        // The existing row holds other settings too, so that an update which replaced the whole
        // row would be noticed below.
        if (row)
            test::set_store_settings({ { "theme_mode", QStringLiteral("Light") },
                { "address", QStringLiteral("12 Market Street") },
                { "currency_symbol", QStringLiteral("$") } });

        // The return value is the word that was stored, not the one passed in: "blue" gives back
        // "dark".
        QCOMPARE(set_theme_mode(mode), expected);
        // A new session (and a reopened connection) sees it: the change was committed.
        close_all_connections();
        QCOMPARE(get_theme_mode(), expected);
        // One row in both cases: an existing one is updated and a missing one created, never a
        // second one added.
        QCOMPARE(test::count_rows("store_settings"), qint64(1));

        Session s = get_session();
        Query q = s.query(
            "SELECT id, theme_mode, address, currency_symbol, receipt_printer_name FROM store_settings");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), qlonglong(1));
        QCOMPARE(q.value(1).toString(), expected);
        if (row) { // the rest of the store profile is left alone
            QCOMPARE(q.value(2).toString(), QStringLiteral("12 Market Street"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("$"));
        } else { // a new row carries nothing but the look
            QVERIFY(q.value(2).isNull());
            QVERIFY(q.value(3).isNull());
            QVERIFY(q.value(4).isNull());
        }
    }

    // The theme button's toggle: the opposite of "dark" is "light", of anything else "dark".
    void toggling_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("sequence");
        // With no row the mode reads as "dark", so the first step leads to "light" and the second
        // back again.
        QTest::newRow("no row") << QVariant() << QStringList { "light", "dark", "light" };
        // "Light" is not the word "dark", so the first step stores "dark", although the dark sheet
        // was already the one in use.
        QTest::newRow("capitalised value") << QVariant(QString("Light")) << QStringList { "dark", "light" };
        QTest::newRow("light") << QVariant(QString("light")) << QStringList { "dark", "light" };
    }
    void toggling()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, sequence);
        test::TempApp app;
        // An invalid value stands for a table without a row here, which is not the same as a row
        // whose mode is empty.
        if (stored.isValid()) test::set_store_settings({ { "theme_mode", stored } });
        for (const QString& expected : sequence) {
            // The next mode is worked out from what is read back, so each step builds on the value
            // the previous one stored.
            const QString next = get_theme_mode() == QLatin1String("dark") ? QStringLiteral("light")
                                                                           : QStringLiteral("dark");
            QCOMPARE(set_theme_mode(next), expected);
            QCOMPARE(get_theme_mode(), expected);
            QCOMPARE(test::count_rows("store_settings"), qint64(1));
        }
    }

    void database_failures_reach_the_caller()
    {
        test::TempApp app;
        {
            // The inner block ends this session after its commit, before the two calls below meet
            // the missing table.
            Session s = get_session();
            s.exec("DROP TABLE store_settings");
            s.commit();
        }
        // A broken database must not look like a fresh one: falling back to "dark" is right for a
        // missing row, but here the error has to come through.
        QVERIFY_THROWS_EXCEPTION(DbError, get_theme_mode());
        QVERIFY_THROWS_EXCEPTION(DbError, set_theme_mode(QStringLiteral("light")));
    }

    // Key rules of each look, read back from the sheet text. An empty expected value means the
    // property must be absent from that look's rule.
    void sheet_rules_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("light");
        // Names each data row after its selector and property, so a failure tells which entry it
        // was. Selectors must be spelled as parse_sheet returns them, lists in the sheet's own
        // order.
        auto row = [](const char* selector, const char* property, const char* dark, const char* light) {
            QTest::addRow("%s %s", selector, property) << selector << property << dark << light;
        };
        const char* fonts = "\"Segoe UI\", \"Inter\", Arial, sans-serif";
        row("*", "font-family", fonts, fonts);
        row("QWidget", "font-size", "10pt", "10pt");
        row("QWidget", "background-color", "#10151f", "#f4f5f7");
        row("QWidget", "color", "#e5e7eb", "#1f2937");
        row("QMainWindow, QDialog", "background-color", "#10151f", "#f4f5f7");
        row("QPushButton", "background-color", "#3b82f6", "#2f6fed");
        row("QPushButton", "color", "white", "white");
        row("QPushButton", "padding", "8px 16px", "8px 16px");
        row("QPushButton:hover", "background-color", "#2f6fed", "#255ed1");
        row("QPushButton:pressed", "background-color", "#255ed1", "#1d4bab");
        row("QPushButton:disabled", "background-color", "#263041", "#d3d7de");
        row("QPushButton:disabled", "color", "#5b6577", "#97a0ac");
        row("QLineEdit, QComboBox, QDoubleSpinBox, QSpinBox, QDateEdit", "border", "1px solid #2b3648",
            "1px solid #d0d5dd");
        row("QLineEdit, QComboBox, QDoubleSpinBox, QSpinBox, QDateEdit", "selection-background-color",
            "#2f6fed", "#d6e4ff");
        row("QLineEdit:focus, QComboBox:focus, QDoubleSpinBox:focus, QSpinBox:focus, QDateEdit:focus",
            "border", "1.5px solid #3b82f6", "1.5px solid #2f6fed");
        row("QLineEdit:disabled, QDateEdit:disabled", "background-color", "#161c28", "#eef0f3");
        row("QLineEdit:disabled, QDateEdit:disabled", "color", "#5b6577", "#97a0ac");
        row("QComboBox::drop-down", "width", "22px", "22px");
        row("QComboBox QAbstractItemView", "background-color", "#1a2130", "white");
        row("QTableWidget", "background-color", "#151b27", "white");
        row("QTableWidget", "alternate-background-color", "#171e2b", "#fafbfc");
        row("QTableWidget", "gridline-color", "#232c3d", "#eef0f3");
        row("QTableWidget", "border", "1px solid #2b3648", "1px solid #e4e7ec");
        row("QTableWidget::item:selected", "background-color", "#22314a", "#e8f0ff");
        row("QTableWidget::item:selected", "color", "#ffffff", "#1f2937");
        row("QHeaderView::section", "background-color", "#1a2130", "#f7f8fa");
        row("QHeaderView::section", "color", "#9aa4b2", "#475467");
        row("QHeaderView::section", "border-bottom", "2px solid #2b3648", "2px solid #e4e7ec");
        row("QTabWidget::pane", "top", "-1px", "-1px");
        row("QTabBar::tab", "color", "#8b95a3", "#667085");
        row("QTabBar::tab:selected", "color", "#60a5fa", "#2f6fed");
        row("QTabBar::tab:selected", "border-bottom", "2px solid #3b82f6", "2px solid #2f6fed");
        row("QTabBar::tab:hover", "color", "#e5e7eb", "#1f2937");
        row("QGroupBox::title", "color", "#cbd5e1", "#344054");
        row("QScrollBar:vertical", "background", "#10151f", "#f4f5f7");
        row("QScrollBar::handle:vertical", "background", "#2b3648", "#c9ced6");
        row("QScrollBar::handle:vertical:hover", "background", "#3a4658", "#9aa2ad");
        row("QMessageBox", "background-color", "#151b27", "white");
        // The leading dot limits the rule to plain QFrame objects and leaves out subclasses. A
        // list view is a QFrame subclass too, so without the dot the rule would also reach the
        // list named "sidebar" in Qt's file dialog.
        row(".QFrame#sidebar", "background-color", "#0b0f17", "#1b2733");
        row("QPushButton#navButton", "color", "#9aa4b2", "#b8bfc9");
        // The invisible border holds the 3 pixels that the active button's coloured one takes, so
        // the text does not move when a button becomes active.
        row("QPushButton#navButton", "border-left", "3px solid transparent", "3px solid transparent");
        row("QPushButton#navButton:hover", "background-color", "#171f2c", "#24303e");
        row("QPushButton#navButton:hover", "color", "#ffffff", "#ffffff");
        row("QPushButton#navButton[active=\"true\"]", "border-left", "3px solid #3b82f6",
            "3px solid #3b82f6");
        row("QPushButton#navButton[active=\"true\"]", "color", "#ffffff", "#ffffff");
        row("QPushButton#navButton[active=\"true\"]", "font-weight", "600", "600");
        row("QLabel#sidebarHeader", "color", "#ffffff", "#ffffff");
        row("QLabel#sidebarSub", "color", "#64748b", "#94a3b8");
        row("QLabel#pageTitle", "color", "#f1f5f9", "#101828");
        row("QFrame#productTile", "background-color", "#1a2130", "white");
        row("QFrame#productTile:hover", "border", "1.5px solid #3b82f6", "1.5px solid #2f6fed");
        row("QFrame#productTile:hover", "background-color", "#1d2740", "#f8faff");
        row("QPushButton#categoryButton", "color", "#cbd5e1", "#344054");
        row("QPushButton#categoryButton:hover", "background-color", "#202b3d", "#f0f4ff");
        row("QPushButton#categoryButton[active=\"true\"]", "background-color", "#3b82f6", "#2f6fed");
        row("QPushButton#categoryButton[active=\"true\"]", "color", "white", "white");
        row("QPushButton#keypadButton", "background-color", "#1e293b", "#eef1f6");
        row("QPushButton#keypadButton", "color", "#e5e7eb", "#1f2937");
        row("QPushButton#keypadButton:hover", "background-color", "#263349", "#dfe4ec");
        row("QPushButton#denomButton", "background-color", "#b45309", "#fbbf24");
        row("QPushButton#denomButton", "color", "white", "#1f2937");
        row("QPushButton#denomButton:hover", "background-color", "#92400e", "#f59e0b");
        row("QFrame#saleTopBar, QFrame#saleTotalsPanel, QFrame#salePaymentPanel, QFrame#saleCategoryPanel",
            "background-color", "#151b27", "white");
        row("QPushButton#posMenuButton", "background-color", "#1e293b", "#eef1f6");
        // The dark look sets no text colour for this button and inherits the general one, hence
        // the empty entry. looks_differ_only_in_colours makes an exception for this very
        // difference.
        row("QPushButton#posMenuButton", "color", "", "#1f2937");
        row("QPushButton#posMenuButton:hover", "background-color", "#263349", "#dfe4ec");
        row("QLabel#totalPayableValue", "color", "#f87171", "#dc2626");
        row("QLabel#totalPayableValue", "font-size", "22px", "22px");
        row("QLabel#totalsLine", "color", "#9aa4b2", "#667085");
        row("QLabel#totalsLineValue", "color", "#f1f5f9", "#101828");
    }
    void sheet_rules()
    {
        QFETCH(QString, selector);
        QFETCH(QString, property);
        QFETCH(QString, dark);
        QFETCH(QString, light);
        // Pairs each sheet with its expected value, so both looks go through the same checks.
        const std::pair<const QString*, QString> looks[]
            = { { &DARK_STYLESHEET(), dark }, { &LIGHT_STYLESHEET(), light } };
        for (const auto& [sheet, expected] : looks) {
            const std::vector<Rule> rules = parse_sheet(*sheet);
            const Rule* rule = find_rule(rules, selector);
            QVERIFY2(rule, qPrintable(selector));
            const std::optional<QString> value = rule->value(property);
            // Absent means that the property is missing; the rule itself must exist in both looks,
            // as checked just above.
            if (expected.isEmpty()) {
                QVERIFY2(!value, qPrintable(value.value_or(QString())));
            } else {
                QVERIFY(value);
                QCOMPARE(*value, expected);
            }
        }
    }

    // Same selectors in the same order, same properties, and values that differ only in colour.
    void looks_differ_only_in_colours()
    {
        const std::vector<Rule> dark = parse_sheet(DARK_STYLESHEET());
        const std::vector<Rule> light = parse_sheet(LIGHT_STYLESHEET());
        // Guards against a reader that finds nothing: two empty lists would pass the comparisons
        // below.
        QVERIFY(dark.size() > 40);
        QCOMPARE(dark.size(), light.size());
        // Every brace pairs up into a rule and nothing trails the last one.
        for (const QString* sheet : { &DARK_STYLESHEET(), &LIGHT_STYLESHEET() }) {
            // As many braces as rules means that the parser read the sheet to its end and left no
            // block out.
            QCOMPARE(size_t(sheet->count(QLatin1Char('{'))), dark.size());
            QCOMPARE(size_t(sheet->count(QLatin1Char('}'))), dark.size());
            QVERIFY(sheet->trimmed().endsWith(QLatin1Char('}')));
        }
        for (size_t i = 0; i < dark.size(); ++i) {
            QCOMPARE(dark[i].selector, light[i].selector);
            // A copy, because the one allowed difference is taken out of it before the two lists
            // are compared.
            std::vector<std::pair<QString, QString>> light_decls = light[i].declarations;
            if (light[i].selector == QLatin1String("QPushButton#posMenuButton")) {
                std::erase_if(light_decls, [](const auto& d) { return d.first == QLatin1String("color"); });
                // Exactly one declaration may be removed, so the exception cannot cover up further
                // differences in that rule.
                QCOMPARE(light_decls.size() + 1, light[i].declarations.size());
            }
            QCOMPARE(dark[i].declarations.size(), light_decls.size());
            // Compares position by position, so a changed order of properties fails as well as a
            // changed name.
            for (size_t j = 0; j < light_decls.size(); ++j) {
                QCOMPARE(dark[i].declarations[j].first, light_decls[j].first);
                QCOMPARE(mask_colours(dark[i].declarations[j].second), mask_colours(light_decls[j].second));
                // An empty value is how parse_sheet marks a declaration without a colon.
                QVERIFY2(!dark[i].declarations[j].second.isEmpty(), qPrintable(dark[i].selector));
            }
        }
    }

    void every_styled_object_name_has_its_rule()
    {
        const QStringList selectors = { ".QFrame#sidebar", "QPushButton#navButton", "QLabel#sidebarHeader",
            "QLabel#sidebarSub", "QLabel#pageTitle", "QFrame#productTile", "QPushButton#categoryButton",
            "QPushButton#keypadButton", "QPushButton#denomButton", "QPushButton#posMenuButton",
            "QLabel#totalPayableValue", "QLabel#totalsLine", "QLabel#totalsLineValue",
            "QLabel[role=\"title\"]", "QLabel[role=\"hint\"]", "QLabel[role=\"caption\"]",
            "QFrame[role=\"separator\"]", "QLabel[badge=\"bulk\"]", "QLabel[badge=\"amount\"]" };
        // One sheet is enough: looks_differ_only_in_colours requires the light one to have the
        // same selectors.
        const std::vector<Rule> rules = parse_sheet(DARK_STYLESHEET());
        for (const QString& selector : selectors)
            QVERIFY2(find_rule(rules, selector), qPrintable(selector));
        // The :enabled state belongs to the selector, so a toned button that is disabled drops its
        // tone and can follow the general rule for disabled buttons.
        for (const char* tone : { "confirm", "danger", "secondary", "neutral", "remove", "primary" })
            QVERIFY2(find_rule(rules, QStringLiteral("QPushButton[tone=\"%1\"]:enabled").arg(tone)), tone);
        for (const char* tone :
            { "due", "change", "short", "settled", "hint", "stock", "stock_low", "discount" })
            QVERIFY2(find_rule(rules, QStringLiteral("QLabel[tone=\"%1\"]").arg(tone)), tone);
    }

    // Selecting a row changes its colours, never where its text stands.
    void selected_row_text_stays_in_place_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    void selected_row_text_stays_in_place()
    {
        QFETCH(QString, mode);
        qApp->setStyleSheet(get_stylesheet(mode));
        // Both rows hold the same text, so its first drawn column must be the same in each; just
        // the second row is selected.
        QTableWidget table(2, 1);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("XXXX")));
        table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("XXXX")));
        table.resize(300, 200);
        table.selectRow(1);
        table.show();
        // Lets the pending show and layout events run, so that the cells have their final places
        // before the picture is taken.
        QCoreApplication::processEvents();
        // The viewport and not the table is grabbed, because visualRect gives positions in
        // viewport coordinates.
        const QImage image = table.viewport()->grab().toImage();
        // Scans the cell column by column from the left and returns how far in the first pixel
        // lies whose lightness differs by more than 60 from the cell's ground. The ground is
        // sampled one pixel inside the corner of the same cell, so the selected row is measured
        // against its own background. Without any such pixel the result is -1.
        auto first_ink = [&](int row) {
            const QRect cell = table.visualRect(table.model()->index(row, 0));
            const QColor ground = image.pixelColor(cell.left() + 1, cell.top() + 1);
            for (int x = cell.left(); x <= cell.right(); ++x)
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    if (std::abs(image.pixelColor(x, y).lightness() - ground.lightness()) > 60)
                        return x - cell.left();
            return -1;
        };
        // Rules out -1, which would make two empty cells look equal, and 0, where something other
        // than indented text would have been found.
        QVERIFY(first_ink(0) > 0);
        QCOMPARE(first_ink(1), first_ink(0));
    }

    // Selected text stays readable: every rule that sets a selection background sets its text colour,
    // and a disabled number box or list looks disabled.
    void selections_and_disabled_boxes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    void selections_and_disabled_boxes()
    {
        QFETCH(QString, mode);
        const std::vector<Rule> rules = parse_sheet(get_stylesheet(mode));
        for (const Rule& r : rules) {
            const auto background = r.value(QStringLiteral("selection-background-color"));
            // Rules that do not touch the selection background have nothing to keep readable and
            // are passed over.
            if (!background) continue;
            const auto text = r.value(QStringLiteral("selection-color"));
            QVERIFY2(text, qPrintable(r.selector));
            // The gap may go either way, so light text on dark and dark text on light both pass.
            // QColor's lightness is the mean of the largest and smallest channel: for #d6e4ff it
            // is (255 + 214) / 2, or 234, so the text on it must stay below 134.
            QVERIFY2(QColor(*text).lightness() - QColor(*background).lightness() > 100
                    || QColor(*background).lightness() - QColor(*text).lightness() > 100,
                qPrintable(r.selector));
        }
        const Rule* disabled = find_rule(
            rules, QStringLiteral("QDoubleSpinBox:disabled, QSpinBox:disabled, QComboBox:disabled"));
        QVERIFY(disabled);
        const Rule* enabled
            = find_rule(rules, QStringLiteral("QLineEdit, QComboBox, QDoubleSpinBox, QSpinBox, QDateEdit"));
        QVERIFY(enabled);
        // The disabled boxes have to differ in text colour, not merely have a rule of their own.
        QVERIFY(disabled->value(QStringLiteral("color")) != enabled->value(QStringLiteral("color")));
    }

    // Screens take their colours from the looks: no inline style sheet in src/ui names a colour, except
    // the login dialog, whose own fixed look stands in one place.
    void screens_set_no_colours_of_their_own()
    {
        // The folder is given at compile time and leads into the source tree, so this test reads
        // the sources themselves and needs them in place when it runs.
        const QString ui_dir = QStringLiteral(POS_TEST_DATA_DIR "/../../src/ui");
        // Iterating over a folder that does not exist yields no files, and the test would then
        // pass without having read one.
        QVERIFY(QDir(ui_dir).exists());
        // Matches hex colours of 3 to 8 digits, a handful of colour names including both spellings
        // of gray, and the start of an rgb( or rgba( value.
        static const QRegularExpression colour(
            QStringLiteral("#[0-9a-fA-F]{3,8}\\b|\\b(white|black|red|green|blue|gr[ae]y)\\b|rgba?\\("));
        QStringList offenders;
        QDirIterator it(ui_dir, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("shell/login_dialog.cpp"))) continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // Each setStyleSheet call up to the end of its statement.
            qsizetype at = 0;
            while ((at = text.indexOf(QLatin1String("setStyleSheet("), at)) >= 0) {
                const qsizetype end = text.indexOf(QLatin1Char(';'), at);
                const QString call = text.mid(at, end - at);
                // Findings are gathered with file name and call and compared once at the end, so
                // the search goes through the other files and does not stop at the first hit.
                if (call.contains(colour))
                    offenders << QFileInfo(path).fileName() + QLatin1String(": ") + call.simplified();
                at = end;
            }
        }
        QCOMPARE(offenders, QStringList());
    }

    // Qt itself accepts both sheets and applies the object-name and property rules.
    void applies_to_the_application_data()
    {
        // The expected colours are repeated as QColor values, to be compared with palettes and
        // pixels and not with the sheet's text.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("sidebar");
        QTest::addColumn<QColor>("nav_text");
        QTest::addColumn<QColor>("total_payable");
        QTest::newRow("dark") << "dark" << QColor("#0b0f17") << QColor("#9aa4b2") << QColor("#f87171");
        QTest::newRow("light") << "light" << QColor("#1b2733") << QColor("#b8bfc9") << QColor("#dc2626");
    }
    void applies_to_the_application()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, sidebar);
        QFETCH(QColor, nav_text);
        QFETCH(QColor, total_payable);
        // The list grows across tests, so complaints from an earlier sheet would otherwise be
        // counted against this one.
        g_parse_warnings.clear();
        qApp->setStyleSheet(get_stylesheet(mode));

        QFrame frame;
        frame.setObjectName(QStringLiteral("sidebar"));
        frame.resize(200, 300);
        auto* nav = new QPushButton(QStringLiteral("Dashboard"), &frame);
        nav->setObjectName(QStringLiteral("navButton"));
        nav->setGeometry(0, 0, 200, 40);
        auto* total = new QLabel(QStringLiteral("0.00"), &frame);
        total->setObjectName(QStringLiteral("totalPayableValue"));
        // A widget that is never shown gets its style on polishing. Without these calls the
        // palettes would still hold the colours from before the sheet.
        frame.ensurePolished();
        nav->ensurePolished();
        total->ensurePolished();

        QCOMPARE(frame.palette().color(QPalette::Window), sidebar);
        // The point lies well below the 40 pixel high button and the label, so it shows the bare
        // frame.
        QCOMPARE(painted_colour(&frame, QPoint(100, 200)), sidebar);
        QCOMPARE(nav->palette().color(QPalette::ButtonText), nav_text);
        QCOMPARE(total->palette().color(QPalette::WindowText), total_payable);

        // The active marker takes effect once the button is polished again after the property change.
        const QColor marker("#3b82f6");
        // One pixel from the left edge and halfway down the button is inside the 3 pixel border,
        // which is transparent until the button is active.
        QVERIFY(painted_colour(nav, QPoint(1, 20)) != marker);
        nav->setProperty("active", true);
        // Selectors such as [active="true"] are matched when a widget is polished. Setting the
        // property alone changes nothing on screen, hence the unpolish and polish pair, which code
        // that switches the active button needs as well.
        nav->style()->unpolish(nav);
        nav->style()->polish(nav);
        QCOMPARE(nav->palette().color(QPalette::ButtonText), QColor("#ffffff"));
        QCOMPARE(painted_colour(nav, QPoint(1, 20)), marker);

        // Qt reports a sheet it cannot parse only as a message, so without this check a broken
        // sheet could go unnoticed.
        QVERIFY2(g_parse_warnings.isEmpty(), qPrintable(g_parse_warnings.join(QLatin1Char('\n'))));
    }

    // Qt's own file dialog names its side panel "sidebar" too: it keeps the look's list colours, with its
    // places readable, instead of taking the navigation frame's colour.
    void file_dialog_side_panel_keeps_the_look_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("navigation");
        QTest::newRow("dark") << "dark" << QColor("#0b0f17");
        QTest::newRow("light") << "light" << QColor("#1b2733");
    }
    void file_dialog_side_panel_keeps_the_look()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, navigation);
        qApp->setStyleSheet(get_stylesheet(mode));
        QTemporaryDir dir;
        QFileDialog dialog(nullptr, QStringLiteral("Save Barcode Stickers"), dir.path(),
            QStringLiteral("PDF Files (*.pdf)"));
        // A native dialog has no Qt child widgets, and the search for the side panel below would
        // come back empty.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.resize(700, 450);
        dialog.show();
        // Showing is asynchronous; the panel's size and colours are read only once the window is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        QVERIFY(side);
        // An empty panel would say nothing about whether its places can be read.
        QVERIFY(side->model()->rowCount() > 0);
        // Close to the bottom left corner of the list, away from the places at its top, so the
        // pixel belongs to the background and not to a text.
        const QColor background = painted_colour(side->viewport(), QPoint(4, side->viewport()->height() - 4));
        QVERIFY2(background != navigation, qPrintable(background.name()));
        const QColor text = side->palette().color(QPalette::Text);
        // The text colour comes from the palette and the background from the picture; on a scale
        // of 0 to 255 they must lie more than 100 apart in lightness.
        QVERIFY2(std::abs(background.lightness() - text.lightness()) > 100,
            qPrintable(background.name() + QLatin1Char('/') + text.name()));
        qApp->setStyleSheet(QString());
    }

    // The arrow images are compiled in with the library: each one the sheets name must load, and each
    // look must use its own set.
    void arrow_images_load()
    {
        const QStringList dark = image_urls(DARK_STYLESHEET());
        const QStringList light = image_urls(LIGHT_STYLESHEET());
        // Two empty lists would have equal lengths, so a minimum number of images is required
        // first.
        QVERIFY(dark.size() >= 4);
        QCOMPARE(dark.size(), light.size());
        for (const QStringList* urls : { &dark, &light })
            for (const QString& url : *urls) {
                QVERIFY2(url.startsWith(QLatin1String(":/theme/")), qPrintable(url));
                QVERIFY2(QFile::exists(url), qPrintable(url));
                const QImage image(url);
                // The file may exist in the resources and still not decode, in which case the
                // image is null.
                QVERIFY2(!image.isNull(), qPrintable(url));
                // The alpha channel lets the control's own background show around the arrow, in
                // normal and disabled boxes alike.
                QVERIFY(image.hasAlphaChannel());
                QVERIFY(image.width() >= 6 && image.height() >= 4);
            }
        // Checking the dark names is enough. Apart from the ending, looks_differ_only_in_colours
        // ties the light names to them, so a light list that holds none of the dark files must use
        // the "_light" ones.
        for (const QString& url : dark) {
            QVERIFY2(url.endsWith(QLatin1String("_dark.png")), qPrintable(url));
            QVERIFY2(!light.contains(url), qPrintable(url));
        }
    }

    // The controls whose parts the sheets draw themselves: drop-downs and spin boxes show their arrows in
    // the body text colour, and a scroll bar gives its whole length to the track, with no end buttons.
    void controls_draw_their_parts_data()
    {
        // "text" is the body colour of each look, the one the arrows are expected to be drawn in.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("text");
        QTest::newRow("dark") << "dark" << QColor("#e5e7eb");
        QTest::newRow("light") << "light" << QColor("#1f2937");
    }
    void controls_draw_their_parts()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, text);
        g_parse_warnings.clear();
        qApp->setStyleSheet(get_stylesheet(mode));

        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->addItems({ QStringLiteral("Cash"), QStringLiteral("Card") });
        combo->setGeometry(0, 0, 160, 36);
        auto* spin = new QDoubleSpinBox(&window);
        spin->setRange(0, 100);
        spin->setValue(5);
        spin->setGeometry(0, 40, 160, 36);
        auto* date = new QDateEdit(&window);
        // With the calendar popup on, the date box draws a drop-down arrow in place of its two
        // spin buttons.
        date->setCalendarPopup(true);
        date->setGeometry(0, 80, 160, 36);
        auto* bar = new QScrollBar(Qt::Vertical, &window);
        bar->setRange(0, 1000);
        bar->setPageStep(100);
        bar->setGeometry(170, 0, 10, 300);
        window.resize(200, 300);
        window.ensurePolished();
        // The window is never shown, so its children, including the inner ones Qt creates, are
        // polished by hand before they are grabbed.
        for (QWidget* w : window.findChildren<QWidget*>())
            w->ensurePolished();

        // Arrows sit in the right-hand part; the text (also body-coloured) is kept out of the counted area
        // by giving each box only a short value on its left.
        const QRect arrows(120, 2, 38, 32);
        // The area covers x from 120 to 157 and y from 2 to 33 of a box of 160 by 36 pixels, which
        // leaves the outer border out of the count.
        QVERIFY2(pixels_near(combo, arrows, text) >= 8, "drop-down arrow");
        QVERIFY2(pixels_near(date, arrows, text) >= 8, "calendar drop-down arrow");
        // Both spin buttons are live at 5 of 0..100, so both arrows are drawn: one in each half.
        QVERIFY2(pixels_near(spin, QRect(120, 2, 38, 16), text) >= 6, "up arrow");
        // Starts 16 pixels lower than the check above and so covers the other half; an arrow
        // missing on one side cannot be made up for by the other.
        QVERIFY2(pixels_near(spin, QRect(120, 18, 38, 16), text) >= 6, "down arrow");

        // The option is filled by hand, because QScrollBar's own initStyleOption is protected and
        // cannot be called from here.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = option.sliderValue = 0;
        const QStyle* style = bar->style();
        // The style is asked for the box of each end button. A height of 0 means that it takes
        // nothing away from the track.
        QCOMPARE(
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).height(),
            0);
        QCOMPARE(
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).height(),
            0);
        // With the handle at the top the track runs to the very end: no button box is painted there.
        const QColor window_colour = mode == QLatin1String("light") ? QColor("#f4f5f7") : QColor("#10151f");
        // Five pixels above the lower end of the 300 pixel bar, where an end button would be
        // drawn. The track has the same colour as the window in both looks, so that is what must
        // appear.
        QCOMPARE(painted_colour(bar, QPoint(5, 295)), window_colour);

        QVERIFY2(g_parse_warnings.isEmpty(), qPrintable(g_parse_warnings.join(QLatin1Char('\n'))));
    }
};

// Creates the QApplication that qApp refers to and that widgets need, then runs the test object.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"
