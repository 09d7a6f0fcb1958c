#pragma once

#include <QLabel>

namespace pos::ui {

// A word-wrapped plain-text label of limited height whose text, where it needs more lines than fit,
// keeps the lines that fit and ends the last one with an ellipsis, instead of being clipped mid-glyph.
// full_text() is the text as given; text() is what is shown.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    ElidingLabel(int max_height, QWidget* parent = nullptr);
    void set_full_text(const QString& text);
    void set_max_height(int max_height);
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
