/*
 * Keeps a dialog painted while long work blocks the event loop, by processing events by hand. The
 * constructor shows the dialog and paints it once; the work then reports through callback(), which
 * leads to update(), and a cancel leaves the work as a thrown WorkCancelled.
 */
#include "ui/common/progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace pos::ui {

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label, bool cancellable)
    : dialog_(std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent))
    , label_(label)
    , cancellable_(cancellable)
{
    dialog_->setObjectName(QStringLiteral("workProgress"));
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    if (cancellable_)
        dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    else
        dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    // A full bar must neither close nor reset the dialog, as the work may still go on.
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
    if (cancellable_ && dialog_->wasCanceled()) throw WorkCancelled();
    // A call with done equal to total is never skipped, so the finished state is painted.
    if (since_paint_.isValid() && since_paint_.elapsed() < 50 && done < total) return;
    // QProgressDialog counts in int: scale large totals (bytes) down to per-mille.
    if (total > 0) {
        // For example, 3 of 8 gives 3 * 1000 / 8 = 375.
        dialog_->setMaximum(1000);
        dialog_->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    } else {
        dialog_->setMaximum(0);
    }
    dialog_->setLabelText(what.isEmpty() ? label_ : what);
    // A cancellable dialog takes the click on its button; the window-modal dialog keeps input from the
    // rest of the window.
    QCoreApplication::processEvents(
        cancellable_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    since_paint_.restart();
    // The click may have arrived in the processEvents call just above.
    if (cancellable_ && dialog_->wasCanceled()) throw WorkCancelled();
}

ProgressFn WorkProgress::callback()
{
    // The function holds a bare this, so it must not outlive the object.
    return [this](qint64 done, qint64 total, const QString& what) { update(done, total, what); };
}

} // namespace pos::ui
