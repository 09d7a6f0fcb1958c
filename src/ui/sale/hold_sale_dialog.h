#pragma once

#include <QDialog>
#include <optional>

class QPushButton;
class QTableWidget;

namespace pos::ui {

// Lists the held sales, newest first, to resume one or delete those no longer needed. After it is
// accepted, selected_held_sale_id() holds the chosen held sale.
class ResumeSaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResumeSaleDialog(QWidget* parent = nullptr);

    std::optional<qint64> selected_held_sale_id() const { return selected_; }

    QTableWidget* table() const { return table_; }
    QPushButton* delete_button() const { return delete_button_; }
    QPushButton* resume_button() const { return resume_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

public Q_SLOTS:
    void reload();
    void resume_selected();
    void delete_selected();

private:
    std::optional<qint64> current_id() const;

    QTableWidget* table_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* resume_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    std::optional<qint64> selected_;
};

} // namespace pos::ui
