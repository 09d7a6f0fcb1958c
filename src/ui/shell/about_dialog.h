#pragma once

#include <QDialog>

class QLabel;

namespace pos::ui {

// The program's name and its maker with a mail and a web link, which open in the system's mail program
// and browser.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* credit_label() const { return credit_; }

private:
    QLabel* credit_ = nullptr;
};

} // namespace pos::ui
