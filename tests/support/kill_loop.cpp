/*
 * Checks that data survives sudden death by starting a writer program on one folder, killing it at
 * a random moment and letting the caller inspect what is left. The rounds share the folder, so
 * each starts from the state the last kill left. The first failure ends the loop.
 */
#include "support/kill_loop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace pos::test {

KillLoopResult kill_writer_repeatedly(
    const QString& writer_path, const QString& app_dir, int kills, const std::function<QString()>& after_each)
{
    KillLoopResult result;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator rng(seed);
    for (int round = 0; round < kills; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(writer_path, { app_dir });
        if (!writer.waitForStarted(5000)) {
            result.error = writer.errorString();
            return result;
        }
        // Also stops when the writer exits without a word; readLine() is then empty and its error
        // output becomes the result's error.
        while (!writer.canReadLine() && writer.state() == QProcess::Running)
            writer.waitForReadyRead(100);
        if (!writer.readLine().startsWith("ready")) {
            result.error = QString::fromLocal8Bit(writer.readAllStandardError());
            return result;
        }
        // The upper bound is exclusive, so the wait is 5 to 149 ms.
        QTest::qSleep(int(rng.bounded(5, 150)));
        if (writer.state() != QProcess::Running) {
            result.error = QStringLiteral("the writer ended before it was killed: ")
                + QString::fromLocal8Bit(writer.readAllStandardError());
            return result;
        }
        writer.kill(); // SIGKILL
        if (!writer.waitForFinished(5000)) {
            result.error = QStringLiteral("the killed writer did not finish");
            return result;
        }
        // Looked for before after_each() runs, since opening the database can roll the journal
        // back and remove it.
        if (QFileInfo::exists(QDir(app_dir).filePath(QStringLiteral("pos.db-journal"))))
            ++result.hot_journals;
        if (after_each) {
            result.error = after_each();
            if (!result.error.isEmpty()) {
                result.error = QStringLiteral("after kill %1: ").arg(round + 1) + result.error;
                return result;
            }
        }
    }
    qInfo("%d of %d kills left a journal behind", result.hot_journals, kills);
    return result;
}

} // namespace pos::test
