#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pos::ui {

// Runs one action of a screen. Input that core refuses (InputError) is shown as a warning with its own
// title and text. Any other failure (pos::Error, any std::exception or anything else thrown) never
// escapes into Qt's event loop: the action's session rolls back as it unwinds, a critical box titled
// `title` shows "{failure_prefix}{error}" (for example "Could not adjust stock: " + the database's
// description), and false is returned. True when the action finished.
bool run_action(QWidget* parent, const QString& failure_prefix, const std::function<void()>& action,
    const QString& title = QStringLiteral("Error"));

// The description of the exception being handled (call inside a catch block).
QString current_error_text();

} // namespace pos::ui
