// Which parameters offer the assignment menu: the refusals by group, sequencer field, channel mode
// and drum field.
#include "editor/automationRules.h"
#include "instrument/state/paramLocals.h"

#include <gtest/gtest.h>

namespace {

using namespace prm;

// The mode values passed with each case: melody 0 and drum 1. Any other value, such as 2 below, is
// not a known mode.
constexpr int melody = 0;
constexpr int drum = 1;

// Each case pairs a parameter index and a channel mode with whether acceptsAutomationMenu offers
// the assignment menu. The same drum-slot local is refused in drum mode but accepted when read as
// melody, so the mode decides how a channel's local index is read. A negative index and the mode
// value 2 are both refused.
TEST(AutomationRules, TheMenuRefusesWhatNoControllerShouldDrive) {
    const struct {
        const char* name;
        int index;
        int mode;
        bool accepted;
    } cases[] = {
        {"Master.Volume", masterVolume, melody, true},
        {"Master.Voice Limit", masterVoiceLimit, melody, false},
        {"the reverb's level", sfxParamIndex(1, 3), melody, true},
        {"a negative number", -1, melody, false},
        {"channel 4's volume", chanIndex(3, chanVolume), melody, true},
        {"Chan.Mode", chanIndex(3, chanMode), melody, false},
        {"Chan.On/off", chanIndex(3, chanOn), melody, false},
        {"Chan.Link", chanIndex(3, chanLink), melody, false},
        {"Chan.Voice Limit", chanIndex(3, chanVoiceLimit), melody, false},
        {"Chan.Transpose", chanIndex(3, chanTranspose), melody, true},
        {"Chan.Output Bus", chanIndex(3, chanOutputBus), melody, false},
        {"IFX.2.Param.3", chanIndex(3, ifxParamLocal(1, 2)), melody, true},
        {"Seq.On", chanIndex(0, seqOn), melody, true},
        {"Seq.Note Order", chanIndex(0, seqNoteOrder), melody, false},
        {"Seq.Rate", chanIndex(0, seqRate), melody, false},
        {"Seq.Triplet", chanIndex(0, seqTriplet), melody, false},
        {"Seq.Swing", chanIndex(0, seqSwing), melody, true},
        {"Seq.Length", chanIndex(0, seqLength), melody, false},
        {"Seq.Part", chanIndex(0, seqPart), melody, false},
        {"Seq.Sync", chanIndex(0, seqSync), melody, false},
        {"Seq.Root Pitch", chanIndex(0, seqRootPitch), melody, true},
        {"a step's note", chanIndex(5, laneStepCode(1, 3)), melody, false},
        {"a step's volume", chanIndex(5, laneStepVolume(4, 63)), melody, false},
        {"a lane's switch", chanIndex(5, laneOn(2)), melody, true},
        {"a lane's base", chanIndex(5, laneBase(2)), melody, false},
        {"Key Range.Low", chanIndex(2, keyLow), melody, false},
        {"Velocity Range.High", chanIndex(2, velHigh), melody, false},
        {"Pitch Bend Range", chanIndex(2, bendRange), melody, false},
        {"Osc.2.Wave", chanIndex(2, oscWave + 1), melody, false},
        {"Osc.1.Semitone", chanIndex(2, oscSemitone), melody, true},
        {"Glide.Time", chanIndex(2, glideTime), melody, true},
        {"Arp.Octave", chanIndex(2, arpOctave), melody, true},
        {"a drum slot's wave", chanIndex(9, drumSlotLocal(10, drumWave)), drum, false},
        {"a drum slot's mute group", chanIndex(9, drumSlotLocal(64, drumMuteGroup)), drum, false},
        {"a drum slot's insert choice", chanIndex(9, drumSlotLocal(0, drumToIFX)), drum, false},
        {"a drum slot's volume", chanIndex(9, drumSlotLocal(10, drumVolume)), drum, true},
        {"the drum keys' low end", chanIndex(9, drumKeyLow), drum, false},
        {"the drum keys' high end", chanIndex(9, drumKeyHigh), drum, false},
        {"MIDI Select", chanIndex(9, drumMIDISelect), drum, true},
        {"a drum local read as melody", chanIndex(9, drumSlotLocal(10, drumWave)), melody, true},
        {"a channel of no known mode", chanIndex(9, glideTime), 2, false},
        {"the panic button", 28641, melody, true},
        {"the right audition button", 28643, melody, true},
        {"the unused strip number", 28644, melody, false},
        {"the root area", 28645, melody, false},
        {"a patch row", 28774, melody, false},
        {"a page button", 29181, melody, false},
    };
    // Each case runs under its own name, so a failed expectation reports which parameter broke
    // rather than only the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acceptsAutomationMenu(c.index, c.mode), c.accepted);
    }
}

// The entry of a parameter in the controller tables: by group, a sequencer value by its own local
// index (every lane its own), a drum slot value by its own slot, the mode choosing the row.
TEST(AutomationRules, EveryParameterFindsItsOwnEntry) {
    // Each case gives the controller table and the entry that assignEntryOf must report. The table
    // and entry are ignored when found is false. Master.Voice Limit is found here although the
    // menu refuses it, so finding an entry does not depend on acceptsAutomationMenu. Channel 16's
    // IFX value is found in learnCH in drum mode, so channel-group entries do not depend on the
    // mode.
    const struct {
        const char* name;
        int index;
        int mode;
        bool found;
        tLearnTable table;
        int entry;
    } cases[] = {
        {"Priority Mode", priorityMode, melody, true, learnGL, priorityMode},
        {"the reverb's level", sfxParamIndex(1, 3), melody, true, learnGL, sfxParamIndex(1, 3)},
        {"channel 4's volume", chanIndex(3, chanVolume), melody, true, learnCH, chanVolume - 17},
        {"channel 16's IFX.2.Param.3", chanIndex(15, ifxParamLocal(1, 2)), drum, true, learnCH, 19},
        {"Seq.On", chanIndex(2, seqOn), melody, true, learnSQ, 0},
        {"lane 1's switch", chanIndex(2, laneOn(0)), melody, true, learnSQ, laneOn(0) - 37},
        {"lane 5's switch", chanIndex(2, laneOn(4)), melody, true, learnSQ, laneOn(4) - 37},
        {"Filter.Cutoff", chanIndex(6, filterCutoff), melody, true, learnMelody, filterCutoff - 698},
        {"slot 3's volume", chanIndex(9, drumSlotLocal(3, drumVolume)), drum, true, learnDrum,
         51 + 705 - 698},
        {"MIDI Select", chanIndex(9, drumMIDISelect), drum, true, learnDrum, 1805 - 698},
        {"a mode value of no known mode", chanIndex(9, glideTime), 2, false, learnGL, 0},
        {"the panic button", 28641, melody, true, learnCT, 0},
        {"the right audition button", 28643, melody, true, learnCT, 2},
        {"the unused strip number", 28644, melody, false, learnGL, 0},
        {"a negative number", -1, melody, false, learnGL, 0},
        {"Master.Voice Limit, which the menu refuses", masterVoiceLimit, melody, true, learnGL, 3},
    };
    // For a found case the entry is the parameter's local index less its table's offset. For
    // example, lane 5's switch gives laneOn(4) - 37 in learnSQ, and the same rule gives lane 1 its
    // own entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output is seeded with learnCT and -7, a value no found case expects. This lets a
        // lookup that returns false be checked for leaving it untouched.
        tAssignEntry at{learnCT, -7, -7};
        EXPECT_EQ(assignEntryOf(c.index, c.mode, &at), c.found);
        // A failed lookup must not write to the output, so callers can keep whatever they held
        // before.
        if (!c.found) {
            EXPECT_EQ(at.entry, -7) << "left as it was";
            continue;
        }
        EXPECT_EQ(at.table, c.table);
        EXPECT_EQ(at.entry, c.entry);
        // The index the registrations take: the table's base + the entry.
        const int base[] = {assignBaseGL, assignBaseCH, assignBaseMD,
                            assignBaseMD, assignBaseSQ, assignBaseCT};
        // base is indexed by the table's value, so learnMelody and learnDrum share assignBaseMD.
        // The registered index is that base plus the entry. For example, Seq.On gives assignBaseSQ
        // + 0, and the right audition button gives assignBaseCT + 2.
        EXPECT_EQ(at.index, base[c.table] + c.entry);
    }
}

} // namespace
