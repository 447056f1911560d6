// What the editor's controls show for the values and reports the engine sends: which controls a
// value reaches for the page that is open and the channel being edited, what the labels read,
// which page operations follow, the parameter read-out, the tempo and voice displays and the wave
// names. Values enter as the engine sends them (its setParam, its reports, the editor's queue,
// shown at the next idle), except the hostile ones, which the engine's value gate would stop: they
// go through the editor's own setParam, as the editor's own calls and event payloads do.
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "effects/efxTables.h"
#include "instrument/files/wavetableNames.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramText.h"
#include "platform/vst24/vstAudioCall.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editorBanks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using VSTGUI::CControl;
using Probe = tOndrixEditorProbe;
using Calls = std::vector<std::string>;

constexpr float inf = std::numeric_limits<float>::infinity();

std::string textOf(CControl* control) {
    auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control);
    EXPECT_NE(label, nullptr) << "not a text control";
    return label ? label->getText() : std::string("<none>");
}

// The lit button of a group, -1 for none (more than one lit is a failure).
template <std::size_t N> int litButton(CControl* const (&buttons)[N]) {
    int lit = -1;
    for (std::size_t k = 0; k < N; ++k) {
        EXPECT_NE(buttons[k], nullptr);
        if (buttons[k] && buttons[k]->getValue() == 1.0f) {
            EXPECT_EQ(lit, -1) << "two buttons lit";
            lit = static_cast<int>(k);
        } else if (buttons[k]) {
            EXPECT_EQ(buttons[k]->getValue(), 0.0f);
        }
    }
    return lit;
}

class Display : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The display is tested alone: no page is shown, and the page switches it asks for are
        // only recorded (a test marks the pages it wants shown).
        editor().closePanels(-1);
        editor().recordPageSwitchesOnly(true);
        EXPECT_EQ(ed.log.count("not found"), 0) << "the skin holds every image the controls name";
        editor().clearRecord();
    }

    Probe& editor() { return ed.editor(); }
    Probe::tShownControls& shown() { return ed.editor().shown(); }
    // The engine changes a value; the next idle shows it.
    void engineSets(int index, float v) {
        ed.engine().setParam(index, v);
        ed.idle();
    }
    void open(int panel) { editor().setPanelOpen(panel, true); }
    // The row image the channel list shows for the channel.
    bool rowShows(int chan, const char* image) {
        return shown().chanSeq[chan]->getBackground() == editor().findImage(image);
    }
    // The step grid's cell of a lane and column, as the sequencer page's construction made it.
    CControl* noteCell(int lane, int column) { return editor().seqGridControls().note[lane][column]; }
    CControl* volumeCell(int lane, int column) { return editor().seqGridControls().volume[lane][column]; }
    // Makes the channel a drum channel and the one being edited, on the drum page.
    void editDrumChannel(int chan) {
        ed.engine().setParam(prm::chanIndex(chan, prm::chanMode), 1.0f);
        ASSERT_EQ(ed.engine().getChanMode(chan), 1);
        editor().setCurrentChannel(chan);
        editor().setEditPageMode(1);
        open(Probe::panelDrum);
        ed.idle();
        editor().clearRecord();
    }
};

TEST_F(Display, HostileValuesShowTextsAndButtonsInsideTheirRanges) {
    const float hostile[] = {-0.3f, 1.7f, std::nanf(""), inf};
    open(Probe::panelMixer);
    open(Probe::panelSeq);
    open(Probe::panelMelody);
    struct TextCase {
        const char* name;
        int index;
        CControl* control;
        const char* shown[4];
    };
    const TextCase texts[] = {
        {"note",
         prm::chanIndex(0, prm::keyLow),
         shown().melody[prm::keyLow - prm::modeFirst],
         {"C-2", "G8", "C-2", "G8"}},
        {"tuning", prm::masterTune, shown().tuningField, {"415.3", "466.2", "415.3", "466.2"}},
        {"lane base", prm::chanIndex(0, prm::laneBase(2)), shown().laneBase[2], {"C-2", "IN5", "C-2", "IN5"}},
        {"root", prm::chanIndex(0, prm::seqRootPitch), shown().seqRoot, {"C-2", "OFF", "C-2", "OFF"}},
        {"master transpose", prm::masterTranspose, shown().masterTranspose, {"-48", "+48", "-48", "+48"}},
        {"voice limit",
         prm::chanIndex(0, prm::chanVoiceLimit),
         shown().mixer[0].voiceLimit,
         {"LEG", "64", "LEG", "64"}},
    };
    for (const TextCase& c : texts) {
        ASSERT_NE(c.control, nullptr) << c.name;
        for (int k = 0; k < 4; ++k) {
            editor().setParam(c.index, hostile[k]);
            EXPECT_EQ(textOf(c.control), c.shown[k]) << c.name << " of " << hostile[k];
        }
    }
    for (int k = 0; k < 4; ++k) {
        editor().setParam(prm::chanIndex(0, prm::seqPart), hostile[k]);
        EXPECT_EQ(litButton(shown().seqPart), k % 2 == 0 ? 0 : 3) << "part of " << hostile[k];
        // The insert type is the engine's; the value only says which insert changed.
        editor().setParam(prm::chanIndex(0, prm::ifxType), hostile[k]);
        const int type = ed.engine().getChanIFXType(0, 0);
        EXPECT_FLOAT_EQ(shown().edit[0].ifxType[0]->getValue(), type / 33.0f);
        EXPECT_EQ(textOf(shown().edit[0].ifxKnobName[0][0]), ifxPrmName[type][0]);
        editor().setParam(evSeqStep + 3, hostile[k]);
        EXPECT_EQ(editor().seqPlayStepOf(3), k % 2 == 0 ? 0 : 63) << "play step of " << hostile[k];
    }

    editDrumChannel(9);
    const int slot = ed.engine().prmGetCurDrumSlot(9);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "value " << hostile[k]);
        editor().setParam(prm::chanIndex(9, prm::drumKeyHigh), hostile[k]);
        EXPECT_EQ(textOf(shown().drumKeyRange[1]), k % 2 == 0 ? "C-2" : "G8");
        // No group, or group B; neither insert, or the second.
        editor().setParam(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumMuteGroup)), hostile[k]);
        EXPECT_EQ(litButton(shown().muteGroup), k % 2 == 0 ? -1 : 1);
        editor().setParam(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumToIFX)), hostile[k]);
        EXPECT_EQ(litButton(shown().toIFX), k % 2 == 0 ? -1 : 1);
        editor().setParam(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumSemitone)), hostile[k]);
        EXPECT_EQ(textOf(shown().drumSlot[prm::drumSemitone - prm::modeFirst]), k % 2 == 0 ? "-48" : "+48");
    }
}

TEST_F(Display, AChannelsVolumeMovesItsOwnMixerStripOnly) {
    const int volume5 = prm::chanIndex(4, prm::chanVolume);
    editor().setCurrentChannel(1);
    open(Probe::panelMelody);
    const float editFader = shown().edit[0].strip.volume->getValue();
    const std::string editText = textOf(shown().edit[0].strip.volumeText);
    const std::string mixerText = textOf(shown().mixer[4].volumeText);

    // The mixer closed: nothing of the strips moves.
    engineSets(volume5, 0.25f);
    EXPECT_NE(shown().mixer[4].volume->getValue(), 0.25f);
    EXPECT_EQ(textOf(shown().mixer[4].volumeText), mixerText);

    open(Probe::panelMixer);
    engineSets(volume5, 0.5f);
    char text[kParamTextSize];
    ed.engine().getParamDisplay(volume5, text);
    EXPECT_EQ(shown().mixer[4].volume->getValue(), 0.5f);
    EXPECT_EQ(textOf(shown().mixer[4].volumeText), text);
    EXPECT_EQ(shown().edit[0].strip.volume->getValue(), editFader);
    EXPECT_EQ(textOf(shown().edit[0].strip.volumeText), editText);
    EXPECT_NE(shown().mixer[1].volume->getValue(), 0.5f);

    // The channel being edited: its strip and the edit page's block both follow.
    const int volume2 = prm::chanIndex(1, prm::chanVolume);
    engineSets(volume2, 0.75f);
    EXPECT_EQ(shown().mixer[1].volume->getValue(), 0.75f);
    EXPECT_EQ(shown().edit[0].strip.volume->getValue(), 0.75f);
}

TEST_F(Display, TheReadOutStaysWhileABulkUpdateRunsAndIsClearedOnRequest) {
    open(Probe::panelMixer);
    const int pan3 = prm::chanIndex(2, prm::chanPan);
    const int pan4 = prm::chanIndex(3, prm::chanPan);
    engineSets(pan3, 0.25f);
    const std::string name = textOf(shown().indicatorName);
    const std::string value = textOf(shown().indicatorValue);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(editor().indicatedParameter(), pan3);

    ed.engine().setUpdatingParams(true);
    engineSets(pan4, 0.75f);
    EXPECT_TRUE(editor().bulkUpdateIsSet());
    EXPECT_EQ(shown().mixer[3].pan->getValue(), 0.75f);
    EXPECT_EQ(textOf(shown().indicatorName), name);
    EXPECT_EQ(textOf(shown().indicatorValue), value);

    // Cleared, the read-out also ends an edit of its field: the same idle takes the focus away.
    editor().getFrame()->setFocusView(shown().indicatorValue);
    ed.engine().setUpdatingParams(false);
    ed.engine().sendParamChange(evBulkUpdate, -1.0f);
    ed.idle();
    EXPECT_FALSE(editor().bulkUpdateIsSet());
    EXPECT_EQ(textOf(shown().indicatorName), "");
    EXPECT_EQ(textOf(shown().indicatorValue), "");
    EXPECT_EQ(editor().indicatedParameter(), -1);
    EXPECT_EQ(editor().getFrame()->getFocusView(), nullptr);
    EXPECT_FALSE(editor().indicatorIsCleared());
}

TEST_F(Display, TheReadOutShowsTheParameterTouched) {
    open(Probe::panelMelody);
    editor().setCurrentChannel(2);
    const int type = prm::chanIndex(2, prm::ifxType);
    editor().updateParamIndicator(type, true);
    char name[kParamTextSize], display[kParamTextSize], label[kParamTextSize];
    ed.engine().getParamName(type, name, false);
    ed.engine().getParamDisplay(type, display);
    ed.engine().getParamLabel(type, label);
    EXPECT_EQ(textOf(shown().indicatorName), name);
    EXPECT_EQ(textOf(shown().indicatorValue),
              label[0] ? std::string(display) + " " + label : std::string(display));

    // A value with a unit: the text, a blank, the unit.
    const int volume = prm::masterVolume;
    ed.engine().getParamDisplay(volume, display);
    ed.engine().getParamLabel(volume, label);
    ASSERT_NE(label[0], '\0');
    editor().updateParamIndicator(volume, true);
    EXPECT_EQ(textOf(shown().indicatorValue), std::string(display) + " " + label);

    // A page control's tag is the parameter of the channel being edited.
    editor().updateParamIndicator(type, true);
    static_cast<VSTGUI::CTextLabel*>(shown().indicatorValue)->setText("kept");
    editor().updateParamIndicator(prm::ifxType, false);
    EXPECT_EQ(textOf(shown().indicatorValue), "kept") << "the parameter shown already";
    editor().updateParamIndicator(prm::ifxType + 1, false);
    EXPECT_EQ(editor().indicatedParameter(), type + 1);

    // Editor numbers and a disabled read-out change nothing.
    editor().updateParamIndicator(prm::numParams, true);
    editor().updateParamIndicator(evBPM, true);
    editor().updateParamIndicator(-1, true);
    EXPECT_EQ(editor().indicatedParameter(), type + 1);
    editor().setIndicatorEnabled(false);
    editor().updateParamIndicator(volume, true);
    EXPECT_EQ(editor().indicatedParameter(), type + 1);
}

TEST_F(Display, StepCellsAreDrawnOnlyForThePartShown) {
    open(Probe::panelSeq);
    ASSERT_NE(noteCell(1, 4), nullptr);
    const int note20 = prm::chanIndex(0, prm::laneStepCode(1, 20));
    const int volume20 = prm::chanIndex(0, prm::laneStepVolume(1, 20));
    const std::string step4 = textOf(noteCell(1, 4));
    engineSets(note20, 0.5f);
    EXPECT_EQ(textOf(noteCell(1, 4)), step4) << "step 20 lies in part 1, part 0 is shown";
    EXPECT_EQ(editor().pageCalls, Calls{});

    engineSets(prm::chanIndex(0, prm::seqPart), 1.0f / 3);
    EXPECT_EQ(litButton(shown().seqPart), 1);
    const std::string step20 = textOf(noteCell(1, 4));
    engineSets(note20, 0.25f);
    EXPECT_NE(textOf(noteCell(1, 4)), step20) << "the note of step 20 shows in column 4";
    engineSets(volume20, 0.25f);
    EXPECT_EQ(volumeCell(1, 4)->getValue(), 0.25f);

    // Another channel's steps wait until it is edited.
    const std::string shownNow = textOf(noteCell(1, 4));
    editor().clearRecord();
    engineSets(prm::chanIndex(1, prm::laneStepCode(1, 4)), 0.5f);
    engineSets(prm::chanIndex(1, prm::laneStepVolume(1, 4)), 0.75f);
    EXPECT_EQ(textOf(noteCell(1, 4)), shownNow);
    EXPECT_EQ(volumeCell(1, 4)->getValue(), 0.25f);
    EXPECT_EQ(editor().pageCalls, Calls{});
}

TEST_F(Display, ALaneBaseRedrawsTheGridOutsideBulkUpdatesOnly) {
    open(Probe::panelSeq);
    // Step 0 of lane 4 plays the lane's base: a note name over a note, the offset over an input.
    ASSERT_NE(noteCell(3, 0), nullptr);
    const int base = prm::chanIndex(0, prm::laneBase(3));
    engineSets(prm::chanIndex(0, prm::laneStepCode(3, 0)), 0.48f);
    engineSets(base, 60.0f / 132);
    EXPECT_EQ(textOf(noteCell(3, 0)), "C3");
    editor().clearRecord();
    // The cell images go with the grid: a stale one gets its beat group's again.
    ASSERT_NE(editor().findImage("back-seq02"), nullptr);
    noteCell(3, 5)->setBackground(nullptr);
    engineSets(base, 130.0f / 132);
    EXPECT_EQ(textOf(shown().laneBase[3]), "IN3");
    EXPECT_EQ(textOf(noteCell(3, 0)), "0") << "the grid is drawn again";
    EXPECT_EQ(noteCell(3, 5)->getBackground(), editor().findImage("back-seq02"))
        << "step 5, second beat group";

    editor().clearRecord();
    ed.engine().setUpdatingParams(true);
    engineSets(base, 60.0f / 132);
    EXPECT_EQ(textOf(shown().laneBase[3]), "C3");
    EXPECT_EQ(textOf(noteCell(3, 0)), "0") << "no redraw within a bulk update";
    EXPECT_EQ(editor().pageCalls, Calls{});
    ed.engine().setUpdatingParams(false);

    engineSets(prm::chanIndex(0, prm::laneOn(3)), 0.0f);
    const VSTGUI::CColor off = dynamic_cast<vgcTextLabel*>(noteCell(3, 0))->getFontColor(0);
    engineSets(prm::chanIndex(0, prm::laneOn(3)), 1.0f);
    EXPECT_EQ(shown().laneOn[3]->getValue(), 1.0f);
    EXPECT_NE(dynamic_cast<vgcTextLabel*>(noteCell(3, 0))->getFontColor(0), off)
        << "the lane's steps take the colour of a lane that plays";
}

TEST_F(Display, ThePageParameterOpensItsPage) {
    // The page switches run: the page shown is the outcome.
    editor().recordPageSwitchesOnly(false);
    const struct {
        float v;
        int page;
    } cases[] = {{0.5f, Probe::panelSeq},     {0.0f, Probe::panelMixer}, {0.25f, Probe::panelBrowser},
                 {0.75f, Probe::panelMelody}, {1.0f, Probe::panelSetup}, {0.3f, Probe::panelBrowser}};
    // A channel row whose image is stale, and what the rows show it as on every page.
    VSTGUI::CBitmap* row = shown().chanSeq[13]->getBackground();
    ASSERT_NE(row, nullptr);
    for (const auto& c : cases) {
        shown().chanSeq[13]->setBackground(nullptr);
        engineSets(prm::editorPage, c.v);
        for (const int page : {Probe::panelSeq, Probe::panelMixer, Probe::panelBrowser, Probe::panelMelody,
                               Probe::panelDrum, Probe::panelSetup})
            EXPECT_EQ(editor().isPanelOpen(page), page == c.page) << c.v << ": page " << page;
        // The channel rows are drawn again for the page.
        EXPECT_EQ(shown().chanSeq[13]->getBackground(), row) << c.v;
    }
}

TEST_F(Display, AModeChangeOfTheChannelEditedShowsTheOtherEditPage) {
    // The page switches run: the page shown is the outcome.
    editor().recordPageSwitchesOnly(false);
    editor().openEdit(false);
    ASSERT_TRUE(editor().isPanelOpen(Probe::panelMelody));
    engineSets(prm::chanIndex(0, prm::chanMode), 1.0f);
    EXPECT_TRUE(rowShows(0, "channel-drum-selected"));
    EXPECT_TRUE(editor().isPanelOpen(Probe::panelDrum));
    EXPECT_FALSE(editor().isPanelOpen(Probe::panelMelody));

    // Another channel's mode recolours its row alone, and the page stays.
    ed.engine().setParam(prm::chanIndex(5, prm::chanOn), 1.0f);
    engineSets(prm::chanIndex(5, prm::chanMode), 1.0f);
    EXPECT_TRUE(rowShows(5, "channel-drum-normal"));
    EXPECT_TRUE(rowShows(0, "channel-drum-selected"));
    EXPECT_TRUE(editor().isPanelOpen(Probe::panelDrum));
}

TEST_F(Display, TheChannelListAndTheKeyboardStripFollowWhateverPageIsOpen) {
    engineSets(prm::chanIndex(6, prm::chanOn), 0.0f);
    EXPECT_EQ(shown().chanNumber[6]->getValue(), 0.0f);
    EXPECT_TRUE(rowShows(6, "channel-melody-off"));
    engineSets(prm::chanIndex(6, prm::chanOn), 0.7f);
    EXPECT_EQ(shown().chanNumber[6]->getValue(), 1.0f) << "the switch form";
    EXPECT_TRUE(rowShows(6, "channel-melody-normal")) << "the row is coloured again";
    engineSets(prm::chanIndex(6, prm::chanLink), 1.0f);
    EXPECT_EQ(shown().chanLink[6]->getValue(), 1.0f);
    engineSets(prm::chanIndex(6, prm::seqOn), 1.0f);
    EXPECT_EQ(shown().chanSeq[6]->getValue(), 1.0f) << "the sequencer button shows Seq.On";
    engineSets(prm::masterVolume, 0.3f);
    EXPECT_EQ(shown().masterFader->getValue(), 0.3f);
    engineSets(prm::sfxOn + 1, 1.0f);
    EXPECT_EQ(shown().sendOn[1]->getValue(), 1.0f);
    engineSets(prm::sfxParamIndex(1, 2), 0.4f);
    EXPECT_EQ(shown().sendKnob[1][2]->getValue(), 0.4f);
    engineSets(prm::sfxParamIndex(0, 3), 0.6f);
    EXPECT_EQ(shown().sendLevel[0]->getValue(), 0.6f);

    // Priority mode shows in the colour of the name of the channel being edited.
    auto* name = dynamic_cast<VSTGUI::CParamDisplay*>(editor().browserControls().chanName[0]);
    ASSERT_NE(name, nullptr);
    engineSets(prm::priorityMode, 1.0f);
    EXPECT_EQ(shown().priority->getValue(), 1.0f);
    EXPECT_EQ(name->getFontColor(), editor().getCurrentSkin()->colors[1]);

    // The engine's reports of every block.
    editor().setCurrentChannel(3);
    ed.engine().sendParamChange(evChanLevel + 5, 0.8f);
    ed.engine().sendParamChange(evMasterLevel + 2, 0.6f);
    ed.engine().sendParamChange(evMasterClip + 1, 1.0f);
    ed.engine().sendParamChange(evChanLFO + 2 * 3 + 1, 0.9f);
    ed.engine().sendParamChange(evChanLFO + 2 * 4, 0.1f); // not the channel edited
    ed.engine().sendParamChange(evPitchWheel, 0.75f);
    ed.engine().sendParamChange(evBeatLamp, 1.0f);
    ed.engine().sendParamChange(evChanLamp + 12, nullptr);
    ed.idle();
    EXPECT_EQ(shown().chanMeter[5]->getValue(), 0.8f);
    EXPECT_EQ(shown().outputMeter[2]->getValue(), 0.6f);
    EXPECT_EQ(shown().clipLamp[1]->getValue(), 1.0f);
    EXPECT_EQ(shown().lfoIndicator[1]->getValue(), 0.9f);
    EXPECT_NE(shown().lfoIndicator[0]->getValue(), 0.1f);
    EXPECT_EQ(shown().pitchWheel->getValue(), 0.75f);
    EXPECT_EQ(shown().panic->getValue(), 1.0f);
    EXPECT_EQ(shown().chanLamp[12]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(editor().chanLampTimer(12), 0.099f);

    // A channel's new name shows in its name field.
    ed.engine().setChanName(2, "Strings");
    ed.idle();
    EXPECT_EQ(textOf(editor().browserControls().chanName[2]), "Strings");
}

TEST_F(Display, TheMasterInsertSwitchGreysTheInsertsOfTheEditPageShown) {
    open(Probe::panelMixer);
    const kavo::tVGSkin* skin = editor().getCurrentSkin();
    ASSERT_TRUE(skin && skin->colors) << "the test skin has its colours";
    const VSTGUI::CColor normal = skin->colors[0];
    const VSTGUI::CColor disabled = skin->colors[4];
    ASSERT_NE(normal, disabled);
    const auto colourOf = [](CControl* control) {
        if (auto* label = dynamic_cast<vgcTextLabel*>(control)) return label->getFontColor(0);
        return dynamic_cast<VSTGUI::CParamDisplay*>(control)->getFontColor();
    };

    engineSets(prm::masterIFXOn, 0.0f);
    EXPECT_EQ(shown().insertsButton->getValue(), 0.0f);
    for (int insert = 0; insert < 2; ++insert) {
        EXPECT_EQ(colourOf(shown().edit[0].ifxType[insert]), disabled);
        EXPECT_EQ(colourOf(shown().edit[0].ifxKnobName[insert][2]), disabled);
    }
    engineSets(prm::masterIFXOn, 1.0f);
    EXPECT_EQ(shown().insertsButton->getValue(), 1.0f);
    EXPECT_EQ(colourOf(shown().edit[0].ifxType[1]), normal);
    EXPECT_EQ(colourOf(shown().edit[0].ifxKnobName[0][0]), normal);
    EXPECT_NE(colourOf(shown().edit[1].ifxType[0]), disabled) << "the drum page is not the channel's";

    // The tempo field greys while the host's tempo rules.
    ed.engine().prmSetBPM(133.25f);
    ed.engine().prmSetBPMSync(true);
    editor().updateGlobalParams();
    ed.idle();
    EXPECT_EQ(textOf(shown().tempoField), "133.250");
    EXPECT_EQ(shown().tempoSync->getValue(), 1.0f);
    EXPECT_EQ(colourOf(shown().tempoField), disabled);
    ed.engine().prmSetBPMSync(false);
    editor().updateBPMSync();
    EXPECT_EQ(shown().tempoSync->getValue(), 0.0f);
    EXPECT_EQ(colourOf(shown().tempoField), normal);
}

TEST_F(Display, VoiceCountersKeepThePeak) {
    ed.engine().sendParamChange(evVoiceCount, 0x00020005u);
    ed.idle();
    EXPECT_EQ(textOf(shown().voiceCounter[0]), "2");
    EXPECT_EQ(textOf(shown().voiceCounter[1]), "5");
    EXPECT_EQ(textOf(shown().voiceCounter[2]), "5");
    editor().setCurrentVoices(3);
    EXPECT_EQ(textOf(shown().voiceCounter[0]), "") << "no sub-voices";
    EXPECT_EQ(textOf(shown().voiceCounter[1]), "3");
    EXPECT_EQ(textOf(shown().voiceCounter[2]), "5");
    editor().setCurrentVoices(0x00100009u);
    EXPECT_EQ(textOf(shown().voiceCounter[0]), "16");
    EXPECT_EQ(textOf(shown().voiceCounter[2]), "9");
}

TEST_F(Display, WaveLabelsNameLoadedWavetablesOnly) {
    open(Probe::panelMelody);
    const int wave2 = prm::chanIndex(0, prm::oscWave + 1);
    CControl* label = shown().melody[prm::oscWave + 1 - prm::modeFirst];
    const tWavetableID named{editorBanks::moreWaves, 2};
    ASSERT_NE(wavetableName(named), nullptr);
    engineSets(wave2, (editorBanks::moreWaves * 128 + 2) / 16384.0f);
    EXPECT_EQ(textOf(label), wavetableName(named));

    engineSets(wave2, 0.0f);
    EXPECT_EQ(textOf(label), "");

    // A stored wave of a bank that is not loaded, or past the end of its bank, names nothing.
    for (const tWavetableID missing : {tWavetableID{77, 1}, tWavetableID{editorBanks::moreWaves, 5},
                                       tWavetableID{editorBanks::noWaves, 1}}) {
        static_cast<VSTGUI::CTextLabel*>(label)->setText("stale");
        ed.engine().stateLive.chan[0].melody.osc[1].wave = missing;
        editor().setParam(wave2, 0.5f);
        EXPECT_EQ(textOf(label), "") << missing.category << ", " << missing.wavetable;
    }
    ed.engine().stateLive.chan[0].melody.osc[1].wave = {0, 0};

    // The drum page's wave of the current slot.
    editDrumChannel(9);
    const int slot = ed.engine().prmGetCurDrumSlot(9);
    engineSets(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumWave)), (1 * 128 + 1) / 16384.0f);
    tWavetableID drumWave{};
    ed.engine().getOscWavetableD(9, slot, &drumWave);
    ASSERT_NE(wavetableName(drumWave), nullptr);
    EXPECT_EQ(textOf(shown().drumSlot[0]), wavetableName(drumWave));
    // Another slot's wave is not shown.
    static_cast<VSTGUI::CTextLabel*>(shown().drumSlot[0])->setText("kept");
    engineSets(prm::chanIndex(9, prm::drumSlotLocal(slot == 0 ? 1 : 0, prm::drumWave)), 0.0f);
    EXPECT_EQ(textOf(shown().drumSlot[0]), "kept");
}

TEST_F(Display, EnvelopeParametersPlaceThePointsOfTheirDisplays) {
    open(Probe::panelMelody);
    const auto attackOf = [](vgcEnvAR* display) {
        return display->getComponent(vgcEnvAR::kAttack)->getValue();
    };
    const auto releaseOf = [](vgcEnvAR* display) {
        return display->getComponent(vgcEnvAR::kRelease)->getValue();
    };
    for (const auto& [envelope, attack] :
         {std::pair{Probe::envFilter, prm::filterEnvAttack}, std::pair{Probe::envAmp, prm::ampEnvAttack}}) {
        SCOPED_TRACE(attack);
        vgcEnvAR* first = shown().melodyEnv[envelope][0];
        vgcEnvAR* second = shown().melodyEnv[envelope][1];
        engineSets(prm::chanIndex(0, attack), 0.25f);
        engineSets(prm::chanIndex(0, attack + 1), 0.5f);
        engineSets(prm::chanIndex(0, attack + 3), 0.75f);
        EXPECT_EQ(attackOf(first), 0.25f);
        EXPECT_EQ(releaseOf(first), 0.5f) << "the decay point";
        EXPECT_EQ(releaseOf(second), 0.75f);

        // The sustain level: its fader, the end of the first display and the start of the second.
        engineSets(prm::chanIndex(0, attack + 2), 0.0f);
        EXPECT_EQ(shown().melody[attack + 2 - prm::modeFirst]->getValue(), 0.0f);
        const int bottom = first->getComponentRecord(vgcEnvAR::kRelease).y;
        EXPECT_GT(bottom, 0);
        EXPECT_EQ(second->getComponentRecord(vgcEnvAR::kAttack).y, bottom);
        engineSets(prm::chanIndex(0, attack + 2), 1.0f);
        EXPECT_EQ(first->getComponentRecord(vgcEnvAR::kRelease).y, 0);
        EXPECT_EQ(second->getComponentRecord(vgcEnvAR::kAttack).y, 0);
    }

    editDrumChannel(9);
    const int slot = ed.engine().prmGetCurDrumSlot(9);
    engineSets(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumAttack)), 0.25f);
    engineSets(prm::chanIndex(9, prm::drumSlotLocal(slot, prm::drumRelease)), 0.75f);
    EXPECT_EQ(attackOf(shown().drumEnv), 0.25f);
    EXPECT_EQ(releaseOf(shown().drumEnv), 0.75f);
}

TEST_F(Display, UpdateCurChanSelectsTheChannelAndItsDrumSlotAgain) {
    editor().setCurrentChannel(9);
    ed.engine().prmSetCurDrumSlot(9, 12);
    // A pad lit that is not the slot.
    ASSERT_NE(editor().playControls().drumPad[3], nullptr);
    editor().playControls().drumPad[3]->setValue(1.0f);
    editor().markOverlayStale();
    editor().updateCurChan();
    // The row of channel 10 selected, and its drum slot's pad alone.
    const bool drum = ed.engine().getChanMode(9) == chanModeDrum;
    EXPECT_TRUE(rowShows(9, drum ? "channel-drum-selected" : "channel-melody-selected"));
    for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
        CControl* pad = editor().playControls().drumPad[slot];
        ASSERT_NE(pad, nullptr) << slot;
        EXPECT_EQ(pad->getValue(), slot == 12 ? 1.0f : 0.0f) << slot;
    }
    EXPECT_TRUE(editor().overlayRefreshed()) << "the overlay follows the channel";
}

// A queue that ran full inside an audio call (a pop-up menu's loop held the idle meanwhile) lost its
// oldest entries, real changes among them: the next idle shows what the engine holds all the same.
TEST_F(Display, ChangesLostToAFullQueueShowAtTheNextIdle) {
    open(Probe::panelMixer);
    open(Probe::panelSeq);
    open(Probe::panelMelody);
    const struct {
        const char* name;
        int index;
        float value;
        CControl* control;
    } cases[] = {
        {"channel 5's fader", prm::chanIndex(4, prm::chanVolume), 0.5f, shown().mixer[4].volume},
        {"master fader", prm::masterVolume, 0.25f, shown().masterFader},
        {"swing", prm::chanIndex(0, prm::seqSwing), 0.75f, shown().seqSwing},
        {"cutoff", prm::chanIndex(0, prm::filterCutoff), 0.125f,
         shown().melody[prm::filterCutoff - prm::modeFirst]},
    };
    // Which page the engine holds is a value that may be lost too.
    ed.engine().setParam(prm::editorPage, Probe::pageValue(Probe::pageSetup));
    for (const auto& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.name;
        ASSERT_NE(c.control->getValue(), c.value) << c.name;
        ed.engine().setParam(c.index, c.value);
    }
    const int capacity = editor().getParamChangeCapacity();
    {
        vstAudioCallScope audio;
        for (int i = 0; i < capacity; ++i)
            ed.engine().sendParamChange(evChanLevel, 0.5f);
    }
    editor().clearRecord();
    ed.idle();
    EXPECT_EQ(ed.log.count("lost while full"), 1);
    for (const auto& c : cases)
        EXPECT_EQ(c.control->getValue(), c.value) << c.name;
    EXPECT_THAT(editor().pageCalls, testing::Contains("openSetup()"));
}

TEST_F(Display, NothingIsShownOnceTheWindowIsClosed) {
    ed.host().dispatch(effEditClose);
    editor().clearRecord();
    editor().setParam(prm::editorPage, 0.5f);
    editor().setParam(evSeqStep, 0.5f);
    EXPECT_EQ(editor().pageCalls, Calls{});
}

} // namespace
