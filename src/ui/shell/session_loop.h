#pragma once

namespace pos::ui {

// Login dialog, main window, and after Logout a fresh login dialog; returns the exit status (0) when the
// login dialog is closed or the window is closed other than by Logout.
int run_session_loop();

} // namespace pos::ui
