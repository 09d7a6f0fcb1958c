#pragma once

#include "core/db/records.h"

#include <QToolButton>
#include <optional>

class QAction;

namespace pos::ui {

// The sale screen's drawer button: "Open Drawer" while the user has no open shift, "Close Drawer" while
// one is open; its menu holds "Cash In / Out". Opening asks the float, closing the counted cash and
// then shows the Z report.
class DrawerButton : public QToolButton {
    Q_OBJECT
public:
    explicit DrawerButton(const User& user, QWidget* parent = nullptr);

    const std::optional<Shift>& shift() const { return shift_; }
    QAction* cash_action() const { return cash_action_; }

public Q_SLOTS:
    // Reads the user's open shift again and shows it.
    void refresh();
    // The button's own click: open or close, as the text says.
    void open_or_close();
    void open_drawer();
    void close_drawer();
    void cash_in_out();

private:
    void show_state();

    User user_;
    std::optional<Shift> shift_;
    QAction* cash_action_ = nullptr;
};

} // namespace pos::ui
