/*
 * Measures the filter and equaliser insert kinds through `tInsertDriver`. The driver hands over
 * the rate, tempo, song position and three values before each call of at most 16 samples, then
 * processes. Each measurement builds a fresh effect with `makeEffect`, which replaces the slot's
 * previous effect, so no filter state carries over. The file covers magnitude responses and
 * resonance of the morphing filters, exact halving at the centre MIX setting, equaliser band
 * gains, the per-call slew of some parameters, and the display texts of the filter, compressor and
 * drive kinds.
 */
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"

#include "effects/filters.h"
#include "effects/ifxType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The CUT value whose cutoff is 1 kHz.
const float kCut1k = static_cast<float>(std::log2(1000.0 - 19.0) / 14.286341);

// MIX 0 gives the low-pass output and MIX 1 its complement. About -24.5 dB two octaves up for the
// 12 dB kind, against about -49 dB for the 24 dB kind, shows the doubled slope. At 32 kHz, CUT 1
// lands on the 14,720 Hz limit.
TEST_F(EffectFramework, MorphingFilterResponses) {
    const struct {
        const char* what;
        int type;
        float cut, res, mix, sampleRate;
        double hz, db, tolerance;
    } cases[] = {
        {"12 dB low-pass at its cutoff", ifxSFilter12, kCut1k, 0.0f, 0.0f, 44100.0f, 1000.0, -3.0, 0.3},
        {"12 dB low-pass two octaves up", ifxSFilter12, kCut1k, 0.0f, 0.0f, 44100.0f, 4000.0, -24.5, 1.0},
        {"12 dB complement, 6 dB per octave", ifxSFilter12, kCut1k, 0.0f, 1.0f, 44100.0f, 100.0, -17.0, 1.0},
        {"24 dB low-pass at its cutoff", ifxSFilter24, kCut1k, 0.0f, 0.0f, 44100.0f, 1000.0, -3.0, 0.3},
        {"24 dB low-pass two octaves up", ifxSFilter24, kCut1k, 0.0f, 0.0f, 44100.0f, 4000.0, -49.0, 1.5},
        {"top cutoff limited to 0.46 fs", ifxSFilter12, 1.0f, 0.0f, 0.0f, 32000.0f, 14720.0, -3.0, 0.3},
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), c.cut, c.res, c.mix);
        // The driver hands the rate over before every call, so the effect runs at the case's rate
        // from the start.
        drive.sampleRate = c.sampleRate;
        const tStereoGain gain = sineGain(drive.process(), c.hz, c.sampleRate);
        EXPECT_NEAR(gainToDb(gain.left), c.db, c.tolerance) << c.what;
        EXPECT_NEAR(gainToDb(gain.right), c.db, c.tolerance) << c.what;
    }
}

// With RES at 1, the 900–1100 Hz sweep in 10 Hz steps must peak at about +16 dB within 30 Hz of
// the 1 kHz cutoff. Each frequency gets a new effect.
TEST_F(EffectFramework, FullResonancePeaksAtTheCutoff) {
    double peakDb = -100.0;
    double peakHz = 0.0;
    for (double hz = 900.0; hz <= 1100.0; hz += 10.0) {
        tInsertDriver drive(makeEffect(ifxSFilter12), kCut1k, 1.0f, 0.0f);
        const double db = gainToDb(sineGain(drive.process(), hz, 44100.0).left);
        if (db > peakDb) {
            peakDb = db;
            peakHz = hz;
        }
    }
    EXPECT_NEAR(peakDb, 16.1, 0.5);
    EXPECT_NEAR(peakHz, 1000.0, 30.0);
}

TEST_F(EffectFramework, HalfMixGivesHalfTheInputAtAnyCutoff) {
    // CUT and RES still sweep while the samples are compared.
    for (int type : {ifxSFilter12, ifxSFilter24}) {
        for (double hz : {100.0, 1000.0, 10000.0}) {
            // MIX starts at its default 0.5 and its target is 0.5 too, so it is centred from the
            // first sample. The output must be half the input within 1e-6 at every frequency, for
            // both kinds.
            tInsertDriver drive(makeEffect(type), 0.9f, 0.7f, 0.5f);
            const std::vector<float> input = sineSignal(hz, 44100.0, 4000);
            const tStereoSignal out = render(drive.process(), input);
            for (size_t n = 0; n < input.size(); ++n) {
                ASSERT_NEAR(out.left[n], 0.5f * input[n], 1e-6f)
                    << type << " at " << hz << " Hz, sample " << n;
                ASSERT_NEAR(out.right[n], 0.5f * input[n], 1e-6f)
                    << type << " at " << hz << " Hz, sample " << n;
            }
        }
    }
}

TEST_F(EffectFramework, EqualiserBands) {
    // The 80 Hz and 12 kHz sections resonate slightly, which moves the gains away from the bare
    // band gains 0.249 and 4.02.
    const struct {
        float low, mid, high, sampleRate;
        double hz, gain, tolerance;
    } cases[] = {
        {0.0f, 0.5f, 0.5f, 44100.0f, 20.0, 0.280, 0.01},
        {0.0f, 0.5f, 0.5f, 44100.0f, 1000.0, 1.015, 0.01},
        {0.5f, 0.5f, 1.0f, 48000.0f, 18000.0, 4.57, 0.05},
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(ifx3BandEQ), c.low, c.mid, c.high);
        drive.sampleRate = c.sampleRate;
        const tStereoGain gain = sineGain(drive.process(), c.hz, c.sampleRate);
        // These tolerances are on linear gain, not dB.
        EXPECT_NEAR(gain.left, c.gain, c.tolerance) << c.hz << " Hz";
        EXPECT_NEAR(gain.right, c.gain, c.tolerance) << c.hz << " Hz";
    }
}

TEST_F(EffectFramework, EqualiserInTheMiddleScalesByOnePointZeroOne) {
    // The gain law gives 1.01 at the middle position; stored patches sound with it, so it stays.
    for (double hz : {20.0, 1000.0, 15000.0}) {
        // All three bands centred multiply every frequency by the same 1.01, with no
        // frequency-dependent ripple above 1e-6.
        tInsertDriver drive(makeEffect(ifx3BandEQ), 0.5f, 0.5f, 0.5f);
        const std::vector<float> input = sineSignal(hz, 44100.0, 4000);
        const tStereoSignal out = render(drive.process(), input);
        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_NEAR(out.left[n], 1.01f * input[n], 1e-6f) << hz << " Hz, sample " << n;
    }
}

TEST_F(EffectFramework, PerCallParametersMoveOneStepPerCallEvenWithoutSamples) {
    // From the start value 0.5 a target of 1 takes 0.5 / 0.0048 calls, rounded up.
    const struct {
        int type;
        int param;
    } cases[] = {{ifxSFilter12, 0}, {ifxSFilter12, 1}, {ifxSFilter24, 0}, {9, 1}, {11, 1}};
    for (const auto& c : cases) {
        CIFX& fx = makeEffect(c.type);
        tInsertDriver drive(fx);
        drive.values[c.param] = 1.0f;
        // 0.5 / 0.0048 ≈ 104.2, so 104 calls leave the value short of 1 and the 105th lands on it
        // exactly. Calls with zero samples still advance the slew.
        for (int call = 0; call < 104; ++call)
            drive(nullptr, nullptr, 0);
        EXPECT_LT(fx.currentValue(c.param), 1.0f) << c.type << " param " << c.param;
        drive(nullptr, nullptr, 0);
        EXPECT_EQ(fx.currentValue(c.param), 1.0f) << c.type << " param " << c.param;
        // Processing, even with no samples, clears the clean flag.
        EXPECT_FALSE(fx.isClean());
    }
}

TEST_F(EffectFramework, DisplayTextsOfTheFilterDynamicsAndDriveKinds) {
    const struct {
        const char* kind;
        int index;
        float value;
        const char* text;
    } cases[] = {
        {"S'FILTER 12", 0, 1.0f, "20000.0 Hz"}, {"S'FILTER 24", 0, 0.0f, "20.0 Hz"},
        {"S'FILTER 12", 1, 0.25f, "25.0 %"},    {"S'FILTER 12", 2, 0.5f, "C 0"},
        {"S'FILTER 12", 2, 0.4999f, "L 0.0 %"}, {"S'FILTER 24", 2, 0.0f, "L 100.0 %"},
        {"S'FILTER 24", 2, 1.0f, "H 100.0 %"},  {"3-BAND EQ", 0, 0.5f, "0.09 dB"},
        {"3-BAND EQ", 1, 0.0f, "-12.08 dB"},    {"3-BAND EQ", 2, 1.0f, "12.08 dB"},
        {"3-BAND EQ", 2, 0.4999f, "-0.09 dB"},  {"PEAK COMPRESSOR", 0, 0.0f, "-40.00 dB"},
        {"RMS COMPRESSOR", 0, 1.0f, "0.00 dB"}, {"PEAK COMPRESSOR", 1, 1.0f, "20.0 : 1"},
        {"RMS COMPRESSOR", 1, 0.0f, "1.0 : 1"}, {"PEAK COMPRESSOR", 2, 1.0f, "5000 ms"},
        {"RMS COMPRESSOR", 2, 0.0f, "10 ms"},   {"PEAK COMPRESSOR", 2, 0.5f, "634 ms"},
        {"OVERDRIVE", 0, 1.0f, "400.0 %"},      {"OVERDRIVE", 0, 0.0f, "100.0 %"},
        {"DISTORTION", 0, 1.0f, "800.0 %"},     {"AMP DISTORTION", 0, 0.5f, "450.0 %"},
        {"OVERDRIVE", 1, 0.3f, "30.0 %"},       {"OVERDRIVE", 2, 0.0f, "-oo"},
        {"DISTORTION", 2, 0.5f, "-6.02 dB"},    {"AMP DISTORTION", 2, 1.0f, "0.00 dB"},
    };
    for (const auto& c : cases) {
        // The kind's type number is its index in `ifxName`. A missing name yields `std::end`,
        // which the next assertion catches.
        const int type =
            static_cast<int>(std::find_if(std::begin(ifxName), std::end(ifxName),
                                          [&](const char* name) { return std::strcmp(name, c.kind) == 0; }) -
                             std::begin(ifxName));
        ASSERT_LT(type, numIFXTypes) << c.kind;
        CIFX& fx = makeEffect(type);
        char text[kEfxTextSize] = "";
        // EQ at 0.5 shows 0.09 dB, which is 20·log10 of the 1.01 gain checked above. Amp
        // distortion at 0.5 shows 450%, halfway between 100% and 800%.
        fx.value2string(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.index << " " << c.value;
        char untouched[kEfxTextSize] = "untouched";
        // Index 3 is past each kind's three parameters, so the buffer must keep its text.
        fx.value2string(3, c.value, untouched);
        EXPECT_STREQ(untouched, "untouched") << c.kind;
    }
}

} // namespace
