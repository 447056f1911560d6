// Voices and polyphony: allocation within the channel's and the instrument's limits, monophonic
// legato and retrigger, glides, drum notes, the voice order's bookkeeping under note storms, and
// what the editor is told.
#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/files/wavetableList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineFixture.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// A voice's pitch is its note times this value. For example, note 60 is 491,520 and note 64 is
// 524,288, which the glide tests compare against.
constexpr float kPitch = 8192.0f; // pitch units per semitone

// Wave numbers of the sound set the fixture loads: category x 128 + wavetable.
constexpr int kSine = 1;             // "000 Basic Waves": sine, root 69, follows the key
constexpr int kKick = 128 + 1;       // "001 Drums": kick .. clap, root 60, no key follow
// kSharedLow and kSharedHigh play the same sample, so one sample is reached through two regions
// with different root keys.
constexpr int kSharedLow = 256 + 1;  // "002 Shared": the sine sample with root 60 ..
constexpr int kSharedHigh = 256 + 2; // .. and with root 72
constexpr int kSplit = 256 + 3;      // regions up to 59 (saw) and up to 100 (square)

// Packs up to four values into one notification word, low byte first, and cuts each value to 8
// bits. For example, bytes(1, 0, 0) is 1, bytes(0, 1, 0) is 256 and bytes(0, 0, 1) is 65,536. The
// tests use the low byte for the channel, the next for lit or unlit, and the third for a reset of
// the channel's keys or pads. The top byte is shifted as a uint32_t because a uint8_t is promoted
// to int, and 0xFF shifted by 24 does not fit in an int.
uintptr_t bytes(int b0, int b1, int b2, int b3 = 0) {
    return static_cast<uintptr_t>(static_cast<uint8_t>(b0) | static_cast<uint8_t>(b1) << 8 |
                                  static_cast<uint8_t>(b2) << 16 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(b3)) << 24);
}

// Each test gets an instance built over a freshly written sound set plus a "002 Shared" bank.
// SetUp saves the shared config and TearDown puts it back, so tests can change subVoices and the
// drum settings freely. stateLive values such as masterTranspose are not restored, so tests that
// change them reset them at their end.
class Voices : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The instance from the base SetUp is dropped, so the instance made below is built only
        // after the sound set files exist.
        instance.reset();
        const std::string app = temp.file("app/Kestrova/Ondrix");
        ASSERT_EQ(writeSoundSet(app), 0);
        // In each region, the third number is the root key and the fourth the top key it reaches.
        // The second picks the sample, which the region test reads back as 1 and 2 for the split.
        const std::vector<tWavetableData> shared = {
            {"Low", 1, {{0, 0, 60, 127}}},
            {"High", 1, {{0, 0, 72, 127}}},
            {"Split", 1, {{0, 1, 48, 59}, {0, 2, 84, 100}}},
        };
        ASSERT_EQ(writeBankFile(kavoStr((app + "/002 Shared.wvt").c_str()),
                                wavetableBankImage(kWavetableMelody, shared)),
                  0);
        instance = makeInstance();
        ASSERT_TRUE(instance->built()) << instance->error();
        {
            // config is shared with other threads, so it is read and written only while a
            // kavoSyncScope on syncConfig is held.
            kavoSyncScope hold(syncConfig);
            savedConfig = config;
        }
        // Every channel silenced, as a new instance leaves them.
        engine().allSoundOff(-1, false);
        // A limit this high keeps the instrument's limit out of play, so only channel limits
        // steal, unless a test lowers it.
        engine().stateLive.masterVoiceLimit = 1024;
        // Dropped here so that sent() and lastVoiceCount() see only what the test itself causes.
        instance->clearNotifications();
    }
    void TearDown() override {
        {
            kavoSyncScope hold(syncConfig);
            config = savedConfig;
        }
        EngineTest::TearDown();
    }

    tChanState& chan(int ch) { return engine().stateLive.chan[ch]; }
    // Indexes the record array directly and does not check record against voiceCount. Tests read
    // records past the count only where they know what the record holds.
    tPoly& voice(int ch, int record) { return chan(ch).poly[record]; }

    // A melody channel that takes every key and velocity, oscillator 1 on the sine.
    void melody(int ch, int limit) {
        // The tests show a limit of 0 as monophonic legato, 1 as monophonic retrigger, and larger
        // values as that many voices before stealing begins.
        tChanState& c = chan(ch);
        c.on = true;
        c.mode = 0;
        c.voiceLimit = limit;
        c.melody.keyLow = c.melody.velLow = 0;
        c.melody.keyHigh = c.melody.velHigh = 127;
        engine().getWavetableID(kSine, &c.melody.osc[0].wave);
    }
    // A drum channel over every key, each slot on one of the five drum waves, no mute groups.
    void drums(int ch, int limit) {
        tChanState& c = chan(ch);
        c.on = true;
        c.mode = 1;
        c.voiceLimit = limit;
        c.drum.keyLow = 0;
        c.drum.keyHigh = 127;
        // Slot s plays wave kKick + s % 5, so the slots cycle through the five drum waves. A
        // finetone of 0.5 is the centre and shifts nothing.
        for (int s = 0; s < numDrumSlots; ++s) {
            tDrumSlot& slot = c.drum.slot[s];
            slot = {};
            engine().getWavetableID(kKick + s % 5, &slot.wave);
            slot.finetone = 0.5f;
        }
    }
    int32_t play(int ch, int key, int velocity = 100) {
        // The arguments are first and last channel, key, velocity, from the arpeggiator, from the
        // sequencer, sequencer transpose and velocity curve row. The return is the serial given to
        // the note.
        return engine().noteOn(ch, ch, key, velocity, false, false, 0, -1);
    }
    void release(int ch, int key) { engine().noteOff(ch, ch, key, false); }

    std::vector<int> heldKeys(int ch) {
        const tChanState& c = chan(ch);
        // Copies only the first heldKeyCount entries; entries past the count are not part of the
        // held set.
        return {c.heldKeys, c.heldKeys + c.heldKeyCount};
    }
    bool hasOrderEntry(int ch, int32_t serial) {
        const Ondrix& e = engine();
        // A linear search of the instrument-wide voice order for the pair of channel and serial.
        return std::any_of(
            e.voiceOrder, e.voiceOrder + e.voiceOrderCount,
            [&](const tVoiceOrderEntry& entry) { return entry.channel == ch && entry.serial == serial; });
    }
    // The notifications of one event number, in order.
    std::vector<uintptr_t> sent(int index) const {
        std::vector<uintptr_t> values;
        for (const tEditorNote& note : instance->notifications())
            if (note.index == index) values.push_back(note.value);
        return values;
    }
    uintptr_t lastVoiceCount() const {
        const std::vector<uintptr_t> counts = sent(evVoiceCount);
        // All ones when no count was reported, so a missing report never matches an expected
        // count. A report holds the shown voice count in its low 16 bits and the extra sub-voices
        // above them.
        return counts.empty() ? ~uintptr_t{0} : counts.back();
    }
    static bool fadingOrAsked(const tPoly& v) {
        // True both for a voice asked to fade and for one already fading, so the tests need not
        // care which stage the engine has reached.
        return (v.flags & (tPoly::fadeRequest | tPoly::fading)) != 0;
    }

    // Copy of the shared config taken in SetUp and written back in TearDown.
    tConfig savedConfig{};
};

// ---- Allocation within the channel's limit -------------------------------------------------------------

TEST_F(Voices, AChannelOverItsLimitAddsAVoiceAndFadesTheOldest) {
    melody(0, 4);
    struct Step {
        int key;
        int count;
        const char* fading; // per record: 'f' asked to fade, '-' not
    };
    // With a limit of 4, the fifth and sixth keys each add a record and ask the oldest voice not
    // yet fading to fade. For example, after key 69 records 0 and 1 fade and the count is 6.
    // allocIndex always points at the record just set up.
    const Step steps[] = {
        {60, 1, "-"}, {62, 2, "--"}, {64, 3, "---"}, {65, 4, "----"}, {67, 5, "f----"}, {69, 6, "ff----"},
    };
    for (const Step& s : steps) {
        play(0, s.key);
        ASSERT_EQ(chan(0).voiceCount, s.count) << s.key;
        EXPECT_EQ(chan(0).allocIndex, s.count - 1) << s.key;
        std::string fading;
        for (int r = 0; r < s.count; ++r)
            fading += fadingOrAsked(voice(0, r)) ? 'f' : '-';
        EXPECT_EQ(fading, s.fading) << s.key;
        EXPECT_EQ(voice(0, s.count - 1).note, s.key);
        // The count shown stays within the limit while the faded voices die out.
        EXPECT_EQ(lastVoiceCount() & 0xFFFF, static_cast<unsigned>(std::min(s.count, 4))) << s.key;
    }
}

// Voices that are fading out are on their way: a chord right after all notes were turned off (a
// host's loop point does that) must sound whole, under the channel's limit as under the
// instrument's.
TEST_F(Voices, AChordRightAfterNotesOffIsNotCutByTheVoicesFadingOut) {
    struct Row {
        const char* name;
        int chanLimit;
        int masterLimit;
    };
    // The same scenario runs once under the channel's limit and once under the instrument's. The
    // channel limit of 8 in the second row keeps the channel out of the way.
    for (const Row& r : {Row{"channel limit 4", 4, 1024}, Row{"master limit 4", 8, 4}}) {
        SCOPED_TRACE(r.name);
        engine().allSoundOff(-1, false);
        melody(0, r.chanLimit);
        engine().stateLive.masterVoiceLimit = r.masterLimit;
        for (int key : {48, 52, 55, 59})
            play(0, key);
        // Turns the first chord's four voices into fading ones, which must not count against
        // either limit.
        engine().allNotesOff(0, 0.0f);
        for (int key : {60, 64, 67, 71})
            play(0, key);
        // Eight records: the four fading voices of the first chord, then the four of the second,
        // none of which was stolen.
        ASSERT_EQ(chan(0).voiceCount, 8);
        std::string fading;
        for (int record = 0; record < 8; ++record)
            fading += fadingOrAsked(voice(0, record)) ? 'f' : '-';
        EXPECT_EQ(fading, "ffff----");
        // One more note is over either limit: the oldest of the chord makes room.
        play(0, 72);
        // Key 72 makes a fifth live voice. Record 4 (key 60, the oldest of the new chord) makes
        // room, and the new record 8 is left alone.
        EXPECT_TRUE(fadingOrAsked(voice(0, 4)));
        EXPECT_FALSE(fadingOrAsked(voice(0, 8)));
    }
}

TEST_F(Voices, AFullChannelStealsTheRecordAfterTheLastOneSetUp) {
    melody(1, 64);
    drums(2, 64);
    const int32_t firstMelody = play(1, 60);
    // Drum keys map to slots from key 24 upward, so key 36 is slot 12.
    const int32_t firstDrum = play(2, 36); // slot 12
    // Plays keys 0 to 127 except 60, which gives 127 more voices on each channel and 128 in all.
    // Key 61 is among them, and drum keys cycle as 24 + key % numDrumSlots.
    for (int key = 0, n = 1; n < maxChanVoices; ++key)
        if (key != 60) {
            play(1, key);
            play(2, 24 + key % numDrumSlots);
            ++n;
        }
    ASSERT_EQ(chan(1).voiceCount, 128);
    ASSERT_EQ(chan(2).voiceCount, 128);
    EXPECT_EQ(chan(1).allocIndex, 127);
    EXPECT_EQ(heldKeys(1).size(), 128u);
    instance->clearNotifications();

    // Record 127 was the last one set up: 127 + 1 wraps to record 0, the oldest.
    const int32_t stealing = play(1, 61);
    EXPECT_EQ(chan(1).voiceCount, 128);
    EXPECT_EQ(chan(1).allocIndex, 0);
    EXPECT_EQ(voice(1, 0).key, 61);
    EXPECT_EQ(voice(1, 0).serial, stealing);
    EXPECT_FALSE(hasOrderEntry(1, firstMelody));
    EXPECT_TRUE(hasOrderEntry(1, stealing));
    const std::vector<int> held = heldKeys(1);
    EXPECT_EQ(std::count(held.begin(), held.end(), 60), 0) << "the stolen voice's key is no longer held";
    // Pressing a key that is already held adds a second entry instead of merging with the first.
    EXPECT_EQ(std::count(held.begin(), held.end(), 61), 2) << "61 was held already and is pressed again";
    // The stolen voice's key lamp goes off for channel 1, with no reset byte set.
    EXPECT_EQ(sent(evKey + 60), std::vector<uintptr_t>{bytes(1, 0, 0)});

    // Key 40 is slot 16. A drum voice keeps its slot in glideNote, as the next check shows.
    const int32_t drumStealing = play(2, 40);
    EXPECT_EQ(chan(2).allocIndex, 0);
    EXPECT_EQ(voice(2, 0).glideNote, 16);
    EXPECT_FALSE(hasOrderEntry(2, firstDrum));
    EXPECT_TRUE(hasOrderEntry(2, drumStealing));
    // The stolen drum voice's pad, slot 12 on channel 2, is turned off.
    EXPECT_EQ(sent(evDrumPad + 12), std::vector<uintptr_t>{bytes(2, 0, 0)});

    play(1, 62);
    // The next steal takes record 1, so the records are used in turn and not always record 0.
    EXPECT_EQ(chan(1).allocIndex, 1) << "the rotation goes on";
}

// ---- The instrument's voice limit ------------------------------------------------------------------

TEST_F(Voices, TheMasterLimitFadesTheOldestVoiceThatIsNotFadingYet) {
    for (int ch : {0, 1, 3})
        melody(ch, 8);
    // Two voices on channel 3 vanish without giving back their entries.
    play(3, 50);
    play(3, 52);
    // Zeroing the count leaves the two order entries without voices behind them, as if the voices
    // had gone without giving back their entries.
    chan(3).voiceCount = 0;
    ASSERT_EQ(engine().voiceOrderCount, 2);

    engine().stateLive.masterVoiceLimit = 1;
    const int32_t a = play(0, 60);
    // Allocating under the instrument's limit drops entries whose voices no longer exist before it
    // counts. Only channel 0's new voice remains.
    EXPECT_EQ(engine().voiceOrderCount, 1) << "entries of vanished voices are dropped";
    EXPECT_FALSE(fadingOrAsked(voice(0, 0))) << "one voice is within the limit";

    // A second live voice exceeds the limit of 1. The oldest, on channel 0, is asked to fade and
    // its envelope goes into release.
    const int32_t b = play(1, 62);
    EXPECT_TRUE(fadingOrAsked(voice(0, 0)));
    EXPECT_EQ(voice(0, 0).ampEnv.state, envRelease);
    EXPECT_FALSE(fadingOrAsked(voice(1, 0)));

    // The fading voice of channel 0 is passed over: channel 1's voice is the oldest not fading.
    play(0, 64);
    EXPECT_TRUE(fadingOrAsked(voice(1, 0)));
    EXPECT_FALSE(fadingOrAsked(voice(0, 1)));
    EXPECT_TRUE(hasOrderEntry(0, a));
    EXPECT_TRUE(hasOrderEntry(1, b));
    // Fading voices keep their order entries until they are deleted, so all three voices still
    // count here.
    EXPECT_EQ(engine().voiceOrderCount, 3);
}

// ---- Monophonic channels
// -----------------------------------------------------------------------------------

TEST_F(Voices, MonoChoosesLegatoOrRetriggerByLimitAndSource) {
    // How the second note reaches the channel: a plain key, a key after the first was let go, the
    // arpeggiator with a short or full gate, the sequencer with its first note held or released,
    // or a pitch move (velocity -1).
    enum Source { key, keyAfterRelease, arpGateShort, arpGateFull, seqHeld, seqReleased, pitchMove };
    struct Case {
        int limit;
        Source source;
        bool legato;
        bool fresh; // a retriggered voice that starts at its own pitch
    };
    // With limit 0, a note plays legato unless the previous note has ended: its key was let go,
    // the sequencer released it, or the arpeggiator gate is shorter than full. A retrigger after a
    // release starts fresh at its own pitch; any other retrigger glides in from 60. Limit 1 never
    // plays legato.
    const Case cases[] = {
        {0, key, true, false},
        {0, keyAfterRelease, false, true},
        {0, arpGateShort, false, false},
        {0, arpGateFull, true, false},
        {0, seqHeld, true, false},
        {0, seqReleased, false, true},
        {0, pitchMove, true, false},
        {1, key, false, false},
        {1, keyAfterRelease, false, true},
        {1, arpGateFull, false, false},
        {1, seqHeld, false, false},
        {1, seqReleased, false, true},
        {1, pitchMove, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " source " << c.source);
        engine().allSoundOff(-1, false);
        melody(0, c.limit);
        tChanState& ch = chan(0);
        // The source is set on the channel and also passed as fromArp and fromSeq, because both
        // settings are needed.
        ch.melody.arpActive = c.source == arpGateShort || c.source == arpGateFull;
        ch.melody.arpGateTime = c.source == arpGateShort ? 0.5f : 1.0f;
        ch.seqOn = c.source == seqHeld || c.source == seqReleased;
        const bool fromArp = ch.melody.arpActive;
        const bool fromSeq = ch.seqOn;

        const int32_t first = engine().noteOn(0, 0, 60, 100, fromArp, fromSeq, 0, -1);
        if (c.source == keyAfterRelease) release(0, 60);
        // polyRelease by serial stands in for the sequencer ending its note.
        if (c.source == seqReleased) engine().polyRelease(0, first);
        // Where the first voice's envelope has got to.
        voice(0, 0).ampEnv = {envSustain, 255.0, 0.8f, 0.0f, 0.0f};
        voice(0, 0).filterControl = 0.25f;

        const int velocity = c.source == pitchMove ? -1 : 90;
        const int32_t second = engine().noteOn(0, 0, 64, velocity, fromArp, fromSeq, 0, -1);
        // The tests take row 3 of curveVelocity, divided by 127, as a note's level for the default
        // curve argument -1.
        const float gain60 = curveVelocity[3][100] / 127.0f;
        const float gain64 = curveVelocity[3][90] / 127.0f;
        // Legato reuses record 0 under the new serial and glides from 60 × 8192 to 64 × 8192
        // without a new attack. The first serial's order entry goes with it. A pitch move keeps
        // the level of key 60.
        if (c.legato) {
            ASSERT_EQ(ch.voiceCount, 1);
            const tPoly& v = voice(0, 0);
            EXPECT_EQ(v.serial, second);
            EXPECT_EQ(v.note, 64);
            EXPECT_EQ(v.ampEnv.state, envSustain) << "no new attack";
            EXPECT_EQ(v.ampEnv.level, 0.8f);
            EXPECT_EQ(v.firstRender, 0);
            EXPECT_EQ(v.pitch, 60 * kPitch);
            EXPECT_EQ(v.targetPitch, 64 * kPitch);
            EXPECT_TRUE(v.flags & tPoly::gliding);
            EXPECT_EQ(v.targetVelGain, c.source == pitchMove ? gain60 : gain64);
            EXPECT_FALSE(hasOrderEntry(0, first));
        } else {
            ASSERT_EQ(ch.voiceCount, 2);
            EXPECT_TRUE(fadingOrAsked(voice(0, 0))) << "the previous voice fades";
            const tPoly& v = voice(0, 1);
            EXPECT_EQ(v.serial, second);
            EXPECT_EQ(v.ampEnv.state, envAttack);
            EXPECT_EQ(v.ampEnv.level, 0.0f);
            EXPECT_EQ(v.firstRender, c.fresh ? 1 : 0);
            EXPECT_EQ(v.pitch, (c.fresh ? 64 : 60) * kPitch);
            EXPECT_EQ(v.targetPitch, 64 * kPitch);
            if (!c.fresh) {
                EXPECT_EQ(v.filterControl, 0.25f) << "taken over from the previous voice";
            }
            if (c.source == pitchMove) {
                // A pitch move goes on at the level the key was played with.
                EXPECT_EQ(v.velGain, gain60);
                EXPECT_EQ(v.targetVelGain, gain60);
            } else {
                EXPECT_EQ(v.targetVelGain, gain64);
                EXPECT_EQ(v.velGain, c.fresh ? gain64 : gain60);
            }
            EXPECT_TRUE(hasOrderEntry(0, first));
        }
        EXPECT_TRUE(hasOrderEntry(0, second));
    }
}

TEST_F(Voices, MonoReturnsToTheNewestHeldKeyWhenTheLastIsReleased) {
    struct Case {
        int limit;
        bool legato;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.limit);
        engine().allSoundOff(-1, false);
        melody(0, c.limit);
        // Keys 60, 62 and 64 go down and 62 is let go, so only 60 remains held once 64 is
        // released.
        play(0, 60, 100);
        play(0, 62, 80);
        play(0, 64, 90);
        release(0, 62);
        const int before = chan(0).voiceCount;
        // Sustain at 0.8 on the newest record shows whether the return keeps the envelope (legato)
        // or starts a new attack (retrigger).
        voice(0, before - 1).ampEnv = {envSustain, 255.0, 0.8f, 0.0f, 0.0f};
        // The released voice's level, which a retriggered return must start from.
        const float levelBefore = voice(0, before - 1).velGain;
        release(0, 64);
        EXPECT_EQ(heldKeys(0), std::vector<int>{60});
        const tPoly& v = voice(0, chan(0).voiceCount - 1);
        EXPECT_EQ(v.note, 60);
        EXPECT_EQ(v.targetPitch, 60 * kPitch);
        EXPECT_TRUE(v.flags & tPoly::keyHeld);
        // Back at the level the released key was played with, not at that of the held one.
        EXPECT_EQ(v.targetVelGain, curveVelocity[3][90] / 127.0f);
        if (c.legato) {
            EXPECT_EQ(chan(0).voiceCount, before);
            EXPECT_EQ(v.ampEnv.state, envSustain);
        } else {
            EXPECT_EQ(chan(0).voiceCount, before + 1);
            EXPECT_EQ(v.ampEnv.state, envAttack) << "a new attack";
            EXPECT_EQ(v.velGain, levelBefore) << "from where the released voice was";
        }
    }
}

// A legato note cannot carry on a voice that is fading out (here under the instrument's limit): it
// would sound on with its key held only until the fade's release ran out.
TEST_F(Voices, MonoLegatoDoesNotCarryOnAFadingVoice) {
    melody(0, 0);
    melody(1, 8);
    engine().stateLive.masterVoiceLimit = 1;
    play(0, 60);
    play(1, 72); // over the limit: channel 0's voice fades
    ASSERT_TRUE(fadingOrAsked(voice(0, 0)));
    // With legato, channel 0 could carry on its only voice, but that voice is fading. The note
    // must get a voice that is neither fading nor in release.
    play(0, 64);
    const tPoly& v = voice(0, chan(0).voiceCount - 1);
    EXPECT_EQ(v.note, 64);
    EXPECT_FALSE(fadingOrAsked(v));
    EXPECT_NE(v.ampEnv.state, envRelease);
}

// Only the release of the key that sounds moves a monophonic channel back: letting go of an earlier
// key while playing on, or of a key outside the channel's range (the other half of a split), must
// not give the sounding note a new attack.
TEST_F(Voices, MonoIgnoresTheReleaseOfAKeyThatDoesNotSound) {
    for (const int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        engine().allSoundOff(-1, false);
        melody(0, limit);
        // The range ends at 72, so key 80 is held by nobody here and starts no voice.
        chan(0).melody.keyHigh = 72;
        play(0, 60);
        play(0, 64);
        play(0, 80); // above the range: no voice
        const int count = chan(0).voiceCount;
        const int32_t serial = voice(0, count - 1).serial;
        // Releasing the out-of-range key and then the earlier key 60 must leave the sounding
        // record as it was: same serial, note 64, key held.
        for (int key : {80, 60}) {
            release(0, key);
            EXPECT_EQ(chan(0).voiceCount, count) << key;
            EXPECT_EQ(voice(0, count - 1).serial, serial) << key;
            EXPECT_EQ(voice(0, count - 1).note, 64) << key;
            EXPECT_TRUE(voice(0, count - 1).flags & tPoly::keyHeld) << key;
        }
        // Releasing the sounding key with nothing else held ends the hold on the newest record.
        release(0, 64);
        EXPECT_FALSE(voice(0, chan(0).voiceCount - 1).flags & tPoly::keyHeld);
    }
}

// ---- Glides
// ---------------------------------------------------------------------------------------------------

TEST_F(Voices, AGlideStartsFromTheHeldOrLastKeyWithTheNotesTransposes) {
    struct Case {
        const char* name;
        int firstTranspose; // of the channel when the first key goes down
        int transpose;
        int masterTranspose;
        bool glideAuto;
        bool releaseFirst;
        int first;
        int second;
        int glideNote; // of the second voice
    };
    // glideNote is the held or last key transposed by the channel's and the instrument's current
    // transposes: 60 + 12 - 5 = 67 in the second row. In the third, 20 - 30 = -10 comes out as 0.
    // Without a held key and without automatic glide, the note starts at its own pitch.
    const Case cases[] = {
        {"held key, transposed", 12, 12, 0, false, false, 60, 62, 72},
        {"held key, both transposes", 12, 12, -5, false, false, 60, 62, 67},
        {"a key held across a transpose change", 0, -30, 0, false, false, 20, 40, 0},
        {"after a release with automatic glide", 0, 0, 0, true, true, 60, 64, 60},
        {"detached note without it", 0, 0, 0, false, true, 60, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().allSoundOff(-1, false);
        melody(0, 8);
        // The transpose at the first key differs from the later one only in the row where a key is
        // held across the change.
        chan(0).transpose = c.firstTranspose;
        chan(0).melody.glideAuto = c.glideAuto;
        engine().stateLive.masterTranspose = c.masterTranspose;
        play(0, c.first);
        if (c.releaseFirst) release(0, c.first);
        chan(0).transpose = c.transpose;
        play(0, c.second);
        const tPoly& v = voice(0, 1);
        EXPECT_EQ(v.note, c.second + c.transpose + c.masterTranspose);
        EXPECT_EQ(v.key, c.second);
        EXPECT_EQ(v.glideNote, c.glideNote);
        EXPECT_EQ(v.pitch, c.glideNote * kPitch);
        EXPECT_EQ(v.targetPitch, v.note * kPitch);
        // The gliding flag is set exactly when the starting note differs from the target note.
        EXPECT_EQ((v.flags & tPoly::gliding) != 0, c.glideNote != v.note);
    }
    // stateLive is not restored by TearDown, so the master transpose is reset here.
    engine().stateLive.masterTranspose = 0;
}

// ---- Drum notes
// ----------------------------------------------------------------------------------------------

TEST_F(Voices, ADrumNotePlaysTheSlotOfItsNote) {
    struct Case {
        int key;
        int transpose;
        int masterTranspose;
        bool drumMasterTranspose;
        int slot; // -1: nothing plays
    };
    // The slot is key + channel transpose - 24, plus the master transpose only when
    // drumMasterTranspose is on, and only slots 0 to 64 play. For example, 22 + 2 = 24 gives slot
    // 0, but only with the setting on; 88 + 1 = 89 is past the last slot.
    const Case cases[] = {
        {23, 0, 0, false, -1}, {24, 0, 0, false, 0}, {88, 0, 0, false, 64}, {89, 0, 0, false, -1},
        {30, -6, 0, false, 0}, {22, 0, 2, true, 0},  {22, 0, 2, false, -1}, {88, 0, 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "key " << c.key << " transposes " << c.transpose << "/" << c.masterTranspose);
        engine().allSoundOff(-1, false);
        drums(0, 8);
        chan(0).transpose = c.transpose;
        engine().stateLive.masterTranspose = c.masterTranspose;
        {
            kavoSyncScope hold(syncConfig);
            config.drumMasterTranspose = c.drumMasterTranspose;
        }
        // Cleared per case, so each case's pad notification is checked on its own.
        instance->clearNotifications();
        play(0, c.key);
        if (c.slot < 0) {
            EXPECT_EQ(chan(0).voiceCount, 0);
            continue;
        }
        ASSERT_EQ(chan(0).voiceCount, 1);
        EXPECT_EQ(voice(0, 0).glideNote, c.slot);
        // The slot's pad lights for channel 0.
        EXPECT_EQ(sent(evDrumPad + c.slot), std::vector<uintptr_t>{bytes(0, 1, 0)});
    }
    engine().stateLive.masterTranspose = 0;
}

TEST_F(Voices, ChangingTheDrumTransposeSettingEndsTheDrumNotesItMoves) {
    struct Case {
        const char* name;
        int masterTranspose;
        bool before;
        bool after;
        bool ended;
    };
    const Case cases[] = {
        {"switched off under a transpose", 2, true, false, true},
        {"switched on under a transpose", 2, false, true, true},
        {"switched without a transpose", 0, true, false, false},
    };
    // Goes through getConfigValue and setConfigValue, not a direct write to config, so that the
    // engine sees the change and can act on the voices.
    const auto setDrumTranspose = [&](bool on) {
        tConfig record;
        engine().getConfigValue(&record);
        record.drumMasterTranspose = on ? 1 : 0;
        engine().setConfigValue(record);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().allSoundOff(-1, false);
        setDrumTranspose(c.before);
        drums(0, 8);
        melody(1, 8);
        engine().stateLive.masterTranspose = c.masterTranspose;
        play(0, 30);
        play(1, 60);
        ASSERT_EQ(chan(0).voiceCount, 1);
        setDrumTranspose(c.after);
        // Under a master transpose of 2, switching the setting either way moves key 30 to another
        // slot, so the voice is ended. With no transpose, the slot stays the same and the voice
        // plays on.
        EXPECT_EQ(fadingOrAsked(voice(0, 0)), c.ended);
        EXPECT_FALSE(fadingOrAsked(voice(1, 0))) << "melody channels do not follow the setting";
        // Whatever the setting did, no voice waits for a release that can no longer find it.
        release(0, 30);
        const tPoly& drum = voice(0, 0);
        // After the release, the drum voice must be fading or no longer hold its key.
        EXPECT_TRUE(fadingOrAsked(drum) || (drum.flags & tPoly::keyHeld) == 0);
    }
    engine().stateLive.masterTranspose = 0;
}

TEST_F(Voices, ADrumVoiceIsTunedBySlotMasterTuneAndSequencerTranspose) {
    drums(0, 8);
    // Sample 5 of bank 0 is the kick. base is its frames per output frame at 44,100 with no shift.
    const tSample& kick = sampleList.banks[0].samples[5];
    const double base = kick.rate / 44100.0;
    // Fine values step in 1/8,192 semitones, up to one semitone either way.
    const auto fine = [](double v) { return std::round((v - 0.5) * 2 * 8191) / 8192.0; };
    struct Case {
        int semitone;
        float finetone;
        float masterTune;
        bool drumMasterTune;
        int seqTranspose; // applied to notes of the sequencer only
        double semitones; // expected shift
    };
    // masterTune shifts drums only with drumMasterTune: rows six and seven differ only by
    // fine(0.0). The sequencer transpose is clamped to 48 semitones either way, so ±100 gives ±48.
    const Case cases[] = {
        {0, 0.5f, 0.5f, false, 0, 0.0},
        {7, 0.5f, 0.5f, false, 0, 7.0},
        {-12, 0.5f, 0.5f, false, 0, -12.0},
        {0, 1.0f, 0.5f, false, 0, fine(1.0)},
        {0, 0.25f, 0.5f, false, 0, fine(0.25)},
        {2, 0.75f, 0.0f, false, 0, 2.0 + fine(0.75)},
        {2, 0.75f, 0.0f, true, 0, 2.0 + fine(0.75) + fine(0.0)},
        {0, 0.5f, 0.6f, true, 5, fine(0.6) + 5.0},
        {0, 0.5f, 0.5f, false, 100, 48.0},
        {0, 0.5f, 0.5f, false, -100, -48.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.semitone << " " << c.finetone << " " << c.masterTune << " " << c.seqTranspose);
        engine().allSoundOff(-1, false);
        tDrumSlot& slot = chan(0).drum.slot[12]; // key 36, the kick
        slot.semitone = c.semitone;
        slot.finetone = c.finetone;
        engine().stateLive.masterTune = c.masterTune;
        {
            kavoSyncScope hold(syncConfig);
            config.drumMasterTune = c.drumMasterTune;
        }
        // fromSeq is set only when a sequencer transpose is given, because the transpose applies
        // to sequencer notes only.
        engine().noteOn(0, 0, 36, 100, false, c.seqTranspose != 0, c.seqTranspose, -1);
        ASSERT_EQ(chan(0).voiceCount, 1);
        // The step must match base × 2^(semitones/12) to within 1e-5. For example, a 7-semitone
        // shift is a factor of about 1.4983. The drum voice's second oscillator has a step of 0.
        EXPECT_NEAR(voice(0, 0).increment[0] / (base * std::exp2(c.semitones / 12.0)), 1.0, 1e-5);
        EXPECT_EQ(voice(0, 0).increment[1], 0.0f);
    }
}

TEST_F(Voices, AMuteGroupChokesEarlierVoicesOfTheGroupOnly) {
    drums(0, 16);
    tDrumSlot* slot = chan(0).drum.slot;
    slot[12].muteGroup = 1; // key 36
    slot[13].muteGroup = 1; // key 37
    slot[14].muteGroup = 2; // key 38
    slot[15].muteGroup = 0; // key 39
    // Key 37 shares group 1 with 36 and chokes it. A second 37 chokes the first 37. Group 0 (key
    // 39) chokes nothing. Key 38 chokes only the earlier 38 of group 2. The new voice itself is
    // never asked to fade.
    const std::vector<std::pair<int, std::string>> sequence = {
        {36, "-"}, {39, "--"}, {38, "---"}, {37, "f---"}, {37, "f--f-"}, {39, "f--f--"}, {38, "f-ff---"},
    };
    for (const auto& [key, expected] : sequence) {
        play(0, key);
        std::string fading;
        for (int r = 0; r < chan(0).voiceCount; ++r)
            fading += fadingOrAsked(voice(0, r)) ? 'f' : '-';
        EXPECT_EQ(fading, expected) << "after key " << key;
    }
}

TEST_F(Voices, EveryDrumVoiceStartsItsEnvelopeFromRest) {
    drums(0, 8);
    play(0, 36);
    // The voice was faded and deleted part way; its record keeps what the renderer left.
    voice(0, 0).ampEnv = {envRelease, 0.0, 0.4f, -0.05f, 0.9f};
    engine().polyDelete(0, 0);
    ASSERT_EQ(chan(0).voiceCount, 0);
    play(0, 38);
    const tEnvFollower& env = voice(0, 0).ampEnv;
    EXPECT_EQ(env.state, envAttack);
    EXPECT_EQ(env.position, 0.0);
    EXPECT_EQ(env.level, 0.0f);
    EXPECT_EQ(env.step, 0.0f);
    EXPECT_EQ(env.releaseLevel, 0.0f);
}

// ---- Bookkeeping under note storms ----------------------------------------------------------------------

// Every sounding voice has exactly one entry in the voice order and the order nothing else; the
// counts add up; no two voices of a channel share a serial.
void expectConsistent(Ondrix& e, const char* after) {
    // Counts only channels that are on. A channel switched off is silenced at once in the storm,
    // so it has no voices left to count.
    int voices = 0;
    for (int ch = 0; ch < numChannels; ++ch) {
        const tChanState& c = e.stateLive.chan[ch];
        ASSERT_GE(c.voiceCount, 0);
        ASSERT_LE(c.voiceCount, maxChanVoices);
        if (c.on) voices += c.voiceCount;
        int extra = 0;
        std::set<int32_t> serials;
        for (int r = 0; r < c.voiceCount; ++r) {
            const tPoly& v = c.poly[r];
            // Each voice adds subVoices - 1 extras, and these must add up to the channel's
            // subVoiceTotal.
            extra += v.subVoices - 1;
            ASSERT_TRUE(serials.insert(v.serial).second)
                << after << ": serial " << v.serial << " twice on " << ch;
            const long entries =
                std::count_if(e.voiceOrder, e.voiceOrder + e.voiceOrderCount, [&](const tVoiceOrderEntry& x) {
                    return x.channel == ch && x.serial == v.serial;
                });
            // Exactly one entry per voice. A lost entry or a doubled one both fail here.
            ASSERT_EQ(entries, 1) << after << ": channel " << ch << " record " << r;
        }
        ASSERT_EQ(c.subVoiceTotal, extra) << after << ": channel " << ch;
        ASSERT_LE(c.heldKeyCount, maxHeldKeys);
    }
    ASSERT_EQ(e.voiceOrderCount, voices) << after;
}

TEST_F(Voices, NoteStormsKeepTheVoiceOrderAndTheCountsConsistent) {
    // Melody channels of every kind with sub-voices, drum channels, layers across them.
    for (int ch = 0; ch < numChannels; ++ch) {
        // Channels 3, 7, 11 and 15 are drums. Channels 0, 4, 8 and 12 get limit ch / 4 % 2,
        // alternating mono legato and mono retrigger. The rest are polyphonic with limit 2 + ch.
        if (ch % 4 == 3)
            drums(ch, 1 + ch);
        else
            melody(ch, ch % 4 == 0 ? ch / 4 % 2 : 2 + ch);
        chan(ch).melody.glideAuto = ch % 3 == 0;
    }
    // Gives channel 0 a second oscillator on the sine as well.
    chan(0).melody.osc[1].wave = chan(0).melody.osc[0].wave;
    engine().stateLive.masterVoiceLimit = 48;
    // Serials pass their top during the storm.
    engine().voiceSerial = std::numeric_limits<int32_t>::max() - 300;

    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 random(20261214);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 6000; ++step) {
        const int ch = pick(numChannels);
        const int op = pick(100);
        const char* what = "";
        // Of each 100 draws: 45 are note-ons over one to three channels (one in ten a pitch move,
        // one in eight from the sequencer), 30 note-offs, 18 deletes of a random record, 4 channel
        // sound-offs, 2 notes-offs, and 1 channel switch.
        if (op < 45) {
            what = "noteOn";
            const int last = std::min(ch + pick(3), numChannels - 1);
            engine().noteOn(ch, last, 20 + pick(90), pick(10) == 0 ? -1 : 1 + pick(127), false, pick(8) == 0,
                            0, -1);
        } else if (op < 75) {
            what = "noteOff";
            engine().noteOff(ch, ch, 20 + pick(90), false);
        } else if (op < 93) {
            // The renderers delete finished voices, the newest first.
            what = "polyDelete";
            if (chan(ch).voiceCount > 0) engine().polyDelete(ch, pick(chan(ch).voiceCount));
        } else if (op < 97) {
            what = "allSoundOff";
            engine().allSoundOff(ch, true);
        } else if (op < 99) {
            what = "allNotesOff";
            engine().allNotesOff(ch, 0.0f);
        } else {
            what = "channel switched";
            chan(ch).on = !chan(ch).on;
            engine().allSoundOff(ch, true);
        }
        expectConsistent(engine(), what);
        // Stops at the first broken state, so later steps do not pile up failures that follow from
        // it.
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(engine().voiceSerial, 0);
    // After the wrap to 1, at most about 6,000 note-ons follow, so the serial ends small and
    // positive.
    EXPECT_LT(engine().voiceSerial, 10000) << "the serials wrapped to 1";
}

TEST_F(Voices, SilencingOneChannelKeepsTheOthersAndTheirSerials) {
    melody(0, 8);
    melody(1, 8);
    play(0, 60);
    const int32_t kept = play(1, 62);
    play(0, 64);
    engine().allSoundOff(0, false);
    EXPECT_EQ(chan(0).voiceCount, 0);
    EXPECT_EQ(engine().voiceOrderCount, 1);
    EXPECT_TRUE(hasOrderEntry(1, kept));
    const int32_t next = play(0, 65);
    // Serials: channel 0's first note, then kept, then channel 0's second note at kept + 1.
    // Silencing channel 0 does not restart them, so the next is kept + 2.
    EXPECT_EQ(next, kept + 2) << "serials go on while channel 1 still holds one";
    // Silencing one channel resets the pads of that channel only, with the reset byte set.
    EXPECT_EQ(sent(evDrumPad), std::vector<uintptr_t>{bytes(0, 0, 1)}) << "the pads of channel 1 let go";

    engine().allSoundOff(-1, false);
    EXPECT_EQ(engine().voiceOrderCount, 0);
    const std::vector<uintptr_t> resets = sent(evDrumPad);
    // The one earlier reset plus one for each channel when all channels are silenced.
    ASSERT_EQ(resets.size(), 1u + prm::numChans);
    for (int ch = 0; ch < prm::numChans; ++ch)
        EXPECT_EQ(resets[1 + ch], bytes(ch, 0, 1)) << "the pads of every channel let go, channel " << ch + 1;
    // With no voice left anywhere, the serials start again from 0.
    EXPECT_EQ(play(1, 60), 0) << "with every channel silent the serials start again";
}

TEST_F(Voices, SerialsWrapFromTheTopToOne) {
    melody(0, 8);
    engine().voiceSerial = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(play(0, 60), std::numeric_limits<int32_t>::max());
    // The wrap skips 0 and goes from the top straight to 1.
    EXPECT_EQ(play(0, 62), 1);
    EXPECT_EQ(play(0, 64), 2);
    // A range that holds no channel still uses a serial.
    EXPECT_EQ(engine().noteOn(5, 3, 60, 100, false, false, 0, -1), 3);
    EXPECT_EQ(chan(3).voiceCount + chan(4).voiceCount + chan(5).voiceCount, 0);
    // Channels outside 0..15 are limited to them.
    engine().noteOn(-4, 99, 66, 100, false, false, 0, -1);
    EXPECT_EQ(chan(0).voiceCount, 4);
    engine().noteOff(-4, 99, 66, false);
    EXPECT_FALSE(voice(0, 3).flags & tPoly::keyHeld);
}

TEST_F(Voices, APitchMoveStartsNothingOnDrumAndPolyphonicChannels) {
    melody(0, 8);
    drums(1, 8);
    melody(2, 0);
    // A pitch move (velocity -1) on a polyphonic and a drum channel starts no voice and presses no
    // key.
    engine().noteOn(0, 2, 60, -1, false, false, 0, -1);
    EXPECT_EQ(chan(0).voiceCount, 0);
    EXPECT_EQ(chan(1).voiceCount, 0);
    EXPECT_TRUE(heldKeys(0).empty());
    // A velocity above the curve's range plays at full level.
    engine().noteOn(0, 1, 60, 300, false, false, 0, 1);
    EXPECT_EQ(voice(0, 0).velGain, 1.0f);
    EXPECT_EQ(voice(1, 0).targetVelGain, 1.0f);
    // Curve rows outside 0..6 read the nearest row.
    engine().noteOn(0, 0, 61, 64, false, false, 0, 99);
    EXPECT_EQ(voice(0, 1).velGain, curveVelocity[6][64] / 127.0f);
}

TEST_F(Voices, CapturedKeysAreHeldAndLitButStartNoVoice) {
    melody(0, 8);
    drums(1, 8);
    melody(2, 8);
    chan(0).seqOn = true;
    chan(1).seqOn = true;
    chan(2).melody.arpActive = true;
    // With the sequencer on channels 0 and 1 and the arpeggiator on channel 2, a key is only
    // captured: held and lit, with no voice.
    engine().noteOn(0, 2, 60, 100, false, false, 0, -1);
    for (int ch : {0, 1, 2}) {
        EXPECT_EQ(chan(ch).voiceCount, 0) << ch;
        EXPECT_EQ(heldKeys(ch), std::vector<int>{60}) << ch;
    }
    // The three lamp notifications come from channel 2 down to channel 0.
    EXPECT_EQ(sent(evKey + 60), (std::vector<uintptr_t>{bytes(2, 1, 0), bytes(1, 1, 0), bytes(0, 1, 0)}));
    // Outside the channel's key range nothing is captured.
    chan(2).melody.keyHigh = 59;
    play(2, 70);
    EXPECT_EQ(heldKeys(2), std::vector<int>{60});
    engine().noteOff(0, 2, 60, false);
    for (int ch : {0, 1, 2})
        EXPECT_TRUE(heldKeys(ch).empty()) << ch;
    // The sequencer's own notes sound.
    engine().noteOn(0, 0, 62, 100, false, true, 0, 3);
    EXPECT_EQ(chan(0).voiceCount, 1);
    EXPECT_TRUE(heldKeys(0).empty());
}

TEST_F(Voices, NoteOffReleasesTheFirstVoiceOfTheNoteStillHeld) {
    melody(0, 8);
    drums(1, 8);
    for (int ch : {0, 1}) {
        // With transpose 2, key 40 sounds note 42 (drum slot 18). The note-off still finds the
        // voices by key 40.
        chan(ch).transpose = 2;
        const int32_t first = play(ch, 40);
        play(ch, 40);
        play(ch, 40);
        engine().polyRelease(ch, first);
        // Record 0 is released and record 1 is asked to fade, so the note-off must pass over both.
        voice(ch, 1).flags |= tPoly::fadeRequest;
    }
    release(0, 40);
    release(1, 40);
    const auto held = [&](int ch) {
        std::string keys;
        for (int r = 0; r < chan(ch).voiceCount; ++r)
            keys += (voice(ch, r).flags & tPoly::keyHeld) ? 'k' : '-';
        return keys;
    };
    // Record 0 was released already, record 1 is fading: record 2 is the one the key held.
    EXPECT_EQ(held(0), "-k-");
    EXPECT_EQ(held(1), "-k-");
    // A released key that no voice holds changes nothing.
    release(0, 41);
    EXPECT_EQ(held(0), "-k-");
}

TEST_F(Voices, NotesOffFadeEverythingAndForgetTheChannelsPlayers) {
    melody(0, 8);
    drums(1, 8);
    play(0, 60);
    play(0, 64);
    play(1, 36);
    tChanState& m = chan(0);
    // Dirties sequencer, lane, arpeggiator, LFO, transport, level and sustain state so the panic's
    // reset of each can be seen.
    m.seqKeyCount = 2;
    m.seqStep = 5;
    m.lane[3].laneSerial = 7;
    m.lane[3].lastNote = 60;
    m.melody.arpKeyCount = 3;
    m.melody.arpLength = 3;
    m.melody.arpBuilt = 1;
    m.melody.lfoPhase = 100;
    m.lfoOut[1] = 0.5f;
    m.melody.lfoDelayPos = 1.0;
    engine().timeProgressing = true;
    engine().masterLevel[2] = 0.7f;
    engine().chanMIDI[4].sustain = 1;
    instance->clearNotifications();

    engine().panic();
    for (int ch : {0, 1}) {
        for (int r = 0; r < chan(ch).voiceCount; ++r) {
            EXPECT_TRUE(voice(ch, r).flags & tPoly::fadeRequest);
            EXPECT_EQ(voice(ch, r).ampEnv.state, envRelease);
        }
        EXPECT_EQ(chan(ch).heldKeyCount, 0);
        // -1 in the first held slot leaves no key for a later glide to start from.
        EXPECT_EQ(chan(ch).heldKeys[0], -1) << "no key to glide from";
    }
    EXPECT_EQ(m.seqKeyCount, 0);
    EXPECT_EQ(m.seqStep, -1);
    EXPECT_EQ(m.lane[3].laneSerial, -1);
    EXPECT_EQ(m.lane[3].lastNote, -1);
    EXPECT_EQ(m.melody.arpKeyCount, 0);
    EXPECT_EQ(m.melody.arpLength, 0);
    EXPECT_EQ(m.melody.arpBuilt, 0);
    EXPECT_EQ(m.melody.arpStep, -1);
    EXPECT_EQ(m.melody.lfoPhase, 0);
    EXPECT_EQ(m.lfoOut[1], 0.0f);
    EXPECT_EQ(m.melody.lfoDelayPos, 0.0);
    EXPECT_FALSE(engine().timeProgressing);
    EXPECT_EQ(engine().masterLevel[2], 0.0f);
    EXPECT_EQ(engine().chanMIDI[4].sustain, 0);
    for (int ch = 0; ch < numChannels; ++ch) {
        // Each channel gets one lamp notification, and its meter level is set back to 1.
        EXPECT_EQ(engine().chanLevel[ch], 1.0f) << "every meter starts from full scale";
        EXPECT_EQ(sent(evChanLamp + ch).size(), 1u) << ch;
    }
    EXPECT_EQ(sent(evKeysReset).size(), 16u);
    // One key reset per channel. Channel 4's carries its channel number with the reset byte set.
    EXPECT_EQ(sent(evKeysReset)[4], bytes(4, 0, 1));
    // The voices fade out; they stay counted until the renderer deletes them.
    EXPECT_EQ(engine().voiceOrderCount, 3);
}

TEST_F(Voices, TheLFORestartsOnAChannelsFirstVoiceAndWithKeySyncOnEveryNote) {
    struct Case {
        bool keySync;
        int limit;
        bool clearedBySecondNote;
    };
    // Tried on a polyphonic channel (8) and a mono legato one (0). Only key sync clears the phase,
    // the delay and the random value on the second note.
    for (const Case c :
         {Case{false, 8, false}, Case{true, 8, true}, Case{false, 0, false}, Case{true, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.keySync << " " << c.limit);
        engine().allSoundOff(-1, false);
        melody(0, c.limit);
        tChanState& ch = chan(0);
        ch.melody.lfoKeySync = c.keySync;
        // Puts nonzero values everywhere, so each reset shows up as 0.
        const auto dirty = [&] {
            ch.melody.lfoDelayPos = ch.melody.lfoRateFade = ch.melody.lfoDepthFade = 1.0;
            ch.melody.lfoPhase = 77;
            ch.lfoRandomValue = 0.5f;
        };
        dirty();
        play(0, 60);
        // The first voice on a silent channel always restarts the delay and depth fade. The phase
        // stays at 77 unless key sync is on.
        EXPECT_EQ(ch.melody.lfoDelayPos, 0.0);
        EXPECT_EQ(ch.melody.lfoDepthFade, 0.0);
        EXPECT_EQ(ch.melody.lfoPhase, c.keySync ? 0 : 77);
        dirty();
        play(0, 62);
        EXPECT_EQ(ch.melody.lfoDelayPos, c.clearedBySecondNote ? 0.0 : 1.0);
        EXPECT_EQ(ch.melody.lfoPhase, c.clearedBySecondNote ? 0 : 77);
        EXPECT_EQ(ch.lfoRandomValue, c.clearedBySecondNote ? 0.0f : 0.5f);
    }
}

// ---- Waves and samples
// -------------------------------------------------------------------------------------

TEST_F(Voices, WaveNumbersNameOnlyLoadedWavetables) {
    struct Case {
        int number;
        int16_t category;
        int16_t wavetable;
    };
    // number = category × 128 + wavetable. Category 0 holds wavetables 1 to 5, category 1 starts
    // at 1, and category 2 holds 1 to 3. Anything else, including 0, negative numbers and
    // wavetable 0 of a category, gives {0, 0}.
    const Case cases[] = {
        {0, 0, 0},
        {-5, 0, 0},
        {1, 0, 1},
        {5, 0, 5},
        {6, 0, 0},
        {128, 0, 0},
        {129, 1, 1},
        {256 + 3, 2, 3},
        {256 + 4, 0, 0},
        {384 + 1, 0, 0}, // category 3 has no file
        {127 * 128 + 1, 0, 0},
        {128 * 128 + 1, 0, 0},
        {std::numeric_limits<int>::max(), 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at {-1, -1} so the test sees a failed lookup write {0, 0} rather than leave the
        // id unchanged.
        tWavetableID id{-1, -1};
        engine().getWavetableID(c.number, &id);
        EXPECT_EQ(id.category, c.category) << c.number;
        EXPECT_EQ(id.wavetable, c.wavetable) << c.number;
    }
}

TEST_F(Voices, AKeyRegionIsTheFirstWhoseTopKeyReachesTheNote) {
    tWavetableID split{};
    engine().getWavetableID(kSplit, &split);
    struct Case {
        tWavetableID id;
        int note;
        int sample; // -1: no region
    };
    // The split's regions end at 59 and 100: notes 0 to 59 play sample 1, 60 to 100 sample 2, and
    // 101 finds none. Ids naming no loaded wavetable give no region.
    const Case cases[] = {
        {split, 0, 1},    {split, 59, 1},   {split, 60, 2},   {split, 100, 2},   {split, 101, -1},
        {{2, 0}, 60, -1}, {{2, 9}, 60, -1}, {{7, 1}, 60, -1}, {{-3, 1}, 60, -1}, {{1500, 1}, 60, -1},
    };
    for (const Case& c : cases) {
        const tSampleID* region = engine().findRegionWave(&c.id, c.note);
        EXPECT_EQ(region ? region->sample : -1, c.sample)
            << c.id.category << "/" << c.id.wavetable << " note " << c.note;
    }
}

TEST_F(Voices, VoicesKeepTheRootKeyOfTheirOwnRegionsOfASharedSample) {
    melody(0, 8);
    melody(1, 8);
    engine().getWavetableID(kSharedLow, &chan(0).melody.osc[0].wave);
    engine().getWavetableID(kSharedHigh, &chan(1).melody.osc[0].wave);
    const tSample& sine = sampleList.banks[0].samples[0];
    const tSample before = sine;
    {
        kavoSyncScope hold(syncConfig);
        // One sub-voice, so baseIncrement alone carries the step at the played key.
        config.subVoices = 1;
    }
    play(1, 72);
    // Copied by value so the memcmp below can show that channel 0's note left channel 1's record
    // as it was.
    const tPoly high = voice(1, 0);
    play(0, 72);
    const tPoly& low = voice(0, 0);
    EXPECT_EQ(high.rootKey[0], 72);
    EXPECT_EQ(low.rootKey[0], 60);
    EXPECT_EQ(high.sample[0], &sine);
    EXPECT_EQ(low.sample[0], &sine);
    // A sample at its root key steps one frame per frame of its own rate.
    EXPECT_NEAR(high.baseIncrement[0] * noteFreqTable[72], sine.rate / 44100.0, 1e-6);
    EXPECT_NEAR(low.baseIncrement[0] * noteFreqTable[60], sine.rate / 44100.0, 1e-6);
    EXPECT_EQ(std::memcmp(&voice(1, 0), &high, sizeof high), 0) << "the other channel's voice is untouched";
    EXPECT_EQ(std::memcmp(&sine, &before, sizeof sine), 0) << "and so is the sample";
}

TEST_F(Voices, OscillatorsTakeTheirWaveOrFallSilent) {
    melody(0, 8);
    tMelodyChan& m = chan(0).melody;
    // kKick + 1 is category 1, wavetable 2, a drum wave that does not follow the key.
    engine().getWavetableID(kKick + 1, &m.osc[1].wave); // a drum wave: plays at its root key
    play(0, 60);
    const tPoly& v = voice(0, 0);
    // The key-follow flags are written per oscillator to the channel when the note starts: 1 for
    // the sine, 0 for the drum wave.
    EXPECT_EQ(m.oscKeyFollow[0], 1);
    EXPECT_EQ(m.oscKeyFollow[1], 0);
    EXPECT_EQ(v.increment[0], 1.0f);
    EXPECT_EQ(v.increment[1], 1.0f);
    EXPECT_EQ(v.position[1].index, 1);
    // Without a wave the oscillator plays the silent sample and keeps its key-follow flag.
    m.osc[1].wave = {0, 0};
    play(0, 62);
    const tPoly& silent = voice(0, 1);
    EXPECT_EQ(silent.sample[1], &dummySample);
    EXPECT_EQ(silent.increment[1], 0.0f);
    EXPECT_EQ(m.oscKeyFollow[1], 0);
}

TEST_F(Voices, HighNotesGetTheSubVoicesTheirPitchNeeds) {
    melody(0, 16);
    {
        kavoSyncScope hold(syncConfig);
        config.subVoices = 8;
    }
    // The sine plays 44,000 frames a second at its root key 69; the output runs at 44,100.
    struct Case {
        int key;
        int subVoices;
    };
    // Each octave above root 69 doubles the frames per output frame: 44,000 × 2 / 44,100 ≈ 1.996
    // at key 81 needs 2 sub-voices, 4 at 93 and 8 at 105. Key 117 would need 16 but is capped at
    // the configured 8, leaving about 1.995 frames per step.
    const Case cases[] = {{57, 1}, {69, 1}, {81, 2}, {93, 4}, {105, 8}, {117, 8}};
    int extra = 0;
    for (const Case& c : cases) {
        play(0, c.key);
        const tPoly& v = voice(0, chan(0).voiceCount - 1);
        EXPECT_EQ(v.subVoices, c.subVoices) << c.key;
        // At most one frame per step, unless the configured most does not allow that many steps.
        EXPECT_LE(v.baseIncrement[0] * noteFreqTable[c.key], c.key < 117 ? 1.0f : 2.0f) << c.key;
        extra += c.subVoices - 1;
    }
    EXPECT_EQ(chan(0).subVoiceTotal, extra);
    // The extras are 0 + 0 + 1 + 3 + 7 + 7 = 18, in the high bits above a shown count of 6.
    EXPECT_EQ(lastVoiceCount(), static_cast<uintptr_t>(extra) << 16 | 6);
}

// ---- Reports
// -------------------------------------------------------------------------------------------------

TEST_F(Voices, TheEditorHearsOfVoiceCountsAndKeyLampsInRange) {
    melody(0, 2);
    melody(1, 0);
    drums(2, 8);
    // Channel 3 is never switched on, so a limit alone makes it count nothing.
    chan(3).voiceLimit = 8; // a channel that is off counts nothing
    {
        kavoSyncScope hold(syncConfig);
        config.subVoices = 8;
    }
    for (int key : {20, 21, 93})
        play(0, key);
    play(1, 50);
    play(1, 52);
    play(2, 36);
    // Channel 0: three voices shown as its limit of 2, one at 4 sub-voices; channel 1: the mono
    // voice that glided on to 52; channel 2: one.
    EXPECT_EQ(lastVoiceCount(), uintptr_t{3} << 16 | 4);
    // Record 2 is key 93's voice, so its 3 extra sub-voices leave the report. Channel 0 still
    // shows 2.
    engine().polyDelete(0, 2);
    EXPECT_EQ(lastVoiceCount(), uintptr_t{0} << 16 | 4);
    engine().polyDelete(0, 0);
    engine().polyDelete(1, 0);
    // After both deletes, channel 0 keeps one voice and channel 2 its drum voice: 2.
    EXPECT_EQ(lastVoiceCount(), uintptr_t{0} << 16 | 2);

    instance->clearNotifications();
    for (int key : {0, 20, 21, 108, 109, 127})
        play(0, key);
    for (int key : {20, 108, 109})
        release(0, key);
    // The ids of keys outside 21..108 belong to other events (the modulation wheel, the meters).
    std::vector<tEditorNote> lamps;
    for (const tEditorNote& note : instance->notifications())
        for (int key : {0, 20, 21, 108, 109, 127})
            if (note.index == evKey + key) lamps.push_back(note);
    // Only keys 21 to 108 send lamps. Of the releases, only 108's sends an off.
    EXPECT_EQ(lamps, (std::vector<tEditorNote>{{evKey + 21, bytes(0, 1, 0)},
                                               {evKey + 108, bytes(0, 1, 0)},
                                               {evKey + 108, bytes(0, 0, 0)}}));
    // A drum voice's end turns its pad off.
    instance->clearNotifications();
    engine().polyDelete(2, 0);
    // Deleting the drum voice turns off pad 12 of channel 2.
    EXPECT_EQ(sent(evDrumPad + 12), std::vector<uintptr_t>{bytes(2, 0, 0)});
}

} // namespace
