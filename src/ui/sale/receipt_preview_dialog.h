#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace pos::ui {

// Shows a receipt's plain text as it was saved; "Print" sends its HTML form to the configured receipt
// printer and may be pressed again for another copy.
class ReceiptPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReceiptPreviewDialog(QWidget* parent, const QString& receipt_text, const QString& receipt_html);

    QPlainTextEdit* text_view() const { return view_; }
    QPushButton* print_button() const { return print_button_; }
    QPushButton* ok_button() const { return ok_button_; }

public Q_SLOTS:
    void print();

private:
    QString html_;
    QPlainTextEdit* view_ = nullptr;
    QPushButton* print_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
};

} // namespace pos::ui
