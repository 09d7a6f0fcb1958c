#include "ui/common/progress_dialog.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using namespace pos;

// The progress dialog of long work: a cancellable one stops the work at its next step.
class TestWorkProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancel_stops_the_work_at_the_next_step()
    {
        ui::WorkProgress progress(nullptr, "Export", "Writing the workbook...", true);
        const ProgressFn step = progress.callback();
        step(1, 10, "Rows written");
        QPushButton* cancel = progress.dialog()->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, step(2, 10, "Rows written"));

        ui::WorkProgress plain(nullptr, "Backup", "Copying...");
        QVERIFY(!plain.dialog()->findChild<QPushButton*>());
        plain.callback()(5, 10, {}); // nothing to cancel: no throw
    }
};

QTEST_MAIN(TestWorkProgress)
#include "test_work_progress.moc"
