#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace pos::ui {

// A read-only table of display texts for a QTableView: the one model behind every long list of the
// back office. Rows are either held as texts (set_rows) or produced on demand from compact records
// (set_source: the cell function formats a cell only when the view asks for it). Each row remembers its
// record id; rows may carry a foreground colour and be made unselectable.
class TextTableModel : public QAbstractTableModel {
public:
    struct Row {
        QStringList cells;
        qint64 id = 0;
        std::optional<QColor> foreground;
        std::optional<QColor> background;
        bool selectable = true;
    };
    // Row-on-demand source: the row count, one cell's text, the row's id, and optional per-row looks.
    struct Source {
        int rows = 0;
        std::function<QString(int row, int column)> cell;
        std::function<qint64(int row)> id;
        std::function<std::optional<QColor>(int row)> foreground; // may be empty
        std::function<bool(int row)> selectable; // may be empty: all selectable
        std::function<Qt::Alignment(int row, int column)> alignment; // may be empty: default alignment
    };

    explicit TextTableModel(QStringList headers, QObject* parent = nullptr);

    void set_rows(std::vector<Row> rows);
    void set_source(Source source);
    void clear();

    // Alignment of a whole column (for amounts: Qt::AlignRight | Qt::AlignVCenter).
    void set_column_alignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString text(int row, int column) const;
    qint64 row_id(int row) const; // 0 when out of range
    const QStringList& headers() const { return headers_; }
    // Every row's texts, in order (exports read what the view shows).
    std::vector<QStringList> all_texts() const;

private:
    QStringList headers_;
    std::vector<Row> rows_;
    std::optional<Source> source_;
    std::vector<Qt::Alignment> column_alignment_;
};

} // namespace pos::ui
