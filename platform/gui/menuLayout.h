// Where a pop-up menu's items lie and where its window goes: plain arithmetic, apart from the
// drawing, so that it can be checked without a display.
//
// Item rectangles are in the menu's unzoomed units, origin at the window's top left; the window
// shows them at the owner frame's zoom. Screen positions are in device pixels.
#pragma once

#include "platform/gui/guiTypes.h"

#include <string>
#include <vector>

namespace VSTGUI {

// Sizes of a menu in units.
struct MenuMetrics {
    double itemHeight = 20.0;
    double separatorHeight = 9.0;
    double textLeft = 22.0;  // from an item's left to its title: room for the tick
    double textRight = 24.0; // from the title's end to the item's right: room for a submenu's arrow
    double border = 1.0;
    double fontSize = 12.0;
    double shortcutGap = 24.0; // between a column's widest title and its shortcuts
};

// The gap between the point a menu is opened at and its top left when it opens below the point,
// in device pixels.
inline constexpr double kMenuBelowPoint = 5.0;
// The gap a menu keeps from every edge of the screen's work area, in device pixels.
inline constexpr double kMenuScreenMargin = 8.0;

// The colours every pop-up menu of the kit draws in, whatever the skin: dark text on a light
// ground, the item under the pointer in white on blue. Named here, apart from the drawing, so
// that the editor's legibility check reads the same values the menus use.
struct MenuColors {
    CColor back;
    CColor border;
    CColor text;
    CColor disabledText;
    CColor hot;
    CColor hotText;
    CColor separator;
};
// The greyed text reaches 3 : 1 against the ground, the others 4.5 : 1.
inline constexpr MenuColors kMenuColors = {
    .back = {242, 242, 242, 255},
    .border = {140, 140, 140, 255},
    .text = {20, 20, 20, 255},
    .disabledText = {118, 118, 118, 255},
    .hot = {56, 104, 196, 255},
    .hotText = {255, 255, 255, 255},
    .separator = {200, 200, 200, 255},
};

struct MenuEntry {
    double titleWidth = 0.0; // units
    bool separator = false;
    bool columnBreak = false;
    // The width of the text after the title's tab (a shortcut), 0 without one.
    double shortcutWidth = 0.0;
};

// An item's title up to its first tab, and what follows it: the shortcut a menu shows in a
// column of its own at the right.
struct MenuTitle {
    std::string title;
    std::string shortcut;
};
MenuTitle splitMenuTitle(const std::string& text);

struct MenuLayout {
    std::vector<CRect> items; // one per entry
    // One per entry: where its shortcut starts (units), the same for every item of a column so
    // that the shortcuts line up after the column's widest title.
    std::vector<double> shortcutLeft;
    double width = 0.0;
    double height = 0.0;
};

// Entries top to bottom in columns, in their order. A new column starts at an entry with a column
// break; the entries from one break to the next that are taller than maxHeight (units, borders
// included) go into the fewest columns that each fit it with the entries split evenly (the first
// columns hold one entry more where they do not divide), so that neighbouring values stay
// together; a column then starts instead at the nearest group (the entry after a separator) within
// half a column when every column still fits, so that a group is not torn apart. An entry taller
// than maxHeight by itself gets a column of its own. Every item of a column is as wide as the
// column's widest. A column whose items have shortcuts widens by the gap and its widest shortcut.
MenuLayout layoutMenu(const std::vector<MenuEntry>& entries, const MenuMetrics& metrics, double maxHeight);

// Where menus may lie on a monitor (device pixels): its part inside the desktop's work area (the
// whole monitor without one, or when they do not meet), less the margin on every side.
CRect menuArea(const CRect& monitor, const CRect* workArea, double margin = kMenuScreenMargin);

// The top left of a menu of this size (device pixels) opened at the point: 5 pixels below it, or,
// given the rectangle of the item to open at (in the window's device pixels), with that item's top
// left at the point. Kept inside the monitor (or the menu area) as far as it fits.
CPoint placeMenu(const CPoint& at, const CRect* itemAtPoint, const CPoint& size, const CRect& monitor);

// The top left of a submenu of this size beside its item (the item's rectangle on the screen):
// to the right, or to the left where the right has no room; its first item level with the item.
CPoint placeSubmenu(const CRect& item, double border, const CPoint& size, const CRect& monitor);

} // namespace VSTGUI
