/*
 * Tests the small helpers the effect kinds share. These are the per-sample and per-call slews
 * toward a target, the fallback used when a target is unset, and the coefficient ramp of the
 * low-pass section with its response and cutoff law. It also covers the 256-step LFO table reader
 * with its wrapping phase, tempo-synced LFO steps and re-phasing from the song position, and the
 * display texts, squaring of level parameters and bound on text length.
 */
#include "tests/effects/effectFramework.h"

#include "effects/efxHelpers.h"
#include "tests/support/audioProbe.h"

#include <cmath>
#include <cstring>

namespace {

// From 0.5 to 1.0 takes about 1667 samples, which is 0.5 divided by a per-sample slew of about
// 0.0003. A gap of 0.0001, smaller than one step, closes in a single sample. Equal start and
// target take no steps at all.
TEST_F(EffectFramework, PerSampleSlewNeverOvershootsNorJumps) {
    const struct {
        float from, to;
        int samplesToArrive;
    } cases[] = {{0.5f, 1.0f, 1667}, {0.5f, 0.0f, 1667}, {0.2f, 0.2001f, 1}, {0.3f, 0.3f, 0}};
    for (const auto& c : cases) {
        float v = c.from;
        int steps = 0;
        // The 10,000-step cap ends the loop if the value stops moving, so the `EXPECT_EQ` below
        // then fails instead of the test hanging.
        while (v != c.to && steps < 10000) {
            const float next = slewPerSample(v, c.to);
            // Each step may be at most one slew amount, with a 0.01% allowance for float rounding.
            ASSERT_LE(std::fabs(next - v), kSlewPerSample * 1.0001f);
            // Never passes the target, so the value lands on it exactly instead of oscillating
            // around it.
            ASSERT_TRUE(c.to > c.from ? next <= c.to : next >= c.to);
            v = next;
            ++steps;
        }
        EXPECT_EQ(v, c.to);
        EXPECT_NEAR(steps, c.samplesToArrive, 1) << c.from << " -> " << c.to;
    }
    // A target that was never set (or is not a number) holds the value where it is.
    EXPECT_EQ(slewPerSample(0.5f, -1.0f), 0.5f);
    // A NaN target likewise holds the value in the per-call slew.
    EXPECT_EQ(slewPerCall(0.5f, NAN), 0.5f);
    // Far from the target, one call moves by exactly one per-call slew amount.
    EXPECT_EQ(slewPerCall(0.5f, 1.0f), 0.5f + kSlewPerCall);
}

// -1, NaN and infinity all count as unset and give the fallback. 0 is a real target and is
// returned as given.
TEST_F(EffectFramework, UnsetTargetsGiveTheFallback) {
    const struct {
        float target;
        float expected;
    } cases[] = {{-1.0f, 0.25f}, {NAN, 0.25f}, {INFINITY, 0.25f}, {0.0f, 0.0f}, {0.7f, 0.7f}};
    for (const auto& c : cases)
        EXPECT_EQ(targetOr(c.target, 0.25f), c.expected) << c.target;
}

// For each ramp length from 1 to 16, the ramp's last point must equal the end coefficients bit for
// bit, with no drift from accumulated steps. Its first point must sit one `count`-th of the way
// from the start coefficients.
TEST_F(EffectFramework, PerCallRampEndsExactlyOnTheEndCoefficients) {
    // Small steps (one per-call slew) and large jumps, where rounding would show most.
    const float pairs[][2] = {
        {0.3f, 0.3f + kSlewPerCall}, {0.77f, 0.77f - kSlewPerCall}, {0.1f, 0.9f}, {0.95f, 0.2f}};
    for (const auto& [v, w] : pairs) {
        // Both ends use the same Q of 1.4142 and a rate of 44.1 kHz; only the cutoff differs.
        const tLowPassCoefs from = lowPassCoefs(cutoffHz(v), 1.4142f, 44100.0f);
        const tLowPassCoefs to = lowPassCoefs(cutoffHz(w), 1.4142f, 44100.0f);
        for (int count = 1; count <= 16; ++count) {
            tLowPassRamp ramp;
            ramp.begin(from, to, count);
            const tLowPassCoefs last = ramp.at(count);
            ASSERT_EQ(last.a0, to.a0) << v << " in " << count;
            ASSERT_EQ(last.a1, to.a1) << v << " in " << count;
            ASSERT_EQ(last.a2, to.a2) << v << " in " << count;
            const tLowPassCoefs first = ramp.at(1);
            EXPECT_NEAR(first.a1, from.a1 + (to.a1 - from.a1) / count, 1e-6f) << v << " in " << count;
        }
    }
}

// A section at 1 kHz and 44.1 kHz is about -3 dB at 1 kHz and about -24 dB two octaves up, which
// is 12 dB per octave. At 50 Hz it passes unchanged within 0.05 dB.
TEST_F(EffectFramework, TwelveDecibelSectionRollsOffFromItsFrequency) {
    const float fs = 44100.0f;
    const float f = 1000.0f;
    const tLowPassCoefs coefs = lowPassCoefs(f, 1.4142f, fs);
    // Each channel keeps its own filter state, so the left and right signals do not mix.
    tLowPassState left, right;
    const tStereoProcess section = [&](float* l, float* r, int n) {
        for (int k = 0; k < n; ++k) {
            l[k] = left.run(coefs, l[k]);
            r[k] = right.run(coefs, r[k]);
        }
    };
    EXPECT_NEAR(gainToDb(sineGain(section, f, fs).left), -3.0, 0.3);
    EXPECT_NEAR(gainToDb(sineGain(section, 4 * f, fs).right), -24.0, 1.0);
    EXPECT_NEAR(gainToDb(sineGain(section, 50.0, fs).left), 0.0, 0.05);
}

TEST_F(EffectFramework, CutoffLawAndItsLimitAtLowSampleRates) {
    EXPECT_NEAR(cutoffHz(0.0f), 20.0f, 1e-4f);
    // The law spans 20 Hz at 0 to 20 kHz at 1.
    EXPECT_NEAR(cutoffHz(1.0f), 20000.0f, 0.05f);
    // At 32 kHz the top of the law lies above the Nyquist frequency: the section runs at
    // 0.46 x 32,000 = 14,720 Hz and stays stable.
    const tLowPassCoefs top = lowPassCoefs(cutoffHz(1.0f), 1.4142f, 32000.0f);
    // `top` received 20 kHz, yet its coefficients equal those computed directly at 14,720 Hz. The
    // limit is therefore applied inside `lowPassCoefs`, not in `cutoffHz`.
    const tLowPassCoefs limit = lowPassCoefs(14720.0f, 1.4142f, 32000.0f);
    EXPECT_EQ(top.a0, limit.a0);
    EXPECT_EQ(top.a1, limit.a1);
    EXPECT_EQ(top.a2, limit.a2);
    tLowPassState left, right;
    const tStereoProcess section = [&](float* l, float* r, int n) {
        for (int k = 0; k < n; ++k) {
            l[k] = left.run(top, l[k]);
            r[k] = right.run(top, r[k]);
        }
    };
    // An impulse response below 1e-6 from sample 3000 on shows that the limited section decays
    // instead of ringing or growing.
    const tStereoSignal ir = impulseResponse(section, 4000);
    for (int k = 3000; k < 4000; ++k)
        ASSERT_LT(std::fabs(ir.left[k]), 1e-6f) << k;
    EXPECT_NEAR(gainToDb(sineGain(section, 14720.0, 32000.0).left), -3.0, 0.5);
}

// The case table gives the step and fraction before a read, the value expected from interpolating
// between two table entries, and the step after the read.
TEST_F(EffectFramework, LfoReaderInterpolatesAndWraps) {
    const float* sine = lfoSineWave + 1; // step p at entry 1 + p
    const struct {
        int step;
        float fraction;
        int expectedStep;
        float expectedValue;
    } cases[] = {
        {10, 0.25f, 10, sine[10] + (sine[11] - sine[10]) * 0.25f},
        {10, 2.5f, 12, sine[12] + (sine[13] - sine[12]) * 0.5f},
        {255, 0.5f, 255, sine[255] + (0.0f - sine[255]) * 0.5f}, // step 256 is step 0
        {254, 3.0f, 1, sine[1]},                                 // past 255
        {-2, 0.0f, 254, sine[254]},                              // negative sum wraps upward
        {0, -1.5f, 254, sine[254] + (sine[255] - sine[254]) * 0.5f},
        {3, 600.25f, 91, sine[91] + (sine[92] - sine[91]) * 0.25f}, // more than a whole cycle
    };
    for (const auto& c : cases) {
        tEfxPhase phase{c.step, c.fraction};
        // `readLFO` folds the whole part of the fraction into the step modulo 256 and interpolates
        // at the remaining fraction. It then adds the increment, 0.75 here, to the fraction
        // without normalising it. For example, step 3 plus fraction 600.25 gives step 603 - 512 =
        // 91 and fraction 0.25.
        EXPECT_NEAR(readLFO(phase, 0.75f), c.expectedValue, 1e-6f) << c.step << " + " << c.fraction;
        EXPECT_EQ(phase.step, c.expectedStep) << c.step << " + " << c.fraction;
        // The fraction is left as its fractional part plus the increment, so it can exceed 1 until
        // the next read.
        EXPECT_NEAR(phase.fraction, c.fraction - std::floor(c.fraction) + 0.75f, 1e-6f);
    }
}

TEST_F(EffectFramework, SyncedStepAndRePhasingAgreeWithTheSongPosition) {
    // Running an LFO from a re-phased start for a while lands where re-phasing at the later
    // position puts it.
    const struct {
        double bpm;
        double beats;
        float fs;
        double startPPQ;
    } cases[] = {{120.0, 1.0, 48000.0f, 0.0}, {90.0, 1.5, 44100.0f, 3.3}, {140.0, 1.0 / 12, 96000.0f, 17.01}};
    for (const auto& c : cases) {
        const int samples = 5000;
        // `syncedStep` is the per-sample increment for one LFO cycle lasting `beats` beats.
        // Running it sample by sample must reach the same phase as re-phasing directly at the
        // later position.
        const float step = syncedStep(c.bpm, c.beats, c.fs);
        tEfxPhase running;
        phaseFromPosition(c.startPPQ, c.beats, running);
        for (int n = 0; n < samples; ++n)
            readLFO(running, step);
        readLFO(running, 0.0f); // normalise step and fraction
        tEfxPhase expected;
        // The song position advances by samples × bpm / 60 / fs quarter notes, the same formula
        // the insert driver uses.
        phaseFromPosition(c.startPPQ + samples * c.bpm / 60.0 / c.fs, c.beats, expected);
        const double a = running.step + running.fraction;
        const double b = expected.step + expected.fraction;
        // The remainder by 256 measures distance around the cycle, so phases on either side of the
        // wrap point count as close.
        const double distance = std::fabs(std::remainder(a - b, 256.0));
        EXPECT_LT(distance, 0.05) << c.bpm << " bpm, " << c.beats << " beats";
    }
    tEfxPhase phase;
    // Whole cycles are dropped; 0.625 × 256 = 160 exactly, which is why the fraction is zero.
    phaseFromPosition(10.5, 4.0, phase); // 2.625 cycles: step 160
    EXPECT_EQ(phase.step, 160);
    EXPECT_EQ(phase.fraction, 0.0f);
}

// Percent shows one decimal. Level shows 20·log10 of the value with two decimals, so 0.5 gives
// -6.02 dB. Zero and negative values show "-oo".
TEST_F(EffectFramework, DisplayTextsAndLevelSquaring) {
    const struct {
        const char* what;
        void (*write)(char*, float);
        float value;
        const char* expected;
    } cases[] = {
        {"percent", percentText, 0.5f, "50.0 %"}, {"percent", percentText, 1.0f, "100.0 %"},
        {"level", levelText, 0.5f, "-6.02 dB"},   {"level", levelText, 1.0f, "0.00 dB"},
        {"level", levelText, 0.0f, "-oo"},        {"level", levelText, -0.1f, "-oo"},
    };
    for (const auto& c : cases) {
        char text[kEfxTextSize] = "";
        c.write(text, c.value);
        EXPECT_STREQ(text, c.expected) << c.what << " " << c.value;
    }

    // A LEVEL-type parameter is applied squared; the others as given.
    float target[3] = {-1.0f, -1.0f, -1.0f};
    const float values[3] = {0.3f, 0.8f, 0.5f};
    // Mask bit 2 marks parameter 2 as a level, so 0.5 is stored as 0.25. The return value has one
    // bit per target that changed: all three on the first call, and only parameter 1 after it
    // moves from 0.8 to 0.9.
    EXPECT_EQ(storeTargets(target, values, 1u << 2), 0b111u);
    EXPECT_EQ(target[0], 0.3f);
    EXPECT_EQ(target[1], 0.8f);
    EXPECT_EQ(target[2], 0.25f);
    const float moved[3] = {0.3f, 0.9f, 0.5f};
    EXPECT_EQ(storeTargets(target, moved, 1u << 2), 0b010u);
}

// The '#' fill makes any byte written past the bound visible.
TEST_F(EffectFramework, DisplayTextsNeverPassTheirBound) {
    char text[64];
    std::memset(text, '#', sizeof text);
    efxText(text, "%s", "a text that is much longer than any display field");
    // The text is cut to `kEfxTextSize - 1` characters plus the terminator, and nothing from byte
    // `kEfxTextSize` on is written.
    EXPECT_EQ(std::strlen(text), size_t(kEfxTextSize - 1));
    for (size_t k = kEfxTextSize; k < sizeof text; ++k)
        ASSERT_EQ(text[k], '#') << k;
}

} // namespace
