#include "ui/common/checked_dialog.h"

#include "ui/common/prompts.h"
#include "ui/common/run_action.h"

#include <QWidget>

namespace pos::ui {

void CheckedDialog::accept()
{
    std::optional<InputProblem> problem;
    // A check that reads the database may fail; the editor then stays open, so the save can be retried.
    if (!run_action(
            this, QStringLiteral("Could not check the entries: "), [&] { problem = input_problem(); }))
        return;
    if (problem) {
        prompts().warning(this, problem->title, problem->text);
        if (problem->field) problem->field->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

} // namespace pos::ui
