/*
 * Shows and edits the automatic backup settings in a group box, with the outcome of the latest
 * backups below them. The constructor builds the widgets and then loads the stored settings and
 * status into them. From there the widgets hold the state: choosing a folder changes just the
 * fields, and nothing is stored until Save gathers them into a settings value and writes it.
 */
#include "ui/admin/auto_backup_panel.h"

#include "core/db/datetime.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace pos::ui {

AutoBackupPanel::AutoBackupPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Automatic backups"), parent)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);

    enabled_ = new QCheckBox(QStringLiteral("Make automatic backups"), this);
    folder_ = new QLineEdit(this);
    // Keeps the path from being typed, so a new folder comes in through choose_folder, which also
    // unlocks the check box.
    folder_->setReadOnly(true);
    folder_->setPlaceholderText(QStringLiteral("No folder chosen — a USB stick or a network share"));
    choose_ = make_button(QStringLiteral("Choose Folder…"), Tone::Secondary, this);
    keep_ = new QSpinBox(this);
    // The spin box also clamps what load puts in: a stored count of 0 would show as 1.
    keep_->setRange(1, AUTO_BACKUP_MAX_KEEP);
    keep_->setSuffix(QStringLiteral(" backups"));
    at_logout_ = new QCheckBox(QStringLiteral("At logout and when the program ends"), this);
    at_day_start_ = new QCheckBox(QStringLiteral("At the first start of a day"), this);
    save_ = make_button(QStringLiteral("Save"), Tone::Confirm, this);
    last_good_ = make_hint(QString(), this);
    last_failure_ = make_hint(QString(), this);
    last_failure_->setProperty("role", QStringLiteral("warningHint"));
    last_failure_->setWordWrap(true);

    grid->addWidget(new QLabel(QStringLiteral("Folder"), this), 0, 0);
    grid->addWidget(folder_, 0, 1, 1, 2);
    grid->addWidget(choose_, 0, 3);
    grid->addWidget(enabled_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Keep the last"), this), 2, 0);
    grid->addWidget(keep_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("When"), this), 3, 0);
    auto* when = new QHBoxLayout;
    when->setSpacing(18);
    when->addWidget(at_logout_);
    when->addWidget(at_day_start_);
    when->addStretch(1);
    grid->addLayout(when, 3, 1, 1, 3);
    grid->addWidget(last_good_, 4, 0, 1, 3);
    grid->addWidget(save_, 4, 3);
    grid->addWidget(last_failure_, 5, 0, 1, 4);
    grid->setColumnStretch(2, 1);

    connect(choose_, &QPushButton::clicked, this, &AutoBackupPanel::choose_folder);
    connect(save_, &QPushButton::clicked, this, &AutoBackupPanel::save);
    // Must come last, as it fills widgets created above.
    load();
}

void AutoBackupPanel::load()
{
    // Both start with their default values and are filled inside the action. The settings are read
    // first, so if that read throws, the status is not read at all.
    AutoBackupSettings settings;
    AutoBackupStatus status;
    run_action(this, QStringLiteral("Could not load the automatic backup settings: "), [&] {
        settings = read_auto_backup_settings();
        status = read_auto_backup_status();
    });
    // Shown with the platform's separators and turned back to forward slashes in settings_entered,
    // so on Windows D:/backup appears as D:\backup but is stored with the slash.
    folder_->setText(QDir::toNativeSeparators(settings.folder));
    keep_->setValue(settings.keep);
    at_logout_->setChecked(settings.at_logout);
    at_day_start_->setChecked(settings.at_day_start);
    enabled_->setChecked(settings.enabled);
    // Without a folder there is nothing to turn on.
    enabled_->setEnabled(!settings.folder.isEmpty());
    show_status(status);
}

void AutoBackupPanel::choose_folder()
{
    const QString dir = prompts().existing_directory(
        this, QStringLiteral("Automatic Backup Folder"), QDir::fromNativeSeparators(folder_->text()));
    // An empty answer means no folder was picked, and the fields stay as they are.
    if (dir.isEmpty()) return;
    folder_->setText(QDir::toNativeSeparators(dir));
    // Picking a folder is taken as wanting backups, so the box is unlocked and ticked in one go;
    // the user can still untick it before saving.
    enabled_->setEnabled(true);
    enabled_->setChecked(true);
}

AutoBackupSettings AutoBackupPanel::settings_entered() const
{
    AutoBackupSettings s;
    s.enabled = enabled_->isChecked();
    s.folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    s.keep = keep_->value();
    s.at_logout = at_logout_->isChecked();
    s.at_day_start = at_day_start_->isChecked();
    return s;
}

void AutoBackupPanel::save()
{
    const AutoBackupSettings s = settings_entered();
    // A disabled check box can still be ticked, as when stored settings say enabled without a
    // folder, so the pair is checked again here.
    if (s.enabled && s.folder.isEmpty()) {
        prompts().warning(this, QStringLiteral("Invalid Input"),
            QStringLiteral("Choose a folder for the automatic backups first."));
        return;
    }
    // The confirmation appears just when the action reports success.
    if (run_action(this, QStringLiteral("Could not save the automatic backup settings: "),
            [&] { save_auto_backup_settings(s); }))
        prompts().information(
            this, QStringLiteral("Saved"), QStringLiteral("Automatic backup settings updated."));
}

// A failure at 18:00 after a good backup at 09:00 is shown; one at 09:00 followed by a good backup
// at 18:00 is not. With no good backup yet, any recorded failure counts, and equal times count as
// good.
void AutoBackupPanel::show_status(const AutoBackupStatus& status)
{
    last_good_->setText(status.last_ok_at
            ? QStringLiteral("Last good automatic backup: %1").arg(fmt_local_datetime(status.last_ok_at))
            : QStringLiteral("No automatic backup has been made yet."));
    // Only a failure since the last good backup is news.
    const bool failing
        = status.last_failed_at && (!status.last_ok_at || *status.last_failed_at > *status.last_ok_at);
    // The failure time is read just when failing is true, which implies that it is set.
    last_failure_->setText(
        failing ? auto_backup_failure_text(*status.last_failed_at, status.last_failure) : QString());
    last_failure_->setVisible(failing);
}

} // namespace pos::ui
