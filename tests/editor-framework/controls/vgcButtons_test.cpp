// Presses on the buttons, the four-state switch, the momentary button and the play controls: what
// they report, which frame they show, and how edits begin and end.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "framework/shell/kavoVSTInstrument.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/controlDriver.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VSTGUI;

namespace {

// Frame i of a strip has red = 40 x i, so a pixel tells the frame drawn.
CBitmap* numberedStrip(int32_t frames, int32_t height) {
    // Red 40 × frame stays within a byte up to frame 6 (240).
    return makeStrip(40, height, frames, [](int32_t frame) {
        return CColor{uint8_t(40 * frame), 0, 60, 255};
    });
}

int shownFrame(const tGuiFrame& gui, CPoint where) {
    // Integer division undoes the strip's colouring: red 120 reads as frame 3.
    return gui.pixel(where).red / 40;
}

// Answers only the interface version; every other host request gets 0.
intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// A switch on a frame whose editor records the edits.
struct SwitchFixture {
    tTempFolder folder;
    kavoVSTInstrument shell{
        quietHost, 1, 2, 0, 2, "Kestrova", "SwitchTest", 1, vstFourCC('S', 'w', 'T', 't')};
    tRecordingGUIEditor* editor = new tRecordingGUIEditor(&shell, 200, 100);
    tRecordingListener listener;
    tGuiFrame gui{200, 100, 1.0, editor};
    vgcOnOffSwitch* button = nullptr;
    const CPoint inside{30, 30};
    const CPoint outside{150, 80};

    SwitchFixture() {
        shell.setEditor(editor);
        CBitmap* strip = numberedStrip(6, 20);
        // The switch covers x 20–60 and y 20–40, so inside (30, 30) is on it and outside (150, 80)
        // is not.
        button = gui.add(new vgcOnOffSwitch(CRect(20, 20, 60, 40), &listener, 5, strip, 2, 0));
        // Drops this function's reference; the switch keeps the strip through its own.
        strip->forget();
    }
};

TEST(Buttons, SwitchReportsOnlyAReleaseInside) {
    SwitchFixture f;
    // A press from off shows 0.33 and opens an edit but reports nothing. The release reports 1.0
    // and closes the edit.
    f.gui.down(f.inside);
    EXPECT_FLOAT_EQ(f.button->getValue(), 0.33f);
    EXPECT_EQ(f.editor->editDepth, 1);
    f.gui.up(f.inside);
    EXPECT_EQ(f.listener.values(), std::vector<float>{1.0f});
    EXPECT_EQ(f.editor->editDepth, 0);

    // A press from on shows 0.66, which is frame 2 in the LED table below.
    f.gui.down(f.inside);
    EXPECT_FLOAT_EQ(f.button->getValue(), 0.66f);
    f.gui.move(f.outside);
    f.gui.idle();
    EXPECT_EQ(shownFrame(f.gui, f.inside), 3) << "outside shows the state before the press";
    f.gui.move(f.inside);
    f.gui.idle();
    EXPECT_EQ(shownFrame(f.gui, f.inside), 2);
    f.gui.up(f.inside);
    EXPECT_EQ(f.listener.values(), (std::vector<float>{1.0f, 0.0f}));

    // Released outside: there is no third report, the switch stays off at frame 0 and the edit
    // still closes.
    f.gui.down(f.inside);
    f.gui.move(f.outside);
    f.gui.up(f.outside);
    f.gui.idle();
    EXPECT_EQ(f.listener.reports.size(), 2u);
    EXPECT_EQ(shownFrame(f.gui, f.inside), 0);
    EXPECT_EQ(f.editor->editDepth, 0);
}

TEST(Buttons, SwitchCancelBringsBackTheStateAndEndsTheEdit) {
    SwitchFixture f;
    f.button->setValue(1.0f);
    // Cancelling a press on a switch that is on reports nothing, keeps 1.0 and closes the edit the
    // press opened.
    f.gui.down(f.inside);
    f.gui.frame().platformOnMouseCancel();
    EXPECT_TRUE(f.listener.reports.empty());
    EXPECT_FLOAT_EQ(f.button->getValue(), 1.0f);
    EXPECT_EQ(f.editor->editDepth, 0);
    EXPECT_EQ(f.editor->begins, f.editor->ends);

    // Not left dead: the next press works.
    f.gui.down(f.inside);
    // The switch was still on, so this click turns it off and reports 0.0.
    f.gui.up(f.inside);
    EXPECT_EQ(f.listener.values(), std::vector<float>{0.0f});
}

TEST(Buttons, SwitchLedFramesTable) {
    struct Case {
        const char* name;
        float value;
        bool led0;
        bool led1;
        int frame;
    };
    // Frames: off 0, pressed while on 2, on 3, on with LED 0 at 4, and 5 in both cases here where
    // LED 1 is set.
    for (const Case& c :
         {Case{"on, no LED", 1.0f, false, false, 3}, Case{"on, LED 0", 1.0f, true, false, 4},
          Case{"on, both LEDs", 1.0f, true, true, 5}, Case{"off, LED 1", 0.0f, false, true, 5},
          Case{"off", 0.0f, false, false, 0}, Case{"pressed while on", 0.66f, false, false, 2}}) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no value or LED carries over.
        SwitchFixture f;
        f.button->setValue(c.value);
        f.button->setLED(0, c.led0);
        f.button->setLED(1, c.led1);
        f.gui.idle();
        EXPECT_EQ(shownFrame(f.gui, f.inside), c.frame);
        EXPECT_EQ(f.button->getLED(32), c.led0) << "LED numbers wrap at 32";
    }
}

TEST(Buttons, PlayKeyVelocityFromTopToBottomAndRelease) {
    tRecordingListener listener;
    tGuiFrame gui;
    auto* key = gui.add(new vgcPlayKeyboard(CRect(10, 10, 30, 50), &listener, 60, nullptr));
    EXPECT_FLOAT_EQ(key->getValue(), 0.0f);
    // The press heights fit (y − top + 1) / height on the 40-pixel key: y 19 gives 10/40 = 0.25, y
    // 29 gives 0.5, and y 49 gives 1.0.
    gui.down({20, 19});
    // Dragging below the key changes nothing; the release reports 0.0 as the note's end.
    gui.move({20, 70});
    gui.up({20, 70});
    gui.down({20, 49});
    gui.up({20, 49});
    EXPECT_EQ(listener.values(), (std::vector<float>{0.25f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(listener.begins, 2);
    EXPECT_EQ(listener.ends, 2);
}

TEST(Buttons, PlayKeyReleasesItsNoteOnCancel) {
    tRecordingListener listener;
    tGuiFrame gui;
    auto* key = gui.add(new vgcPlayKeyboard(CRect(10, 10, 30, 50), &listener, 60, nullptr));
    gui.down({20, 29});
    // A cancelled press also reports 0.0, ends the edit and leaves the key at 0.
    gui.frame().platformOnMouseCancel();
    EXPECT_EQ(listener.values(), (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(listener.ends, 1);
    EXPECT_FLOAT_EQ(key->getValue(), 0.0f);
}

TEST(Buttons, PlayOnOffButtonReportsTheReleaseThenShowsOn) {
    tRecordingListener listener;
    tGuiFrame gui;
    CBitmap* strip = numberedStrip(2, 20);
    auto* button = gui.add(new vgcPlayOnOffButton(CRect(10, 10, 50, 30), &listener, 2, strip));
    strip->forget();
    // The press at x 19 reports 0.25, as 10 of the 40-pixel width. The release reports 0.0 and
    // leaves the button on, at frame 1.
    gui.down({19, 20});
    gui.up({19, 20});
    EXPECT_EQ(listener.values(), (std::vector<float>{0.25f, 0.0f}));
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    gui.idle();
    EXPECT_EQ(shownFrame(gui, {20, 20}), 1);
}

TEST(Buttons, KickButtonReportsOnceAtAReleaseInside) {
    tRecordingListener listener;
    tGuiFrame gui;
    auto* kick = gui.add(new vgcKickButton(CRect(10, 10, 50, 30), &listener, 2, nullptr));
    // One click reports 1.0. The press released outside after it reports nothing, and the button
    // falls back to 0.
    ctl::click(gui, *kick);
    gui.down({20, 20});
    gui.move({100, 80});
    gui.up({100, 80});
    EXPECT_EQ(listener.values(), std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(kick->getValue(), 0.0f);
    EXPECT_EQ(listener.begins, listener.ends);
}

TEST(Buttons, OnOffButtonTogglesByMouseOnlyAndCaptionFollowsItsColour) {
    tRecordingListener listener;
    tGuiFrame gui;
    auto* button = gui.add(new vgcOnOffButton(CRect(10, 10, 50, 30), &listener, 2, nullptr, 0));
    // Return and Space go unhandled (-1) and toggle nothing; only the click below does.
    for (const unsigned char virt : {VKEY_RETURN, VKEY_SPACE}) {
        VstKeyCode code{};
        code.virt = virt;
        EXPECT_EQ(ctl::key(gui, *button, code), -1);
    }
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    ctl::click(gui, *button);
    EXPECT_EQ(listener.values(), std::vector<float>{1.0f});

    // A visible colour makes a caption one pixel lower than the button, and a colour with alpha 0
    // removes it.
    CColor white = kWhiteCColor;
    button->setText("Mono", white);
    ASSERT_NE(button->getCaption(), nullptr);
    EXPECT_EQ(button->getCaption()->getViewSize(), CRect(10, 11, 50, 31));
    EXPECT_STREQ(button->getCaption()->getText(0), "Mono");
    CColor clear{255, 255, 255, 0};
    button->setText("Mono", clear);
    EXPECT_EQ(button->getCaption(), nullptr);
}

TEST(Buttons, MultiSwitchTakesPositionsBelowOneAsOne) {
    tRecordingListener listener;
    tGuiFrame gui;
    CPoint offset;
    CBitmap* strip = numberedStrip(2, 20);
    // With this strip and size the switch has one position, and it shows frame 0.
    auto* single = gui.add(new vgcVSwitch(CRect(10, 10, 50, 50), &listener, 2, strip, 0, offset));
    strip->forget();
    EXPECT_EQ(single->getNbPositions(), 1);
    gui.idle();
    EXPECT_EQ(shownFrame(gui, {20, 20}), 0);
}

} // namespace
