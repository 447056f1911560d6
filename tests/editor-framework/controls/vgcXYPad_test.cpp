// The XY pad: presses off the handles, dragging a handle and what it reports, positions in pixels
// and fractions, labels kept inside the pad, legends, and what is drawn.
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcXYPad.h"
#include "tests/support/controlDriver.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VSTGUI;

namespace {

constexpr CColor kPadColour{30, 30, 90, 255};
constexpr CColor kHandleBack{220, 40, 40, 255};

// 100 x 80 pixels.
const CRect kPad(20, 20, 120, 100);

CPoint labelMiddle(const vgcXYPad& pad, int i) {
    return ctl::middleOf(*pad.getComponent(i)->label);
}

TEST(XYPad, APressOffEveryHandleIsSwallowed) {
    tGuiFrame gui(200, 150);
    tRecordingListener below;
    tRecordingListener listener;
    // A hot area under the pad hears whatever the pad lets through.
    gui.add(new vgcControl(CRect(0, 0, 200, 150), &below, 1, nullptr));
    auto* pad = gui.add(new vgcXYPad(CRect(0, 0, 100, 80), &listener, 2, 4, nullptr, 0));
    pad->setPos(0, 60, 40);

    // Unset handles lie at the pad's corner, but are neither drawn nor hit.
    for (const CPoint where : {CPoint(5, 5), CPoint(20, 60), CPoint(99, 79)}) {
        EXPECT_EQ(gui.down(where), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        gui.up(where);
        EXPECT_EQ(pad->getHitComponent(), -1);
    }
    EXPECT_TRUE(below.reports.empty());
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(listener.begins, 0);
}

TEST(XYPad, DraggingHandleOneOfFourReportsAQuarterAndMovesIt) {
    tGuiFrame gui(200, 150);
    tRecordingListener listener;
    auto* pad = gui.add(new vgcXYPad(kPad, &listener, 7, 4, nullptr, 0));
    for (int i = 0; i < 4; ++i)
        pad->setPos(i, 10 + 20 * i, 10);

    gui.down(labelMiddle(*pad, 1));
    EXPECT_EQ(pad->getHitComponent(), 1);
    EXPECT_EQ(listener.begins, 1);
    gui.move(CPoint(kPad.left + 50, kPad.top + 40));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].tag, 7);
    EXPECT_EQ(listener.reports[0].value, 0.25f);
    EXPECT_EQ(pad->getComponent(1)->x, 50);
    EXPECT_EQ(pad->getComponent(1)->y, 40);
    EXPECT_EQ(labelMiddle(*pad, 1), CPoint(kPad.left + 50, kPad.top + 40));

    // Beyond the pad the handle stops at its last pixel.
    gui.move(CPoint(500, -40));
    float x = -1;
    float y = -1;
    pad->getPos(1, &x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    gui.up(CPoint(500, -40));
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(pad->getComponent(0)->x, 10) << "the other handles stay";
}

TEST(XYPad, PositionsInPixelsAndFractions) {
    struct Case {
        const char* what;
        CRect pad;
        float x, y;
        int pixelX, pixelY;
        float readX, readY;
    };
    const std::vector<Case> cases = {
        {"middle", CRect(0, 0, 101, 51), 0.5f, 0.5f, 50, 25, 0.5f, 0.5f},
        // A side of one pixel reads 0 rather than dividing by 0.
        {"one pixel wide", CRect(0, 0, 1, 51), 0.5f, 0.2f, 0, 10, 0.0f, 0.2f},
        {"one pixel square", CRect(0, 0, 1, 1), 0.7f, 0.7f, 0, 0, 0.0f, 0.0f},
        {"not a number", CRect(0, 0, 101, 51), NAN, INFINITY, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tRecordingListener listener;
        auto* pad = new vgcXYPad(c.pad, &listener, 1, 1, nullptr, 0);
        pad->setPos(0, c.x, c.y);
        EXPECT_EQ(pad->getComponent(0)->x, c.pixelX);
        EXPECT_EQ(pad->getComponent(0)->y, c.pixelY);
        float x = -1;
        float y = -1;
        pad->getPos(0, &x, &y);
        EXPECT_FLOAT_EQ(x, c.readX);
        EXPECT_FLOAT_EQ(y, c.readY);
        pad->forget();
    }
}

TEST(XYPad, AHandleLabelIsCentredOnItsPointAndKeptInsideThePad) {
    tRecordingListener listener;
    auto* pad = new vgcXYPad(kPad, &listener, 1, 1, nullptr, 0);
    struct Case {
        int x, y;
        CRect label;
    };
    for (const Case c : {Case{50, 40, CRect(64, 54, 76, 66)}, Case{0, 0, CRect(20, 20, 32, 32)},
                         Case{99, 79, CRect(108, 88, 120, 100)}, Case{-30, 200, CRect(20, 88, 32, 100)}}) {
        EXPECT_TRUE(pad->setPos(0, c.x, c.y));
        EXPECT_EQ(pad->getComponent(0)->label->getViewSize(), c.label) << c.x << ", " << c.y;
        EXPECT_FALSE(pad->setPos(0, c.x, c.y)) << "nothing changed";
    }
    EXPECT_FALSE(pad->setPos(1, 5, 5));
    EXPECT_FALSE(pad->setPos(-1, 5, 5));
    EXPECT_EQ(pad->getComponent(1), nullptr);
    pad->forget();
}

TEST(XYPad, LegendsAndHandlesAreDrawnInTheirColoursAndUnsetHandlesAreNot) {
    tGuiFrame gui(200, 150);
    tRecordingListener listener;
    auto* pad = gui.add(new vgcXYPad(kPad, &listener, 1, 2, nullptr, 0));
    pad->setBackColor(kPadColour);
    pad->setHandleColors(0, kWhiteCColor, kHandleBack);
    pad->setHandleColors(1, kWhiteCColor, kHandleBack);
    pad->setPos(0, 70, 50);

    pad->setNumLegends(2);
    pad->setNumLegendLabels(1, 3);
    ASSERT_EQ(pad->getNumLegends(), 2);
    EXPECT_EQ(pad->getLegend(0)->labels.len(), 0);
    ASSERT_EQ(pad->getLegend(1)->labels.len(), 3);
    vgcTextLabel* legend = *pad->getLegend(1)->labels.getItem(2);
    EXPECT_EQ(legend->getFontColor(0), kWhiteCColor);
    EXPECT_TRUE(legend->getTransparency());
    pad->setLegendColor(1, kBlackCColor, kHandleBack);
    EXPECT_EQ(legend->getFontColor(0), kBlackCColor);
    EXPECT_FALSE(legend->getTransparency());
    legend->setViewSize(CRect(kPad.left + 2, kPad.bottom - 12, kPad.left + 40, kPad.bottom - 2));

    // Handle 1 is unset: its label is not drawn even where it lies inside the pad.
    pad->getComponent(1)->label->setViewSize(CRect(kPad.left, kPad.top, kPad.left + 12, kPad.top + 12));

    gui.idle();
    EXPECT_EQ(gui.pixel(labelMiddle(*pad, 0)), kHandleBack);
    EXPECT_EQ(gui.pixel(CPoint(kPad.left + 30, kPad.bottom - 7)), kHandleBack) << "the legend's label";
    EXPECT_EQ(gui.pixel(CPoint(kPad.left + 6, kPad.top + 6)), kPadColour);
    // The background's extra pixel to the left and top stays inside the pad's clip.
    EXPECT_EQ(gui.pixel(CPoint(kPad.left - 1, kPad.top + 30)), kBlackCColor);
    EXPECT_EQ(gui.pixel(CPoint(kPad.left + 30, kPad.top - 1)), kBlackCColor);

    // Fewer legends give their labels back (the sanitizer sees any left behind).
    pad->setNumLegends(0);
    EXPECT_EQ(pad->getNumLegends(), 0);
    pad->setNumComponents(-2, 0);
    EXPECT_EQ(pad->getNumComponents(), 0);
}

} // namespace
