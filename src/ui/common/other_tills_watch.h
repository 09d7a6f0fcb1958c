#pragma once

#include <QObject>
#include <memory>
#include <optional>

class QWidget;

namespace pos {
class ChangeProbe;
}

namespace pos::ui {

// Tells a screen that another till (or another copy of the program) has written to the database, so that
// its lists show what the others did without a query per keystroke: the database's change counter is asked
// once every POLL_MS, and changed() is emitted after a write. While a modal dialog other than the owner's
// own window is open (an editor or a question over the screen), the signal waits until it has closed, so a
// list is never read again under an open editor. A database that cannot be asked right now is no change.
class OtherTillsWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int POLL_MS = 1000;

    explicit OtherTillsWatch(QWidget* owner);
    ~OtherTillsWatch() override;

    // One look now (the timer's work).
    void check_now();

Q_SIGNALS:
    void changed();

private:
    QWidget* owner_;
    std::unique_ptr<ChangeProbe> probe_;
    std::optional<qint64> version_;
    bool pending_ = false;
};

} // namespace pos::ui
