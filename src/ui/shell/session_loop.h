#pragma once

namespace pos::ui {

// Login dialog, main window, and after Logout a fresh login dialog; returns the exit status (0) when the
// login dialog is closed or the window is closed other than by Logout.
int run_session_loop();

// POS_EXIT_AT_LOGIN=1: start-up runs as usual, a first-run notice closes itself, and the program ends
// as soon as the login dialog is on screen (a start-up check of an installation, such as an unpacked
// package).
bool exit_at_login_requested();

} // namespace pos::ui
