/*
 * Builds and refills a category drop-down whose entries carry their id under Qt::UserRole. "All
 * categories" carries no data, and chosen_category() relies on that to tell it from a real
 * category.
 */
#include "ui/common/category_filter_box.h"

#include <QComboBox>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace pos::ui {

QComboBox* make_category_filter_box(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setMinimumContentsLength(18);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fill_category_filter_box(box, {});
    return box;
}

bool fill_category_filter_box(QComboBox* box, const std::vector<Category>& categories)
{
    // Must be read before the model is replaced, which discards the old entries. On the first fill
    // the box is empty, so nothing counts as chosen.
    const std::optional<qint64> chosen = chosen_category(box);
    auto* model = new QStandardItemModel(int(categories.size()) + 1, 1, box);
    model->setItem(0, new QStandardItem(QStringLiteral("All categories")));
    int current = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        auto* item = new QStandardItem(categories[i].name);
        item->setData(QVariant(categories[i].id), Qt::UserRole);
        model->setItem(int(i) + 1, item);
        if (chosen && categories[i].id == *chosen) current = int(i) + 1;
    }
    const QSignalBlocker quiet(box);
    box->setModel(model); // the combo box deletes the model it owned before
    // Every entry has one height, so the pop-up never measures them one by one.
    if (auto* view = qobject_cast<QListView*>(box->view())) view->setUniformItemSizes(true);
    box->setCurrentIndex(current);
    // Index 0 after a real choice means that category is gone. The caller must react to this
    // result, because the blocker silenced the signal.
    return chosen.has_value() && current == 0;
}

std::optional<qint64> chosen_category(const QComboBox* box)
{
    const QVariant id = box->currentData();
    if (!id.isValid()) return std::nullopt;
    return id.toLongLong();
}

} // namespace pos::ui
