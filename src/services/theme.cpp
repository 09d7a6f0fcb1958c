/*
 * Builds the application's two Qt style sheets, dark and light, from one shared template of rules
 * and one table of values per look. A request by mode name picks a look; the first request for
 * that look fills the template from its table, and the finished text is kept for the rest of the
 * run. The two looks therefore differ only where the template holds a token, and a colour written
 * directly into the template is the same in both. A new token needs an entry in both tables before
 * either sheet is complete.
 */
#include "services/theme.h"

#include <utility>
#include <vector>

namespace pos {

namespace {

// One look: every colour the sheet uses, by role. Tokens %name% in SHEET_TEMPLATE are replaced by them.
using Palette = std::vector<std::pair<const char*, const char*>>;

// Must hold the same roles as LIGHT_PALETTE, since both fill the same template. Some roles share a
// value here but not there: field_border and surface_border are both #2b3648 in this look, yet
// #d0d5dd and #e4e7ec in the light one, so they can't be merged. Values go into the sheet as raw
// text, so anything valid at the token's place will do: a hex colour, the word white, part of a
// file name or nothing at all. A value must not contain a percent sign, which would be taken for a
// leftover token.
const Palette DARK_PALETTE = {
    { "window", "#10151f" },
    { "text", "#e5e7eb" },
    { "surface", "#151b27" },
    { "field", "#1a2130" },
    { "field_border", "#2b3648" },
    { "surface_border", "#2b3648" },
    { "accent", "#3b82f6" },
    { "accent_hover", "#2f6fed" },
    { "accent_pressed", "#255ed1" },
    { "selection", "#2f6fed" },
    { "selection_text", "#ffffff" },
    { "disabled_button", "#263041" },
    { "disabled_button_text", "#5b6577" },
    { "disabled_input", "#161c28" },
    { "disabled_input_text", "#5b6577" },
    { "alternate_row", "#171e2b" },
    { "grid", "#232c3d" },
    { "selected_row", "#22314a" },
    { "selected_row_text", "#ffffff" },
    { "header", "#1a2130" },
    { "header_text", "#9aa4b2" },
    { "tab_text", "#8b95a3" },
    { "tab_selected_text", "#60a5fa" },
    { "secondary_heading", "#cbd5e1" },
    { "strong_text", "#f1f5f9" },
    { "muted_caption", "#9aa4b2" },
    { "sidebar", "#0b0f17" },
    { "nav_text", "#9aa4b2" },
    { "nav_highlight", "#171f2c" },
    { "sidebar_sub", "#64748b" },
    { "scroll_handle", "#2b3648" },
    { "scroll_handle_hover", "#3a4658" },
    { "tile_hover", "#1d2740" },
    { "category_hover", "#202b3d" },
    { "keypad", "#1e293b" },
    { "keypad_hover", "#263349" },
    { "quick_cash", "#b45309" },
    { "quick_cash_text", "white" },
    { "quick_cash_hover", "#92400e" },
    { "total_payable", "#f87171" },
    { "hint", "#8b95a3" },
    { "warning_hint", "#f87171" },
    // The dark look leaves the menu button's text to the generic white button text.
    { "menu_button_text", "" },
    // Arrow images drawn in this look's body text and disabled input text (theme_icons/).
    { "look", "dark" },
};

// Some rules limit what can be chosen here. The sidebar stays dark (#1b2733) in this look too,
// because its header and its hovered and active buttons have their text fixed to #ffffff in the
// template; a pale sidebar would hide them. Ordinary buttons have fixed white text as well, so
// accent and its hover and pressed shades must stay dark enough to read on. The active navigation
// button's left bar is a fixed #3b82f6, so changing accent here doesn't move it. Surface and field
// are both white, which leaves borders to set inputs apart from their panel.
const Palette LIGHT_PALETTE = {
    { "window", "#f4f5f7" },
    { "text", "#1f2937" },
    { "surface", "white" },
    { "field", "white" },
    { "field_border", "#d0d5dd" },
    { "surface_border", "#e4e7ec" },
    { "accent", "#2f6fed" },
    { "accent_hover", "#255ed1" },
    { "accent_pressed", "#1d4bab" },
    { "selection", "#d6e4ff" },
    // Dark text on the pale selection: white would vanish on it.
    { "selection_text", "#1f2937" },
    { "disabled_button", "#d3d7de" },
    { "disabled_button_text", "#97a0ac" },
    { "disabled_input", "#eef0f3" },
    { "disabled_input_text", "#97a0ac" },
    { "alternate_row", "#fafbfc" },
    { "grid", "#eef0f3" },
    { "selected_row", "#e8f0ff" },
    { "selected_row_text", "#1f2937" },
    { "header", "#f7f8fa" },
    { "header_text", "#475467" },
    { "tab_text", "#667085" },
    { "tab_selected_text", "#2f6fed" },
    { "secondary_heading", "#344054" },
    { "strong_text", "#101828" },
    { "muted_caption", "#667085" },
    { "sidebar", "#1b2733" },
    { "nav_text", "#b8bfc9" },
    { "nav_highlight", "#24303e" },
    { "sidebar_sub", "#94a3b8" },
    { "scroll_handle", "#c9ced6" },
    { "scroll_handle_hover", "#9aa2ad" },
    { "tile_hover", "#f8faff" },
    { "category_hover", "#f0f4ff" },
    { "keypad", "#eef1f6" },
    { "keypad_hover", "#dfe4ec" },
    { "quick_cash", "#fbbf24" },
    { "quick_cash_text", "#1f2937" },
    { "quick_cash_hover", "#f59e0b" },
    { "total_payable", "#dc2626" },
    { "hint", "#667085" },
    // The dark look's light red is too faint on the light window.
    { "warning_hint", "#dc2626" },
    // White text on the pale keypad colour would be unreadable.
    { "menu_button_text", " color: #1f2937;" },
    { "look", "light" },
};

// Geometry is shared; only the %tokens% differ between the looks. Labels and check boxes are transparent so
// they take the colour of the panel or tile they stand on instead of painting window-coloured boxes.
// The navigation frame's rule matches plain frames only (".QFrame"): the file dialog's side panel, a list
// view, is also named "sidebar" and keeps the look's list colours.
// The calendar pop-up sizes itself for a frameless day table; a table border would cut its last week.
// Once a sheet styles a complex control Qt stops drawing its native parts, so the drop-down arrows, the spin
// buttons and the scroll-bar ends each need a rule of their own.
const char SHEET_TEMPLATE[] = R"(* { font-family: "Segoe UI", "Inter", Arial, sans-serif; }
QWidget { font-size: 10pt; background-color: %window%; color: %text%; }
QMainWindow, QDialog { background-color: %window%; }
QLabel, QCheckBox, QRadioButton { background-color: transparent; }
QPushButton { background-color: %accent%; color: white; border: none; border-radius: 6px; padding: 8px 16px; font-weight: 600; }
QPushButton:hover { background-color: %accent_hover%; }
QPushButton:pressed { background-color: %accent_pressed%; }
QPushButton:disabled { background-color: %disabled_button%; color: %disabled_button_text%; }
QLineEdit, QComboBox, QDoubleSpinBox, QSpinBox, QDateEdit { background-color: %field%; color: %text%; border: 1px solid %field_border%; border-radius: 6px; padding: 6px 10px; selection-background-color: %selection%; selection-color: %selection_text%; }
QLineEdit:focus, QComboBox:focus, QDoubleSpinBox:focus, QSpinBox:focus, QDateEdit:focus { border: 1.5px solid %accent%; }
QLineEdit:disabled, QDateEdit:disabled { background-color: %disabled_input%; color: %disabled_input_text%; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox QAbstractItemView { background-color: %field%; color: %text%; selection-background-color: %selection%; selection-color: %selection_text%; border: 1px solid %field_border%; }
QDoubleSpinBox:disabled, QSpinBox:disabled, QComboBox:disabled { background-color: %disabled_input%; color: %disabled_input_text%; }
QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/theme/arrow_down_%look%.png); width: 10px; height: 6px; }
QComboBox::down-arrow:disabled, QDateEdit::down-arrow:disabled { image: url(:/theme/arrow_down_disabled_%look%.png); }
QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 22px; }
QDoubleSpinBox::up-button, QSpinBox::up-button, QDateEdit::up-button { subcontrol-origin: padding; subcontrol-position: top right; width: 24px; border: none; border-left: 1px solid %field_border%; border-top-right-radius: 5px; background: transparent; }
QDoubleSpinBox::down-button, QSpinBox::down-button, QDateEdit::down-button { subcontrol-origin: padding; subcontrol-position: bottom right; width: 24px; border: none; border-left: 1px solid %field_border%; border-bottom-right-radius: 5px; background: transparent; }
QDoubleSpinBox::up-button:hover, QSpinBox::up-button:hover, QDateEdit::up-button:hover, QDoubleSpinBox::down-button:hover, QSpinBox::down-button:hover, QDateEdit::down-button:hover { background-color: %keypad_hover%; }
QDoubleSpinBox::up-arrow, QSpinBox::up-arrow, QDateEdit::up-arrow { image: url(:/theme/arrow_up_%look%.png); width: 10px; height: 6px; }
QDoubleSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:off, QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off, QDateEdit::up-arrow:disabled, QDateEdit::up-arrow:off { image: url(:/theme/arrow_up_disabled_%look%.png); }
QDoubleSpinBox::down-arrow, QSpinBox::down-arrow { image: url(:/theme/arrow_down_%look%.png); width: 10px; height: 6px; }
QDoubleSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:off, QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off, QDateEdit::down-arrow:off { image: url(:/theme/arrow_down_disabled_%look%.png); }
QTableWidget { background-color: %surface%; alternate-background-color: %alternate_row%; color: %text%; border: 1px solid %surface_border%; border-radius: 8px; gridline-color: %grid%; }
QTableWidget::item { padding: 6px; background-color: transparent; }
QTableWidget::item:selected { background-color: %selected_row%; color: %selected_row_text%; }
QHeaderView::section { background-color: %header%; color: %header_text%; border: none; border-bottom: 2px solid %surface_border%; padding: 8px; font-weight: 600; }
QTabWidget::pane { border: 1px solid %surface_border%; border-radius: 8px; background-color: %surface%; top: -1px; }
QTabBar::tab { padding: 10px 20px; background: transparent; color: %tab_text%; font-weight: 600; border: none; }
QTabBar::tab:selected { color: %tab_selected_text%; border-bottom: 2px solid %accent%; }
QTabBar::tab:hover { color: %text%; }
QGroupBox { border: 1px solid %surface_border%; border-radius: 8px; margin-top: 14px; padding-top: 14px; font-weight: 600; background-color: %surface%; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 6px; color: %secondary_heading%; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator, QGroupBox::indicator { width: 16px; height: 16px; border: 1px solid %field_border%; border-radius: 4px; background-color: %field%; }
QCheckBox::indicator:hover, QGroupBox::indicator:hover { border-color: %accent%; }
QCheckBox::indicator:checked, QGroupBox::indicator:checked { background-color: %accent%; border-color: %accent%; image: url(:/theme/check_%look%.png); }
QCheckBox::indicator:disabled { background-color: %disabled_input%; border-color: %field_border%; }
QCheckBox::indicator:checked:disabled { background-color: %disabled_button%; border-color: %disabled_button%; }
QScrollArea { border: none; background: transparent; }
QScrollBar:vertical { width: 10px; border-radius: 5px; background: %window%; }
QScrollBar:horizontal { height: 10px; border-radius: 5px; background: %window%; }
QScrollBar::handle:vertical { border-radius: 5px; min-height: 30px; background: %scroll_handle%; }
QScrollBar::handle:vertical:hover { background: %scroll_handle_hover%; }
QScrollBar::handle:horizontal { border-radius: 5px; min-width: 30px; background: %scroll_handle%; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMessageBox { background-color: %surface%; }
.QFrame#sidebar { background-color: %sidebar%; border: none; }
QWidget#sidebarShade { background: transparent; }
QPushButton#navButton { text-align: left; background-color: transparent; color: %nav_text%; padding: 12px 22px; border: none; border-left: 3px solid transparent; border-radius: 0px; font-weight: 500; font-size: 10.5pt; }
QPushButton#navButton:hover { background-color: %nav_highlight%; color: #ffffff; }
QPushButton#navButton[active="true"] { background-color: %nav_highlight%; color: #ffffff; border-left: 3px solid #3b82f6; font-weight: 600; }
QLabel#sidebarHeader { color: #ffffff; font-size: 11.5pt; font-weight: 600; padding: 8px 20px 2px 20px; }
QLabel#sidebarSub { color: %sidebar_sub%; font-size: 9pt; padding: 0px 20px 14px 20px; }
QLabel#pageTitle { font-size: 18pt; font-weight: 700; color: %strong_text%; }
QFrame#productTile { background-color: %field%; border: 1px solid %surface_border%; border-radius: 10px; }
QFrame#productTile:hover { border: 1.5px solid %accent%; background-color: %tile_hover%; }
QPushButton#categoryButton { text-align: left; background-color: %field%; color: %secondary_heading%; border: 1px solid %surface_border%; border-radius: 8px; padding: 12px 14px; font-weight: 600; }
QPushButton#categoryButton:hover { background-color: %category_hover%; border-color: %accent%; }
QPushButton#categoryButton[active="true"] { background-color: %accent%; color: white; border-color: %accent%; }
QPushButton#keypadButton { background-color: %keypad%; color: %text%; border: 1px solid %field_border%; border-radius: 8px; font-size: 15px; font-weight: 700; padding: 10px; min-width: 40px; }
QPushButton#keypadButton:hover { background-color: %keypad_hover%; }
QPushButton#denomButton { background-color: %quick_cash%; color: %quick_cash_text%; border: none; border-radius: 6px; font-weight: 700; padding: 8px; min-width: 40px; }
QPushButton#denomButton:hover { background-color: %quick_cash_hover%; }
QFrame#saleTopBar, QFrame#saleTotalsPanel, QFrame#salePaymentPanel, QFrame#saleCategoryPanel { background-color: %surface%; border: 1px solid %surface_border%; border-radius: 10px; }
QFrame#saleKeypadPopup { background-color: %surface%; border: 1px solid %accent%; border-radius: 10px; }
QPushButton#keypadButton:checked { background-color: %accent%; color: white; }
QPushButton#posMenuButton { background-color: %keypad%; border: 1px solid %field_border%; font-size: 16px; padding: 8px 14px;%menu_button_text% }
QPushButton#posMenuButton:hover { background-color: %keypad_hover%; }
QToolButton#drawerButton { background-color: #0f766e; color: white; border: none; border-radius: 6px; padding: 6px 34px 6px 14px; font-weight: 700; }
QToolButton#drawerButton:hover { background-color: #115e59; }
QToolButton#drawerButton[open="true"] { background-color: #b45309; }
QToolButton#drawerButton[open="true"]:hover { background-color: #92400e; }
QToolButton#drawerButton:disabled { background-color: %disabled_button%; }
QToolButton#drawerButton::menu-button { border: none; border-left: 1px solid rgba(255, 255, 255, 0.45); width: 24px; }
QToolButton#drawerButton::menu-arrow { image: url(:/theme/arrow_down_%look%.png); width: 10px; height: 6px; }
QLabel#totalPayableValue { color: %total_payable%; font-size: 22px; font-weight: 800; }
QLabel#totalsLine { color: %muted_caption%; font-size: 10.5pt; }
QLabel#totalsLineValue { color: %strong_text%; font-size: 10.5pt; font-weight: 700; }
QTableView { background-color: %surface%; alternate-background-color: %alternate_row%; color: %text%; border: 1px solid %surface_border%; border-radius: 8px; gridline-color: %grid%; }
QTableView::item:selected { background-color: %selected_row%; color: %selected_row_text%; }
QCalendarWidget QTableView { border: none; border-radius: 0px; }
QLabel[role="title"] { font-size: 20px; font-weight: bold; }
QLabel[role="hint"] { color: %hint%; font-size: 9pt; }
QLabel[role="hint"][small="true"] { font-size: 8.5pt; }
QLabel[role="warningHint"] { color: %warning_hint%; font-size: 9pt; }
QPushButton[tone="confirm"]:enabled { background-color: #16a34a; color: white; }
QPushButton[tone="confirm"]:enabled:hover { background-color: #15803d; }
QPushButton[tone="danger"]:enabled { background-color: #dc2626; color: white; }
QPushButton[tone="danger"]:enabled:hover { background-color: #b91c1c; }
QPushButton[tone="secondary"]:enabled { background-color: #6366f1; color: white; }
QPushButton[tone="secondary"]:enabled:hover { background-color: #4f46e5; }
QPushButton[tone="neutral"]:enabled { background-color: #6b7280; color: white; }
QPushButton[tone="neutral"]:enabled:hover { background-color: #4b5563; }
QPushButton[tone="remove"]:enabled { background-color: #ef4444; color: white; }
QPushButton[tone="remove"]:enabled:hover { background-color: #dc2626; }
QPushButton[tone="primary"]:enabled { background-color: #2f6fed; color: white; }
QPushButton[tone="primary"]:enabled:hover { background-color: #255ed1; }
QLabel[role="caption"] { color: %hint%; font-size: 8.5pt; font-weight: 600; }
QFrame[role="separator"] { background-color: %surface_border%; border: none; }
QLabel[tone="due"] { color: #f87171; }
QLabel[tone="change"] { color: #4ade80; }
QLabel[tone="short"] { color: #b91c1c; }
QLabel[tone="settled"] { color: #15803d; }
QLabel[tone="hint"] { color: %hint%; }
QLabel[tone="stock"] { color: #667085; }
QLabel[tone="stock_low"] { color: #dc2626; }
QLabel[tone="discount"] { color: #16a34a; }
QLabel[badge="bulk"] { background-color: #b45309; color: white; }
QLabel[badge="amount"] { background-color: #0f766e; color: white; }
)";

// Turns the template into a finished sheet by plain text substitution, one pass over the whole
// text for each palette entry. That is too much work to repeat on each request, so the two
// functions below call it once per look and keep the result. The order of the entries doesn't
// matter, because no value contains a token that a later pass could replace. If a role were listed
// twice, the first entry would win, as the second would find nothing left to replace. A role that
// the template doesn't use changes nothing.
QString build_sheet(const Palette& palette)
{
    // Decodes the template into a new string, so the substitutions below never touch the template
    // itself and the next palette starts again with all tokens in place.
    QString sheet = QString::fromUtf8(SHEET_TEMPLATE);
    // Both percent signs are part of the searched text, so one role can't match inside a longer
    // one: the pass for text leaves %header_text% alone, and so does the pass for header. In the
    // dark look, "background-color: %header%; color: %header_text%" becomes "background-color:
    // #1a2130; color: #9aa4b2". The look entry completes image names, so arrow_down_%look%.png
    // becomes arrow_down_dark.png, and a new look value needs its own set of arrow and check
    // images in the resources. An empty value just removes its token. The light menu_button_text
    // is a whole declaration, with its own leading space and closing semicolon, because its token
    // stands after a finished declaration.
    for (const auto& [role, colour] : palette)
        sheet.replace(QLatin1Char('%') + QLatin1String(role) + QLatin1Char('%'), QLatin1String(colour));
    // A role missing from a palette would leave its token behind and break that rule silently.
    Q_ASSERT(!sheet.contains(QLatin1Char('%')));
    // The check above rejects any percent sign, not just unknown tokens, so the template can't use
    // percentages as sizes or colour parts; the half-transparent line in the drawer button is
    // written as 0.45 for that reason. Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so
    // run a debug build after changing a role or the template.
    return sheet;
}

} // namespace

// Must not be called while global objects are still being constructed in another source file. The
// palettes are globals filled at program start, and a call before that would read an empty table
// and keep a sheet full of raw tokens for the whole run. Calls made from main onwards are fine.
const QString& DARK_STYLESHEET()
{
    // Built on the first call only. C++ guarantees that a local static is initialised once even if
    // several threads arrive together; the others wait until the sheet is ready.
    static const QString sheet = build_sheet(DARK_PALETTE);
    // The reference stays valid until the program's static objects are destroyed at exit, so
    // callers may hold on to it without copying.
    return sheet;
}

// Works as its dark counterpart does, with the same condition on when it may first be called. The
// two are independent: a run that never asks for the light look never builds its sheet.
const QString& LIGHT_STYLESHEET()
{
    // Kept for the whole run, so switching back and forth between looks costs no further
    // substitution.
    static const QString sheet = build_sheet(LIGHT_PALETTE);
    // Const because this one string serves all callers; a change to it would show up in each later
    // request for the light look.
    return sheet;
}

// The comparison is exact and case-sensitive. Only "light" gives the light sheet; an empty string,
// "Light" or an unknown mode gives the dark one, so a missing or damaged setting still yields a
// complete sheet and no error is reported. A third look would need its own palette, its own cached
// function and a branch here.
QString get_stylesheet(const QString& mode)
{
    // Only the chosen branch runs, so asking for one look doesn't build the other. Returning by
    // value is cheap because QString shares its data until one copy is modified, and a caller that
    // appends its own rules changes its copy and not the kept sheet.
    return mode == QLatin1String("light") ? LIGHT_STYLESHEET() : DARK_STYLESHEET();
}

} // namespace pos
