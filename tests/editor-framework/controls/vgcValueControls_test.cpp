// The value controls: what knobs, sliders and faders report, the fader's travel and its two-piece
// background, the meter's segments, the film strips of knobs and pictures, and the colour area.
// Looks are checked by pixel probes of the frame's back buffer.
#include "editor-framework/controls/vgcValueControls.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/controlDriver.h"
#include "tests/support/editorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Three distinct colours let a single pixel probe tell which piece drew it: blue for the unlit
// background, green for the lit one, red for a handle.
constexpr CColor kOff{0, 0, 200, 255};
constexpr CColor kOn{0, 200, 0, 255};
constexpr CColor kHandle{200, 0, 0, 255};

// Two frames of width x height, off then on: stacked, or side by side.
CBitmap* offOnBitmap(int32_t width, int32_t height, bool sideBySide) {
    // Side by side doubles the width and stacked doubles the height, so offOnBitmap(100, 20,
    // false) is 100 x 40 with rows 20 and below green.
    const int32_t w = sideBySide ? 2 * width : width;
    const int32_t h = sideBySide ? height : 2 * height;
    // One colour per pixel, row by row, the layout createFromPixels is handed below.
    std::vector<CColor> pixels(static_cast<size_t>(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y * w + x)] = (sideBySide ? x >= width : y >= height) ? kOn : kOff;
    IPlatformBitmap* platform = IPlatformBitmap::createFromPixels(w, h, pixels.data());
    auto* bitmap = new CBitmap(platform);
    // Drops the reference taken by createFromPixels once the CBitmap wraps it; the caller owns the
    // returned bitmap and forgets it, as every test here does.
    platform->forget();
    return bitmap;
}

CBitmap* handleBitmap() {
    // A solid red 10 x 10 handle; its 10 pixels are what the fader travel checks below depend on.
    return makeStrip(10, 10, 1, [](int32_t) { return kHandle; });
}

// Frame i of a strip has red = 40 x i, so a pixel tells the frame drawn.
CBitmap* numberedStrip(int32_t frames, int32_t height) {
    // Frame 2 has red 80, so red / 40 gives back the frame index; uint8_t holds this up to frame
    // 6.
    return makeStrip(20, height, frames, [](int32_t frame) {
        return CColor{uint8_t(40 * frame), 0, 60, 255};
    });
}

// For each dragged kind: a double click reports 5.4 without changing the control's own 0.4, the
// wheel goes to the kit, and a value below zero makes clicks and double clicks report nothing.
TEST(ValueControls, DraggedControlsTakeTheFamilyClicksAndLeaveTheRestToTheKit) {
    struct Kind {
        const char* name;
        std::function<CControl*(tGuiFrame&, IControlListener*)> make;
    };
    // All five kinds share one 40 x 40 place and tag 2, so only the class differs between runs.
    const std::vector<Kind> kinds = {
        {"knob",
         [](tGuiFrame& gui, IControlListener* l) {
             return gui.add(new vgcKnob(CRect(20, 20, 60, 60), l, 2, nullptr, nullptr));
         }},
        {"film-strip knob",
         [](tGuiFrame& gui, IControlListener* l) {
             return gui.add(new vgcAnimKnob(CRect(20, 20, 60, 60), l, 2, nullptr, 31));
         }},
        {"slider",
         [](tGuiFrame& gui, IControlListener* l) {
             return gui.add(
                 new vgcSlider(CRect(20, 20, 60, 60), l, 2, nullptr, nullptr, 0, 40, kVertical, CPoint()));
         }},
        {"fader",
         [](tGuiFrame& gui, IControlListener* l) {
             CBitmap* handle = handleBitmap();
             auto* fader =
                 gui.add(new vgcFader(CRect(20, 20, 60, 60), l, 2, nullptr, handle, kVertical, CPoint()));
             // The test's reference is dropped as soon as the fader holds the handle.
             handle->forget();
             return fader;
         }},
        {"envelope point",
         [](tGuiFrame& gui, IControlListener* l) {
             return gui.add(new vgcMultiFaderComponent(CRect(20, 20, 60, 60), l, 2, nullptr, nullptr));
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A fresh listener and frame per kind keep reports from one kind out of the next.
        tRecordingListener listener;
        tGuiFrame gui;
        CControl* control = kind.make(gui, &listener);
        control->setValue(0.4f);

        ctl::doubleClick(gui, *control);
        EXPECT_EQ(listener.values(), (std::vector<float>{5.4f}));
        EXPECT_FLOAT_EQ(control->getValue(), 0.4f);
        EXPECT_EQ(listener.begins, 0) << "a double click starts no drag";

        // Cleared so that only the wheel's own report is counted.
        listener.reports.clear();
        EXPECT_TRUE(ctl::wheel(gui, *control, 2.0f));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_NEAR(listener.reports[0].value, 0.5f, 1e-6) << "the kit's wheel: a plain value";

        listener.reports.clear();
        // A value below zero is the coded state the last expectations rely on.
        control->setValue(-1.5f);
        ctl::click(gui, *control);
        ctl::doubleClick(gui, *control);
        EXPECT_TRUE(listener.reports.empty()) << "a coded value swallows clicks";
        EXPECT_EQ(listener.begins, 0);
    }
}

// A press at 100 does not jump the point; only the 9.9-pixel move counts, and over 99 pixels of
// travel that adds 0.1, so 0.2 becomes 0.3.
TEST(ValueControls, EnvelopePointMovesByTheDragNotToTheClick) {
    tRecordingListener listener;
    tGuiFrame gui;
    CBitmap* handle = handleBitmap();
    auto* point = gui.add(new vgcMultiFaderComponent(CRect(0, 0, 110, 20), &listener, 1, handle, nullptr));
    handle->forget();
    // Travel 5..104: 99 pixels cover the range.
    EXPECT_EQ(point->getMinPos(), 5);
    EXPECT_EQ(point->getMaxPos(), 104);
    point->setValue(0.2f);
    gui.down(CPoint(100, 10));
    EXPECT_FLOAT_EQ(point->getValue(), 0.2f);
    gui.move(CPoint(109.9, 10));
    gui.up(CPoint(109.9, 10));
    EXPECT_NEAR(point->getValue(), 0.2f + 9.9f / 99.0f, 1e-5);
}

// One expected colour at a distance along the control's main axis.
struct Probe {
    double along; // pixels from the control's left (or top) edge
    CColor colour;
};

// across is a fixed offset on the other axis; for a horizontal place at (10, 10), across 2 and
// along 43 probe pixel (53, 12).
void expectProbes(const tGuiFrame& gui, const CRect& place, bool vertical, double across,
                  const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
        SCOPED_TRACE("at " + std::to_string(probe.along));
        const CPoint where = vertical ? CPoint(place.left + across, place.top + probe.along)
                                      : CPoint(place.left + probe.along, place.top + across);
        EXPECT_EQ(gui.pixel(where), probe.colour);
    }
}

// A 100 x 20 fader over a stacked off/on background with a 10-pixel handle: travel runs 5..94, 89
// pixels.
TEST(ValueControls, FaderTravelsFromItsHandleAndLightsUpToIt) {
    const CRect place(10, 10, 110, 30);
    tGuiFrame gui(200, 150);
    CBitmap* background = offOnBitmap(100, 20, false);
    CBitmap* handle = handleBitmap();
    auto* fader =
        gui.add(new vgcFader(place, nullptr, -1, background, handle, kHorizontal | kLeft, CPoint(3, 3)));
    EXPECT_EQ(fader->getMinPos(), 5);
    EXPECT_EQ(fader->getMaxPos(), 94);
    // The handle is 10 high in a 20-high fader, so it sits 5 down.
    EXPECT_EQ(fader->getOffsetHandle(), CPoint(0, 5)) << "centred across";

    fader->setValue(0.5f); // the handle's edge at trunc(0.5 x 89) = 44
    gui.idle();
    // Two pixels down lies above the handle rows 5..14, so only the background shows: lit left of
    // the handle's edge at 44, unlit from it.
    expectProbes(gui, place, false, 2, {{0, kOn}, {43, kOn}, {44, kOff}, {99, kOff}});
    // Through the handle's middle row, red covers 44..53 and unlit background resumes at 54.
    expectProbes(gui, place, false, 10, {{43, kOn}, {44, kHandle}, {53, kHandle}, {54, kOff}});

    // A negative value draws the whole background unlit and no handle at all.
    fader->setValue(-1.3f);
    gui.idle();
    expectProbes(gui, place, false, 10, {{0, kOff}, {4, kOff}, {50, kOff}});
    EXPECT_FLOAT_EQ(fader->getValue(), -1.3f) << "the code stays until set back";

    // A bottom-up vertical fader, 20 x 100, over a side-by-side background 40 x 100 with the lit
    // half on the right.
    const CRect upright(150, 10, 170, 110);
    CBitmap* sideBySide = offOnBitmap(20, 100, true);
    auto* vertical =
        gui.add(new vgcFader(upright, nullptr, -1, sideBySide, handle, kVertical | kBottom, CPoint()));
    EXPECT_EQ(vertical->getMinPos(), 5);
    EXPECT_EQ(vertical->getMaxPos(), 94);
    EXPECT_EQ(vertical->getOffsetHandle(), CPoint(5, 0));
    vertical->setValue(0.25f); // the handle's top at trunc(0.75 x 89) = 66
    gui.idle();
    // Two pixels in lies left of the handle columns 5..14: unlit above the handle's top at 66, lit
    // from it down.
    expectProbes(gui, upright, true, 2, {{0, kOff}, {65, kOff}, {66, kOn}, {99, kOn}});
    expectProbes(gui, upright, true, 10, {{65, kOff}, {66, kHandle}, {75, kHandle}, {76, kOn}});
    gui.dumpPNG("value-controls-faders");

    // With no handle, minimum and maximum positions are both 1.
    auto* bare = gui.add(
        new vgcFader(CRect(0, 120, 50, 130), nullptr, -1, background, nullptr, kHorizontal, CPoint()));
    EXPECT_EQ(bare->getMinPos(), 1);
    EXPECT_EQ(bare->getMaxPos(), 1);
    // Forgotten only here because the background and the handle are each shared by two faders.
    background->forget();
    sideBySide->forget();
    handle->forget();
}

// Each case checks how a value rounds to whole segments and which end fills first.
TEST(ValueControls, MeterLightsWholeSegments) {
    struct Case {
        const char* name;
        long style;
        long segments;
        float value;
        std::vector<Probe> probes;
    };
    // A horizontal meter 101 pixels long, a vertical one 40 pixels high.
    const long horizontalLeft = kHorizontal | kLeft;
    const long horizontalRight = kHorizontal | kRight;
    const long verticalBottom = kVertical | kBottom;
    const long verticalTop = kVertical | kTop;
    const std::vector<Case> cases = {
        {"0.34 of 10 shows 0.3", horizontalLeft, 10, 0.34f, {{0, kOn}, {29, kOn}, {30, kOff}, {100, kOff}}},
        {"0.36 of 10 shows 0.4", horizontalLeft, 10, 0.36f, {{39, kOn}, {40, kOff}}},
        {"from the right", horizontalRight, 10, 0.34f, {{0, kOff}, {69, kOff}, {70, kOn}, {100, kOn}}},
        {"bottom, full", verticalBottom, 0, 1.0f, {{0, kOn}, {20, kOn}, {39, kOn}}},
        {"bottom, empty but the bottom row", verticalBottom, 0, 0.0f, {{0, kOff}, {38, kOff}, {39, kOn}}},
        {"from the top, half of 4", verticalTop, 4, 0.5f, {{0, kOn}, {18, kOn}, {19, kOff}, {39, kOff}}},
        {"beyond the range is full", verticalBottom, 0, 7.0f, {{0, kOn}, {39, kOn}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        const bool vertical = (c.style & kVertical) != 0;
        const CRect place = vertical ? CRect(10, 10, 16, 50) : CRect(10, 10, 111, 18);
        // Vertical meters are 6 x 40 over a 12 x 40 side-by-side background, horizontal ones 101 x
        // 8 over a 101 x 16 stacked one; across 3 falls inside both.
        CBitmap* background = vertical ? offOnBitmap(6, 40, true) : offOnBitmap(101, 8, false);
        auto* meter = gui.add(new vgcLvMeter(place, nullptr, -1, background, c.segments, c.style));
        background->forget();
        meter->setValue(c.value);
        gui.idle();
        expectProbes(gui, place, vertical, 3, c.probes);
    }
}

// With no positive segment count the number comes from the bitmap: 100 along a horizontal meter,
// 16, the stacked bitmap's height, for the vertical one, and 1 with no bitmap.
TEST(ValueControls, MeterSegmentsFromTheBitmapAndClicksReportTheValue) {
    tRecordingListener listener;
    tGuiFrame gui;
    CBitmap* background = offOnBitmap(100, 8, false);
    auto* perPixel =
        gui.add(new vgcLvMeter(CRect(0, 0, 100, 8), &listener, 5, background, 0, kHorizontal | kLeft));
    auto* tall = gui.add(new vgcLvMeter(CRect(0, 20, 100, 28), &listener, 5, background, -3, kVertical));
    auto* bare = gui.add(new vgcLvMeter(CRect(0, 40, 100, 48), &listener, 5, nullptr, 0, kHorizontal));
    background->forget();
    EXPECT_EQ(perPixel->getNbLed(), 100);
    EXPECT_EQ(tall->getNbLed(), 16);
    EXPECT_EQ(bare->getNbLed(), 1);

    perPixel->setValue(0.6f);
    // A click reports the meter's present value, 0.6.
    ctl::click(gui, *perPixel);
    EXPECT_EQ(listener.values(), (std::vector<float>{0.6f}));
    EXPECT_FALSE(ctl::wheel(gui, *perPixel, 1.0f)) << "meters leave the wheel alone";
}

// Knob and picture draw the same strip at a point each; a frame count of 0 or less draws only
// frame 0.
TEST(ValueControls, FilmStripsTakeFewerThanOneFrameAsOne) {
    struct Case {
        const char* name;
        long frames;
        float value;
        int shownFrame;
    };
    const Case cases[] = {
        {"n = 0 draws frame 0", 0, 1.0f, 0},
        {"n = -4 draws frame 0", -4, 0.5f, 0},
        {"last of three", 3, 1.0f, 2},
        {"middle of three", 3, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        // White behind the controls keeps a missing frame from reading as frame 0, whose red is 0.
        gui.frame().setBackgroundColor(kWhiteCColor);
        // Three frames in the bitmap, whatever the control is told.
        CBitmap* strip = numberedStrip(3, 20);
        const long n = c.frames;
        auto* knob = gui.add(new vgcAnimKnob(CRect(10, 10, 30, 30), nullptr, -1, strip, n));
        auto* picture = gui.add(new vgcMovieBitmap(CRect(50, 10, 70, 30), nullptr, -1, strip, n));
        strip->forget();
        knob->setValue(c.value);
        picture->setValue(c.value);
        gui.idle();
        EXPECT_EQ(gui.pixel(CPoint(20, 20)).red / 40, c.shownFrame);
        EXPECT_EQ(gui.pixel(CPoint(60, 20)).red / 40, c.shownFrame);
    }
}

// Below zero the picture draws nothing, so the white frame background shows, and clicks are
// swallowed until a value from 0 up is set.
TEST(ValueControls, PictureHidesItsFrameBelowZeroAndReportsClicks) {
    tRecordingListener listener;
    tGuiFrame gui;
    gui.frame().setBackgroundColor(kWhiteCColor);
    CBitmap* strip = numberedStrip(3, 20);
    auto* picture = gui.add(new vgcMovieBitmap(CRect(50, 10, 70, 30), &listener, 4, strip, 3));
    strip->forget();
    picture->setValue(-1.5f);
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(60, 20)), kWhiteCColor);
    ctl::click(gui, *picture);
    EXPECT_TRUE(listener.reports.empty()) << "swallowed while the code stays";
    picture->setValue(0.5f);
    ctl::click(gui, *picture);
    EXPECT_EQ(listener.values(), (std::vector<float>{0.5f}));
}

// A parameter change queued on the editor reaches the knob at the editor's idle but is only drawn
// at the frame's next idle.
TEST(ValueControls, FilmStripKnobShowsAValueFromTheEditorQueueAtTheNextIdle) {
    tEditorHost host;
    ASSERT_TRUE(host.loadEffect());
    auto* editor = new tTestEditor(host.plugin(), 200, 100, 4); // owned by the plug-in
    int parent = 0;
    ASSERT_TRUE(editor->open(&parent));
    tGuiFrame gui;
    CBitmap* strip = numberedStrip(3, 20);
    auto* knob = gui.add(new vgcAnimKnob(CRect(10, 10, 30, 30), nullptr, 2, strip, 3));
    strip->forget();
    // Registered under its tag 2 before onCreated so the queued change for tag 2 finds it.
    editor->addControl(knob);
    editor->onCreated();
    gui.idle();
    ASSERT_EQ(gui.pixel(CPoint(20, 20)).red / 40, 0);

    editor->addParamChange(2, 1.0f);
    editor->idle(); // the drain sets the value and nothing else
    // Dirty but not yet redrawn: the pixel would still show frame 0 here.
    EXPECT_TRUE(knob->isDirty());
    gui.idle();
    // Value 1.0 of three frames shows frame 2, red 80.
    EXPECT_EQ(gui.pixel(CPoint(20, 20)).red / 40, 2);
    EXPECT_FALSE(knob->isDirty());
}

// An area shows nothing, a fill or a bitmap, and every click reports 3.0 without marking it dirty.
TEST(ValueControls, AreaFillsItsColourAndReportsThree) {
    struct Case {
        const char* name;
        CColor colour;
        bool withBitmap;
        CColor shown;
    };
    // Red with alpha 0, so the area counts as transparent and the black frame background shows
    // through.
    const CColor clear{255, 0, 0, 0};
    const Case cases[] = {
        {"alpha 0 draws nothing", clear, false, kBlackCColor},
        {"an opaque colour fills", kHandle, false, kHandle},
        {"a bitmap is drawn", clear, true, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingListener listener;
        tGuiFrame gui;
        vgcArea* area = nullptr;
        if (c.withBitmap) {
            CBitmap* picture = offOnBitmap(40, 10, false);
            // The bitmap area reports white and opaque; at (40, 25), five rows into the 10-row top
            // half, the bitmap is blue.
            area = gui.add(new vgcArea(CRect(20, 20, 60, 30), &listener, 9, picture));
            picture->forget();
            EXPECT_EQ(area->getColor(), kWhiteCColor);
            EXPECT_FALSE(area->getTransparency());
        } else {
            area = gui.add(new vgcArea(CRect(20, 20, 60, 40), &listener, 9, c.colour));
            EXPECT_EQ(area->getTransparency(), c.colour.alpha == 0);
        }
        gui.idle();
        EXPECT_EQ(gui.pixel(CPoint(40, 25)), c.shown);
        ctl::click(gui, *area);
        EXPECT_EQ(listener.values(), (std::vector<float>{3.0f}));
        EXPECT_FALSE(area->isDirty());
    }
    tGuiFrame gui;
    // The cast picks the bitmap constructor over the colour one for a null argument.
    auto* blank = gui.add(new vgcArea(CRect(20, 20, 60, 40), nullptr, -1, static_cast<CBitmap*>(nullptr)));
    EXPECT_TRUE(blank->getTransparency()) << "no bitmap, nothing to draw";
    EXPECT_FLOAT_EQ(blank->getValue(), 3.0f);
}

} // namespace
