#pragma once

#include "core/db/records.h"
#include "ui/shell/navigation.h"

#include <QMainWindow>
#include <QSize>
#include <functional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace pos::ui {

// The shell of one login session: a sidebar with a button per screen the user may open, and a content
// area that holds exactly one screen, built anew on every choice.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `nav_table` is the table of screens; tests hand in their own.
    MainWindow(const User& user, std::function<void()> on_logout,
        std::vector<NavEntry> nav_table = navigation_table(), QWidget* parent = nullptr);

    // Builds a fresh screen and shows it in place of the current one. A builder that throws is reported
    // ("Screen Failed to Load") and the screen shown before stays.
    void navigate_to(const ScreenBuilder& builder, const QString& label);
    void toggle_sidebar();
    // Closes the window, then calls on_logout.
    void logout();
    void show_about();

    const User& user() const { return user_; }
    QFrame* sidebar() const { return sidebar_; }
    QStackedWidget* content() const { return content_; }
    // The screen shown, or nullptr while the content area is empty.
    QWidget* current_screen() const;
    // The label of the entry shown, empty while none.
    QString current_label() const { return current_label_; }
    // The navigation buttons, in table order (Logout and About Us not included).
    const std::vector<QPushButton*>& nav_buttons() const { return nav_buttons_; }
    QPushButton* nav_button(const QString& label) const;
    QPushButton* logout_button() const { return logout_button_; }
    QPushButton* about_button() const { return about_button_; }
    // True while the shown sidebar lies over the sale screen instead of beside it: the window is too
    // narrow for both side by side, and it must not grow past the screen. A press beside it hides it.
    bool sidebar_over_content() const { return sidebar_over_content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Beside the content where both fit in the window, over the sale screen where they do not.
    void place_sidebar(bool shown);
    void build_sidebar();
    void open_landing_screen();
    void highlight(const QString& label);

    User user_;
    std::function<void()> on_logout_;
    std::vector<NavEntry> available_; // entries the user may open, in table order
    std::vector<NavEntry> nav_table_;
    std::vector<QPushButton*> nav_buttons_;
    QFrame* sidebar_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* sidebar_shade_ = nullptr; // catches a press beside the sidebar lying over the content
    bool sidebar_over_content_ = false;
    QStackedWidget* content_ = nullptr;
    QPushButton* logout_button_ = nullptr;
    QPushButton* about_button_ = nullptr;
    QString current_label_;
};

// "admin" -> "Admin": first letter upper case, the rest lower case.
QString capitalised_role(const QString& role);

// The main window's first size: 1280 x 760, made no larger than the screen's available area.
QSize initial_window_size(const QSize& available);

// The kind of the exception being handled, as its class name without namespaces ("DbError",
// "runtime_error"). Call only inside a catch block.
QString current_exception_kind();

} // namespace pos::ui
