/*
 * Lets the cashier pick a held sale or delete one. reload() rebuilds the table from the database,
 * and each row carries its sale's id, which current_id() reads back for the other methods.
 * Resuming only stores that id and accepts the dialog; the sale itself is not touched here.
 * Deleting writes to the database at once, leaves the dialog open and reloads the list, as does a
 * change reported from another till.
 */
#include "ui/sale/hold_sale_dialog.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/sales/held_sales.h"
#include "ui/common/other_tills_watch.h"
#include "ui/common/prompts.h"
#include "ui/common/tones.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pos::ui {

namespace {
// Set on the item in column 0 only. Row numbers cannot stand for a sale, because they shift with
// each reload.
constexpr int ID_ROLE = Qt::UserRole;
}

ResumeSaleDialog::ResumeSaleDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Held Sales"));
    resize(600, 400);

    auto* layout = new QVBoxLayout(this);
    auto* hint
        = new QLabel(QStringLiteral("Select a held sale to resume, or delete one you no longer need."), this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels({ QStringLiteral("Label"), QStringLiteral("Cashier"),
        QStringLiteral("Held At"), QStringLiteral("Items") });
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    auto* header = table_->horizontalHeader();
    // The label takes the width left over by the other three columns, which fit their contents.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The signal's row and column are dropped: a double click has already made its row the current
    // one, and resume_selected() reads that.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { resume_selected(); });
    layout->addWidget(table_, 1);

    // "Delete Selected" has a row of its own at the left, apart from the buttons that close the dialog.
    auto* delete_row = new QHBoxLayout;
    delete_button_ = new QPushButton(QStringLiteral("Delete Selected"), this);
    set_tone(delete_button_, Tone::Remove);
    // Push buttons in a dialog are auto-default, so this one would take over Enter when focused.
    // With that off, Enter stays with "Resume Selected".
    delete_button_->setAutoDefault(false);
    connect(delete_button_, &QPushButton::clicked, this, &ResumeSaleDialog::delete_selected);
    resume_button_ = new QPushButton(QStringLiteral("Resume Selected"), this);
    set_tone(resume_button_, Tone::Confirm);
    resume_button_->setDefault(true);
    connect(resume_button_, &QPushButton::clicked, this, &ResumeSaleDialog::resume_selected);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button_->setAutoDefault(false);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    delete_row->addWidget(delete_button_);
    delete_row->addStretch(1);
    layout->addLayout(delete_row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(resume_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);

    // Focus starts on the button: a table that takes focus makes its first row current unseen, and
    // "Resume Selected" must not pick a sale the cashier never chose.
    resume_button_->setFocus();

    reload();
    // Other tills hold and resume sales meanwhile: the list follows them.
    connect(new OtherTillsWatch(this), &OtherTillsWatch::changed, this, &ResumeSaleDialog::reload);
}

void ResumeSaleDialog::reload()
{
    // The chosen held sale stays chosen while it is still there; one another till resumed is gone, and
    // with it the choice.
    const std::optional<qint64> chosen = current_id();
    // Clears the current row as well, which is why the id is read first. If loading fails below,
    // the list stays empty instead of showing old rows.
    table_->setRowCount(0);
    std::vector<HeldSaleSummary> held;
    try {
        held = list_held_sales();
    } catch (const DbError& e) {
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Could not load held sales: %1").arg(e.message()));
        return;
    }
    table_->setRowCount(int(held.size()));
    for (int r = 0; r < int(held.size()); ++r) {
        const HeldSaleSummary& h = held[size_t(r)];
        auto* label = new QTableWidgetItem(h.label);
        label->setData(ID_ROLE, h.id);
        table_->setItem(r, 0, label);
        table_->setItem(r, 1, new QTableWidgetItem(h.cashier_name));
        table_->setItem(r, 2, new QTableWidgetItem(fmt_local_datetime(h.created_at)));
        auto* items = new QTableWidgetItem(QString::number(h.item_count));
        items->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(r, 3, items);
        // An empty optional equals no id, so the first fill makes no row current. Row numbers may
        // differ from before; the match is by id.
        if (chosen == h.id) table_->setCurrentCell(r, 0);
    }
}

std::optional<qint64> ResumeSaleDialog::current_id() const
{
    const int row = table_->currentRow();
    // The current row is -1 when nothing is chosen, as after opening or when the chosen sale has
    // gone.
    if (row < 0 || !table_->item(row, 0)) return std::nullopt;
    return table_->item(row, 0)->data(ID_ROLE).toLongLong();
}

void ResumeSaleDialog::resume_selected()
{
    const auto id = current_id();
    if (!id) {
        prompts().information(
            this, QStringLiteral("Select a Sale"), QStringLiteral("Select a held sale first."));
        return;
    }
    // Stored before accept() closes the dialog, so the id is there when the caller reads it. A
    // cancelled dialog leaves selected_ empty.
    selected_ = id;
    accept();
}

void ResumeSaleDialog::delete_selected()
{
    // Copied before the question is asked: a reload while it is open may move or drop the row, but
    // the deletion still goes to the sale that was chosen.
    const auto id = current_id();
    if (!id) return;
    if (!prompts().question(this, QStringLiteral("Delete Held Sale"),
            QStringLiteral("Discard this held sale permanently?"), true))
        return;
    try {
        delete_held_sale(*id);
    } catch (const DbError& e) {
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Could not delete held sale: %1").arg(e.message()));
    }
    // Runs after a failed deletion too, so the table shows what the database holds now. A deleted
    // sale's id matches no row, which leaves nothing chosen.
    reload();
}

} // namespace pos::ui
