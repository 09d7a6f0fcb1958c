// Renders every registered screen and dialog in both looks from a demo database in a temporary
// application folder: pos_screenshots [output folder] [name filter...]
#include "demo_data.h"
#include "registry.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/app/theme_prefs.h"
#include "core/db/database.h"
#include "services/theme.h"
#include "ui/common/prompts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

using namespace pos;

namespace {

// A screen that asks something while it is rendered must not block the run: every prompt is answered
// "cancel" and logged, so an unexpected message box shows up in the output.
class SilentPrompts final : public ui::Prompts {
public:
    void information(QWidget*, const QString& title, const QString& text) override
    {
        log("information", title, text);
    }
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        log("warning", title, text);
    }
    void critical(QWidget*, const QString& title, const QString& text) override
    {
        log("critical", title, text);
    }
    bool question(QWidget*, const QString& title, const QString& text, bool) override
    {
        log("question", title, text);
        return false;
    }
    std::optional<QString> get_text(
        QWidget*, const QString& title, const QString& label, const QString&) override
    {
        log("get_text", title, label);
        return std::nullopt;
    }
    std::optional<double> get_double(
        QWidget*, const QString& title, const QString& label, double, double, double, int) override
    {
        log("get_double", title, label);
        return std::nullopt;
    }
    std::optional<int> get_int(QWidget*, const QString& title, const QString& label, int, int, int) override
    {
        log("get_int", title, label);
        return std::nullopt;
    }
    std::optional<QString> get_item(
        QWidget*, const QString& title, const QString& label, const QStringList&, int) override
    {
        log("get_item", title, label);
        return std::nullopt;
    }
    QString open_file_name(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        log("open_file", caption, {});
        return {};
    }
    QString save_file_name(
        QWidget*, const QString& caption, const QString&, const QString&, const QString&) override
    {
        log("save_file", caption, {});
        return {};
    }
    QString existing_directory(QWidget*, const QString& caption, const QString&) override
    {
        log("directory", caption, {});
        return {};
    }
    int exec_dialog(QDialog* dialog) override
    {
        log("dialog", dialog->windowTitle(), {});
        return QDialog::Rejected;
    }

private:
    static void log(const char* kind, const QString& title, const QString& text)
    {
        // Line breaks become spaces so that each prompt takes one line of the log. The replacement
        // works on a copy because replace() changes the string in place.
        std::fprintf(stderr, "  (prompt %s: %s%s%s)\n", kind, qPrintable(title), text.isEmpty() ? "" : " - ",
            qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
};

// Lets layouts, polishing and short timers (the product grid's reflow) settle before the grab.
void settle(int ms)
{
    // Keeps handling events until the time is up, even when the queue is empty, so that timers due
    // within that time can fire.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() does not carry out deleteLater() requests, so they are delivered
        // explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The offscreen platform reports every top-level resize as unsupported; that says nothing about a shot.
void quiet_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// A shot is chosen when its name contains at least one filter, case-sensitively; no filters choose
// all. For example, "user_dialog" picks both the add and the edit dialog.
bool selected(const QString& name, const QStringList& filters)
{
    if (filters.isEmpty()) return true;
    return std::any_of(filters.begin(), filters.end(), [&](const QString& f) { return name.contains(f); });
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, on one screen larger than every shot: the main window keeps itself inside its screen,
    // and the platform's small default screen would shrink the larger shots.
    QTemporaryFile screen_config(QDir::temp().filePath(QStringLiteral("pos-shots-screen-XXXXXX.json")));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && screen_config.open()) {
        screen_config.write(
            R"({ "screens": [ { "name": "shots", "x": 0, "y": 0, "width": 3840, "height": 2160,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
        screen_config.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen_config.fileName()));
    } else if (platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(quiet_messages);
    QApplication app(argc, argv);
    // The application object set the C library's locale from the environment; numbers are written the
    // same under any language anyway, and a library that formats with printf follows suit.
    std::setlocale(LC_NUMERIC, "C");

    QStringList args = app.arguments().mid(1);
    const QString out_dir
        = QDir(args.isEmpty() ? QStringLiteral("screenshots") : args.takeFirst()).absolutePath();
    const QStringList filters = args;
    QDir().mkpath(out_dir);

    QTemporaryDir app_dir;
    if (!app_dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary application folder\n");
        return 1;
    }
    // The demo installation lives in a temporary folder, never next to a real pos.db.
    set_app_dir_for_tests(app_dir.path());

    shots::DemoData demo;
    try {
        shots::write_demo_installation();
        prepare_database();
        demo = shots::seed_demo_data();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo data failed: %s\n", e.what());
        return 1;
    }

    SilentPrompts silent;
    ui::set_prompts(&silent);

    std::vector<shots::Shot> shots = shots::registry();
    // The back-office lists once more beside the sidebar of a 1024 px window: no list may need a
    // horizontal scroll bar there.
    for (const char* list : { "suppliers_window", "purchase_orders_window", "purchase_returns_window",
             "returns_window", "customers_window", "expenses_window", "users_window" })
        for (const shots::Shot& shot : shots::registry())
            if (shot.name == QLatin1String(list)) {
                shots::Shot narrow = shot;
                narrow.name += QStringLiteral("_1024");
                narrow.size.setWidth(1024 - 230);
                shots.push_back(narrow);
            }
    std::stable_sort(
        shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

    int written = 0;
    int failed = 0;
    for (const shots::Shot& shot : shots) {
        if (!selected(shot.name, filters)) continue;
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            const QString file
                = QDir(out_dir).filePath(shot.name + QLatin1Char('_') + look + QStringLiteral(".png"));
            std::fprintf(stdout, "%s\n", qPrintable(file));
            std::fflush(stdout);
            try {
                set_theme_mode(look);
                app.setStyleSheet(get_stylesheet(look));
                std::unique_ptr<QWidget> w(shot.make(demo));
                if (!w) throw std::runtime_error("the shot built no widget");
                w->resize(shot.size);
                w->show();
                settle(250);
                if (shot.after_show) {
                    shot.after_show(w.get(), demo);
                    settle(250);
                }
                QWidget* target = shot.grab ? shot.grab(w.get()) : w.get();
                if (!target) throw std::runtime_error("the shot has nothing to grab");
                const bool saved = target->grab().save(file, "PNG");
                if (target != w.get()) target->close();
                if (!saved) throw std::runtime_error("could not write the PNG file");
                ++written;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "  FAILED: %s\n", e.what());
                ++failed;
            }
            settle(0);
        }
    }
    ui::set_prompts(nullptr);
    close_all_connections();
    std::fprintf(stdout, "%d screenshots written to %s, %d failed\n", written, qPrintable(out_dir), failed);
    return failed == 0 ? 0 : 1;
}
