#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QTableView;
class QWidget;

namespace pos::ui {

// Pieces shared by the two detail dialogs.
QLabel* detail_header(const QString& bold_line, const QStringList& lines, QWidget* parent);
QLabel* bold_plain_label(const QString& text, QWidget* parent);
QString or_dash(const QString& text); // "—" for an empty text
class TextTableModel;
// A read-only lines table: the first column stretched, the others as wide as their texts and headers.
QTableView* detail_table(TextTableModel* model, QWidget* parent);
// Fixes a polished view's height to its header and `rows` rows, so they show without scrolling.
void fit_height_to_rows(QTableView* view, int rows);

} // namespace pos::ui
