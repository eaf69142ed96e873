// The looks of the application: a small colour set per skin, filled into one
// style-sheet template. Five colour sets are built in (styles 1 to 5); style 0
// takes its colour set from a theme file (FileTheme.h).
#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <string_view>

namespace quendra {

struct SkinColours {
    QColor window;           // window and panel background
    QColor windowText;       // labels
    QColor toolBarTop;       // tool bar gradient, top
    QColor toolBarBottom;    // tool bar gradient, bottom
    QColor toolBarText;      // tool bar captions
    QColor border;           // panel, list and grid borders
    QColor base;             // list, grid and input background
    QColor baseAlternate;    // every other grid row
    QColor baseText;         // list and grid text
    QColor selection;        // selected list entry or grid row
    QColor selectionText;    // text on the selection
    QColor statusBar;        // status bar background
    QColor statusText;       // status bar text
    QColor menu;             // pop-up menu background
    QColor menuText;         // pop-up menu text
    QColor menuSelected;     // highlighted menu entry; also the grid's title row
    QColor menuSelectedText; // text on menuSelected
    QColor button;           // push button face
    QColor buttonText;       // push button caption
    QColor scrollTrack;      // scroll and track bar groove
    QColor scrollHandle;     // scroll bar handle and track bar thumb
    QColor link;             // link labels
};

// Names of the colour set's entries, in the order above: the keys of the
// [Colors] section of a theme file and the placeholders of the template.
inline constexpr std::array<std::string_view, 22> kSkinColourNames = {
    "Window",     "WindowText",    "ToolBarTop",   "ToolBarBottom", "ToolBarText",      "Border",
    "Base",       "BaseAlternate", "BaseText",     "Selection",     "SelectionText",    "StatusBar",
    "StatusText", "Menu",          "MenuText",     "MenuSelected",  "MenuSelectedText", "Button",
    "ButtonText", "ScrollTrack",   "ScrollHandle", "Link"};

QColor& SkinColour(SkinColours& colours, std::size_t index);
const QColor& SkinColour(const SkinColours& colours, std::size_t index);

// Built-in colour sets of styles 1 ("Mac OS") to 5 ("Blue Glass"); any other
// number gives the default style 2 ("Win XP").
SkinColours BuiltInSkinColours(int style);

// The application style sheet for a colour set.
QString SkinStyleSheet(const SkinColours& colours);

} // namespace quendra
