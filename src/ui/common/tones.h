#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace pos::ui {

// Looks the theme gives by property, the same idea in both looks (colours in services/theme.cpp):
// titles 20 px bold, hints in the look's muted grey, and the button tones confirm (green), danger (red),
// secondary (indigo) and neutral (grey).
// Remove is the lighter red of buttons that take one thing away ("Remove", "Delete Selected", "Clear");
// Primary the fixed blue of a main action that is not the look's accent.
enum class Tone { Confirm, Danger, Secondary, Neutral, Remove, Primary };

void set_tone(QPushButton* button, Tone tone);

// Text colours of labels, by meaning: "due" and "short" (money still owed), "change" and "settled",
// "hint", "stock", "stock_low", "discount". Re-polishes only when the tone changes.
void set_text_tone(QLabel* label, const char* tone);
// Caption labels above fields and panels: the look's hint grey, 8.5pt, weight 600.
QLabel* make_caption(const QString& text, QWidget* parent = nullptr);
// A one-pixel line in the look's panel-border colour.
QFrame* make_separator(QWidget* parent = nullptr);
QPushButton* make_button(const QString& text, Tone tone, QWidget* parent = nullptr);
// Plain-text labels (texts from the database are never read as rich text).
QLabel* make_title(const QString& text, QWidget* parent = nullptr);
QLabel* make_hint(const QString& text, QWidget* parent = nullptr);
// The same hint a step smaller (8.5pt): the reports' click hints, the tier example, Store Setup's notes.
QLabel* make_small_hint(const QString& text, QWidget* parent = nullptr);
QLabel* make_plain_label(const QString& text, QWidget* parent = nullptr);
// A tooltip that shows `text` as written: Qt renders any tooltip that looks like markup as rich text.
QString plain_tooltip(const QString& text);

// "&" doubled, so a button or tab shows the text as written instead of taking a shortcut from it.
QString escape_mnemonic(QString text);

} // namespace pos::ui
