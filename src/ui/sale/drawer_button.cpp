/*
 * Runs the cash drawer of one user from a single button: a click opens or closes the user's shift,
 * and the menu entry records cash put in or taken out. The cached shift_ decides what is offered,
 * and refresh() reloads it from the database. Opening, closing and cash movements all call
 * refresh() before they ask anything, since another till may have changed the shift, and again
 * after their database work, so that the button ends up showing the stored state. A cancelled
 * prompt leaves without writing anything.
 */
#include "ui/sale/drawer_button.h"

#include "core/app/currency.h"
#include "core/shifts/shifts.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/reports/z_report_dialog.h"

#include <QMenu>
#include <QStyle>

namespace pos::ui {

namespace {

// Upper limit of all three amount prompts: the float, a cash movement and the counted cash.
constexpr double MAX_DRAWER_AMOUNT = 1000000.0;

} // namespace

DrawerButton::DrawerButton(const User& user, QWidget* parent)
    : QToolButton(parent)
    , user_(user)
{
    setObjectName(QStringLiteral("drawerButton"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Splits the button in two: its main part emits clicked, and only the arrow opens the menu.
    setPopupMode(QToolButton::MenuButtonPopup);
    // A click leaves the keyboard focus where it was on the sale screen.
    setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(this);
    cash_action_ = menu->addAction(QStringLiteral("Cash In / Out"));
    setMenu(menu);
    connect(this, &QToolButton::clicked, this, &DrawerButton::open_or_close);
    connect(cash_action_, &QAction::triggered, this, &DrawerButton::cash_in_out);
    // Comes after the menu is built, because show_state() enables or disables cash_action_.
    refresh();
}

void DrawerButton::refresh()
{
    try {
        shift_ = open_shift_of(user_.id);
        setEnabled(true);
        setToolTip({});
    } catch (const std::exception& e) {
        // Without the database the drawer cannot be used; the sale screen reports its own failures.
        shift_.reset();
        setEnabled(false);
        setToolTip(plain_tooltip(
            QStringLiteral("The drawer shift could not be read: ") + QString::fromUtf8(e.what())));
    }
    // Runs after a failure too: shift_ is empty then, so the disabled button reads "Open Drawer".
    show_state();
}

void DrawerButton::show_state()
{
    setText(shift_ ? QStringLiteral("Close Drawer") : QStringLiteral("Open Drawer"));
    // The theme colours an open drawer apart; re-polish so the look follows the property at once.
    setProperty("open", bool(shift_));
    style()->unpolish(this);
    style()->polish(this);
    cash_action_->setEnabled(bool(shift_));
}

void DrawerButton::open_or_close()
{
    // Goes by the cached shift, from which the button's text was set. If that is out of date, the
    // called method finds out in its own refresh() and returns, so a click does not do the
    // opposite of what the button said.
    if (shift_)
        close_drawer();
    else
        open_drawer();
}

void DrawerButton::open_drawer()
{
    refresh();
    if (shift_) return; // opened meanwhile (another till): the button now offers to close it
    const std::optional<double> opening = prompts().get_double(this, QStringLiteral("Open Drawer"),
        QStringLiteral("Opening float (cash in the drawer):"), 0.0, 0.0, MAX_DRAWER_AMOUNT, 2);
    if (!opening) return;
    run_action(this, QStringLiteral("Could not open the drawer: "), [&] {
        const Shift shift = open_shift(user_.id, *opening);
        shift_ = shift;
        // Done before the message, so that the button already reads "Close Drawer" while the
        // message is up.
        show_state();
        prompts().information(this, QStringLiteral("Drawer Open"),
            QStringLiteral("Shift %1 is open with a float of %2.")
                .arg(shift.id)
                .arg(fmt_money(shift.opening_cash)));
    });
    refresh();
}

void DrawerButton::cash_in_out()
{
    refresh();
    if (!shift_) {
        prompts().information(
            this, QStringLiteral("No Open Drawer"), QStringLiteral("Open the drawer first."));
        return;
    }
    const std::optional<QString> kind = prompts().get_item(this, QStringLiteral("Cash In / Out"),
        QStringLiteral("Movement:"), { QStringLiteral("Cash In"), QStringLiteral("Cash Out") });
    if (!kind) return;
    const bool in = *kind == QLatin1String("Cash In");
    // The smallest amount is 0.01, so a movement of zero cannot be entered; the direction comes
    // from the choice above, not from a typed sign.
    const std::optional<double> amount = prompts().get_double(this, QStringLiteral("Cash In / Out"),
        in ? QStringLiteral("Amount put into the drawer:")
           : QStringLiteral("Amount taken out of the drawer:"),
        0.01, 0.01, MAX_DRAWER_AMOUNT, 2);
    if (!amount) return;
    const std::optional<QString> reason
        = prompts().get_text(this, QStringLiteral("Cash In / Out"), QStringLiteral("Reason:"));
    if (!reason) return;
    if (reason->trimmed().isEmpty()) {
        prompts().warning(
            this, QStringLiteral("Reason Required"), QStringLiteral("Enter a reason for the cash movement."));
        return;
    }
    const qint64 shift_id = shift_->id;
    run_action(this, QStringLiteral("Could not record the cash movement: "), [&] {
        try {
            // Cash out is stored as a negative amount: 20 taken out is passed as -20, and the
            // message below drops the sign again.
            const CashMovement m = record_cash_movement(shift_id, in ? *amount : -*amount, *reason, user_.id);
            prompts().information(this, QStringLiteral("Cash Recorded"),
                (in ? QStringLiteral("Cash in of %1 recorded.") : QStringLiteral("Cash out of %1 recorded."))
                    .arg(fmt_money(std::abs(m.amount))));
        } catch (const ShiftClosedError& e) {
            prompts().warning(this, QStringLiteral("Drawer Closed"), e.message());
        }
    });
    refresh();
}

void DrawerButton::close_drawer()
{
    refresh();
    if (!shift_) return;
    // Taken before the prompt: refresh() is a public slot and may change or empty shift_ while the
    // prompt is open, but the count belongs to the shift it was asked for.
    const qint64 shift_id = shift_->id;
    const std::optional<double> counted = prompts().get_double(this, QStringLiteral("Close Drawer"),
        QStringLiteral("Counted cash in the drawer:"), 0.0, 0.0, MAX_DRAWER_AMOUNT, 2);
    if (!counted) return;
    // Stays empty when the shift could not be closed or was closed already; no report is shown
    // then.
    std::optional<ZReport> z;
    run_action(this, QStringLiteral("Could not close the drawer: "), [&] {
        try {
            z = close_shift(shift_id, *counted);
        } catch (const ShiftClosedError& e) {
            prompts().warning(this, QStringLiteral("Drawer Closed"), e.message());
        }
    });
    refresh();
    if (!z) return;
    ZReportDialog dialog(window(), *z);
    prompts().exec_dialog(&dialog);
}

} // namespace pos::ui
