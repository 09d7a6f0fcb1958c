#pragma once

#include <QPushButton>

namespace pos::ui {

// A button whose text is cut with an ellipsis where it would not fit, instead of being clipped mid-glyph;
// the full text is its tooltip. "&" in the text shows as typed.
class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidingButton(const QString& full_text, QWidget* parent = nullptr);
    const QString& full_text() const { return full_text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_text();
    QString full_text_;
};

} // namespace pos::ui
