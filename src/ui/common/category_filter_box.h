#pragma once

#include "core/db/records.h"

#include <optional>
#include <vector>

class QComboBox;

namespace pos::ui {

// The category drop-down beside a list's filter box: "All categories" first, then the categories in the
// order given, each carrying its id. Built as one model, so thousands of categories cost one reset.
QComboBox* make_category_filter_box(QWidget* parent);
// Fills it again; the chosen category stays chosen while it exists (else "All categories"). Emits no
// change signal; returns whether the choice changed.
bool fill_category_filter_box(QComboBox* box, const std::vector<Category>& categories);
// The chosen category; nothing for "All categories".
std::optional<qint64> chosen_category(const QComboBox* box);

} // namespace pos::ui
