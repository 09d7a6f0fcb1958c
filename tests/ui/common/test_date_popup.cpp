/*
 * Opens the calendar of the expenses window's start field under the dark and the light stylesheet
 * and checks that no row of it is cut off. The stylesheet is applied before the window is built,
 * and the month is set before the click that opens the popup.
 */
#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/expenses/expenses_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QtTest>

using namespace pos;

class TestDatePopup : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void every_week_row_shows_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QDate>("month");
        for (const char* look : { "dark", "light" }) {
            // With weeks starting on Sunday, March 2024 has five days before Friday the 1st: 5 +
            // 31 = 36, which needs six rows. April has 1 + 30 = 31, which fits in five.
            QTest::addRow("%s, six weeks", look) << QString::fromLatin1(look) << QDate(2024, 3, 15);
            QTest::addRow("%s, five weeks", look) << QString::fromLatin1(look) << QDate(2024, 4, 15);
        }
    }
    void every_week_row_shows()
    {
        QFETCH(QString, look);
        QFETCH(QDate, month);
        qApp->setStyleSheet(get_stylesheet(look));
        ui::ExpensesWindow w(admin_);
        w.resize(1024, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDateEdit* edit = w.from_edit();
        edit->setDate(month);
        // The drop-down arrow at the right end of the field opens the calendar.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 8, edit->height() / 2));
        QCalendarWidget* calendar = edit->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        const QRect viewport = view->viewport()->rect();
        const int rows = view->model()->rowCount();
        // Column 1 stands for its whole row. contains() wants the full cell inside the viewport,
        // so a half-hidden row fails too.
        for (int r = 0; r < rows; ++r)
            QVERIFY2(viewport.contains(view->visualRect(view->model()->index(r, 1))),
                qPrintable(QStringLiteral("row %1 of %2 is cut").arg(r).arg(rows)));
        // The popup is a window of its own and is closed before the next data row opens another.
        calendar->window()->close();
    }

private:
    User admin_;
};

QTEST_MAIN(TestDatePopup)
#include "test_date_popup.moc"
