#pragma once

#include "ui/common/prompts.h"

#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

namespace pos::test {

struct PromptCall {
    QString kind; // "information", "warning", "critical", "question", "warning_question", "get_text",
                  // "get_double", "get_int", "get_item", "open_file", "save_file", "directory", "dialog"
    QString title;
    QString text; // message text, or the input dialog's label
    bool default_no = false; // questions: No is the default button
    QString default_suffix; // save-file dialogs: the suffix given to a name without one
};

// Installs itself as the program's prompts for its lifetime. Records every call and answers from queues:
// questions from `answers` (bool; No when empty), input dialogs from `answers` (a null QVariant cancels;
// cancel when empty), file dialogs from `answers` (text; "" when empty), modal dialogs from
// `dialog_handlers` (called with the dialog, returns its result code; Rejected when empty).
class ScriptedPrompts : public ui::Prompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    std::vector<PromptCall> calls;
    std::deque<QVariant> answers;
    std::deque<std::function<int(QDialog*)>> dialog_handlers;

    void answer(const QVariant& v) { answers.push_back(v); }
    void on_dialog(std::function<int(QDialog*)> fn) { dialog_handlers.push_back(std::move(fn)); }
    // The calls of one kind, in order.
    std::vector<PromptCall> of_kind(const QString& kind) const;
    // The last call, or an empty one.
    PromptCall last() const { return calls.empty() ? PromptCall {} : calls.back(); }
    void clear() { calls.clear(); }

    void information(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void critical(QWidget*, const QString& title, const QString& text) override;
    bool question(QWidget*, const QString& title, const QString& text, bool default_no = false) override;
    bool warning_question(QWidget*, const QString& title, const QString& text) override;
    std::optional<QString> get_text(
        QWidget*, const QString& title, const QString& label, const QString& initial) override;
    std::optional<double> get_double(QWidget*, const QString& title, const QString& label, double value,
        double min, double max, int decimals) override;
    std::optional<int> get_int(
        QWidget*, const QString& title, const QString& label, int value, int min, int max) override;
    std::optional<QString> get_item(
        QWidget*, const QString& title, const QString& label, const QStringList& items, int current) override;
    QString open_file_name(
        QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString save_file_name(QWidget*, const QString& caption, const QString& dir, const QString& filter,
        const QString& default_suffix) override;
    QString existing_directory(QWidget*, const QString& caption, const QString& dir) override;
    int exec_dialog(QDialog* dialog) override;

private:
    QVariant next_answer();
};

} // namespace pos::test
