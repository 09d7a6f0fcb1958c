/*
 * Builds a small dialog of fixed size with a heading, a credit text whose links can be clicked,
 * and an OK button that closes it.
 */
#include "ui/shell/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// The adjacent literals join into one string with nothing between them, so line breaks in the
// label come only from the br tags.
const char* const CREDIT_HTML = "Made by <b>Ulvio POS</b><br><br>"
                                "<a href=\"mailto:hello@ulvio-pos.example\" style=\"color: #3b82f6;\">"
                                "hello@ulvio-pos.example</a><br>"
                                "<a href=\"https://ulvio-pos.example\" style=\"color: #3b82f6;\">"
                                "ulvio-pos.example</a>";

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Us"));
    setFixedSize(360, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(10);

    auto* heading = new QLabel(QStringLiteral("Ulvio POS"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(heading);
    layout->addSpacing(10);

    credit_ = new QLabel(QString::fromUtf8(CREDIT_HTML));
    // Set explicitly, so the markup does not depend on Qt's guess at the text format.
    credit_->setTextFormat(Qt::RichText);
    credit_->setAlignment(Qt::AlignCenter);
    credit_->setWordWrap(true);
    credit_->setStyleSheet(QStringLiteral("font-size: 10pt;"));
    // Links go to QDesktopServices::openUrl: the mail program for mailto:, the browser for https:.
    credit_->setOpenExternalLinks(true);
    // Lets links be followed by mouse and keyboard and the text be selected for copying.
    credit_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(credit_);
    // Takes up the spare height, which keeps the OK button at the bottom edge.
    layout->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

} // namespace pos::ui
