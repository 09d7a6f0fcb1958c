#pragma once

#include "core/db/records.h"

#include <QWidget>
#include <vector>

class QTabWidget;

namespace pos::ui {

class ReportTab;

// The Reports screen: twelve read-only reports (the ten of the sales, stock, purchase and expense
// figures, then takings by tender and the drawer shifts), one per tab, each run once over its default range
// when the screen is built. A failure while they run is shown once ("Could not run report: {error}").
class ReportsWindow : public QWidget {
public:
    explicit ReportsWindow(const User& user, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    ReportTab* tab(int index) const;
    int tab_count() const { return int(tabs_list_.size()); }

private:
    User user_;
    QTabWidget* tabs_ = nullptr;
    std::vector<ReportTab*> tabs_list_;
};

} // namespace pos::ui
