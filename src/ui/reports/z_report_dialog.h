#pragma once

#include "core/shifts/shifts.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace pos::ui {

// A shift's Z report as it prints: "Print" sends it to the receipt printer configured in Store Setup
// (again for each copy), "Save PDF" writes it as a PDF document, "Close" closes the dialog.
class ZReportDialog : public QDialog {
    Q_OBJECT
public:
    ZReportDialog(QWidget* parent, ZReport report);

    const ZReport& report() const { return report_; }
    QPlainTextEdit* text_view() const { return view_; }
    QPushButton* print_button() const { return print_button_; }
    QPushButton* pdf_button() const { return pdf_button_; }
    QPushButton* close_button() const { return close_button_; }

public Q_SLOTS:
    void print();
    void save_pdf();

private:
    ZReport report_;
    QPlainTextEdit* view_ = nullptr;
    QPushButton* print_button_ = nullptr;
    QPushButton* pdf_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

// Shows the Z report of a stored shift (the Shifts report's rows); an open shift is refused with a
// message, a shift that is gone opens nothing.
void open_z_report(QWidget* parent, qint64 shift_id);

} // namespace pos::ui
