#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace pos::ui {

// Looks the theme gives by property, the same idea in both looks (colours in services/theme.cpp):
// titles 20 px bold, hints in the look's muted grey, and the button tones confirm (green), danger (red),
// secondary (indigo) and neutral (grey).
enum class Tone { Confirm, Danger, Secondary, Neutral };

void set_tone(QPushButton* button, Tone tone);
QPushButton* make_button(const QString& text, Tone tone, QWidget* parent = nullptr);
// Plain-text labels (texts from the database are never read as rich text).
QLabel* make_title(const QString& text, QWidget* parent = nullptr);
QLabel* make_hint(const QString& text, QWidget* parent = nullptr);
QLabel* make_plain_label(const QString& text, QWidget* parent = nullptr);

// "&" doubled, so a button or tab shows the text as written instead of taking a shortcut from it.
QString escape_mnemonic(QString text);

} // namespace pos::ui
