// The drum pads: the note a pad plays, the slot it selects, and its lamp from the engine's pad
// reports. The engine is a noting Ondrix (notingOndrix.h), so the notes the editor asks for are
// recorded; the pad controls are the test's own, in the places the drum page will fill.
#include "editor-framework/controls/vgcControl.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "tests/support/callRecord.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        // Every pad and lamp of the drum page.
        for (int s = 0; s < prm::numDrumSlots; ++s) {
            const double x = 10 + (s % 13) * 40, y = 10 + (s / 13) * 20;
            editor().playControls().drumPad[s] = editor().addControl(
                new vgcControl(VSTGUI::CRect(x, y, x + 30, y + 8), &editor(), evDrumPad + s, nullptr));
            editor().playControls().drumLamp[s] = editor().addControl(
                new vgcControl(VSTGUI::CRect(x, y + 9, x + 30, y + 12), &editor(), -1, nullptr));
        }
        editor().clearRecord();
        clearNotedCalls();
    }

    tOndrixEditorProbe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }
    tChanState& chan(int ch) { return engine().stateLive.chan[ch]; }
    float lamp(int slot) { return editor().playControls().drumLamp[slot]->getValue(); }
    std::vector<std::string> notes() { return notedEngineCalls({"noteOn", "noteOff"}); }

    tEditorHarness ed{&notingOndrixEntry};
};

TEST_F(Pads, APadPlaysItsSlotOnTheChannelBeingEdited) {
    editor().setCurrentChannel(3);
    chan(3).transpose = 2;
    editor().setCurDrumSlot(10, true, 1.0f);
    editor().setCurDrumSlot(10, true, 0.0f);
    editor().setCurDrumSlot(11, true, -1.0f); // Shift: selected, silent
    EXPECT_THAT(notes(), ElementsAre(callText("noteOn", 3, 3, 32, 127, false, true, 0, -1),
                                     callText("noteOff", 3, 3, 32, true)));
    EXPECT_EQ(engine().prmGetCurDrumSlot(3), 11);
    EXPECT_EQ(editor().playControls().drumPad[10]->getValue(), 0.0f);
    EXPECT_EQ(editor().playControls().drumPad[11]->getValue(), 1.0f);
}

TEST_F(Pads, MIDISelectMakesAPlayedSlotTheOneEditedWithoutPlayingIt) {
    chan(0).drum.midiSelect = true;
    ASSERT_TRUE(engine().getChanDrumMIDISelect(0));
    engine().playDrumSlot(0, 7, true);
    engine().playDrumSlot(1, 9, true); // another channel's pad selects nothing
    ed.idle();
    EXPECT_EQ(engine().prmGetCurDrumSlot(0), 7);
    EXPECT_EQ(lamp(7), 1.0f);
    EXPECT_THAT(notes(), IsEmpty());
}

TEST_F(Pads, TheLampShowsFlashHoldAndMuteGroup) {
    chan(0).drum.slot[3].muteGroup = 1;
    chan(0).drum.slot[7].muteGroup = 1;
    editor().setCurDrumSlot(7, false, 0.0f);
    editor().updateDrumSlotLED(-1);
    EXPECT_FLOAT_EQ(lamp(3), 0.33f) << "in the selected slot's mute group";
    EXPECT_EQ(lamp(4), 0.0f);

    editor().playDrumSlot(0, 3, true);
    EXPECT_EQ(lamp(3), 1.0f) << "flashing";
    EXPECT_FLOAT_EQ(editor().padFlash(0, 3), 0.099f);
    editor().endPadFlash(0, 3);
    editor().updateDrumSlotLED(3);
    EXPECT_FLOAT_EQ(lamp(3), 0.67f) << "held";

    // More offs than ons read as not held, and the count is kept as it is.
    editor().playDrumSlot(0, 3, false);
    editor().playDrumSlot(0, 3, false);
    EXPECT_EQ(editor().padHold(0, 3), -1);
    EXPECT_FLOAT_EQ(lamp(3), 0.33f);
    editor().playDrumSlot(0, 3, true);
    editor().endPadFlash(0, 3);
    editor().updateDrumSlotLED(3);
    EXPECT_FLOAT_EQ(lamp(3), 0.33f);

    editor().playDrumSlot(0, 5, true);
    editor().resetDrumSlotLED(-1);
    for (int s = 0; s < prm::numDrumSlots; ++s)
        EXPECT_EQ(lamp(s), 0.0f) << "slot " << s;
}

TEST_F(Pads, AProgramChangeLetsGoOfThePadsOfEveryChannel) {
    // Channel 10 plays the default kit; one of its pads is held when the program changes.
    ASSERT_EQ(chan(9).mode, 1);
    engine().noteOn(9, 9, 36, 100, false, false, 0, -1);
    ed.idle();
    int held = 0;
    for (int s = 0; s < prm::numDrumSlots; ++s)
        held += editor().padHold(9, s);
    ASSERT_GT(held, 0);

    ed.host().dispatch(effSetProgram, 0, 0); // the instrument's only program, set again
    ed.idle();
    editor().setCurrentChannel(9);
    editor().updateDrumSlotLED(-1);
    for (int s = 0; s < prm::numDrumSlots; ++s) {
        EXPECT_LT(editor().padHold(9, s), 1) << "slot " << s;
        EXPECT_LT(lamp(s), 0.67f) << "slot " << s;
    }
}

} // namespace
