/*
 * Runs the returns screen as a chain: a search fills the upper list, selecting a sale there loads
 * its lines into the lower list, and a chosen line can then be returned. current_sale_ and
 * returned_by_item_ always describe the sale last loaded and are emptied by a new search.
 * process_return depends on both, and after an attempt that was not cancelled it loads the sale
 * again so that the statuses follow the database.
 */
#include "ui/returns/returns_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/app/outside_text.h"
#include "core/db/datetime.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// Fully returned lines are greyed in this one colour in both looks.
const QColor RETURNED_ROW_COLOUR(0x5b, 0x65, 0x77);

// Fixed three decimals for the return messages, so 1.5 reads "1.500".
QString qty3(double qty)
{
    return QString::number(qty, 'f', 3);
}

// Columns of the upper list. Date and Total carry a sort key besides their text, because text
// order would put 1000 before 200. Designated initializers must follow the order in which
// ListColumn declares its fields, so keep that order when adding one.
std::vector<ListColumn<SaleMatch>> match_columns()
{
    using Row = SaleMatch;
    return {
        { .header = QStringLiteral("Invoice"),
            .text = [](const Row& m) { return m.invoice_no; },
            .width = 220,
            .stretch = true },
        { .header = QStringLiteral("Customer"),
            .text =
                [](const Row& m) {
                    // A missing name and an empty one are both shown as a walk-in. The null test
                    // must come first, since the second test dereferences the optional.
                    return m.customer_name && !m.customer_name->isEmpty()
                        ? *m.customer_name
                        : QStringLiteral("Walk-in Customer");
                },
            .width = 220,
            .least = 130 },
        { .header = QStringLiteral("Cashier"),
            .text = [](const Row& m) { return m.cashier_name; },
            .width = 170,
            .least = 100 },
        { .header = QStringLiteral("Date"),
            .text = [](const Row& m) { return fmt_local_datetime(m.created_at); },
            .width = 150,
            .sort = [](const Row& m) { return time_sort_key(m.created_at); },
            .least = 135 },
        { .header = QStringLiteral("Total"),
            .text = [](const Row& m) { return fmt_money(m.grand_total); },
            .width = 130,
            .alignment = NUMBER_ALIGNMENT,
            .sort = [](const Row& m) { return SortKey(m.grand_total); },
            .least = 100 },
    };
}

// The remaining quantity is tested first, because a fully returned line also has a returned amount
// above zero. With 5 sold, 2 returned and 3 remaining, the text is "Partially Returned (2/5)";
// with nothing returned it is "Not Returned".
QString return_status(const ReturnableLine& line)
{
    if (line.remaining <= 0.0) return QStringLiteral("Fully Returned");
    if (line.returned > 0.0)
        return QStringLiteral("Partially Returned (%1/%2)")
            .arg(fmt_general(line.returned), fmt_general(line.item.qty));
    return QStringLiteral("Not Returned");
}

// Columns of the lower list. The numeric ones sort by their raw values, while Return Status is
// given no key of its own and takes its text straight from return_status.
std::vector<ListColumn<ReturnableLine>> line_columns()
{
    using Row = ReturnableLine;
    return {
        { .header = QStringLiteral("Product"),
            .text
            = [](const Row& l) { return l.product_name.isEmpty() ? QStringLiteral("—") : l.product_name; },
            .width = 200,
            .stretch = true },
        { .header = QStringLiteral("Qty Sold"),
            .text = [](const Row& l) { return fmt_general(l.item.qty); },
            .width = 100,
            .alignment = NUMBER_ALIGNMENT,
            .sort = [](const Row& l) { return SortKey(l.item.qty); } },
        { .header = QStringLiteral("Unit Price"),
            .text = [](const Row& l) { return fmt_money(l.item.unit_price); },
            .width = 120,
            .alignment = NUMBER_ALIGNMENT,
            .sort = [](const Row& l) { return SortKey(l.item.unit_price); },
            .least = 100 },
        { .header = QStringLiteral("Line Total"),
            .text = [](const Row& l) { return fmt_money(l.item.line_total); },
            .width = 130,
            .alignment = NUMBER_ALIGNMENT,
            .sort = [](const Row& l) { return SortKey(l.item.line_total); },
            .least = 100 },
        { .header = QStringLiteral("Return Status"), .text = return_status, .width = 230, .least = 170 },
    };
}

} // namespace

// Builds the widgets from top to bottom and wires them up. Most are created without a parent and
// are adopted by this window through the layouts.
ReturnsWindow::ReturnsWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Returns / Refunds")));

    auto* search_row = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setPlaceholderText(
        QStringLiteral("Search: last digits of invoice #, customer name, or cashier name"));
    search_button_ = new QPushButton(QStringLiteral("Search"));
    search_row->addWidget(search_, 1);
    search_row->addWidget(search_button_);
    layout->addLayout(search_row);
    connect(search_, &QLineEdit::returnPressed, this, &ReturnsWindow::search_sales);
    connect(search_button_, &QPushButton::clicked, this, &ReturnsWindow::search_sales);

    layout->addWidget(make_plain_label(QStringLiteral("Matching Sales — click one to open it")));
    // The last argument tells the list which id stands for a row; current_id() hands it back in
    // on_match_selected.
    matches_ = std::make_unique<RecordList<SaleMatch>>(
        this, match_columns(), [](const SaleMatch& m) { return m.id; });
    matches_->view()->setMaximumHeight(180);
    layout->addWidget(matches_->view());
    // The connection is to the selection model the view has now. Giving the view another model
    // later would replace that selection model and lose the connection.
    connect(matches_->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ReturnsWindow::on_match_selected);

    info_ = make_plain_label(QString());
    info_->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 6px;"));
    layout->addWidget(info_);

    lines_ = std::make_unique<RecordList<ReturnableLine>>(
        this, line_columns(), [](const ReturnableLine& l) { return l.item.id; });
    // Fully returned lines are greyed and cannot be chosen.
    lines_->set_foreground([](const ReturnableLine& l) {
        return l.remaining <= 0.0 ? std::optional<QColor>(RETURNED_ROW_COLOUR) : std::nullopt;
    });
    // Uses the same limit as the grey colour and the "Fully Returned" text, so the three must be
    // changed together.
    lines_->set_selectable([](const ReturnableLine& l) { return l.remaining > 0.0; });
    layout->addWidget(lines_->view(), 1);

    auto* action_row = new QHBoxLayout;
    restock_ = new QCheckBox(QStringLiteral("Restock returned item"));
    // Ticked once here and not reset after a return, so the user's choice carries over to the next
    // item.
    restock_->setChecked(true);
    process_ = make_button(QStringLiteral("Process Return for Selected Item"), Tone::Confirm);
    action_row->addWidget(restock_);
    action_row->addStretch(1);
    action_row->addWidget(process_);
    layout->addLayout(action_row);
    connect(process_, &QPushButton::clicked, this, &ReturnsWindow::process_return);
}

// Forgets the loaded sale but leaves the list of matches alone. Afterwards process_return answers
// "No Sale" until another one is loaded.
void ReturnsWindow::clear_sale()
{
    current_sale_.reset();
    returned_by_item_.clear();
    lines_->clear();
    info_->clear();
}

void ReturnsWindow::search_sales()
{
    const QString text = search_->text().trimmed();
    // A blank search does nothing, and the present matches and sale stay on screen.
    if (text.isEmpty()) return;
    run_action(this, QStringLiteral("Could not search sales: "), [&] {
        // The pos:: prefix is needed, because the member function of the same name would hide the
        // free one. If this call throws, nothing below runs and the old results stay as they were.
        std::vector<SaleMatch> found = pos::search_sales(text);
        // Noted now, because found is moved into the list before the message is decided.
        const bool none = found.empty();
        {
            // A new search starts with no sale chosen.
            const QSignalBlocker blocker(matches_->view()->selectionModel());
            // Without the blocker, clearing and replacing the rows could emit selectionChanged and
            // run on_match_selected halfway through. The block ends early so that the signals work
            // again for the next click.
            matches_->view()->clearSelection();
            matches_->set_rows(std::move(found));
        }
        clear_sale();
        if (none)
            prompts().information(this, QStringLiteral("No Matches"),
                QStringLiteral("No sales found matching '%1'.").arg(text));
    });
}

void ReturnsWindow::on_match_selected()
{
    const qint64 id = matches_->current_id();
    // An id of 0 stands for no current row, which can happen because this also runs when a
    // selection is removed.
    if (id != 0) load_sale(id);
}

// Reached both from a selection in the upper list and from process_return, so it takes the sale id
// as an argument instead of reading it from the list.
void ReturnsWindow::load_sale(qint64 sale_id)
{
    run_action(this, QStringLiteral("Could not load the sale: "), [&] {
        const std::optional<LoadedSale> loaded = pos::load_sale(sale_id);
        if (!loaded) return;
        current_sale_ = loaded->sale;
        returned_by_item_ = loaded->returned_by_item;
        const Sale& sale = loaded->sale;
        // All four values go into one arg() call, which fills the places in a single pass; a "%2"
        // inside a name is therefore not replaced.
        info_->setText(QStringLiteral("Invoice %1 — %2 — Cashier: %3 — Total: %4")
                           .arg(sale.invoice_no, fmt_local_datetime(sale.created_at),
                               isolated(loaded->cashier_name), fmt_money(sale.grand_total)));
        lines_->set_rows(loaded->lines);
    });
}

// Checks that a sale and a line are chosen, asks for quantity and reason, and has record_return
// store the return. The limit offered to the user comes from the last load, so the outcome of
// record_return has the final word.
void ReturnsWindow::process_return()
{
    if (!current_sale_) {
        prompts().information(
            this, QStringLiteral("No Sale"), QStringLiteral("Search and select a sale first."));
        return;
    }
    const qint64 line_id = lines_->current_id();
    if (line_id == 0) {
        prompts().information(
            this, QStringLiteral("Select Item"), QStringLiteral("Select the line item to return."));
        return;
    }
    // Copied out up front, so that the reload at the end does not depend on current_sale_ still
    // being set.
    const qint64 sale_id = current_sale_->id;
    // Shared by two paths: the check before any question is asked, and the answer from
    // record_return when the line was used up in the meantime.
    const auto already = [this] {
        prompts().information(this, QStringLiteral("Already Returned"),
            QStringLiteral("This item has already been fully returned and can't be returned again."));
    };
    // Becomes true only when one of the two input dialogs is dismissed. The other ways out leave
    // it false and lead to a reload.
    bool cancelled = false;
    run_action(this, QStringLiteral("Could not record return: "), [&] {
        // A line without an entry in the map has had nothing returned yet and counts as 0.
        const auto known = returned_by_item_.find(line_id);
        const double returned = known == returned_by_item_.end() ? 0.0 : known->second;
        // The sold quantity is read afresh, while the returned quantity is the one remembered from
        // load_sale.
        const std::optional<SaleItem> item = load_sale_item(line_id);
        if (!item) throw Error("This sale line no longer exists.");
        const double remaining = remaining_qty(item->qty, returned);
        if (remaining <= 0.0) {
            already();
            return;
        }
        // With 3 remaining the prompt says "max 3.000", starts at 3 and accepts from 0.001 up to
        // 3.
        const std::optional<double> qty = prompts().get_double(this, QStringLiteral("Return Quantity"),
            QStringLiteral("Quantity to return (max %1):").arg(qty3(remaining)), remaining, 0.001, remaining,
            RETURN_QTY_DECIMALS);
        cancelled = !qty;
        if (cancelled) return;
        const std::optional<QString> reason = prompts().get_text(
            this, QStringLiteral("Reason"), QStringLiteral("Reason for return (optional):"));
        // Only a missing value means cancel. An empty text is a valid answer, as the reason is
        // optional.
        cancelled = !reason;
        if (cancelled) return;

        ReturnRequest request;
        request.sale_item_id = line_id;
        request.qty = *qty;
        request.reason = reason->trimmed();
        request.restock = restock_->isChecked();
        request.user_id = user_.id;
        // The refund and any changed remainder are taken from this result and are not worked out
        // here.
        const ReturnResult result = record_return(request);
        switch (result.outcome) {
        case ReturnOutcome::Recorded:
            prompts().information(this, QStringLiteral("Return Processed"),
                QStringLiteral("Return recorded. Refund due: ") + fmt_money(result.refund));
            break;
        case ReturnOutcome::AlreadyReturned:
            already();
            break;
        case ReturnOutcome::QuantityChanged:
            prompts().information(this, QStringLiteral("Quantity Changed"),
                QStringLiteral("Only %1 of this item can still be returned.").arg(qty3(result.remaining)));
            break;
        }
    });
    // The statuses are read again after every attempt, so a stale screen shows what really came back; a
    // cancelled one keeps the chosen line.
    if (!cancelled) load_sale(sale_id);
}

} // namespace pos::ui
