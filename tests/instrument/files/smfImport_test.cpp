// Standard MIDI File import into a channel's sequencer lanes: where notes land on the step grid,
// how they continue and end, the sequence length, the import by MIDI channel, and damaged files,
// each of which must end the import and leave a refused file's lanes as they were.
#include "instrument/sequencer/sequencer.h"
#include "tests/support/engineFixture.h"
#include "tests/support/playerRig.h"
#include "tests/support/smfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr int codeNone = seqCodeOff;
constexpr int preparedBase = 99; // no file note has it, so a base the import sets shows
constexpr int preparedLength = 16;

// Division 480 at rate 4 (a sixteenth per step): 120 ticks a step.
constexpr uint16_t division = 480;
constexpr uint32_t tick = 120;

// The steps of a lane that differ from a free step: step -> {code, volume}.
using tSteps = std::map<int, tSeqStep>;

float vel(int velocity) {
    return static_cast<float>(velocity) / 127.0f;
}

// A note that starts on step `from` with `code` and is let go at the start of step `to`.
tSteps held(int from, int to, int code, float volume) {
    tSteps steps{{from, {code, volume}}};
    for (int s = from + 1; s < to; ++s)
        steps[s] = {seqCodeContinue, volume};
    steps[to] = {seqCodeContinueEnd, volume};
    return steps;
}

Bytes file(const tSmfTrack& track) {
    return header(0, 1, division) + track.chunk();
}

class SmfImport : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        prepare(0, 4);
    }

    // What the editor does before it imports: every step free, here with a known base and length.
    void prepare(int ch, int rate) {
        tChanState& c = engine().stateLive.chan[ch];
        c.seqRate = rate;
        c.seqLength = preparedLength;
        for (tSeqLane& lane : c.lane) {
            lane.base = preparedBase;
            for (tSeqStep& step : lane.step)
                step = {codeNone, 0.0f};
        }
    }

    int load(const std::optional<Bytes>& bytes, int lane, int ch = 0) {
        const std::string path = temp.file("import.mid");
        if (bytes) saveSmf(path, *bytes);
        kavoStr name(path.c_str());
        return engine().smfLoad(name, ch, lane);
    }

    const tChanState& chan(int ch = 0) { return engine().stateLive.chan[ch]; }

    // Every step of the lane is free except `expected`, which it holds exactly.
    void expectLane(int lane, const tSteps& expected, int ch = 0) {
        for (int s = 0; s < numSeqSteps; ++s) {
            const tSeqStep& step = chan(ch).lane[lane].step[s];
            const auto found = expected.find(s);
            const tSeqStep want = found == expected.end() ? tSeqStep{codeNone, 0.0f} : found->second;
            EXPECT_EQ(step.code, want.code) << "lane " << lane << " step " << s;
            EXPECT_FLOAT_EQ(step.volume, want.volume) << "lane " << lane << " step " << s;
        }
    }
};

// Two bars of sixteenths: a note on every fourth step, held for two steps and let go, and the
// last one held up to the end of the second bar.
constexpr int melodyKeys[] = {64, 62, 60, 62, 64, 64, 64, 67};
constexpr int melodyNotes = 8;

int melodyVelocity(int n) {
    return 40 + 10 * n;
}

tSmfTrack twoBarMelody(int ch) {
    tSmfTrack track;
    for (int n = 0; n < melodyNotes; ++n) {
        const int hold = n == melodyNotes - 1 ? 3 : 2;
        track.on(n == 0 ? 0 : 2 * tick, ch, melodyKeys[n], melodyVelocity(n))
            .off(hold * tick, ch, melodyKeys[n]);
    }
    return track;
}

TEST_F(SmfImport, ATwoBarMelodyFillsItsStepsFromItsFirstNote) {
    tSteps expected;
    for (int n = 0; n < melodyNotes; ++n) {
        const int end = n == melodyNotes - 1 ? 31 : 4 * n + 2;
        expected.merge(held(4 * n, end, melodyKeys[n] - melodyKeys[0], vel(melodyVelocity(n))));
    }
    ASSERT_EQ(load(file(twoBarMelody(0)), 0), 0);
    expectLane(0, expected);
    for (int lane = 1; lane < numSeqLanes; ++lane)
        expectLane(lane, {});
    EXPECT_EQ(chan().seqLength, 32);
    EXPECT_EQ(chan().lane[0].base, preparedBase); // one lane's import leaves its base to the editor
}

struct tNoteCase {
    const char* name;
    tSmfTrack track;
    tSteps lane;
    int length;
};

tSmfTrack notes() {
    return tSmfTrack{};
}

TEST_F(SmfImport, NotesContinueEndAndShareStepsAsTheyShould) {
    const tNoteCase cases[] = {
        {"a note held over four steps and let go at the start of the fifth",
         notes().on(0, 0, 60, 100).off(4 * tick, 0, 60), held(0, 4, 0, vel(100)), preparedLength},
        {"a note still pending at the next note-on continues up to it",
         notes().on(0, 0, 60, 90).on(3 * tick, 0, 64, 50),
         {{0, {0, vel(90)}},
          {1, {seqCodeContinue, vel(90)}},
          {2, {seqCodeContinue, vel(90)}},
          {3, {4, vel(50)}}},
         preparedLength},
        {"after a note-off the gap stays a rest",
         notes().on(0, 0, 60, 90).off(tick, 0, 60).on(2 * tick, 0, 64, 50),
         {{0, {0, vel(90)}}, {1, {seqCodeContinueEnd, vel(90)}}, {3, {4, vel(50)}}},
         preparedLength},
        {"two notes on one step: the first keeps it, the second's note-off changes nothing",
         notes().on(0, 0, 60, 90).on(0, 0, 67, 30).off(2 * tick, 0, 67).off(tick, 0, 60),
         held(0, 3, 0, vel(90)), preparedLength},
        {"a note-on at step 70 is ignored", notes().on(70 * tick, 0, 60, 90), {}, preparedLength},
        {"a note-off at step 70 neither ends the note nor stretches the length",
         notes().on(62 * tick, 0, 60, 90).off(8 * tick, 0, 60),
         {{62, {0, vel(90)}}},
         63},
        {"a note still sounding at step 63 keeps only its start step",
         notes().on(63 * tick, 0, 60, 90).off(3 * tick, 0, 60),
         {{63, {0, vel(90)}}},
         64},
        {"notes up to step 15 keep the length 16",
         notes().on(14 * tick, 0, 60, 90).off(tick, 0, 60),
         {{14, {0, vel(90)}}, {15, {seqCodeContinueEnd, vel(90)}}},
         16},
        {"a note on step 16 makes it 17", notes().on(16 * tick, 0, 60, 90), {{16, {0, vel(90)}}}, 17},
        {"offsets beyond four octaves are held at the edge",
         notes().on(0, 0, 60, 90).off(tick, 0, 60).on(tick, 0, 127, 90).on(tick, 0, 0, 90),
         {{0, {0, vel(90)}}, {1, {seqCodeContinueEnd, vel(90)}}, {2, {48, vel(90)}}, {3, {-48, vel(90)}}},
         preparedLength},
    };
    for (const tNoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(0, 4);
        ASSERT_EQ(load(file(c.track), 0), 0);
        expectLane(0, c.lane);
        EXPECT_EQ(chan().seqLength, c.length);
    }
}

TEST_F(SmfImport, ByMidiChannelEachChannelFillsLaneChannelMod5AndSetsItsBase) {
    prepare(3, 4);
    tSmfTrack track;
    track.on(0, 0, 60, 127)
        .on(0, 1, 50, 127)
        .on(4 * tick, 5, 72, 127) // MIDI channel 6 shares lane 0 with channel 1
        .on(0, 9, 40, 127);       // channel 10: lane 4
    ASSERT_EQ(load(file(track), -1, 3), 0);
    expectLane(0,
               {{0, {0, 1.0f}},
                {1, {seqCodeContinue, 1.0f}},
                {2, {seqCodeContinue, 1.0f}},
                {3, {seqCodeContinue, 1.0f}},
                {4, {12, 1.0f}}},
               3);
    expectLane(1, {{0, {0, 1.0f}}}, 3);
    expectLane(4, {{4, {0, 1.0f}}}, 3);
    const int bases[numSeqLanes] = {60, 50, preparedBase, preparedBase, 40};
    for (int lane = 0; lane < numSeqLanes; ++lane)
        EXPECT_EQ(chan(3).lane[lane].base, bases[lane]) << "lane " << lane;
    expectLane(0, {}, 0); // the other channels are not touched
}

TEST_F(SmfImport, ALanesFirstNoteInTheFileIsTheBaseOfEveryTrack) {
    // Format 1: the second track plays on the same MIDI channel two octaves lower.
    const Bytes twoTracks = header(1, 2, division) + notes().on(0, 0, 72, 127).off(tick, 0, 72).chunk() +
                            notes().on(2 * tick, 0, 48, 127).off(tick, 0, 48).chunk();
    for (const int lane : {-1, 0}) {
        SCOPED_TRACE(lane < 0 ? "by MIDI channel" : "into one lane");
        prepare(0, 4);
        ASSERT_EQ(load(twoTracks, lane), 0);
        expectLane(0, {{0, {0, 1.0f}},
                       {1, {seqCodeContinueEnd, 1.0f}},
                       {2, {-24, 1.0f}},
                       {3, {seqCodeContinueEnd, 1.0f}}});
        EXPECT_EQ(chan().lane[0].base, lane < 0 ? 72 : preparedBase);
    }
}

TEST_F(SmfImport, ZeroVelocityNoteOnsUnderRunningStatusEndTheirNotes) {
    // As most files end notes; meta and system-exclusive events between them keep the status.
    tSmfTrack track;
    track.runningStatus = true;
    track.offAsZeroOn = true;
    track.on(0, 0, 60, 100)
        .meta(0, 0x01, {'h', 'i'})
        .sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .off(tick, 0, 60)
        .on(3 * tick, 0, 62, 80)
        .off(tick, 0, 62);
    ASSERT_EQ(track.events.size(), 28u); // one status byte: the rest ran on it
    ASSERT_EQ(load(file(track), 2), 0);
    expectLane(2, {{0, {0, vel(100)}},
                   {1, {seqCodeContinueEnd, vel(100)}},
                   {4, {2, vel(80)}},
                   {5, {seqCodeContinueEnd, vel(80)}}});
}

TEST_F(SmfImport, EveryRateAndDivisionPutsNotesOnTheirExactSteps) {
    // The first tick of step 5; the tick before it still belongs to step 4. Division 24 at rate 7
    // is 0.75 ticks a step.
    struct tGrid {
        uint16_t division;
        int rate;
        uint32_t firstTickOfStep5;
    };
    const tGrid grids[] = {
        {480, 0, 9600}, {480, 1, 4800}, {480, 2, 2400}, {480, 3, 1200}, {480, 4, 600}, {480, 5, 300},
        {480, 6, 150},  {480, 7, 75},   {24, 0, 480},   {24, 1, 240},   {24, 2, 120},  {24, 3, 60},
        {24, 4, 30},    {24, 5, 15},    {24, 6, 8},     {24, 7, 4},
    };
    for (const tGrid& g : grids) {
        SCOPED_TRACE("division " + std::to_string(g.division) + " rate " + std::to_string(g.rate));
        prepare(0, g.rate);
        tSmfTrack track;
        track.on(g.firstTickOfStep5 - 1, 1, 60, 127).on(1, 0, 60, 127);
        ASSERT_EQ(load(header(0, 1, g.division) + track.chunk(), -1), 0);
        expectLane(0, {{5, {0, 1.0f}}});
        expectLane(1, {{4, {0, 1.0f}}});
    }
}

struct tDamagedCase {
    const char* name;
    std::optional<Bytes> file; // none: no file at all
    int result;
    tSteps lane; // lane 0 afterwards; the other lanes stay free
    int length;
};

const Bytes goodTrack = track(event(0, {0x90, 60, 127}) + event(20 * tick, {0x80, 60, 0}));

// 16 deltas of the largest value bring the track time to 2^32 - 16.
Bytes hugeDeltas() {
    Bytes events;
    for (int i = 0; i < 16; ++i)
        events = events + vlq(0x0FFFFFFF) + Bytes{0xFF, 0x01, 0x00};
    return events;
}

TEST_F(SmfImport, DamagedFilesEndTheImportAndRefusedOnesChangeNothing) {
    const Bytes good = header(0, 1, division);
    const tSteps first = {{0, {0, 1.0f}}};
    const tDamagedCase cases[] = {
        {"division 0", header(0, 1, 0) + goodTrack, 4, {}, preparedLength},
        {"time-code division", header(0, 1, 0xE728) + goodTrack, 4, {}, preparedLength},
        {"header of 4 bytes", chunk("MThd", {0, 0, 0, 1}) + goodTrack, 4, {}, preparedLength},
        {"chunk length 0xFFFFFFF8 after a good track",
         good + goodTrack + chunk("XTRA", Bytes(8, 0), 0xFFFFFFF8), 4, {}, preparedLength},
        {"track length past the end of the file after a good track",
         good + goodTrack + chunk("MTrk", event(0, {0x90, 60, 127}), 1000), 4, {}, preparedLength},
        {"delta time cut at the end of the track; the next track is still read",
         good + chunk("MTrk", event(0, {0x90, 60, 127}) + Bytes{0x83}) +
             track(event(8 * tick, {0x90, 64, 127})),
         0, {{0, {0, 1.0f}}, {8, {4, 1.0f}}}, preparedLength},
        {"data byte missing at the end of the track",
         good + chunk("MTrk", event(0, {0x90, 60, 127}) + event(tick, {0x90, 62})), 0, first, preparedLength},
        {"meta event longer than its track", good + chunk("MTrk", event(0, {0x90, 60, 127, 0, 0xFF, 1, 9, 'a'})),
         0, first, preparedLength},
        {"status 0xF1 ends the track", good + track(event(0, {0x90, 60, 127}) + event(0, {0xF1, 0}) +
                                                     event(tick, {0x90, 62, 127})),
         0, first, preparedLength},
        {"data byte without a status ends the track", good + track(event(0, {60, 127}) + event(0, {0x90, 60, 127})),
         0, {}, preparedLength},
        {"data bytes of 0x80 and above are taken as their low 7 bits",
         good + track(event(0, {0x90, 0xBC, 0xFF}) + event(tick, {0x90, 0x40, 0x7F})), 0,
         {{0, {0, 1.0f}}, {1, {4, 1.0f}}}, preparedLength},
        {"deltas adding up past 2^32 do not wrap back into the pattern",
         good + track(event(0, {0x90, 60, 127}) + hugeDeltas() + event(16 + 4 * tick, {0x90, 62, 127})), 0,
         first, preparedLength},
        {"a track before any header counts a tick as a step", track(event(5, {0x90, 60, 127})), 0,
         {{5, {0, 1.0f}}}, preparedLength},
        {"unknown chunks are passed over", good + chunk("XFIH", {1, 2, 3}) + goodTrack, 0,
         held(0, 20, 0, 1.0f), 21},
        {"3-byte file", Bytes{'M', 'T', 'h'}, 0, {}, preparedLength},
        {"text file", [] {
             const std::string text = "This is a text file and no MIDI at all.\n";
             return Bytes(text.begin(), text.end());
         }(),
         4, {}, preparedLength},
        {"missing file", std::nullopt, 3, {}, preparedLength},
    };
    for (const tDamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(0, 4);
        std::filesystem::remove(temp.file("import.mid"));
        EXPECT_EQ(load(c.file, 0), c.result);
        expectLane(0, c.lane);
        for (int lane = 1; lane < numSeqLanes; ++lane)
            expectLane(lane, {});
        for (const tSeqLane& lane : chan().lane)
            EXPECT_EQ(lane.base, preparedBase);
        EXPECT_EQ(chan().seqLength, c.length);
    }
}

TEST(SmfImportPlayback, ImportedNotesSoundOnTheirSteps) {
    // The rig's grid: a sixteenth is 6,000 samples; the sequencer handles a step in the sub-block
    // (at most 16 samples) whose end reaches it, so a note may start up to 16 samples early.
    constexpr int ch = 3;
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    rig.constantChannel(ch);
    rig.h.set(ch, "Seq.On", 1.0f);
    rig.h.set(ch, "Seq.Rate", 4.0f / 7.0f);
    rig.h.set(ch, "Seq.Length", 15.0f / 63.0f);
    for (int lane = 0; lane < numSeqLanes; ++lane) {
        rig.lane(ch, lane, lane == 0, 60);
        for (int s = 0; s < numSeqSteps; ++s)
            rig.step(ch, lane, s, seqCodeOff, 0.0f);
    }
    const std::string path = rig.h.folder().file("melody.mid");
    saveSmf(path, header(0, 1, division) + twoBarMelody(0).chunk());
    kavoStr name(path.c_str());
    ASSERT_EQ(rig.h.engine().smfLoad(name, ch, -1), 0);
    EXPECT_EQ(rig.h.engine().stateLive.chan[ch].lane[0].base, melodyKeys[0]);
    EXPECT_EQ(rig.h.engine().stateLive.chan[ch].seqLength, 32);

    rig.h.leadIn(4096);
    // The song starts at the key, which the sequencer holds instead of sounding it.
    const int64_t start = rig.h.position();
    rig.h.setTime(120.0, 0.0, true);
    rig.press(start, ch, 48);
    const tRenderOutput out = rig.h.render(32 * tPlayerRig::sixteenth);

    const std::vector<int64_t> heard = onsets(out.left());
    ASSERT_EQ(heard.size(), static_cast<size_t>(melodyNotes));
    for (int n = 0; n < melodyNotes; ++n) {
        const int64_t early = 4 * n * tPlayerRig::sixteenth - heard[n];
        EXPECT_GE(early, 0) << "note " << n;
        EXPECT_LE(early, 16) << "note " << n;
    }
}

} // namespace
