#pragma once

#include "ui/reports/report_tab.h"

namespace pos::ui {

// Takings by Tender: per day of the range, the sales and the money by tender, refunds and net.
class TakingsByTenderTab : public ReportTab {
public:
    explicit TakingsByTenderTab(QWidget* parent = nullptr);
    void run() override;
};

// Shifts opened in the range, newest first; a double-click shows a closed shift's Z report again.
class ShiftsTab : public ReportTab {
public:
    explicit ShiftsTab(QWidget* parent = nullptr);
    void run() override;
};

} // namespace pos::ui
