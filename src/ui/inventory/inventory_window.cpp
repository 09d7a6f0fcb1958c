#include "ui/inventory/inventory_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/inventory/inventory.h"
#include "core/inventory/product_pager.h"
#include "core/users/permissions.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/import/bulk_import_dialog.h"
#include "ui/inventory/product_dialog.h"
#include "ui/inventory/red_buttons.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

constexpr Qt::Alignment NUMBER_ALIGNMENT = Qt::AlignRight | Qt::AlignVCenter;

// A button in the look every plain button has; only the buttons with a colour of their own get a tone.
QPushButton* plain_button(const QString& text)
{
    return new QPushButton(text);
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        if (b) row->addWidget(b);
    row->addStretch(1);
    return row;
}

// Long lists are never measured row by row: the columns get fixed starting widths (0: the stretching
// one) and a text too long for its cell is cut with an ellipsis instead of wrapping.
void set_column_widths(QTableView* view, std::initializer_list<int> widths)
{
    view->setWordWrap(false);
    int c = 0;
    for (int w : widths) {
        if (w > 0) view->setColumnWidth(c, w);
        ++c;
    }
}

// Reloading a list resets its model; the current product (or category, unit) stays current where it now
// stands, and the list keeps its scroll position unless that row moved out of sight, so an action deep in
// a long list does not send the user back to the top or leave another row highlighted.
template <typename Reload, typename IndexOf>
void keeping_place(QTableView* view, Reload&& reload, IndexOf&& index_of)
{
    const qint64 id = current_row_id(view);
    const int scroll = view->verticalScrollBar()->value();
    reload();
    view->verticalScrollBar()->setValue(scroll);
    if (!id) return;
    const int row = index_of(id);
    if (row >= 0 && row < view->model()->rowCount()) view->selectRow(row);
}

// The row of an id in a list of held rows, or -1.
std::function<int(qint64)> held_row_of(const TextTableModel* model)
{
    return [model](qint64 id) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->row_id(r) == id) return r;
        return -1;
    };
}

std::function<int(qint64)> paged_row_of(const ProductListPager* pager)
{
    return [pager](qint64 id) {
        try {
            return pager->index_of(id).value_or(-1);
        } catch (...) {
            return -1;
        }
    };
}

// Formats a cell of a paged list when the view asks for it. A page that cannot be read shows empty cells
// (the next reload reports the failure); nothing is thrown into the view.
template <typename Format>
std::function<QString(int, int)> paged_cells(ProductListPager* pager, Format format)
{
    return [pager, format](int row, int column) -> QString {
        try {
            const ProductListRow* r = pager->row(row);
            return r ? format(*r, column) : QString();
        } catch (...) {
            return QString();
        }
    };
}

std::function<qint64(int)> paged_ids(ProductListPager* pager)
{
    return [pager](int row) -> qint64 {
        try {
            const ProductListRow* r = pager->row(row);
            return r ? r->id : 0;
        } catch (...) {
            return 0;
        }
    };
}

QString product_cell(const ProductListRow& r, int column)
{
    switch (column) {
    case 0:
        return r.sku;
    case 1:
        return r.barcode;
    case 2:
        return r.name;
    case 3:
        return r.category;
    case 4:
        return fmt_money(r.cost_price);
    case 5:
        return fmt_money(r.sale_price);
    case 6:
        return fmt_general(r.discount_percent);
    case 7:
        return fmt_general(r.stock_qty);
    case 8:
        return r.is_active ? QStringLiteral("Yes") : QStringLiteral("No");
    default:
        return {};
    }
}

QString low_stock_cell(const ProductListRow& r, int column)
{
    switch (column) {
    case 0:
        return r.sku;
    case 1:
        return r.name;
    case 2:
        return fmt_general(r.stock_qty);
    case 3:
        return fmt_general(r.reorder_level);
    default:
        return {};
    }
}

} // namespace

InventoryWindow::InventoryWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
    , products_(std::make_unique<ProductListPager>())
    , low_stock_(std::make_unique<ProductListPager>(ProductListFilter { .low_stock_only = true }))
{
    may_manage_ = user_has_permission(user_, QStringLiteral("inventory.manage"));
    may_adjust_ = user_has_permission(user_, QStringLiteral("inventory.adjust"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Inventory"), this));
    tabs_ = new QTabWidget(this);
    tabs_->addTab(build_products_tab(), QStringLiteral("Products"));
    tabs_->addTab(build_categories_tab(), QStringLiteral("Categories"));
    tabs_->addTab(build_units_tab(), escape_mnemonic(QStringLiteral("Units & Types")));
    tabs_->addTab(build_low_stock_tab(), QStringLiteral("Low Stock"));
    layout->addWidget(tabs_, 1);

    load_products();
    load_categories();
    load_units();
    load_low_stock();
}

InventoryWindow::~InventoryWindow()
{
    // The paged models read through the pagers, which go before the child widgets do.
    products_model_->clear();
    low_stock_model_->clear();
}

QWidget* InventoryWindow::build_products_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    QPushButton *add = nullptr, *edit = nullptr, *deactivate = nullptr, *import = nullptr, *adjust = nullptr;
    if (may_manage_) {
        add = plain_button(QStringLiteral("Add Product"));
        edit = plain_button(QStringLiteral("Edit Selected"));
        deactivate = plain_button(QStringLiteral("Deactivate Selected"));
        import = make_button(QStringLiteral("Bulk Import…"), Tone::Secondary);
        connect(add, &QPushButton::clicked, this, &InventoryWindow::add_product);
        connect(edit, &QPushButton::clicked, this, &InventoryWindow::edit_product);
        connect(deactivate, &QPushButton::clicked, this, &InventoryWindow::deactivate_product);
        connect(import, &QPushButton::clicked, this, &InventoryWindow::open_bulk_import);
    }
    if (may_adjust_) {
        adjust = plain_button(QStringLiteral("Adjust Stock"));
        connect(adjust, &QPushButton::clicked, this, &InventoryWindow::adjust_stock);
    }
    if (may_manage_ || may_adjust_) layout->addLayout(button_row({ add, edit, deactivate, import, adjust }));

    products_model_ = new TextTableModel(
        { QStringLiteral("SKU"), QStringLiteral("Barcode"), QStringLiteral("Name"),
            QStringLiteral("Category"), QStringLiteral("Cost"), QStringLiteral("Price"),
            QStringLiteral("Disc %"), QStringLiteral("Stock"), QStringLiteral("Active") },
        this);
    for (int c = 4; c <= 7; ++c)
        products_model_->set_column_alignment(c, NUMBER_ALIGNMENT);
    products_view_ = make_table_view(products_model_, tab, 2);
    set_column_widths(products_view_, { 110, 140, 0, 170, 110, 110, 70, 80, 60 });
    layout->addWidget(products_view_, 1);
    return tab;
}

QWidget* InventoryWindow::build_categories_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    if (may_manage_) {
        auto* add = plain_button(QStringLiteral("Add Category"));
        auto* rename = plain_button(QStringLiteral("Rename Selected"));
        connect(add, &QPushButton::clicked, this, &InventoryWindow::add_category);
        connect(rename, &QPushButton::clicked, this, &InventoryWindow::rename_category);
        layout->addLayout(button_row({ add, rename }));
    }
    categories_model_ = new TextTableModel({ QStringLiteral("ID"), QStringLiteral("Name") }, this);
    categories_view_ = make_table_view(categories_model_, tab, 1);
    set_column_widths(categories_view_, { 80 });
    layout->addWidget(categories_view_, 1);
    return tab;
}

QWidget* InventoryWindow::build_units_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    if (may_manage_) {
        auto* add = plain_button(QStringLiteral("Add Unit/Type"));
        auto* edit = plain_button(QStringLiteral("Edit Selected"));
        auto* remove = make_removing_button(QStringLiteral("Delete Selected"));
        connect(add, &QPushButton::clicked, this, &InventoryWindow::add_unit);
        connect(edit, &QPushButton::clicked, this, &InventoryWindow::edit_unit);
        connect(remove, &QPushButton::clicked, this, &InventoryWindow::delete_unit);
        layout->addLayout(button_row({ add, edit, remove }));
    }
    layout->addWidget(
        make_hint(QStringLiteral("Units describe how a product is measured or sold, e.g. Piece (pc), "
                                 "Kilogram (kg), Box (bx), Dozen (dz)."),
            tab));
    units_model_ = new TextTableModel({ QStringLiteral("Name"), QStringLiteral("Code") }, this);
    units_view_ = make_table_view(units_model_, tab, 0);
    set_column_widths(units_view_, { 0, 160 });
    layout->addWidget(units_view_, 1);
    return tab;
}

QWidget* InventoryWindow::build_low_stock_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* refresh = plain_button(QStringLiteral("Refresh"));
    connect(refresh, &QPushButton::clicked, this, &InventoryWindow::load_low_stock);
    layout->addLayout(button_row({ refresh }));
    low_stock_model_ = new TextTableModel({ QStringLiteral("SKU"), QStringLiteral("Name"),
                                              QStringLiteral("Stock"), QStringLiteral("Reorder Level") },
        this);
    low_stock_model_->set_column_alignment(2, NUMBER_ALIGNMENT);
    low_stock_model_->set_column_alignment(3, NUMBER_ALIGNMENT);
    low_stock_view_ = make_table_view(low_stock_model_, tab, 1);
    set_column_widths(low_stock_view_, { 140, 0, 100, 120 });
    layout->addWidget(low_stock_view_, 1);
    return tab;
}

// ---- loaders

void InventoryWindow::load_products()
{
    keeping_place(
        products_view_,
        [this] {
            const bool ok = run_action(
                this, QStringLiteral("Could not load products: "), [this] { products_->reload(); });
            if (!ok) {
                products_model_->clear();
                return;
            }
            ProductListPager* pager = products_.get();
            products_model_->set_source(
                { .rows = pager->size(), .cell = paged_cells(pager, product_cell), .id = paged_ids(pager) });
        },
        paged_row_of(products_.get()));
}

void InventoryWindow::load_low_stock()
{
    keeping_place(
        low_stock_view_,
        [this] {
            const bool ok = run_action(
                this, QStringLiteral("Could not load low stock: "), [this] { low_stock_->reload(); });
            if (!ok) {
                low_stock_model_->clear();
                return;
            }
            ProductListPager* pager = low_stock_.get();
            low_stock_model_->set_source({ .rows = pager->size(),
                .cell = paged_cells(pager, low_stock_cell),
                .id = paged_ids(pager) });
        },
        paged_row_of(low_stock_.get()));
}

void InventoryWindow::load_categories()
{
    keeping_place(
        categories_view_,
        [this] {
            std::vector<Category> categories;
            run_action(
                this, QStringLiteral("Could not load categories: "), [&] { categories = list_categories(); });
            std::vector<TextTableModel::Row> rows;
            rows.reserve(categories.size());
            for (const Category& c : categories)
                rows.push_back({ .cells = { QString::number(c.id), c.name }, .id = c.id });
            categories_model_->set_rows(std::move(rows));
        },
        held_row_of(categories_model_));
}

void InventoryWindow::load_units()
{
    keeping_place(
        units_view_,
        [this] {
            std::vector<Unit> units;
            run_action(this, QStringLiteral("Could not load units: "), [&] { units = list_units(); });
            std::vector<TextTableModel::Row> rows;
            rows.reserve(units.size());
            for (const Unit& u : units)
                rows.push_back({ .cells = { u.name, u.code.value_or(QString()) }, .id = u.id });
            units_model_->set_rows(std::move(rows));
        },
        held_row_of(units_model_));
}

// ---- products

void InventoryWindow::add_product()
{
    QVariantMap data;
    std::vector<TierInput> tiers;
    {
        std::unique_ptr<ProductDialog> dialog;
        if (!run_action(this, QStringLiteral("Could not open the product editor: "),
                [&] { dialog = std::make_unique<ProductDialog>(this); }))
            return;
        if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
        data = dialog->get_data();
        tiers = dialog->get_tiers();
    }
    const Product fields = product_fields_from_map(data);
    if (fields.sku.isEmpty() || fields.name.isEmpty()) {
        prompts().warning(this, QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."));
        return;
    }
    run_action(this, QStringLiteral("Could not save product: "), [&] { insert_product(fields, tiers); });
    load_products();
}

void InventoryWindow::edit_product()
{
    const qint64 id = current_row_id(products_view_);
    if (!id) return;
    QVariantMap data;
    std::vector<TierInput> tiers;
    bool accepted = false;
    run_action(this, QStringLiteral("Could not open the product editor: "), [&] {
        const std::optional<Product> product = load_product_for_edit(id);
        if (!product) throw Error(QStringLiteral("the product no longer exists"));
        ProductDialog dialog(this, *product);
        accepted = prompts().exec_dialog(&dialog) == QDialog::Accepted;
        if (accepted) {
            data = dialog.get_data();
            tiers = dialog.get_tiers();
        }
    });
    if (accepted) {
        const Product fields = product_fields_from_map(data);
        // An empty SKU would break the import's matching and the sticker code, so the edit is refused as
        // the add path refuses it.
        if (fields.sku.isEmpty() || fields.name.isEmpty()) {
            prompts().warning(
                this, QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."));
        } else {
            run_action(this, QStringLiteral("Could not update product: "),
                [&] { update_product(id, fields, tiers); });
        }
    }
    load_products();
}

void InventoryWindow::deactivate_product()
{
    const qint64 id = current_row_id(products_view_);
    if (!id) return;
    run_action(this, QStringLiteral("Could not deactivate product: "), [&] { pos::deactivate_product(id); });
    load_products();
}

void InventoryWindow::adjust_stock()
{
    const qint64 id = current_row_id(products_view_);
    if (!id) {
        prompts().information(
            this, QStringLiteral("Select Product"), QStringLiteral("Select a product row first."));
        return;
    }
    // The prompt names the product, so a long list's neighbouring row is not adjusted by mistake.
    const int row = products_view_->currentIndex().row();
    const QString product
        = QStringLiteral("%1 (%2)").arg(products_model_->text(row, 2), products_model_->text(row, 0));
    const std::optional<double> change = prompts().get_double(this, QStringLiteral("Adjust Stock"),
        product + QStringLiteral("\nQuantity change (positive to add, negative to remove):"), 0.0, -1000000.0,
        1000000.0, 2);
    if (!change || *change == 0.0) return;
    const std::optional<QString> reason
        = prompts().get_text(this, QStringLiteral("Reason"), QStringLiteral("Reason for adjustment:"));
    if (!reason) return;
    run_action(this, QStringLiteral("Could not adjust stock: "),
        [&] { adjust_product_stock(id, *change, *reason); });
    load_products();
}

void InventoryWindow::open_bulk_import()
{
    run_action(this, QStringLiteral("Could not open the bulk import: "),
        [this] { open_bulk_import_dialog(this, BulkImportKind::Products); });
    // The import may have created products, categories and units.
    load_products();
    load_categories();
    load_units();
}

// ---- categories

void InventoryWindow::add_category()
{
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Add Category"), QStringLiteral("Category name:"));
    if (!name || name->trimmed().isEmpty()) return;
    run_action(this, QStringLiteral("Could not add category: "), [&] { insert_category(name->trimmed()); });
    load_categories();
}

void InventoryWindow::rename_category()
{
    const QModelIndex current = categories_view_->currentIndex();
    if (!current_row_id(categories_view_)) return;
    // The list shows each category's id in its first column.
    const qint64 id = categories_model_->text(current.row(), 0).toLongLong();
    const std::optional<QString> name = prompts().get_text(this, QStringLiteral("Rename Category"),
        QStringLiteral("New name:"), categories_model_->text(current.row(), 1));
    if (!name || name->trimmed().isEmpty()) return;
    run_action(this, QStringLiteral("Could not rename category: "),
        [&] { pos::rename_category(id, name->trimmed()); });
    load_categories();
}

// ---- units

void InventoryWindow::add_unit()
{
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Add Unit/Type"), QStringLiteral("Name (e.g. Kilogram):"));
    if (!name || name->trimmed().isEmpty()) return;
    // Cancelling the code keeps the unit; it only leaves the code empty.
    const std::optional<QString> code = prompts().get_text(
        this, QStringLiteral("Add Unit/Type"), QStringLiteral("Short code (e.g. kg) — optional:"));
    run_action(this, QStringLiteral("Could not add unit: "),
        [&] { insert_unit(name->trimmed(), code.value_or(QString()).trimmed()); });
    load_units();
}

void InventoryWindow::edit_unit()
{
    const qint64 id = current_row_id(units_view_);
    if (!id) return;
    const int row = units_view_->currentIndex().row();
    const QString old_name = units_model_->text(row, 0);
    const QString old_code = units_model_->text(row, 1);
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Edit Unit/Type"), QStringLiteral("Name:"), old_name);
    if (!name || name->trimmed().isEmpty()) return;
    // Cancelling the code keeps the unit's current code.
    const std::optional<QString> code
        = prompts().get_text(this, QStringLiteral("Edit Unit/Type"), QStringLiteral("Short code:"), old_code);
    run_action(this, QStringLiteral("Could not update unit: "),
        [&] { update_unit(id, name->trimmed(), code.value_or(old_code).trimmed()); });
    load_units();
}

void InventoryWindow::delete_unit()
{
    const qint64 id = current_row_id(units_view_);
    if (!id) return;
    int in_use = 0;
    const bool ok = run_action(
        this, QStringLiteral("Could not delete unit: "), [&] { in_use = delete_unit_if_unused(id); });
    if (ok && in_use > 0) {
        prompts().warning(this, QStringLiteral("In Use"),
            QStringLiteral("%1 product(s) use this unit. Reassign them first.").arg(in_use));
        return;
    }
    load_units();
}

} // namespace pos::ui
