#pragma once

#include "core/db/records.h"
#include "ui/stickers/sticker_sheet.h"

#include <QWidget>
#include <vector>

class QPainter;
class QPrinter;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos::ui {

class CopiesDelegate;
class StickerTableModel;

// Barcode Stickers: a copies box per active product; the stickers are laid out 63 x 33 mm on as many
// pages as needed, into a PDF file or on the printer chosen for receipts in Store Setup.
class BarcodeStickerWindow : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeStickerWindow(const User& user, QWidget* parent = nullptr);

    void load_products();
    // One entry per sticker, in table order with each product's copies together.
    std::vector<StickerLabel> _build_label_list() const;
    void _draw_labels(QPainter& painter, QPrinter& printer, const std::vector<StickerLabel>& labels);
    void generate_pdf();
    void print_stickers();

    QTableView* table() const { return table_; }
    StickerTableModel* model() const { return model_; }
    QPushButton* pdf_button() const { return pdf_; }
    QLineEdit* filter_edit() const { return filter_; }
    QComboBox* category_box() const { return category_; }
    QPushButton* set_shown_button() const { return set_shown_; }
    // Asks for a number of copies and gives it to every product the filter shows.
    void set_copies_of_shown();
    QPushButton* print_button() const { return print_; }

private:
    void commit_open_editor();
    // Empty list: says "Nothing Selected" and returns false.
    bool have_labels(const std::vector<StickerLabel>& labels);

    User user_;
    StickerTableModel* model_ = nullptr;
    CopiesDelegate* delegate_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QComboBox* category_ = nullptr;
    QPushButton* set_shown_ = nullptr;
    QPushButton* print_ = nullptr;
};

} // namespace pos::ui
