// The channel strip: the switch of the channel being edited (what it refreshes, which channel the
// edit pages' controls then write, what priority mode lets go of), the colours and images of the
// channel rows and mixer rows, and the channel menu with its process-wide clipboard. The engine is
// a noting Ondrix (notingOndrix.h), so a test sees every index the editor wrote.
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/voices/poly.h"
#include "tests/support/callRecord.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using VSTGUI::CControl;
using Probe = tOndrixEditorProbe;
using Calls = std::vector<std::string>;

// The skin's text colours.
constexpr int fontDefault = 0;
constexpr int fontSecond = 1;
constexpr int fontHighlight = 3;
constexpr int fontDisabled = 4;

class ChannelStrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        // Every channel plays: the default program switches most of them off.
        for (int ch = 0; ch < prm::numChans; ++ch)
            engine().setParam(prm::chanIndex(ch, prm::chanOn), 1.0f);
        // The clipboard outlives every editor of the process: each test starts with it empty.
        Ondrix_Editor::chanClip = {};
        ed.settle();
        editor().clearRecord();
        clearNotedCalls();
    }
    void TearDown() override { Ondrix_Editor::chanClip = {}; }

    Probe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }
    Probe::tShownControls& shown() { return editor().shown(); }
    float value(int chan, int local) { return engine().getParam(prm::chanIndex(chan, local)); }

    bool hasImage(CControl* control, const char* name) {
        return control && control->getBackground() && control->getBackground() == editor().findImage(name);
    }
    VSTGUI::CColor skinColour(int k) { return editor().getCurrentSkin()->colors[k]; }
    static VSTGUI::CColor colourOf(CControl* control) {
        if (auto* label = dynamic_cast<vgcTextLabel*>(control)) return label->getFontColor(0);
        return dynamic_cast<VSTGUI::CParamDisplay*>(control)->getFontColor();
    }
    // A drag of the control to v, reported as the kit reports it.
    static void drag(CControl* control, float v) {
        ASSERT_NE(control, nullptr);
        control->beginEdit();
        control->setValue(v);
        control->valueChanged();
        control->endEdit();
    }
    // Every parameter index the editor's writes reached the engine with.
    std::vector<int> writtenIndices() {
        std::vector<int> out;
        for (const std::string& call : notedEngineCalls({"setParam", "setParamAutomated"}))
            out.push_back(std::atoi(call.c_str() + call.find('(') + 1));
        return out;
    }
    // The channel's sounding voices whose key is held and which no fade was asked of.
    int held(int chan) {
        const auto& c = engine().stateLive.chan[chan];
        int count = 0;
        for (int i = 0; i < c.voiceCount; ++i)
            count += (c.poly[i].flags & tPoly::keyHeld) && !(c.poly[i].flags & tPoly::fadeRequest) ? 1 : 0;
        return count;
    }
    // The channel's sounding voices that were cut (asked to fade, or fading).
    int cut(int chan) {
        const auto& c = engine().stateLive.chan[chan];
        int count = 0;
        for (int i = 0; i < c.voiceCount; ++i)
            count += c.poly[i].flags & (tPoly::fadeRequest | tPoly::fading) ? 1 : 0;
        return count;
    }
    void midi(uint8_t status, uint8_t data1, uint8_t data2) {
        ed.host().sendMidi({{0, status, data1, data2}});
        ed.host().processReplacing(64);
    }

    tEditorHarness ed{&notingOndrixEntry};
};

// ---- The switch ---------------------------------------------------------------------------------

TEST_F(ChannelStrip, ASwitchRefreshesThePagesTheWheelsTheKeysTheColoursAndTheReadOut) {
    engine().setParam(prm::chanIndex(5, prm::chanMode), 1.0f);
    engine().prmSetCurDrumSlot(5, 12);
    auto* key =
        editor().addControl(new vgcControl(VSTGUI::CRect(10, 10, 20, 60), &editor(), evKey + 60, nullptr));
    editor().playControls().key[60 - firstKeyNote] = key;
    // The engine reported a key of channel 6 down while channel 1 was being edited.
    editor().playKeyboard(5, 60, 1.0f, false);
    EXPECT_EQ(key->getValue(), 0.0f);
    // The engine reported channel 6's modulation wheel turned, which the wheel of channel 1 does
    // not show.
    editor().setKeyboardWheel(5, 1, 0.75f); // wheel 1: modulation
    ASSERT_NE(shown().modWheel, nullptr);
    EXPECT_EQ(shown().modWheel->getValue(), 0.0f);
    for (int p = Probe::panelMixer; p < Probe::numPanels; ++p)
        editor().setPanelOpen(p, p == Probe::panelDrum);
    // A pad of channel 1's lit, and a parameter in the read-out.
    VSTGUI::CControl* pads[] = {editor().playControls().drumPad[3], editor().playControls().drumPad[12]};
    for (VSTGUI::CControl* pad : pads)
        ASSERT_NE(pad, nullptr);
    pads[0]->setValue(1.0f);
    pads[1]->setValue(0.0f);
    editor().setIndicatedParam(prm::chanIndex(0, prm::chanVolume));
    editor().markOverlayStale();

    editor().setCurChan(5);
    EXPECT_EQ(engine().prmGetCurChan(), 5);
    // The pads show the new channel's slot alone; the wheel and the keys the new channel's; the
    // read-out waits for the next parameter touched.
    EXPECT_EQ(pads[0]->getValue(), 0.0f);
    EXPECT_EQ(pads[1]->getValue(), 1.0f);
    EXPECT_EQ(shown().modWheel->getValue(), 0.75f);
    EXPECT_EQ(key->getValue(), 1.0f) << "the new channel's key shows pressed";
    EXPECT_EQ(editor().getIndicatedParam(), -1);
    // The rows: the new channel selected, the old one back to its state.
    EXPECT_TRUE(hasImage(shown().chanSeq[5], "channel-drum-selected"));
    EXPECT_TRUE(hasImage(shown().chanSeq[0], "channel-melody-normal"));
    EXPECT_TRUE(editor().overlayRefreshed()) << "the overlay follows the channel";

    // The browser: its selection follows the channel; the channel already edited is refreshed too
    // and keeps the patch channel count, which another channel resets.
    editor().setPanelOpen(Probe::panelDrum, false);
    editor().setPanelOpen(Probe::panelBrowser, true);
    editor().patchChannelCount = 3;
    ASSERT_FALSE(hasImage(shown().chanSeq[7], "channel-melody-normal-combi"));
    editor().setCurChan(5);
    EXPECT_EQ(editor().ctgPthUpdates, std::vector<int>{-1});
    EXPECT_EQ(editor().patchChannelCount, 3);
    // The rows show the combination's channels from the new one on, which they did not before.
    EXPECT_TRUE(hasImage(shown().chanSeq[7], "channel-melody-normal-combi"));
    editor().setCurChan(6);
    EXPECT_EQ(editor().patchChannelCount, 0);
    editor().setPanelOpen(Probe::panelBrowser, false);
}

// Priority mode sends the messages to the channel being edited: what the old channel's layer holds
// is let go only when the new channel lies outside that layer; a released note rings on.
TEST_F(ChannelStrip, PriorityModeLetsGoOfTheLayersHeldNotesOnlyWhenTheSwitchLeavesIt) {
    engine().stateLive.masterVoiceLimit = 128;
    // Channels 2 and 3 play as channel 1 does, linked to it.
    editor().chanCopy(0);
    for (const int ch : {1, 2}) {
        editor().chanPaste(ch);
        engine().setParam(prm::chanIndex(ch, prm::chanLink), 1.0f);
    }
    struct Row {
        const char* name;
        bool priority;
        int target;
        bool letGo;
    } rows[] = {
        {"within the layer", true, 1, false},
        {"outside the layer", true, 4, true},
        {"priority mode off", false, 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine().allSoundOff(-1, false);
        engine().resetMIDIControls(-1, false);
        engine().setParam(prm::priorityMode, 0.0f);
        editor().setCurChan(0);
        engine().setParam(prm::priorityMode, row.priority ? 1.0f : 0.0f);
        midi(0x90, 60, 100);
        midi(0xB0, 64, 127);
        ASSERT_EQ(held(0) + held(1) + held(2), 3);
        editor().setCurChan(row.target);
        EXPECT_EQ(held(0) + held(1) + held(2), row.letGo ? 0 : 3);
        EXPECT_EQ(engine().chanMIDI[0].sustain, row.letGo ? 0 : 1);
    }
    // A note released with no pedal down waits for nothing: its release rings on either way.
    for (const bool priority : {true, false}) {
        engine().allSoundOff(-1, false);
        engine().resetMIDIControls(-1, false);
        engine().setParam(prm::priorityMode, 0.0f);
        editor().setCurChan(0);
        engine().setParam(prm::priorityMode, priority ? 1.0f : 0.0f);
        midi(0x90, 62, 100);
        midi(0x80, 62, 0);
        ASSERT_EQ(held(0), 0);
        ASSERT_EQ(engine().stateLive.chan[0].voiceCount, 1) << "the release sounds";
        editor().setCurChan(4);
        EXPECT_EQ(cut(0), 0) << "priority " << priority;
    }
    engine().allSoundOff(-1, false);
    engine().setParam(prm::priorityMode, 0.0f);
}

// A drum kit loaded into the channel being edited brings up the drum page, whose common block must
// write that channel; the inserts, which tag2index resolves, keep channel 1's tags.
TEST_F(ChannelStrip, TheEditPagesCommonControlsWriteTheChannelShownAfterAModeChange) {
    const int kits = seqnPatch[1];
    ASSERT_GE(kits, 0);
    editor().setCurChan(3);
    ASSERT_EQ(engine().getChanMode(3), 0);
    ed.chooser.chooseId(static_cast<int64_t>(kits) * maxPatches + 0 + 2);
    editor().loadPatch(3);
    ed.settle();
    ASSERT_EQ(engine().getChanMode(3), 1) << "the kit is loaded";
    ed.click(tagPageButtons + 3, 1.0f);
    ed.settle();
    ASSERT_TRUE(editor().isPanelOpen(Probe::panelDrum));

    const float volume1 = value(0, prm::chanVolume);
    const float send1 = value(0, prm::chanSendReverb);
    const Probe::tChanStrip& drum = shown().edit[1].strip;
    ASSERT_EQ(drum.volume->getTag(), prm::chanIndex(3, prm::chanVolume));
    drag(drum.volume, 0.3f);
    drag(drum.send[1], 0.7f);
    EXPECT_FLOAT_EQ(value(3, prm::chanVolume), 0.3f);
    EXPECT_FLOAT_EQ(value(3, prm::chanSendReverb), 0.7f);
    EXPECT_EQ(value(0, prm::chanVolume), volume1);
    EXPECT_EQ(value(0, prm::chanSendReverb), send1);

    editor().setCurChan(8);
    ed.settle();
    ASSERT_TRUE(editor().isPanelOpen(Probe::panelMelody));
    clearNotedCalls();
    const int insertKnob = prm::ifxParamLocal(0, 0);
    EXPECT_EQ(shown().edit[0].ifxKnob[0][0]->getTag(), insertKnob) << "the inserts keep channel 1's tags";
    drag(shown().edit[0].ifxKnob[0][0], 0.6f);
    EXPECT_FLOAT_EQ(value(8, insertKnob), 0.6f);
    const std::vector<int> written = writtenIndices();
    EXPECT_FALSE(written.empty());
    for (const int index : written)
        EXPECT_LT(index, 28641) << "an editor id reached the engine";
    // The direct-input areas follow the channel as the block does.
    auto* area =
        editor().addControl(new vgcControl(VSTGUI::CRect(0, 0, 5, 5), &editor(), prm::chanPan, nullptr));
    editor().placeCommonArea(0, prm::chanPan, area);
    editor().setCurChan(7);
    EXPECT_EQ(area->getTag(), prm::chanIndex(7, prm::chanPan));
    EXPECT_EQ(shown().edit[0].strip.pan->getTag(), prm::chanIndex(7, prm::chanPan));
    EXPECT_EQ(shown().edit[0].ifxKnob[1][2]->getTag(), prm::ifxParamLocal(1, 2));
}

// ---- Rows ---------------------------------------------------------------------------------------

TEST_F(ChannelStrip, RowImagesAndColoursFollowTheChannelsStateAndTheBrowsedCombination) {
    const kavo::tVGSkin* skin = editor().getCurrentSkin();
    ASSERT_TRUE(skin && skin->colors && skin->colorCount > fontDisabled);
    ASSERT_NE(skinColour(fontDefault), skinColour(fontDisabled));
    ASSERT_NE(skinColour(fontSecond), skinColour(fontHighlight));
    engine().setParam(prm::chanIndex(6, prm::chanOn), 0.0f);
    engine().setParam(prm::chanIndex(11, prm::chanMode), 1.0f);
    engine().setParam(prm::chanIndex(12, prm::chanOutputBus), 1.0f);
    ASSERT_EQ(engine().getChanBus(12), 1);
    engine().setParam(prm::priorityMode, 1.0f);
    ed.settle();
    editor().setCurChan(2);

    struct Row {
        int chan;
        const char* row;
        const char* name;
        int nameColour, rowColour, sendColour;
    };
    const auto check = [&](const Row& r) {
        SCOPED_TRACE(r.chan);
        EXPECT_TRUE(hasImage(shown().chanSeq[r.chan], r.row)) << r.row;
        EXPECT_TRUE(hasImage(editor().browserControls().chanName[r.chan], r.name)) << r.name;
        EXPECT_EQ(colourOf(editor().browserControls().chanName[r.chan]), skinColour(r.nameColour));
        const Probe::tChanStrip& mixer = shown().mixer[r.chan];
        for (CControl* control :
             {mixer.volumeText, mixer.panText, mixer.voiceLimit, mixer.transpose, mixer.bus})
            EXPECT_EQ(colourOf(control), skinColour(r.rowColour));
        for (CControl* control : mixer.sendText)
            EXPECT_EQ(colourOf(control), skinColour(r.sendColour));
    };
    const Row plain[] = {
        {2, "channel-melody-selected", "channel-name-selected", fontSecond, fontHighlight, fontHighlight},
        {3, "channel-melody-normal", "channel-name", fontDefault, fontDefault, fontDefault},
        {6, "channel-melody-off", "channel-name", fontDisabled, fontDisabled, fontDisabled},
        {11, "channel-drum-normal", "channel-name", fontDefault, fontDefault, fontDefault},
        {12, "channel-melody-normal", "channel-name", fontDefault, fontDefault, fontDisabled},
    };
    for (const Row& r : plain)
        check(r);
    engine().setParam(prm::priorityMode, 0.0f);
    ed.settle();
    check(
        {2, "channel-melody-selected", "channel-name-selected", fontHighlight, fontHighlight, fontHighlight});

    // The browser shows a combination: the channels after the current one that it would fill.
    const int start = seqnPatch[50];
    tPatchCategorySummary category;
    ASSERT_TRUE(copyPatchCategory(start, &category));
    const int n = category.patches[0].numChs;
    ASSERT_GT(n, 4);
    ASSERT_LT(2 + n, prm::numChans);
    editor().setPanelOpen(Probe::panelBrowser, true);
    editor().setCurPatch(start, 0);
    editor().updateChanColor(-1);
    check(
        {2, "channel-melody-selected", "channel-name-selected", fontHighlight, fontHighlight, fontHighlight});
    check({3, "channel-melody-normal-combi", "channel-name-selected-combi", fontDefault, fontDefault,
           fontDefault});
    check({6, "channel-melody-off-combi", "channel-name-selected-combi", fontDisabled, fontDisabled,
           fontDisabled});
    const bool lastIsDrum = engine().getChanMode(1 + n) == 1;
    check({1 + n, lastIsDrum ? "channel-drum-normal-combi" : "channel-melody-normal-combi",
           "channel-name-selected-combi", fontDefault, fontDefault, fontDefault});
    EXPECT_TRUE(hasImage(shown().chanSeq[2 + n],
                         engine().getChanMode(2 + n) == 1 ? "channel-drum-normal" : "channel-melody-normal"));
    EXPECT_TRUE(hasImage(shown().chanSeq[1], "channel-melody-normal")) << "before the current channel";
    editor().setPanelOpen(Probe::panelBrowser, false);
}

// ---- The channel menu and its clipboard -----------------------------------------------------------

TEST_F(ChannelStrip, TheMenuOffersPasteAndSwapOnlyAfterACopyAndAnswersWhetherTheChannelChanged) {
    editor().chanMenuRuns = true;
    ed.chooser.cancel();
    EXPECT_FALSE(editor().chanMenu(4));
    ASSERT_EQ(ed.chooser.requests().size(), 1u);
    const std::vector<OsMenuItem> first = ed.chooser.requests().back().items;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].title, "Copy Channel");
    EXPECT_EQ(first[1].title, "Paste Channel");
    EXPECT_EQ(first[2].title, "Swap Channel");
    EXPECT_FALSE(first[0].disabled);
    EXPECT_TRUE(first[1].disabled);
    EXPECT_TRUE(first[2].disabled);

    engine().setParam(prm::chanIndex(4, prm::chanVolume), 0.2f);
    ed.chooser.chooseId(11);
    EXPECT_FALSE(editor().chanMenu(4));
    ed.chooser.cancel();
    EXPECT_FALSE(editor().chanMenu(4));
    EXPECT_FALSE(ed.chooser.requests().back().items[1].disabled);
    EXPECT_FALSE(ed.chooser.requests().back().items[2].disabled);

    // A paste through the menu: the button of the channel shows its state again (the dispatch).
    engine().setParam(prm::chanIndex(7, prm::chanOn), 0.0f);
    ed.settle();
    ASSERT_EQ(shown().chanNumber[7]->getValue(), 0.0f);
    ed.chooser.chooseId(12);
    ed.rightClick(prm::chanIndex(7, prm::chanOn));
    EXPECT_FLOAT_EQ(value(7, prm::chanVolume), 0.2f);
    EXPECT_EQ(value(7, prm::chanOn), 1.0f);
    EXPECT_EQ(shown().chanNumber[7]->getValue(), 1.0f);
    // At the number button's bottom-left corner.
    const VSTGUI::CRect& button = shown().chanNumber[7]->getViewSize();
    EXPECT_EQ(ed.chooser.requests().back().x, button.left);
    EXPECT_EQ(ed.chooser.requests().back().y, button.bottom);
    ed.chooser.chooseId(13);
    EXPECT_TRUE(editor().chanMenu(8));
}

TEST_F(ChannelStrip, PasteKeepsTheTargetsLinkAndSwapTwiceRestoresChannelAndClipboard) {
    engine().setParam(prm::chanIndex(5, prm::chanVolume), 0.2f);
    engine().setParam(prm::chanIndex(5, prm::chanLink), 1.0f);
    engine().setParam(prm::chanIndex(5, prm::ifxParamLocal(1, 1)), 0.9f);
    engine().setChanName(5, "Source");
    editor().chanCopy(5);

    editor().chanPaste(3);
    EXPECT_STREQ(engine().getChanName(3), "Source");
    EXPECT_FLOAT_EQ(value(3, prm::chanVolume), 0.2f);
    EXPECT_FLOAT_EQ(value(3, prm::ifxParamLocal(1, 1)), 0.9f);
    EXPECT_EQ(value(3, prm::chanLink), 0.0f) << "the target keeps its link";
    editor().chanPaste(9);
    EXPECT_FLOAT_EQ(value(9, prm::chanVolume), 0.2f) << "a paste leaves the clipboard as it was";

    // Channel 2 differs from the clipboard everywhere a drum channel differs from a melody one.
    engine().setParam(prm::chanIndex(2, prm::chanMode), 1.0f);
    engine().setParam(prm::chanIndex(2, prm::chanLink), 1.0f);
    engine().setChanName(2, "Drums");
    std::vector<float> channel(prm::chanBlockSize);
    for (int k = 0; k < prm::chanBlockSize; ++k)
        channel[k] = value(2, prm::chanMode + k);
    const Ondrix_Editor::tChanClip clip = Ondrix_Editor::chanClip;

    editor().chanSwap(2);
    EXPECT_STREQ(engine().getChanName(2), "Source");
    EXPECT_STREQ(Ondrix_Editor::chanClip.name, "Drums");
    EXPECT_EQ(engine().getChanMode(2), 0);
    EXPECT_FLOAT_EQ(value(2, prm::chanVolume), 0.2f);
    EXPECT_EQ(Ondrix_Editor::chanClip.values[prm::chanMode - prm::chanMode], 1.0f);
    EXPECT_EQ(Ondrix_Editor::chanClip.values[prm::chanLink - prm::chanMode], clip.values[2])
        << "the clipboard keeps its link";
    editor().chanSwap(2);
    EXPECT_STREQ(engine().getChanName(2), "Drums");
    EXPECT_STREQ(Ondrix_Editor::chanClip.name, "Source");
    for (int k = 0; k < prm::chanBlockSize; ++k) {
        ASSERT_EQ(value(2, prm::chanMode + k), channel[k]) << "local " << prm::chanMode + k;
        ASSERT_EQ(Ondrix_Editor::chanClip.values[k], clip.values[k]) << "local " << prm::chanMode + k;
    }
}

TEST_F(ChannelStrip, AChannelCopiedInOneEditorPastesInAnotherInstancesEditor) {
    const auto other = ed.makeInstance();
    ASSERT_TRUE(other->built()) << other->error();
    auto* otherEditor = dynamic_cast<Ondrix_Editor*>(other->engine().editor);
    ASSERT_NE(otherEditor, nullptr);
    engine().setParam(prm::chanIndex(1, prm::chanPan), 0.1f);
    engine().setChanName(1, "Left");
    editor().chanCopy(1);
    otherEditor->chanPaste(6);
    EXPECT_FLOAT_EQ(other->engine().getParam(prm::chanIndex(6, prm::chanPan)), 0.1f);
    EXPECT_STREQ(other->engine().getChanName(6), "Left");
}

} // namespace
