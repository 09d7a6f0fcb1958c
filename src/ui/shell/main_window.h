#pragma once

#include "core/db/records.h"
#include "ui/shell/navigation.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>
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
    ~MainWindow() override;

    // Builds a fresh screen and shows it in place of the current one. A builder that throws is reported
    // ("Screen Failed to Load") and the screen shown before stays.
    void navigate_to(const ScreenBuilder& builder, const QString& label);
    void toggle_sidebar();
    // Shows the window as it was last closed: maximised, or at its remembered size.
    void show_as_remembered();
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
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Moves and shrinks the window so that its frame, title bar included, lies inside the screen's
    // available area (the window system tells the frame's size only once the window is shown).
    void fit_frame_to_screen();
    // Beside the content where both fit in the window, over the sale screen where they do not.
    void place_sidebar(bool shown);
    void build_sidebar();
    void open_landing_screen();
    void highlight(const QString& label);
    // Another copy of the program restored a backup: once the screen's own message is closed, says so and
    // ends the session, so the next login works on the restored database.
    void database_replaced();

    User user_;
    std::function<void()> on_logout_;
    std::vector<NavEntry> available_; // entries the user may open, in table order
    std::vector<NavEntry> nav_table_;
    std::vector<QPushButton*> nav_buttons_;
    QFrame* sidebar_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* sidebar_shade_ = nullptr; // catches a press beside the sidebar lying over the content
    bool sidebar_over_content_ = false;
    bool maximised_last_time_ = false;
    QMargins fitted_frame_;
    QStackedWidget* content_ = nullptr;
    QPushButton* logout_button_ = nullptr;
    QPushButton* about_button_ = nullptr;
    QString current_label_;
    bool ending_for_replaced_database_ = false;
};

// "admin" -> "Admin": first letter upper case, the rest lower case.
QString capitalised_role(const QString& role);

// The main window's first size: the size it had when last closed, or 1280 x 760, made no larger than the
// screen's available area.
QSize initial_window_size(const QSize& available, const QSize& remembered = {});

// The client area `client` of a window whose frame adds `frame` around it, moved and then shrunk so that
// client and frame together lie inside `available`.
QRect fit_frame_into(const QRect& client, const QMargins& frame, const QRect& available);

// The kind of the exception being handled, as its class name without namespaces ("DbError",
// "runtime_error"). Call only inside a catch block.
QString current_exception_kind();

} // namespace pos::ui
