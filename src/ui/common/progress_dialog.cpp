/*
 * Shows a modal progress box and repaints it from inside work that blocks the event loop. The
 * constructor shows the box, and each update then processes events itself, at a pace set by
 * since_paint_. The function from callback holds a plain pointer to this object and must not be
 * called after its destruction.
 */
#include "ui/common/progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace pos::ui {

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label)
    : dialog_(std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent))
    , label_(label)
{
    dialog_->setObjectName(QStringLiteral("workProgress"));
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    // With these on, the box would reset and hide on reaching its maximum, even if more work
    // follows.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumWidth(380);
    dialog_->setValue(0);
    dialog_->show();
    QCoreApplication::processEvents();
    since_paint_.start();
}

WorkProgress::~WorkProgress()
{
    dialog_->close();
}

void WorkProgress::update(qint64 done, qint64 total, const QString& what)
{
    // A call with done equal to total is never skipped, so the final state gets painted.
    if (since_paint_.isValid() && since_paint_.elapsed() < 50 && done < total) return;
    // QProgressDialog counts in int: scale large totals (bytes) down to per-mille.
    if (total > 0) {
        dialog_->setMaximum(1000);
        // For example 500 of 2000 gives 250; the clamp keeps a done beyond total at 1000.
        dialog_->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    } else {
        // A range of 0 to 0 turns the bar into a busy indicator.
        dialog_->setMaximum(0);
    }
    dialog_->setLabelText(what.isEmpty() ? label_ : what);
    // Clicks and keys stay queued, so they cannot start another action in the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since_paint_.restart();
}

ProgressFn WorkProgress::callback()
{
    return [this](qint64 done, qint64 total, const QString& what) { update(done, total, what); };
}

} // namespace pos::ui
