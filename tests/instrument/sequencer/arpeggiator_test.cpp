// The arpeggiator: the patterns it builds from the captured keys, where a pattern starts, and
// (rendered through the instrument) when its notes sound and end.
#include "instrument/sequencer/arpeggiator.h"
#include "instrument/state/paramNames.h"
#include "tests/support/caseNames.h"
#include "tests/support/playerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- The arpeggiator on one channel's state, with voices that only keep a log -------------------

class tArpLog final : public tArpVoices {
public:
    void noteOn(int, int note, int velocity) override {
        notes.push_back(note);
        velocities.push_back(velocity);
    }
    int32_t random() override {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>(seed >> 1);
    }
    void stepPlayed(int) override { ++steps; }

    std::vector<int> notes;
    std::vector<int> velocities;
    int steps = 0;
    uint32_t seed = 1;
};

constexpr int rate1_8 = 9; // "1/8": half a beat

std::unique_ptr<tChanState> arpChannel(int pattern, int octaves) {
    auto ch = std::make_unique<tChanState>();
    ch->on = true;
    ch->voiceLimit = 8;
    tMelodyChan& m = ch->melody;
    m.arpActive = true;
    m.arpGateTime = 0.5f;
    m.arpPatternIndex = pattern;
    m.arpRate = rate1_8;
    m.arpOctave = octaves;
    m.arpPlayStep = m.arpStep = -1;
    return ch;
}

void pressKey(tChanState& ch, int key, int velocity) {
    arpCaptureKey(ch, key, velocity);
    ch.heldKeys[ch.heldKeyCount++] = key;
}

// Runs `beats` beats from `ppq` on in sub-blocks of 1/16 beat, the host playing.
void runBeats(tChanState& ch, tArpLog& voices, double& ppq, double beats) {
    constexpr double subBlock = 1.0 / 16;
    const double until = ppq + beats;
    while (ppq + subBlock < until + 1e-9) {
        arpTick(ch, 0, {ppq, subBlock, true}, 1, voices);
        ppq += subBlock;
    }
}

// The notes of one pass through the pattern, played from position 0.
std::vector<int> playPattern(tChanState& ch, tArpLog& voices) {
    arpSyncStart(ch.melody, 0.0, false, false);
    double ppq = 0.0;
    runBeats(ch, voices, ppq, ch.melody.arpLength * 0.5 - 0.25);
    return voices.notes;
}

struct tPatternCase {
    int pattern;
    int octaves;
    std::vector<int> notes;
};

std::string patternText(const tPatternCase& c) {
    return std::string(arpPattern[c.pattern]) + " over " + std::to_string(c.octaves) +
           (c.octaves == 1 ? " octave" : " octaves");
}

void PrintTo(const tPatternCase& c, std::ostream* os) {
    *os << patternText(c);
}

const tPatternCase patternCases[] = {
    {arpPatternUp, 1, {60, 64, 67}},
    {arpPatternDown, 1, {67, 64, 60}},
    {arpPatternUpDown, 1, {60, 64, 67, 64}},
    {arpPatternUpDown2, 1, {60, 64, 67, 67, 64, 60}},
    {arpPatternDownUp, 1, {67, 64, 60, 64}},
    {arpPatternDownUp2, 1, {67, 64, 60, 60, 64, 67}},
    {arpPatternAsPlayed, 1, {64, 60, 67}},
    {arpPatternUp, 2, {60, 64, 67, 72, 76, 79}},
    {arpPatternDown, 2, {79, 76, 72, 67, 64, 60}},
    {arpPatternUpDown, 2, {60, 64, 67, 72, 76, 79, 76, 72, 67, 64}},
    {arpPatternUpDown2, 2, {60, 64, 67, 72, 76, 79, 79, 76, 72, 67, 64, 60}},
    {arpPatternDownUp, 2, {79, 76, 72, 67, 64, 60, 64, 67, 72, 76}},
    {arpPatternDownUp2, 2, {79, 76, 72, 67, 64, 60, 60, 64, 67, 72, 76, 79}},
    {arpPatternAsPlayed, 2, {64, 60, 67, 76, 72, 79}},
};

class ArpPattern : public ::testing::TestWithParam<tPatternCase> {};

TEST_P(ArpPattern, PlaysTheKeysInThePatternsOrderAndLength) {
    const tPatternCase& c = GetParam();
    auto ch = arpChannel(c.pattern, c.octaves);
    for (int key : {64, 60, 67})
        pressKey(*ch, key, 100);
    EXPECT_EQ(ch->melody.arpLength, static_cast<int>(c.notes.size()));
    tArpLog voices;
    EXPECT_EQ(playPattern(*ch, voices), c.notes);
    // The pattern starts over after its last step.
    double ppq = ch->melody.arpLength * 0.5 - 0.25;
    runBeats(*ch, voices, ppq, 0.5);
    EXPECT_EQ(voices.notes.back(), c.notes.front());
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, ArpPattern, ::testing::ValuesIn(patternCases),
                         [](const ::testing::TestParamInfo<tPatternCase>& info) {
                             return testNameOf(patternText(info.param));
                         });

TEST(ArpPattern, RandomPlaysOnlyPatternNotesAndRepeatsUnderTheSameSeed) {
    std::vector<int> runs[2];
    for (std::vector<int>& run : runs) {
        auto ch = arpChannel(arpPatternRandom, 2);
        for (int key : {64, 60, 67})
            pressKey(*ch, key, 100);
        tArpLog voices;
        voices.seed = 7;
        arpSyncStart(ch->melody, 0.0, false, false);
        double ppq = 0.0;
        runBeats(*ch, voices, ppq, 31.75); // 64 steps
        run = voices.notes;
    }
    EXPECT_EQ(runs[0], runs[1]);
    ASSERT_EQ(runs[0].size(), 64u);
    const std::set<int> played(runs[0].begin(), runs[0].end());
    EXPECT_EQ(played, (std::set<int>{60, 64, 67, 72, 76, 79}));
}

TEST(ArpPattern, ManyKeysOverSixOctavesTurnWithinTheOrderTable) {
    auto ch = arpChannel(arpPatternUpDown2, maxArpOctaves);
    for (int key = 0; key < maxArpKeys; ++key)
        pressKey(*ch, key, 100);
    const tMelodyChan& m = ch->melody;
    ASSERT_EQ(m.arpLength, maxArpOrder);
    arpBuild(ch->melody);
    ASSERT_EQ(m.arpLength, maxArpOrder);
    EXPECT_TRUE(m.arpBuilt);
    for (int i = 1; i < maxArpNotes; ++i)
        ASSERT_LE(m.arpNotes[m.arpOrder[i - 1]].note, m.arpNotes[m.arpOrder[i]].note) << i;
    for (int i = 0; i < maxArpNotes; ++i)
        ASSERT_EQ(m.arpOrder[maxArpOrder - 1 - i], m.arpOrder[i]) << i;
    EXPECT_EQ(m.arpNotes[m.arpOrder[maxArpNotes - 1]].note, 127 + 12 * (maxArpOctaves - 1));
}

TEST(ArpStart, KeySyncStartsThePatternOnTheKeysStepOrTheNext) {
    struct Row {
        bool keySync;
        bool playing;
        bool onStep;
        bool running;
        int startStep;
        int step; // -1: due now
    };
    // Three keys "Up" over two octaves: six steps of an eighth. Positions 2.0 (on step 4) and
    // 2.2 (inside step 4).
    const Row rows[] = {
        {false, false, false, false, 0, -1}, {false, true, true, false, 0, -1},
        {false, true, false, false, 0, 4},   {false, true, true, true, 0, 4},
        {true, false, false, false, 4, -1},  {true, true, false, false, 5, 4},
        {true, true, true, false, 4, -1},    {true, true, false, true, 5, 4},
        {true, false, true, true, 5, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << (r.keySync ? "key sync" : "free") << (r.playing ? " playing" : " stopped")
                     << (r.onStep ? " on a step" : " inside a step") << (r.running ? " running" : " idle"));
        auto ch = arpChannel(arpPatternUp, 2);
        for (int key : {60, 64, 67})
            pressKey(*ch, key, 100);
        ch->melody.arpKeySync = r.keySync;
        ch->melody.arpStartStep = 7;
        arpSyncStart(ch->melody, r.onStep ? 2.0 : 2.2, r.playing, r.running);
        EXPECT_EQ(ch->melody.arpStartStep, r.startStep);
        EXPECT_EQ(ch->melody.arpStep, r.step);
    }
}

TEST(ArpStart, WithKeySyncANewChordStartsAtPatternStepZeroOnTheNextStep) {
    for (const bool keySync : {true, false}) {
        SCOPED_TRACE(keySync ? "key sync" : "free");
        auto ch = arpChannel(arpPatternUp, 1);
        ch->melody.arpKeySync = keySync;
        for (int key : {60, 64, 67})
            pressKey(*ch, key, 100);
        tArpLog voices;
        double ppq = 0.0;
        arpSyncStart(ch->melody, ppq, true, false);
        runBeats(*ch, voices, ppq, 2.1); // song steps 0 to 4
        // A new chord inside song step 4, which is pattern step 1 of the old chord.
        ch->heldKeyCount = 0;
        for (int key : {50, 55, 59})
            pressKey(*ch, key, 100);
        arpSyncStart(ch->melody, ppq, true, true);
        voices.notes.clear();
        runBeats(*ch, voices, ppq, 1.0); // song steps 5 and 6
        // Key sync: they are pattern steps 0 and 1; free: the song's steps modulo 3.
        EXPECT_EQ(voices.notes, keySync ? (std::vector<int>{50, 55}) : (std::vector<int>{59, 50}));
    }
}

TEST(ArpBounds, ReleasingEveryKeyIdlesTheArpeggiator) {
    auto ch = arpChannel(arpPatternUpDown, 3);
    for (int key : {60, 64})
        pressKey(*ch, key, 100);
    tArpLog voices;
    double ppq = 0.0;
    arpSyncStart(ch->melody, ppq, false, false);
    runBeats(*ch, voices, ppq, 1.0);
    for (int key : {64, 60}) {
        --ch->heldKeyCount;
        arpReleaseKey(ch->melody, key, ppq);
    }
    EXPECT_EQ(ch->melody.arpLength, 0);
    const size_t played = voices.notes.size();
    runBeats(*ch, voices, ppq, 2.0);
    EXPECT_EQ(voices.notes.size(), played);
    EXPECT_EQ(ch->melody.arpPlayStep, -1);
    EXPECT_EQ(ch->melody.arpStep, -1);
}

TEST(ArpBounds, RatesAndOctavesOutsideTheirRangesStayOnTheTables) {
    struct Row {
        int rate;
        int octaves;
        int steps; // in 12 beats
        int lastNote;
    };
    const Row rows[] = {
        {0, 1, 2, 60},     // "1/1D": 6 beats
        {-4, 1, 2, 60},    //
        {17, 6, 144, 120}, // "1/32T": 1/12 beat; 144 steps over the 6 notes
        {99, 9, 144, 120}, //
        {rate1_8, 0, 24, 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rate " << r.rate << " octaves " << r.octaves);
        auto ch = arpChannel(arpPatternUp, r.octaves);
        ch->melody.arpRate = r.rate;
        pressKey(*ch, 60, 100);
        tArpLog voices;
        arpSyncStart(ch->melody, 0.0, false, false);
        // Sub-blocks of 1/48 beat up to just before beat 12.
        double ppq = 0.0;
        for (int k = 0; k < 12 * 48 - 1; ++k) {
            arpTick(*ch, 0, {ppq, 1.0 / 48, true}, 1, voices);
            ppq += 1.0 / 48;
        }
        EXPECT_EQ(static_cast<int>(voices.notes.size()), r.steps);
        ASSERT_FALSE(voices.notes.empty());
        EXPECT_EQ(voices.notes.back(), r.lastNote);
    }
}

// ---- Through the instrument ------------------------------------------------------------------------

constexpr float rate1_16 = 10.0f / 17.0f;

// Channel ch with its arpeggiator on at "1/16", the pattern and octaves given, gate 0.5.
void arpeggiatorOn(tPlayerRig& rig, int ch, int pattern, int octaves) {
    rig.constantChannel(ch);
    rig.h.set(ch, "Arp.On/off", 1.0f);
    rig.h.set(ch, "Arp.Pattern", static_cast<float>(pattern) / 7.0f);
    rig.h.set(ch, "Arp.Octave", static_cast<float>(octaves - 1) / 5.0f);
    rig.h.set(ch, "Arp.Rate", rate1_16);
    rig.h.set(ch, "Arp.GateTime", 0.5f);
}

struct tStepVoice {
    int note;
    int32_t serial;
};

// The newest voice of channel ch a little after each of `steps` sixteenths from `from` on.
std::vector<tStepVoice> stepVoices(tPlayerRig& rig, int ch, int64_t from, int steps) {
    std::vector<tStepVoice> voices;
    for (int k = 0; k < steps; ++k)
        rig.h.at(from + k * tPlayerRig::sixteenth + 100, [&voices, &rig, ch](Ondrix& e) {
            const tChanState& c = e.stateLive.chan[ch];
            tStepVoice newest{-1, -1};
            for (int i = 0; i < c.voiceCount; ++i)
                if (c.poly[i].serial > newest.serial) newest = {c.poly[i].note, c.poly[i].serial};
            voices.push_back(newest);
        });
    rig.h.render(from + steps * tPlayerRig::sixteenth - rig.h.position());
    return voices;
}

TEST(ArpEngine, RandomDrawsFromTheEnginesSourceAndRepeatsUnderItsSeed) {
    std::vector<int> runs[2];
    for (std::vector<int>& run : runs) {
        tPlayerRig rig;
        ASSERT_TRUE(rig.h.built()) << rig.h.error();
        arpeggiatorOn(rig, 0, arpPatternRandom, 2);
        rig.h.leadIn(4096);
        rig.h.engine().randomSource.seed(1234);
        for (int key : {60, 64, 67})
            rig.press(5000, 0, key);
        for (const tStepVoice& v : stepVoices(rig, 0, 5000, 24))
            run.push_back(v.note);
    }
    EXPECT_EQ(runs[0], runs[1]);
    const std::set<int> played(runs[0].begin(), runs[0].end());
    EXPECT_EQ(played, (std::set<int>{60, 64, 67, 72, 76, 79}));
}

TEST(ArpEngine, NotesPushedAboveTheTopKeyAreSkipped) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUp, 2);
    // The host stands still: the first step sounds with the key.
    rig.press(4100, 0, 120);
    const tRenderOutput out = rig.h.render(4100 + 6 * tPlayerRig::sixteenth - 100);
    // 120 on steps 0, 2 and 4; 132 on steps 1, 3 and 5 starts nothing.
    expectOnGrid(onsets(out.left()), 4100, 2 * tPlayerRig::sixteenth, 3);
}

struct tArpTimingCase {
    const char* name;
    float rate; // "Arp.Rate"
    int64_t spacing;
};

void PrintTo(const tArpTimingCase& c, std::ostream* os) {
    *os << c.name;
}

const tArpTimingCase arpTimingCases[] = {
    {"1/16", rate1_16, 6000},
    {"1/8T", 15.0f / 17.0f, 8000},
    {"1/16D", 4.0f / 17.0f, 9000},
};

class ArpTiming : public ::testing::TestWithParam<tArpTimingCase> {};

// The host plays from 0; a key inside step 0 starts the pattern with the next step.
TEST_P(ArpTiming, StepsSoundOnTheGridOfTheRate) {
    const tArpTimingCase& c = GetParam();
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUp, 1);
    rig.h.set(0, "Arp.Rate", c.rate);
    rig.h.setTime(120.0, 0.0, true);
    rig.press(4100, 0, 60);
    const tRenderOutput out = rig.h.render(100000);
    expectOnGrid(onsets(out.left()), c.spacing, c.spacing, static_cast<size_t>(99999 / c.spacing));
}

INSTANTIATE_TEST_SUITE_P(Rates, ArpTiming, ::testing::ValuesIn(arpTimingCases), tCaseName());

TEST(ArpTiming, AHalfGateReleasesHalfWayThroughTheStep) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUp, 1);
    rig.h.set(0, "Arp.Rate", 9.0f / 17.0f); // "1/8"
    rig.h.setTime(120.0, 0.0, true);
    rig.press(4100, 0, 60);
    const tRenderOutput out = rig.h.render(5 * tPlayerRig::eighth - 100);
    const std::vector<float>& signal = out.left();
    const std::vector<int64_t> found = onsets(signal);
    ASSERT_EQ(found.size(), 4u);
    for (size_t k = 0; k < found.size(); ++k) {
        // The level falls from the first sample of the release.
        const int64_t steady = found[k] + 1000;
        int64_t falling = steady;
        while (falling < static_cast<int64_t>(signal.size()) &&
               std::fabs(signal[falling]) > 0.999 * std::fabs(signal[steady]))
            ++falling;
        const int64_t half = static_cast<int64_t>(k + 1) * tPlayerRig::eighth + tPlayerRig::sixteenth;
        EXPECT_GE(falling, half - 16) << k;
        EXPECT_LE(falling, half) << k;
    }
}

// Counts at sample `at` the voices of channel 0 whose key is held, into `held`.
void countHeldAt(tPlayerRig& rig, int64_t at, int& held) {
    rig.h.at(at, [&held](Ondrix& e) {
        const tChanState& c = e.stateLive.chan[0];
        held = static_cast<int>(std::count_if(c.poly, c.poly + c.voiceCount,
                                              [](const tPoly& v) { return v.flags & tPoly::keyHeld; }));
    });
}

// The host's position jumps back (a loop) while a note sounds, before its gate has ended it: the
// note of the step after the jump takes over, and the one before must not sound on as long as the
// arpeggiator plays.
TEST(ArpTiming, AJumpOfTheSongPositionBeforeTheGateLeavesNoNoteHeld) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUp, 1);
    rig.h.set(0, "Amp.Env.R", 0.6f); // released notes ring on for longer than a step
    rig.h.setTime(120.0, 0.0, true);
    rig.press(4100, 0, 60);
    rig.press(4100, 0, 64);
    rig.press(4100, 0, 67);
    // Step 2 starts at sample 12,000; a little into it the song goes back to beat 0.1, inside step
    // 0. The next step then starts at sample 16,400 and passes its gate at 19,400.
    rig.h.render(12800);
    rig.h.setTime(120.0, 0.1, true);
    int held = -1;
    countHeldAt(rig, 21000, held);
    rig.h.render(10000);
    EXPECT_EQ(held, 0);
}

// At full gate a note sounds until the next step takes over. A new chord played (the host stopped)
// before that step starts at once: the last note of the old chord must end there.
TEST(ArpTiming, ANewChordAtFullGateEndsTheOldChordsNote) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUp, 1);
    rig.h.set(0, "Arp.GateTime", 1.0f);
    rig.h.set(0, "Amp.Env.R", 0.6f);
    rig.h.leadIn(4096);
    rig.press(5000, 0, 60);
    rig.release(7000, 0, 60);
    rig.press(8000, 0, 64);
    int held = -1;
    countHeldAt(rig, 9000, held);
    rig.h.render(6000);
    EXPECT_EQ(held, 1);
}

// The least level between the end of the first attack and the end of the pattern's fourth step.
double lowestAfterAttack(int gatePercent) {
    tPlayerRig rig;
    if (!rig.h.built()) return -1.0;
    arpeggiatorOn(rig, 0, arpPatternUp, 1);
    rig.h.set(0, "Chan.Voice Limit", 0.0f); // "Mono Legato"
    rig.h.set(0, "Amp.Env.A", 0.1f);
    rig.h.set(0, "Arp.GateTime", static_cast<float>(gatePercent) / 100.0f);
    rig.h.leadIn(4096);
    rig.press(5000, 0, 60);
    rig.press(5000, 0, 64);
    const tRenderOutput out = rig.h.render(5000 + 4 * tPlayerRig::sixteenth - 4096);
    const std::vector<float>& signal = out.left();
    double lowest = 1.0;
    for (size_t i = 5000 - 4096 + 3000; i < signal.size(); ++i)
        lowest = std::min(lowest, static_cast<double>(std::fabs(signal[i])));
    return lowest / std::fabs(signal[5000 - 4096 + 5000]);
}

TEST(ArpTiming, MonoLegatoGlidesAtFullGateAndRetriggersBelowIt) {
    // Gate 1.0: one voice glides from note to note, its level never falls.
    EXPECT_GT(lowestAfterAttack(100), 0.95);
    // Gate 0.9: each note is released and the next one attacks from silence.
    EXPECT_LT(lowestAfterAttack(90), 0.5);
}

TEST(ArpPitch, UpDownPlaysItsNotesEighthByEighth) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    arpeggiatorOn(rig, 0, arpPatternUpDown, 1);
    rig.h.set(0, "Osc.1.Wave", waveValue(sineWave));
    rig.h.set(0, "Arp.Rate", 9.0f / 17.0f); // "1/8"
    rig.h.set(0, "Arp.GateTime", 0.9f);
    rig.h.leadIn(4096);
    for (int key : {64, 60, 67})
        rig.press(5000, 0, key);
    const tRenderOutput out = rig.h.render(6 * tPlayerRig::eighth);
    const int expected[6] = {60, 64, 67, 64, 60, 64};
    for (int k = 0; k < 6; ++k) {
        const int64_t from = 5000 - 4096 + k * tPlayerRig::eighth + 1000;
        const double hz =
            dftPeakHz(slice(out.left(), from, from + 8000), tPlayerRig::sampleRate, 100.0, 1000.0);
        const double expectedHz = 440.0 * std::pow(2.0, (expected[k] - 69) / 12.0);
        EXPECT_NEAR(centsBetween(hz, expectedHz), 0.0, 20.0) << "eighth " << k;
    }
}
} // namespace
