#pragma once

#include "core/db/records.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace pos::ui {

// Builds a screen for the logged-in user; the sale screen also receives the window's sidebar toggle.
using ScreenBuilder = std::function<QWidget*(const User& user, std::function<void()> toggle_sidebar)>;

struct NavEntry {
    QString label;
    QString permission;
    ScreenBuilder builder; // empty: the entry is not offered
};

// The navigation table, in sidebar order.
std::vector<NavEntry> navigation_table();

} // namespace pos::ui
