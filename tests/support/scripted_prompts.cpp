/*
 * Stands in for the program's prompts during a test: a call is first written to `calls`, then
 * answered from a queue the test has filled, with no window opened here. Questions, input boxes
 * and file choosers share the one `answers` queue, so answers must be queued in the order the
 * program will ask for them; modal dialogs take from `dialog_handlers` instead.
 */
#include "support/scripted_prompts.h"

#include <algorithm>

#include <QDialog>

namespace pos::test {

ScriptedPrompts::ScriptedPrompts()
{
    ui::set_prompts(this);
}
ScriptedPrompts::~ScriptedPrompts()
{
    // Null is set, not whatever was installed before, so two instances must not overlap: the end
    // of one would uninstall the other.
    ui::set_prompts(nullptr);
}

std::vector<PromptCall> ScriptedPrompts::of_kind(const QString& kind) const
{
    std::vector<PromptCall> out;
    for (const auto& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

QVariant ScriptedPrompts::next_answer()
{
    // An invalid QVariant also counts as null, so the input methods read an empty queue as cancel
    // and the questions read it as No.
    if (answers.empty()) return QVariant();
    QVariant v = answers.front();
    answers.pop_front();
    return v;
}

void ScriptedPrompts::information(QWidget*, const QString& title, const QString& text)
{
    calls.push_back({ QStringLiteral("information"), title, text });
}
void ScriptedPrompts::warning(QWidget*, const QString& title, const QString& text)
{
    calls.push_back({ QStringLiteral("warning"), title, text });
}
void ScriptedPrompts::critical(QWidget*, const QString& title, const QString& text)
{
    calls.push_back({ QStringLiteral("critical"), title, text });
}
bool ScriptedPrompts::question(QWidget*, const QString& title, const QString& text, bool default_no)
{
    calls.push_back({ QStringLiteral("question"), title, text, default_no });
    const QVariant v = next_answer();
    // QVariant's conversion applies: a queued text of "false", "0" or "" means No, other text
    // means Yes.
    return v.isValid() && v.toBool();
}
bool ScriptedPrompts::warning_question(QWidget*, const QString& title, const QString& text)
{
    calls.push_back({ QStringLiteral("warning_question"), title, text, true });
    const QVariant v = next_answer();
    return v.isValid() && v.toBool();
}
std::optional<QString> ScriptedPrompts::get_text(
    QWidget*, const QString& title, const QString& label, const QString&)
{
    calls.push_back({ QStringLiteral("get_text"), title, label });
    const QVariant v = next_answer();
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
std::optional<double> ScriptedPrompts::get_double(
    QWidget*, const QString& title, const QString& label, double, double min, double max, int decimals)
{
    calls.push_back({ QStringLiteral("get_double"), title, label });
    const QVariant v = next_answer();
    if (v.isNull()) return std::nullopt;
    // What the real number box hands back: its range and the typed value rounded to its decimals, the
    // value kept within the range (a range whose top is below its bottom holds only the bottom).
    const auto round = [decimals](double x) { return QString::number(x, 'f', decimals).toDouble(); };
    const double low = round(min);
    const double high = std::max(low, round(max));
    // With two decimals and a range of 0 to 10, a queued 3.14159 comes back as 3.14 and 12.5 as
    // 10. With min 5 and max 1, high was raised to 5, which keeps std::clamp's rule that low is
    // not above high, and the result is 5.
    return std::clamp(round(v.toDouble()), low, high);
}
std::optional<int> ScriptedPrompts::get_int(
    QWidget*, const QString& title, const QString& label, int, int, int)
{
    calls.push_back({ QStringLiteral("get_int"), title, label });
    const QVariant v = next_answer();
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}
std::optional<QString> ScriptedPrompts::get_item(
    QWidget*, const QString& title, const QString& label, const QStringList&, int)
{
    calls.push_back({ QStringLiteral("get_item"), title, label });
    const QVariant v = next_answer();
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
QString ScriptedPrompts::open_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    calls.push_back({ QStringLiteral("open_file"), caption, QString() });
    return next_answer().toString();
}
QString ScriptedPrompts::save_file_name(
    QWidget*, const QString& caption, const QString&, const QString&, const QString& default_suffix)
{
    calls.push_back({ QStringLiteral("save_file"), caption, QString(), false, default_suffix });
    return next_answer().toString();
}
QString ScriptedPrompts::existing_directory(QWidget*, const QString& caption, const QString&)
{
    calls.push_back({ QStringLiteral("directory"), caption, QString() });
    return next_answer().toString();
}
int ScriptedPrompts::exec_dialog(QDialog* dialog)
{
    calls.push_back({ QStringLiteral("dialog"), dialog->windowTitle(), QString() });
    if (dialog_handlers.empty()) return QDialog::Rejected;
    // Taken off the queue before it runs: a handler may work the dialog so that a further modal
    // dialog opens, and that nested call must find the next handler at the front.
    auto fn = std::move(dialog_handlers.front());
    dialog_handlers.pop_front();
    const int result = fn(dialog);
    // The dialog's own exec() is not run, so its result is set by hand for code that reads
    // result() afterwards.
    dialog->setResult(result);
    return result;
}

} // namespace pos::test
