/*
 * Keeps the main window's size and maximised state in an INI file between runs, checking the size
 * on the way in.
 */
#include "core/app/window_prefs.h"

#include "core/app/app_paths.h"

#include <QSettings>

namespace pos {

namespace {

QString prefs_file()
{
    return app_path(QStringLiteral("window.ini"));
}

// Sizes beyond any screen are a damaged file, not a window.
constexpr int MAX_SIDE = 100000;

} // namespace

WindowPrefs load_window_prefs()
{
    QSettings ini(prefs_file(), QSettings::IniFormat);
    WindowPrefs prefs;
    bool ok_w = false;
    bool ok_h = false;
    const int width = ini.value(QStringLiteral("main_window/width")).toInt(&ok_w);
    const int height = ini.value(QStringLiteral("main_window/height")).toInt(&ok_h);
    // Both sides must be numbers from 1 to MAX_SIDE; if one fails, both are dropped and the size
    // stays invalid. The maximised flag is read regardless.
    if (ok_w && ok_h && width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE)
        prefs.size = QSize(width, height);
    prefs.maximised = ini.value(QStringLiteral("main_window/maximised")).toBool();
    return prefs;
}

void save_window_prefs(const WindowPrefs& prefs)
{
    QSettings ini(prefs_file(), QSettings::IniFormat);
    // Without a valid size the stored width and height stay as they are, and only the maximised
    // flag is replaced.
    if (prefs.size.isValid()) {
        ini.setValue(QStringLiteral("main_window/width"), prefs.size.width());
        ini.setValue(QStringLiteral("main_window/height"), prefs.size.height());
    }
    ini.setValue(QStringLiteral("main_window/maximised"), prefs.maximised);
    ini.sync();
}

} // namespace pos
