#pragma once

#include "demo_data.h"

#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace pos::shots {

// One picture: the widget `make` builds (top-level, owned by the runner afterwards) is resized to `size`,
// shown offscreen and grabbed as "<name>_<look>.png" once per look (dark, light). `after_show`, when set,
// runs once the widget is shown and laid out, for states that need a visible widget (a filled cart,
// a selected row).
struct Shot {
    QString name;
    QSize size;
    std::function<QWidget*(const DemoData& demo)> make;
    std::function<void(QWidget* widget, const DemoData& demo)> after_show = {};
    // The window to grab instead of the widget, when after_show opened one (a pop-up); it is closed after.
    std::function<QWidget*(QWidget* widget)> grab = {};
};

// Every registered shot, in registration order (the runner sorts them by name).
std::vector<Shot>& registry();

// Registers shots from a static object in any tools/screenshots/shots_*.cpp:
//   const pos::shots::Registration reg { { "login_dialog", { 340, 560 }, [](const DemoData&) { ... } } };
struct Registration {
    Registration(std::initializer_list<Shot> shots);
};

} // namespace pos::shots
