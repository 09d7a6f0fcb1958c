// What the screens share: the calendar pop-up of a date field and the file dialog of every save.
#include "registry.h"

#include "core/app/app_paths.h"
#include "ui/expenses/expenses_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QMouseEvent>

using namespace pos;

namespace {

// Presses the drop-down arrow at the right end of a date field, as a click does.
void open_calendar(QDateEdit* edit)
{
    const QPointF at(edit->width() - 8, edit->height() / 2.0);
    const QPointF global = edit->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

const shots::Registration registration {
    // A month of six weeks, so the last row would be the one cut.
    { QStringLiteral("common_calendar_popup"), { 1024, 700 },
        [](const shots::DemoData& demo) -> QWidget* { return new ui::ExpensesWindow(demo.admin); },
        [](QWidget* w, const shots::DemoData&) {
            QDateEdit* edit = static_cast<ui::ExpensesWindow*>(w)->from_edit();
            edit->setDate(QDate(2024, 3, 15));
            open_calendar(edit);
        },
        [](QWidget* w) -> QWidget* {
            QCalendarWidget* calendar = static_cast<ui::ExpensesWindow*>(w)->from_edit()->calendarWidget();
            return calendar->isVisible() ? calendar->window() : nullptr;
        } },
    { QStringLiteral("common_save_file_dialog"), { 760, 460 },
        [](const shots::DemoData&) -> QWidget* {
            auto* d = new QFileDialog(nullptr, QStringLiteral("Save Barcode Stickers"),
                QDir(get_app_dir()).filePath(QStringLiteral("Barcode_Stickers.pdf")),
                QStringLiteral("PDF Files (*.pdf)"));
            d->setOption(QFileDialog::DontUseNativeDialog);
            d->setAcceptMode(QFileDialog::AcceptSave);
            d->setDefaultSuffix(QStringLiteral("pdf"));
            return d;
        } },
};

} // namespace
