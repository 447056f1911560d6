// The on-screen keyboard and the computer keys: which notes reach the engine and on which channels,
// what the keys show, and the shortcuts of the pages. The engine is a noting Ondrix
// (notingOndrix.h), so every test sees the notes the editor asked for; the pages' operations are
// the probe's records. After every test no voice of any channel may still be held.
#include "editor-framework/controls/vgcControl.h"
#include "framework/platform/kavoCocoa.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "instrument/voices/poly.h"
#include "platform/os/osAlert.h"
#include "tests/support/callRecord.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

VstKeyCode character(char c) {
    return {static_cast<unsigned char>(c), 0, 0};
}
VstKeyCode virtualKey(int code) {
    return {0, static_cast<unsigned char>(code), 0};
}

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        {
            kavoSyncScope hold(syncConfig);
            savedConfig = config;
        }
        setConfig(true, false);
        editor().clearRecord();
        clearNotedCalls();
    }
    void TearDown() override {
        // Whatever a test played, nothing may go on sounding.
        for (int ch = 0; ch < prm::numChans; ++ch)
            for (const tPoly& voice : engine().stateLive.chan[ch].poly)
                EXPECT_FALSE((voice.flags & tPoly::keyHeld) && !(voice.flags & tPoly::fadeRequest))
                    << "a voice of channel " << ch + 1 << " is still held";
        kavoSyncScope hold(syncConfig);
        config = savedConfig;
    }

    tOndrixEditorProbe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }

    void setConfig(bool computerKeyboard, bool autoLoad) {
        editor().changeConfigValue([&](tConfig& c) {
            c.computerKeyboard = computerKeyboard ? 1 : 0;
            c.autoLoadPatch = autoLoad ? 1 : 0;
        });
    }
    // Only this page shown.
    void showPage(Ondrix_Editor::tPanel page) {
        for (int p = 0; p < Ondrix_Editor::numPanels; ++p)
            editor().setPanelOpen(p, p == page);
    }
    Strings notes() { return notedEngineCalls({"noteOn", "noteOff"}); }
    int heldVoices(int ch) {
        int held = 0;
        for (const tPoly& voice : engine().stateLive.chan[ch].poly)
            held += (voice.flags & tPoly::keyHeld) && !(voice.flags & tPoly::fadeRequest) ? 1 : 0;
        return held;
    }
    // A key control of the keyboard strip for note `note`, as the strip will make it.
    VSTGUI::CControl* keyControl(int note) {
        auto* control = editor().addControl(
            new vgcControl(VSTGUI::CRect(10, 10, 20, 60), &editor(), evKey + note, nullptr));
        editor().playControls().key[note - firstKeyNote] = control;
        return control;
    }

    tEditorHarness ed{&notingOndrixEntry};
    tConfig savedConfig{};
};

TEST_F(Keys, CapsLockPlaysNoteKeysOverTheLinkedChannels) {
    // Channel 2 linked to channel 1: a key of channel 1 sounds on both.
    engine().setParam(prm::chanIndex(1, prm::chanLink), 1.0f);
    int first = -1, last = -1;
    engine().getLinkedChans(0, &first, &last);
    ASSERT_EQ(last, 1);
    const struct {
        char c;
        Ondrix_Editor::tPanel page;
        int note;
    } rows[] = {{'z', Ondrix_Editor::panelBrowser, 48},
                {',', Ondrix_Editor::panelBrowser, 60},
                {'_', Ondrix_Editor::panelSeq, 80},
                {'9', Ondrix_Editor::panelMixer, 73}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.c);
        showPage(row.page);
        clearNotedCalls();
        EXPECT_EQ(ed.keyDown(character(row.c), 0, true), 1);
        EXPECT_EQ(ed.keyUp(character(row.c), 0, true), 1);
        EXPECT_THAT(notes(), ElementsAre(callText("noteOn", 0, 1, row.note, 97, false, false, 0, -1),
                                         callText("noteOff", 0, 1, row.note, false)));
    }
    // A character of neither text is a shortcut even with Caps Lock on.
    clearNotedCalls();
    const float priority = engine().getParam(prm::priorityMode);
    ed.key('a', 0, true);
    EXPECT_EQ(engine().getParam(prm::priorityMode), 1.0f - priority);
    EXPECT_THAT(notes(), IsEmpty());
}

TEST_F(Keys, WithoutCapsLockTheKeysAreShortcuts) {
    showPage(Ondrix_Editor::panelMixer);
    const int seqOn = prm::chanIndex(0, prm::seqOn);
    const float seq = engine().getParam(seqOn);
    ed.key('q');
    EXPECT_EQ(engine().getParam(seqOn), 1.0f - seq);
    // A note on a channel without the sequencer, which 'q' just switched on for channel 1.
    const int on3 = prm::chanIndex(2, prm::chanOn);
    const float wasOn = engine().getParam(on3);
    engine().setParam(on3, 1.0f);
    engine().noteOn(2, 2, 60, 100, false, false, 0, -1);
    ASSERT_EQ(heldVoices(2), 1);
    clearNotedCalls();
    ed.key('z');
    EXPECT_EQ(heldVoices(2), 0) << "the panic lets every voice go";
    EXPECT_THAT(notes(), IsEmpty());
    engine().setParam(on3, wasOn);

    // The mixer's volume keys scale every channel that is on, and never past full volume.
    const int volume = prm::chanIndex(0, prm::chanVolume);
    ASSERT_TRUE(engine().getChanOn(0));
    engine().setParam(volume, 0.999f);
    std::vector<float> before(prm::numChans);
    for (int ch = 0; ch < prm::numChans; ++ch)
        before[ch] = engine().getParam(prm::chanIndex(ch, prm::chanVolume));
    ed.key('9');
    for (int ch = 0; ch < prm::numChans; ++ch)
        EXPECT_FLOAT_EQ(engine().getParam(prm::chanIndex(ch, prm::chanVolume)),
                        engine().getChanOn(ch) ? before[ch] * 0.995f : before[ch])
            << "channel " << ch + 1;
    ed.key('0');
    EXPECT_FLOAT_EQ(engine().getParam(volume), 0.999f);
    ed.key('0');
    ed.key('0');
    EXPECT_EQ(engine().getParam(volume), 1.0f);
}

TEST_F(Keys, PageKeysOpenTheirPages) {
    // Through the engine's page parameter and its report, as a musician's key press goes; the page
    // button of the page opened is the one lit.
    const struct {
        char c;
        Ondrix_Editor::tPanel panel;
        Ondrix_Editor::tPage page;
    } rows[] = {{'m', Ondrix_Editor::panelMixer, Ondrix_Editor::pageMixer},
                {'p', Ondrix_Editor::panelBrowser, Ondrix_Editor::pagePreset},
                {'s', Ondrix_Editor::panelSeq, Ondrix_Editor::pageSeq},
                {'e', Ondrix_Editor::panelMelody, Ondrix_Editor::pageEdit},
                {'u', Ondrix_Editor::panelSetup, Ondrix_Editor::pageSetup},
                {'m', Ondrix_Editor::panelMixer, Ondrix_Editor::pageMixer}};
    ed.settle();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.c);
        EXPECT_EQ(ed.key(row.c), 1);
        ed.settle();
        for (int n = Ondrix_Editor::panelMixer; n < Ondrix_Editor::numPanels; ++n) {
            if (n == Ondrix_Editor::panelCategories) continue;
            EXPECT_EQ(editor().isPanelOpen(n), n == row.panel) << "panel " << n;
        }
        for (int page = 0; page < Ondrix_Editor::numPages; ++page)
            EXPECT_EQ(editor().lifeControls().pageButton[page]->getValue(), page == row.page ? 1.0f : 0.0f)
                << "page button " << page;
    }
}

TEST_F(Keys, KeyStateIsKeptPerChannelAndShownForTheChannelBeingEdited) {
    VSTGUI::CControl* key60 = keyControl(60);
    // The same screen key pressed twice plays one note.
    editor().playKeyboard(0, 60, 0.8f, true);
    editor().playKeyboard(0, 60, 0.9f, true);
    EXPECT_EQ(key60->getValue(), 1.0f);
    editor().playKeyboard(0, 60, 0.0f, true);
    EXPECT_THAT(notes(), ElementsAre(callText("noteOn", 0, 0, 60, 103, false, false, 0, -1),
                                     callText("noteOff", 0, 0, 60, false)));
    EXPECT_EQ(key60->getValue(), 0.0f);

    // The engine plays channel 5: stored, drawn once channel 5 is edited, silent all along.
    clearNotedCalls();
    engine().playKeyboard(4, 60, true);
    ed.idle();
    EXPECT_TRUE(editor().keyShownDown(4, 60 - firstKeyNote));
    EXPECT_EQ(key60->getValue(), 0.0f);
    editor().setCurrentChannel(4);
    editor().updateKeyboards();
    EXPECT_EQ(key60->getValue(), 1.0f);
    EXPECT_THAT(notes(), IsEmpty());

    // The reset of one channel's keys clears that channel only.
    engine().playKeyboard(6, 62, true);
    engine().allNotesOff(4, 0.0f);
    ed.idle();
    EXPECT_EQ(key60->getValue(), 0.0f);
    EXPECT_FALSE(editor().keyShownDown(4, 60 - firstKeyNote));
    EXPECT_TRUE(editor().keyShownDown(6, 62 - firstKeyNote));
}

TEST_F(Keys, AHeldNoteEndsOnTheChannelsItStartedOn) {
    const VstKeyCode z = character('z');
    const struct {
        const char* name;
        std::function<void()> between;
        unsigned upModifiers;
        bool upCapsLock;
    } rows[] = {
        {"the next channel edited", [&] { ed.key(VKEY_DOWN, kavoKeyModControl); }, 0, true},
        {"Caps Lock turned off", [] {}, 0, false},
        {"Shift held at the release", [] {}, kavoKeyModShift, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        editor().setCurChan(0);
        clearNotedCalls();
        ed.keyDown(z, 0, true);
        EXPECT_GT(heldVoices(0), 0);
        row.between();
        EXPECT_EQ(ed.keyUp(z, row.upModifiers, row.upCapsLock), 1);
        EXPECT_THAT(notedEngineCalls("noteOff"), ElementsAre(callText("noteOff", 0, 0, 48, false)));
        EXPECT_EQ(heldVoices(0) + heldVoices(1), 0);
        EXPECT_FALSE(editor().keyShownDown(0, 48 - firstKeyNote));
        EXPECT_FALSE(editor().keyShownDown(1, 48 - firstKeyNote));
    }

    // A screen key held while another channel becomes the one edited, then the mouse let go: the
    // dispatch releases the held key on the channel edited by then.
    VSTGUI::CControl* key60 = keyControl(60);
    editor().setCurChan(0);
    clearNotedCalls();
    editor().playKeyboard(0, 60, 1.0f, true);
    editor().setCurChan(1);
    editor().playKeyboard(1, 60, 0.0f, true);
    EXPECT_THAT(notedEngineCalls("noteOff"), ElementsAre(callText("noteOff", 0, 0, 60, false)));
    EXPECT_FALSE(editor().keyShownDown(0, 60 - firstKeyNote));
    editor().setCurChan(0);
    editor().updateKeyboards();
    EXPECT_EQ(key60->getValue(), 0.0f);
}

TEST_F(Keys, BrowserKeys) {
    // A category whose first six patches are single ones, after one that holds patches.
    tPatchCategorySummary browsed, before;
    int shown = 1;
    const auto fits = [&] {
        if (browsed.numPatches < 6 || !copyPatchCategory(shown - 1, &before, false) || before.numPatches == 0)
            return false;
        for (int p = 0; p < 6; ++p)
            if (browsed.patches[p].numChs != 1) return false;
        return true;
    };
    while (copyPatchCategory(shown, &browsed) && !fits())
        ++shown;
    ASSERT_LT(shown, numPatchCategories()) << "a category of six single patches";
    // The category and patch loaded in channel 1, and the browser's selection.
    const auto loaded = [&] {
        int category = -1, patch = -1;
        engine().getCurPatch(0, &category, &patch);
        return std::pair(category, patch);
    };
    const auto selection = [&] { return std::pair(editor().currentCategory(), editor().currentPatch()); };

    showPage(Ondrix_Editor::panelBrowser);
    editor().setCurPatch(shown, 5);
    setConfig(true, false);
    EXPECT_EQ(ed.key(VKEY_RETURN), 1);
    EXPECT_EQ(loaded(), std::pair(shown, 5));
    setConfig(true, true);
    editor().loadPatch(0, shown, 4);
    EXPECT_EQ(ed.key(VKEY_RETURN), -1) << "with automatic loading the selection is loaded already";
    EXPECT_EQ(loaded(), std::pair(shown, 4));
    // The arrows step a column of the grid, to the category's first patch and back as far as it
    // goes, and load what they select.
    ed.keyDown(virtualKey(VKEY_LEFT));
    EXPECT_EQ(selection(), std::pair(shown, 0));
    EXPECT_EQ(loaded(), std::pair(shown, 0));
    ed.keyDown(virtualKey(VKEY_RIGHT));
    const std::pair across(shown, std::min(32, browsed.numPatches - 1));
    EXPECT_EQ(selection(), across);
    EXPECT_EQ(loaded(), across);
    // Page up selects the category before, and its release loads the selection.
    EXPECT_EQ(ed.key(VKEY_PAGEUP), 1);
    EXPECT_EQ(selection(), std::pair(shown - 1, std::min(across.second, before.numPatches - 1)));
    EXPECT_EQ(loaded(), selection());
    // So does an arrow's release, whatever the channel holds by then.
    editor().loadPatch(0, shown, 1);
    EXPECT_EQ(ed.keyUp(virtualKey(VKEY_RIGHT)), 1);
    EXPECT_EQ(loaded(), selection());

    // 'f' turns automatic loading around and keeps what another instance changed meanwhile.
    {
        kavoSyncScope hold(syncConfig);
        config.keepTempo = 1;
    }
    VSTGUI::CControl* autoLoadSwitch = editor().controlOf(tagAutoLoadPatch);
    ASSERT_NE(autoLoadSwitch, nullptr);
    EXPECT_EQ(autoLoadSwitch->getValue(), 1.0f);
    EXPECT_EQ(ed.key('f'), 1);
    {
        kavoSyncScope hold(syncConfig);
        EXPECT_EQ(config.autoLoadPatch, 0);
        EXPECT_EQ(config.keepTempo, 1);
    }
    EXPECT_EQ(editor().configCopyNow().autoLoadPatch, 0);
    EXPECT_EQ(autoLoadSwitch->getValue(), 0.0f) << "the setup page's switch shows it";

    // A patch's colour by digit, kept in the user's colour file; the initial preset asked for and
    // cancelled.
    const std::string colours = ed.folder().file("user/Kestrova/Ondrix/Ondrix.plc");
    std::filesystem::remove(colours);
    tPatchCategorySummary category;
    int ctg = 0;
    while (copyPatchCategory(ctg, &category, false) && category.numPatches <= 5)
        ++ctg;
    ASSERT_TRUE(copyPatchCategory(ctg, &category)) << "a category with a sixth patch";
    ASSERT_NE(category.patches[5].colour, 2);
    editor().setCurPatch(ctg, 5);
    ed.key('3');
    ASSERT_TRUE(copyPatchCategory(ctg, &category));
    EXPECT_EQ(category.patches[5].colour, 2);
    EXPECT_TRUE(std::filesystem::exists(colours));
    ed.alerts.answer(kOsAlertFirstButton + 1);
    EXPECT_EQ(ed.key('i', kavoKeyModControl), 1);
    ASSERT_EQ(ed.alerts.alerts().size(), 1u);
}

TEST_F(Keys, WithoutTheComputerKeyboardOnlyTheBrowserActs) {
    // A category whose second and third patches are single ones.
    tPatchCategorySummary browsed;
    int shown = 0;
    while (copyPatchCategory(shown, &browsed) &&
           (browsed.numPatches < 3 || browsed.patches[1].numChs != 1 || browsed.patches[2].numChs != 1))
        ++shown;
    ASSERT_LT(shown, numPatchCategories()) << "a category of three single patches";
    setConfig(false, true);
    showPage(Ondrix_Editor::panelBrowser);
    editor().setCurPatch(shown, 1);
    EXPECT_EQ(ed.key(VKEY_DOWN), 1);
    EXPECT_EQ(ed.key('z', 0, true), -1);
    EXPECT_EQ(ed.key('z'), -1);
    EXPECT_EQ(ed.key(VKEY_ESCAPE), -1);
    // The arrow selected and loaded the next patch; no note and no panic.
    int category = -1, patch = -1;
    ASSERT_TRUE(engine().getCurPatch(0, &category, &patch));
    EXPECT_EQ(category, shown);
    EXPECT_EQ(patch, 2);
    EXPECT_EQ(editor().currentPatch(), 2);
    EXPECT_THAT(notedEngineCalls({"noteOn", "panic"}), IsEmpty());

    // A cancelled reset of the assignments still uses the key, and writes no map.
    setConfig(true, true);
    showPage(Ondrix_Editor::panelMixer);
    const std::string map = ed.folder().file("user/Kestrova/Ondrix/Ondrix.atm");
    std::filesystem::remove(map);
    const std::size_t asked = ed.alerts.alerts().size();
    editor().clearRecord();
    ed.alerts.answer(kOsAlertFirstButton + 1);
    EXPECT_EQ(ed.key('M', kavoKeyModShift), 1);
    EXPECT_EQ(ed.alerts.alerts().size(), asked + 1);
    EXPECT_FALSE(std::filesystem::exists(map));
    ed.alerts.answer(kOsAlertFirstButton);
    editor().markOverlayStale();
    EXPECT_EQ(ed.key('m', kavoKeyModShift), 1);
    // The reset asks once more (answered OK too), writes the map and refreshes the overlay.
    EXPECT_EQ(ed.alerts.alerts().size(), asked + 3);
    EXPECT_TRUE(std::filesystem::exists(map));
    EXPECT_TRUE(editor().overlayRefreshed());
}

// ---- The sequencer page ------------------------------------------------------------------------------

class SeqKeys : public Keys {
protected:
    void SetUp() override {
        Keys::SetUp();
        showPage(Ondrix_Editor::panelSeq);
    }
    void setStep(int lane, int step, int code, float volume) {
        engine().setParam(prm::chanIndex(0, prm::laneStepCode(lane, step)), (code + 48) / 100.0f);
        engine().setParam(prm::chanIndex(0, prm::laneStepVolume(lane, step)), volume);
    }
    int code(int lane, int step) { return engine().getSeqStepNote(0, lane, step); }
    float volume(int lane, int step) { return engine().getSeqStepVolume(0, lane, step); }
};

TEST_F(SeqKeys, TabCyclesThePartsOfTheSequence) {
    engine().stateLive.chan[0].seqLength = 20;
    ed.key(VKEY_TAB);
    EXPECT_EQ(engine().getSeqPart(0), 1);
    ed.key(VKEY_TAB);
    EXPECT_EQ(engine().getSeqPart(0), 0);
    ed.key(VKEY_TAB, kavoKeyModShift);
    EXPECT_EQ(engine().getSeqPart(0), 1);
}

TEST_F(SeqKeys, StepEntryAndTranspositionOnTheSelection) {
    // Without a cursor a step key is not used; the transposition keys are.
    EXPECT_EQ(ed.key('3'), -1);
    EXPECT_EQ(ed.key(VKEY_PAGEUP), 1);

    setStep(0, 0, 45, 0.5f);
    setStep(0, 1, 49, 0.5f); // "==="
    editor().setSeqCursor(0, 0, 0, 1, 0, 0);
    ed.key(VKEY_PAGEUP, kavoKeyModOption);
    EXPECT_EQ(code(0, 0), 48);
    EXPECT_EQ(code(0, 1), 49);

    // Digits on an OFF step make it heard; Alt gives the notes below.
    setStep(1, 4, 52, 0.0f);
    setStep(1, 5, 10, 0.25f);
    editor().setSeqCursor(4, 1, 4, 5, 1, 1);
    EXPECT_EQ(ed.key('3'), 1);
    EXPECT_EQ(code(1, 4), 3);
    EXPECT_EQ(volume(1, 4), 1.0f);
    EXPECT_EQ(volume(1, 5), 0.25f);
    ed.key('3', kavoKeyModOption);
    EXPECT_EQ(code(1, 5), -3);
    ed.key(VKEY_DELETE);
    EXPECT_EQ(code(1, 4), 52);
    EXPECT_EQ(volume(1, 4), 0.0f);

    // The deleted block, steps 4 and 5, stretched to twice its length: each step followed by "==="
    // (code 49).
    ASSERT_EQ(code(1, 5), 52);
    VSTGUI::CControl* last = editor().seqGridControls().note[1][7];
    VSTGUI::CBitmap* selected = editor().findImage("back-seq03");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(last->getBackground(), selected);
    ed.key('b', kavoKeyModControl | kavoKeyModOption);
    EXPECT_EQ(code(1, 4), 52);
    EXPECT_EQ(code(1, 5), 49);
    EXPECT_EQ(code(1, 6), 52);
    EXPECT_EQ(code(1, 7), 49);
    // The selection covers the doubled block, whose cells show the selection's image.
    EXPECT_EQ(editor().seqCursorAt(Ondrix_Editor::seqSelLastStep), 7);
    EXPECT_EQ(last->getBackground(), selected);
}

TEST_F(SeqKeys, ResetConfirmedClearsEveryLane) {
    setStep(2, 7, 5, 0.75f);
    engine().setParam(prm::chanIndex(0, prm::laneOn(3)), 0.0f);
    ed.alerts.answer(kOsAlertFirstButton + 1);
    EXPECT_EQ(ed.key('r'), 1);
    EXPECT_EQ(code(2, 7), 5) << "cancelled";
    ed.alerts.answer(kOsAlertFirstButton);
    EXPECT_EQ(ed.key('r'), 1);
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        EXPECT_EQ(engine().getParam(prm::chanIndex(0, prm::laneOn(lane))), 1.0f);
        EXPECT_FLOAT_EQ(engine().getParam(prm::chanIndex(0, prm::laneBase(lane))), 128.0f / 132.0f);
        for (int step = 0; step < prm::laneSteps; ++step) {
            EXPECT_EQ(code(lane, step), 52);
            EXPECT_EQ(volume(lane, step), 0.0f);
        }
    }
}

} // namespace
