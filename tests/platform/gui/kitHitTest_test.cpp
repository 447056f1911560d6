// Which view a click reaches: topmost first, over visible, mouse-enabled views only, and on
// below when a view or a container has no use for it.
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace VSTGUI;

namespace {

using tViews = std::map<std::string, tProbeView*>;

// build adds the views for a case to the frame and records each probe view under a name; taker is
// the name expected to get the click.
struct HitCase {
    const char* name;
    std::function<void(tGuiFrame&, tViews&)> build;
    int32_t buttons;
    const char* taker; // "" when nothing takes the click
};

// Each case gets a fresh frame and a click at (25,25). A panel at (10,10) moves child rectangles
// by (10,10), so a child at (5,5)-(40,40) covers frame points (15,15)-(50,50).
TEST(KitHitTest, ClickReachesTheRightViewTable) {
    const HitCase cases[] = {
        {"lamp without mouse over a pad",
         [](tGuiFrame& gui, tViews& v) {
             v["pad"] = gui.add(new tProbeView(CRect(10, 10, 60, 60)));
             v["lamp"] = gui.add(new tProbeView(CRect(20, 20, 30, 30)));
             v["lamp"]->setMouseEnabled(false);
         },
         kLButton, "pad"},
        {"invisible view over a pad",
         [](tGuiFrame& gui, tViews& v) {
             v["pad"] = gui.add(new tProbeView(CRect(10, 10, 60, 60)));
             v["hidden"] = gui.add(new tProbeView(CRect(0, 0, 100, 100)));
             v["hidden"]->setVisible(false);
         },
         kLButton, "pad"},
        {"panel answering not handled over the whole-window area",
         [](tGuiFrame& gui, tViews& v) {
             v["area"] = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
             auto* panel = gui.add(new CViewContainer(CRect(10, 10, 110, 90)));
             // The knob covers the click but answers not handled, so the click goes on to the area
             // below, here with the right button.
             v["knob"] = gui.add(new tProbeView(CRect(5, 5, 40, 40), kMouseEventNotHandled), panel);
         },
         kRButton, "area"},
        {"container without a taker",
         [](tGuiFrame& gui, tViews& v) {
             auto* panel = gui.add(new CViewContainer(CRect(10, 10, 110, 90)));
             // In the frame, this view covers (70,70)-(100,90), so the click lands on the panel
             // where no child takes it, and nothing below does either.
             v["elsewhere"] = gui.add(new tProbeView(CRect(60, 60, 90, 80)), panel);
         },
         kLButton, ""},
        {"view in a nested container, above a view below",
         [](tGuiFrame& gui, tViews& v) {
             v["below"] = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
             auto* panel = gui.add(new CViewContainer(CRect(10, 10, 110, 90)));
             v["inner"] = gui.add(new tProbeView(CRect(5, 5, 40, 40)), panel);
         },
         kLButton, "inner"},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        tViews views;
        c.build(gui, views);
        const CMouseEventResult result = gui.down(CPoint(25, 25), c.buttons);
        gui.up(CPoint(25, 25), c.buttons);
        // The down is reported not handled exactly when no taker is expected.
        EXPECT_EQ(result == kMouseEventNotHandled, std::string(c.taker).empty());
        for (const auto& [name, view] : views)
            EXPECT_EQ(view->log.ups, name == c.taker ? 1 : 0) << name;
        // The empty taker names no view, so this check is skipped for that case.
        if (views.count(c.taker)) {
            EXPECT_EQ(views[c.taker]->log.lastButtons & c.buttons, c.buttons);
        }
    }
}

// The panel starts at (50,20), so (65,35) is (15,15) inside it, which lies within both knob and
// lamp. The lamp was added later and sits on top, but it is not mouse-enabled, so the knob takes
// the wheel.
TEST(KitHitTest, WheelAndPointsFollowTheSameSearch) {
    tGuiFrame gui;
    auto* area = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
    auto* panel = gui.add(new CViewContainer(CRect(50, 20, 150, 80)));
    auto* knob = gui.add(new tProbeView(CRect(10, 10, 30, 30)), panel);
    auto* lamp = gui.add(new tProbeView(CRect(10, 10, 30, 30)), panel);
    lamp->setMouseEnabled(false);

    EXPECT_TRUE(gui.wheel(CPoint(65, 35), 1.0f));
    EXPECT_EQ(knob->log.wheels, 1);
    EXPECT_EQ(lamp->log.wheels, 0);
    // Points arrive in the view's parent coordinates.
    EXPECT_EQ(knob->log.lastPoint, CPoint(15, 15));
    EXPECT_TRUE(gui.wheel(CPoint(5, 5), 1.0f));
    EXPECT_EQ(area->log.wheels, 1);

    // Lookup by point sees every visible view, the lamp included.
    EXPECT_EQ(gui.frame().getViewAt(CPoint(65, 35)), panel);
    // With the second argument true, the search goes into containers and returns the topmost view
    // even when it is not mouse-enabled. Without it, the search stops at the panel.
    EXPECT_EQ(gui.frame().getViewAt(CPoint(65, 35), true), lamp);
    // (140,70) is (90,50) in the panel, outside both children, so the panel itself is returned.
    EXPECT_EQ(gui.frame().getViewAt(CPoint(140, 70), true), panel);
    EXPECT_EQ(gui.frame().getViewAt(CPoint(5, 5), true), area);
}

// A page button that takes its own panel out of the frame, as a page switch does.
class tPageButton : public CView {
public:
    tPageButton() : CView(CRect(0, 0, 20, 20)) {}
    // Removes its own parent container from the frame while its mouse-down is still being handled.
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
        CViewContainer* panel = getParentView();
        panel->getFrame()->removeView(panel, true);
        return kMouseEventHandled;
    }
};

TEST(KitHitTest, ClickThatReleasesItsOwnPanelLeavesNothingDangling) {
    tGuiFrame gui;
    auto* below = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
    auto* panel = gui.add(new CViewContainer(CRect(10, 10, 110, 90)));
    gui.add(new tPageButton, panel);
    EXPECT_EQ(gui.down(CPoint(15, 15)), kMouseEventHandled);
    // Only the view below remains in the frame once the panel has been removed.
    EXPECT_EQ(gui.frame().getNbViews(), 1);
    // The up and the idle after the removal must not reach the removed button; a second down at
    // the same point then reaches the view below.
    gui.up(CPoint(15, 15));
    gui.idle();
    EXPECT_EQ(gui.down(CPoint(15, 15)), kMouseEventHandled);
    EXPECT_EQ(below->log.downs, 1);
}

} // namespace
