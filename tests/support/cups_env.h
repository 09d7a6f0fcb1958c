#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <cstdio>

namespace pos::test {

// The private print scheduler that tests/cups/start.sh runs for printing tests (the CTest fixture
// "cups"). Its queues write each job, as the PDF the program sent, to one file per queue.
struct CupsEnv {
    QString server; // host:port
    QString capture_dir; // where <queue>.pdf lands
};

// Points this process (and the CUPS tools it runs) at the private scheduler: reads the fixture's file,
// sets CUPS_SERVER and clears PRINTER / LPDEST. Call before the QApplication is made, before anything
// asks for printers. Returns false with the reason in *error when the scheduler is not running.
bool use_private_cups(QString* error = nullptr);
const CupsEnv& cups_env();
// Whether the last use_private_cups() found the scheduler, and the reason it gave when it did not.
bool private_cups_found();
const QString& private_cups_error();

// The file a queue's jobs land in.
QString captured_pdf(const QString& queue);
// The folder of the test queues' PPD files.
QString cups_fixture_dir();

// Runs a CUPS client tool (lpadmin, lpstat, ...) against the private scheduler. Returns its exit code
// (-1 when it could not run); its standard output and error go to *output.
int run_cups_tool(const QString& program, const QStringList& args, QString* output = nullptr);

// Adds an enabled queue writing to captured_pdf(name), with a PPD from cups_fixture_dir(); removes one.
bool add_capture_queue(const QString& name, const QString& ppd_file);
bool remove_queue(const QString& name);

// Ids of the jobs of a queue that are done (completed, cancelled or aborted).
QStringList finished_jobs(const QString& queue);
// Waits until a job not in `before` has finished on the queue and nothing is pending there. Returns the
// new job's id, or an empty string on timeout.
QString wait_for_new_job(const QString& queue, const QStringList& before, int timeout_ms = 30000);
// Whether a queue has jobs not yet done.
bool has_pending_jobs(const QString& queue);

} // namespace pos::test

// The main of a test that prints on the private scheduler: the scheduler is found first (the test fails
// with the reason when it is not running), then the application is made and the test class run. The name
// also tells CMake to start the scheduler for the test.
#define POS_NEEDS_CUPS_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QString error;                                                                                       \
        if (!pos::test::use_private_cups(&error)) {                                                          \
            std::fprintf(stderr, "%s\n", qPrintable(error));                                                 \
            return 1;                                                                                        \
        }                                                                                                    \
        QApplication app(argc, argv);                                                                        \
        TestClass t;                                                                                         \
        return QTest::qExec(&t, argc, argv);                                                                 \
    }

// The main of a test of which only some functions print: the others run without the scheduler, and the
// printing ones start with POS_SKIP_WITHOUT_CUPS(), which skips them with the reason when it is not
// running.
#define POS_NEEDS_CUPS_OR_SKIP_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        pos::test::use_private_cups();                                                                       \
        QApplication app(argc, argv);                                                                        \
        TestClass t;                                                                                         \
        return QTest::qExec(&t, argc, argv);                                                                 \
    }
#define POS_SKIP_WITHOUT_CUPS()                                                                              \
    do {                                                                                                     \
        if (!pos::test::private_cups_found()) QSKIP(qPrintable(pos::test::private_cups_error()));            \
    } while (false)
