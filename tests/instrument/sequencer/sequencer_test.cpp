// The step sequencer: where a pattern starts, the keys it captures, what each step code does to
// the lane's note, and (rendered through the instrument) when the steps sound.
#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/editorEvents.h"
#include "tests/support/caseNames.h"
#include "tests/support/playerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- The sequencer on one channel's state, with voices that only keep a log ---------------------

// Sub-blocks of a quarter of a sixteenth step, so that every step starts on a sub-block's end.
constexpr double stepBeats = 0.25;
constexpr int subBlocksPerStep = 4;
constexpr double beatsPerSubBlock = stepBeats / subBlocksPerStep;

class tVoiceLog final : public tSeqVoices {
public:
    explicit tVoiceLog(tChanState& ch) : ch(ch) {}

    int32_t noteOn(int, int note, int velocity, int transpose) override {
        std::string line = "on " + std::to_string(note) + " v" + std::to_string(velocity);
        if (transpose != 0) line += " t" + std::to_string(transpose);
        log.push_back(line + " #" + std::to_string(nextSerial));
        return nextSerial++;
    }
    void polyRelease(int, int32_t serial) override { log.push_back("off #" + std::to_string(serial)); }
    int findPoly(int, int32_t serial) override {
        for (int i = 0; i < ch.voiceCount; ++i)
            if (ch.poly[i].serial == serial) return i;
        return -1;
    }
    int velocityCurve() override { return 3; }
    void stepPlayed(int, int rel) override { steps.push_back(rel); }

    std::vector<std::string> log;
    std::vector<int> steps;
    int32_t nextSerial = 100;

private:
    tChanState& ch;
};

// A melody channel with its sequencer on at "1/16", lane 0 on with base 60 and every step empty
// ("OFF"); the other lanes off.
std::unique_ptr<tChanState> sequencerChannel() {
    auto ch = std::make_unique<tChanState>();
    ch->on = true;
    ch->voiceLimit = 8;
    ch->seqOn = true;
    ch->seqRate = 4;
    ch->seqLength = 16;
    ch->seqRootPitch = seqRootOff;
    ch->seqVelAmount = 1.0f;
    ch->seqStep = ch->seqPlayStep = -1;
    for (tSeqLane& lane : ch->lane) {
        lane.base = 60;
        lane.lastNote = lane.laneSerial = -1;
        for (tSeqStep& step : lane.step)
            step = {seqCodeOff, 1.0f};
    }
    ch->lane[0].on = true;
    return ch;
}

void pressKey(tChanState& ch, int key, int velocity) {
    seqCaptureKey(ch, key, velocity);
    ch.heldKeys[ch.heldKeyCount++] = key;
}

void releaseKey(tChanState& ch, int key) {
    --ch.heldKeyCount; // the tests release the newest key
    if (!ch.seqLatch) seqReleaseKey(ch, key);
}

// Runs the sub-blocks that handle the next `steps` steps from song position `ppq` on, the host
// playing, and stops before the one whose end reaches the step after them.
void runSteps(tChanState& ch, tVoiceLog& voices, double& ppq, int steps) {
    const double until = (std::floor((ppq + beatsPerSubBlock) / stepBeats) + steps) * stepBeats;
    while (ppq + beatsPerSubBlock < until) {
        seqTick(ch, 0, {ppq, beatsPerSubBlock, true}, 1, voices);
        ppq += beatsPerSubBlock;
    }
}

TEST(SequencerStart, SyncDecidesTheFirstPatternStepAndWhetherItIsDueNow) {
    struct Row {
        int sync;
        bool playing;
        bool onStep;
        bool running;
        int length;
        int startStep; // 7 when the start step stays as it was
        int step;      // -1: due now
    };
    // Positions 1.0 (on step 4) and 1.1 (inside step 4) of a sixteenth grid.
    const Row rows[] = {
        {seqSyncBPM, false, true, false, 16, 0, -1},    {seqSyncBPM, false, false, false, 16, 0, -1},
        {seqSyncBPM, true, true, false, 16, 0, -1},     {seqSyncBPM, true, false, false, 16, 0, 4},
        {seqSyncBPM, true, false, true, 16, 0, 4},      {seqSyncBPM, false, true, true, 16, 0, 4},
        {seqSyncFirst, false, false, false, 16, 4, -1}, {seqSyncFirst, true, false, false, 16, 5, 4},
        {seqSyncFirst, true, true, false, 16, 4, -1},   {seqSyncFirst, true, false, true, 16, 7, 4},
        {seqSyncFirst, true, false, false, 5, 0, 4},    {seqSyncRetrig, false, true, false, 16, 4, -1},
        {seqSyncRetrig, true, false, false, 16, 5, 4},  {seqSyncRetrig, true, true, false, 16, 4, -1},
        {seqSyncRetrig, true, false, true, 16, 5, 4},   {seqSyncRetrig, false, false, true, 16, 5, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "sync " << r.sync << (r.playing ? " playing" : " stopped")
                                        << (r.onStep ? " on a step" : " inside a step")
                                        << (r.running ? " running" : " idle") << " length " << r.length);
        auto ch = sequencerChannel();
        ch->seqSync = r.sync;
        ch->seqLength = r.length;
        ch->seqStartStep = 7;
        seqSyncStart(*ch, r.onStep ? 1.0 : 1.1, r.playing, r.running);
        EXPECT_EQ(ch->seqStartStep, r.startStep);
        EXPECT_EQ(ch->seqStep, r.step);
    }
}

TEST(SequencerKeys, ANewChordReplacesTheKeysAndASixthKeyDropsTheOldest) {
    auto ch = sequencerChannel();
    pressKey(*ch, 60, 100);
    pressKey(*ch, 64, 90);
    ch->heldKeyCount = 0;
    pressKey(*ch, 50, 80); // every key was up: a new chord
    ASSERT_EQ(ch->seqKeyCount, 1);
    EXPECT_EQ(ch->seqKeys[0].key, 50);
    for (int key : {51, 52, 53, 54, 55})
        pressKey(*ch, key, 70);
    ASSERT_EQ(ch->seqKeyCount, maxSeqKeys);
    EXPECT_EQ(ch->seqKeys[0].key, 51);
    EXPECT_EQ(ch->seqKeys[4].key, 55);
    EXPECT_EQ(ch->seqLastKey, 55);
    EXPECT_EQ(ch->seqLastVelocity, 70);
}

TEST(SequencerKeys, ReleasingTheLastCapturedKeyHandsOverToTheNewestHeldKey) {
    auto ch = sequencerChannel();
    ch->seqNoteOrder = 2; // "Note Down"
    ch->lane[0].base = seqBaseFirstKey;
    ch->lane[0].step[0] = {0, 1.0f};
    for (int key : {40, 60, 61, 62, 63, 64}) // 40 stays held but is no longer captured
        pressKey(*ch, key, 100);
    for (int key : {64, 63, 62, 61})
        releaseKey(*ch, key);
    ASSERT_EQ(ch->seqKeyCount, 1);
    releaseKey(*ch, 60);
    ASSERT_EQ(ch->seqKeyCount, 1);
    EXPECT_EQ(ch->seqKeys[0].key, 40);

    // The lane plays the key that took over, not a stale entry of the order.
    tVoiceLog voices(*ch);
    ch->seqStep = -1;
    double ppq = 0.0;
    runSteps(*ch, voices, ppq, 1);
    EXPECT_EQ(voices.log, (std::vector<std::string>{"on 40 v100 #100"}));
}

// ---- What the steps do to the lane's note ---------------------------------------------------------

struct tLaneCase {
    const char* name;
    void (*setUp)(tChanState& ch);
    int steps;
    std::vector<std::string> log;
};

void PrintTo(const tLaneCase& c, std::ostream* os) {
    *os << c.name;
}

void setSteps(tSeqLane& lane, std::initializer_list<tSeqStep> list) {
    int i = 0;
    for (const tSeqStep& s : list)
        lane.step[i++] = s;
}

const tLaneCase laneCases[] = {
    {"a note step plays base + offset at the step's volume; a poly lane ends its old note after the new one",
     [](tChanState& ch) {
         ch.seqVelAmount = 0.5f; // key velocity 27 becomes 77
         setSteps(ch.lane[0], {{0, 1.0f}, {12, 0.25f}, {seqCodeOff, 1.0f}});
     },
     3,
     {"on 60 v77 #100", "on 72 v39 #101", "off #100", "off #101"}},
    {"the root pitch hands the distance of the last key to it on as the transpose",
     [](tChanState& ch) {
         ch.seqRootPitch = 53;
         setSteps(ch.lane[0], {{-12, 1.0f}});
     },
     1,
     {"on 48 v27 t7 #100"}},
    {"\"==|\" followed by an empty step ends the note at the empty step",
     [](tChanState& ch) {
         setSteps(ch.lane[0], {{0, 1.0f}, {seqCodeContinueEnd, 1.0f}, {53, 1.0f}, {53, 1.0f}});
     },
     4,
     {"on 60 v27 #100", "off #100"}},
    {"\"===\" and empty steps keep the note; 51 ends it",
     [](tChanState& ch) {
         setSteps(ch.lane[0], {{0, 1.0f}, {seqCodeContinue, 1.0f}, {53, 1.0f}, {seqCodeRelease, 1.0f}});
     },
     4,
     {"on 60 v27 #100", "off #100"}},
    {"Mono Legato plays the same note on consecutive steps once",
     [](tChanState& ch) {
         ch.voiceLimit = 0;
         setSteps(ch.lane[0], {{0, 1.0f}, {0, 1.0f}, {2, 1.0f}});
     },
     3,
     {"on 60 v27 #100", "on 62 v27 #101"}},
    {"a drum channel with voice limit 1 ends the lane's note before the next",
     [](tChanState& ch) {
         ch.mode = 1;
         ch.voiceLimit = 1;
         setSteps(ch.lane[0], {{0, 1.0f}, {0, 1.0f}});
     },
     2,
     {"on 60 v27 #100", "off #100", "on 60 v27 #101"}},
    {"base 128 with two keys and \"Note Down\" plays the higher key, base 129 the lower",
     [](tChanState& ch) {
         pressKey(ch, 67, 90);
         ch.seqNoteOrder = 2;
         ch.lane[0].base = seqBaseFirstKey;
         ch.lane[1].on = true;
         ch.lane[1].base = seqBaseFirstKey + 1;
         setSteps(ch.lane[0], {{0, 1.0f}});
         setSteps(ch.lane[1], {{12, 1.0f}});
     },
     1,
     {"on 67 v90 #100", "on 72 v27 #101"}},
    {"base 128 \"As Played\" plays the first key; a key that is not there plays nothing",
     [](tChanState& ch) {
         pressKey(ch, 67, 90);
         ch.lane[0].base = seqBaseFirstKey;
         ch.lane[1].on = true;
         ch.lane[1].base = seqBaseFirstKey + 2;
         setSteps(ch.lane[0], {{0, 1.0f}});
         setSteps(ch.lane[1], {{0, 1.0f}});
     },
     1,
     {"on 60 v27 #100"}},
    {"a step without volume plays nothing and leaves the note sounding",
     [](tChanState& ch) {
         setSteps(ch.lane[0], {{0, 1.0f}, {5, 0.0f}, {seqCodeOff, 1.0f}});
     },
     3,
     {"on 60 v27 #100", "off #100"}},
    {"a lane switched off ends its note",
     [](tChanState& ch) {
         ch.lane[1].laneSerial = 42;
         ch.lane[1].lastNote = 64;
     },
     1,
     {"off #42"}},
};

class SequencerLane : public ::testing::TestWithParam<tLaneCase> {};

TEST_P(SequencerLane, PlaysTheStepsAsTheirCodesSay) {
    const tLaneCase& c = GetParam();
    SCOPED_TRACE(c.name);
    auto ch = sequencerChannel();
    pressKey(*ch, 60, 27);
    c.setUp(*ch);
    seqSyncStart(*ch, 0.0, false, false);
    tVoiceLog voices(*ch);
    double ppq = 0.0;
    runSteps(*ch, voices, ppq, c.steps);
    EXPECT_EQ(voices.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Codes, SequencerLane, ::testing::ValuesIn(laneCases), tCaseName());

TEST(SequencerLane, ContinueGlidesTheSoundingNoteToTheStepsLevel) {
    buildLookupTables();
    auto ch = sequencerChannel();
    pressKey(*ch, 60, 100);
    setSteps(ch->lane[0], {{0, 1.0f}, {seqCodeContinue, 0.25f}});
    seqSyncStart(*ch, 0.0, false, false);
    tVoiceLog voices(*ch);
    double ppq = 0.0;
    runSteps(*ch, voices, ppq, 1);
    // The voice the first step started, as noteOn left it.
    ch->voiceCount = 1;
    ch->poly[0].serial = 100;
    ch->poly[0].velGain = ch->poly[0].targetVelGain = 100.0f / 127.0f;
    runSteps(*ch, voices, ppq, 1);
    EXPECT_FLOAT_EQ(ch->poly[0].targetVelGain, curveVelocity[3][50] / 127.0f); // sqrt(0.25) x 100
    EXPECT_FLOAT_EQ(ch->poly[0].velGlideSpan, 100.0f / 127.0f - curveVelocity[3][50] / 127.0f);
    EXPECT_TRUE(ch->poly[0].flags & tPoly::gliding);
    EXPECT_EQ(voices.log.size(), 1u);
}

TEST(SequencerLane, WithoutLatchReleasingTheKeysStopsAtTheNextStepAndLatchPlaysOn) {
    for (const bool latch : {false, true}) {
        SCOPED_TRACE(latch ? "latch on" : "latch off");
        auto ch = sequencerChannel();
        ch->seqLatch = latch;
        ch->lane[0].base = seqBaseFirstKey;
        for (tSeqStep& step : ch->lane[0].step)
            step = {0, 1.0f};
        ch->voiceLimit = 1; // mono retrigger: no releases between the notes
        pressKey(*ch, 60, 27);
        seqSyncStart(*ch, 0.0, false, false);
        tVoiceLog voices(*ch);
        double ppq = 0.0;
        runSteps(*ch, voices, ppq, 2);
        releaseKey(*ch, 60);
        runSteps(*ch, voices, ppq, 2);
        if (latch) {
            EXPECT_EQ(voices.log.size(), 4u);
            EXPECT_EQ(voices.steps, (std::vector<int>{0, 1, 2, 3}));
            // A new chord replaces the latched keys.
            pressKey(*ch, 48, 27);
            runSteps(*ch, voices, ppq, 1);
            EXPECT_EQ(voices.log.back(), "on 48 v27 #104");
        } else {
            EXPECT_EQ(voices.log, (std::vector<std::string>{"on 60 v27 #100", "on 60 v27 #101", "off #101"}));
            EXPECT_EQ(ch->seqPlayStep, -1);
            EXPECT_EQ(ch->seqStep, -1);
        }
    }
}

TEST(SequencerClock, RatesAndLengthsOutsideTheirRangesStayOnTheTables) {
    struct Row {
        int rate;
        bool triplet;
        int length;
        int stepsInFourBeats;
        int lastRel;
    };
    const Row rows[] = {
        {4, false, 16, 16, 15}, {4, true, 16, 24, 7}, {7, true, 64, 192, 63}, {99, true, 64, 192, 63},
        {0, false, 1, 1, 0},    {-5, false, 0, 1, 0}, {4, false, 99, 16, 15}, {4, false, 5, 16, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "rate " << r.rate << (r.triplet ? "T" : "") << " length " << r.length);
        auto ch = sequencerChannel();
        ch->seqRate = r.rate;
        ch->seqTriplet = r.triplet;
        ch->seqLength = r.length;
        for (tSeqStep& step : ch->lane[0].step)
            step = {0, 1.0f};
        pressKey(*ch, 60, 27);
        seqSyncStart(*ch, 0.0, false, false);
        tVoiceLog voices(*ch);
        // Sub-blocks of 1/192 beat, up to just before beat 4.
        double ppq = 0.0;
        for (int k = 0; k < 4 * 192 - 1; ++k) {
            seqTick(*ch, 0, {ppq, 1.0 / 192, true}, 1, voices);
            ppq += 1.0 / 192;
        }
        EXPECT_EQ(static_cast<int>(voices.steps.size()), r.stepsInFourBeats);
        ASSERT_FALSE(voices.steps.empty());
        EXPECT_EQ(voices.steps.back(), r.lastRel);
    }
}

// ---- Through the instrument ------------------------------------------------------------------------

// Channel ch with its sequencer on at "1/16" over 16 steps, lane 0 alone on with base 60.
void sequencerOn(tPlayerRig& rig, int ch) {
    rig.constantChannel(ch);
    rig.h.set(ch, "Seq.On", 1.0f);
    rig.h.set(ch, "Seq.Rate", 4.0f / 7.0f);
    rig.h.set(ch, "Seq.Length", 15.0f / 63.0f);
    rig.lane(ch, 0, true, 60);
    for (int l = 1; l < numSeqLanes; ++l)
        rig.lane(ch, l, false, 60);
}

TEST(SequencerEngine, ReportsEveryStepAndRunsUntilItsNotesAreOff) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    sequencerOn(rig, 2);
    for (int s = 0; s < 16; ++s)
        rig.step(2, 0, s, s % 2 == 0 ? 0 : seqCodeOff, 1.0f);
    rig.h.setTime(120.0, 0.0, true);
    rig.h.leadIn(4096);
    // A key inside step 2 of the playing song: the key itself does not sound, and the pattern goes
    // on from step 3.
    rig.press(12100, 2, 64);
    rig.h.render(12200 - rig.h.position());
    EXPECT_EQ(rig.h.engine().stateLive.chan[2].voiceCount, 0);
    rig.h.render(47000 - rig.h.position());
    const std::vector<float> steps{3 / 63.0f, 4 / 63.0f, 5 / 63.0f, 6 / 63.0f, 7 / 63.0f};
    EXPECT_EQ(rig.reports(evSeqStep + 2), steps);
    EXPECT_TRUE(rig.h.engine().getTimeProgressing());

    rig.h.at(rig.h.position(), [](Ondrix& e) { e.allNotesOff(2, 0.0f); });
    rig.h.render(2 * tPlayerRig::sixteenth);
    EXPECT_FALSE(rig.h.engine().getTimeProgressing());
    EXPECT_EQ(rig.reports(evSeqStep + 2), steps);
}

// Lane 0 of channel 0 alternates a note (code 0) with a release, every `period` steps a note; the
// other steps release. The gap between the notes lets every onset show.
void notesEvery(tPlayerRig& rig, int period, int offset = 0) {
    for (int s = 0; s < numSeqSteps; ++s)
        rig.step(0, 0, s, s % period == offset ? 0 : seqCodeOff, 1.0f);
}

struct tTimingCase {
    const char* name;
    void (*setUp)(tPlayerRig& rig);
    int64_t first;   // first grid position with a note
    int64_t spacing; // samples between the notes
    size_t count;
};

void PrintTo(const tTimingCase& c, std::ostream* os) {
    *os << c.name;
}

const tTimingCase timingCases[] = {
    {"1/16: a note every other sixteenth", [](tPlayerRig& rig) { notesEvery(rig, 2); }, 12000, 12000, 8},
    {"triplet 1/16: every other step of 4,000 samples",
     [](tPlayerRig& rig) {
         rig.h.set(0, "Seq.Triplet", 1.0f);
         notesEvery(rig, 2);
     },
     8000, 8000, 12},
    {"swing 0.75 holds the odd steps back by half a step",
     [](tPlayerRig& rig) {
         rig.h.set(0, "Seq.Swing", 0.75f);
         notesEvery(rig, 2, 1);
     },
     6000 + 3000, 12000, 8},
    {"length 5 repeats every 5 sixteenths from position 0",
     [](tPlayerRig& rig) {
         rig.h.set(0, "Seq.Length", 4.0f / 63.0f);
         notesEvery(rig, 64);
     },
     30000, 30000, 3},
};

class SequencerTiming : public ::testing::TestWithParam<tTimingCase> {};

// The host plays from position 0 at 120 beats per minute; a key pressed inside step 0 starts the
// pattern with the next step.
TEST_P(SequencerTiming, StepsSoundOnTheGridOfTheSongPosition) {
    const tTimingCase& c = GetParam();
    SCOPED_TRACE(c.name);
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    sequencerOn(rig, 0);
    c.setUp(rig);
    rig.h.setTime(120.0, 0.0, true);
    rig.press(4100, 0, 60);
    const tRenderOutput out = rig.h.render(100000);
    expectOnGrid(onsets(out.left()), c.first, c.spacing, c.count);
}

INSTANTIATE_TEST_SUITE_P(Rates, SequencerTiming, ::testing::ValuesIn(timingCases), tCaseName());

TEST(SequencerTiming, AJumpOfTheHostsPositionPlaysFromTheNewPosition) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    sequencerOn(rig, 0);
    notesEvery(rig, 16);
    rig.h.setTime(120.0, 0.0, true);
    rig.press(4100, 0, 60);
    tRenderOutput before = rig.h.render(60000);
    EXPECT_TRUE(onsets(before.left()).empty());
    // The host loops back to the start of the song at beat 2.5 (step 10).
    rig.h.setTime(120.0, 0.0, true);
    const tRenderOutput after = rig.h.render(100000);
    expectOnGrid(onsets(after.left()), 0, 96000, 2);
}

TEST(SequencerTiming, OwnTempoPlaysFromTheInstrumentsOwnPosition) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    sequencerOn(rig, 0);
    notesEvery(rig, 2);
    rig.h.engine().prmSetBPMSync(false);
    rig.h.engine().prmSetBPM(120.0f);
    // The host's time says otherwise; own-tempo mode does not listen.
    rig.h.setTime(90.0, 7.3, true);
    rig.h.leadIn(4096);
    EXPECT_GT(rig.h.engine().ownPPQ, 0.0);
    // Nothing runs: the key starts the instrument's song over from 0, step 0 sounds at once.
    rig.press(10100, 0, 60);
    rig.h.at(10100, [](Ondrix& e) { EXPECT_EQ(e.ownPPQ, 0.0); });
    const tRenderOutput out = rig.h.render(110100 - rig.h.position());
    expectOnGrid(onsets(out.left()), 10100 - 4096, 12000, 9);
}

// A step whose note lies beyond 127 plays nothing; the note of the step before must still end, on
// the monophonic channels as on the polyphonic ones, or it sounds until the sequencer is switched off.
TEST(SequencerEngine, AStepBeyondTheHighestNoteEndsTheLanesNoteOnEveryVoiceLimit) {
    for (const int limit : {0, 1, 4}) {
        SCOPED_TRACE(testing::Message() << "voice limit " << limit);
        tPlayerRig rig;
        ASSERT_TRUE(rig.h.built()) << rig.h.error();
        sequencerOn(rig, 0);
        rig.h.set(0, "Chan.Voice Limit", static_cast<float>(limit) / 64.0f);
        rig.lane(0, 0, true, seqBaseFirstKey);
        rig.step(0, 0, 0, 0, 1.0f);
        rig.step(0, 0, 1, seqMaxNoteOffset, 1.0f); // key 100 + 48
        rig.h.leadIn(4096);
        // The song restarts at the key: step 0 from sample 4 of the output, step 1 from 6,004; the
        // key goes up in step 2, and step 3 (from 18,004) ends what the lane plays.
        rig.press(4100, 0, 100);
        rig.release(20000, 0, 100);
        const tRenderOutput out = rig.h.render(40000);
        EXPECT_GT(std::fabs(out.left()[3000]), 0.01);
        EXPECT_LT(lastSoundIndex(out.left()), 24000);
        EXPECT_EQ(rig.h.engine().stateLive.chan[0].voiceCount, 0);
    }
}

TEST(SequencerLevels, ContinueTakesTheLevelOfItsStep) {
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    sequencerOn(rig, 0);
    rig.h.set(0, "Amp.Env.Vel.Amount", 1.0f);
    rig.h.set(0, "Glide.Time", 0.0f);
    rig.step(0, 0, 0, 0, 1.0f);
    rig.step(0, 0, 1, seqCodeContinue, 0.25f);
    rig.step(0, 0, 2, seqCodeOff, 1.0f);
    rig.h.leadIn(4096);
    rig.press(4100, 0, 60, 100);
    const tRenderOutput out = rig.h.render(16000);
    // Step 0 from sample 4, step 1 from 6,004 (the song restarted at the key).
    const double full = std::fabs(out.left()[3000]);
    const double relevelled = std::fabs(out.left()[9000]);
    tConfig config{};
    rig.h.engine().getConfigValue(&config);
    // The level follows the cube of the velocity gain at a velocity amount of 1.
    const double first = curveVelocity[3][100] / 127.0;
    const double second = curveVelocity[config.velocityCurve][50] / 127.0; // sqrt(0.25) x 100
    ASSERT_GT(full, 0.01);
    EXPECT_NEAR(relevelled / full, std::pow(second / first, 3.0), 1e-3);
}

} // namespace
