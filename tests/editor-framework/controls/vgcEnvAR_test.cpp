// The envelope display: where it puts its two points, the release curve it draws from a table,
// the straight release without one, and the tail.
#include "dsp/lookupTables.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/controlDriver.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace VSTGUI;

namespace {

constexpr CColor kHandleColour{0, 0, 200, 255};
// 200 x 50 pixels.
const CRect kDisplay(20, 30, 220, 80);
constexpr int kHandleWidth = 8;
constexpr int kHandleHeight = 10;

// A display with an attack travel of 60 pixels and a release travel of 100, both points with a
// handle of 8 x 10, in a frame of its own.
struct tEnvelope {
    tGuiFrame gui{300, 120};
    tRecordingListener listener;
    vgcMultiFaderComponent* attack = nullptr;
    vgcMultiFaderComponent* release = nullptr;
    vgcEnvAR* display = nullptr;

    explicit tEnvelope(bool withAttack = true) {
        CBitmap* handle = makeStrip(kHandleWidth, kHandleHeight, 1, [](int32_t) { return kHandleColour; });
        if (withAttack)
            attack = new vgcMultiFaderComponent(CRect(0, 0, 60, 10), &listener, 1, handle, nullptr);
        release = new vgcMultiFaderComponent(CRect(0, 0, 100, 10), &listener, 2, handle, nullptr);
        handle->forget();
        display = gui.add(new vgcEnvAR(kDisplay, nullptr, attack, release));
        if (attack) gui.add(attack);
        gui.add(release);
    }

    // The points of the release path drawn at the next idle, in frame coordinates.
    std::vector<CPoint> releasePath() {
        gui.platform().clearDrawLog();
        display->setDirty();
        gui.idle();
        std::vector<CPoint> points;
        for (const CDrawRecord& record : gui.drawLog())
            if (record.operation == "path") points = record.points;
        return points;
    }
};

CPoint inDisplay(double x, double y) {
    return CPoint(kDisplay.left + x, kDisplay.top + y);
}

TEST(EnvelopeDisplay, TheAttackValueMovesTheReleaseTravelAndItsMouseArea) {
    tEnvelope env;
    EXPECT_EQ(env.display->getHandleWidth(), kHandleWidth);
    EXPECT_EQ(env.display->getHandleHeight(), kHandleHeight);
    // At the start the release travel begins right after the attack handle at 0.
    EXPECT_EQ(env.display->getComponentRecord(vgcEnvAR::kRelease).x, kHandleWidth + 1);
    EXPECT_EQ(env.release->getViewSize(), CRect(29, 30, 129, 40));

    env.display->setComponentValue(vgcEnvAR::kAttack, 1.0f);
    EXPECT_EQ(env.attack->getValue(), 1.0f);
    EXPECT_EQ(env.display->getComponentRecord(vgcEnvAR::kRelease).x, 61);
    const CRect moved(kDisplay.left + 61, kDisplay.top, kDisplay.left + 161, kDisplay.top + kHandleHeight);
    EXPECT_EQ(env.release->getViewSize(), moved);
    EXPECT_EQ(env.release->getMouseableArea(), moved);
    EXPECT_EQ(env.release->getBackOffset(), moved.getTopLeft());

    // The release point's own value moves only its handle, not its travel.
    env.display->setComponentValue(vgcEnvAR::kRelease, 0.5f);
    EXPECT_EQ(env.release->getValue(), 0.5f);
    EXPECT_EQ(env.release->getViewSize(), moved);

    tEnvelope alone(false);
    alone.display->setComponentValue(vgcEnvAR::kAttack, 1.0f);
    EXPECT_EQ(alone.display->getComponentRecord(vgcEnvAR::kRelease).x, 1);
}

TEST(EnvelopeDisplay, LevelsPlaceTheHandlesFromTheTopDown) {
    tEnvelope env;
    struct Case {
        float level;
        int y;
    };
    // 50 pixels high with a 10-pixel handle: 40 pixels of travel.
    for (const Case c : {Case{0.0f, 40}, Case{1.0f, 0}, Case{0.5f, 20}, Case{0.26f, 29}}) {
        SCOPED_TRACE(c.level);
        for (int i : {vgcEnvAR::kAttack, vgcEnvAR::kRelease}) {
            env.display->setComponentY(i, c.level);
            vgcMultiFaderComponent* point = env.display->getComponent(i);
            EXPECT_EQ(env.display->getComponentRecord(i).y, c.y);
            EXPECT_EQ(point->getViewSize().top, kDisplay.top + c.y);
            EXPECT_EQ(point->getViewSize().getHeight(), kHandleHeight);
            EXPECT_EQ(point->getMouseableArea(), point->getViewSize());
        }
    }
}

TEST(EnvelopeDisplay, TheReleaseFollowsTheTableBackwardsFromEntryLPlusOneToEntryOne) {
    tEnvelope env;
    // Every entry differs, so a point read from the wrong entry shows.
    const float table[6] = {0.9f, 0.1f, 0.3f, 0.5f, 0.7f, 0.95f};
    env.display->setCurve(table, 4);
    env.display->setComponentY(vgcEnvAR::kAttack, 1.0f);
    env.display->setComponentY(vgcEnvAR::kRelease, 0.0f);
    // The start S is the attack handle's right edge (8, 5); one pixel of the release travel's 92
    // puts R two pixels right of it, at (10, 45).
    env.display->setComponentValue(vgcEnvAR::kRelease, 0.015f);

    const std::vector<CPoint> expected = {
        inDisplay(8, 5),
        inDisplay(8, 5 + 2),  // entry 5 (L + 1): 5 + trunc((1 - 0.95) x 40 + 0.5)
        inDisplay(9, 5 + 36), // entry 1: 5 + trunc((1 - 0.1) x 40 + 0.5)
        inDisplay(10, 45),
    };
    EXPECT_EQ(env.releasePath(), expected);
}

TEST(EnvelopeDisplay, TheEnvelopeCurveFallsFromTheAttackLevelToTheReleaseLevel) {
    buildLookupTables();
    tEnvelope env;
    env.display->setCurve(curveEnvelope, 256);
    env.display->setComponentY(vgcEnvAR::kRelease, 0.0f);
    env.display->setComponentValue(vgcEnvAR::kRelease, 1.0f);

    const std::vector<CPoint> path = env.releasePath();
    ASSERT_GT(path.size(), 90u);
    EXPECT_EQ(path.front(), inDisplay(8, 5));
    EXPECT_EQ(path[1], inDisplay(8, 5));
    EXPECT_EQ(path.back(), inDisplay(9 + 92, 45));
    EXPECT_EQ(path[path.size() - 2].y, path.back().y) << "the last curve point lies on the release level";
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(path[i].x - path[i - 1].x, i == 1 ? 0 : 1) << i;
        EXPECT_GE(path[i].y, path[i - 1].y) << i;
    }
}

TEST(EnvelopeDisplay, WithoutATableTheReleaseIsAStraightLine) {
    const float table[6] = {0, 0, 0.5f, 0.5f, 1, 1};
    struct Case {
        const char* what;
        std::function<void(vgcEnvAR&)> setCurve;
    };
    const std::vector<Case> cases = {
        {"no table set", [](vgcEnvAR&) {}},
        {"a null table",
         [&](vgcEnvAR& d) {
             d.setCurve(table, 4);
             d.setCurve(nullptr, 4);
         }},
        {"a length of 0", [&](vgcEnvAR& d) { d.setCurve(table, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tEnvelope env;
        c.setCurve(*env.display);
        env.display->setComponentY(vgcEnvAR::kRelease, 0.0f);
        env.display->setComponentValue(vgcEnvAR::kRelease, 0.5f);
        EXPECT_EQ(env.releasePath(), (std::vector<CPoint>{inDisplay(8, 5), inDisplay(9 + 46, 45)}));
    }
}

TEST(EnvelopeDisplay, WithTheTailOffNothingIsDrawnRightOfTheReleaseHandle) {
    tEnvelope env;
    env.display->setComponentY(vgcEnvAR::kRelease, 0.5f);
    env.display->setComponentValue(vgcEnvAR::kRelease, 0.5f);
    const double handleRight = env.release->getViewSize().left + 46 + kHandleWidth;
    const CRect beyond(handleRight + 1, kDisplay.top, kDisplay.right, kDisplay.bottom);
    const auto light = [](const CColor& c) { return c.red > 100 && c.green > 100 && c.blue > 100; };

    env.gui.idle();
    EXPECT_TRUE(env.display->getTail());
    EXPECT_GT(env.gui.countPixels(beyond, light), 100);

    env.display->setTail(false);
    env.gui.frame().invalid();
    env.gui.idle();
    EXPECT_EQ(env.gui.countPixels(beyond, light), 0);
    // The lines left of it are still there.
    EXPECT_GT(env.gui.countPixels(
                  CRect(kDisplay.left, kDisplay.top, handleRight - kHandleWidth, kDisplay.bottom), light),
              50);
}

} // namespace
