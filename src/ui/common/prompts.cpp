/*
 * Shows the real Qt dialogs behind the Prompts interface and keeps the one pointer that can
 * replace them. Callers go through prompts(), which returns the installed object or, when there is
 * none, a QtPrompts built on the first call. Both prompts() and set_prompts() first hook the print
 * service, so its dialog takes the same route. Message boxes share show_box and input dialogs
 * share prepare_input, which keep outside text plain.
 */
#include "ui/common/prompts.h"

#include "core/app/files.h"
#include "services/print_service.h"
#include "ui/common/number_box.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace pos::ui {

namespace {

// Message texts quote product names, scanned codes and database errors: they are shown as plain text, so
// markup in them is never rendered.
int show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    return box.exec();
}

// An input dialog whose label may quote outside text (a product's name): the label is plain text, as the
// message boxes are, so markup in a name shows as typed.
void prepare_input(QInputDialog& dialog, const QString& title, const QString& label)
{
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The label is found by its type among the dialog's children, so this search has to follow
    // setLabelText, which makes sure the label exists.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
}

class QtPrompts final : public Prompts {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override
    {
        show_box(parent, QMessageBox::Information, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override
    {
        show_box(parent, QMessageBox::Warning, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override
    {
        show_box(parent, QMessageBox::Critical, title, text);
    }
    bool question(QWidget* parent, const QString& title, const QString& text, bool default_no) override
    {
        // Escape or closing the box counts as No, since No is the button Qt takes for rejecting;
        // the result is then false whatever the default is.
        return show_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   default_no ? QMessageBox::No : QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    bool warning_question(QWidget* parent, const QString& title, const QString& text) override
    {
        // The base class would send this through question() with its question icon; the override
        // keeps No as the default but shows the warning icon.
        return show_box(parent, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No)
            == QMessageBox::Yes;
    }
    std::optional<QString> get_text(
        QWidget* parent, const QString& title, const QString& label, const QString& initial) override
    {
        QInputDialog dialog(parent);
        prepare_input(dialog, title, label);
        dialog.setTextValue(initial);
        // A cancel gives nullopt, while an accepted empty field gives an empty string, so the
        // caller can tell them apart.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }
    std::optional<double> get_double(QWidget* parent, const QString& title, const QString& label,
        double value, double min, double max, int decimals) override
    {
        QInputDialog dialog(parent);
        // Child widgets inherit the dialog's locale, so it reaches the spin box inside.
        dialog.setLocale(number_box_locale());
        prepare_input(dialog, title, label);
        dialog.setInputMode(QInputDialog::DoubleInput);
        // Decimals come before the range and the value, because the spin box rounds both to the
        // decimals in force: 0.125 set under two decimals would lose its last digit.
        dialog.setDoubleDecimals(decimals);
        dialog.setDoubleRange(min, max);
        dialog.setDoubleValue(value);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.doubleValue();
    }
    std::optional<int> get_int(
        QWidget* parent, const QString& title, const QString& label, int value, int min, int max) override
    {
        QInputDialog dialog(parent);
        dialog.setLocale(number_box_locale());
        prepare_input(dialog, title, label);
        dialog.setInputMode(QInputDialog::IntInput);
        // The range comes before the value: 250 set while the spin box still had its initial range
        // of 0 to 99 would be cut to 99.
        dialog.setIntRange(min, max);
        dialog.setIntValue(value);
        dialog.setIntStep(1);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.intValue();
    }
    std::optional<QString> get_item(QWidget* parent, const QString& title, const QString& label,
        const QStringList& items, int current) override
    {
        QInputDialog dialog(parent);
        prepare_input(dialog, title, label);
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        // The starting item is picked by its text. An index outside the list gives an empty string
        // here rather than a failed access, and of two equal items the first is selected.
        dialog.setTextValue(items.value(current));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }
    QString open_file_name(
        QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        const QString& default_suffix) override
    {
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(default_suffix);
        const QString extension = QLatin1Char('.') + default_suffix;
        // Answering No to the question below shows the same dialog again for another choice;
        // cancelling it ends the loop with an empty string.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted) return {};
            const QString chosen = dialog.selectedFiles().value(0);
            // An empty suffix has to leave here, since extension would then be a lone dot.
            if (chosen.isEmpty() || default_suffix.isEmpty()) return chosen;
            // The dialog adds its suffix only to a name without any ("Stickers", not "Stickers.v2"); the
            // caller adds it to the others, so a file of that final name needs the same question.
            const QString path = with_extension(chosen, extension);
            // A name that with_extension left alone has already passed the dialog's own replace
            // question, so only a changed name that exists on disk is asked about below.
            if (path == chosen || !QFileInfo::exists(path)) return path;
            if (warning_question(parent, caption,
                    QStringLiteral("%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(path).fileName())))
                return path;
        }
    }
    QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
    int exec_dialog(QDialog* dialog) override { return dialog->exec(); }
};

// Returns a reference to the pointer, so set_prompts can assign through it. The static starts as
// null, which means the real dialogs.
Prompts*& installed()
{
    static Prompts* p = nullptr;
    return p;
}

// The print service sits below this layer; its print dialog is run through the prompts in use.
void hook_print_dialog()
{
    // The initialiser of a local static runs once, so repeated calls register the runner a single
    // time. The runner calls prompts() when a print dialog is run, so prompts installed later are
    // used too.
    static const bool hooked = [] {
        set_print_dialog_runner([](QDialog* dialog) { return prompts().exec_dialog(dialog); });
        return true;
    }();
    (void)hooked;
}

} // namespace

Prompts& prompts()
{
    hook_print_dialog();
    static QtPrompts real;
    return installed() ? *installed() : real;
}

void set_prompts(Prompts* p)
{
    hook_print_dialog();
    // Only the pointer is stored, so the object must stay alive until another call replaces it.
    installed() = p;
}

} // namespace pos::ui
