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

} // namespace pos::ui
