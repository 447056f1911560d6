/*
 * Tests how a normalized parameter value is gated and then applied to the live engine state.
 * applyParam writes engine fields, reads value forms through LiveForms and reports side effects to
 * RecordingInstrument, whose call log each test compares with an expected sequence. Every
 * ParamApply test starts from a zeroed tEngineState in which channel 9 alone is in drum mode.
 * TearDown deletes whatever effects the slots hold. Free tests cover gateParamValue and the layer
 * bounds from linkedChans, and a final test checks that preserveGlobalValues round-trips the
 * globals.
 */
#include "instrument/state/paramApply.h"
#include "instrument/state/paramLocals.h"

#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "effects/efxTables.h"
#include "effects/reverbs.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"
#include "instrument/state/program.h"
#include "tests/support/audioProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Hostile inputs for the gate: a NaN and both infinities must fall back to the program default
// instead of being clamped.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Forms follow the live mode, as the instrument's own conversions do.
class LiveForms : public tParamEnv {
public:
    // LiveForms keeps a reference to the fixture's state, so a mode that apply changes is seen by
    // the very next conversion.
    explicit LiveForms(const tEngineState& live) : live(live) {}
    int chanMode(int chan) const override { return live.chan[chan].mode; }
    bool chanLFOBPMSync(int chan) const override { return live.chan[chan].melody.lfoBPMSync; }
    // Every text lookup reports failure, because these tests check only values and calls.
    bool insertText(int, int, int, float, char*) const override { return false; }
    bool sendText(int, int, float, char*) const override { return false; }
    bool wavetableName(int, char*) const override { return false; }

private:
    // Refers to the fixture's state, so a LiveForms must not outlive the tEngineState it was built
    // on.
    const tEngineState& live;
};

// Records what the application asks of the instrument, in order.
class RecordingInstrument : public tParamApplyEnv {
public:
    // Returned by anyVoiceSounding; play sets it, and SetUp does not reset it.
    bool sounding = false;
    // Each entry is a verb followed by its integer arguments, such as "notesOff 0" or "wave 9 2
    // 7", so a whole sequence can be compared with one EXPECT_EQ.
    std::vector<std::string> calls;

    bool anyVoiceSounding() const override { return sounding; }
    void allNotesOff(int chan, float) override { calls.push_back("notesOff " + std::to_string(chan)); }
    void allSoundOff(int chan, bool) override { calls.push_back("soundOff " + std::to_string(chan)); }
    void releasePedals() override { calls.push_back("pedalsUp"); }
    void applyModeValues(int chan) override { calls.push_back("modeValues " + std::to_string(chan)); }
    bool setOscWavetable(int chan, int index, int number) override {
        calls.push_back("wave " + std::to_string(chan) + " " + std::to_string(index) + " " +
                        std::to_string(number));
        // Always reports success, so the application goes on as though the wavetable had been
        // found.
        return true;
    }
    void checkChanRange(int chan, tMelodyChan*) override {
        calls.push_back("range melody " + std::to_string(chan));
    }
    void checkChanRange(int chan, tDrumChan*) override {
        calls.push_back("range drum " + std::to_string(chan));
    }
    // This rate matches the 48000-sample impulse response taken in the insert-type test.
    float sampleRate() const override { return 48000.0f; }
};

// An insert or send effect that counts its resets.
struct CountingInsert : CIFX {
    // Counts calls to init, which lets a test tell a reset on a real switch-on from a repeated
    // switch-on that leaves the effect alone.
    int inits = 0;
    void init() override { ++inits; }
};
struct CountingSend : CSFX {
    int inits = 0;
    void init() override { ++inits; }
};

// SetUp sets this channel's mode to 1, so it is the only drum channel and every other channel
// stays a melody channel.
constexpr int drumChan = 9;

// Turns a channel and a channel-local parameter into the flat index that applyParam takes.
int chanIdx(int chan, int local) {
    return prm::chanIndex(chan, local);
}

class ParamApply : public ::testing::Test {
protected:
    // Builds the lookup tables and effect tables once per suite, because value conversion and
    // effect creation read them.
    static void SetUpTestSuite() {
        buildLookupTables();
        efxInit();
    }
    void SetUp() override {
        // Zeroing clears every link, count and effect pointer, so each case starts from the same
        // state. The void* cast lets memset clear a type that is not trivially copyable.
        std::memset(static_cast<void*>(&live), 0, sizeof live);
        live.chan[drumChan].mode = 1;
    }
    void TearDown() override {
        // The slots own their effects through raw pointers. This covers effects a test installs
        // and effects applyParam creates on a type change; a null slot makes delete a no-op.
        for (tChanState& ch : live.chan)
            for (tIFX& slot : ch.ifx)
                delete slot.effect;
        for (tSFX& slot : live.sfx)
            delete slot.effect;
    }

    // With bulk false, the value arrives as a single edit. With bulk true, it arrives as part of a
    // load, which skips the stops and range checks.
    void apply(int index, float value, bool bulk = false) {
        applyParam(live, forms, instrument, bulk, index, value);
    }
    // Voices and held keys on the channel, as a note being played leaves them.
    void play(int chan) {
        // Any nonzero count works here; the counts only have to show live notes and held keys on
        // this channel.
        live.chan[chan].voiceCount = 2;
        live.chan[chan].heldKeyCount = 1;
        instrument.sounding = true;
    }

    // Members initialize in declaration order: owned must come before live, which aliases it, and
    // live before forms, which keeps a reference to it.
    std::unique_ptr<tEngineState> owned = std::make_unique<tEngineState>();
    tEngineState& live = *owned;
    LiveForms forms{live};
    RecordingInstrument instrument;
};

using Calls = std::vector<std::string>;

// Three parameter kinds (float, switch and integer) go through the same gate, so the gating cannot
// depend on how the value is later formed.
TEST(ParamGate, NotFiniteTakesTheDefaultAndTheRestIsClampedToTheUnitRange) {
    auto defaults = std::make_unique<tProgram>();
    const int floatParam = chanIdx(0, prm::chanVolume); // "Chan.Volume"
    const int switchParam = chanIdx(0, prm::chanOn);    // "Chan.On/off"
    const int intParam = chanIdx(0, prm::seqLength);    // "Seq.Length"
    defaults->setParamValue(floatParam, 0.7071068f);
    defaults->setParamValue(switchParam, 1.0f);
    defaults->setParamValue(intParam, 0.23809524f);
    struct Case {
        float value;
        bool fromDefaults;
        float gated;
    };
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the -0.0f case checks only that the value
    // passes through, not its sign.
    const Case cases[] = {
        {nan, true, 0},      {inf, true, 0},      {-inf, true, 0},      {-0.5f, false, 0.0f},
        {1.5f, false, 1.0f}, {0.3f, false, 0.3f}, {-0.0f, false, 0.0f},
    };
    for (const int index : {floatParam, switchParam, intParam})
        for (const Case& c : cases) {
            // A non-finite input expects the program's stored default for that index; any other
            // input expects its clamped value.
            const float expected = c.fromDefaults ? defaults->paramValue(index) : c.gated;
            EXPECT_EQ(gateParamValue(*defaults, index, c.value), expected) << index << " " << c.value;
        }
}

// Changes that would leave playing notes inconsistent stop them, except in a bulk update (which
// silences or checks on its own); unlinking stops the whole former layer even then.
TEST_F(ParamApply, NotesStopWhenAChangeWouldLeaveThemInconsistent) {
    struct Case {
        const char* what;
        int index;
        float before; // applied in bulk first; -1: nothing
        float value;
        Calls calls;
        // The calls expected when the change arrives in bulk; for most cases this is empty,
        // because a load does its own silencing.
        Calls inBulk;
    };
    const Case cases[] = {
        {"master transpose", 2, -1, 0.75f, {"notesOff -1"}, {}},
        {"master voice limit", 3, -1, 0.5f, {"notesOff -1"}, {}},
        {"priority mode on", 5, 0.0f, 1.0f, {"notesOff -1", "pedalsUp"}, {}},
        {"priority mode on again", 5, 1.0f, 1.0f, {}, {}},
        {"channel voice limit", chanIdx(0, prm::chanVoiceLimit), -1, 0.5f, {"notesOff 0"}, {}},
        {"channel transpose", chanIdx(0, prm::chanTranspose), -1, 0.25f, {"notesOff 0"}, {}},
        {"sequencer on", chanIdx(0, prm::seqOn), 0.0f, 1.0f, {"notesOff 0"}, {}},
        {"sequencer off", chanIdx(0, prm::seqOn), 1.0f, 0.0f, {"notesOff 0"}, {}},
        {"sequencer on again", chanIdx(0, prm::seqOn), 1.0f, 1.0f, {}, {}},
        {"sequencer latch off", chanIdx(0, prm::seqLatch), 1.0f, 0.0f, {"notesOff 0"}, {}},
        {"sequencer latch on", chanIdx(0, prm::seqLatch), 0.0f, 1.0f, {}, {}},
        {"arpeggiator on", chanIdx(0, prm::arpActive), 0.0f, 1.0f, {"notesOff 0"}, {}},
        {"arpeggiator off", chanIdx(0, prm::arpActive), 1.0f, 0.0f, {"notesOff 0"}, {}},
        {"arpeggiator latch off", chanIdx(0, prm::arpLatch), 1.0f, 0.0f, {"notesOff 0"}, {}},
        {"same mode", chanIdx(0, prm::chanMode), -1, 0.0f, {}, {}},
        {"new mode", chanIdx(0, prm::chanMode), -1, 1.0f, {"soundOff 0", "modeValues 0"}, {}},
        {"channel off", chanIdx(0, prm::chanOn), 1.0f, 0.0f, {"soundOff 0"}, {}},
        {"channel on", chanIdx(0, prm::chanOn), 0.0f, 1.0f, {}, {}},
        {"channel volume", chanIdx(0, prm::chanVolume), -1, 0.2f, {}, {}},
        // Channels 0..2 form a layer; channel 0 plays.
        {"unlink the last of a layer",
         chanIdx(2, prm::chanLink),
         1.0f,
         0.0f,
         {"notesOff 0", "notesOff 1", "notesOff 2"},
         {"notesOff 0", "notesOff 1", "notesOff 2"}},
        {"unlink an unlinked channel", chanIdx(3, prm::chanLink), 0.0f, 0.0f, {}, {}},
    };
    // Each case runs once as a single edit and once in bulk. SetUp is called again by hand,
    // because the fixture runs it only once per test.
    for (const bool bulk : {false, true})
        for (const Case& c : cases) {
            SetUp();
            // Links are set after the reset and before the prior value, so the unlink cases start
            // with channels 0..2 joined into one layer.
            live.chan[1].link = live.chan[2].link = true;
            // The prior value is applied in bulk to set up the state, so the tested call is a real
            // transition or, in the "again" cases, a repeat that must log nothing.
            if (c.before >= 0.0f) apply(c.index, c.before, true);
            // Notes begin sounding only after the setup, and the log is then cleared, so only the
            // tested change can add calls.
            play(0);
            instrument.calls.clear();
            apply(c.index, c.value, bulk);
            EXPECT_EQ(instrument.calls, bulk ? c.inBulk : c.calls) << c.what << (bulk ? " in bulk" : "");
        }
}

TEST_F(ParamApply, UnlinkingStopsAFormerLayerWhenAnyOfItPlays) {
    live.chan[4].link = live.chan[5].link = true;
    // No voice is sounding, so unlinking changes the flag and logs no stops.
    apply(chanIdx(5, prm::chanLink), 0.0f);
    EXPECT_EQ(instrument.calls, Calls{});
    EXPECT_FALSE(live.chan[5].link);

    // Layer 3..5; only channel 5 plays, and splitting off 4..5 would leave its notes where the
    // note-offs of channel 3 no longer reach.
    live.chan[5].link = true;
    play(5);
    // Unlinking 4 splits the layer 3..5 into 3 and 4..5. The stops cover 3 through 5, the whole
    // former layer, although only channel 5 plays.
    apply(chanIdx(4, prm::chanLink), 0.0f);
    EXPECT_EQ(instrument.calls, (Calls{"notesOff 3", "notesOff 4", "notesOff 5"}));
}

TEST_F(ParamApply, RunningStateRestartsWhereItsSettingChanged) {
    tChanState& ch = live.chan[0];
    ch.lfoOut[0] = 0.4f;
    ch.lfoOut[1] = -0.2f;
    ch.lfoRandomValue = 0.7f;
    // Setting the wave to 4 (4/9 of the range) also zeroes both LFO outputs and the held random
    // value, so the new wave starts from rest.
    apply(chanIdx(0, prm::lfoWave), 4.0f / 9.0f);
    EXPECT_EQ(ch.melody.lfoWave, 4);
    EXPECT_EQ(ch.lfoOut[0], 0.0f);
    EXPECT_EQ(ch.lfoOut[1], 0.0f);
    EXPECT_EQ(ch.lfoRandomValue, 0.0f);

    // Each of these locals, set to 0.6, must clear arpBuilt, so the arpeggio is rebuilt from the
    // changed setting.
    for (const int local : {741, 743}) {
        ch.melody.arpBuilt = 1;
        apply(chanIdx(0, local), 0.6f);
        EXPECT_EQ(ch.melody.arpBuilt, 0) << local;
    }
}

TEST_F(ParamApply, InsertsAndSendsResetWhenSwitchedOn) {
    auto* insert = new CountingInsert;
    auto* otherChannel = new CountingInsert;
    auto* send = new CountingSend;
    live.chan[0].ifx[1].effect = insert;
    live.chan[15].ifx[0].effect = otherChannel;
    live.sfx[1].effect = send;

    // The first switch-on resets the insert. The second finds the insert already on and leaves its
    // count at 1.
    apply(chanIdx(0, prm::ifxOn + 1), 1.0f); // "IFX.2.On/off"
    apply(chanIdx(0, prm::ifxOn + 1), 1.0f); // already on: the effect keeps its state
    EXPECT_EQ(insert->inits, 1);
    EXPECT_TRUE(live.chan[0].ifx[1].on);

    // The same rule holds for sends: only the off-to-on transition calls init.
    apply(8, 1.0f); // "SFX.Reverb.On/off"
    apply(8, 1.0f);
    EXPECT_EQ(send->inits, 1);

    // "Master.IFX.On/off": every channel's inserts missed the audio while it was off.
    apply(4, 1.0f);
    // The master switch-on resets inserts on every channel, including one that was already on
    // (count 2). Switching the master off resets nothing.
    EXPECT_EQ(insert->inits, 2);
    EXPECT_EQ(otherChannel->inits, 1);
    apply(4, 0.0f);
    EXPECT_EQ(otherChannel->inits, 1);
}

TEST_F(ParamApply, ANewInsertTypeIsReadyForTheAudioBeforeItsFirstBlock) {
    // 32/33 of the range selects type 32, and the slot must then hold a newly created hall reverb.
    apply(chanIdx(0, prm::ifxType), 32.0f / 33.0f); // "IFX.1.Type": a hall reverb
    CIFX* effect = live.chan[0].ifx[0].effect;
    ASSERT_NE(dynamic_cast<CIFXHallReverb*>(effect), nullptr);
    EXPECT_EQ(live.chan[0].ifx[0].type, 32);

    // The block loop hands it the rate it already has: its lines must exist from the start.
    const float values[3] = {0.5f, 0.5f, 1.0f};
    // impulseResponse drives the callback over 48000 samples. Summing from sample 1 leaves out the
    // direct sample, so a tail above 0.01 shows the reverb's delay lines produce output from the
    // first block.
    const tStereoSignal out = impulseResponse(
        [&](float* left, float* right, int count) {
            effect->setParamValue(values);
            effect->process(left, right, count);
        },
        48000);
    double tail = 0.0;
    for (size_t i = 1; i < out.left.size(); ++i)
        tail += std::fabs(out.left[i]);
    EXPECT_GT(tail, 0.01);

    // Type 0 must replace the effect. The old pointer is only compared, never dereferenced.
    apply(chanIdx(0, prm::ifxType), 0.0f);
    EXPECT_NE(live.chan[0].ifx[0].effect, effect);
    EXPECT_EQ(dynamic_cast<CIFXHallReverb*>(live.chan[0].ifx[0].effect), nullptr);
}

// Locals 698 on are the melody fields or the drum slots, in the same storage.
TEST_F(ParamApply, ModeFieldsFollowTheChannelsMode) {
    // A value of 5/16384 selects wavetable 5. The log shows oscillator 0 on the melody channel and
    // slot 2 on the drum channel, each routed through the same setOscWavetable.
    apply(chanIdx(0, prm::oscWave), 5.0f / 16384.0f);                                // "Osc.1.Wave"
    apply(chanIdx(drumChan, prm::drumSlotLocal(2, prm::drumWave)), 7.0f / 16384.0f); // slot 2 "Osc.Wave"
    EXPECT_EQ(instrument.calls, (Calls{"wave 0 0 5", "wave 9 2 7"}));

    // Local 712 of a drum channel is slot 0's "To IFX".
    apply(chanIdx(drumChan, prm::drumToIFX), 1.0f);
    // A full-scale "To IFX" on a drum slot stores 2.
    EXPECT_EQ(live.chan[drumChan].drum.slot[0].toIFX, 2);
    apply(chanIdx(drumChan, prm::drumSlotLocal(3, prm::drumMuteGroup)), 0.5f); // slot 3 "Mute Group"
    EXPECT_EQ(live.chan[drumChan].drum.slot[3].muteGroup, 1);

    // A melody channel keeps the drum part of its block without using it.
    std::vector<unsigned char> before(sizeof live);
    std::memcpy(before.data(), &live, sizeof live);
    instrument.calls.clear();
    for (const int local : {744, 1000, 1802, 1803, 1804, 1805})
        apply(chanIdx(0, local), 1.0f);
    EXPECT_EQ(std::memcmp(before.data(), &live, sizeof live), 0);
    EXPECT_EQ(instrument.calls, Calls{});
}

// Where the order of the fields differs from the order of the indices.
TEST_F(ParamApply, EachIndexWritesItsOwnField) {
    tMelodyChan& m = live.chan[0].melody;
    tDrumSlot& slot = live.chan[drumChan].drum.slot[64];
    struct Case {
        int index;
        std::function<float()> field;
    };
    // Drum slots are 17 locals wide, so slot 64's fields lie at field + 1088. For example, 698 +
    // 17 * 64 gives 1786, the first local of the last slot.
    const auto drumSlot = [](int field) { return chanIdx(drumChan, field + 17 * 64); };
    const std::vector<Case> cases = {
        {chanIdx(0, prm::lfoKeySync), [&] { return m.lfoKeySync ? 1.0f : 0.0f; }},
        {chanIdx(0, prm::lfoBPMSync), [&] { return m.lfoBPMSync ? 1.0f : 0.0f; }},
        {chanIdx(0, prm::filterEnvAttack), [&] { return m.filterEnv.attack; }},
        {chanIdx(0, prm::filterEnvRelease), [&] { return m.filterEnv.release; }},
        {chanIdx(0, prm::filterEnvAmount), [&] { return m.filterEnvAmount; }},
        {chanIdx(0, prm::filterEnvVelAmount), [&] { return m.filterEnvVelAmount; }},
        {chanIdx(0, prm::ampEnvDecay), [&] { return m.ampEnv.decay; }},
        {chanIdx(0, prm::ampEnvVelAmount), [&] { return m.ampEnvVelAmount; }},
        {chanIdx(0, prm::oscFinetone + 1), [&] { return m.osc[1].finetone; }},
        {drumSlot(699), [&] { return slot.reverse ? 1.0f : 0.0f; }},
        {drumSlot(701), [&] { return slot.finetone; }},
        {drumSlot(707), [&] { return slot.attack; }},
        {drumSlot(708), [&] { return slot.release; }},
        {drumSlot(709), [&] { return slot.hold ? 1.0f : 0.0f; }},
        {drumSlot(710), [&] { return slot.ampVelAmount; }},
        {drumSlot(714), [&] { return slot.sendReverb; }},
        {chanIdx(0, prm::laneStepVolume(4, 63)), [&] { return live.chan[0].lane[4].step[63].volume; }},
        {chanIdx(0, prm::ifxParamLocal(1, 2)), [&] { return live.chan[0].ifx[1].param[2]; }},
        {16, [&] { return live.sfx[1].param[3]; }},
    };
    // Each round first zeroes every listed field, then sets one index to 1. Only its own field may
    // read 1, so a write that lands on a neighbouring field fails with both indices named.
    for (const Case& c : cases) {
        for (const Case& other : cases)
            apply(other.index, 0.0f);
        apply(c.index, 1.0f);
        for (const Case& other : cases)
            EXPECT_EQ(other.field(), &other == &c ? 1.0f : 0.0f) << c.index << " wrote " << other.index;
    }
}

TEST_F(ParamApply, RangesAreCheckedOutsideBulkUpdatesOnly) {
    // Outside bulk, each key-range edit asks the instrument to check the range, using the melody
    // or drum overload to match the channel's mode.
    apply(chanIdx(0, prm::keyHigh), 0.2f);
    apply(chanIdx(drumChan, prm::drumKeyLow), 0.9f);
    EXPECT_EQ(instrument.calls, (Calls{"range melody 0", "range drum 9"}));
    instrument.calls.clear();
    // A load sets the low key before the high one; a check between them would fold the new range
    // into the old one.
    apply(chanIdx(0, prm::keyLow), 0.9f, true);
    apply(chanIdx(drumChan, prm::drumKeyLow), 0.9f, true);
    apply(chanIdx(drumChan, prm::drumKeyHigh), 1.0f, true);
    EXPECT_EQ(instrument.calls, Calls{});
    // A bulk value of 0.9 stores 114 as the low key, and 1.0 stores 127 as the high key, with no
    // range check between them.
    EXPECT_EQ(live.chan[drumChan].drum.keyLow, 114);
    EXPECT_EQ(live.chan[drumChan].drum.keyHigh, 127);
}

// Worked case: with 4 and 6 linked, channel 5 is unlinked and so starts its own layer, and linked
// channel 6 extends it, giving 5..6. Channel 4 joins the layer of 3.
TEST(LinkedChans, ALayerRunsFromTheFirstUnlinkedChannelThroughTheLinkedOnesAfterIt) {
    auto live = std::make_unique<tEngineState>();
    struct Case {
        std::set<int> linked;
        int chan;
        int first;
        int last;
    };
    const Case cases[] = {
        {{}, 5, 5, 5},      {{0}, 0, 0, 0}, // channel 0 has nothing before it
        {{1}, 0, 0, 1},     {{4, 5}, 3, 3, 5},
        {{4, 5}, 5, 3, 5},  {{4, 6}, 4, 3, 4},
        {{4, 6}, 5, 5, 6},  {{4, 6}, 6, 5, 6},
        {{15}, 15, 14, 15}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 8, 0, 15},
    };
    for (const Case& c : cases) {
        for (int ch = 0; ch < 16; ++ch)
            live->chan[ch].link = c.linked.count(ch) > 0;
        int first = -1, last = -1;
        linkedChans(*live, c.chan, &first, &last);
        EXPECT_EQ(first, c.first) << c.chan;
        EXPECT_EQ(last, c.last) << c.chan;
    }
}

TEST_F(ParamApply, PreservedGlobalsReadBackAsTheSameEngineValues) {
    auto program = std::make_unique<tProgram>();
    struct Case {
        int transpose;
        int voiceLimit;
        int page;
    };
    // The cases cover both ends of the transpose range, a voice limit of 1, 1024 and 129, and
    // several editor pages, so the forms must invert exactly.
    for (const Case& c : {Case{-48, 1, 0}, Case{48, 1024, 4}, Case{7, 129, 3}}) {
        live.masterTranspose = c.transpose;
        live.masterVoiceLimit = c.voiceLimit;
        live.editorPage = c.page;
        live.sfx[0].param[2] = 0.3f;
        live.sfx[1].on = true;
        // With the sends flag set, the program also receives the send values: index 11 takes
        // sfx[0].param[2] and index 8 takes sfx[1].on.
        preserveGlobalValues(live, *program, true);
        // Each global read back from the program is applied in bulk, as a load would apply it, and
        // must reproduce the engine value it came from.
        for (int i = 0; i < prm::numGlobal; ++i)
            apply(i, program->paramValue(i), true);
        EXPECT_EQ(live.masterTranspose, c.transpose);
        EXPECT_EQ(live.masterVoiceLimit, c.voiceLimit);
        EXPECT_EQ(live.editorPage, c.page);
        EXPECT_EQ(program->paramValue(11), 0.3f);
        EXPECT_EQ(program->paramValue(8), 1.0f);
    }
    // Without the sends, their values in the program stay as they were.
    program->setParamValue(9, 0.9f);
    // With the sends flag clear, index 9 keeps the value the program already held.
    preserveGlobalValues(live, *program, false);
    EXPECT_EQ(program->paramValue(9), 0.9f);
}

} // namespace
