// Where a pop-up menu's items lie (columns at breaks, and balanced columns for what is taller than
// the screen) and where its window goes (below the point, at an item, beside a submenu's item,
// always within the work area less a margin).
#include "platform/gui/menuLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// One letter per entry: "i" an item, "-" a separator, "|" an item that starts a column.
std::vector<MenuEntry> entriesOf(const std::string& kinds) {
    std::vector<MenuEntry> entries;
    for (char kind : kinds)
        entries.push_back({10.0, kind == '-', kind == '|'});
    return entries;
}

TEST(MenuLayout, ItemsFallIntoColumns) {
    const MenuMetrics m; // items 20 high, separators 9, a border of 1, items 10 + 46 wide
    struct Case {
        const char* kinds;
        double maxHeight;
        std::vector<CPoint> topLefts;
        double width, height;
    } const cases[] = {
        {"ii-i", 1000, {{1, 1}, {1, 21}, {1, 41}, {1, 50}}, 58, 71},
        {"ii|i", 1000, {{1, 1}, {1, 21}, {57, 1}, {57, 21}}, 114, 42},
        // Two items fit above 42 units: the third starts a column.
        {"iiii", 42, {{1, 1}, {1, 21}, {57, 1}, {57, 21}}, 114, 42},
        // It breaks the column as well: still one new column.
        {"ii|i", 42, {{1, 1}, {1, 21}, {57, 1}, {57, 21}}, 114, 42},
        // An item taller than the monitor still gets a column of its own.
        {"ii", 10, {{1, 1}, {57, 1}}, 114, 22},
    };
    for (const auto& c : cases) {
        const MenuLayout layout = layoutMenu(entriesOf(c.kinds), m, c.maxHeight);
        ASSERT_EQ(layout.items.size(), c.topLefts.size()) << c.kinds;
        for (std::size_t i = 0; i < c.topLefts.size(); ++i) {
            EXPECT_EQ(layout.items[i].getTopLeft(), c.topLefts[i]) << c.kinds << " item " << i;
            EXPECT_EQ(layout.items[i].getWidth(), 56) << c.kinds << " item " << i;
        }
        EXPECT_EQ(layout.width, c.width) << c.kinds;
        EXPECT_EQ(layout.height, c.height) << c.kinds;
    }
}

// How many entries each column holds, left to right.
std::vector<int> columnLengths(const MenuLayout& layout) {
    std::vector<int> lengths;
    double left = -1;
    for (const CRect& item : layout.items) {
        if (item.left != left) lengths.push_back(0);
        left = item.left;
        ++lengths.back();
    }
    return lengths;
}

TEST(MenuLayout, TallMenusSplitEvenlyIntoTheFewestColumnsThatFit) {
    const MenuMetrics m;
    struct Case {
        const char* kinds;
        double maxHeight;
        std::vector<int> lengths;
    } const cases[] = {
        // Four items fit in a column of 82 units: ten take three columns, not 4 + 4 + 2.
        {"iiiiiiiiii", 82, {4, 3, 3}},
        {"iiiiiiiiii", 1000, {10}},
        {"iiiiiiiiii", 102, {5, 5}},
        // Separators count as entries and by their own height; a group that does not fit whole
        // beside the others is split as evenly as the entries.
        {"iii-iii-iii", 120, {6, 5}},
        // Columns start at the nearest group where they still fit: the even split 6 + 5 would tear
        // the middle group.
        {"iii-iiiii-ii", 160, {4, 8}},
        // The even split ends a column on a separator: the next group starts the next column.
        {"ii-iiii-iiiii", 182, {8, 5}},
        // Not further than half a column from the even split.
        {"i-iiiiiiiiii", 142, {6, 6}},
        // Breaks are kept ("|" is an item that starts a column); only a run too tall is split.
        {"iii|iiiiiii", 82, {3, 4, 4}},
        {"iiiiiii|iii", 82, {4, 3, 4}},
    };
    for (const auto& c : cases) {
        const MenuLayout layout = layoutMenu(entriesOf(c.kinds), m, c.maxHeight);
        EXPECT_EQ(columnLengths(layout), c.lengths) << c.kinds << " in " << c.maxHeight;
        EXPECT_LE(layout.height, c.maxHeight) << c.kinds;
        // In order: down each column, then on at the next column's top.
        for (std::size_t i = 1; i < layout.items.size(); ++i) {
            const CRect& before = layout.items[i - 1];
            const CRect& item = layout.items[i];
            EXPECT_TRUE((item.left == before.left && item.top == before.bottom) ||
                        (item.left == before.right && item.top == m.border))
                << c.kinds << " entry " << i;
        }
    }
}

TEST(MenuLayout, MenusKeepAMarginInsideTheWorkArea) {
    const CRect monitor(1920, 0, 3840, 1080);
    // No work area, or one that does not meet the monitor: the monitor less the margin.
    EXPECT_EQ(menuArea(monitor, nullptr), CRect(1928, 8, 3832, 1072));
    const CRect elsewhere(0, 0, 1920, 1080);
    EXPECT_EQ(menuArea(monitor, &elsewhere), CRect(1928, 8, 3832, 1072));
    // A panel along the top of the desktop.
    const CRect work(0, 32, 3840, 1080);
    EXPECT_EQ(menuArea(monitor, &work), CRect(1928, 40, 3832, 1072));
    EXPECT_EQ(menuArea(monitor, &work, 0), CRect(1920, 32, 3840, 1080));
    // A tiny screen keeps most of itself.
    EXPECT_EQ(menuArea(CRect(0, 0, 20, 20), nullptr), CRect(5, 5, 15, 15));
    // A menu opened at the bottom right ends inside the area.
    const CRect area = menuArea(monitor, &work);
    EXPECT_EQ(placeMenu(CPoint(3830, 1070), nullptr, CPoint(100, 200), area), CPoint(3732, 872));
}

TEST(MenuLayout, ColumnTakesItsWidestTitle) {
    std::vector<MenuEntry> entries = entriesOf("ii");
    entries[1].titleWidth = 100;
    const MenuLayout layout = layoutMenu(entries, MenuMetrics(), 1000);
    EXPECT_EQ(layout.items[0].getWidth(), 146);
    EXPECT_EQ(layout.width, 148);
}

// "Olive\t9": the text after a tab is a shortcut, laid out in a column of its own right of the
// column's widest title, never drawn as a character of the title.
TEST(MenuLayout, ATabPutsTheShortcutInARightHandColumn) {
    struct Split {
        const char* text;
        const char* title;
        const char* shortcut;
    } const splits[] = {
        {"Olive\t9", "Olive", "9"},
        {"Gray  \t&1", "Gray", "&1"},
        {"Reset colors", "Reset colors", ""},
        {"a\tb\tc", "a", "b\tc"},
        {"\t9", "", "9"},
        {"OFF\t", "OFF", ""},
    };
    for (const Split& c : splits) {
        const MenuTitle split = splitMenuTitle(c.text);
        EXPECT_EQ(split.title, c.title) << c.text;
        EXPECT_EQ(split.shortcut, c.shortcut) << c.text;
    }

    // Two columns: titles 30 and 50 wide with shortcuts 8 and 12 and an item without one, then a
    // column of its own whose item has no shortcut.
    std::vector<MenuEntry> entries = entriesOf("ii-i|i");
    entries[0].titleWidth = 30;
    entries[0].shortcutWidth = 8;
    entries[1].titleWidth = 50;
    entries[1].shortcutWidth = 12;
    entries[3].titleWidth = 20;
    entries[4].titleWidth = 40;
    const MenuMetrics m;
    const MenuLayout layout = layoutMenu(entries, m, 1000);
    ASSERT_EQ(layout.shortcutLeft.size(), entries.size());
    const double shortcuts = m.border + m.textLeft + 50 + m.shortcutGap;
    for (int i : {0, 1, 2, 3}) {
        EXPECT_EQ(layout.shortcutLeft[i], shortcuts) << "item " << i;
        EXPECT_EQ(layout.items[i].right, shortcuts + 12 + m.textRight) << "item " << i;
    }
    EXPECT_EQ(layout.items[4].getWidth(), m.textLeft + 40 + m.textRight) << "a column without shortcuts";
}

TEST(MenuLayout, MenusStayOnTheMonitor) {
    const CRect monitor(0, 0, 1920, 1080);
    const CPoint size(80, 100);
    const CRect item(1, 41, 81, 61);
    struct Case {
        CPoint at;
        const CRect* itemAtPoint;
        CPoint topLeft;
    } const cases[] = {
        {{100, 50}, nullptr, {100, 55}},    {{1900, 50}, nullptr, {1840, 55}},
        {{100, 1050}, nullptr, {100, 980}}, {{-20, -40}, nullptr, {0, 0}},
        {{100, 50}, &item, {99, 9}},        {{100, 20}, &item, {99, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeMenu(c.at, c.itemAtPoint, size, monitor), c.topLeft) << c.at.x << "," << c.at.y;

    // A submenu opens to the right of its item, its first item level with it, or to the left.
    EXPECT_EQ(placeSubmenu(CRect(100, 40, 180, 60), 1, CPoint(80, 60), monitor), CPoint(180, 39));
    EXPECT_EQ(placeSubmenu(CRect(1850, 40, 1910, 60), 1, CPoint(80, 60), monitor), CPoint(1770, 39));
    EXPECT_EQ(placeSubmenu(CRect(100, 1060, 180, 1080), 1, CPoint(80, 60), monitor), CPoint(180, 1020));
}

} // namespace
