#include "ui/common/run_action.h"

#include "core/error.h"
#include "ui/common/prompts.h"

#include <exception>
#include <optional>

namespace pos::ui {

QString current_error_text()
{
    try {
        throw;
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool run_action(
    QWidget* parent, const QString& failure_prefix, const std::function<void()>& action, const QString& title)
{
    QString error;
    std::optional<InputError> refused;
    try {
        action();
        return true;
    } catch (const InputError& e) {
        refused = e;
    } catch (...) {
        error = current_error_text();
    }
    // Refused input is the user's to mend: a warning with core's own title and text.
    if (refused) {
        prompts().warning(parent, refused->title(), refused->message());
        return false;
    }
    // Shown after the handler has finished, so the action's session is already rolled back and closed.
    prompts().critical(parent, title, failure_prefix + error);
    return false;
}

} // namespace pos::ui
