#pragma once

#include <QLabel>

namespace pos::ui {

// A plain-text label of limited height that wraps its text at word boundaries itself: where the text
// needs more lines than fit, it keeps the lines that fit and ends the last one with an ellipsis, and a
// word wider than a line ends in an ellipsis too, instead of being clipped mid-glyph. full_text() is the
// text as given; text() is what is shown, its lines separated by line breaks.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    ElidingLabel(int max_height, QWidget* parent = nullptr);
    void set_full_text(const QString& text);
    void set_max_height(int max_height);
    // As wide as the whole text on one line, so that the label widens again when room comes back; it may
    // shrink to a few characters.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const QString& full_text() const { return full_text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit_text();
    QString full_text_;
    int max_height_;
};

} // namespace pos::ui
