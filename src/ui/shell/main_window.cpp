/*
 * Runs one login session's window: a sidebar of screen buttons beside a stack that holds one
 * screen. The constructor reads the user's permissions, keeps the table entries they grant, and
 * opens a landing screen; from then on navigate_to() handles each change of screen and
 * place_sidebar() decides where the sidebar goes. The label of the open entry is shared state: it
 * marks the active button and gives the sale screen its own sidebar behaviour. The size is
 * restored at the start and saved on an accepted close, and the frame is fitted to the screen once
 * the window is visible.
 */
#include "ui/shell/main_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/app/window_prefs.h"
#include "core/db/database.h"
#include "core/users/permissions.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/shell/about_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace pos::ui {

namespace {

// Compared with the open entry's label: this screen starts with the sidebar hidden, and only over
// this one may the sidebar lie on top of the content.
const QString SALE_LABEL = QStringLiteral("Sale (POS)");
// Admins land on the first of these they may open.
const QStringList ADMIN_LANDING = { QStringLiteral("Users & Permissions"), QStringLiteral("Store Setup"),
    QStringLiteral("Backup & Restore"), QStringLiteral("Reports") };

// The scroll area, its viewport and the widget inside it each get a rule of their own, so that
// none of the three covers the sidebar's colour.
const char* const NAV_SCROLL_STYLE = "QScrollArea#sidebarNavScroll { background: transparent; border: none; }"
                                     "QWidget#sidebarNavViewport { background: transparent; }"
                                     "QWidget#sidebarNav { background: transparent; }";

// "&" would otherwise be taken for a keyboard mnemonic and vanish from "Backup & Restore".
QPushButton* make_nav_button(const QString& text)
{
    auto* b = new QPushButton(escape_mnemonic(text));
    // Keeps the unescaped label, because the button's text may hold a doubled "&"; nav_button()
    // and highlight() compare against this property.
    b->setProperty("label", text);
    b->setObjectName(QStringLiteral("navButton"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Lies over the content beside a sidebar that covers part of it; a press there hides the sidebar, as a
// press beside an open menu closes it. It paints nothing.
class SidebarShade final : public QWidget {
public:
    // Belongs to no layout, so place_sidebar() has to set its geometry each time it is shown.
    SidebarShade(QWidget* parent, std::function<void()> on_press)
        : QWidget(parent)
        , on_press_(std::move(on_press))
    {
        setObjectName(QStringLiteral("sidebarShade"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the press ends it here, so it is not passed on to the parent widget.
        event->accept();
        on_press_();
    }
    void paintEvent(QPaintEvent*) override { }

private:
    std::function<void()> on_press_;
};

} // namespace

QString capitalised_role(const QString& role)
{
    return capitalized(role);
}

QSize initial_window_size(const QSize& available, const QSize& remembered)
{
    // An unset or empty remembered size falls back to 1280 x 760. Width and height are bounded
    // separately: on an available area of 1024 x 768 that becomes 1024 x 760.
    const QSize wanted = remembered.isValid() && !remembered.isEmpty() ? remembered : QSize(1280, 760);
    // A screen smaller than the usual size gets a window that fits on it.
    return available.isValid() && !available.isEmpty() ? wanted.boundedTo(available) : wanted;
}

// Works on the outer rectangle, then takes the frame off again. A client of 800 x 600 at (0, 0)
// with margins 8, 30, 8, 8 has an outer rectangle of 816 x 638 at (-8, -30); in an area of 1920 x
// 1040 at (0, 0) that moves to (0, 0), so the client ends at (8, 30) with its size unchanged.
QRect fit_frame_into(const QRect& client, const QMargins& frame, const QRect& available)
{
    if (!available.isValid()) return client;
    QRect outer = client.marginsAdded(frame);
    // Shrinking has to come before the clamps: an outer rectangle larger than the area would give
    // std::clamp a lower bound above its upper one, which is undefined. The + 1 below is there
    // because QRect's right() and bottom() are the last pixel inside.
    outer.setSize(outer.size().boundedTo(available.size()));
    outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() - outer.width() + 1));
    outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() - outer.height() + 1));
    return outer.marginsRemoved(frame);
}

QString current_exception_kind()
{
    // Null when no exception is being handled, which gives "unknown".
    std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return QStringLiteral("unknown");
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
    // Template arguments may contain "::" too; only the outer class name counts.
    const qsizetype template_start = name.indexOf(QLatin1Char('<'));
    // The backward search starts at the "<", or at the end without one: "std::runtime_error" gives
    // "runtime_error", and "a::Box<b::C>" gives "Box<b::C>".
    const qsizetype last_scope
        = name.lastIndexOf(QStringLiteral("::"), template_start < 0 ? -1 : template_start);
    if (last_scope >= 0) name = name.mid(last_scope + 2);
    return name;
}

MainWindow::MainWindow(
    const User& user, std::function<void()> on_logout, std::vector<NavEntry> nav_table, QWidget* parent)
    : QMainWindow(parent)
    , user_(user)
    , on_logout_(std::move(on_logout))
    , nav_table_(std::move(nav_table))
{
    setWindowTitle(get_store_name() + QStringLiteral(" — POS — ") + user_.name + QStringLiteral(" (")
        + capitalised_role(user_.role) + QStringLiteral(")"));
    const WindowPrefs prefs = load_window_prefs();
    maximised_last_time_ = prefs.maximised;
    // Without a screen the available size is invalid, and the wanted size is then used unbounded.
    resize(initial_window_size(screen() ? screen()->availableGeometry().size() : QSize(), prefs.size));

    auto* central = new QWidget;
    row_ = new QHBoxLayout(central);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    build_sidebar();
    row_->addWidget(sidebar_);
    content_ = new QStackedWidget;
    row_->addWidget(content_, 1);
    setCentralWidget(central);
    // A child of the central widget but not part of the row, so it can lie over the content. It
    // must exist before the landing screen opens, since navigate_to() ends in place_sidebar(),
    // which uses it.
    sidebar_shade_ = new SidebarShade(central, [this] { toggle_sidebar(); });
    sidebar_shade_->hide();

    open_landing_screen();
    // The handler only queues the work, so the session does not end in the middle of the call that
    // reported the replacement. With the window as context, a pending timer is dropped when the
    // window is destroyed.
    set_database_replaced_handler([this] { QTimer::singleShot(0, this, &MainWindow::database_replaced); });
}

MainWindow::~MainWindow()
{
    // The handler holds a pointer to this window and must not outlive it.
    set_database_replaced_handler({});
}

void MainWindow::database_replaced()
{
    if (ending_for_replaced_database_) return;
    // A message box of the failed action may still be open: wait until it is closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, &MainWindow::database_replaced);
        return;
    }
    // Set before the message opens, so that a further notice arriving while it is shown returns at
    // once instead of opening a second one.
    ending_for_replaced_database_ = true;
    prompts().information(
        this, QStringLiteral("Database Restored"), QString::fromLatin1(DATABASE_REPLACED_MESSAGE));
    logout();
}

void MainWindow::build_sidebar()
{
    sidebar_ = new QFrame;
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setFixedWidth(230);
    // The application sheet gives every widget the window background; the name and role labels would
    // show it as boxes on the sidebar's own colour.
    sidebar_->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    auto* column = new QVBoxLayout(sidebar_);
    column->setContentsMargins(0, 24, 0, 20);
    column->setSpacing(2);

    QLabel* header = make_plain_label(user_.name);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    column->addWidget(header);
    QLabel* sub = make_plain_label(capitalised_role(user_.role));
    sub->setObjectName(QStringLiteral("sidebarSub"));
    column->addWidget(sub);
    column->addSpacing(8);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarNavScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setObjectName(QStringLiteral("sidebarNavViewport"));
    scroll->setStyleSheet(QString::fromLatin1(NAV_SCROLL_STYLE));
    auto* nav = new QWidget;
    nav->setObjectName(QStringLiteral("sidebarNav"));
    auto* nav_column = new QVBoxLayout(nav);
    nav_column->setContentsMargins(0, 0, 0, 0);
    nav_column->setSpacing(2);

    // Unreadable permissions are reported and offer no screen, rather than ending the program.
    QSet<QString> granted;
    run_action(this, QStringLiteral("Could not read your permissions: "),
        [&] { granted = get_user_permission_codes(user_); });
    for (const NavEntry& entry : nav_table_) {
        // An entry without a screen is not offered at all.
        if (!entry.builder) continue;
        // Buttons and available_ are filled together from the entries that pass here, and the
        // landing screen is chosen from available_.
        if (!granted.contains(entry.permission)) continue;
        QPushButton* b = make_nav_button(entry.label);
        b->setProperty("active", false);
        const ScreenBuilder builder = entry.builder;
        const QString label = entry.label;
        connect(b, &QPushButton::clicked, this, [this, builder, label] { navigate_to(builder, label); });
        nav_column->addWidget(b);
        nav_buttons_.push_back(b);
        available_.push_back(entry);
    }
    nav_column->addStretch(1);
    scroll->setWidget(nav);
    // The list takes all spare height and scrolls by itself, so Logout and About Us stay at the
    // bottom however many screens there are.
    column->addWidget(scroll, 1);

    logout_button_ = make_nav_button(QStringLiteral("Logout"));
    connect(logout_button_, &QPushButton::clicked, this, &MainWindow::logout);
    column->addWidget(logout_button_);
    about_button_ = make_nav_button(QStringLiteral("About Us"));
    connect(about_button_, &QPushButton::clicked, this, &MainWindow::show_about);
    column->addWidget(about_button_);
}

// For an admin the order of ADMIN_LANDING decides, not the table's: with Reports and Store Setup
// both open to them, Store Setup wins. Other users, and admins with none of these, get the first
// available entry; with no entry the content stays empty.
void MainWindow::open_landing_screen()
{
    // Points into available_, which is complete by now because build_sidebar() ran first.
    const NavEntry* landing = nullptr;
    if (user_.role == QLatin1String("admin")) {
        for (const QString& label : ADMIN_LANDING) {
            for (const NavEntry& e : available_)
                if (e.label == label) landing = &e;
            if (landing) break;
        }
    }
    if (!landing && !available_.empty()) landing = &available_.front();
    if (landing) navigate_to(landing->builder, landing->label);
}

QWidget* MainWindow::current_screen() const
{
    return content_->count() ? content_->currentWidget() : nullptr;
}

QPushButton* MainWindow::nav_button(const QString& label) const
{
    for (QPushButton* b : nav_buttons_)
        if (b->property("label").toString() == label) return b;
    return nullptr;
}

// The new screen is built completely before the old one is touched, which is what lets a failure
// leave the old screen, its label and its highlight as they were. Both screens therefore exist for
// a moment.
void MainWindow::navigate_to(const ScreenBuilder& builder, const QString& label)
{
    QWidget* screen = nullptr;
    try {
        // An empty builder or a null result is thrown, so that it takes the same reporting path as
        // a builder that fails by itself.
        if (!builder) throw std::logic_error("the entry has no screen");
        screen = builder(user_, [this] { toggle_sidebar(); });
        if (!screen) throw std::logic_error("the screen builder returned no screen");
    } catch (...) {
        const QString kind = current_exception_kind();
        QString description;
        try {
            // Rethrown to tell standard exceptions, which carry a text, from other types. An empty
            // builder is reported as "logic_error: the entry has no screen".
            throw;
        } catch (const std::exception& e) {
            description = QString::fromUtf8(e.what());
        } catch (...) {
            description = QStringLiteral("unknown error");
        }
        const QString error = kind + QStringLiteral(": ") + description;
        std::fprintf(stderr, "Screen '%s' failed to load: %s\n", qPrintable(label), qPrintable(error));
        std::fflush(stderr);
        // Passing both texts to one arg() call replaces them in a single pass, so a "%1" or "%2"
        // inside the label or the error is left as it is.
        prompts().critical(this, QStringLiteral("Screen Failed to Load"),
            QStringLiteral("Couldn't open '%1':\n\n%2\n\nDetails were also printed to the console/terminal.")
                .arg(label, error));
        return;
    }

    // One screen at a time: whatever the previous one held only in memory goes with it.
    while (content_->count() > 0) {
        QWidget* old = content_->widget(0);
        content_->removeWidget(old);
        // removeWidget() only takes the screen off the stack; it does not delete it.
        delete old;
    }
    content_->addWidget(screen);
    content_->setCurrentWidget(screen);
    // Must be set before place_sidebar(), which reads it to recognise the sale screen.
    current_label_ = label;
    highlight(label);
    place_sidebar(label != SALE_LABEL);
}

void MainWindow::highlight(const QString& label)
{
    for (QPushButton* b : nav_buttons_) {
        b->setProperty("active", b->property("label").toString() == label);
        // The sheet's [active="true"] rule only applies after a re-polish.
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->update();
    }
}

// isHidden, not isVisible: the window itself may not be shown yet.
void MainWindow::toggle_sidebar()
{
    place_sidebar(sidebar_->isHidden());
}

// Leaves the sidebar in one of three states: hidden, in the row beside the content, or out of the
// row and over the sale screen with the shade next to it.
void MainWindow::place_sidebar(bool shown)
{
    QWidget* screen = current_screen();
    bool over = false;
    // Decided before the sidebar is shown: shown inside the layout first, it would widen the window at once.
    if (shown && current_label_ == SALE_LABEL && screen) {
        // The sale screen and the sidebar side by side would make the window wider than it is.
        const int needed
            = sidebar_->width() + screen->minimumSizeHint().expandedTo(screen->minimumSize()).width();
        // The screen's share is the larger of its layout's minimum and its explicit one. With a
        // minimum of 1000 and the sidebar's 230, a width of 1200 puts the sidebar over the screen,
        // while 1230 is just enough for both.
        over = centralWidget()->width() < needed;
    }
    // The row changes only when the state does, so the sidebar is never inserted twice. Hiding
    // counts as not over, so an overlaid sidebar first returns to the row, left of the content.
    if (over != sidebar_over_content_) {
        sidebar_over_content_ = over;
        if (over)
            row_->removeWidget(sidebar_);
        else
            row_->insertWidget(0, sidebar_);
    }
    sidebar_->setVisible(shown);
    sidebar_shade_->setVisible(over);
    if (!over) return;
    QWidget* central = centralWidget();
    // Outside the row no layout positions the sidebar, so it and the shade are placed by hand;
    // resizeEvent() comes back here to keep them in step with the window.
    sidebar_->setGeometry(0, 0, sidebar_->width(), central->height());
    sidebar_shade_->setGeometry(
        sidebar_->width(), 0, std::max(0, central->width() - sidebar_->width()), central->height());
    sidebar_shade_->raise();
    // The sidebar became a child of the central widget before the content did, so it would lie
    // beneath the content without this.
    sidebar_->raise();
}

void MainWindow::show_as_remembered()
{
    if (maximised_last_time_)
        showMaximized();
    else
        show();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued: the frame is known once the window system has placed the window.
    QMetaObject::invokeMethod(
        this, [this] { fit_frame_to_screen(); }, Qt::QueuedConnection);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager that adds its frame after the window was shown moves the window once it has.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Only a changed frame triggers another fit. fit_frame_to_screen() stores the frame before it
    // moves the window, so the move it causes does not start a new round, and a window the user
    // drags is left where it is put.
    if (frame != fitted_frame_ && isVisible()) fit_frame_to_screen();
}

void MainWindow::fit_frame_to_screen()
{
    // A maximised or full-screen window is left to the window system, and a queued call that
    // arrives after the window was hidden does nothing.
    if (!isVisible() || isMaximized() || isFullScreen() || !screen()) return;
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    fitted_frame_ = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect fitted = fit_frame_into(inner, fitted_frame_, screen()->availableGeometry());
    if (fitted != inner) setGeometry(fitted);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // A refused close leaves the window open and the stored preferences unchanged.
    if (!event->isAccepted()) return;
    const bool maximised = isMaximized();
    // While maximised, the size to remember is the one the window returns to, not the one that
    // fills the screen.
    save_window_prefs({ maximised ? normalGeometry().size() : size(), maximised });
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A new width can change whether both fit side by side, so the choice is made again; a hidden
    // sidebar stays hidden.
    if (!sidebar_->isHidden()) place_sidebar(true);
}

void MainWindow::logout()
{
    // close() runs closeEvent() before it returns, so the preferences are saved before on_logout_
    // is called. If the close is refused, the session goes on.
    if (close() && on_logout_) on_logout_();
}

void MainWindow::show_about()
{
    AboutDialog about(this);
    prompts().exec_dialog(&about);
}

} // namespace pos::ui
