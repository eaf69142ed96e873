/*
 * Builds the application style sheet from a colour set. SkinStyleSheet fills the placeholders of
 * one template with the colours of a SkinColours, reached by index through SkinColour in the order
 * of kSkinColourNames. BuiltInSkinColours gives the fixed sets of the styles, each written as a
 * list of 22 colour strings in that same order. The index thus ties field, name, placeholder and
 * list position together.
 */
#include "foundation/ui/SkinStyles.h"

#include "foundation/CurrentSkin.h"

namespace quendra {

namespace {

// One rule set for every window; "{Name}" stands for the colour of that name.
// Panels that want the status-bar look carry the property statusBar=true, link
// labels link=true.
constexpr const char* kTemplate = R"css(
QWidget { background-color: {Window}; color: {WindowText}; }
QLabel { background: transparent; }
QLabel[link="true"] { color: {Link}; text-decoration: underline; }
QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {ToolBarTop}, stop:1 {ToolBarBottom});
           border: none; border-bottom: 1px solid {Border}; spacing: 2px; padding: 1px; }
QToolBar QToolButton { background: transparent; color: {ToolBarText}; padding: 3px 10px;
                       border: 1px solid transparent; border-radius: 3px; }
QToolBar QToolButton:hover { background: {MenuSelected}; color: {MenuSelectedText}; border-color: {Border}; }
QToolBar QToolButton:pressed { background: {Selection}; color: {SelectionText}; }
QToolBar QToolButton:disabled { color: {Border}; }
QToolBar::separator { background: {Border}; width: 1px; margin: 4px 3px; }
QSplitter::handle { background: {Border}; }
QListView, QListWidget, QTableView, QLineEdit, QComboBox, QPlainTextEdit, QTextEdit {
    background-color: {Base}; color: {BaseText}; border: 1px solid {Border};
    selection-background-color: {Selection}; selection-color: {SelectionText}; }
QTableView { alternate-background-color: {BaseAlternate}; gridline-color: {Border}; }
QComboBox { padding: 2px 6px; }
QComboBox QAbstractItemView { background: {Menu}; color: {MenuText};
    selection-background-color: {MenuSelected}; selection-color: {MenuSelectedText}; }
QHeaderView { background-color: {Window}; }
QHeaderView::section { background-color: {MenuSelected}; color: {MenuSelectedText}; padding: 2px 4px;
    border: none; border-right: 1px solid {Border}; border-bottom: 1px solid {Border}; }
QTableCornerButton::section { background-color: {MenuSelected}; border: none; }
QMenu { background-color: {Menu}; color: {MenuText}; border: 1px solid {Border}; padding: 2px; }
QMenu::item { padding: 4px 24px 4px 28px; background: transparent; }
QMenu::item:selected { background-color: {MenuSelected}; color: {MenuSelectedText}; }
QMenu::item:disabled { color: {Border}; }
QMenu::separator { height: 1px; background: {Border}; margin: 3px 6px; }
QPushButton { background-color: {Button}; color: {ButtonText}; border: 1px solid {Border};
              border-radius: 3px; padding: 3px 12px; min-width: 56px; }
QPushButton:hover { border-color: {Selection}; }
QPushButton:pressed, QPushButton:checked { background-color: {Selection}; color: {SelectionText}; }
QPushButton:disabled { color: {Border}; }
QScrollBar:vertical { background: {ScrollTrack}; width: 16px; margin: 0; border: 1px solid {Border}; }
QScrollBar:horizontal { background: {ScrollTrack}; height: 16px; margin: 0; border: 1px solid {Border}; }
QScrollBar::handle:vertical { background: {ScrollHandle}; min-height: 18px; border-radius: 3px; margin: 1px; }
QScrollBar::handle:horizontal { background: {ScrollHandle}; min-width: 18px; border-radius: 3px; margin: 1px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QSlider::groove:horizontal { background: {ScrollTrack}; height: 6px; border: 1px solid {Border}; border-radius: 3px; }
QSlider::handle:horizontal { background: {ScrollHandle}; width: 12px; margin: -5px 0;
                             border: 1px solid {Border}; border-radius: 3px; }
QProgressBar { background-color: {Base}; color: {BaseText}; border: 1px solid {Border}; text-align: center; }
QProgressBar::chunk { background-color: {Selection}; }
QWidget[statusBar="true"] { background-color: {StatusBar}; border-top: 1px solid {Border}; }
QWidget[statusBar="true"] QLabel { color: {StatusText}; border-right: 1px solid {Border}; padding: 1px 4px; }
QMessageBox { background-color: {Window}; }
QMessageBox QLabel { color: {WindowText}; }
)css";

// Assigns the names in order to indices 0, 1, 2 and so on. A list longer than 22 entries would
// index past the table of SkinColour, and a shorter one leaves the rest as default-constructed,
// invalid QColors. Each string is parsed by QColor, so an SVG name such as red works as well as a
// hex one.
SkinColours Colours(std::initializer_list<const char*> names) {
    SkinColours colours;
    std::size_t i = 0;
    for (const char* name : names)
        SkinColour(colours, i++) = QColor(name);
    return colours;
}

} // namespace

QColor& SkinColour(SkinColours& c, std::size_t index) {
    // Indices 0 to 21 map to the fields in declaration order, matching kSkinColourNames; index 5
    // is border, whose name is Border. An index of 22 or more reads past the table.
    QColor* all[] = {&c.window,           &c.windowText, &c.toolBarTop,    &c.toolBarBottom,
                     &c.toolBarText,      &c.border,     &c.base,          &c.baseAlternate,
                     &c.baseText,         &c.selection,  &c.selectionText, &c.statusBar,
                     &c.statusText,       &c.menu,       &c.menuText,      &c.menuSelected,
                     &c.menuSelectedText, &c.button,     &c.buttonText,    &c.scrollTrack,
                     &c.scrollHandle,     &c.link};
    // Adding a field without adding its name, or the other way round, stops the build here, though
    // the order of the two lists must still be kept alike by hand.
    static_assert(std::size(all) == kSkinColourNames.size());
    return *all[index];
}

const QColor& SkinColour(const SkinColours& colours, std::size_t index) {
    // Reuses the non-const table; the reference handed back is const, so nothing is written
    // through it.
    return SkinColour(const_cast<SkinColours&>(colours), index);
}

SkinColours BuiltInSkinColours(int style) {
    // WinXP shares the default label, so any style not listed, style 0 included, gets the same
    // set; CurrentSkinColours relies on that when no theme file has been read.
    switch (style) {
    case MacOS: // platinum with aqua selection
        // Each list has 22 entries, six per row and four in the last, taken in field order: the
        // first is window, the second windowText, the last link.
        return Colours({"#E8E8E8", "#000000", "#FDFDFD", "#D2D2D2", "#1A1A1A", "#A0A0A0",
                        "#FFFFFF", "#EDF3FE", "#000000", "#3875D7", "#FFFFFF", "#DCDCDC",
                        "#333333", "#F6F6F6", "#000000", "#3875D7", "#FFFFFF", "#FAFAFA",
                        "#000000", "#E4E4E4", "#7FA8E8", "#0645AD"});
    case DeepBlue: // dark navy
        return Colours({"#1B2A4A", "#E6ECF7", "#2E4A7D", "#16264A", "#FFFFFF", "#3D5A8F",
                        "#0F1B33", "#142443", "#DCE6F7", "#4A7BD0", "#FFFFFF", "#112040",
                        "#BFD0EE", "#1E3158", "#E6ECF7", "#5B8BE0", "#FFFFFF", "#2A4474",
                        "#FFFFFF", "#15264A", "#4F76B8", "#8EC3FF"});
    case Protein: // warm stone with orange accents
        return Colours({"#D9D4CC", "#2B2520", "#E9E4DB", "#BDB3A4", "#2B2520", "#8E8474",
                        "#FBF8F3", "#F1EBE1", "#2B2520", "#D9742B", "#FFFFFF", "#C9C1B4",
                        "#2B2520", "#F4EFE7", "#2B2520", "#E08A3C", "#FFFFFF", "#E7E0D5",
                        "#2B2520", "#CFC7BA", "#B07A4A", "#A04A10"});
    case BlueGlass: // pale sky glass
        return Colours({"#DCEBF8", "#0E2A47", "#F4FAFF", "#A9CFF0", "#0E2A47", "#7FB0DC",
                        "#F7FBFF", "#E6F2FC", "#0E2A47", "#6FB4EC", "#0A1F35", "#BFDDF5",
                        "#0E2A47", "#EEF6FE", "#0E2A47", "#8CC6F2", "#0A1F35", "#E3F0FB",
                        "#0E2A47", "#D2E6F7", "#74AEE0", "#0B5CAD"});
    case WinXP: // beige with royal blue
    default:
        return Colours({"#ECE9D8", "#000000", "#FFFFFF", "#D8D2BD", "#000000", "#7F9DB9",
                        "#FFFFFF", "#F7F5EE", "#000000", "#316AC5", "#FFFFFF", "#E4E0CD",
                        "#000000", "#FFFFFF", "#000000", "#316AC5", "#FFFFFF", "#F4F3EE",
                        "#000000", "#F3F1E6", "#B9CDFB", "#0000FF"});
    }
}

QString SkinStyleSheet(const SkinColours& colours) {
    // fromLatin1 suits the template, which is plain ASCII.
    QString sheet = QString::fromLatin1(kTemplate);
    for (std::size_t i = 0; i < kSkinColourNames.size(); ++i) {
        // With the braces a placeholder matches only whole names: {Window} does not match inside
        // {WindowText}, and the rule braces of the template, followed by a space, never match at
        // all.
        const QString placeholder =
            '{' + QString::fromLatin1(kSkinColourNames[i].data(), kSkinColourNames[i].size()) + '}';
        // QColor::name gives #rrggbb in lower case without alpha, so #ECE9D8 becomes #ece9d8 and a
        // theme colour given as #AARRGGBB loses its alpha in the sheet. A name missing from the
        // template is simply not found, and a placeholder with no matching name stays in the sheet
        // as written.
        sheet.replace(placeholder, SkinColour(colours, i).name());
    }
    return sheet;
}

} // namespace quendra
