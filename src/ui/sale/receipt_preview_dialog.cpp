#include "ui/sale/receipt_preview_dialog.h"

#include "core/db/database.h"
#include "core/sales/receipt.h"
#include "services/print_service.h"
#include "ui/common/printout_view.h"
#include "ui/common/prompts.h"
#include "ui/common/tones.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

ReceiptPreviewDialog::ReceiptPreviewDialog(
    QWidget* parent, const QString& receipt_text, const QString& receipt_html)
    : QDialog(parent)
    , html_(receipt_html)
{
    setWindowTitle(QStringLiteral("Receipt Preview"));
    setModal(true);
    resize(420, 520);

    auto* layout = new QVBoxLayout(this);
    view_ = make_printout_view(this, receipt_text, 11);
    layout->addWidget(view_, 1);

    // "Print" spans the width under the receipt; "OK" sits below it on its own row.
    print_button_ = new QPushButton(QStringLiteral("Print"), this);
    set_tone(print_button_, Tone::Confirm);
    print_button_->setAutoDefault(false);
    connect(print_button_, &QPushButton::clicked, this, &ReceiptPreviewDialog::print);
    layout->addWidget(print_button_);

    auto* buttons = new QHBoxLayout;
    ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    ok_button_->setDefault(true);
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(ok_button_);
    layout->addLayout(buttons);
}

void ReceiptPreviewDialog::print()
{
    // The printer is read again at every print, so a change in Store Setup applies to the next copy.
    // A cancelled print dialog and a sent job both need no message.
    try {
        print_receipt_html(html_, _get_configured_printer_name(), this);
    } catch (const PrintError& e) {
        prompts().critical(this, QStringLiteral("Print Failed"), e.message());
    } catch (const DbError& e) {
        prompts().critical(this, QStringLiteral("Print Failed"), e.message());
    }
}

} // namespace pos::ui
