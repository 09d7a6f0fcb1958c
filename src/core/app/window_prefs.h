#pragma once

#include <QSize>

namespace pos {

// The main window as it was last closed, kept in "window.ini" in the application folder so that the
// next login opens it the same way.
struct WindowPrefs {
    QSize size; // the normal (not maximised) size; invalid when nothing is remembered
    bool maximised = false;
};

// What was remembered; an absent or unreadable file remembers nothing.
WindowPrefs load_window_prefs();
// Remembers the window; a file that cannot be written is left as it was (nothing to tell the user).
void save_window_prefs(const WindowPrefs& prefs);

} // namespace pos
