/*
 * Makes the date fields and button rows that forms share. The rows come back as layouts without a
 * parent, so the caller must add them to its own layout, which then owns them.
 */
#include "ui/common/form_rows.h"

#include "ui/common/tones.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pos::ui {

QDateEdit* make_date_edit(const QDate& day, QWidget* parent)
{
    auto* edit = new QDateEdit(day, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

DateRangeRow make_date_range_row(const QDate& start, const QDate& end, QPushButton* apply, QWidget* parent)
{
    DateRangeRow r;
    r.row = new QHBoxLayout;
    // The fields get their parent here because a layout not yet installed on a widget cannot give
    // them one.
    r.start = make_date_edit(start, parent);
    r.end = make_date_edit(end, parent);
    r.apply = apply;
    r.row->addWidget(make_plain_label(QStringLiteral("From:"), parent));
    r.row->addWidget(r.start);
    r.row->addWidget(make_plain_label(QStringLiteral("To:"), parent));
    r.row->addWidget(r.end);
    r.row->addWidget(r.apply);
    r.row->addStretch(1);
    return r;
}

SaveCancelRow make_save_cancel_row(QDialog* dialog, bool save_accepts)
{
    SaveCancelRow r;
    r.row = new QHBoxLayout;
    r.save = new QPushButton(QStringLiteral("Save"), dialog);
    r.save->setDefault(true);
    r.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    r.row->addStretch(1);
    r.row->addWidget(r.save);
    r.row->addWidget(r.cancel);
    // accept() is virtual, so in a CheckedDialog this click runs the input check first and closes
    // only when it passes.
    if (save_accepts) QObject::connect(r.save, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(r.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return r;
}

} // namespace pos::ui
