/*
 * Tells a scanner's burst from hand typing by the time between key presses, seen through a filter
 * on the whole application. Each printable key still reaches its widget while eventFilter gathers
 * it in burst_, having saved the widget's contents at the first key. A Return that follows closely
 * on a long enough burst puts those contents back and passes the code to the callback. Other
 * outcomes go through reset(), which clears the burst, its target and the saved value together.
 */
#include "ui/sale/scan_detector.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace pos::ui {

ScanDetector::ScanDetector(
    QWidget* screen, QWidget* barcode_field, std::function<void(const QString&)> on_scan)
    : QObject(screen)
    , screen_(screen)
    , barcode_field_(barcode_field)
    , on_scan_(std::move(on_scan))
{
    clock_.start();
    // Installed on the application because a key goes to the focused child first; the screen
    // itself would see it only if the child ignored it.
    qApp->installEventFilter(this);
}

ScanDetector::~ScanDetector()
{
    if (qApp) qApp->removeEventFilter(this);
}

void ScanDetector::reset()
{
    burst_.clear();
    target_.clear();
    saved_.clear();
    // -1 means no key yet, so the next key cannot count as part of a burst.
    last_key_ms_ = -1;
}

void ScanDetector::remember_state(QWidget* target)
{
    target_ = target;
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        saved_ = edit->text();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
        saved_ = spin->text();
    else if (auto* combo = qobject_cast<QComboBox*>(target))
        saved_ = combo->currentIndex();
    else
        saved_.clear();
}

void ScanDetector::restore_state()
{
    // The QPointer is null if the widget was deleted meanwhile; an invalid value means a widget
    // kind with nothing to restore.
    if (!target_ || !saved_.isValid()) return;
    if (auto* edit = qobject_cast<QLineEdit*>(target_.data())) {
        edit->setText(saved_.toString());
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target_.data())) {
        if (QLineEdit* line = spin->findChild<QLineEdit*>()) line->setText(saved_.toString());
        // Makes the spin box take its value from the restored text.
        spin->interpretText();
    } else if (auto* combo = qobject_cast<QComboBox*>(target_.data())) {
        combo->setCurrentIndex(saved_.toInt());
    }
}

bool ScanDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWidgetType()) return false;
    // Only keys for the screen itself, with its window in front and nothing modal over it.
    if (widget != screen_ && !screen_->isAncestorOf(widget)) return false;
    if (!screen_->window()->isActiveWindow() || QApplication::activeModalWidget()) {
        reset();
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Each key press reaches the filter once per widget it is offered to; count it at its receiver only.
    if (widget != QApplication::focusWidget() && QApplication::focusWidget()) return false;
    if (key->isAutoRepeat()) {
        reset();
        return false;
    }
    const qint64 now = clock_.elapsed();
    // With keys at 100, 120 and 151 ms, the gap of 20 continues the burst and the gap of 31 ends
    // it.
    const bool in_burst = last_key_ms_ >= 0 && now - last_key_ms_ <= SCAN_KEY_GAP_MS;

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool scan = in_burst && burst_.size() >= SCAN_MIN_CHARS && target_ != barcode_field_;
        const QString code = burst_;
        if (scan) restore_state();
        // Comes after restore_state(), which needs the target, and before the callback, so that a
        // callback opening a dialog finds no old burst.
        reset();
        if (!scan) return false;
        on_scan_(code);
        return true;
    }

    const QString text = key->text();
    const bool printable = text.size() == 1 && text.at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable) {
        reset();
        return false;
    }
    if (!in_burst || target_ != widget) {
        reset();
        // The filter runs before the widget gets the key, so the saved state lacks even the first
        // character.
        remember_state(widget);
    }
    burst_ += text;
    last_key_ms_ = now;
    return false;
}

} // namespace pos::ui
