// What the editor adds to the tag and event space: numbers classified for the channel being
// edited, a page control's tag resolved to the parameter of the channel, drum slot and sequencer
// part being edited, and the queued entries decoded at idle time - the engine's packed bytes, the
// program name with its category, the skin name taken from the configuration, never through the
// queued pointer.
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editorBanks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Probe = tOndrixEditorProbe;

// Narrows an int to the char that sendParamChange takes for each packed byte, so the cases can
// list out-of-range channels such as 200 as plain ints.
char byte(int value) {
    return static_cast<char>(value);
}

using TagSpace = EditorTest;

// getParamInfo returns an id's group and writes its channel and local number. Page controls report
// whichever channel is being edited, while channel-indexed ids report their own.
TEST_F(TagSpace, PageButtonsBelongToTheChannelBeingEdited) {
    struct Case {
        int id, group, chan, local; // chan -1: the channel being edited
    } const cases[] = {
        {28934, 15, -1, 28934},         // pattern load
        {28950, 16, -1, 28950},         // oscillator 1's wave-left arrow
        {28958, 17, -1, 28958},         // the drum slot's wave-left arrow
        {28965, 17, -1, 28965},         // insert choice 2
        {28917, 13, 15, prm::chanList}, // channel 16's name
        {28918, 13, 0, evChanLamp},     // channel 1's lamp
        {28966, 0, 0, 28966},           {prm::chanIndex(3, prm::chanVolume), 2, 3, prm::chanVolume},
    };
    // With two edited channels, a case marked -1 passes only if the reported channel really
    // follows the edit rather than staying at 0.
    for (const int current : {0, 6}) {
        ed.editor().setCurrentChannel(current);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << ", channel " << current << " edited");
            // Starting at -2, which differs from the table's -1 marker and from every real
            // channel, an output the call leaves untouched fails the checks.
            int chan = -2, local = -2;
            EXPECT_EQ(ed.editor().getParamInfo(c.id, &chan, &local), c.group);
            EXPECT_EQ(chan, c.chan < 0 ? current : c.chan);
            EXPECT_EQ(local, c.local);
        }
    }
}

// tag2index rewrites the tag in place to the full parameter index and splits it into channel,
// local number, kind, drum slot, sequencer lane and step. As the expected values show, a
// channel-relative tag becomes local + 1789 * channel. So with channel 1 edited the index equals
// the tag, while global tags and page buttons stay as they are.
TEST_F(TagSpace, PageTagsResolveToTheChannelDrumSlotAndPartBeingEdited) {
    struct Case {
        const char* name;
        int current;
        bool drum;
        int drumSlot;
        int seqPart;
        int tag;
        // Step tags gain 64 when part 3 (part index 2) is edited, as 184 and 185 show, while a
        // lane's switch at 306 gains nothing. Drum-slot tags gain 17 per slot, 170 for slot 11 and
        // 51 for slot 4, but the drum channel's MIDI select at 1805 gets no slot offset.
        int index, group, chan, local, kind, slot, lane, step;
    } const cases[] = {
        {"channel 4's volume keeps its tag", 6, false, 0, 0, 17 + 1789 * 3 + 3, 17 + 1789 * 3 + 3, 2, 3, 20,
         0, 0, 0, 0},
        {"channel 4's volume, channel 1 edited", 0, false, 0, 0, 17 + 1789 * 3 + 3, 17 + 1789 * 3 + 3, 2, 3,
         20, 0, 0, 0, 0},
        {"insert type", 6, false, 0, 0, 29, 29 + 1789 * 6, 2, 6, 29, 0, 0, 0, 0},
        {"insert type, channel 1 edited", 0, false, 0, 0, 29, 29, 2, 0, 29, 0, 0, 0, 0},
        {"sequencer rate", 6, false, 0, 0, 39, 39 + 1789 * 6, 3, 6, 39, 0, 0, 0, 0},
        {"a step's note in part 3", 6, false, 0, 2, 184, 184 + 64 + 1789 * 6, 4, 6, 48, 5, 0, 1, 35},
        {"a step's volume in part 3", 0, false, 0, 2, 185, 185 + 64, 4, 0, 49, 5, 0, 1, 35},
        {"a lane's switch has no part", 6, false, 0, 2, 306, 306 + 1789 * 6, 4, 6, 176, 4, 0, 1, 0},
        {"drum slot 11's semitone", 2, true, 10, 0, 700, 2 * 1789 + 700 + 170, 6, 2, 700, 7, 10, 0, 0},
        {"drum slot 4's semitone", 6, true, 3, 0, 700, 6 * 1789 + 700 + 51, 6, 6, 700, 7, 3, 0, 0},
        {"the drum channel's MIDI select", 2, true, 10, 0, 1805, 2 * 1789 + 1805, 6, 2, 1805, 6, 0, 0, 0},
        {"a melody parameter", 6, false, 0, 0, 712, 712 + 1789 * 6, 6, 6, 712, 0, 0, 0, 0},
        {"a melody parameter, channel 1 edited", 0, false, 0, 0, 712, 712, 6, 0, 712, 0, 0, 0, 0},
        {"a global parameter", 6, false, 0, 0, 5, 5, 1, 0, 5, 0, 0, 0, 0},
        {"a page button", 6, false, 0, 0, tagPageButtons, tagPageButtons, 0, 0, tagPageButtons, 0, 0, 0, 0},
    };
    Ondrix& engine = ed.engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A chanMode value of 1 makes the channel a drum channel, and the next assertion confirms
        // this before any drum-slot tag is resolved.
        engine.setParam(prm::chanIndex(c.current, prm::chanMode), c.drum ? 1.0f : 0.0f);
        ASSERT_EQ(engine.getChanMode(c.current), c.drum ? 1 : 0);
        engine.prmSetCurDrumSlot(c.current, c.drumSlot);
        // The part is written as a fraction of 3 and read back as an index: part 2 is stored as 2
        // / 3.0f, and getSeqPart must return 2 or the step offsets expected above would not match.
        engine.setParam(prm::chanIndex(c.current, prm::seqPart), c.seqPart / 3.0f);
        ASSERT_EQ(engine.getSeqPart(c.current), c.seqPart);
        ed.editor().setCurrentChannel(c.current);

        // Every output starts at -1, a value no case expects, so a field the call does not write
        // shows up as a mismatch.
        int tag = c.tag, chan = -1, local = -1, kind = -1, slot = -1, lane = -1, step = -1;
        EXPECT_EQ(ed.editor().tag2index(&tag, &chan, &local, &kind, &slot, &lane, &step), c.group);
        EXPECT_EQ(tag, c.index);
        EXPECT_EQ(chan, c.chan);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(lane, c.lane);
        EXPECT_EQ(step, c.step);
    }
}

// Each engine event packs three bytes, and at idle the editor routes it to the keyboard, drum pads
// or browser of the channel it names; channel 16 or 200 reaches none of them. For keys and pads b0
// is the channel, b1 the velocity or lit state, and a b2 of 1 marks a reset of the whole channel.
// For a loaded patch b2 is the channel, and the display sees that entry as well.
TEST_F(TagSpace, PackedEventsReachKeysPadsAndBrowserOfTheirChannelOnly) {
    struct Case {
        const char* name;
        int id;
        int b0, b1, b2;
        std::vector<Probe::KeyPlay> keyPlays;
        std::vector<int> keyResets;
        std::vector<Probe::PadPlay> padPlays;
        std::vector<int> padResets;
        std::vector<int> ctgPth;
        bool shown; // the display routine sees the entry too
    } const cases[] = {
        {"a key pressed", 29150, 3, 100, 0, {{3, 87, 100.0f, false}}, {}, {}, {}, {}, false},
        {"a key released", 29150, 3, 0, 0, {{3, 87, 0.0f, false}}, {}, {}, {}, {}, false},
        {"every key of the channel released", evKeysReset, 3, 0, 1, {}, {3}, {}, {}, {}, false},
        {"a pad lit", evDrumPad + 10, 2, 1, 0, {}, {}, {{2, 10, true}}, {}, {}, false},
        {"every pad of the channel dark", evDrumPad, 2, 0, 1, {}, {}, {}, {2}, {}, false},
        {"a patch loaded", evPatchLoaded, 5, 1, 4, {}, {}, {}, {}, {4}, true},
        {"a key of no channel", 29150, 200, 100, 0, {}, {}, {}, {}, {}, false},
        {"the keys of no channel", evKeysReset, 16, 0, 1, {}, {}, {}, {}, {}, false},
        {"a pad of no channel", evDrumPad + 10, 200, 1, 0, {}, {}, {}, {}, {}, false},
        {"a patch loaded into no channel", evPatchLoaded, 5, 1, 200, {}, {}, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe& editor = ed.editor();
        // The probe keeps its records across calls, so each case clears them before sending.
        editor.clearRecord();
        ed.engine().sendParamChange(c.id, byte(c.b0), byte(c.b1), byte(c.b2), 0);
        // sendParamChange only queues the entry; idle decodes it into the probe's records.
        ed.idle();
        EXPECT_EQ(editor.keyPlays, c.keyPlays);
        EXPECT_EQ(editor.keyResets, c.keyResets);
        EXPECT_EQ(editor.padPlays, c.padPlays);
        EXPECT_EQ(editor.padResets, c.padResets);
        EXPECT_EQ(editor.ctgPthUpdates, c.ctgPth);
        EXPECT_EQ(editor.displays.size(), c.shown ? 1u : 0u);
        // The guard keeps a failed size check from indexing an empty vector.
        if (c.shown && !editor.displays.empty()) {
            EXPECT_EQ(editor.displays[0].id, c.id);
        }
    }
}

// The payload is a category number plus one. So 0 names no category, forty + 1 names the test
// bank's category, and numCategories + 1 or the largest unsigned fall outside and show none. The
// name in every case is the engine's current program name.
TEST_F(TagSpace, TheProgramNameShowsTheCategoryOnlyForALoadedOne) {
    // The test bank needs a category number of 0 or more for forty + 1 to name it below.
    const int forty = seqnPatch[editorBanks::fortyPatches];
    ASSERT_GE(forty, 0);
    char programName[Ondrix::tProgram::nameSize] = {};
    ed.engine().getProgramName(programName);
    struct Case {
        unsigned payload;
        std::optional<std::string> category;
    } const cases[] = {
        {0, std::nullopt},
        {static_cast<unsigned>(forty) + 1, "Forty"},
        {static_cast<unsigned>(patchList.numCategories) + 1, std::nullopt},
        {0xFFFFFFFFu, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        ed.editor().clearRecord();
        ed.engine().sendParamChange(evProgramName, c.payload);
        ed.idle();
        EXPECT_EQ(ed.editor().programNames, (std::vector<Probe::ProgramName>{{programName, c.category}}));
        // Program names go to their own record; the display routine must not see them.
        EXPECT_TRUE(ed.editor().displays.empty());
    }
}

// A scale event is decoded into a skin record carrying its percentage, 150 here, and unlike a
// program name it also reaches the display, first in order. A sequencer-step event reaches the
// display with its float value.
TEST_F(TagSpace, TheScaleChangesAndOtherEventsReachTheDisplay) {
    ed.editor().clearRecord();
    ed.engine().sendParamChange(evScale, 150u);
    ed.engine().sendParamChange(evSeqStep + 2, 0.5f);
    ed.idle();
    EXPECT_EQ(ed.editor().skins, (std::vector<Probe::Skin>{{"", 150}}));
    // Then channel 3's part follows its play position to part 2, which the engine reports in a bulk
    // frame of its own.
    ASSERT_EQ(ed.editor().displays.size(), 5u);
    EXPECT_EQ(ed.editor().displays[0].id, evScale);
    EXPECT_EQ(ed.editor().displays[1], (Probe::Display{evSeqStep + 2, 0, 0, evSeqStep + 2, 0.5f}));
}

// The skin event's payload points into the shared record, which another instance may be writing;
// a pointer that is gone by the idle must not be read (AddressSanitizer would stop the run).
TEST_F(TagSpace, TheSkinNameComesFromTheConfigurationNotFromTheQueuedPointer) {
    // The configuration holds Night while the queued pointer holds Elsewhere, and that buffer is
    // freed before idle runs. So only a read of the configuration can produce the expected Night.
    ed.engine().changeConfigValue([](tConfig& shared) { std::strcpy(shared.skinName, "Night"); });
    char* gone = new char[sizeof(tConfig::skinName)];
    std::strcpy(gone, "Elsewhere");
    ed.editor().clearRecord();
    ed.editor().addParamChange(evSkin, static_cast<void*>(gone));
    delete[] gone;
    ed.idle();
    EXPECT_EQ(ed.editor().skins, (std::vector<Probe::Skin>{{"Night", 0}}));
    EXPECT_STREQ(ed.editor().configValue().skinName, "Night");
    EXPECT_TRUE(ed.editor().displays.empty());
}

// With the window closed, applyParamChange is called directly rather than through the queue. Every
// kind of entry (key, pad reset, program name, skin and a plain parameter) must leave all records
// empty.
TEST_F(TagSpace, NothingIsShownWhileTheWindowIsClosed) {
    ed.host().dispatch(effEditClose);
    Probe& editor = ed.editor();
    editor.clearRecord();
    // Packs the three bytes into the pointer payload with b0 lowest: bytes(3, 100, 0) gives 3 +
    // 100 * 256 = 25603.
    const auto bytes = [](int b0, int b1, int b2) {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(b0 | b1 << 8 | b2 << 16));
    };
    editor.applyParamChange(29150, bytes(3, 100, 0));
    editor.applyParamChange(evDrumPad, bytes(2, 0, 1));
    editor.applyParamChange(evProgramName, nullptr);
    editor.applyParamChange(evSkin, nullptr);
    editor.applyParamChange(prm::chanIndex(3, prm::chanVolume), nullptr);
    EXPECT_TRUE(editor.keyPlays.empty());
    EXPECT_TRUE(editor.padResets.empty());
    EXPECT_TRUE(editor.programNames.empty());
    EXPECT_TRUE(editor.skins.empty());
    EXPECT_TRUE(editor.displays.empty());
}

} // namespace
