/*
 * Feeds a drop-down from a pager and narrows it while the user types. The search box passes its
 * trimmed text to the model, which reloads the pager inside a model reset; the list then restores
 * the earlier choice or picks another. Changes of product leave as product_changed, which also
 * keeps a linked cost box in step.
 */
#include "ui/purchasing/product_pick_list.h"

#include "core/inventory/product_pager.h"
#include "ui/common/run_action.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pos::ui {

QString product_choice_label(const ProductListRow& product)
{
    return product.name + QStringLiteral(" (") + product.sku + QLatin1Char(')');
}

ProductChoiceModel::ProductChoiceModel(QObject* parent)
    : QAbstractListModel(parent)
    , pager_(std::make_unique<ProductListPager>(ProductListFilter { .active_only = true }))
{
    pager_->reload();
    // Taken before any search, so empty() tells whether there are active products at all, not
    // whether the current search found some.
    unfiltered_count_ = pager_->size();
}

ProductChoiceModel::~ProductChoiceModel() = default;

int ProductChoiceModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gives 0 rows.
    return parent.isValid() ? 0 : pager_->size();
}

const ProductListRow* ProductChoiceModel::choice(int row) const
{
    try {
        return pager_->row(row);
    } catch (...) {
        return nullptr; // shown empty; the dialog stays usable
    }
}

QVariant ProductChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const ProductListRow* c = choice(index.row());
    if (!c) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return product_choice_label(*c);
    if (role == Qt::UserRole) return c->id;
    return {};
}

void ProductChoiceModel::narrow(const QString& text)
{
    // Typing a space after "tea" trims to the same text and ends here, without a reset or a query.
    if (text == pager_->filter().text) return;
    ProductListFilter filter = pager_->filter();
    filter.text = text;
    filter.text_in_name_and_sku_only = true;
    beginResetModel();
    pager_->set_filter(std::move(filter));
    try {
        pager_->reload();
    } catch (...) {
        // The reset must be closed on failure too, or attached views would stay in the middle of
        // it; the error then goes on to the caller.
        endResetModel();
        throw;
    }
    endResetModel();
}

int ProductChoiceModel::row_of(qint64 product_id) const
{
    try {
        return pager_->index_of(product_id).value_or(-1);
    } catch (...) {
        return -1;
    }
}

ProductPickList::ProductPickList(QWidget* parent)
    : QWidget(parent)
{
    model_ = new ProductChoiceModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Type part of the name or SKU"));
    search_->setClearButtonEnabled(true);
    box_ = new QComboBox(this);
    // Sized by a fixed number of characters: measuring every entry would read the whole catalogue.
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(30);
    box_->setModel(model_);
    // Every entry has one height, so the pop-up never measures them one by one.
    if (auto* view = qobject_cast<QListView*>(box_->view())) view->setUniformItemSizes(true);
    layout->addWidget(search_);
    layout->addWidget(box_);

    connect(box_, &QComboBox::currentIndexChanged, this, &ProductPickList::product_changed);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const ProductListRow* before = current();
        // The id is copied now because narrowing reloads the pager that the row pointer came from.
        const qint64 kept = before ? before->id : 0;
        // The model reset and the index set below would each announce a change; with the box
        // silenced, at most one product_changed is sent, at the end.
        const QSignalBlocker quiet(box_);
        run_action(
            this, QStringLiteral("Could not search products: "), [&] { model_->narrow(text.trimmed()); });
        const int row = kept ? model_->row_of(kept) : -1;
        // If the kept product is now at row 3, index 3 is chosen; if it is gone, row 0; if nothing
        // matches, -1.
        box_->setCurrentIndex(row >= 0 ? row : (model_->rowCount() > 0 ? 0 : -1));
        const ProductListRow* after = current();
        // Compares ids, not rows: a product that merely moved sends no signal, so a cost typed by
        // hand survives the search.
        if ((after ? after->id : 0) != kept) Q_EMIT product_changed();
    });
}

void ProductPickList::follow_cost(QDoubleSpinBox* cost)
{
    const auto follow = [this, cost] {
        // With no product chosen the cost keeps its last value.
        if (const ProductListRow* p = current()) cost->setValue(p->cost_price);
    };
    // Using the cost box as context ends the connection when that box is destroyed.
    connect(this, &ProductPickList::product_changed, cost, follow);
    follow();
}

const ProductListRow* ProductPickList::current() const
{
    return model_->choice(box_->currentIndex());
}

} // namespace pos::ui
