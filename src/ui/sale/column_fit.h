#pragma once

class QTableWidget;

namespace pos::ui {

// Sets `column` of `table` to the width resizeColumnToContents would give it (its widest cell or its
// header, whichever is wider), while asking the item delegate for the size of one cell only: the one
// whose text is widest in the table's font. Sizing every cell through the delegate and the style sheet
// costs most of a refresh of a long table, and every cell of the column shares the font and padding.
void fit_column_to_widest_text(QTableWidget* table, int column);

} // namespace pos::ui
