/*
 * Builds the product catalogue screen: four tabs of lists, with the buttons that add, change or
 * remove records. Products and low stock are read through pagers that filter and sort, while
 * categories and units are loaded whole into record lists. An action asks the user through
 * prompts(), runs its data call inside run_action with a message prefix for failures, and then
 * calls a loader to show the new state. Loading categories also refills the Products filter, which
 * can reload the products. The constructor must settle permissions first, then build the tabs,
 * then load.
 */
#include "ui/inventory/inventory_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/inventory/inventory.h"
#include "core/inventory/product_pager.h"
#include "core/users/permissions.h"
#include "ui/common/category_filter_box.h"
#include "ui/common/list_screen.h"
#include "ui/common/other_tills_watch.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/import/bulk_import_dialog.h"
#include "ui/inventory/product_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// A button in the look every plain button has; only the buttons with a colour of their own get a tone.
QPushButton* plain_button(const QString& text)
{
    return new QPushButton(text);
}

using ProductColumns = std::vector<ListColumn<ProductListRow>>;

// Makes a column over one double field of the row. The field pointer and the money flag are copied
// into the text function, so it works after this call returns. Cost passes true and goes through
// fmt_money; Stock passes false and goes through fmt_general.
ListColumn<ProductListRow> number_column(
    QString header, int width, int least, double ProductListRow::*field, bool money)
{
    return { .header = std::move(header),
        .text = [field, money](
                    const ProductListRow& r) { return money ? fmt_money(r.*field) : fmt_general(r.*field); },
        .width = width,
        .alignment = NUMBER_ALIGNMENT,
        .least = least };
}

ListColumn<ProductListRow> text_column(
    QString header, int width, int least, QString ProductListRow::*field, bool stretch = false)
{
    return { .header = std::move(header),
        .text = [field](const ProductListRow& r) { return r.*field; },
        .width = width,
        .stretch = stretch,
        .least = least };
}

// "Name" takes the spare width. In a narrow window (1024 px with the sidebar) the other columns give up
// width first, down to what a typical code, amount or category still shows in full.
ProductColumns product_columns()
{
    // The order here is a contract: PRODUCT_SORTS lists the sort keys by the same positions, and
    // adjust_stock reads the SKU from column 0 and the name from column 2. A column that is added
    // or moved must be matched in both places.
    return {
        text_column(QStringLiteral("SKU"), 110, 60, &ProductListRow::sku),
        text_column(QStringLiteral("Barcode"), 130, 90, &ProductListRow::barcode),
        text_column(QStringLiteral("Name"), 180, 0, &ProductListRow::name, true),
        text_column(QStringLiteral("Category"), 130, 75, &ProductListRow::category),
        number_column(QStringLiteral("Cost"), 110, 98, &ProductListRow::cost_price, true),
        number_column(QStringLiteral("Price"), 110, 98, &ProductListRow::sale_price, true),
        number_column(QStringLiteral("Disc %"), 70, 0, &ProductListRow::discount_percent, false),
        number_column(QStringLiteral("Stock"), 80, 0, &ProductListRow::stock_qty, false),
        { .header = QStringLiteral("Active"),
            .text = [](const ProductListRow& r) { return yes_no(r.is_active); },
            .width = 60 },
    };
}

// LOW_STOCK_SORTS follows these positions, so a click on column 3, Reorder Level, sorts by the
// reorder level.
ProductColumns low_stock_columns()
{
    return {
        text_column(QStringLiteral("SKU"), 140, 80, &ProductListRow::sku),
        text_column(QStringLiteral("Name"), 200, 0, &ProductListRow::name, true),
        number_column(QStringLiteral("Stock"), 100, 0, &ProductListRow::stock_qty, false),
        number_column(QStringLiteral("Reorder Level"), 120, 0, &ProductListRow::reorder_level, false),
    };
}

// What a header click on each column sorts by, in the database.
constexpr ProductListSort PRODUCT_SORTS[] = { ProductListSort::Sku, ProductListSort::Barcode,
    ProductListSort::Name, ProductListSort::Category, ProductListSort::CostPrice, ProductListSort::SalePrice,
    ProductListSort::DiscountPercent, ProductListSort::StockQty, ProductListSort::Active };
constexpr ProductListSort LOW_STOCK_SORTS[] = { ProductListSort::Sku, ProductListSort::Name,
    ProductListSort::StockQty, ProductListSort::ReorderLevel };

// The pager's order for a header click; with none, the list's own order (by name).
template <size_t N>
ProductListOrder order_for(const ProductListSort (&sorts)[N], int column, Qt::SortOrder direction)
{
    // N comes from the array, so a column is checked against its own list's length. For Low Stock
    // N is 4: column 2 descending gives StockQty with true, while -1 or 4 gives the default order.
    if (column < 0 || column >= int(N)) return {};
    return { sorts[column], direction == Qt::DescendingOrder };
}

std::vector<ColumnLook> looks(const ProductColumns& columns)
{
    std::vector<ColumnLook> out;
    for (const auto& c : columns)
        out.push_back(c.look());
    return out;
}

// Shows a paged list: its cells are formatted from the pager's rows when the view asks for them. A page
// that cannot be read shows empty cells (the next reload reports the failure); nothing is thrown into the
// view. The place in the list is kept across the reload.
void show_paged(ListTable* table, ProductListPager* pager,
    const std::shared_ptr<const ProductColumns>& columns, QWidget* parent, const QString& failure_prefix)
{
    // Two functions are handed over: the first reads and fills the list, the second turns a record
    // id into its row in the new order, so the place can follow a record that has moved.
    table->keeping_place(
        [&] {
            if (!run_action(parent, failure_prefix, [pager] { pager->reload(); })) {
                table->model()->clear();
                return;
            }
            TextTableModel::Source source;
            source.rows = pager->size();
            // The pager is held as a plain pointer and must outlive this source, which is why the
            // window's destructor clears the models. The columns are a shared pointer copy and
            // live as long as the source does.
            source.cell = [pager, columns](int row, int column) -> QString {
                try {
                    const ProductListRow* r = pager->row(row);
                    return r ? (*columns)[size_t(column)].text(*r) : QString();
                } catch (...) {
                    return QString();
                }
            };
            // 0 stands for no record, both for a missing row and for a failed read; the product
            // actions change nothing when the id is 0.
            source.id = [pager](int row) -> qint64 {
                try {
                    const ProductListRow* r = pager->row(row);
                    return r ? r->id : 0;
                } catch (...) {
                    return 0;
                }
            };
            table->model()->set_source(std::move(source));
        },
        [pager](qint64 id) {
            // -1 says that the pager has no index for the record, or that looking it up failed.
            try {
                return pager->index_of(id).value_or(-1);
            } catch (...) {
                return -1;
            }
        });
}

} // namespace

// The column sets and pagers are made before the body runs, since the build functions use them.
// The low stock pager gets its filter here, and nothing in this class sets another.
InventoryWindow::InventoryWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
    , products_(std::make_unique<ProductListPager>())
    , low_stock_(std::make_unique<ProductListPager>(ProductListFilter { .low_stock_only = true }))
    , product_columns_(std::make_shared<const ProductColumns>(product_columns()))
    , low_stock_columns_(std::make_shared<const ProductColumns>(low_stock_columns()))
{
    // Settled before the tabs are built: the build functions leave out the buttons the user has no
    // permission for.
    may_manage_ = user_has_permission(user_, QStringLiteral("inventory.manage"));
    may_adjust_ = user_has_permission(user_, QStringLiteral("inventory.adjust"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Inventory"), this));
    tabs_ = new QTabWidget(this);
    tabs_->addTab(build_products_tab(), QStringLiteral("Products"));
    tabs_->addTab(build_categories_tab(), QStringLiteral("Categories"));
    // A plain & in a tab title would mark a keyboard shortcut and not be shown, so it is escaped.
    tabs_->addTab(build_units_tab(), escape_mnemonic(QStringLiteral("Units & Types")));
    tabs_->addTab(build_low_stock_tab(), QStringLiteral("Low Stock"));
    layout->addWidget(tabs_, 1);

    // The tabs exist by now, as the loaders need: load_categories fills the drop-down of the
    // Products tab as well as its own list, and may go on to reload the products.
    load_products();
    load_categories();
    load_units();
    load_low_stock();

    // Other tills sell, receive and edit meanwhile: the lists follow them, each keeping its place.
    connect(new OtherTillsWatch(this), &OtherTillsWatch::changed, this, [this] {
        // Categories go before products here, so if refilling the drop-down changes the filter,
        // the pager already has the new one when load_products reads.
        load_categories();
        load_units();
        load_products();
        load_low_stock();
    });
}

InventoryWindow::~InventoryWindow()
{
    // The paged models read through the pagers, which go before the child widgets do.
    products_table_->model()->clear();
    low_stock_table_->model()->clear();
}

// The view and model getters work once the constructor has returned, because it builds the tables
// and record lists they look into.
QTableView* InventoryWindow::products_view() const
{
    return products_table_->view();
}
QTableView* InventoryWindow::categories_view() const
{
    return categories_->view();
}
QTableView* InventoryWindow::units_view() const
{
    return units_->view();
}
QTableView* InventoryWindow::low_stock_view() const
{
    return low_stock_table_->view();
}
TextTableModel* InventoryWindow::products_model() const
{
    return products_table_->model();
}
TextTableModel* InventoryWindow::categories_model() const
{
    return categories_->model();
}
TextTableModel* InventoryWindow::units_model() const
{
    return units_->model();
}
TextTableModel* InventoryWindow::low_stock_model() const
{
    return low_stock_table_->model();
}

QWidget* InventoryWindow::build_products_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    // Buttons the user does not get stay null and go into the row as null; the row is left out
    // when neither permission is held.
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
    if (may_manage_ || may_adjust_)
        layout->addLayout(make_button_row({ add, edit, deactivate, import, adjust }));

    // The filter: a text over SKU, barcode, name and category, and one category.
    auto* filter_row = new QHBoxLayout;
    filter_edit_ = new QLineEdit(tab);
    filter_edit_->setPlaceholderText(QStringLiteral("Filter by SKU, barcode, name or category"));
    filter_edit_->setClearButtonEnabled(true);
    category_box_ = make_category_filter_box(tab);
    filter_row->addWidget(filter_edit_, 1);
    filter_row->addWidget(category_box_);
    layout->addLayout(filter_row);
    // Both boxes lead to one slot that reads both, so text and category combine whichever changed.
    // The slot also fills products_table_, so neither box may change until that is created below.
    connect(filter_edit_, &QLineEdit::textChanged, this, &InventoryWindow::apply_product_filter);
    connect(category_box_, &QComboBox::currentIndexChanged, this, &InventoryWindow::apply_product_filter);

    products_table_ = new ListTable(tab, looks(*product_columns_));
    // A click changes the pager's order and reads again, since the sorting is done in the database
    // and not on the rows shown.
    products_table_->on_sort([this](int column, Qt::SortOrder direction) {
        products_->set_order(order_for(PRODUCT_SORTS, column, direction));
        load_products();
    });
    layout->addWidget(products_table_->view(), 1);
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
        layout->addLayout(make_button_row({ add, rename }));
    }
    // Ids are compared as numbers, so 9 comes before 10; compared as text, "10" would come first.
    // The last function gives the list a record's id.
    categories_ = std::make_unique<RecordList<Category>>(tab,
        std::vector<ListColumn<Category>> {
            { .header = QStringLiteral("ID"),
                .text = [](const Category& c) { return QString::number(c.id); },
                .width = 80,
                .sort = [](const Category& c) { return SortKey(double(c.id)); } },
            { .header = QStringLiteral("Name"),
                .text = [](const Category& c) { return c.name; },
                .width = 200,
                .stretch = true },
        },
        [](const Category& c) { return c.id; });
    layout->addWidget(categories_->view(), 1);
    return tab;
}

QWidget* InventoryWindow::build_units_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    if (may_manage_) {
        auto* add = plain_button(QStringLiteral("Add Unit/Type"));
        auto* edit = plain_button(QStringLiteral("Edit Selected"));
        auto* remove = make_button(QStringLiteral("Delete Selected"), Tone::Remove);
        connect(add, &QPushButton::clicked, this, &InventoryWindow::add_unit);
        connect(edit, &QPushButton::clicked, this, &InventoryWindow::edit_unit);
        connect(remove, &QPushButton::clicked, this, &InventoryWindow::delete_unit);
        layout->addLayout(make_button_row({ add, edit, remove }));
    }
    layout->addWidget(
        make_hint(QStringLiteral("Units describe how a product is measured or sold, e.g. Piece (pc), "
                                 "Kilogram (kg), Box (bx), Dozen (dz)."),
            tab));
    // The code is optional in Unit, so its cells come from optional_text. The id has no column,
    // but delete_unit gets it back through current_id.
    units_ = std::make_unique<RecordList<Unit>>(tab,
        std::vector<ListColumn<Unit>> {
            { .header = QStringLiteral("Name"),
                .text = [](const Unit& u) { return u.name; },
                .width = 200,
                .stretch = true },
            { .header = QStringLiteral("Code"), .text = optional_text(&Unit::code), .width = 160 },
        },
        [](const Unit& u) { return u.id; });
    layout->addWidget(units_->view(), 1);
    return tab;
}

QWidget* InventoryWindow::build_low_stock_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    // The actions on the Products tab do not reload this list, so the button brings it up to date
    // after them.
    auto* refresh = plain_button(QStringLiteral("Refresh"));
    connect(refresh, &QPushButton::clicked, this, &InventoryWindow::load_low_stock);
    layout->addLayout(make_button_row({ refresh }));
    low_stock_table_ = new ListTable(tab, looks(*low_stock_columns_));
    low_stock_table_->on_sort([this](int column, Qt::SortOrder direction) {
        low_stock_->set_order(order_for(LOW_STOCK_SORTS, column, direction));
        load_low_stock();
    });
    layout->addWidget(low_stock_table_->view(), 1);
    return tab;
}

// ---- loaders

void InventoryWindow::load_products()
{
    // Shows the list under the filter and order the pager holds at this moment.
    // apply_product_filter and the sort handler set theirs first and then come here.
    show_paged(products_table_, products_.get(), product_columns_, this,
        QStringLiteral("Could not load products: "));
}

void InventoryWindow::load_low_stock()
{
    show_paged(low_stock_table_, low_stock_.get(), low_stock_columns_, this,
        QStringLiteral("Could not load low stock: "));
}

void InventoryWindow::load_categories()
{
    std::vector<Category> categories;
    run_action(this, QStringLiteral("Could not load categories: "), [&] { categories = list_categories(); });
    categories_->set_rows(categories);
    // The filter's drop-down follows the categories; the chosen one stays chosen while it exists.
    if (fill_category_filter_box(category_box_, categories)) apply_product_filter();
}

void InventoryWindow::apply_product_filter()
{
    // The filter is built anew from both boxes, so nothing of the previous one remains. Spaces
    // around the text do not count: " milk " filters by "milk". The sort order is not part of it.
    ProductListFilter filter;
    filter.text = filter_edit_->text().trimmed();
    filter.category_id = chosen_category(category_box_);
    products_->set_filter(std::move(filter));
    load_products();
}

void InventoryWindow::load_units()
{
    // list_units runs before set_rows is entered, so when the read fails the rows shown before
    // stay as they were.
    run_action(this, QStringLiteral("Could not load units: "), [&] { units_->set_rows(list_units()); });
}

// ---- products

void InventoryWindow::add_product()
{
    ProductData data;
    std::vector<TierInput> tiers;
    {
        // Building the dialog reads its pick lists and can fail, hence run_action. The pointer
        // lets the dialog outlive that call, and the block destroys it before the product is
        // saved.
        std::unique_ptr<ProductDialog> dialog;
        if (!run_action(this, QStringLiteral("Could not open the product editor: "),
                [&] { dialog = std::make_unique<ProductDialog>(this); }))
            return;
        if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
        data = dialog->get_data();
        tiers = dialog->get_tiers();
    }
    run_action(this, QStringLiteral("Could not save product: "), [&] { insert_product(data, tiers); });
    load_products();
}

void InventoryWindow::edit_product()
{
    const qint64 id = current_row_id(products_view());
    if (!id) return;
    ProductData data;
    std::vector<TierInput> tiers;
    std::optional<Product> loaded;
    bool accepted = false;
    run_action(this, QStringLiteral("Could not open the product editor: "), [&] {
        loaded = load_product_for_edit(id);
        // A product that is gone by now is turned into an error, so run_action reports it and
        // accepted stays false: nothing is saved and the list is read again.
        if (!loaded) throw Error(QStringLiteral("the product no longer exists"));
        ProductDialog dialog(this, *loaded);
        accepted = prompts().exec_dialog(&dialog) == QDialog::Accepted;
        if (accepted) {
            data = dialog.get_data();
            tiers = dialog.get_tiers();
        }
    });
    if (accepted) {
        // Saved only over the product as the editor showed it: another till's edit meanwhile is not lost.
        run_action(this, QStringLiteral("Could not update product: "),
            [&] { update_product(id, data, tiers, &*loaded); });
    }
    load_products();
}

void InventoryWindow::deactivate_product()
{
    const qint64 id = current_row_id(products_view());
    if (!id) return;
    // The pos:: is needed: inside the class the plain name finds this member function, which takes
    // no id.
    run_action(this, QStringLiteral("Could not deactivate product: "), [&] { pos::deactivate_product(id); });
    load_products();
}

void InventoryWindow::adjust_stock()
{
    // The id is taken before the prompts, so the adjustment goes to the product chosen at the
    // start even if the list is reloaded while a prompt is open.
    const qint64 id = current_row_id(products_view());
    if (!id) {
        prompts().information(
            this, QStringLiteral("Select Product"), QStringLiteral("Select a product row first."));
        return;
    }
    // The prompt names the product, so a long list's neighbouring row is not adjusted by mistake.
    const int row = products_view()->currentIndex().row();
    // Columns 2 and 0 are Name and SKU in product_columns, giving for example "Milk (M1)". The
    // two-argument arg() fills both places in one pass, so a %2 inside a product name is left as
    // it is.
    const QString product
        = QStringLiteral("%1 (%2)").arg(products_model()->text(row, 2), products_model()->text(row, 0));
    const std::optional<double> change = prompts().get_double(this, QStringLiteral("Adjust Stock"),
        product + QStringLiteral("\nQuantity change (positive to add, negative to remove):"), 0.0, -1000000.0,
        1000000.0, 2);
    // A cancelled prompt and a change of 0 both end here, before a reason is asked for. A change
    // of -2.5 goes on and takes two and a half units off.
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
    // Returns when the modal dialog has been closed. It does not say whether something was
    // imported, so the lists are read again in either case.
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
    // Cancel and a name of blanks alone both leave the categories as they are.
    if (!name || name->trimmed().isEmpty()) return;
    run_action(this, QStringLiteral("Could not add category: "), [&] { insert_category(name->trimmed()); });
    load_categories();
}

void InventoryWindow::rename_category()
{
    const Category* current = categories_->current();
    if (!current) return;
    // The id is copied before the prompt opens: while it waits, the watch on other tills may
    // reload the categories, and current may then no longer point at a row.
    const qint64 id = current->id;
    const std::optional<QString> name = prompts().get_text(
        this, QStringLiteral("Rename Category"), QStringLiteral("New name:"), current->name);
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
    // With the name " Box " and the code cancelled, this passes "Box" and an empty code.
    run_action(this, QStringLiteral("Could not add unit: "),
        [&] { insert_unit(name->trimmed(), code.value_or(QString()).trimmed()); });
    load_units();
}

void InventoryWindow::edit_unit()
{
    const Unit* current = units_->current();
    if (!current) return;
    // Id, name and code are copied for the same reason as in rename_category; here two prompts
    // follow.
    const qint64 id = current->id;
    const QString old_name = current->name;
    const QString old_code = current->code.value_or(QString());
    const std::optional<QString> name
        = prompts().get_text(this, QStringLiteral("Edit Unit/Type"), QStringLiteral("Name:"), old_name);
    if (!name || name->trimmed().isEmpty()) return;
    // Cancelling the code keeps the unit's current code.
    const std::optional<QString> code
        = prompts().get_text(this, QStringLiteral("Edit Unit/Type"), QStringLiteral("Short code:"), old_code);
    // Cancel and an emptied box differ: with the old code kg, Cancel passes kg on, while
    // confirming an empty text passes an empty code.
    run_action(this, QStringLiteral("Could not update unit: "),
        [&] { update_unit(id, name->trimmed(), code.value_or(old_code).trimmed()); });
    load_units();
}

void InventoryWindow::delete_unit()
{
    const qint64 id = units_->current_id();
    if (!id) return;
    // Stays 0 when the call fails, which is why ok is tested along with it below.
    int in_use = 0;
    const bool ok = run_action(
        this, QStringLiteral("Could not delete unit: "), [&] { in_use = delete_unit_if_unused(id); });
    // A count above 0 means the unit is still in use: for 3 the user is told that 3 products use
    // it, and the list is not reloaded. On 0, or after a failed call, it is.
    if (ok && in_use > 0) {
        prompts().warning(this, QStringLiteral("In Use"),
            QStringLiteral("%1 product(s) use this unit. Reassign them first.").arg(in_use));
        return;
    }
    load_units();
}

} // namespace pos::ui
