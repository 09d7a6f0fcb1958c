#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace pos::ui {

// Recognises a barcode scanner (a keyboard that types a code and Return within a few milliseconds)
// wherever the focus is inside `screen`, so that a scan never lands in another field: a burst of at
// least SCAN_MIN_CHARS printable characters, each within SCAN_KEY_GAP_MS of the one before, ended by
// Return or Enter. The burst is taken back out of the widget that received it (its text or choice as
// before the burst) and handed to `on_scan`; the Return goes no further. Only while the screen's window
// is active and no dialog or message box is open; auto-repeated keys never count, and typing by hand
// reaches the widgets as always. The barcode field itself is left to its own handling.
class ScanDetector : public QObject {
    Q_OBJECT
public:
    static constexpr int SCAN_KEY_GAP_MS = 30;
    static constexpr int SCAN_MIN_CHARS = 6;

    ScanDetector(QWidget* screen, QWidget* barcode_field, std::function<void(const QString&)> on_scan);
    ~ScanDetector() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();
    void remember_state(QWidget* target);
    void restore_state();

    QWidget* screen_;
    QWidget* barcode_field_;
    std::function<void(const QString&)> on_scan_;
    QElapsedTimer clock_;
    qint64 last_key_ms_ = -1;
    QString burst_;
    QPointer<QWidget> target_;
    QVariant saved_; // the target's text (line edits, spin boxes) or current index (lists) before the burst
};

} // namespace pos::ui
