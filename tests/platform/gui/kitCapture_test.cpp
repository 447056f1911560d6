// After a press, the view that took it gets the moves and the release; a drag that ends without
// its release ends with one cancel. Also double clicks, reference counts across containers, what
// an idle redraws, and zoomed coordinates.
#include "platform/gui/CBitmap.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VSTGUI;

namespace {

// The pressed view keeps the mouse: a move and a release far outside it still reach it, and the
// other view gets nothing.
TEST(KitCapture, PressedViewGetsMovesAndReleaseOutsideIt) {
    tGuiFrame gui;
    auto* knob = gui.add(new tProbeView(CRect(10, 10, 50, 50)));
    auto* other = gui.add(new tProbeView(CRect(100, 50, 200, 100)));

    EXPECT_EQ(gui.down(CPoint(20, 20)), kMouseEventHandled);
    gui.move(CPoint(150, 80));
    EXPECT_EQ(knob->log.lastPoint, CPoint(150, 80));
    gui.up(CPoint(160, 90));
    EXPECT_EQ(knob->log.moves, 1);
    EXPECT_EQ(knob->log.ups, 1);
    EXPECT_EQ(knob->log.cancels, 0);
    EXPECT_EQ(other->log.moves + other->log.ups + other->log.downs, 0);

    // With no press in progress, moves and releases reach nobody.
    gui.move(CPoint(20, 20));
    gui.up(CPoint(20, 20));
    EXPECT_EQ(knob->log.moves, 1);
    EXPECT_EQ(knob->log.ups, 1);
}

// A named way to break off a drag before its release.
struct CancelCase {
    const char* name;
    std::function<void(tRecordingGUIEditor&)> interrupt;
};

// Every interruption must cancel the drag exactly once and close its edit, so editDepth goes from
// 1 to 0.
TEST(KitCapture, DragWithoutReleaseEndsInOneCancelTable) {
    const CancelCase cases[] = {
        {"frame closes", [](tRecordingGUIEditor& editor) { editor.close(); }},
        {"grab lost", [](tRecordingGUIEditor& editor) { editor.getFrame()->platformOnMouseCancel(); }},
        {"next press comes first",
         [](tRecordingGUIEditor& editor) {
             // A second press at another place and a later time, with no release before it.
             editor.getFrame()->platformOnMouseDown(CPoint(150, 80), kLButton, 9000);
         }},
        {"control leaves its container",
         [](tRecordingGUIEditor& editor) { editor.getFrame()->removeAll(true); }},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        tNullPlatformScope platform;
        tRecordingGUIEditor editor(nullptr, 200, 100);
        tDragControl* control = nullptr;
        editor.buildViews = [&](CFrame& frame) {
            // The test keeps its own reference, to read the control after the frame let go.
            control = new tDragControl(CRect(10, 10, 50, 50), nullptr, 7);
            frame.addView(control);
        };
        int parent = 0;
        ASSERT_TRUE(editor.open(&parent));
        editor.getFrame()->platformOnMouseDown(CPoint(20, 20), kLButton, 1000);
        ASSERT_EQ(editor.editDepth, 1);
        c.interrupt(editor);
        EXPECT_EQ(control->cancels, 1);
        EXPECT_EQ(editor.editDepth, 0);
        // A late release, where the frame still exists, must not end the edit a second time: ends
        // stays 1.
        if (editor.getFrame()) editor.getFrame()->platformOnMouseUp(CPoint(20, 20), kLButton);
        EXPECT_EQ(editor.ends, 1);
        editor.close();
        // Drops the reference the test kept once the frame has let go.
        control->forget();
    }
}

// The delay and distance of the second press, its button, and whether it should count as a double
// click.
struct DoubleClickCase {
    const char* name;
    uint32_t afterMs;
    double dx;
    int32_t secondButton;
    bool isDouble;
};

// In these cases a second left press within 300 ms and 2 px is a double click. A press after 500
// ms, 6 px away, or with the right button is not.
TEST(KitCapture, DoubleClickNeedsSameButtonSoonAndCloseTable) {
    const DoubleClickCase cases[] = {
        {"300 ms, 2 px", 300, 2, kLButton, true},
        {"500 ms", 500, 0, kLButton, false},
        {"6 px", 100, 6, kLButton, false},
        {"other button", 100, 0, kRButton, false},
    };
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        auto* view = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
        // The first press of a pair is never a double click.
        gui.downAt(CPoint(50, 50), kLButton, 5000);
        gui.up(CPoint(50, 50));
        EXPECT_FALSE(CButtonState(view->log.lastButtons).isDoubleClick());
        gui.downAt(CPoint(50 + c.dx, 50), c.secondButton, 5000 + c.afterMs);
        EXPECT_EQ(CButtonState(view->log.lastButtons).isDoubleClick(), c.isDouble);
        gui.up(CPoint(50, 50), c.secondButton);
    }
}

// Shift and Command from the platform become kShift and kApple, with no Control or Alt. The zoom
// modifier is kShift.
TEST(KitCapture, ModifiersComeFromThePlatformState) {
    tGuiFrame gui;
    auto* view = gui.add(new tProbeView(CRect(0, 0, 200, 100)));
    gui.setModifiers(kOsModifierShift | kOsModifierCommand);
    gui.down(CPoint(5, 5));
    EXPECT_EQ(view->log.lastButtons & (kShift | kApple | kControl | kAlt), kShift | kApple);
    EXPECT_EQ(CControl::kZoomModifier, kShift);
}

// Adds one to the caller's counter when destroyed, so the test can see it freed exactly once.
class tCountedView : public CView {
public:
    explicit tCountedView(int& destroyed) : CView(CRect(0, 0, 10, 10)), destroyed(destroyed) {}
    ~tCountedView() override { ++destroyed; }
    int& destroyed;
};

// After the test's forget, each container holds one of the view's references, 3 in all. Its parent
// stays the first container, a.
TEST(KitCapture, ViewInThreeContainersIsFreedOnceAttachedThroughOne) {
    int destroyed = 0;
    {
        tGuiFrame gui;
        auto* a = gui.add(new CViewContainer(CRect(0, 0, 50, 50)));
        auto* b = new CViewContainer(CRect(50, 0, 100, 50));
        auto* c = new CViewContainer(CRect(100, 0, 150, 50));
        auto* view = new tCountedView(destroyed);
        a->addView(view);
        b->addView(view);
        c->addView(view);
        view->forget();
        EXPECT_EQ(view->getNbReference(), 3);
        EXPECT_EQ(view->getParentView(), a);

        // Removing a with true releases a, which drops its reference to the view and detaches it.
        gui.frame().removeView(a, true); // a goes, and gives back its reference
        EXPECT_EQ(view->getNbReference(), 2);
        EXPECT_FALSE(view->isAttached());
        // Attaching b makes b the view's parent and reaches the frame.
        gui.frame().addView(b);
        b->forget();
        EXPECT_EQ(view->getParentView(), b);
        EXPECT_EQ(view->getFrame(), &gui.frame());
        // removeAll(false) releases no children, so c's reference stays until the test drops it.
        c->removeAll(false);
        c->forget();
        EXPECT_EQ(view->getNbReference(), 2); // c gave back nothing
        view->forget();                       // ... so the test gives back c's reference
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(view->getParentView(), b);
    }
    EXPECT_EQ(destroyed, 1);
}

// The first idle draws everything, then the log is cleared and the count of shown areas is kept as
// a baseline.
TEST(KitCapture, SetValueThenIdleRedrawsOnlyThatControl) {
    tGuiFrame gui;
    gui.add(new tFillView(CRect(0, 0, 200, 100), CRect(0, 0, 200, 100), CColor{0, 0, 80, 255}));
    auto* control = gui.add(new tDragControl(CRect(40, 20, 80, 60)));
    gui.idle();
    gui.platform().clearDrawLog();
    const std::size_t shown = gui.view().invalidated().size();

    gui.idle(); // nothing changed: nothing drawn
    EXPECT_TRUE(gui.drawLog().empty());
    EXPECT_EQ(gui.view().invalidated().size(), shown);

    control->setValue(1.0f);
    gui.idle();
    ASSERT_EQ(gui.view().invalidated().size(), shown + 1);
    // The OS rect is x, y, width and height: CRect(40, 20, 80, 60) becomes {40, 20, 40, 40}.
    EXPECT_EQ(gui.view().invalidated().back(), (OsRect{40, 20, 40, 40}));
    ASSERT_FALSE(gui.drawLog().empty());
    EXPECT_EQ(gui.drawLog().front().operation, "clip");
    EXPECT_EQ(gui.drawLog().front().rect, CRect(40, 20, 80, 60));
    // Every drawing step is clipped to the control. The pixel checks show the control filled white
    // while the blue background beside it stays.
    for (const CDrawRecord& record : gui.drawLog())
        EXPECT_TRUE(record.clip == CRect(40, 20, 80, 60)) << record.operation;
    EXPECT_EQ(gui.pixel(CPoint(60, 40)), kWhiteCColor);
    EXPECT_EQ(gui.pixel(CPoint(20, 40)), (CColor{0, 0, 80, 255}));
    EXPECT_FALSE(control->isDirty());
}

// At a zoom of 1.5, the device point (150, 75) reaches the view as (100, 50). The mouse location
// stays in device units, and the window and back buffer are 200×100 × 1.5 = 300×150.
TEST(KitCapture, ZoomedFrameGivesViewsUnzoomedPoints) {
    tGuiFrame gui(200, 100, 1.5);
    auto* view = gui.add(new tProbeView(CRect(90, 40, 110, 60)));
    gui.frame().platformOnMouseDown(CPoint(150, 75), kLButton, 1000);
    EXPECT_EQ(view->log.lastPoint, CPoint(100, 50));
    CPoint device;
    ASSERT_TRUE(gui.frame().getCurrentMouseLocation(device));
    EXPECT_EQ(device, CPoint(150, 75));
    EXPECT_EQ(gui.view().frame(), (OsRect{0, 0, 300, 150}));
    EXPECT_EQ(gui.frame().platformBackBuffer()->getSize(), CPoint(300, 150));
}

// A hook answer of -1 lets the key pass to the focus view, which then answers 1. An answer of 1
// keeps it from the view. With no focus view the hook's -1 is the result.
TEST(KitCapture, KeysGoToTheHookThenToTheFocusView) {
    struct Hook : IKeyboardHook {
        int32_t answer = -1;
        int calls = 0;
        int32_t onKeyDown(const VstKeyCode&, CFrame*) override { return ++calls, answer; }
        int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return answer; }
    } hook;
    struct Focus : CView {
        Focus() : CView(CRect(0, 0, 10, 10)) {}
        int keys = 0;
        int lost = 0;
        int32_t onKeyDown(VstKeyCode&) override { return ++keys, 1; }
        void looseFocus() override { ++lost; }
    };
    tGuiFrame gui;
    auto* focus = gui.add(new Focus);
    gui.frame().setKeyboardHook(&hook);
    EXPECT_EQ(gui.keyDown(VstKeyCode{}), -1); // no focus view
    gui.frame().setFocusView(focus);
    EXPECT_EQ(gui.keyDown(VstKeyCode{}), 1);
    EXPECT_EQ(focus->keys, 1);
    hook.answer = 1;
    EXPECT_EQ(gui.keyDown(VstKeyCode{}), 1);
    EXPECT_EQ(focus->keys, 1);
    // Removing without release keeps the test's reference, so the test drops it at the end.
    gui.frame().removeView(focus, false); // leaving the tree takes the focus away
    EXPECT_EQ(gui.frame().getFocusView(), nullptr);
    EXPECT_EQ(focus->lost, 1);
    focus->forget();
}

} // namespace
