#include "ui/stickers/copies_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QSpinBox>

namespace pos::ui {

CopiesDelegate::CopiesDelegate(int maximum, QObject* parent)
    : QStyledItemDelegate(parent)
    , maximum_(maximum)
{
}

CopiesDelegate::~CopiesDelegate() = default;

QSpinBox* CopiesDelegate::make_spin_box(QWidget* parent) const
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum_);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    return box;
}

QRect CopiesDelegate::box_rect(const QRect& cell)
{
    const int w = std::max(MIN_WIDTH, cell.width() - 12);
    const int h = std::max(MIN_HEIGHT, std::min(cell.height() - 6, 34));
    return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

void CopiesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell's own background (selection, alternating rows) first, without its text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

    if (!painter_box_) {
        auto& box = const_cast<std::unique_ptr<QSpinBox>&>(painter_box_);
        box.reset(make_spin_box(nullptr));
        box->setAttribute(Qt::WA_DontShowOnScreen);
        box->ensurePolished();
    }
    const QRect r = box_rect(option.rect);
    painter_box_->setValue(index.data(Qt::EditRole).toInt());
    painter_box_->resize(r.size());
    painter_box_->render(painter, r.topLeft(), QRegion(), QWidget::DrawChildren);
}

QSize CopiesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return { std::max(base.width(), MIN_WIDTH + 12), std::max(base.height(), MIN_HEIGHT + 6) };
}

QWidget* CopiesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return make_spin_box(parent);
}

void CopiesDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QSpinBox*>(editor);
    box->setValue(index.data(Qt::EditRole).toInt());
    // Typing replaces the shown number.
    box->selectAll();
}

void CopiesDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QSpinBox*>(editor);
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

void CopiesDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(box_rect(option.rect));
}

} // namespace pos::ui
