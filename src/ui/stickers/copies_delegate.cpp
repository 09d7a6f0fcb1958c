/*
 * Draws a spin box in each copies cell from cached pictures and opens a real one only for editing.
 * Pictures and editors come from the same factory and use the same rectangle, so a cell looks
 * alike before and during editing. One hidden spin box, created on first use, serves both to
 * render the pictures and to find out whether a click hit an arrow. Such a click changes the model
 * directly; other events take the normal delegate path.
 */
#include "ui/stickers/copies_delegate.h"

#include "ui/common/number_box.h"
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace pos::ui {

namespace {

// A spin box whose style option can be read, to find where the style puts its arrows.
class CopiesBox : public QSpinBox {
public:
    using QSpinBox::initStyleOption;
    using QSpinBox::QSpinBox;
};

} // namespace

// The maximum limits both the editor's range and the steps made by arrow clicks.
CopiesDelegate::CopiesDelegate(int maximum, QObject* parent)
    : QStyledItemDelegate(parent)
    , maximum_(maximum)
{
}

// Defined here because the header only declares QSpinBox, and the unique_ptr needs the complete
// type to delete it.
CopiesDelegate::~CopiesDelegate() = default;

// With a parent, the parent owns the box; with nullptr the caller must take ownership, as
// painter_box_ does.
QSpinBox* CopiesDelegate::make_spin_box(QWidget* parent) const
{
    auto* box = new CopiesBox(parent);
    use_plain_numbers(box);
    box->setRange(0, maximum_);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    return box;
}

// Centres the box in the cell. A cell of 110 x 40 gives a box of 98 x 34, placed 6 pixels in and 3
// down. A cell narrower than 70 still gets a 70 pixel box, which then overhangs evenly on both
// sides.
QRect CopiesDelegate::box_rect(const QRect& cell)
{
    const int w = std::max(MIN_WIDTH, cell.width() - 12);
    const int h = std::max(MIN_HEIGHT, std::min(cell.height() - 6, 34));
    return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

void CopiesDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell's own background (selection, alternating rows) first, without its text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Has to follow initStyleOption, which fills in the text from the model; otherwise the number
    // would also show behind the box.
    cell.text.clear();
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

    const QRect r = box_rect(option.rect);
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->drawPixmap(r.topLeft(),
        box_picture(
            index.data(Qt::EditRole).toInt(), r.size(), painter->device()->devicePixelRatioF(), enabled));
}

// The reference points into the cache and holds only until the cache next changes, so use it
// before another call. The key joins all that affects the look: value 3 at 98 x 34, ratio 1,
// enabled, gives "3/98x34/1/1".
const QPixmap& CopiesDelegate::box_picture(int value, const QSize& size, qreal dpr, bool enabled) const
{
    const QString style = qApp->styleSheet();
    if (style != pictures_style_ || pictures_.size() > 600) {
        // Another look, or many sizes seen: start again.
        pictures_.clear();
        pictures_style_ = style;
        // The hidden box goes too, so the next one is built and polished under the current style
        // sheet.
        painter_box_.reset();
    }
    const QString key = QStringLiteral("%1/%2x%3/%4/%5")
                            .arg(value)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(enabled);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return *it;
    if (!painter_box_) {
        painter_box_.reset(make_spin_box(nullptr));
        painter_box_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    painter_box_->setEnabled(enabled);
    painter_box_->setValue(value);
    painter_box_->resize(size);
    // A widget that is not shown has not been polished yet, and without this the theme could be
    // missing from the picture.
    painter_box_->ensurePolished();
    // Sized in device pixels: 98 x 34 at ratio 2 makes 196 x 68 pixels, and the ratio set next
    // brings it back to 98 x 34 when drawn.
    QPixmap picture(size * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    // The window background is left out, so the cell's selection or row colour shows wherever the
    // box does not paint.
    painter_box_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return *pictures_.insert(key, picture);
}

// The 12 and 6 are the margins that box_rect takes off, so a cell of this size holds the smallest
// box in full.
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
    // Typed text may not have become the value yet; without this the previous number would be
    // stored.
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

// Asks the style where the arrows are, on a box of the same size as the painted one. The cell and
// the point must share one coordinate system.
int CopiesDelegate::arrow_step(const QRect& cell, const QPoint& point) const
{
    const QRect box = box_rect(cell);
    if (!box.contains(point)) return 0;
    if (!painter_box_) {
        painter_box_.reset(make_spin_box(nullptr));
        painter_box_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    // The cast holds because painter_box_ is only ever filled by make_spin_box, which creates a
    // CopiesBox.
    auto* spin = static_cast<CopiesBox*>(painter_box_.get());
    spin->resize(box.size());
    spin->ensurePolished();
    QStyleOptionSpinBox option;
    spin->initStyleOption(&option);
    option.rect = QRect(QPoint(), box.size());
    const QStyle::SubControl hit
        = spin->style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, point - box.topLeft(), spin);
    if (hit == QStyle::SC_SpinBoxUp) return 1;
    if (hit == QStyle::SC_SpinBoxDown) return -1;
    return 0;
}

bool CopiesDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The second press of a fast double click arrives as a double-click event, so without that
    // case every other quick click on an arrow would be lost.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (index.flags() & Qt::ItemIsEditable)) {
            const int step = arrow_step(option.rect, mouse->position().toPoint());
            if (step != 0) {
                // At either limit the value stays put, yet the click still counts as handled.
                const int value = std::clamp(index.data(Qt::EditRole).toInt() + step, 0, maximum_);
                model->setData(index, value, Qt::EditRole);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CopiesDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The same rectangle as the painted box, so nothing jumps when the editor opens.
    editor->setGeometry(box_rect(option.rect));
}

} // namespace pos::ui
