/*
 * Builds the labels and tables that the detail dialogs are made of. The functions keep no state:
 * each makes or adjusts a widget for its caller, who places it in a layout.
 */
#include "ui/reports/detail_parts.h"

#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"

#include <QHeaderView>
#include <QTableView>

#include <QLabel>
#include <QStringList>

namespace pos::ui {

QLabel* detail_header(const QString& bold_line, const QStringList& lines, QWidget* parent)
{
    // Rich text for the bold first line; every value from the database is escaped.
    QString html = QStringLiteral("<b>") + bold_line.toHtmlEscaped() + QStringLiteral("</b>");
    for (const QString& line : lines)
        html += QStringLiteral("<br>") + line.toHtmlEscaped();
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* bold_plain_label(const QString& text, QWidget* parent)
{
    QLabel* label = make_plain_label(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

QTableView* detail_table(TextTableModel* model, QWidget* parent)
{
    QTableView* view = make_table_view(model, parent, 0);
    // Starts at 1 because column 0 keeps the stretch.
    for (int c = 1; c < model->columnCount(); ++c)
        view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    return view;
}

// Adds up the frame, the header and the rows: a frame of 1, a header of 30 and 3 rows of 25 give 2
// + 30 + 75 = 107. Polish the view first, since the style can change these sizes.
void fit_height_to_rows(QTableView* view, int rows)
{
    const int header = view->horizontalHeader()->sizeHint().height();
    view->setFixedHeight(
        2 * view->frameWidth() + header + rows * view->verticalHeader()->defaultSectionSize());
}

QString or_dash(const QString& text)
{
    // Only an empty text becomes a dash; one made of spaces stays as it is.
    return text.isEmpty() ? QStringLiteral("—") : text;
}

} // namespace pos::ui
