/*
 * Turns every prompt into an immediate abort with a message on stderr, so an unattended run stops
 * instead of hanging. Each override hands its title or caption to fail(), which does not return. A
 * benchmark that expects certain prompts derives from the class and overrides just those.
 */
#pragma once

#include "ui/common/prompts.h"

#include <QDialog>
#include <cstdio>
#include <cstdlib>

namespace pos::bench {

// A benchmark must never wait on a dialog: any prompt means the measured path went wrong.
class NoPrompts : public ui::Prompts {
public:
    // Being noreturn is what lets the overrides below promise a value without a return statement.
    // A subclass can call it for prompts it did not expect.
    [[noreturn]] static void fail(const QString& what, const QString& text)
    {
        std::fprintf(stderr, "unexpected %s: %s\n", qPrintable(what), qPrintable(text));
        std::abort();
    }
    void information(QWidget*, const QString& t, const QString& x) override { fail(t, x); }
    void warning(QWidget*, const QString& t, const QString& x) override { fail(t, x); }
    void critical(QWidget*, const QString& t, const QString& x) override { fail(t, x); }
    bool question(QWidget*, const QString& t, const QString& x, bool) override { fail(t, x); }
    std::optional<QString> get_text(QWidget*, const QString& t, const QString& x, const QString&) override
    {
        fail(t, x);
    }
    std::optional<double> get_double(
        QWidget*, const QString& t, const QString& x, double, double, double, int) override
    {
        fail(t, x);
    }
    std::optional<int> get_int(QWidget*, const QString& t, const QString& x, int, int, int) override
    {
        fail(t, x);
    }
    std::optional<QString> get_item(
        QWidget*, const QString& t, const QString& x, const QStringList&, int) override
    {
        fail(t, x);
    }
    QString open_file_name(QWidget*, const QString& c, const QString&, const QString&) override
    {
        // File dialogs carry a caption but no message, so the text part is left empty.
        fail(c, {});
    }
    QString save_file_name(
        QWidget*, const QString& c, const QString&, const QString&, const QString&) override
    {
        fail(c, {});
    }
    QString existing_directory(QWidget*, const QString& c, const QString&) override { fail(c, {}); }
    // The dialog is never run; its window title identifies it in the message.
    int exec_dialog(QDialog* d) override { fail(QStringLiteral("dialog"), d->windowTitle()); }
};

} // namespace pos::bench
