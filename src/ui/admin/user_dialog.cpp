/*
 * Collects the details of a new or existing user: name, PIN, role, active state and single
 * permissions. Picking a role ticks the boxes of its template, after which they can be changed one
 * by one; what is handed over is the state of the boxes, not the template. The dialog itself
 * stores nothing: input_problem() judges the entries and get_data() packs them for the caller.
 */
#include "ui/admin/user_dialog.h"

#include "core/users/permissions.h"
#include "ui/common/form_rows.h"
#include "ui/common/tones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pos::ui {

UserDialog::UserDialog(QWidget* parent, const std::optional<User>& user)
    : CheckedDialog(parent)
{
    setWindowTitle(user ? QStringLiteral("Edit User") : QStringLiteral("Add User"));
    // Stays 0 when adding; input_problem() tells the two cases apart by this value.
    if (user) editing_id_ = user->id;
    resize(450, 550);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    if (user) name_->setText(user->name);
    pin_ = new QLineEdit(this);
    pin_->setEchoMode(QLineEdit::Password);
    pin_->setPlaceholderText(
        user ? QStringLiteral("Leave blank to keep current PIN") : QStringLiteral("4-6 digit PIN"));
    role_ = new QComboBox(this);
    for (const auto& [key, codes] : ROLE_TEMPLATES)
        role_->addItem(role_label(key), key);
    // The stored role matched without regard to case; a role the box does not know is shown as an item
    // of its own and kept unless another is picked, so a save never changes a role by itself.
    const QString stored = user ? user->role : QStringLiteral("cashier");
    int preselected = role_->findData(stored, Qt::UserRole, Qt::MatchFixedString);
    if (preselected < 0) {
        role_->insertItem(0, role_label(stored), stored);
        preselected = 0;
    }
    role_->setCurrentIndex(preselected);
    active_ = new QCheckBox(QStringLiteral("Active"), this);
    active_->setChecked(user ? user->is_active : true);
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("PIN"), pin_);
    form->addRow(QStringLiteral("Role Template"), role_);
    form->addRow(QString(), active_);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("Permissions (fine-tune as needed)"));
    auto* group_layout = new QVBoxLayout(group);
    const QStringList cashier = role_template_codes(QStringLiteral("cashier"));
    // An existing user starts with the permissions held now, which may differ from the role's
    // template. A new one starts with the cashier template, matching the role preselected above.
    const QSet<QString> held
        = user ? get_user_permission_codes(*user) : QSet<QString>(cashier.begin(), cashier.end());
    for (const PermissionDef& p : PERMISSIONS) {
        // Qt reads "&" in a check box text as a shortcut mark, so a name containing one has to be
        // escaped to show it.
        auto* box = new QCheckBox(escape_mnemonic(QString::fromUtf8(p.name)), group);
        box->setToolTip(QString::fromUtf8(p.description));
        // Ties the box to its permission: apply_template() and get_data() both read the code back
        // from this property.
        box->setProperty("code", QString::fromLatin1(p.code));
        box->setChecked(held.contains(QString::fromLatin1(p.code)));
        group_layout->addWidget(box);
        boxes_.push_back(box);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the group, which was created without a parent.
    scroll->setWidget(group);
    layout->addWidget(scroll, 1);

    const SaveCancelRow buttons = make_save_cancel_row(this);
    save_ = buttons.save;
    cancel_ = buttons.cancel;
    layout->addLayout(buttons.row);

    // Connected after the preselection, so building the dialog keeps the boxes as they were set.
    connect(role_, &QComboBox::currentIndexChanged, this,
        [this](int index) { apply_template(role_->itemData(index).toString()); });
}

// The child widgets are destroyed by the base class after this body has run, so the field is still
// valid here.
UserDialog::~UserDialog()
{
    // The typed PIN does not outlive the dialog.
    pin_->clear();
}

// Sets every box, ticked or not, so choosing another role discards earlier manual changes.
void UserDialog::apply_template(const QString& role)
{
    const QStringList codes = role_template_codes(role);
    for (QCheckBox* box : boxes_)
        box->setChecked(codes.contains(box->property("code").toString()));
}

// A blank PIN is passed on as an empty string, which when editing stands for keeping the current
// one.
UserInput UserDialog::get_data() const
{
    UserInput in;
    in.name = name_->text().trimmed();
    in.pin = pin_->text().trimmed();
    in.role = role_->currentData().toString();
    in.is_active = active_->isChecked();
    for (const QCheckBox* box : boxes_)
        if (box->isChecked()) in.permission_codes.insert(box->property("code").toString());
    return in;
}

// Reports the first problem found, along with the field it belongs to; if name and PIN are both
// missing, that is the name. The duplicate check is skipped for a blank PIN, which is allowed when
// editing.
std::optional<InputProblem> UserDialog::input_problem() const
{
    const bool adding = editing_id_ == 0;
    const QString name = name_->text().trimmed();
    const QString pin = pin_->text().trimmed();
    if (name.isEmpty() || (adding && pin.isEmpty()))
        return InputProblem { QStringLiteral("Missing Data"),
            adding ? QStringLiteral("Name and PIN are required for a new user.")
                   : QStringLiteral("Name is required."),
            name.isEmpty() ? name_ : pin_ };
    if (!pin.isEmpty() && pin_in_use(pin, editing_id_))
        return InputProblem { QStringLiteral("Duplicate PIN"),
            adding ? QStringLiteral("That PIN is already in use by another user.")
                   : QStringLiteral("That PIN is already in use."),
            pin_ };
    return std::nullopt;
}

} // namespace pos::ui
