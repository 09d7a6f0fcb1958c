#include "ui/shell/login_dialog.h"

#include "core/users/auth.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// The dialog's own look: it is the same in the dark and the light application look, and it wins over
// the application sheet wherever both set a property. Every rule names its widget: a sheet set here also
// reaches the message boxes opened over the dialog, which must keep the application's look. The user list's
// arrow is the one the dark look draws for its dark fields, whichever look is applied.
const char* const LOGIN_STYLE = R"(
QDialog#loginDialog { background: #161f2b; }
QLabel#loginTitle { background: transparent; color: white; font-size: 20px; font-weight: 700; }
QLabel#loginSubtitle { background: transparent; color: #8b95a3; font-size: 10.5pt; }
QComboBox#loginUser { font-size: 13px; color: white; background: #1f2a3a; border: 1px solid #2c3a4d;
    border-radius: 6px; padding: 6px 10px; selection-background-color: #2f6fed; selection-color: white; }
QComboBox#loginUser::drop-down { border: none; width: 26px; }
QComboBox#loginUser::down-arrow { image: url(:/theme/arrow_down_dark.png); width: 10px; height: 6px; }
QComboBox#loginUser QAbstractItemView { color: white; background: #1f2a3a; border: 1px solid #2c3a4d;
    selection-background-color: #2f6fed; selection-color: white; }
QLineEdit#loginPin { font-size: 24px; color: white; background: #1f2a3a; border: 1px solid #2c3a4d;
    border-radius: 8px; padding: 6px 10px; }
QPushButton#loginDigit { font-size: 17px; font-weight: 600; color: white; background: #1f2a3a;
    border: none; border-radius: 8px; padding: 0px; }
QPushButton#loginDigit:hover { background: #283548; }
QPushButton#loginDigit:pressed { background: #2c3a4d; }
QPushButton#loginEnter { font-size: 15px; font-weight: bold; color: white; background: #16a34a;
    border: none; border-radius: 8px; padding: 0px; }
QPushButton#loginEnter:pressed { background: #15803d; }
QPushButton#loginClear { font-size: 15px; font-weight: bold; color: white; background: #ef4444;
    border: none; border-radius: 8px; padding: 0px; }
QPushButton#loginClear:pressed { background: #dc2626; }
)";

// The user list's pop-up is a window of its own, so it gets its sheet directly: otherwise the look's
// colours reach it (white strips above and below the entries, the light look's pale selection).
const char* const LOGIN_POPUP_STYLE = R"(
QFrame { background: #1f2a3a; border: none; padding: 0px; margin: 0px; }
QAbstractItemView { color: white; background: #1f2a3a; border: 1px solid #2c3a4d;
    selection-background-color: #2f6fed; selection-color: white; }
)";

constexpr int KEY_HEIGHT = 52;

} // namespace

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("Ulvio POS Login"));
    setFixedSize(340, 560);
    setStyleSheet(QString::fromLatin1(LOGIN_STYLE));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("Ulvio POS Login"));
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* subtitle = new QLabel(QStringLiteral("Select your name and enter your PIN"));
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);

    users_ = new QComboBox;
    users_->setObjectName(QStringLiteral("loginUser"));
    users_->view()->window()->setStyleSheet(QString::fromLatin1(LOGIN_POPUP_STYLE));
    layout->addWidget(users_);

    pin_ = new QLineEdit;
    pin_->setObjectName(QStringLiteral("loginPin"));
    // Only the keypad enters digits, so a PIN is always digits only and at most eight long.
    pin_->setReadOnly(true);
    pin_->setAlignment(Qt::AlignCenter);
    pin_->setEchoMode(QLineEdit::Password);
    layout->addWidget(pin_);

    auto* keypad = new QGridLayout;
    keypad->setSpacing(10);
    const QStringList digits = { "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    for (int i = 0; i < digits.size(); ++i) {
        const QString d = digits.at(i);
        QPushButton* key = make_key(d, "loginDigit");
        connect(key, &QPushButton::clicked, this, [this, d] { press_digit(d); });
        keypad->addWidget(key, i / 3, i % 3);
    }
    QPushButton* clear = make_key(QStringLiteral("Clear"), "loginClear");
    connect(clear, &QPushButton::clicked, this, &LoginDialog::clear_pin);
    keypad->addWidget(clear, 3, 0);
    QPushButton* zero = make_key(QStringLiteral("0"), "loginDigit");
    connect(zero, &QPushButton::clicked, this, [this] { press_digit(QStringLiteral("0")); });
    keypad->addWidget(zero, 3, 1);
    QPushButton* enter = make_key(QStringLiteral("Enter"), "loginEnter");
    connect(enter, &QPushButton::clicked, this, &LoginDialog::try_login);
    // The Return key of a physical keyboard logs in too, never types a digit.
    enter->setDefault(true);
    keypad->addWidget(enter, 3, 2);
    layout->addLayout(keypad);

    load_users();
}

QPushButton* LoginDialog::make_key(const QString& text, const char* object_name)
{
    auto* key = new QPushButton(text);
    key->setObjectName(QLatin1String(object_name));
    key->setFixedHeight(KEY_HEIGHT);
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

void LoginDialog::load_users()
{
    // An unreadable database leaves the list empty ("No Users" at login) instead of ending the program.
    run_action(this, QStringLiteral("Could not load the users: "), [this] {
        for (const User& u : list_active_users())
            users_->addItem(u.name, QVariant::fromValue(u.id));
    });
    if (users_->count() > 0) users_->setCurrentIndex(0);
}

void LoginDialog::press_digit(const QString& digit)
{
    if (pin_->text().size() >= MAX_PIN_LENGTH) return;
    pin_->setText(pin_->text() + digit);
}

void LoginDialog::clear_pin()
{
    pin_->clear();
}

void LoginDialog::try_login()
{
    if (users_->currentIndex() < 0) {
        prompts().warning(
            this, QStringLiteral("No Users"), QStringLiteral("No active user accounts exist yet."));
        return;
    }
    const QString pin = pin_->text();
    if (pin.isEmpty()) {
        prompts().warning(this, QStringLiteral("Enter PIN"), QStringLiteral("Enter your PIN."));
        return;
    }

    std::optional<User> found;
    if (!run_action(this, QStringLiteral("Could not log in: "),
            [&] { found = authenticate(users_->currentData().toLongLong(), pin); }))
        return;
    if (found) {
        logged_in_user_ = found;
        accept();
        return;
    }
    prompts().warning(
        this, QStringLiteral("Login Failed"), QStringLiteral("Incorrect PIN for this user. Try again."));
    pin_->clear();
}

} // namespace pos::ui
