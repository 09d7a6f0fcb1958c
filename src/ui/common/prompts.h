#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;
class QDialog;

namespace pos::ui {

// Every message box, question, input dialog, file dialog and modal dialog of a screen goes through this
// interface. The default shows the real Qt dialogs; tests install a scripted one.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // A Yes/No question; true for Yes. Questions that discard something pass default_no, so Return keeps
    // what is there.
    virtual bool question(QWidget* parent, const QString& title, const QString& text, bool default_no = false)
        = 0;
    // The same Yes/No question in a warning box, for steps that replace data; No is the default.
    virtual bool warning_question(QWidget* parent, const QString& title, const QString& text)
    {
        return question(parent, title, text, true);
    }

    // Input dialogs; std::nullopt when cancelled.
    virtual std::optional<QString> get_text(
        QWidget* parent, const QString& title, const QString& label, const QString& initial = {})
        = 0;
    virtual std::optional<double> get_double(QWidget* parent, const QString& title, const QString& label,
        double value, double min, double max, int decimals)
        = 0;
    virtual std::optional<int> get_int(
        QWidget* parent, const QString& title, const QString& label, int value, int min, int max)
        = 0;
    virtual std::optional<QString> get_item(QWidget* parent, const QString& title, const QString& label,
        const QStringList& items, int current = 0)
        = 0;

    // File dialogs; an empty string when cancelled.
    virtual QString open_file_name(
        QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
        = 0;
    // `default_suffix` ("pdf", no dot) is added to a chosen name that lacks it before the dialog asks
    // whether to replace an existing file, so the question is about the name that will be written.
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter, const QString& default_suffix)
        = 0;
    virtual QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) = 0;

    // Runs a modal dialog (QDialog::exec or a subclass such as QPrintDialog); returns its result code.
    virtual int exec_dialog(QDialog* dialog) = 0;
};

// The prompts in use: the real dialogs unless a test installed others.
Prompts& prompts();
// Installs prompts (nullptr restores the real dialogs). The caller keeps ownership.
void set_prompts(Prompts* p);

} // namespace pos::ui
