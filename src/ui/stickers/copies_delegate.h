#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <memory>

class QSpinBox;

namespace pos::ui {

// The copies box of the sticker table: every row shows a painted spin box (the look of a real one,
// styled by the theme) and a real spin box opens as the editor on click or typing. Painting instead of
// a widget per row keeps a table of 100,000 products light.
class CopiesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 70;
    static constexpr int MIN_HEIGHT = 30;

    explicit CopiesDelegate(int maximum, QObject* parent = nullptr);
    ~CopiesDelegate() override;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A click on a painted box's arrow counts at once, as it does on an open box: the first click on a
    // row would otherwise only open its editor.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the box sits inside a cell.
    static QRect box_rect(const QRect& cell);

private:
    QSpinBox* make_spin_box(QWidget* parent) const;
    // +1 on the painted box's up arrow, -1 on its down arrow, 0 elsewhere (`point` in cell coordinates).
    int arrow_step(const QRect& cell, const QPoint& point) const;
    // The painted box for a value and size, rendered once from an unshown spin box.
    const QPixmap& box_picture(int value, const QSize& size, qreal dpr, bool enabled) const;

    int maximum_;
    mutable std::unique_ptr<QSpinBox> painter_box_;
    mutable QHash<QString, QPixmap> pictures_;
    mutable QString pictures_style_; // the application style sheet the pictures were made under
};

} // namespace pos::ui
