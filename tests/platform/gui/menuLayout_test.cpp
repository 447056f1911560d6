// Where a pop-up menu's items lie (columns at breaks and at the monitor's bottom) and where its
// window goes (below the point, at an item, beside a submenu's item, always on the monitor).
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

TEST(MenuLayout, ColumnTakesItsWidestTitle) {
    std::vector<MenuEntry> entries = entriesOf("ii");
    entries[1].titleWidth = 100;
    const MenuLayout layout = layoutMenu(entries, MenuMetrics(), 1000);
    EXPECT_EQ(layout.items[0].getWidth(), 146);
    EXPECT_EQ(layout.width, 148);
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
