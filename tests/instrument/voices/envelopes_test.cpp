// The envelope followers along their time laws and curve, and the LFO's wave function and its step
// per sub-block.
#include "dsp/lookupTables.h"
#include "instrument/voices/envelopes.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 16;

// A follower driven as the renderers drive it: one call per sub-block, then the step added sample
// by sample, the level kept at 0 or above.
struct tEnvDriver {
    tEnvADSR params{};
    tEnvFollower follower{};
    long samples = 0;
    float lowest = 0.0f; // the lowest level before the renderer's floor at 0

    void block() {
        double rates[numEnvRates];
        envRates(params, kBlock, kRate, rates);
        envADSRProcess(&params, &follower, rates, kBlock);
        for (int k = 0; k < kBlock; ++k) {
            const float next = follower.level + follower.step;
            lowest = std::min(lowest, next);
            follower.level = std::max(next, 0.0f);
        }
        samples += kBlock;
    }
};

class Envelope : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_F(Envelope, CurveRunsThroughItsTableFromZeroToOne) {
    EXPECT_EQ(curveEnvelopeAt(0.0), 0.0f);
    EXPECT_EQ(curveEnvelopeAt(255.0), 1.0f);
    // Positions outside the scale read its ends instead of leaving the table.
    EXPECT_EQ(curveEnvelopeAt(-40.0), 0.0f);
    EXPECT_EQ(curveEnvelopeAt(1e9), 1.0f);
    EXPECT_EQ(curveEnvelopeAt(std::nan("")), curveEnvelopeAt(std::nan(""))) << "a number, whatever it is";
    for (int k : {1, 17, 128, 200, 254})
        EXPECT_FLOAT_EQ(curveEnvelopeAt(k), curveEnvelope[k + 1]) << k;
    // Between the entries the cubic stays near their straight line.
    for (double x : {10.25, 100.5, 180.75}) {
        const auto k = static_cast<int>(x);
        const float line =
            curveEnvelope[k + 1] + (curveEnvelope[k + 2] - curveEnvelope[k + 1]) * float(x - k);
        EXPECT_NEAR(curveEnvelopeAt(x), line, 1e-4f) << x;
    }
    // A position half way between two entries is read from the even one, whose cubic meets the
    // odd one's there only approximately: the curve reads as the even entry's cubic at +-0.5.
    for (const int k : {2, 3, 100, 101, 253}) {
        const double x = k + 0.5;
        const int even = k % 2 == 0 ? k : k + 1;
        const float t = static_cast<float>(x - even);
        const float* q = curveEnvelope + even;
        EXPECT_EQ(curveEnvelopeAt(x), catmullRom(q[0], q[1], q[2], q[3], t)) << x;
    }
}

// The curve's cubics come from terms formed once per entry: at every entry and on both sides of
// it, a read gives the bits of the cubic formed from the four entries at the read.
TEST_F(Envelope, CurveReadsMatchTheCubicOfItsEntriesToTheBit) {
    for (int k = 0; k <= 255; ++k)
        for (const double d : {-0.4375, -0.125, 0.0, 0.1, 0.3, 0.49}) {
            const double x = k + d;
            if (x < 0.0 || x > 255.0) continue;
            const float* q = curveEnvelope + k;
            ASSERT_EQ(std::bit_cast<uint32_t>(curveEnvelopeAt(x)),
                      std::bit_cast<uint32_t>(catmullRom(q[0], q[1], q[2], q[3], static_cast<float>(d))))
                << x;
        }
}

TEST_F(Envelope, EachSegmentTakesTheTimeOfItsLaw) {
    enum Segment { attack, decay, release };
    struct Case {
        Segment segment;
        float p;
        double seconds; // the whole 0..255 travel of the law at this p
    };
    const Case cases[] = {
        {attack, 0.2f, 0.08},  {attack, 0.5f, 1.25},     {attack, 1.0f, 10.0},
        {decay, 0.0f, 0.01},   {decay, 0.5f, 3.75875},   {decay, 1.0f, 30.0},
        {release, 0.0f, 0.01}, {release, 0.3f, 0.54973}, {release, 1.0f, 20.0},
    };
    for (const Case& c : cases) {
        tEnvDriver env;
        env.params = {c.p, c.p, 0.25f, c.p};
        long elapsed = 0;
        if (c.segment == attack) {
            env.follower = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
            while (env.follower.state == envAttack && env.samples < 2'000'000)
                env.block();
            elapsed = env.samples - kBlock; // the last call already began the decay
            EXPECT_FLOAT_EQ(env.follower.level - env.follower.step * kBlock, 1.0f) << "the top is full level";
        } else if (c.segment == decay) {
            env.follower = {envDecay, 255.0, 1.0f, 0.0f, 0.0f};
            while (env.follower.state == envDecay && env.samples < 2'000'000)
                env.block();
            elapsed = env.samples - kBlock;
            EXPECT_NEAR(env.follower.level, 0.25f, 1e-6f) << "the decay ends at the sustain level";
        } else {
            env.follower = {envRelease, 255.0, 0.5f, 0.0f, 0.5f};
            while (env.follower.position > 0.0 && env.samples < 2'000'000)
                env.block();
            elapsed = env.samples;
            EXPECT_NEAR(env.follower.level, 0.0f, 1e-6f) << "the release ends at 0";
            EXPECT_GE(env.lowest, -1e-6f) << "and never falls below it";
        }
        // A sub-block ends a segment once its position has covered the scale: 255 of the 256 units
        // the law counts per travel.
        const double expected = c.seconds * kRate * 255.0 / 256.0;
        EXPECT_NEAR(static_cast<double>(elapsed), expected, kBlock + expected * 1e-6)
            << "segment " << c.segment << " p " << c.p;
    }
}

TEST_F(Envelope, AnInstantAttackDecaysFromFullLevelInTheFirstSubBlock) {
    tEnvDriver env;
    env.params = {0.0f, 0.5f, 0.3f, 0.5f};
    env.follower = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
    env.block();
    EXPECT_EQ(env.follower.state, envDecay);
    EXPECT_LT(env.follower.step, 0.0f);
    EXPECT_LT(env.follower.level, 1.0f);
    EXPECT_GT(env.follower.level, 0.99f);
}

TEST_F(Envelope, SustainHoldsAndFollowsItsParameterWithinOneSubBlock) {
    tEnvDriver env;
    env.params = {0.0f, 0.1f, 1.0f, 0.5f};
    env.follower = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
    // Sustain 1: the decay does not move the level.
    while (env.follower.state != envSustain)
        env.block();
    EXPECT_EQ(env.follower.level, 1.0f);
    for (float sustain : {0.6f, 0.2f, 0.9f}) {
        env.params.sustain = sustain;
        env.block();
        EXPECT_NEAR(env.follower.level, sustain, 1e-6f);
    }
}

TEST_F(Envelope, ReleaseFollowsTheCurveScaledByItsStartLevel) {
    tEnvDriver env;
    env.params = {0.0f, 0.0f, 0.0f, 0.4f};
    env.follower = {envRelease, 255.0, 0.5f, 0.0f, 0.5f};
    while (env.follower.position > 0.0) {
        env.block();
        ASSERT_NEAR(env.follower.level, 0.5f * curveEnvelopeAt(env.follower.position), 2e-6f)
            << env.follower.position;
    }
    // Stepping on at position 0 keeps the level where it ended.
    env.block();
    EXPECT_EQ(env.follower.step, 0.0f);
}

TEST_F(Envelope, IdleAndHoldStatesLeaveTheFollowerAlone) {
    for (int32_t state : {envIdle, envHold, 7}) {
        tEnvDriver env;
        env.params = {0.5f, 0.5f, 0.5f, 0.5f};
        env.follower = {state, 100.0, 0.7f, 0.125f, 0.3f};
        const tEnvFollower before = env.follower;
        double rates[numEnvRates] = {10.0, 10.0, 10.0};
        envADSRProcess(&env.params, &env.follower, rates, kBlock);
        EXPECT_EQ(env.follower.state, before.state);
        EXPECT_EQ(env.follower.position, before.position);
        EXPECT_EQ(env.follower.level, before.level);
        EXPECT_EQ(env.follower.step, before.step);
    }
}

// ---- LFO ------------------------------------------------------------------------------------------------

class LFO : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine().randomSource.seed(1234);
        // The test plays at a known rate.
        engine().setSampleRate(static_cast<float>(kRate));
        for (int ch : {0, 1}) {
            tMelodyChan& m = live(ch).melody;
            m.lfoLevel = 1.0f;
            engine().stateCurrent.chan[ch].melody.lfoLevel = 1.0f;
            m.lfoDelayPos = 1.0; // no delay
            m.lfoRateFade = m.lfoDepthFade = 1.0;
        }
    }
    tChanState& live(int ch) { return engine().stateLive.chan[ch]; }
    float position(int wave, int32_t phase, float fraction, int ch = 0) {
        tLFO record{wave, phase, fraction};
        return engine().lfoGetPosition(ch, &record);
    }
    // The host's tempo and song position for the next block.
    void hostTime(double bpm, double ppq) {
        VstTimeInfo time{};
        time.tempo = bpm;
        time.ppqPos = ppq;
        time.sampleRate = kRate;
        time.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
        instance->host.setTimeInfo(time);
        engine().makeTimeInfo();
    }
};

TEST_F(LFO, WavesAtTheirTurningPoints) {
    // The sine is read between the entries of one 255-step period.
    const auto sine = [](int p, double f) {
        const double a = std::sin(2.0 * std::numbers::pi * p / 255.0);
        const double b = std::sin(2.0 * std::numbers::pi * (p + 1) / 255.0);
        return static_cast<float>(a + (b - a) * f);
    };
    struct Case {
        int wave;
        int32_t phase;
        float fraction;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f},
        {0, 63, 0.75f, sine(63, 0.75)}, // the top, a quarter period in
        {1, 63, 0.75f, -sine(63, 0.75)},
        {0, 191, 0.25f, sine(191, 0.25)},
        {0, 127, 0.5f, sine(127, 0.5)},
        {0, 255, 0.5f, 0.0f}, // the last step repeats the first: both are 0
        {2, 0, 0.0f, 0.0f},
        {2, 63, 0.5f, 4.0f * 63.5f / 255.0f},
        {2, 64, 0.0f, 2.0f - 4.0f * 64.0f / 255.0f},
        {2, 128, 0.0f, 2.0f - 4.0f * 128.0f / 255.0f},
        {2, 191, 0.5f, -1.0f}, // 2 - 766/255 lies just below -1
        {2, 192, 0.0f, 4.0f * 192.0f / 255.0f - 4.0f},
        {3, 64, 0.0f, 4.0f * 64.0f / 255.0f - 2.0f},
        {4, 0, 0.0f, -1.0f},
        {4, 127, 0.5f, 0.0f},
        {4, 255, 0.5f, 1.0f}, // 511/255 - 1 lies just above 1
        {5, 64, 0.0f, 1.0f - 128.0f / 255.0f},
        {6, 127, 0.9f, 1.0f},
        {6, 128, 0.0f, -1.0f},
        {7, 127, 0.9f, -1.0f},
        {7, 255, 0.0f, 1.0f},
        {10, 64, 0.0f, 0.0f},
        {-1, 64, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(position(c.wave, c.phase, c.fraction), c.expected, 1e-5f)
            << "wave " << c.wave << " at " << c.phase << " + " << c.fraction;
}

TEST_F(LFO, PhaseAndFractionAreNormalised) {
    struct Case {
        int32_t phase;
        float fraction;
        int32_t wantPhase;
        float wantFraction;
    };
    const Case cases[] = {
        {64, 0.5f, 64, 0.5f},          {250, 7.25f, 1, 0.25f}, {255, 1.0f, 0, 0.0f},
        {0, 256.5f, 0, 0.5f},          {300, 0.0f, 44, 0.0f},  {128, 3.0f * 256 + 2.75f, 130, 0.75f},
        {10, std::nanf(""), 10, 0.0f},
    };
    for (const Case& c : cases) {
        tLFO record{4, c.phase, c.fraction};
        const float value = engine().lfoGetPosition(0, &record);
        EXPECT_EQ(record.phase, c.wantPhase) << c.phase << " + " << c.fraction;
        EXPECT_FLOAT_EQ(record.fraction, c.wantFraction) << c.phase << " + " << c.fraction;
        EXPECT_FLOAT_EQ(value, 2.0f * (c.wantPhase + c.wantFraction) / 255.0f - 1.0f);
    }
}

TEST_F(LFO, RandomHoldChangesOncePerCycleAndGlideDriftsSlowly) {
    struct Case {
        int wave;
        float maxChange; // per cycle
    };
    for (const Case c : {Case{9, 2.0f}, Case{8, 0.005f}}) {
        tChanState& ch = live(0);
        ch.melody.lfoWave = c.wave;
        ch.melody.lfoRate = 0.5f;
        ch.melody.lfoPhase = 0;
        ch.melody.lfoFraction = 0.0f;
        ch.lfoRandomValue = 0.0f;
        int cycles = 0;
        int changes = 0;
        float value = engine().lfoProcess(0, kBlock).end;
        for (int block = 0; block < 6000; ++block) {
            const int32_t before = ch.melody.lfoPhase;
            const float next = engine().lfoProcess(0, kBlock).end;
            cycles += ch.melody.lfoPhase < before;
            if (next != value) {
                ++changes;
                EXPECT_LE(std::fabs(next - value), c.maxChange + 1e-6f);
                EXPECT_LT(ch.melody.lfoPhase, before) << "changes only where a cycle begins";
            }
            EXPECT_GE(next, -1.0f);
            EXPECT_LE(next, 1.0f);
            value = next;
        }
        // A glide step may draw 0; a hold draw repeats a value hardly ever.
        if (c.wave == 9)
            EXPECT_EQ(changes, cycles);
        else
            EXPECT_GE(changes, cycles * 8 / 10);
        EXPECT_GT(cycles, 10) << c.wave;
    }
}

TEST_F(LFO, RandomGlideRunsEightTimesAsFast) {
    const auto cyclesIn = [&](int wave) {
        tMelodyChan& m = live(0).melody;
        m.lfoWave = wave;
        m.lfoRate = 0.3f;
        m.lfoPhase = 0;
        m.lfoFraction = 0.0f;
        double cycles = 0.0;
        for (int block = 0; block < 3000; ++block) {
            const double before = m.lfoPhase + m.lfoFraction;
            engine().lfoProcess(0, kBlock);
            const double after = m.lfoPhase + m.lfoFraction;
            cycles += (after < before ? after + 256.0 - before : after - before) / 256.0;
        }
        return cycles;
    };
    const double sine = cyclesIn(0);
    // (0.3^3 x 49.99 + 0.01) Hz over one second of sub-blocks.
    EXPECT_NEAR(sine, (0.027 * 49.99 + 0.01) * 3000 * kBlock / kRate, 1e-3);
    EXPECT_NEAR(cyclesIn(8) / sine, 8.0, 1e-3);
}

TEST_F(LFO, SyncedWithoutKeySyncTwoChannelsAtOnePositionShareThePhase) {
    for (int ch : {0, 1}) {
        tMelodyChan& m = live(ch).melody;
        m.lfoBPMSync = true;
        m.lfoKeySync = false;
        m.lfoRate = 15.0f / 26.0f; // one beat per cycle
        m.lfoWave = 4;
    }
    live(1).melody.lfoPhase = 200; // wherever it was before
    for (double ppq : {0.0, 0.25, 3.5, 17.125}) {
        hostTime(120.0, ppq);
        const float first = engine().lfoProcess(0, kBlock).end;
        const float second = engine().lfoProcess(1, kBlock).end;
        EXPECT_EQ(first, second) << ppq;
        EXPECT_EQ(live(0).melody.lfoPhase, live(1).melody.lfoPhase) << ppq;
        // The sub-block then moves on by 16 samples of a 24,000-sample cycle.
        const double x = ppq - std::floor(ppq) + kBlock / 24000.0;
        EXPECT_NEAR(live(0).melody.lfoPhase + live(0).melody.lfoFraction, 256.0 * x, 1e-3) << ppq;
    }
}

TEST_F(LFO, DelayOfOneKeepsTheOutputSilentForTenSecondsThenFadesIn) {
    tChanState& ch = live(0);
    ch.melody.lfoWave = 6; // full level from the first sample
    ch.melody.lfoRate = 0.5f;
    ch.melody.lfoDelayTime = 1.0f;
    ch.melody.lfoAttackTime = 0.5f; // 1.25 s
    ch.melody.lfoDelayPos = ch.melody.lfoRateFade = ch.melody.lfoDepthFade = 0.0;
    const int blocksIn10s = static_cast<int>(10.0 * kRate / kBlock);
    for (int block = 0; block < blocksIn10s; ++block) {
        const tLFOOutput out = engine().lfoProcess(0, kBlock);
        ASSERT_EQ(ch.lfoOut[1], 0.0f) << block;
        ASSERT_EQ(out.end, 0.0f) << block;
    }
    EXPECT_EQ(ch.melody.lfoPhase, 0) << "no speed while delayed";
    float depth = 0.0f;
    for (int block = 0; block < static_cast<int>(1.5 * kRate / kBlock); ++block) {
        engine().lfoProcess(0, kBlock);
        depth = std::max(depth, std::fabs(ch.lfoOut[1]));
    }
    EXPECT_NEAR(depth, 1.0f, 1e-6f);
    EXPECT_EQ(ch.melody.lfoDepthFade, 1.0);
}

// Channels at rest owe their LFO steps and settle them together, in vector lanes: each must end
// where the full step of every sub-block puts its twin, to the bit, whatever the number of
// channels, their rates and their counts of steps, and also from a phase outside its cycle, which
// the lanes leave to the scalar form.
TEST_F(LFO, ChannelsAtRestSettleWhereTheirFullStepsLead) {
    constexpr int resting = 7; // two groups of lanes, the second one short
    constexpr int twin = 8;
    for (int ch = 0; ch < resting; ++ch)
        for (int c : {ch, ch + twin}) {
            tMelodyChan& m = live(c).melody;
            m.lfoWave = ch % 8;
            m.lfoRate = 0.15f * static_cast<float>(ch + 1);
            m.lfoLevel = 1.0f;
            engine().stateCurrent.chan[c].melody.lfoLevel = 1.0f;
            m.lfoDelayPos = 1.0;
            m.lfoRateFade = m.lfoDepthFade = 1.0;
            m.lfoPhase = ch == 3 ? 300 : 37 * ch;
            m.lfoFraction = 0.125f * static_cast<float>(ch);
        }
    for (int round = 0; round < 2; ++round) {
        for (int ch = 0; ch < resting; ++ch)
            for (int k = 0; k < 3 + 5 * ch + round; ++k) {
                engine().lfoAdvance(ch, kBlock);
                engine().lfoProcess(ch + twin, kBlock);
            }
        engine().lfoSettle();
        for (int ch = 0; ch < resting; ++ch) {
            const tChanState& rested = live(ch);
            const tChanState& full = live(ch + twin);
            EXPECT_EQ(rested.melody.lfoPhase, full.melody.lfoPhase) << ch;
            EXPECT_EQ(std::bit_cast<uint32_t>(rested.melody.lfoFraction),
                      std::bit_cast<uint32_t>(full.melody.lfoFraction))
                << ch;
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(std::bit_cast<uint32_t>(rested.lfoOut[k]), std::bit_cast<uint32_t>(full.lfoOut[k]))
                    << ch << " output " << k;
        }
    }
}

TEST_F(LFO, DepthMovesTowardTheLiveLevelAtTheSlewRate) {
    tChanState& ch = live(0);
    ch.melody.lfoWave = 6; // +1 in the first half of the cycle
    ch.melody.lfoRate = 0.0f;
    engine().stateCurrent.chan[0].melody.lfoLevel = 0.5f;
    ch.melody.lfoLevel = 1.0f;
    const tLFOOutput out = engine().lfoProcess(0, kBlock);
    const float m1 = 0.5f + 0.0003f * kBlock;
    EXPECT_FLOAT_EQ(out.start, 0.25f);
    EXPECT_FLOAT_EQ(out.end, m1 * m1);
    EXPECT_FLOAT_EQ(ch.lfoOut[0], 1.0f);
    EXPECT_FLOAT_EQ(ch.lfoOut[1], m1 * m1);
}

} // namespace
