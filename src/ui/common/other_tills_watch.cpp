#include "ui/common/other_tills_watch.h"

#include "core/db/database.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace pos::ui {

OtherTillsWatch::OtherTillsWatch(QWidget* owner)
    : QObject(owner)
    , owner_(owner)
{
    auto* timer = new QTimer(this);
    timer->setInterval(POLL_MS);
    connect(timer, &QTimer::timeout, this, &OtherTillsWatch::check_now);
    timer->start();
    // The state the screen was just built from: what others write from now on is a change.
    check_now();
}

OtherTillsWatch::~OtherTillsWatch() = default;

void OtherTillsWatch::check_now()
{
    try {
        if (!probe_) probe_ = open_change_probe();
        const std::optional<qint64> version = probe_->version();
        if (version) {
            if (version_ && *version != *version_) pending_ = true;
            version_ = version;
        }
    } catch (const std::exception&) {
        // the database cannot be asked right now: no change
    }
    if (!pending_) return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != owner_->window()) return;
    pending_ = false;
    Q_EMIT changed();
}

} // namespace pos::ui
