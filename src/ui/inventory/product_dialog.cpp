/*
 * Builds the editor for one product and turns its widgets into data to save. The constructor reads
 * the pick lists, builds the form, image and price tier groups, and fills them in when it was
 * given a product. Drop-downs hold texts, with the matching record ids in vectors at the same
 * positions. The image path and the tiers live in members of their own, from which the preview and
 * the tier table are redrawn after a change. The product itself is not saved here: the caller
 * shows the dialog and collects the input with get_data and get_tiers.
 */
#include "ui/inventory/product_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/app/text_cut.h"
#include "core/inventory/product_images.h"
#include "ui/common/form_rows.h"
#include "ui/common/number_box.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace pos::ui {

namespace {

const char* const LOOSE_TOOLTIP
    = "For items sold from bulk stock (oil, perfume, grain...). At the till, the cashier enters an amount "
      "(e.g. 200) or a quantity (e.g. 0.5 kg) and the other is calculated from the Sale Price, which should "
      "be "
      "the price per ONE unit (per kg, per ml, per gram...). Stock deducts from the bulk quantity.";

// The preview box keeps one look in both themes (its border, corner and muted text are part of the
// editor's design), so it is styled here and nowhere else.
const char* const PREVIEW_STYLE = "QLabel { border: 1px solid #2b3648; border-radius: 8px; color: #8b95a3; }";

// The range is set before the value because a QDoubleSpinBox starts with a maximum of 99.99 and
// clamps what it is given. With the lower end at 0, negative input is not possible.
QDoubleSpinBox* number_box(double max, const QString& prefix = {})
{
    auto* box = new QDoubleSpinBox;
    use_plain_numbers(box);
    box->setDecimals(2);
    box->setRange(0.0, max);
    box->setSingleStep(1.0);
    box->setPrefix(prefix);
    box->setValue(0.0);
    return box;
}

// A drop-down over a plain list of texts: thousands of entries cost one list, not an item object each.
QComboBox* list_box(const QStringList& texts)
{
    // The box is the model's parent, so the model is freed with it. Setting the model also chooses
    // the first entry, which the starting choice of the three lists rests on.
    auto* box = new QComboBox;
    box->setModel(new QStringListModel(texts, box));
    // Every entry has one height, so the pop-up never measures them one by one.
    if (auto* view = qobject_cast<QListView*>(box->view())) view->setUniformItemSizes(true);
    return box;
}

// Keeps 80 pixels of the available height free and stops at 760: 1040 available gives 760, 728
// gives 648. Without a screen 800 is assumed, which gives 720.
int initial_height()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 800;
    return std::min(760, available - 80);
}

} // namespace

ProductDialog::ProductDialog(QWidget* parent, const std::optional<Product>& product)
    : CheckedDialog(parent)
    , product_(product)
{
    setWindowTitle(product ? QStringLiteral("Edit Product") : QStringLiteral("Add Product"));
    setModal(true);
    resize(520, initial_height());

    // Read once, in a session of its own that is closed before the dialog is shown.
    const ProductPickLists lists = load_product_pick_lists();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    // Must exist before build_form, which fetches it back through page->layout().
    auto* page_layout = new QVBoxLayout(page);
    build_form(page, lists);
    page_layout->addWidget(build_image_group());
    page_layout->addWidget(build_tier_group());
    page_layout->addStretch(1);
    scroll->setWidget(page);

    const SaveCancelRow buttons = make_save_cancel_row(this);
    save_ = buttons.save;
    cancel_ = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons.row);

    // fill needs the form's widgets and id vectors, and it leaves the image and tiers undrawn. The
    // two refreshes therefore follow it, and for a new product they show the empty state.
    if (product_) fill(*product_);
    _refresh_preview();
    _refresh_tiers();
}

void ProductDialog::build_form(QWidget* page, const ProductPickLists& lists)
{
    auto* form = new QFormLayout;
    sku_ = new QLineEdit;
    barcode_ = new QLineEdit;
    name_ = new QLineEdit;

    // The texts go in with one insertion each (thousands of categories); the ids stay beside them.
    QStringList texts;
    for (const Category& c : lists.categories) {
        texts << c.name;
        category_ids_.push_back(c.id);
    }
    // "(none)" is not offered here, so a new product starts on the first category. With no
    // categories at all the index is -1 and get_data gives no category.
    category_ = list_box(texts);

    texts = { QStringLiteral("(none)") };
    // The 0 holds the place of "(none)" so that texts and ids stay in step: suppliers 7 and 9 give
    // { 0, 7, 9 }, and row 2 is supplier 9. get_data does not hand this 0 out.
    supplier_ids_ = { 0 };
    for (const Supplier& s : lists.suppliers) {
        texts << s.name;
        supplier_ids_.push_back(s.id);
    }
    supplier_ = list_box(texts);

    texts = { QStringLiteral("(none)") };
    unit_ids_ = { 0 };
    for (const Unit& u : lists.units) {
        // Shown as "Kilogram (kg)", or as the bare name when the code is absent or empty. Both
        // parts go in with one arg call, so a %2 inside a unit name is left alone.
        texts << (u.code && !u.code->isEmpty() ? QStringLiteral("%1 (%2)").arg(u.name, *u.code) : u.name);
        unit_ids_.push_back(u.id);
    }
    unit_ = list_box(texts);
    // Thousands of categories: the pop-up lists a screenful at a time and the box is not sized by every
    // item's text.
    for (QComboBox* box : { category_, supplier_, unit_ }) {
        box->setMaxVisibleItems(20);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(20);
    }

    const QString symbol = get_currency_symbol();
    cost_ = number_box(MAX_PRICE, symbol);
    price_ = number_box(MAX_PRICE, symbol);
    tax_ = number_box(100.0);
    discount_ = number_box(100.0);
    reorder_ = number_box(1000000.0);
    active_ = new QCheckBox(QStringLiteral("Active"));
    active_->setChecked(true);
    loose_ = new QCheckBox(QStringLiteral("Sold by amount (loose / bulk item)"));
    loose_->setToolTip(QString::fromUtf8(LOOSE_TOOLTIP));

    form->addRow(QStringLiteral("SKU"), sku_);
    form->addRow(QStringLiteral("Barcode"), barcode_);
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Category"), category_);
    form->addRow(QStringLiteral("Preferred Supplier"), supplier_);
    form->addRow(QStringLiteral("Unit / Type"), unit_);
    form->addRow(QStringLiteral("Cost Price"), cost_);
    form->addRow(QStringLiteral("Sale Price"), price_);
    form->addRow(QStringLiteral("Tax Rate (%)"), tax_);
    form->addRow(QStringLiteral("Default Discount (%)"), discount_);
    form->addRow(QStringLiteral("Reorder Level"), reorder_);
    form->addRow(active_);
    form->addRow(loose_);
    // The cast relies on the constructor having given the page a QVBoxLayout. Adding the form
    // there also gives the widgets above their parent.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
}

QWidget* ProductDialog::build_image_group()
{
    auto* group = new QGroupBox(QStringLiteral("Product Image"));
    preview_ = new QLabel;
    preview_->setTextFormat(Qt::PlainText);
    preview_->setFixedSize(PREVIEW_SIZE, PREVIEW_SIZE);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setStyleSheet(QString::fromLatin1(PREVIEW_STYLE));
    auto* upload = new QPushButton(QStringLiteral("Upload Image…"));
    auto* remove = make_button(QStringLiteral("Remove Image"), Tone::Remove);
    connect(upload, &QPushButton::clicked, this, &ProductDialog::upload_image);
    connect(remove, &QPushButton::clicked, this, &ProductDialog::clear_image);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(upload);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(preview_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return group;
}

QWidget* ProductDialog::build_tier_group()
{
    auto* group = new QGroupBox(QStringLiteral("Volume Pricing (optional bulk-discount tiers)"));
    tier_model_ = new TextTableModel({ QStringLiteral("Min Qty"), QStringLiteral("Unit Price") }, this);
    tier_view_ = make_table_view(tier_model_, group, 1);
    tier_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tier_view_->setMaximumHeight(TIER_TABLE_MAX_HEIGHT);
    auto* add = new QPushButton(QStringLiteral("Add Tier"));
    auto* remove = make_button(QStringLiteral("Remove Selected Tier"), Tone::Remove);
    connect(add, &QPushButton::clicked, this, &ProductDialog::add_tier);
    connect(remove, &QPushButton::clicked, this, &ProductDialog::remove_tier);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // By this rule a cart of 7 pays 90.00 each, as 10 is not reached, and a cart of 12 pays 80.00.
    QLabel* hint
        = make_small_hint(QStringLiteral("Example: 5 units @ 90.00 each, 10 units @ 80.00 each. The highest "
                                         "qualifying tier for the cart quantity applies."));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(tier_view_);
    layout->addLayout(buttons);
    layout->addWidget(hint);
    return group;
}

void ProductDialog::fill(const Product& p)
{
    sku_->setText(p.sku);
    barcode_->setText(p.barcode.value_or(QString()));
    name_->setText(p.name);
    // Finds the id's position and chooses that row: 9 in { 0, 7, 9 } gives index 2. An absent or
    // unknown id leaves the box as it stands.
    auto choose = [](QComboBox* box, const std::vector<qint64>& ids, const std::optional<qint64>& id) {
        if (!id) return;
        const auto it = std::find(ids.begin(), ids.end(), *id);
        if (it != ids.end()) box->setCurrentIndex(int(it - ids.begin()));
    };
    choose(category_, category_ids_, p.category_id);
    // A deactivated (or missing) supplier is not in the list: "(none)" stays chosen.
    choose(supplier_, supplier_ids_, p.preferred_supplier_id);
    choose(unit_, unit_ids_, p.unit_id);
    // The boxes clamp to their limits and round to two decimals, and Save hands that back.
    cost_->setValue(p.cost_price);
    price_->setValue(p.sale_price);
    tax_->setValue(p.tax_rate);
    discount_->setValue(p.discount_percent);
    reorder_->setValue(p.reorder_level);
    active_->setChecked(p.is_active);
    loose_->setChecked(p.sell_by_amount);
    image_path_ = p.image_path;
    // The tiers are copied and sorted by quantity, the order the table shows and add_tier keeps.
    // The sort is stable, so tiers with equal quantities stay in the order they came.
    tiers_.clear();
    for (const VolumePricingTier& t : p.volume_tiers)
        tiers_.push_back({ t.min_qty, t.unit_price });
    std::stable_sort(tiers_.begin(), tiers_.end(),
        [](const TierInput& a, const TierInput& b) { return a.min_qty < b.min_qty; });
}

ProductData ProductDialog::get_data() const
{
    // Index 0 of the supplier and unit lists is "(none)".
    auto id_of = [](const QComboBox* box, const std::vector<qint64>& ids,
                     bool first_is_none) -> std::optional<qint64> {
        // -1 means that nothing is chosen, as in an empty list. Row 0 of a list with "(none)"
        // gives no id in place of the stored 0.
        const int i = box->currentIndex();
        if (i < 0 || size_t(i) >= ids.size() || (first_is_none && i == 0)) return std::nullopt;
        return ids[size_t(i)];
    };
    return {
        .sku = sku_->text().trimmed(),
        .barcode = trimmed_or_absent(barcode_->text()),
        .name = name_->text().trimmed(),
        .category_id = id_of(category_, category_ids_, false),
        .preferred_supplier_id = id_of(supplier_, supplier_ids_, true),
        .unit_id = id_of(unit_, unit_ids_, true),
        .cost_price = cost_->value(),
        .sale_price = price_->value(),
        .tax_rate = tax_->value(),
        .discount_percent = discount_->value(),
        .reorder_level = reorder_->value(),
        .image_path = image_path_,
        .is_active = active_->isChecked(),
        .sell_by_amount = loose_->isChecked(),
    };
}

// The picture goes into the store at once, but the product gets its path later, when the caller
// saves what get_data returns. A failed copy keeps the previous path.
void ProductDialog::upload_image()
{
    const QString source = prompts().open_file_name(this, QStringLiteral("Select Product Image"),
        QDir::currentPath(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (source.isEmpty()) return;
    QString copy;
    const bool ok = run_action(
        this, QStringLiteral("Could not copy image: "), [&] { copy = product_image_store().add(source); },
        QStringLiteral("Upload Failed"));
    if (!ok) return;
    image_path_ = copy;
    _refresh_preview();
}

void ProductDialog::clear_image()
{
    // Drops the path and leaves the stored file alone, so a product whose edit is then cancelled
    // still has its picture.
    image_path_.reset();
    _refresh_preview();
}

void ProductDialog::add_tier()
{
    // Both prompts must be answered before the tier is added; cancelling either leaves the list as
    // it was. The smallest quantity is 0.01, so a tier from 0 cannot be entered.
    const std::optional<double> min_qty = prompts().get_double(this, QStringLiteral("Add Volume Tier"),
        QStringLiteral("Minimum quantity to qualify:"), 1.0, 0.01, 100000.0, 2);
    if (!min_qty) return;
    const QString label = QStringLiteral("Unit price (%1) when buying %2 or more:")
                              .arg(get_currency_symbol().trimmed(), fmt_general(*min_qty));
    const std::optional<double> price = prompts().get_double(
        this, QStringLiteral("Add Volume Tier"), label, price_->value(), 0.0, MAX_PRICE, 2);
    if (!price) return;
    tiers_.push_back({ *min_qty, *price });
    std::stable_sort(tiers_.begin(), tiers_.end(),
        [](const TierInput& a, const TierInput& b) { return a.min_qty < b.min_qty; });
    _refresh_tiers();
}

void ProductDialog::remove_tier()
{
    // The table row serves as the index into tiers_, so the rows must keep the order
    // _refresh_tiers writes them in. With no current row nothing is removed.
    const QModelIndex current = tier_view_->currentIndex();
    if (!current.isValid() || current.row() >= int(tiers_.size())) return;
    tiers_.erase(tiers_.begin() + current.row());
    _refresh_tiers();
}

void ProductDialog::_refresh_preview()
{
    // The store turns the saved path into a local file. A missing path, a missing file and one
    // that cannot be decoded all end at "No image".
    const QString file = image_path_ ? product_image_store().local_file(*image_path_) : QString();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QImage image(file);
        if (!image.isNull()) {
            preview_->setText(QString());
            // The longer side fills PREVIEW_IMAGE_SIZE and the other follows: 800 by 400 keeps its
            // 2 to 1 shape. Smaller pictures are enlarged the same way.
            preview_->setPixmap(QPixmap::fromImage(image.scaled(
                PREVIEW_IMAGE_SIZE, PREVIEW_IMAGE_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return;
        }
    }
    // A QLabel shows a picture or a text, and the last one set wins, so the text comes second.
    preview_->setPixmap(QPixmap());
    preview_->setText(QStringLiteral("No image"));
}

void ProductDialog::_refresh_tiers()
{
    // The cells hold formatted texts, while the numbers themselves stay in tiers_.
    std::vector<TextTableModel::Row> rows;
    for (const TierInput& t : tiers_)
        rows.push_back({ .cells = { fmt_general(t.min_qty), fmt_money(t.unit_price) } });
    tier_model_->set_rows(std::move(rows));
}

// SKU is checked first, so with both empty the problem points at the SKU box. Blanks alone count
// as empty, in line with get_data, which trims both.
std::optional<InputProblem> ProductDialog::input_problem() const
{
    // SKU and name are what the import matches and the stickers print; both are required, also on edit.
    QLineEdit* missing = sku_->text().trimmed().isEmpty() ? sku_
        : name_->text().trimmed().isEmpty()               ? name_
                                                          : nullptr;
    if (!missing) return std::nullopt;
    return InputProblem { QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."),
        missing };
}

} // namespace pos::ui
