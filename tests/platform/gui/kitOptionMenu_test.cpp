// Option menus through the menu seam: what the presenter is asked (items, columns, ticks, the
// point in the owner view's device pixels) and what a choice or a cancel does to the menu.
#include "platform/gui/COptionMenu.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"
#include "tests/support/menuPresenter.h"

#include <gtest/gtest.h>

#include <string>

using namespace VSTGUI;

namespace {

// The menu spans (100,50)-(160,70), so the harness click at (110,60) lands on it; entries are
// named "entry 0", "entry 1" and so on, in order.
COptionMenu* addMenu(tGuiFrame& gui, IControlListener* listener, int entries, int32_t style = 0) {
    auto* menu = gui.add(new COptionMenu(CRect(100, 50, 160, 70), listener, 3, nullptr, nullptr, style));
    for (int i = 0; i < entries; ++i)
        menu->addEntry(("entry " + std::to_string(i)).c_str());
    return menu;
}

TEST(KitOptionMenu, ChoiceFromColumnsSetsIndexAndReportsOnce) {
    tGuiFrame gui;
    tMenuPresenter presenter;
    tValueLog log;
    COptionMenu* menu = addMenu(gui, &log, 30);
    // At 12 per column, 30 entries become columns of 12, 12 and 6, so entries 12 and 24 carry the
    // column break.
    menu->setNbItemsPerColumn(12);
    // The answer is set before the click, so the popup that the press and release open receives
    // 14.
    presenter.choose(14);

    gui.down(CPoint(110, 60));
    gui.up(CPoint(110, 60));

    ASSERT_EQ(presenter.requests().size(), 1u);
    const OsMenuRequest request = presenter.requests().front();
    ASSERT_EQ(request.items.size(), 30u);
    int columns = 1;
    for (const OsMenuItem& item : request.items)
        columns += item.columnBreak ? 1 : 0;
    EXPECT_EQ(columns, 3);
    EXPECT_TRUE(request.items[12].columnBreak);
    EXPECT_TRUE(request.items[24].columnBreak);
    EXPECT_EQ(request.items[14].title, "entry 14");

    EXPECT_EQ(menu->getCurrentIndex(), 14);
    ASSERT_EQ(log.values.size(), 1u);
    // The value reported is the index over the last index: 14 / 29 for 30 entries.
    EXPECT_FLOAT_EQ(log.values[0], 14.0f / 29.0f);
    EXPECT_FALSE(menu->isOpen());
}

TEST(KitOptionMenu, CancelAndNoPresenterKeepTheIndexSilently) {
    tGuiFrame gui;
    tValueLog log;
    COptionMenu* menu = addMenu(gui, &log, 5);
    // With 5 entries, index 2 maps to 2 / 4 = 0.5, which the checks below expect to survive.
    menu->setCurrent(2);
    {
        // This presenter lives only inside the braces; once it is destroyed, the next popup finds
        // no presenter and returns false.
        tMenuPresenter presenter; // answers cancel
        EXPECT_FALSE(menu->popup());
        EXPECT_EQ(presenter.requests().size(), 1u);
    }
    EXPECT_FALSE(menu->popup()); // nobody shows menus
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_FLOAT_EQ(menu->getValue(), 0.5f);
    // Neither a cancel nor a missing presenter may notify the listener.
    EXPECT_TRUE(log.values.empty());
}

TEST(KitOptionMenu, AnswersThatNameNoEntryAreCancels) {
    tGuiFrame gui;
    tMenuPresenter presenter;
    tValueLog log;
    COptionMenu* menu = addMenu(gui, &log, 3);
    menu->addEntry("-");
    // 7 lies past the four entries, 3 is the "-" separator, -1 is negative, {1, 0} points into a
    // submenu that entry 1 lacks, and {} names nothing.
    const OsMenuPath answers[] = {{7}, {-1}, {3}, {1, 0}, {}};
    for (const OsMenuPath& answer : answers) {
        presenter.choosePath(answer);
        EXPECT_FALSE(menu->popup());
    }
    // Every answer was treated as a cancel, so the index stays at 0.
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    EXPECT_TRUE(log.values.empty());
}

TEST(KitOptionMenu, CheckStylesMarkTheRequest) {
    tGuiFrame gui;
    tMenuPresenter presenter;
    // A single-check menu ticks only its current entry, index 1.
    COptionMenu* single = addMenu(gui, nullptr, 4, kCheckStyle);
    single->setCurrent(1);
    single->popup();
    COptionMenu* multiple = addMenu(gui, nullptr, 4, kMultipleCheckStyle);
    presenter.choose(2);
    // The presenter keeps answering 2, so this second popup sees entry 2 ticked and toggles it off
    // again.
    multiple->popup();
    multiple->popup();
    presenter.choose(3);
    // This popup shows no ticks; choosing 3 then ticks it.
    multiple->popup();
    presenter.cancel();
    // The cancelled popup only records the state, with entry 3 still ticked.
    multiple->popup();

    const auto requests = presenter.requests();
    ASSERT_EQ(requests.size(), 5u);
    auto ticks = [](const OsMenuRequest& request) {
        std::string marks;
        for (const OsMenuItem& item : request.items)
            marks += item.ticked ? 'x' : '.';
        return marks;
    };
    EXPECT_EQ(ticks(requests[0]), ".x..");
    // Choosing toggles an entry's own tick; the others keep theirs.
    EXPECT_EQ(ticks(requests[1]), "....");
    EXPECT_EQ(ticks(requests[2]), "..x.");
    EXPECT_EQ(ticks(requests[4]), "...x");
}

TEST(KitOptionMenu, PointReachesThePresenterInDevicePixelsOfTheFrameView) {
    // At a scale of 1.5, view coordinates are multiplied by 1.5 before they reach the presenter.
    tGuiFrame gui(200, 100, 1.5);
    tMenuPresenter presenter;
    addMenu(gui, nullptr, 4);
    auto* below = gui.add(new COptionMenu(CRect(20, 10, 60, 30), nullptr, 4, nullptr, nullptr, kPopupStyle));
    below->addEntry("one");
    gui.down(CPoint(110, 60));
    gui.up(CPoint(110, 60));
    below->popup();

    const auto requests = presenter.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].owner, gui.frame().getPlatformView());
    EXPECT_NE(requests[0].owner, nullptr);
    // The point is the menu's top-left, (100, 50) × 1.5 = (150, 75), not the click point (110,
    // 60).
    EXPECT_DOUBLE_EQ(requests[0].x, 150.0);
    EXPECT_DOUBLE_EQ(requests[0].y, 75.0);
    EXPECT_EQ(requests[0].placement, OsMenuPlacement::itemAtPoint);
    // The pop-up style opens below the control.
    EXPECT_DOUBLE_EQ(requests[1].x, 30.0);
    // The control's bottom-left, (20, 30) × 1.5, gives (30, 45).
    EXPECT_DOUBLE_EQ(requests[1].y, 45.0);
    EXPECT_EQ(requests[1].placement, OsMenuPlacement::belowPoint);
}

TEST(KitOptionMenu, OneEntryMenuKeepsItsValueWhenChosen) {
    tGuiFrame gui;
    tMenuPresenter presenter;
    tValueLog log;
    COptionMenu* menu = addMenu(gui, &log, 1);
    // With one entry, index over last index would be 0 / 0; the test requires the chosen value to
    // remain the 0.3 set here.
    menu->setValue(0.3f);
    presenter.choose(0);
    EXPECT_TRUE(menu->popup());
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_FLOAT_EQ(log.values[0], 0.3f);
}

TEST(KitOptionMenu, ValueSelectsTheRoundedEntry) {
    tGuiFrame gui;
    COptionMenu* menu = addMenu(gui, nullptr, 5);
    // 0.5 × 4 = 2 selects entry 2; 0.9 × 4 = 3.6 rounds to 4; 1.2 × 4 = 4.8 still stops at the
    // last entry, 4.
    menu->setValue(0.5f);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    menu->setValue(0.9f);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    menu->setValue(1.2f);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    // Idle redraws, so the draw log should contain the current entry's title as a string.
    gui.idle();
    bool shown = false;
    for (const CDrawRecord& record : gui.drawLog())
        shown |= record.operation == "string" && record.text == "entry 4";
    EXPECT_TRUE(shown);
}

} // namespace
