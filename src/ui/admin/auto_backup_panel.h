#pragma once

#include "core/store/auto_backup_settings.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pos::ui {

// "Automatic backups" on the Backup & Restore screen: the folder, on or off (only with a folder), how
// many to keep, when to make them, and how the last ones went.
class AutoBackupPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit AutoBackupPanel(QWidget* parent = nullptr);

    void load();
    void choose_folder();
    void save();
    AutoBackupSettings settings_entered() const;

    QCheckBox* enabled_box() const { return enabled_; }
    QLineEdit* folder_edit() const { return folder_; }
    QPushButton* choose_button() const { return choose_; }
    QSpinBox* keep_box() const { return keep_; }
    QCheckBox* at_logout_box() const { return at_logout_; }
    QCheckBox* at_day_start_box() const { return at_day_start_; }
    QPushButton* save_button() const { return save_; }
    QLabel* last_good_label() const { return last_good_; }
    QLabel* last_failure_label() const { return last_failure_; }

private:
    void show_status(const AutoBackupStatus& status);

    QCheckBox* enabled_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* choose_ = nullptr;
    QSpinBox* keep_ = nullptr;
    QCheckBox* at_logout_ = nullptr;
    QCheckBox* at_day_start_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* last_good_ = nullptr;
    QLabel* last_failure_ = nullptr;
};

} // namespace pos::ui
