#pragma once

#include "core/app/progress.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace pos::ui {

// A modal progress dialog for long work on the program's one thread: the work calls the function of
// callback() between its steps; the dialog updates (at most every 50 ms) and the window keeps painting.
// The dialog appears at once and closes when this object goes. A cancellable one has a "Cancel" button:
// once it is pressed, the next update throws WorkCancelled.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& title, const QString& label, bool cancellable = false);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    ProgressFn callback();
    void update(qint64 done, qint64 total, const QString& what = {});
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer since_paint_;
    QString label_;
    bool cancellable_ = false;
};

} // namespace pos::ui
