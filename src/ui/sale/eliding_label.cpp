#include "ui/sale/eliding_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

namespace pos::ui {

ElidingLabel::ElidingLabel(int max_height, QWidget* parent)
    : QLabel(parent)
    , max_height_(max_height)
{
    setTextFormat(Qt::PlainText);
    // The lines are broken here, one per text line: the label's own wrapping, measured slightly
    // differently, would break an already fitted line again and push the last one out of sight.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMaximumHeight(max_height);
}

void ElidingLabel::set_full_text(const QString& text)
{
    full_text_ = text;
    fit_text();
}

void ElidingLabel::set_max_height(int max_height)
{
    max_height_ = max_height;
    setMaximumHeight(max_height);
    fit_text();
}

QSize ElidingLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(full_text_) + m.left() + m.right();
    return { width, QLabel::sizeHint().height() };
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return { fontMetrics().horizontalAdvance(QStringLiteral("Abc…")) + m.left() + m.right(),
        QLabel::minimumSizeHint().height() };
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit_text();
}

void ElidingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The style sheet's font arrives with a polish.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_text();
}

void ElidingLabel::fit_text()
{
    const QFontMetrics fm(font());
    const int width = contentsRect().width();
    const int max_lines = std::max(1, max_height_ / std::max(1, fm.lineSpacing()));
    QString shown = full_text_;
    if (width > 0) {
        // Wrapped as the label wraps, at word boundaries only: a word wider than the label would be
        // clipped mid-glyph, so such a line ends in an ellipsis instead.
        QTextLayout layout(full_text_, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        int last_start = 0;
        bool more = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == max_lines) {
                more = true;
                break;
            }
            last_start = line.textStart();
            lines << full_text_.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (more) lines.back() = full_text_.mid(last_start).simplified();
        for (QString& line : lines) {
            line = line.trimmed();
            // The elided text is measured in fractions and may come out a pixel wider when rounded.
            const QString whole = line;
            for (int room = width; fm.horizontalAdvance(line) > width && room > 0; --room)
                line = fm.elidedText(whole, Qt::ElideRight, room);
        }
        shown = lines.join(QLatin1Char('\n'));
    }
    if (shown != text()) setText(shown);
}

} // namespace pos::ui
