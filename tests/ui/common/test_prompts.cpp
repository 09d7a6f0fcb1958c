#include "ui/common/prompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace pos;

namespace {

// Runs `step` once on the next modal dialog of type T that opens. The real dialogs run their own event
// loops, so the steps are queued before the call that opens them.
template <typename T> void when_open(std::function<void(T*)> step)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
}

// Types a file name into the dialog's name field, as the user does.
void type_name(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

// Answers the replace question, remembering its text (and how the text is read).
void answer_replace(QString* text, QMessageBox::StandardButton answer, Qt::TextFormat* format = nullptr)
{
    when_open<QMessageBox>([text, answer, format](QMessageBox* box) {
        *text = box->text();
        if (format) *format = box->textFormat();
        box->button(answer)->click();
    });
}

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The real save dialog adds its default suffix before it asks about an existing file, so "Stickers"
    // beside an existing Stickers.pdf is asked about, and No keeps the dialog open.
    void save_dialog_asks_about_the_name_with_its_suffix()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("Stickers.pdf")));
        QString suffix, proposed, question;
        bool still_open = false;
        when_open<QFileDialog>([&](QFileDialog* dialog) {
            suffix = dialog->defaultSuffix();
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            type_name(dialog, QStringLiteral("Stickers"));
            answer_replace(&question, QMessageBox::No);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
            still_open = dialog->isVisible();
            answer_replace(&question, QMessageBox::Yes);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        });
        const QString path = ui::prompts().save_file_name(nullptr, QStringLiteral("Save Barcode Stickers"),
            dir.filePath(QStringLiteral("Barcode_Stickers.pdf")), QStringLiteral("PDF Files (*.pdf)"),
            QStringLiteral("pdf"));
        QCOMPARE(suffix, QStringLiteral("pdf"));
        QCOMPARE(proposed, QStringLiteral("Barcode_Stickers.pdf"));
        QVERIFY(still_open);
        QVERIFY2(question.contains(QLatin1String("Stickers.pdf already exists")), qPrintable(question));
        QCOMPARE(path, dir.filePath(QStringLiteral("Stickers.pdf")));
    }

    // A name with another suffix gets the program's suffix too; when that file exists, the same question
    // comes before the name is returned, and No shows the dialog again.
    void a_name_with_another_suffix_is_asked_about_too()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("Report.v2.xlsx")));
        QString question;
        Qt::TextFormat format = Qt::AutoText;
        int shown = 0;
        std::function<void(QFileDialog*)> choose = [&](QFileDialog* dialog) {
            ++shown;
            if (shown == 2) {
                dialog->reject();
                return;
            }
            type_name(dialog, QStringLiteral("Report.v2"));
            answer_replace(&question, QMessageBox::No, &format);
            when_open<QFileDialog>(choose);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        };
        when_open<QFileDialog>(choose);
        const QString path = ui::prompts().save_file_name(nullptr, QStringLiteral("Save Report as Excel"),
            dir.filePath(QStringLiteral("report.xlsx")), QStringLiteral("Excel Files (*.xlsx)"),
            QStringLiteral("xlsx"));
        QCOMPARE(shown, 2);
        QVERIFY2(question.contains(QLatin1String("Report.v2.xlsx already exists")), qPrintable(question));
        QCOMPARE(format, Qt::PlainText); // the file name is shown as typed
        QVERIFY(path.isEmpty());
    }
};

QTEST_MAIN(TestPrompts)
#include "test_prompts.moc"
