#pragma once

#include <QDialog>
#include <QString>
#include <optional>

namespace pos::ui {

// Input an editor refuses: the warning's title and text, and the field to put right (may be null).
struct InputProblem {
    QString title;
    QString text;
    QWidget* field = nullptr;
};

// An editor whose Save checks the entries before it closes: a refused input is shown as a warning and the
// editor stays open with everything typed, the field at fault focused, so nothing is lost.
class CheckedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // What is wrong with the entries as they stand; nothing when they may be saved.
    virtual std::optional<InputProblem> input_problem() const = 0;

public Q_SLOTS:
    void accept() override;
};

} // namespace pos::ui
