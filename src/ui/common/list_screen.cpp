/*
 * Stacks a list screen from top to bottom in one vertical layout: the constructor puts the title
 * first, and later additions follow in call order.
 */
#include "ui/common/list_screen.h"

#include "ui/common/tones.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

QHBoxLayout* make_button_row(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        if (b) row->addWidget(b);
    // The stretch takes the spare width, which keeps the buttons at the left.
    row->addStretch(1);
    return row;
}

ListScreen::ListScreen(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    body_ = new QVBoxLayout(this);
    body_->addWidget(make_title(title, this));
}

void ListScreen::add_button_row(std::initializer_list<QPushButton*> buttons)
{
    body_->addLayout(make_button_row(buttons));
}

} // namespace pos::ui
