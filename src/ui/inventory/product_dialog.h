#pragma once

#include "core/db/records.h"
#include "core/inventory/inventory.h"
#include "ui/common/checked_dialog.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// Creates or edits a product. Writes nothing to the database: after Save the caller reads the 14 fields
// with get_data() and the volume tiers with get_tiers(). The one thing it writes itself is the copy of a
// chosen picture in product_images, made at once. Save refuses an empty SKU or name and stays open.
class ProductDialog : public CheckedDialog {
    Q_OBJECT
public:
    static constexpr int PREVIEW_SIZE = 90;
    static constexpr int PREVIEW_IMAGE_SIZE = 84;
    static constexpr int TIER_TABLE_MAX_HEIGHT = 120;
    static constexpr double MAX_PRICE = 1000000.0;

    explicit ProductDialog(QWidget* parent, const std::optional<Product>& product = std::nullopt);

    // The fields as entered: texts trimmed, an empty barcode and "(none)" absent.
    ProductData get_data() const;
    std::optional<InputProblem> input_problem() const override;
    // Ascending by minimum quantity; equal minimums in the order they were added.
    std::vector<TierInput> get_tiers() const { return tiers_; }
    const std::optional<QString>& image_path() const { return image_path_; }

    QLineEdit* sku_edit() const { return sku_; }
    QLineEdit* barcode_edit() const { return barcode_; }
    QLineEdit* name_edit() const { return name_; }
    QComboBox* category_box() const { return category_; }
    QComboBox* supplier_box() const { return supplier_; }
    QComboBox* unit_box() const { return unit_; }
    QDoubleSpinBox* cost_box() const { return cost_; }
    QDoubleSpinBox* price_box() const { return price_; }
    QDoubleSpinBox* tax_box() const { return tax_; }
    QDoubleSpinBox* discount_box() const { return discount_; }
    QDoubleSpinBox* reorder_box() const { return reorder_; }
    QCheckBox* active_box() const { return active_; }
    QCheckBox* loose_box() const { return loose_; }
    QLabel* preview_label() const { return preview_; }
    QTableView* tier_view() const { return tier_view_; }
    TextTableModel* tier_model() const { return tier_model_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

public Q_SLOTS:
    void upload_image();
    void clear_image();
    void add_tier();
    void remove_tier();

private:
    void build_form(QWidget* page, const ProductPickLists& lists);
    QWidget* build_image_group();
    QWidget* build_tier_group();
    void fill(const Product& product);
    void _refresh_preview();
    void _refresh_tiers();

    std::optional<Product> product_;
    std::optional<QString> image_path_;
    std::vector<TierInput> tiers_;
    // The ids behind the drop-downs' entries, by index (0 for "(none)").
    std::vector<qint64> category_ids_;
    std::vector<qint64> supplier_ids_;
    std::vector<qint64> unit_ids_;

    QLineEdit* sku_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* supplier_ = nullptr;
    QComboBox* unit_ = nullptr;
    QDoubleSpinBox* cost_ = nullptr;
    QDoubleSpinBox* price_ = nullptr;
    QDoubleSpinBox* tax_ = nullptr;
    QDoubleSpinBox* discount_ = nullptr;
    QDoubleSpinBox* reorder_ = nullptr;
    QCheckBox* active_ = nullptr;
    QCheckBox* loose_ = nullptr;
    QLabel* preview_ = nullptr;
    QTableView* tier_view_ = nullptr;
    TextTableModel* tier_model_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace pos::ui
