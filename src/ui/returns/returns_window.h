/*
 * Declares the returns window, which keeps one loaded sale together with what has already come
 * back from it. Searching, selecting, loading and processing are public and take their input from
 * the widgets or an id, so they can be called directly as well as by signals.
 */
#pragma once

#include "core/db/records.h"
#include "core/returns/sales_returns.h"
#include "ui/common/list_table.h"

#include <QWidget>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos::ui {

// Returns / Refunds: find a past sale, see per line how much has come back, and record the return of one
// line at a time, optionally putting the goods back into stock.
class ReturnsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReturnsWindow(const User& user, QWidget* parent = nullptr);

    void search_sales();
    void on_match_selected();
    void load_sale(qint64 sale_id);
    void process_return();

    const std::optional<Sale>& current_sale() const { return current_sale_; }
    const std::map<qint64, double>& returned_by_item() const { return returned_by_item_; }

    QLineEdit* search_field() const { return search_; }
    QPushButton* search_button() const { return search_button_; }
    // The list accessors here and below go through pointers that the constructor fills, so they
    // are valid for the life of the window.
    QTableView* matches_view() const { return matches_->view(); }
    TextTableModel* matches_model() const { return matches_->model(); }
    QTableView* lines_view() const { return lines_->view(); }
    TextTableModel* lines_model() const { return lines_->model(); }
    QLabel* info_label() const { return info_; }
    QCheckBox* restock_box() const { return restock_; }
    QPushButton* process_button() const { return process_; }

private:
    void clear_sale();

    // A copy of the user given to the constructor; its id is stored with the returns recorded
    // here.
    User user_;
    // Empty until a sale is loaded and again after a search that succeeds.
    std::optional<Sale> current_sale_;
    // Returned quantity by sale line id. A missing key means nothing has come back.
    std::map<qint64, double> returned_by_item_;

    QLineEdit* search_ = nullptr;
    QPushButton* search_button_ = nullptr;
    std::unique_ptr<RecordList<SaleMatch>> matches_;
    QLabel* info_ = nullptr;
    std::unique_ptr<RecordList<ReturnableLine>> lines_;
    QCheckBox* restock_ = nullptr;
    QPushButton* process_ = nullptr;
};

} // namespace pos::ui
