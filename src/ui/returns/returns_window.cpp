#include "ui/returns/returns_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/db/datetime.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/shell/prompts.h"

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

QString qty3(double qty)
{
    return QString::number(qty, 'f', 3);
}

// Starting widths of the columns after the stretched first one; cells stay on one line.
void set_widths(QTableView* view, std::initializer_list<int> widths)
{
    view->setWordWrap(false);
    int column = 0;
    for (int w : widths) {
        if (w > 0) view->setColumnWidth(column, w);
        ++column;
    }
}

} // namespace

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
    matches_
        = new TextTableModel({ QStringLiteral("Invoice"), QStringLiteral("Customer"),
                                 QStringLiteral("Cashier"), QStringLiteral("Date"), QStringLiteral("Total") },
            this);
    matches_->set_column_alignment(4, Qt::AlignRight | Qt::AlignVCenter);
    matches_view_ = make_table_view(matches_, this, 0);
    matches_view_->setMaximumHeight(180);
    set_widths(matches_view_, { 0, 220, 170, 150, 130 });
    layout->addWidget(matches_view_);
    connect(matches_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ReturnsWindow::on_match_selected);

    info_ = make_plain_label(QString());
    info_->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 6px;"));
    layout->addWidget(info_);

    lines_ = new TextTableModel(
        { QStringLiteral("Product"), QStringLiteral("Qty Sold"), QStringLiteral("Unit Price"),
            QStringLiteral("Line Total"), QStringLiteral("Return Status") },
        this);
    for (int c = 1; c <= 3; ++c)
        lines_->set_column_alignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lines_view_ = make_table_view(lines_, this, 0);
    set_widths(lines_view_, { 0, 100, 120, 130, 230 });
    layout->addWidget(lines_view_, 1);

    auto* action_row = new QHBoxLayout;
    restock_ = new QCheckBox(QStringLiteral("Restock returned item"));
    restock_->setChecked(true);
    process_ = make_button(QStringLiteral("Process Return for Selected Item"), Tone::Confirm);
    action_row->addWidget(restock_);
    action_row->addStretch(1);
    action_row->addWidget(process_);
    layout->addLayout(action_row);
    connect(process_, &QPushButton::clicked, this, &ReturnsWindow::process_return);
}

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
    if (text.isEmpty()) return;
    run_action(this, QStringLiteral("Could not search sales: "), [&] {
        const std::vector<SaleMatch> found = pos::search_sales(text);
        std::vector<TextTableModel::Row> rows;
        rows.reserve(found.size());
        for (const SaleMatch& m : found) {
            const QString customer = m.customer_name && !m.customer_name->isEmpty()
                ? *m.customer_name
                : QStringLiteral("Walk-in Customer");
            rows.push_back({ { m.invoice_no, customer, m.cashier_name, fmt_local_datetime(m.created_at),
                                 fmt_money(m.grand_total) },
                m.id });
        }
        {
            const QSignalBlocker blocker(matches_view_->selectionModel());
            matches_->set_rows(std::move(rows));
        }
        clear_sale();
        if (found.empty())
            prompts().information(this, QStringLiteral("No Matches"),
                QStringLiteral("No sales found matching '%1'.").arg(text));
    });
}

void ReturnsWindow::on_match_selected()
{
    const qint64 id = current_row_id(matches_view_);
    if (id != 0) load_sale(id);
}

void ReturnsWindow::load_sale(qint64 sale_id)
{
    run_action(this, QStringLiteral("Could not load the sale: "), [&] {
        const std::optional<LoadedSale> loaded = pos::load_sale(sale_id);
        if (!loaded) return;
        current_sale_ = loaded->sale;
        returned_by_item_ = loaded->returned_by_item;
        const Sale& sale = loaded->sale;
        info_->setText(QStringLiteral("Invoice %1 — %2 — Cashier: %3 — Total: %4")
                           .arg(sale.invoice_no, fmt_local_datetime(sale.created_at), loaded->cashier_name,
                               fmt_money(sale.grand_total)));
        std::vector<TextTableModel::Row> rows;
        rows.reserve(loaded->lines.size());
        for (const ReturnableLine& line : loaded->lines) {
            QString status;
            if (line.remaining <= 0.0)
                status = QStringLiteral("Fully Returned");
            else if (line.returned > 0.0)
                status = QStringLiteral("Partially Returned (%1/%2)")
                             .arg(fmt_general(line.returned), fmt_general(line.item.qty));
            else
                status = QStringLiteral("Not Returned");
            TextTableModel::Row row { { line.product_name.isEmpty() ? QStringLiteral("—") : line.product_name,
                                          fmt_general(line.item.qty), fmt_money(line.item.unit_price),
                                          fmt_money(line.item.line_total), status },
                line.item.id };
            if (line.remaining <= 0.0) {
                row.foreground = RETURNED_ROW_COLOUR;
                row.selectable = false;
            }
            rows.push_back(std::move(row));
        }
        lines_->set_rows(std::move(rows));
    });
}

void ReturnsWindow::process_return()
{
    if (!current_sale_) {
        prompts().information(
            this, QStringLiteral("No Sale"), QStringLiteral("Search and select a sale first."));
        return;
    }
    const qint64 line_id = current_row_id(lines_view_);
    if (line_id == 0) {
        prompts().information(
            this, QStringLiteral("Select Item"), QStringLiteral("Select the line item to return."));
        return;
    }
    const qint64 sale_id = current_sale_->id;
    const auto already = [this] {
        prompts().information(this, QStringLiteral("Already Returned"),
            QStringLiteral("This item has already been fully returned and can't be returned again."));
    };
    bool cancelled = false;
    run_action(this, QStringLiteral("Could not record return: "), [&] {
        const auto known = returned_by_item_.find(line_id);
        const double returned = known == returned_by_item_.end() ? 0.0 : known->second;
        const std::optional<SaleItem> item = load_sale_item(line_id);
        if (!item) throw Error("This sale line no longer exists.");
        const double remaining = remaining_qty(item->qty, returned);
        if (remaining <= 0.0) {
            already();
            return;
        }
        const std::optional<double> qty = prompts().get_double(this, QStringLiteral("Return Quantity"),
            QStringLiteral("Quantity to return (max %1):").arg(qty3(remaining)), remaining, 0.001, remaining,
            RETURN_QTY_DECIMALS);
        cancelled = !qty;
        if (cancelled) return;
        const std::optional<QString> reason = prompts().get_text(
            this, QStringLiteral("Reason"), QStringLiteral("Reason for return (optional):"));
        cancelled = !reason;
        if (cancelled) return;

        ReturnRequest request;
        request.sale_item_id = line_id;
        request.qty = *qty;
        request.reason = reason->trimmed();
        request.restock = restock_->isChecked();
        request.user_id = user_.id;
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
