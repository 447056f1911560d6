// The controller-assignment and automation menus of a parameter, the commands on the controller
// tables (reset, clear, report) and the overlay of codes and host slots on the controls. Menus
// are answered and inspected through the harness's chooser, boxes through its alert recorder,
// the report's opening through its launcher recorder; every save of the maps is counted at the
// file writer's seam.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor/automationRules.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "tests/editor/shippedSkinEditor.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using VSTGUI::CControl;
using Probe = tOndrixEditorProbe;
using namespace prm;

constexpr int panic = editorFirst;
constexpr int auditionLeft = editorFirst + 1;
constexpr int auditionRight = editorFirst + 2;
// Alert answers by button position; the boxes checked below list "OK" first and "CANCEL" second.
constexpr int okButton = kOsAlertFirstButton;
constexpr int cancelButton = kOsAlertFirstButton + 1;
// The chanMode value and the mode argument of the MD table that stand for a drum channel;
// setParam(…, 1.0f) switches a channel to it.
constexpr int modeDrum = 1;

// The menu's items by id.
constexpr int64_t idLearn = 11, idForget = 12, idSetMin = 13, idSetMax = 14, idReverse = 15,
                  idForgetSlot = 22;
// Menu ids of the controller codes, offset by 2000: code 7 is 2007. Sources past the controllers
// keep the same offset, so "On Velocity" at code 128 is 2128, and tests get a code back as id
// minus idCode(0).
constexpr int64_t idCode(int code) {
    return 2000 + code;
}
// Menu ids of the host slots, offset by 3000: slot 9 is 3009. The slot test uses id minus
// idSlot(0) to index the plug-in's slot names.
constexpr int64_t idSlot(int slot) {
    return 3000 + slot;
}

// The item at a path of titles as shown ("MIDI/Assign/064~095"); null when there is none.
const OsMenuItem* itemAt(const std::vector<OsMenuItem>& items, const std::string& path) {
    // Walks one level per title. At each level the last non-separator item with that title wins,
    // because the inner loop does not stop at the first match. Any missing title gives null, and
    // so does an empty path, since getline then yields no title.
    const std::vector<OsMenuItem>* level = &items;
    const OsMenuItem* found = nullptr;
    std::stringstream parts(path);
    for (std::string title; std::getline(parts, title, '/');) {
        found = nullptr;
        for (const OsMenuItem& item : *level)
            if (!item.separator && item.title == title) found = &item;
        if (!found) return nullptr;
        level = &found->submenu;
    }
    return found;
}

// Separators become "-", so an expected list can state where a separator sits, as in the codes
// submenu.
std::vector<std::string> titlesOf(const std::vector<OsMenuItem>& items) {
    std::vector<std::string> titles;
    for (const OsMenuItem& item : items)
        titles.push_back(item.separator ? "-" : item.title);
    return titles;
}

// The attached label of an overlay control; null for others.

// Both maps, compared byte by byte.
struct tMaps {
    // Copies both maps while holding the syncConfig scope, so the snapshot is taken whole rather
    // than half before and half after a concurrent change.
    tMaps() {
        kavoSyncScope hold(syncConfig);
        copyAutomationMaps(*maps);
    }
    // The comparison spans the whole tAutomationMaps, so a change to any entry of either map
    // breaks equality.
    bool operator==(const tMaps& other) const {
        return std::memcmp(maps.get(), other.maps.get(), sizeof *maps) == 0;
    }
    // Each snapshot owns its copy, so a `before` taken at the start of a test stays fixed while
    // the live maps change.
    std::unique_ptr<tAutomationMaps> maps = std::make_unique<tAutomationMaps>();
};

class AssignMenus : public ::testing::Test {
protected:
    // Asserting readiness first keeps the other steps from running on an editor that failed to
    // open.
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        // Every save of the maps passes this seam, and the tests compare exact counts. One save
        // per changing menu action is therefore part of what they check.
        automationWriteSeam = [this] { ++saves; };
        // Settling and then clearing the probe's record keeps what the editor recorded while
        // opening out of the checks, such as overlayRefreshed.
        ed.settle();
        editor().clearRecord();
    }
    // The lambda captures this fixture, so it must not outlive it.
    void TearDown() override { automationWriteSeam = nullptr; }

    Probe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }

    // The menu of the parameter, answered by id (0: cancelled); the request it showed, or none.
    std::vector<OsMenuItem> menu(int index, int64_t answer = 0) {
        // The request count is taken before the call, so a parameter that shows no menu adds
        // nothing and returns an empty list. The answer is queued before the call because the
        // chooser answers as the menu is shown.
        const std::size_t before = ed.chooser.requests().size();
        if (answer)
            ed.chooser.chooseId(answer);
        else
            ed.chooser.cancel();
        // The x and y arguments are only where the menu would appear; no test depends on them.
        editor().automationMenu(index, 40, 60);
        const std::vector<OsMenuRequest> requests = ed.chooser.requests();
        return requests.size() > before ? requests.back().items : std::vector<OsMenuItem>{};
    }
    // Mode 0 selects the melody entry and modeDrum the drum entry. The entry is returned by value
    // under the sync scope, so later changes to the table do not alter it.
    static tMIDIAssign entryOf(int index, int mode = 0) {
        tAssignEntry at;
        EXPECT_TRUE(assignEntryOf(index, mode, &at)) << index;
        kavoSyncScope hold(syncConfig);
        return assignTable(at.table)[at.entry];
    }
    // AUTOMATION_IDX stores slot + 1, with 0 meaning none. An IDX of 6 reads as slot 5, and 0
    // reads as -1 for no slot.
    static int slotOf(int index) {
        kavoSyncScope hold(syncConfig);
        return AUTOMATION_IDX[index] - 1;
    }
    // Only the slot-to-parameter map is written, as index + 1; rebuildAutomationIDX derives the
    // inverse. For example, giveSlot(masterVolume, 3) yields PRM[3] = masterVolume + 1 and
    // IDX[masterVolume] = 4, the values the reset test checks.
    static void giveSlot(int index, int slot) {
        kavoSyncScope hold(syncConfig);
        AUTOMATION_PRM[slot] = index + 1;
        rebuildAutomationIDX();
    }
    // As the tests read it, element 0 of a table counts its armed entries and element 1 + code
    // counts the entries using that code.
    static int16_t counter(tLearnTable table, int element) { return learnCount[table][element].load(); }
    void showOverlay(bool on) {
        editor().changeConfigValue([on](tConfig& c) { c.showAssignMap = on ? 1 : 0; });
    }
    static std::string line(CControl* control, int n) {
        vgcTextLabel* label = vgcAttachedLabel(control);
        EXPECT_NE(label, nullptr);
        return label ? label->getText(n) : "";
    }

    tEditorHarness ed;
    int saves = 0;
};

// ---- Which parameters take the menu --------------------------------------------------------------

TEST_F(AssignMenus, RefusedParametersShowNoMenuAndChangeNothing) {
    // Channel 2 (index 1) is switched to drums so that its drum-only parameters exist for the rows
    // below.
    engine().setParam(chanIndex(1, chanMode), 1.0f); // channel 2 plays drums
    const struct {
        const char* name;
        int index;
    } refused[] = {
        {"Master.Voice Limit", masterVoiceLimit},
        {"Chan.Mode", chanIndex(0, chanMode)},
        {"Chan.On/off", chanIndex(0, chanOn)},
        {"Chan.Link", chanIndex(0, chanLink)},
        {"Chan.Voice Limit", chanIndex(0, chanVoiceLimit)},
        {"Chan.Output Bus", chanIndex(0, chanOutputBus)},
        {"Seq.Note Order", chanIndex(0, seqNoteOrder)},
        {"Seq.Rate", chanIndex(0, seqRate)},
        {"Seq.Triplet", chanIndex(0, seqTriplet)},
        {"Seq.Length", chanIndex(0, seqLength)},
        {"Seq.Part", chanIndex(0, seqPart)},
        {"Seq.Sync", chanIndex(0, seqSync)},
        {"a step's note", chanIndex(0, laneStepCode(2, 5))},
        {"a step's volume", chanIndex(0, laneStepVolume(2, 5))},
        {"a lane's base", chanIndex(0, laneBase(3))},
        {"Key Range.Low", chanIndex(0, keyLow)},
        {"Key Range.High", chanIndex(0, keyHigh)},
        {"Velocity Range.Low", chanIndex(0, velLow)},
        {"Velocity Range.High", chanIndex(0, velHigh)},
        {"Pitch Bend Range", chanIndex(0, bendRange)},
        {"Osc.1.Wave", chanIndex(0, oscWave)},
        {"Osc.2.Wave", chanIndex(0, oscWave + 1)},
        {"a drum slot's Osc.Wave", chanIndex(1, drumSlotLocal(3, drumWave))},
        {"a drum slot's Mute Group", chanIndex(1, drumSlotLocal(3, drumMuteGroup))},
        {"a drum slot's To IFX", chanIndex(1, drumSlotLocal(3, drumToIFX))},
        {"the drums' Key Range.Low", chanIndex(1, drumKeyLow)},
        {"the drums' Key Range.High", chanIndex(1, drumKeyHigh)},
        {"the first editor control beyond the audition", editorFirst + 3},
    };
    // Each refused parameter is offered Learn as its answer. An empty result means no menu was
    // shown, and the unchanged maps with zero saves prove the queued answer was never applied.
    const tMaps before;
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(menu(row.index, idLearn).empty());
    }
    EXPECT_TRUE(tMaps() == before);
    EXPECT_EQ(saves, 0);

    // A lane's "On" and the drums' "MIDI Select" take it; a cancel changes nothing and refreshes.
    for (const int index : {chanIndex(0, laneOn(2)), chanIndex(1, drumMIDISelect)}) {
        // The overlay is marked stale before a cancelled menu, so the check shows that even a
        // cancel refreshes it.
        editor().markOverlayStale();
        EXPECT_EQ(titlesOf(menu(index)), (std::vector<std::string>{"MIDI", "Automation"})) << index;
        EXPECT_TRUE(editor().overlayRefreshed()) << index;
    }
    EXPECT_TRUE(tMaps() == before);
    EXPECT_EQ(saves, 0);

    // The panic and audition buttons take no host slot: the "MIDI" part alone. Their value is
    // always 0.0, which "Set Min" takes.
    for (const int index : {panic, auditionLeft, auditionRight}) {
        // A 0.3–0.9 range is registered first, so Set Min visibly moves the minimum down to the
        // button's value of 0.0 while the maximum stays at 0.9.
        engine().regMIDIassignCT(64, index, 0.3f, 0.9f, false);
        EXPECT_EQ(titlesOf(menu(index, idSetMin)), std::vector<std::string>{"MIDI"}) << index;
        EXPECT_EQ(entryOf(index).minimum, 0.0f);
        EXPECT_EQ(entryOf(index).maximum, 0.9f);
    }
}

// ---- Learn, codes and forget ---------------------------------------------------------------------

TEST_F(AssignMenus, LearnArmsAndCancelDisarmsAndTheNextControllerCompletesIt) {
    const int index = chanIndex(0, oscMix);
    // The armed count is read before arming, so each step below is compared with it rather than
    // with an absolute number.
    const int16_t armed = counter(learnMelody, 0);
    ASSERT_EQ(entryOf(index).code, 0);

    const std::vector<OsMenuItem> first = menu(index, idLearn);
    ASSERT_NE(itemAt(first, "MIDI/Learn"), nullptr);
    // The entry starts with code 0, as asserted above, so the menu offers nothing to forget.
    EXPECT_EQ(itemAt(first, "MIDI/Forget"), nullptr) << "nothing to forget without a code";
    EXPECT_TRUE(entryOf(index).state & tMIDIAssign::armed);
    EXPECT_EQ(counter(learnMelody, 0), armed + 1);

    // Choosing the same id again disarms. The item that carries idLearn now reads "Cancel", as the
    // next assertion shows.
    const std::vector<OsMenuItem> second = menu(index, idLearn);
    EXPECT_EQ(itemAt(second, "MIDI/Learn"), nullptr);
    ASSERT_NE(itemAt(second, "MIDI/Cancel"), nullptr);
    EXPECT_FALSE(entryOf(index).state & tMIDIAssign::armed);
    EXPECT_EQ(counter(learnMelody, 0), armed);
    EXPECT_EQ(saves, 0) << "learn and its cancel write no file";

    // Armed again, the next controller message completes it in the engine, and its report
    // refreshes the overlay at the next idle.
    showOverlay(true);
    editor().openEdit(true);
    ed.settle();
    menu(index, idLearn);
    CControl* mix = editor().shown().melody[oscMix - modeFirst];
    ASSERT_EQ(line(mix, 0), "---");
    // 0xB0 is a control change on the first MIDI channel: controller 20, value 100. While armed,
    // this message completes the learn in the engine with no menu involved.
    engine().executeEvent(0, 0xB0, 20, 100);
    EXPECT_EQ(entryOf(index).code, 20);
    EXPECT_FALSE(entryOf(index).state & tMIDIAssign::armed);
    EXPECT_EQ(counter(learnMelody, 0), armed);
    // The label changes only at the next idle, which the code line checked just below shows.
    ed.idle();
    EXPECT_EQ(line(mix, 0), "020");
}

TEST_F(AssignMenus, AChosenCodeEndsLearnAndResetsTheRangeAndForgetLowersItsUseCount) {
    const int index = chanIndex(0, filterEnvAmount);
    // Code 64 is set with the range 0.2–0.7 and the reversed flag, so that choosing a code can be
    // seen resetting all three.
    engine().regMIDIassignMD(0, 64, filterEnvAmount, 0.2f, 0.7f, true);
    menu(index, idLearn);
    // The counters are read after arming, so the changes below come only from choosing code 7.
    const int16_t armed = counter(learnMelody, 0);
    const int16_t uses64 = counter(learnMelody, 1 + 64);
    const int16_t uses7 = counter(learnMelody, 1 + 7);

    const std::vector<OsMenuItem> items = menu(index, idCode(7));
    // What the menu showed for an armed entry with code 64.
    EXPECT_NE(itemAt(items, "MIDI/Cancel (064:Sustain)"), nullptr);
    // The menu prints range ends with six decimals, as in "0.200000".
    EXPECT_NE(itemAt(items, "MIDI/Set Min (0.200000)"), nullptr);
    EXPECT_NE(itemAt(items, "MIDI/Set Max (0.700000)"), nullptr);
    ASSERT_NE(itemAt(items, "MIDI/Reverse"), nullptr);
    EXPECT_TRUE(itemAt(items, "MIDI/Reverse")->ticked);
    EXPECT_TRUE(itemAt(items, "MIDI")->ticked);
    const OsMenuItem* codes = itemAt(items, "MIDI/Assign");
    ASSERT_NE(codes, nullptr);
    // The codes come in four blocks of 32, then a separator and a "More..." block for the sources
    // past 127.
    EXPECT_EQ(titlesOf(codes->submenu),
              (std::vector<std::string>{"000~031", "032~063", "064~095", "096~127", "-", "More..."}));
    EXPECT_TRUE(itemAt(items, "MIDI/Assign/064~095")->ticked);
    EXPECT_FALSE(itemAt(items, "MIDI/Assign/000~031")->ticked);
    EXPECT_TRUE(itemAt(items, "MIDI/Assign/064~095/064 Sustain")->ticked);
    EXPECT_EQ(titlesOf(itemAt(items, "MIDI/Assign/More...")->submenu),
              (std::vector<std::string>{"On Velocity", "Off Velocity", "Pitchbend", "Aftertouch"}));
    // Every code but bank select, its fine part, the parameter numbers and the mode messages.
    int offered = 0;
    for (const OsMenuItem& block : codes->submenu)
        for (const OsMenuItem& item : block.submenu) {
            if (item.separator) continue;
            const int code = static_cast<int>(item.id - idCode(0));
            // Bank select (0), its fine part (32), the parameter numbers (98–101) and the mode
            // messages (120–127) are disabled. Ids 2120 and 2001 give codes 120, disabled, and 1,
            // enabled. The "More..." items carry codes of 128 and up, so `reserved && code < 128`
            // leaves them enabled.
            const bool reserved = code == 0 || code == 32 || (code >= 98 && code <= 101) || code >= 120;
            EXPECT_EQ(item.disabled, reserved && code < 128) << item.title;
            ++offered;
        }
    // The four blocks hold 128 controllers and "More..." holds 4 sources, which makes 132.
    EXPECT_EQ(offered, 132);
    EXPECT_NE(itemAt(items, "MIDI/Assign/000~031/001 Modulation"), nullptr);
    // A controller with no name of its own reads "ctrl" and its number.
    EXPECT_NE(itemAt(items, "MIDI/Assign/000~031/003 ctrl 3"), nullptr);

    // Code 7 chosen: not armed, the full range the right way round, counted once.
    const tMIDIAssign chosen = entryOf(index);
    EXPECT_FALSE(chosen.state & tMIDIAssign::armed);
    EXPECT_EQ(chosen.code, 7);
    EXPECT_EQ(chosen.minimum, 0.0f);
    EXPECT_EQ(chosen.maximum, 1.0f);
    EXPECT_FALSE(chosen.reversed & 1);
    EXPECT_EQ(counter(learnMelody, 0), armed - 1);
    EXPECT_EQ(counter(learnMelody, 1 + 7), uses7 + 1);
    EXPECT_EQ(counter(learnMelody, 1 + 64), uses64 - 1);
    EXPECT_EQ(saves, 1);

    // A source beyond the controllers reads by its name alone; forget lowers its use count and
    // keeps the range.
    engine().regMIDIassignMD(0, 128, filterEnvAmount, 0.1f, 0.6f, false);
    const int16_t uses128 = counter(learnMelody, 1 + 128);
    // Sources past 127 are shown by name alone, with no three-digit number, unlike "064:Sustain".
    EXPECT_NE(itemAt(menu(index, idForget), "MIDI/Learn (On Velocity)"), nullptr);
    EXPECT_EQ(entryOf(index).code, 0);
    EXPECT_EQ(entryOf(index).maximum, 0.6f);
    EXPECT_EQ(counter(learnMelody, 1 + 128), uses128 - 1);
    EXPECT_EQ(saves, 2);
}

TEST_F(AssignMenus, SetMinSetMaxAndReverseKeepTheRangeInOrder) {
    const int index = masterVolume;
    // Set Min and Set Max take the parameter's current value. When that value passes the other
    // end, the ends swap. In the first row, a minimum of 0.8 against a maximum of 0.5 gives
    // 0.5–0.8.
    const struct {
        int64_t id;
        float value, minimum, maximum;
        float wantMinimum, wantMaximum;
    } rows[] = {
        {idSetMin, 0.8f, 0.0f, 0.5f, 0.5f, 0.8f}, // above the maximum: the two swap
        {idSetMax, 0.2f, 0.5f, 1.0f, 0.2f, 0.5f}, // below the minimum: the two swap
        {idSetMin, 0.3f, 0.0f, 0.5f, 0.3f, 0.5f},
        {idSetMax, 0.9f, 0.0f, 0.5f, 0.0f, 0.9f},
    };
    for (const auto& row : rows) {
        // Each row registers a fresh range and the reversed flag, so the rows do not depend on one
        // another, and the reversed check shows that Set Min and Set Max leave the flag alone.
        engine().regMIDIassignGL(11, index, row.minimum, row.maximum, true);
        engine().setParam(index, row.value);
        menu(index, row.id);
        const tMIDIAssign entry = entryOf(index);
        EXPECT_EQ(entry.minimum, row.wantMinimum) << row.id << " at " << row.value;
        EXPECT_EQ(entry.maximum, row.wantMaximum) << row.id << " at " << row.value;
        EXPECT_EQ(entry.code, 11);
        EXPECT_TRUE(entry.reversed & 1);
    }
    // Reverse toggles bit 0 of reversed: off, then back on.
    menu(index, idReverse);
    EXPECT_FALSE(entryOf(index).reversed & 1);
    menu(index, idReverse);
    EXPECT_TRUE(entryOf(index).reversed & 1);
    // The four Set Min or Set Max rows and the two Reverse choices each save once, which makes 6.
    EXPECT_EQ(saves, 6);
}

// ---- Host slots ----------------------------------------------------------------------------------

TEST_F(AssignMenus, HostSlotsMoveBetweenParametersAndBothMapsStayExactInverses) {
    const int volume = chanIndex(0, chanVolume);
    const int pan = chanIndex(0, chanPan);
    showOverlay(true);
    editor().openMixer();
    ed.settle();
    // Volume takes slot 9 and pan slot 5, so giving slot 5 to volume next must take it from pan
    // and free slot 9.
    menu(volume, idSlot(9));
    menu(pan, idSlot(5));
    EXPECT_EQ(line(editor().shown().mixer[0].pan, 1), "005");

    // The plug-in's names of the slots as the menu is built.
    std::vector<std::string> names;
    // The slot names are read before the menu so each slot item's title can be compared with the
    // plug-in's own name for it.
    for (int32_t s = 0; s < numHostParams; ++s) {
        char name[64] = {};
        engine().getParameterName(s, name);
        names.push_back(name);
    }
    const std::vector<OsMenuItem> items = menu(volume, idSlot(5));
    EXPECT_EQ(slotOf(volume), 5);
    EXPECT_EQ(slotOf(pan), -1);
    {
        kavoSyncScope hold(syncConfig);
        EXPECT_EQ(AUTOMATION_PRM[9], 0) << "the former slot is free";
    }
    EXPECT_EQ(line(editor().shown().mixer[0].volume, 1), "005");
    EXPECT_EQ(line(editor().shown().mixer[0].pan, 1), "---");
    // Three slot choices so far (9, 5, 5), with one save each.
    EXPECT_EQ(saves, 3);

    // The menu showed slot 9 ticked, in blocks titled by the plug-in's own parameter names.
    EXPECT_TRUE(itemAt(items, "Automation")->ticked);
    EXPECT_NE(itemAt(items, "Automation/Forget (009)"), nullptr);
    const OsMenuItem* slots = itemAt(items, "Automation/Assign");
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(titlesOf(slots->submenu),
              (std::vector<std::string>{"000~031", "032~063", "064~095", "096~127"}));
    // Block 0 (000~031) is ticked because it holds the current slot, 9.
    EXPECT_TRUE(slots->submenu[0].ticked);
    for (const OsMenuItem& block : slots->submenu)
        for (const OsMenuItem& item : block.submenu) {
            if (item.separator) continue;
            EXPECT_EQ(item.title, names[static_cast<std::size_t>(item.id - idSlot(0))]);
            EXPECT_EQ(item.ticked, item.id == idSlot(9));
        }

    // Forgetting the slot saves a fourth time.
    menu(volume, idForgetSlot);
    EXPECT_EQ(slotOf(volume), -1);
    EXPECT_EQ(saves, 4);

    // Random assignments and forgets over a few parameters and slots.
    const int params[] = {volume, pan, masterVolume, chanIndex(3, chanTranspose), chanIndex(0, filterCutoff)};
    // A fixed seed keeps the sequence repeatable. A draw of 5 means forget, and 0–4 pick slots 0,
    // 25, 50, 75 and 100, so parameters keep taking slots from one another.
    std::mt19937 random(7);
    for (int n = 0; n < 50; ++n) {
        const int index = params[random() % std::size(params)];
        const int slot = static_cast<int>(random() % 6);
        menu(index, slot == 5 ? idForgetSlot : idSlot(slot * 25));
    }
    // The scope is held to the end of the test, so both maps are read as one consistent state.
    kavoSyncScope hold(syncConfig);
    for (int s = 0; s < numHostParams; ++s) {
        // Each direction is checked. If PRM[25] is i + 1, then IDX[i] must be 26, and the reverse
        // must hold too, so no slot points to a parameter that points elsewhere.
        if (AUTOMATION_PRM[s] > 0) {
            EXPECT_EQ(AUTOMATION_IDX[AUTOMATION_PRM[s] - 1], s + 1) << s;
        }
    }
    for (int i = 0; i < numParams; ++i) {
        if (AUTOMATION_IDX[i] > 0) {
            EXPECT_EQ(AUTOMATION_PRM[AUTOMATION_IDX[i] - 1], i + 1) << i;
        }
    }
}

// ---- The overlay ---------------------------------------------------------------------------------

TEST_F(AssignMenus, TheOverlayShowsCodesAndSlotsOfTheOpenPages) {
    engine().regMIDIassignGL(64, masterVolume, 0.0f, 1.0f, false);
    // The panic button gets source 128, a non-controller code, to show how such a code fits the
    // three-character line.
    engine().regMIDIassignCT(128, panic, 0.0f, 1.0f, false);
    giveSlot(masterVolume, 5);
    for (int lane = 0; lane < numLanes; ++lane)
        engine().regMIDIassignSQ(20 + lane, laneOn(lane), 0.0f, 1.0f, false);
    showOverlay(true);
    editor().openSeq();
    ed.settle();
    const Probe::tShownControls& shown = editor().shown();
    EXPECT_EQ(line(shown.masterFader, 0), "064");
    EXPECT_EQ(line(shown.masterFader, 1), "005");
    // Code 128 shows as the three letters "ONV" rather than a number; the panic button takes no
    // host slot, so its second line stays "---".
    EXPECT_EQ(line(shown.panic, 0), "ONV");
    EXPECT_EQ(line(shown.panic, 1), "---");
    EXPECT_EQ(line(shown.priority, 0), "---");
    for (int lane = 0; lane < numLanes; ++lane) {
        char code[16];
        // Expected codes are zero-padded to three digits: lane 0 gives "020".
        std::snprintf(code, sizeof code, "%03d", 20 + lane);
        EXPECT_EQ(line(shown.laneOn[lane], 0), code) << "lane " << lane;
    }

    // A channel switch refreshes the host slots alone: the melody page's strip takes the new
    // channel's slot, and its code line stays what it was.
    ASSERT_EQ(engine().getChanMode(0), 0);
    ASSERT_EQ(engine().getChanMode(1), 0);
    // The CH entry is set without a channel, so the melody strip shows it on either channel. Slot
    // 7 goes to channel 2's volume only.
    engine().regMIDIassignCH(40, chanVolume, 0.0f, 1.0f, false);
    giveSlot(chanIndex(1, chanVolume), 7);
    editor().openEdit(true);
    ed.settle();
    CControl* stripVolume = shown.edit[0].strip.volume;
    EXPECT_EQ(line(stripVolume, 0), "040");
    EXPECT_EQ(line(stripVolume, 1), "---");
    // Code 41 is registered before the switch, so the unchanged "040" afterwards proves the switch
    // left the code line alone.
    engine().regMIDIassignCH(41, chanVolume, 0.0f, 1.0f, false);
    editor().setCurChan(1);
    EXPECT_EQ(line(stripVolume, 0), "040");
    EXPECT_EQ(line(stripVolume, 1), "007");

    // The drum page shows the entries of the slot being edited.
    engine().setParam(chanIndex(1, chanMode), 1.0f);
    // Slot 3's volume gets code 30 and slot 0's gets 31, so the knob's code shows which drum slot
    // is being edited.
    engine().regMIDIassignMD(modeDrum, 30, drumSlotLocal(3, drumVolume), 0.0f, 1.0f, false);
    engine().regMIDIassignMD(modeDrum, 31, drumSlotLocal(0, drumVolume), 0.0f, 1.0f, false);
    editor().setCurDrumSlot(3, false, 0.0f);
    editor().openEdit(true);
    ed.settle();
    CControl* drumVolumeKnob = shown.drumSlot[drumVolume - modeFirst];
    EXPECT_EQ(line(drumVolumeKnob, 0), "030");
    // A drum-slot switch refreshes the label at once, with no settle in between.
    editor().setCurDrumSlot(0, false, 0.0f);
    EXPECT_EQ(line(drumVolumeKnob, 0), "031");

    // Switched off, every label of the open pages is empty.
    showOverlay(false);
    // The true argument forces the refresh. The loop then covers every registered control that is
    // attached, and the count guards against passing when no label is found.
    editor().updateAutomationMap(true);
    int labelled = 0;
    for (int i = 0; i < editor().registeredControls(); ++i) {
        CControl* control = editor().registeredControl(i);
        if (!control || !control->isAttached()) continue;
        if (vgcTextLabel* label = vgcAttachedLabel(control)) {
            ++labelled;
            EXPECT_STREQ(label->getText(0), "");
            EXPECT_STREQ(label->getText(1), "");
        }
    }
    EXPECT_GT(labelled, 0);
}

// A label's whole place in frame coordinates: every line, one under the other.
VSTGUI::CRect labelPlace(const CControl& control, const vgcTextLabel& label) {
    VSTGUI::CRect r = label.getViewSize();
    // A label's view holds one line, so its height times the number of lines gives the whole
    // block: 12 high with 2 lines is 24, measured from its top.
    r.bottom = r.top + r.getHeight() * static_cast<double>(label.getNumLines());
    VSTGUI::CPoint topLeft = r.getTopLeft(), bottomRight(r.right, r.bottom);
    // The label lies in its control's space, which is the control's parent's.
    control.localToFrame(topLeft);
    control.localToFrame(bottomRight);
    return VSTGUI::CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

TEST_F(AssignMenus, OverlayLabelsLieInsideTheWindowAndMeetNoOther) {
    showOverlay(true);
    const VSTGUI::CRect window(0, 0, Ondrix_Editor::kWidth, Ondrix_Editor::kHeight);
    // The page is opened on the given channel. Each attached label's frame rectangle is then
    // checked to lie inside the window and to overlap no other label, pair by pair, with tags
    // naming any culprits.
    const auto page = [&](const char* name, int chan, const std::function<void()>& open) {
        SCOPED_TRACE(name);
        editor().setCurChan(chan);
        open();
        ed.settle();
        std::vector<std::pair<VSTGUI::CRect, int>> places;
        forEachShownControl(*editor().getFrame(), [&](CControl& control) {
            if (const vgcTextLabel* label = vgcAttachedLabel(&control))
                places.emplace_back(labelPlace(control, *label), control.getTag());
        });
        // More than ten labels keeps a page that shows few or none from passing without checking
        // anything.
        EXPECT_GT(places.size(), 10u);
        for (size_t i = 0; i < places.size(); ++i) {
            const auto& [place, tag] = places[i];
            EXPECT_TRUE(place.left >= window.left && place.top >= window.top && place.right <= window.right &&
                        place.bottom <= window.bottom)
                << "the label of the tag " << tag;
            for (size_t j = i + 1; j < places.size(); ++j)
                EXPECT_FALSE(place.rectOverlap(places[j].first))
                    << "the labels of the tags " << tag << " and " << places[j].second << " at " << place.left
                    << "," << place.top << " and " << places[j].first.left << "," << places[j].first.top;
        }
    };
    page("mixer", 0, [&] { editor().openMixer(); });
    // Channel 1's reverb send shows the factory set's code "091"; its label reaches right of the
    // knob over the fields beside it, which must not cover the last digit. The code line is
    // yellow.
    CControl* send = editor().shown().mixer[0].send[1];
    ASSERT_NE(send, nullptr);
    ASSERT_EQ(line(send, 0), "091");
    // The idle lets the frame be drawn, so the pixel reads below see the label.
    ed.idle();
    const VSTGUI::CRect place = labelPlace(*send, *vgcAttachedLabel(send));
    int yellow = 0, neighbours = 0;
    forEachShownControl(*editor().getFrame(), [&](CControl& other) {
        VSTGUI::CRect shared = frameRectOf(other);
        // The neighbours beside the knob; not the window-wide area under every panel.
        if (&other == send || shared.getWidth() > 100 || !shared.rectOverlap(place)) return;
        ++neighbours;
        // The neighbour's rectangle is clipped to the label's place, and the clipped area is
        // sampled every half unit for yellowish pixels: red and green above 160, blue below 96.
        shared.bound(place);
        for (double y = shared.top; y < shared.bottom; y += 0.5)
            for (double x = shared.left; x < shared.right; x += 0.5) {
                const VSTGUI::CColor c = tFramePixel(*editor().getFrame(), VSTGUI::CPoint(x, y));
                if (c.red > 160 && c.green > 160 && c.blue < 96) ++yellow;
            }
    });
    EXPECT_GT(neighbours, 0);
    EXPECT_GT(yellow, 0) << "the code's digits where the label lies over the neighbours";
    page("sequencer", 0, [&] { editor().openSeq(); });
    page("melody", 0, [&] { editor().openEdit(true); });
    // The drum page needs a drum channel, and channel 10 (index 9) is asserted to be one.
    ASSERT_EQ(engine().getChanMode(9), modeDrum);
    page("drum", 9, [&] { editor().openEdit(true); });
}

TEST_F(AssignMenus, KeyIStoresTheOverlaySwitchAndFillsTheLabels) {
    // The computer keyboard is enabled so that the 'i' key reaches the editor's shortcut.
    editor().changeConfigValue([](tConfig& c) { c.computerKeyboard = 1; });
    showOverlay(false);
    editor().openMixer();
    ed.settle();
    EXPECT_STREQ(vgcAttachedLabel(editor().shown().mixer[0].volume)->getText(1), "");

    // The key toggles the switch, stores it in the config file and refills the labels; both the
    // in-memory copy and the file are checked.
    ed.key('i');
    EXPECT_EQ(editor().configCopyNow().showAssignMap, 1);
    EXPECT_EQ(line(editor().shown().mixer[0].volume, 0), "---");
    EXPECT_EQ(line(editor().shown().mixer[0].volume, 1), "---");
    EXPECT_EQ(line(editor().shown().mixer[0].send[1], 0), "091") << "the factory set's reverb send";
    tConfig stored;
    // A return of 0 from readConfigFile is taken as success.
    ASSERT_EQ(readConfigFile(engine().getPathUser() + "Ondrix.con", stored), 0);
    EXPECT_EQ(stored.showAssignMap, 1);
    EXPECT_EQ(stored.computerKeyboard, 1) << "the rest of the record stays";

    ed.key('i');
    EXPECT_STREQ(vgcAttachedLabel(editor().shown().mixer[0].volume)->getText(1), "");
    ASSERT_EQ(readConfigFile(engine().getPathUser() + "Ondrix.con", stored), 0);
    EXPECT_EQ(stored.showAssignMap, 0);
}

// ---- Reset, clear and report ---------------------------------------------------------------------

TEST_F(AssignMenus, ResetAndClearAskFirstAndLeaveTheHostSlots) {
    // Master volume gets both a slot and a code, so the commands can be seen clearing the code
    // while the slot stays.
    giveSlot(masterVolume, 3);
    engine().regMIDIassignGL(64, masterVolume, 0.0f, 1.0f, false);
    const tMaps before;
    // The queued Cancel answers both boxes. The unchanged maps, zero saves and two recorded boxes
    // show that each command asked first and did nothing on Cancel.
    ed.alerts.answer(cancelButton);
    editor().MIDIassignReset(false);
    editor().MIDIassignClear();
    EXPECT_TRUE(tMaps() == before);
    EXPECT_EQ(saves, 0);
    const std::vector<OsAlertRequest> asked = ed.alerts.alerts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message, "Kestrova Ondrix");
    EXPECT_EQ(asked[0].informative, "Are you sure?\n\nReset MIDI Assignments to Factory Default Setting");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"OK", "CANCEL"}));
    EXPECT_EQ(asked[1].informative, "Are you sure?\n\nClear All MIDI Assignments");

    // The offset of IFX.1 On/off within the CH table, used to read its entry below.
    const int corvellEntry = ifxOn - assignBaseCH; // "IFX.1.On/off" on controller 57
    const struct {
        const char* name;
        bool clear, second;
        int cutoff, insert, drumVelocity;
    } rows[] = {
        {"clear", true, false, 0, 0, 0},
        {"factory", false, false, 74, 0, 0},
        {"second set", false, true, 74, 57, 63},
    };
    // One OK answers every box that follows. Each row then checks entries that the three commands
    // treat differently: clear zeroes all, the factory set has 74 on cutoff only, and the second
    // set also assigns the insert and the drum velocity.
    ed.alerts.answer(okButton);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.clear)
            editor().MIDIassignClear();
        else
            editor().MIDIassignReset(row.second);
        kavoSyncScope hold(syncConfig);
        EXPECT_EQ(MIDIASSIGN_GL[masterVolume].code, 0);
        EXPECT_EQ(MIDIASSIGN_MD[0][filterCutoff - assignBaseMD].code, row.cutoff);
        EXPECT_EQ(MIDIASSIGN_CH[corvellEntry].code, row.insert);
        EXPECT_EQ(MIDIASSIGN_MD[1][drumSlotLocal(64, drumAmpVelAmount) - assignBaseMD].code,
                  row.drumVelocity);
        // All three commands leave the host slots as they were: slot 3 still points to master
        // volume and back.
        EXPECT_EQ(AUTOMATION_PRM[3], masterVolume + 1);
        EXPECT_EQ(AUTOMATION_IDX[masterVolume], 4);
    }
    // One save per confirmed command.
    EXPECT_EQ(saves, 3);
}

TEST_F(AssignMenus, TheReportOpensWhenWrittenAndIsReportedWhenNot) {
    const std::string path = std::string(engine().getPathUser().c()) + "Ondrix-MIDI.txt";
    // With a writable path, the report opens through the launcher and shows no box.
    editor().MIDIassignReport();
    EXPECT_EQ(ed.launcher.targets(), std::vector<std::string>{path});
    EXPECT_TRUE(ed.alerts.alerts().empty());

    // A folder in the report's place: it cannot be written, whoever runs the test.
    std::filesystem::remove(path);
    // A directory at the report's path makes the write fail without relying on file permissions.
    std::filesystem::create_directory(path);
    // The launcher record is cleared so the empty check below covers only the second report.
    ed.launcher.clear();
    editor().MIDIassignReport();
    EXPECT_TRUE(ed.launcher.targets().empty());
    const std::vector<OsAlertRequest> boxes = ed.alerts.alerts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Kestrova Ondrix");
    EXPECT_EQ(boxes[0].informative, "MIDI Assign Report\n\nfile can't be accessed.");
    EXPECT_EQ(boxes[0].style, OsAlertStyle::critical);
}

// ---- The assignment at work ----------------------------------------------------------------------

TEST_F(AssignMenus, AControllerAssignedFromTheMenuDrivesItsParameter) {
    const int resonance = chanIndex(0, filterResonance);
    editor().openEdit(true);
    ed.settle();
    menu(resonance, idCode(20));
    CControl* knob = editor().shown().melody[filterResonance - modeFirst];
    for (const uint8_t value : {127, 0}) {
        // Controller 20 on the first MIDI channel goes in through the host. After one block the
        // parameter is value / 127, so 127 gives 1.0 and 0 gives 0.0; after a settle the knob
        // shows the same.
        ed.host().sendMidi({{0, 0xB0, 20, value}});
        ed.host().processReplacing(64);
        EXPECT_FLOAT_EQ(engine().getParam(resonance), value / 127.0f);
        ed.settle();
        EXPECT_FLOAT_EQ(knob->getValue(), value / 127.0f);
    }
}

// The menu waits for the user holding no lock: an audio block of the same instance runs to its end
// on another thread while the menu is open. (The instance lock is re-entrant, so a block on the
// editor's own thread would not show a lock held.)
TEST_F(AssignMenus, AnOpenMenuHoldsNoLockThatTheAudioNeeds) {
    const int index = chanIndex(0, filterCutoff);
    std::future<void> block;
    bool ranDuringTheMenu = false;
    // The hook runs while the menu is shown. It starts an audio block on another thread and waits
    // up to ten seconds for it. If the menu held a lock the block needs, the wait times out and
    // ranDuringTheMenu stays false. The hook then answers code 21.
    ed.chooser.onRequest([&](const tChooser::Request&) {
        block = std::async(std::launch::async, [&] {
            ed.host().sendMidi({{0, 0x90, 60, 100}});
            ed.host().processReplacing(64);
        });
        ranDuringTheMenu = block.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        ed.chooser.chooseId(idCode(21));
    });
    editor().automationMenu(index, 40, 60);
    // A valid future shows the hook ran, that is, the menu was really shown.
    ASSERT_TRUE(block.valid());
    block.wait();
    EXPECT_TRUE(ranDuringTheMenu);
    // Code 21, answered from inside the hook, is applied after the menu closes.
    EXPECT_EQ(entryOf(index).code, 21);
}

} // namespace
