#pragma once

#include <QWidget>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace pos::ui {

// A row of buttons, left-aligned; null entries (buttons the user may not use) are left out.
QHBoxLayout* make_button_row(std::initializer_list<QPushButton*> buttons);

// The frame of a back-office list screen: the title on top, then what the screen adds in order (its
// button row, its list through a RecordList, totals below).
class ListScreen : public QWidget {
public:
    ListScreen(const QString& title, QWidget* parent);

protected:
    QVBoxLayout* body() const { return body_; }
    void add_button_row(std::initializer_list<QPushButton*> buttons);

private:
    QVBoxLayout* body_ = nullptr;
};

} // namespace pos::ui
