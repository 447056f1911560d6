/*
 * Checks the window wrapper and the Cocoa bridge calls against an in-memory view and scripted
 * screens. It covers moving and resizing a view's frame without its subviews being rearranged,
 * redraws, the handle and the shown and created flags, and calls made after the handle is gone. It
 * also covers frames in whole pixels and which screen holds a view, with that screen's size,
 * display id and backing scale. The Screens fixture resets the screens after each test, so a
 * replaced list never reaches another test.
 */
#include "framework/platform/kavoCocoa.h"
#include "framework/platform/kavoWnd.h"
#include "platform/os/osScreens.h"
#include "platform/os/osView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void* handleOf(OsView& view) {
    // The void* handle each wrapper and bridge call receives is the view's OsView address.
    return static_cast<OsView*>(&view);
}

// Screens replaced for one test and reset afterwards, so no test sees another's screens.
class Screens : public ::testing::Test {
protected:
    void TearDown() override { osResetScreens(); }
};

OsScreen screen(OsRect frame, unsigned number, int pixelWidth, int pixelHeight,
                std::vector<OsDisplayMode> modes = {}) {
    OsScreen s;
    s.frame = frame;
    s.displayNumber = number;
    s.pixelWidth = pixelWidth;
    s.pixelHeight = pixelHeight;
    s.modes = std::move(modes);
    return s;
}

TEST(KavoWnd, MovesAndResizesTheViewFrame) {
    struct Case {
        const char* name;
        OsRect start;
        std::function<void(kavoWnd&)> call;
        OsRect frame;
    } const cases[] = {
        {"setPos keeps the size",
         {0, 0, 300, 200},
         [](kavoWnd& w) { w.setPos(10, 20); },
         {10, 20, 310 - 10, 220 - 20}},
        {"setSize keeps the origin", {0, 0, 300, 200}, [](kavoWnd& w) { w.setSize(50, 60); }, {0, 0, 50, 60}},
        {"setSize off the origin",
         {30, 40, 300, 200},
         [](kavoWnd& w) { w.setSize(50, 60); },
         {30, 40, 50, 60}},
        {"setBound sets both",
         {0, 0, 300, 200},
         [](kavoWnd& w) { w.setBound(-5, 7, 40, 30); },
         {-5, 7, 40, 30}},
    };
    for (const auto& c : cases) {
        // Both autoresizing settings must give the same frame, so the wrapper's result does not
        // depend on the view's setting.
        for (const bool autoresizing : {true, false}) {
            OsMemoryView view(c.start);
            view.setAutoresizes(autoresizing);
            kavoWnd wnd(handleOf(view));
            c.call(wnd);
            EXPECT_EQ(view.frame(), c.frame) << c.name;
            // The view must not rearrange its subviews for the change, and keeps its own setting.
            EXPECT_EQ(view.framesSetWhileAutoresizing(), 0) << c.name;
            EXPECT_EQ(view.autoresizes(), autoresizing) << c.name;
        }
    }
}

TEST(KavoWnd, UpdateMarksTheWholeFrameForRedrawing) {
    OsMemoryView view({5, 6, 300, 200});
    kavoWnd wnd(handleOf(view));
    // update invalidates the view's whole frame, origin included, exactly once.
    wnd.update();
    ASSERT_EQ(view.invalidated().size(), 1u);
    EXPECT_EQ(view.invalidated()[0], (OsRect{5, 6, 300, 200}));
}

TEST(KavoWnd, HandleAndFlags) {
    OsMemoryView view({0, 0, 300, 200});
    kavoWnd wrapped(handleOf(view));
    EXPECT_EQ(wrapped.getHandle(), handleOf(view));
    // A window wrapping an existing handle only keeps the handle and does not count as created.
    EXPECT_FALSE(wrapped.isCreated());
    wrapped.show(true);
    EXPECT_TRUE(wrapped.isShown());
    wrapped.hide();
    EXPECT_FALSE(wrapped.isShown());

    // A child built with a parent reports created and shares the parent's handle.
    kavoWnd child(&wrapped, 1, 2, 3, 4);
    EXPECT_TRUE(child.isCreated());
    EXPECT_EQ(child.getHandle(), handleOf(view));

    kavoWnd orphan;
    // create needs a parent and succeeds with one. setHandle then replaces that state, leaving the
    // window neither created nor shown.
    EXPECT_FALSE(orphan.create(nullptr, 0, 0, 10, 10));
    EXPECT_TRUE(orphan.create(&wrapped, 0, 0, 10, 10));
    orphan.show(true);
    orphan.setHandle(handleOf(view));
    EXPECT_FALSE(orphan.isCreated());
    EXPECT_FALSE(orphan.isShown());
    EXPECT_EQ(orphan.getHandle(), handleOf(view));
}

TEST(KavoWnd, EveryCallWithoutAHandleLeavesTheViewAlone) {
    OsMemoryView view({1, 2, 300, 200});
    kavoWnd wnd(handleOf(view));
    wnd.show(true);
    // destroy(false) drops the handle and both flags. Every later call finds no handle and leaves
    // the view's frame, redraw list and shown flag untouched.
    wnd.destroy(false);
    EXPECT_EQ(wnd.getHandle(), nullptr);
    EXPECT_FALSE(wnd.isShown());
    EXPECT_FALSE(wnd.isCreated());

    wnd.show(true);
    wnd.update();
    wnd.setPos(10, 20);
    wnd.setSize(50, 60);
    wnd.setBound(1, 1, 1, 1);
    wnd.center();
    wnd.front();
    wnd.setTitle("title");
    EXPECT_FALSE(wnd.isShown());
    EXPECT_EQ(view.frame(), (OsRect{1, 2, 300, 200}));
    EXPECT_TRUE(view.invalidated().empty());
}

TEST(KavoCocoaView, FrameInWholePixels) {
    OsMemoryView view({0.5, 1.7, 10.6, 20.2});
    kavoCocoaRect r{9, 9, 9, 9};
    // The edges are truncated, not the size: left 0.5 gives 0 and top 1.7 gives 1.
    kavoCocoaGetSizeNSView(handleOf(view), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 10);  // int(0 + 10.6)
    EXPECT_EQ(r.bottom, 21); // int(1 + 20.2)

    // A null view zeroes the rect. The set and invalidate calls are made with null only to show
    // they accept it.
    kavoCocoaGetSizeNSView(nullptr, &r);
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    kavoCocoaSetSizeNSView(nullptr, {1, 2, 3, 4});
    kavoCocoaInvalidNSViewRect(nullptr, {1, 2, 3, 4});
}

TEST_F(Screens, BackingScaleFromTheDisplayModes) {
    struct Case {
        const char* name;
        int pixelWidth, pixelHeight;
        std::vector<OsDisplayMode> modes;
        float scale;
    } const cases[] = {
        {"a larger safe mode doubles", 1440, 900, {{1440, 900, true, true}, {2880, 1800, true, true}}, 2.0f},
        {"the mode with most pixels wins",
         1440,
         900,
         {{2880, 1800, true, true}, {2560, 1600, true, true}, {1440, 900, true, true}},
         2.0f},
        {"only smaller modes", 1920, 1080, {{1280, 720, true, true}, {1024, 768, true, true}}, 1.0f},
        {"a larger invalid mode is ignored", 1440, 900, {{2880, 1800, false, true}}, 1.0f},
        {"a larger unsafe mode is ignored", 1440, 900, {{2880, 1800, true, false}}, 1.0f},
        {"no modes", 1440, 900, {}, 1.0f},
        {"a current width of 0", 0, 0, {{2880, 1800, true, true}}, 1.0f},
    };
    OsMemoryView view({100, 100, 300, 200});
    kavoWnd wnd(handleOf(view));
    // One view and one wrapper serve every case, and only the single screen under them changes.
    for (const auto& c : cases) {
        osSetScreens({screen({0, 0, 1440, 900}, 1, c.pixelWidth, c.pixelHeight, c.modes)});
        // The scale is taken from the largest valid, safe mode when it is larger than the current
        // pixels, else it is 1. For example, 2880 by 1800 over 1440 by 900 gives 2, and a current
        // width of 0 also gives 1.
        EXPECT_FLOAT_EQ(wnd.getMonitorScale(), c.scale) << c.name;
    }
}

TEST_F(Screens, TheScreenOverlappingTheViewMostHoldsIt) {
    osSetScreens({screen({0, 0, 1920, 1080}, 7, 1920, 1080), screen({1920, 0, 2560, 1440}, 9, 5120, 2880)});
    struct Case {
        const char* name;
        OsRect frame;
        double parentX;
        unsigned display;
        int width, height;
    } const cases[] = {
        {"wholly on the first", {100, 100, 300, 200}, 0, 7, 1920, 1080},
        {"mostly on the second", {1800, 100, 300, 200}, 0, 9, 5120, 2880},
        {"moved there by its parent", {100, 100, 300, 200}, 1920, 9, 5120, 2880},
        {"mostly on the first", {1700, 100, 300, 200}, 0, 7, 1920, 1080},
        // On no screen: no display, but the size comes from the main screen.
        {"on no screen", {-1000, -1000, 300, 200}, 0, 0, 1920, 1080},
    };
    for (const auto& c : cases) {
        // The frame is relative to a parent at parentX. Overlap decides the screen: at x 1800, 120
        // points lie on the first screen and 180 on the second, so the second wins.
        OsMemoryView view(c.frame, c.parentX, 0);
        void* screenOfView = kavoCocoaGetNSScreenOfWindow(handleOf(view));
        // A view on no screen gets a null screen and display 0 from either lookup.
        EXPECT_EQ(screenOfView == nullptr, c.display == 0) << c.name;
        EXPECT_EQ(kavoCocoaGetDisplayID(nullptr, handleOf(view)), c.display) << c.name;
        if (screenOfView) {
            EXPECT_EQ(kavoCocoaGetDisplayID(screenOfView, nullptr), c.display) << c.name;
        }
        int width = -1, height = -1, x = -1, y = -1;
        // The temporary wrapper fills width and height from the screen's pixel size, 5120 by 2880
        // on the second screen, and leaves x and y untouched at -1.
        kavoWnd(handleOf(view)).getMonitorSize(&width, &height, &x, &y);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(x, -1) << c.name;
        EXPECT_EQ(y, -1) << c.name;
    }
    EXPECT_EQ(kavoCocoaGetNSScreenOfWindow(nullptr), nullptr);
    EXPECT_EQ(kavoCocoaGetDisplayID(nullptr, nullptr), 0u);
}

TEST_F(Screens, DefaultAndMissingScreens) {
    OsMemoryView view({100, 100, 300, 200});
    kavoWnd wnd(handleOf(view));
    int width = 0, height = 0;
    // Before any screens are set, a default screen of 1920 by 1080 is in place, with scale 1 and a
    // nonzero display id.
    wnd.getMonitorSize(&width, &height, nullptr, nullptr);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_FLOAT_EQ(wnd.getMonitorScale(), 1.0f);
    EXPECT_NE(kavoCocoaGetDisplayID(nullptr, handleOf(view)), 0u);

    // An empty screen list leaves the outputs as they were, the scale falls back to 1, and center
    // does not move the view.
    osSetScreens({});
    width = height = -1;
    wnd.getMonitorSize(&width, &height, nullptr, nullptr);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_FLOAT_EQ(wnd.getMonitorScale(), 1.0f);
    wnd.center();
    EXPECT_EQ(view.frame(), (OsRect{100, 100, 300, 200}));
}

TEST_F(Screens, CenterPutsTheViewInTheMiddleOfItsScreen) {
    osSetScreens({screen({0, 0, 1920, 1080}, 1, 1920, 1080), screen({1920, 0, 1000, 800}, 2, 1000, 800)});
    OsMemoryView view({2000, 10, 300, 200});
    kavoWnd(handleOf(view)).center();
    // At x 2000 the view lies on the second screen, 1000 by 800 at x 1920. It centres at 1920 +
    // (1000 - 300) / 2 = 2270 and y (800 - 200) / 2 = 300.
    EXPECT_EQ(view.frame(), (OsRect{1920 + 350, 300, 300, 200}));
}

} // namespace
