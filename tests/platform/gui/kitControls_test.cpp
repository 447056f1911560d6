// The kit's value and press controls: what a press, drag, wheel turn or key does to the value
// and its reports, and which frame of the film strip shows.
#include "platform/gui/CButtons.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CScrollView.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VSTGUI;

namespace {

// The two frame colours of twoFrames(): one pixel read at a control's centre tells whether frame 0
// (kOff) or frame 1 (kOn) was drawn.
constexpr CColor kOff{200, 0, 0, 255};
constexpr CColor kOn{0, 200, 0, 255};

// A 20 × 20 strip of two frames. The tests forget their own reference right after handing the
// strip to a control, which keeps drawing from it.
CBitmap* twoFrames() {
    return makeStrip(20, 20, 2, [](int32_t frame) { return frame ? kOn : kOff; });
}

// Frame i of a 64-frame strip has red = 4 x i, so a pixel tells the frame drawn.
CBitmap* numberedFrames() {
    // With red = 4 × frame, frames 0..63 give red 0..252, so the value fits in uint8_t; frame 32
    // gives 128. Blue stays at 50, so no frame is black.
    return makeStrip(20, 20, 64, [](int32_t frame) { return CColor{uint8_t(4 * frame), 0, 50, 255}; });
}

// Each case paints a kBelow fill under a label, then reads the label's left edge (x 10) and its
// middle (x 60). The default style puts the frame colour on the edge, kNoFrame leaves the back
// colour there, and transparency draws no back at all, so the fill below shows at both points.
TEST(KitControls, LabelBackFrameAndTransparencyTable) {
    constexpr CColor kBack{10, 20, 200, 255};
    constexpr CColor kFrame{250, 250, 0, 255};
    constexpr CColor kBelow{0, 120, 0, 255};
    struct Case {
        const char* name;
        int32_t style;
        bool transparent;
        CColor edge;
        CColor middle;
    };
    const Case cases[] = {
        {"framed", 0, false, kFrame, kBack},
        {"no frame", kNoFrame, false, kBack, kBack},
        {"transparent", kNoFrame, true, kBelow, kBelow},
    };
    for (const Case& c : cases) {
        // All cases share the same expectations, so the trace names the failing one.
        SCOPED_TRACE(c.name);
        // A fresh frame for each case, so no pixel from an earlier case remains.
        tGuiFrame gui;
        // The first rectangle places the fill view and the second is what it paints; here both
        // cover the whole frame.
        gui.add(new tFillView(CRect(0, 0, 200, 100), CRect(0, 0, 200, 100), kBelow));
        auto* label = gui.add(new CTextLabel(CRect(10, 10, 110, 30), nullptr, nullptr, c.style));
        label->setBackColor(kBack);
        label->setFrameColor(kFrame);
        label->setTransparency(c.transparent);
        // Drawing happens on idle, so pixels are read only after it.
        gui.idle();
        EXPECT_EQ(gui.pixel(CPoint(10, 20)), c.edge);
        EXPECT_EQ(gui.pixel(CPoint(60, 20)), c.middle);
    }
    // Text goes through the alignment into the label's rectangle.
    tGuiFrame gui;
    auto* label = gui.add(new CTextLabel(CRect(10, 10, 110, 30), "Gain"));
    label->setHoriAlign(kRightText);
    gui.idle();
    // The draw log must hold a string call for "Gain" with the label's whole rectangle: the
    // alignment is applied inside the string drawing, not by narrowing the rectangle. The flag is
    // OR-ed, so one match among any number of records is enough.
    bool right = false;
    for (const CDrawRecord& record : gui.drawLog())
        right |=
            record.operation == "string" && record.text == "Gain" && record.rect == CRect(10, 10, 110, 30);
    EXPECT_TRUE(right);
    // The text's bright pixels (red above 128) fall in the right 30 columns and none fall near the
    // left end, which shows the right alignment took effect.
    EXPECT_GT(gui.countPixels(CRect(80, 10, 110, 30), [](const CColor& c) { return c.red > 128; }), 0);
    EXPECT_EQ(gui.countPixels(CRect(12, 12, 40, 28), [](const CColor& c) { return c.red > 128; }), 0);
}

// A kick button reports its maximum, 1, once on a release inside and then falls back to 0 by
// itself.
TEST(KitControls, KickButtonReportsMaxOnceAndShowsItsValue) {
    tGuiFrame gui;
    tValueLog log;
    CBitmap* strip = twoFrames();
    auto* kick = gui.add(new CKickButton(CRect(10, 10, 30, 30), &log, 1, strip));
    strip->forget();
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOff);

    // The pressed frame shows while the button is held, before any report.
    gui.down(CPoint(20, 20));
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOn);
    // (21, 21) is still inside the 10..30 square, so this release counts: exactly one 1.0 is
    // logged and the value returns to 0.
    gui.up(CPoint(21, 21));
    gui.idle();
    EXPECT_EQ(log.values, std::vector<float>{1.0f});
    EXPECT_EQ(kick->getValue(), 0.0f);
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOff);

    // Dragged out, it shows released and reports nothing.
    gui.down(CPoint(20, 20));
    // (80, 80) lies outside the button, so it redraws released while still held, and the release
    // out there adds nothing to the log.
    gui.move(CPoint(80, 80));
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOff);
    gui.up(CPoint(80, 80));
    EXPECT_EQ(log.values.size(), 1u);

    // A soft value from outside shows pressed.
    kick->setValue(0.25f);
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOn);
}

// An on/off button toggles only on a release inside it, and Return toggles it when it has the
// focus.
TEST(KitControls, OnOffButtonTogglesOnReleaseInsideAndOnReturn) {
    tGuiFrame gui;
    tValueLog log;
    CBitmap* strip = twoFrames();
    auto* button = gui.add(new COnOffButton(CRect(10, 10, 30, 30), &log, 1, strip));
    strip->forget();

    // Press and release at one point: the value goes from 0 to 1, is reported once and shows frame
    // 1.
    gui.down(CPoint(20, 20));
    gui.up(CPoint(20, 20));
    gui.idle();
    EXPECT_EQ(log.values, std::vector<float>{1.0f});
    EXPECT_EQ(gui.pixel(CPoint(20, 20)), kOn);

    // This press is dragged out to (90, 90) and released there, so there is no report and the
    // value stays 1.
    gui.down(CPoint(20, 20));
    gui.move(CPoint(90, 90));
    gui.up(CPoint(90, 90));
    EXPECT_EQ(log.values.size(), 1u);
    EXPECT_EQ(button->getValue(), 1.0f);

    // keyDown returns 1 when the key was handled; the toggle back to 0 is logged as the second
    // value.
    gui.frame().setFocusView(button);
    EXPECT_EQ(gui.keyDown(VstKeyCode{0, VKEY_RETURN, 0}), 1);
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f}));
}

TEST(KitControls, FilmStripFrameFollowsTheValueTable) {
    struct Case {
        float value;
        int frame;
    };
    // 0.5 lands on frame 32 of the 64 frames, not on 31, and 1.0 lands on the last frame, 63.
    const Case cases[] = {{0.0f, 0}, {0.5f, 32}, {1.0f, 63}};
    // Both controls get the same bounds, 64 frames of height 20 and the same strip, so the one
    // table must hold for each of them.
    const std::function<CControl*(CBitmap*)> makers[] = {
        [](CBitmap* strip) { return new CAnimKnob(CRect(10, 10, 30, 30), nullptr, 1, 64, 20, strip); },
        [](CBitmap* strip) { return new CMovieBitmap(CRect(10, 10, 30, 30), nullptr, 1, 64, 20, strip); },
    };
    // Each maker runs in its own frame with its own strip.
    for (const auto& make : makers) {
        tGuiFrame gui;
        CBitmap* strip = numberedFrames();
        CControl* control = gui.add(make(strip));
        strip->forget();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            control->setValue(c.value);
            gui.idle();
            // Red 0, 128 and 252 are the frames 0, 32 and 63.
            EXPECT_EQ(gui.pixel(CPoint(20, 20)).red, 4 * c.frame);
        }
    }
}

TEST(KitControls, KnobDragShiftDragAndWheel) {
    // The frame is 300 high, so the 100-pixel upward drag from y 160 stays inside it.
    tGuiFrame gui(200, 300);
    tValueLog log;
    auto* knob = gui.add(new CAnimKnob(CRect(10, 150, 30, 170), &log, 1, 64, 20, nullptr));

    // Dragging up 100 pixels, from y 160 to y 60, raises 0.2 to 0.7: 0.5 per 100 pixels here.
    knob->setValue(0.2f);
    gui.down(CPoint(20, 160));
    gui.move(CPoint(20, 60));
    gui.up(CPoint(20, 60));
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-6);

    knob->setValue(0.2f);
    // With Shift held, the same drag moves the value 15 times less, 0.5 / 15 ≈ 0.0333, ending near
    // 0.2333.
    gui.setModifiers(kOsModifierShift);
    gui.down(CPoint(20, 160));
    gui.move(CPoint(20, 60));
    gui.up(CPoint(20, 60));
    // Modifiers are cleared, so the wheel turns below are not fine-adjusted.
    gui.setModifiers(0);
    EXPECT_NEAR(knob->getValue(), 0.2f + 0.5f / 15.0f, 1e-6);

    knob->setWheelInc(0.05f);
    knob->setValue(0.5f);
    // The log is cleared, so only the reports of the two wheel turns count below.
    log.values.clear();
    // A distance of 2 at 0.05 per step adds 0.1: 0.5 becomes 0.6.
    gui.wheel(CPoint(20, 160), 2.0f);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    // From 0.95, adding 0.1 would give 1.05; the value stops at 1.0.
    knob->setValue(0.95f);
    gui.wheel(CPoint(20, 160), 2.0f);
    EXPECT_EQ(knob->getValue(), 1.0f);
    // One report for each wheel turn, including the one that hit the limit.
    EXPECT_EQ(log.values.size(), 2u);
}

// A press with Control held sets a knob or a slider to its default value. The log holds exactly
// 0.7, so the press position added no report of its own.
TEST(KitControls, ControlClickSetsTheDefaultValue) {
    const std::function<CControl*(IControlListener*)> makers[] = {
        [](IControlListener* l) { return new CAnimKnob(CRect(10, 10, 30, 30), l, 1, 64, 20, nullptr); },
        [](IControlListener* l) {
            // A horizontal slider whose handle travels from 5 to 94.
            return new CSlider(CRect(10, 10, 110, 30), l, 1, 5, 94, nullptr, nullptr);
        },
    };
    for (const auto& make : makers) {
        tGuiFrame gui;
        tValueLog log;
        CControl* control = gui.add(make(&log));
        control->setDefaultValue(0.7f);
        control->setValue(0.1f);
        // The modifier is set before the press; (20, 20) lies inside both controls.
        gui.setModifiers(kOsModifierControl);
        gui.down(CPoint(20, 20));
        gui.up(CPoint(20, 20));
        EXPECT_EQ(log.values, std::vector<float>{0.7f});
    }
}

// For each style the handle's leading edge is checked twice: by handleRect() and by pixels. On a
// horizontal kLeft slider, values 0, 0.5 and 1 put the left edge at 0, 44 and 89. kBottom puts
// value 0 at the bottom (top edge 89) and 1 at the top, and kTop turns that round.
TEST(KitControls, SliderHandleLeadingEdgeTable) {
    struct Case {
        int32_t style;
        float value;
        double leadingEdge; // from the slider's left or top
    };
    const Case cases[] = {
        {kLeft | kHorizontal, 0.0f, 0},  {kLeft | kHorizontal, 0.5f, 44}, {kLeft | kHorizontal, 1.0f, 89},
        {kBottom | kVertical, 0.0f, 89}, {kBottom | kVertical, 1.0f, 0},  {kTop | kVertical, 1.0f, 89},
    };
    // The handle bitmaps are 10 pixels long along the travel: 10 × 20 for a horizontal slider and
    // 20 × 10 for a vertical one. Each has one frame in kOn.
    CBitmap* wide = makeStrip(10, 20, 1, [](int32_t) { return kOn; });
    CBitmap* tall = makeStrip(20, 10, 1, [](int32_t) { return kOn; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.value);
        tGuiFrame gui(200, 200);
        const bool horizontal = c.style & kHorizontal;
        auto* slider =
            gui.add(new CSlider(horizontal ? CRect(50, 50, 150, 70) : CRect(50, 50, 70, 150), nullptr, 1, 5,
                                94, horizontal ? wide : tall, nullptr, CPoint(), c.style));
        slider->setValue(c.value);
        const CRect handle = slider->handleRect();
        EXPECT_EQ(horizontal ? handle.left - 50 : handle.top - 50, c.leadingEdge);
        gui.idle();
        // The pixel one past the leading edge must be the handle and the pixel one before it must
        // not be, so the handle starts exactly there. At edge 0 the point before is x or y 49,
        // just outside the slider.
        const CPoint inside =
            horizontal ? CPoint(50 + c.leadingEdge + 1, 60) : CPoint(60, 50 + c.leadingEdge + 1);
        const CPoint before =
            horizontal ? CPoint(50 + c.leadingEdge - 1, 60) : CPoint(60, 50 + c.leadingEdge - 1);
        EXPECT_EQ(gui.pixel(inside), kOn);
        EXPECT_NE(gui.pixel(before), kOn);
    }
    // The bitmaps are forgotten only after every case, because each case's slider was built from
    // them.
    wide->forget();
    tall->forget();
}

// In jump mode a press moves the value to the press position; in relative mode the value stays and
// only the drag distance adds to it.
TEST(KitControls, SliderJumpAndRelativeModes) {
    struct Case {
        int32_t mode;
        float afterPress;
        float afterDrag;
    };
    // Travel 5..94 over 89 pixels: the press lands on 0.5, the drag moves 8.9 pixels (0.1).
    const Case cases[] = {{CSlider::kJumpMode, 0.5f, 0.6f}, {CSlider::kRelativeMode, 0.2f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tGuiFrame gui;
        tValueLog log;
        auto* slider = gui.add(new CSlider(CRect(0, 0, 100, 20), &log, 1, 5, 94, nullptr, nullptr));
        slider->setMode(c.mode);
        slider->setValue(0.2f);
        // In jump mode, (49.5 − 5) / 89 = 0.5; in relative mode the value keeps its 0.2.
        gui.down(CPoint(49.5, 10));
        EXPECT_NEAR(slider->getValue(), c.afterPress, 1e-6);
        gui.move(CPoint(58.4, 10));
        gui.up(CPoint(58.4, 10));
        // The wider tolerance covers the float arithmetic of a drag over a fractional distance.
        EXPECT_NEAR(slider->getValue(), c.afterDrag, 1e-5);
    }
    // No travel: the handle stays at minPos and drags change nothing.
    tGuiFrame gui;
    // minPos and maxPos are both 1, so the handle has no travel.
    auto* still = gui.add(new CSlider(CRect(0, 0, 100, 20), nullptr, 1, 1, 1, nullptr, nullptr));
    still->setValue(0.4f);
    gui.down(CPoint(80, 10));
    gui.move(CPoint(10, 10));
    gui.up(CPoint(10, 10));
    EXPECT_EQ(still->getValue(), 0.4f);
    EXPECT_EQ(still->handlePosition(), 1.0);
}

// The wheel over a knob inside a scroll view turns the knob; over content that leaves the wheel
// unhandled, it scrolls the view.
TEST(KitControls, ScrollViewWheelScrollsUnlessAKnobInsideTakesIt) {
    tGuiFrame gui;
    auto* scroll =
        gui.add(new CScrollView(CRect(0, 0, 100, 50), CRect(0, 0, 100, 200),
                                CScrollView::kVerticalScrollbar | CScrollView::kHorizontalScrollbar, 3));
    CScrollbar* bar = scroll->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getViewSize().getWidth(), 3);
    bar->setWheelInc(0.25f);
    // The probe fills the content except for the 3-pixel bar and leaves mouse events unhandled,
    // counting wheels and recording points. Passing scroll as the second argument adds it inside
    // the scroll view.
    auto* plain = gui.add(new tProbeView(CRect(0, 0, 97, 200), kMouseEventNotHandled), scroll);
    auto* knob = gui.add(new CAnimKnob(CRect(50, 10, 70, 30), nullptr, 1, 64, 20, nullptr), scroll);
    knob->setValue(0.5f);

    // Distance 1 turns the knob from 0.5 to 0.6, and the bar stays at 0: the knob took the wheel.
    gui.wheel(CPoint(60, 20), 1.0f);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    EXPECT_EQ(bar->getValue(), 0.0f);

    // The probe sees the wheel but does not handle it, so the view scrolls by the bar's wheel
    // increment, 0.25. The offset is 0.25 × (200 − 50) = 37.5.
    gui.wheel(CPoint(10, 20), -1.0f);
    EXPECT_EQ(plain->log.wheels, 1);
    EXPECT_EQ(bar->getValue(), 0.25f);
    EXPECT_EQ(scroll->getScrollOffset(), 37.5);
    // Presses reach the scrolled content at its own coordinates.
    gui.down(CPoint(10, 10));
    // The press at y 10 reaches the content at 10 + 37.5 = 47.5.
    EXPECT_EQ(plain->log.lastPoint, CPoint(10, 47.5));
    gui.up(CPoint(10, 10));

    // Setting the bar's value and reporting it scrolls too; the bar limits it to the end.
    bar->setValue(1.0f);
    bar->valueChanged();
    // Bar value 1 gives the full offset, 200 − 50 = 150.
    EXPECT_EQ(scroll->getScrollOffset(), 150.0);
    // Another wheel turn downward leaves the bar at its end, 1.
    gui.wheel(CPoint(10, 20), -1.0f);
    EXPECT_EQ(bar->getValue(), 1.0f);
}

} // namespace
