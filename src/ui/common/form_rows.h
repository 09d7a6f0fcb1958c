#pragma once

#include <QDate>

class QDateEdit;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace pos::ui {

// A date field as every period choice shows it: year-month-day with a calendar pop-up.
QDateEdit* make_date_edit(const QDate& day, QWidget* parent = nullptr);

// The row that picks a period: "From:", start date, "To:", end date, the button that applies them
// (`apply`, made by the screen: "Run" on a report, "Filter" on Expenses), then stretch. Changing a date
// alone applies nothing. A screen may insert further controls into `row`.
struct DateRangeRow {
    QHBoxLayout* row = nullptr;
    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;
    QPushButton* apply = nullptr;
};
DateRangeRow make_date_range_row(const QDate& start, const QDate& end, QPushButton* apply, QWidget* parent);

// The last row of an editor: stretch, "Save" (the default button) and "Cancel", both in the plain button
// look (colour is kept for buttons that take something away). Cancel rejects the dialog; Save accepts it
// unless the editor connects Save itself (`save_accepts` false).
struct SaveCancelRow {
    QHBoxLayout* row = nullptr;
    QPushButton* save = nullptr;
    QPushButton* cancel = nullptr;
};
SaveCancelRow make_save_cancel_row(QDialog* dialog, bool save_accepts = true);

} // namespace pos::ui
