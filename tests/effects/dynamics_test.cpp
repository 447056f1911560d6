#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"

#include "effects/dynamics.h"
#include "effects/ifxType.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// THRSH for a threshold of t = 0.5, the output level that the make-up gain 1 / t maps to 1.
constexpr float kThrshHalf = 0.49495f;
const float kHalf = 0.99f * kThrshHalf + 0.01f;

// Enough samples for every per-sample slew to arrive from the middle position.
constexpr int kSettle = 2000;

// Index of the first sample at or after `from` for which `holds` is true, or -1.
template <typename Predicate> int firstWhere(const std::vector<float>& signal, int from, Predicate holds) {
    for (int n = from; n < static_cast<int>(signal.size()); ++n)
        if (holds(signal[static_cast<size_t>(n)])) return n;
    return -1;
}

TEST_F(EffectFramework, CompressorGainFallsInOneMillisecondAndRecoversOverTheRelease) {
    // DC 0.8 lies above the threshold 0.5; ratio 20 : 1 gives the floor gain 0.5 + 0.5 / 20.
    const float floorGain = 0.525f;
    const struct {
        int type;
        float rel;
        double releaseSamples, tolerance;
    } cases[] = {
        {ifxPeakCompressor, 0.0f, 441.0, 1.0},
        {ifxRMSCompressor, 0.0f, 441.0, 1.0},
        // Long releases climb in steps small enough for the 32-bit gain to round them: 1 %.
        {ifxPeakCompressor, 0.5f, 634 * 44.1, 634 * 0.441}, // int(4990 x 0.125 + 0.5) + 10 = 634 ms
        {ifxRMSCompressor, 1.0f, 5000 * 44.1, 5000 * 0.441},
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), kThrshHalf, 1.0f, c.rel);
        const int loudFrom = kSettle;
        const int quietFrom = loudFrom + 3000;
        const int length = quietFrom + static_cast<int>(c.releaseSamples * 1.1) + 200;
        const std::vector<float> input =
            levelSteps({{0.1f, loudFrom}, {0.8f, quietFrom - loudFrom}, {0.1f, length - quietFrom}});
        const tStereoSignal out = render(drive.process(), input);

        // The gain of each sample, undoing the make-up gain.
        std::vector<float> gain(input.size());
        for (size_t n = 0; n < input.size(); ++n)
            gain[n] = out.left[n] * kHalf / input[n];
        ASSERT_NEAR(gain[loudFrom - 1], 1.0f, 1e-5f) << c.type;

        const int falls = firstWhere(gain, loudFrom, [](float g) { return g < 1.0f - 1e-5f; });
        const int floor = firstWhere(gain, loudFrom, [&](float g) { return g <= floorGain + 1e-5f; });
        ASSERT_GE(falls, 0) << c.type;
        ASSERT_GE(floor, 0) << c.type;
        // Steps from the last sample at one gain to the first at the other: 1 ms, 44.1 samples.
        EXPECT_NEAR(floor - (falls - 1), 44.1, 1.0) << c.type;
        EXPECT_NEAR(out.left[quietFrom - 1], 0.84f, 0.001f) << c.type;
        EXPECT_NEAR(out.right[quietFrom - 1], 0.84f, 0.001f) << c.type;

        const int rises = firstWhere(gain, quietFrom, [&](float g) { return g > floorGain + 1e-5f; });
        const int unity = firstWhere(gain, quietFrom, [](float g) { return g >= 1.0f - 1e-6f; });
        ASSERT_GE(rises, 0) << c.type;
        ASSERT_GE(unity, 0) << c.type << " rel " << c.rel;
        EXPECT_NEAR(unity - (rises - 1), c.releaseSamples, c.tolerance) << c.type << " rel " << c.rel;
    }
}

TEST_F(EffectFramework, RmsDetectorFollowsFasterAtHigherSampleRates) {
    // From DC 0.1 to 0.8 the averaged level crosses the threshold after ln(0.4286) / ln(1 - k)
    // samples, k = fs / 3,000,000; the peak detector reacts on the first sample.
    const struct {
        int type;
        float sampleRate;
        int delay, tolerance;
    } cases[] = {{ifxPeakCompressor, 44100.0f, 0, 0},
                 {ifxRMSCompressor, 44100.0f, 57, 2},
                 {ifxRMSCompressor, 96000.0f, 26, 2}};
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), kThrshHalf, 1.0f, 0.0f);
        drive.sampleRate = c.sampleRate;
        const int settle = static_cast<int>(c.sampleRate / 10);
        const std::vector<float> input = levelSteps({{0.1f, settle}, {0.8f, 500}});
        const tStereoSignal out = render(drive.process(), input);
        const int falls = firstWhere(out.left, settle, [](float y) { return y < 0.8f / kHalf - 1e-4f; });
        EXPECT_NEAR(falls - settle, c.delay, c.tolerance) << c.type << " at " << c.sampleRate;
    }
}

TEST_F(EffectFramework, CompressorSteadyLevels) {
    // RATIO 0 (1 : 1) never lowers the gain, so the output is the input x 1 / t; THRSH 0 makes
    // that a gain of 100, also for a signal below the threshold. The detector hears the mean of
    // both channels: 0.8 on the left alone stays below a threshold of 0.5.
    const struct {
        int type;
        float thrsh, ratio, input, right, output, tolerance;
    } cases[] = {
        {ifxPeakCompressor, kThrshHalf, 0.0f, 0.8f, 0.8f, 0.8f / kHalf, 1e-5f},
        {ifxRMSCompressor, kThrshHalf, 0.0f, 0.8f, 0.8f, 0.8f / kHalf, 1e-5f},
        {ifxPeakCompressor, 0.0f, 0.0f, 0.8f, 0.8f, 80.0f, 1e-3f},
        {ifxRMSCompressor, 0.0f, 1.0f, 0.005f, 0.005f, 0.5f, 1e-5f},
        {ifxPeakCompressor, 0.0f, 1.0f, 0.005f, 0.005f, 0.5f, 1e-5f},
        {ifxRMSCompressor, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1e-6f},
        {ifxRMSCompressor, kThrshHalf, 1.0f, 0.8f, 0.8f, 0.84f, 0.001f},
        {ifxPeakCompressor, kThrshHalf, 1.0f, 0.8f, 0.0f, 0.8f / kHalf, 1e-5f},
        {ifxRMSCompressor, kThrshHalf, 1.0f, 0.8f, 0.0f, 0.8f / kHalf, 1e-5f},
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), c.thrsh, c.ratio, 0.0f);
        const tStereoSignal out = render(
            [&](float* left, float* right, int count) {
                std::fill(right, right + count, c.right);
                drive(left, right, count);
            },
            levelSteps({{c.input, 4 * kSettle}}));
        EXPECT_NEAR(out.left.back(), c.output, c.tolerance)
            << c.type << " thrsh " << c.thrsh << " in " << c.input;
        EXPECT_NEAR(out.right.back(), c.output * c.right / c.input, c.tolerance)
            << c.type << " thrsh " << c.thrsh << " in " << c.input;
    }
}

TEST_F(EffectFramework, DriveLevelsOnDirectCurrent) {
    const struct {
        int type;
        float drive, level, input, output, tolerance;
    } cases[] = {
        {ifxOverdrive, 0.0f, 1.0f, 0.25f, 0.31047f, 1e-4f},     // linear middle: x 1.2418972
        {ifxOverdrive, 0.0f, 1.0f, -0.25f, -0.31047f, 1e-4f},   //
        {ifxOverdrive, 1.0f, 1.0f, 1.0f, 0.621f, 0.002f},       // end of curve 0, about 20,350 / 32,768
        {ifxOverdrive, 1.0f, 1.0f, -1.0f, -0.621f, 0.002f},     //
        {ifxOverdrive, 0.0f, 0.5f, 0.25f, 0.31047f / 4, 1e-4f}, // LEVEL applied squared
        {ifxOverdrive, 0.5f, 1.0f, 0.1f, 0.31047f, 1e-4f},      // DRIVE 0.5: x 2.5
        {ifxDistortion, 0.5f, 1.0f, 0.02f, 0.14040f, 1e-4f},    // DRIVE 0.5: x 4.5
        {ifxDistortion, 0.0f, 1.0f, 0.05f, 0.0780f, 0.001f},    // linear middle: x 1.5599774
        {ifxDistortion, 1.0f, 1.0f, 1.0f, 0.619f, 0.002f},      // end of curve 1
        {ifxAmpDistortion, 1.0f, 1.0f, 1.0f, 0.619f, 0.002f},   //
        {ifxAmpDistortion, 0.5f, 0.0f, 0.5f, 0.0f, 1e-9f},      // LEVEL 0 is silence
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), c.drive, 1.0f, c.level);
        const tStereoSignal out = render(drive.process(), levelSteps({{c.input, 2 * kSettle}}));
        EXPECT_NEAR(out.left.back(), c.output, c.tolerance)
            << ifxName[c.type] << " " << c.drive << " " << c.input;
        EXPECT_NEAR(out.right.back(), c.output, c.tolerance)
            << ifxName[c.type] << " " << c.drive << " " << c.input;
    }
}

TEST_F(EffectFramework, DriveToneCorners) {
    // Quiet sines stay in the curves' linear middle; the tone section is 3 dB down at K x F(TONE)
    // + 1 kHz relative to low frequencies.
    const struct {
        int type;
        float tone;
        double hz, db, tolerance;
    } cases[] = {
        {ifxOverdrive, 1.0f, 11000.0, -3.0, 0.3},    {ifxOverdrive, 0.0f, 1010.0, -3.0, 0.3},
        {ifxDistortion, 1.0f, 19000.0, -3.0, 0.3},   {ifxAmpDistortion, 1.0f, 5300.0, -3.0, 0.3},
        {ifxAmpDistortion, 0.0f, 1004.3, -3.0, 0.3},
    };
    for (const auto& c : cases) {
        const auto gainAt = [&](double hz) {
            tInsertDriver drive(makeEffect(c.type), 0.0f, c.tone, 1.0f);
            return sineGain(drive.process(), hz, 44100.0, 0.25, 0.25, 0.1).left;
        };
        EXPECT_NEAR(gainToDb(gainAt(c.hz) / gainAt(50.0)), c.db, c.tolerance)
            << ifxName[c.type] << " " << c.hz;
    }
    // The amplifier's dark tone: 8 kHz at least 6 dB below 1 kHz.
    tInsertDriver amp(makeEffect(ifxAmpDistortion), 0.0f, 1.0f, 1.0f);
    const double at8k = sineGain(amp.process(), 8000.0, 44100.0, 0.25, 0.25, 0.1).left;
    const double at1k = sineGain(amp.process(), 1000.0, 44100.0, 0.25, 0.25, 0.1).left;
    EXPECT_LE(gainToDb(at8k / at1k), -6.0);
}

TEST_F(EffectFramework, DrivesTurnNonFiniteSamplesIntoSilence) {
    const float inf = std::numeric_limits<float>::infinity();
    for (int type : {ifxOverdrive, ifxDistortion, ifxAmpDistortion}) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            tInsertDriver drive(makeEffect(type), 1.0f, 0.5f, 1.0f);
            std::vector<float> input = sineSignal(440.0, 44100.0, 2000);
            input[1000] = bad;
            const tStereoSignal out = render(drive.process(), input);
            for (size_t n = 0; n < input.size(); ++n) {
                ASSERT_TRUE(std::isfinite(out.left[n])) << ifxName[type] << " " << bad << " sample " << n;
                ASSERT_TRUE(std::isfinite(out.right[n])) << ifxName[type] << " " << bad << " sample " << n;
            }
        }
    }
}

TEST_F(EffectFramework, CurveIndexRoundsHalfAwayFromZeroWithinTheCurve) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float scaled;
        int index;
    } cases[] = {
        {0.0f, 32768},     {0.49f, 32768},    {0.5f, 32769},     {-0.5f, 32767}, {-1.5f, 32766},
        {32766.5f, 65535}, {32767.0f, 65535}, {32767.9f, 65535}, {1e30f, 65535}, {-32768.0f, 0},
        {-32767.5f, 0},    {-1e30f, 0},       {nan, 32768},      {inf, 32768},   {-inf, 32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIFXDrivePr::curveIndex(c.scaled), c.index) << c.scaled;
}

TEST_F(EffectFramework, InitClearsWhatEarlierAudioLeftBehind) {
    // After loud audio and init(), the effect answers a test signal as one that only ever heard
    // silence with the same settings.
    for (int type : {ifxSFilter12, ifxSFilter24, ifx3BandEQ, ifxPeakCompressor, ifxRMSCompressor,
                     ifxOverdrive, ifxDistortion, ifxAmpDistortion}) {
        tIFX fresh;
        fresh.on = true;
        _setIFX(&fresh, type);
        tInsertDriver freshDrive(*fresh.effect, 0.6f, 0.7f, 0.8f);
        render(freshDrive.process(), levelSteps({{0.0f, kSettle}}));

        CIFX& used = makeEffect(type);
        tInsertDriver usedDrive(used, 0.6f, 0.7f, 0.8f);
        render(usedDrive.process(), levelSteps({{1.0f, kSettle}}));
        used.init();
        EXPECT_TRUE(used.isClean()) << ifxName[type];

        const std::vector<float> probe = levelSteps({{0.05f, 64}});
        const tStereoSignal a = render(freshDrive.process(), probe);
        const tStereoSignal b = render(usedDrive.process(), probe);
        for (size_t n = 0; n < probe.size(); ++n) {
            EXPECT_NEAR(a.left[n], b.left[n], 1e-9f) << ifxName[type] << " sample " << n;
            EXPECT_NEAR(a.right[n], b.right[n], 1e-9f) << ifxName[type] << " sample " << n;
        }
        delete fresh.effect;
    }
}

TEST_F(EffectFramework, ParameterJumpsGlideInsteadOfClicking) {
    // A settled effect on DC whose target jumps: the output moves across the 1 / 0.0003 samples of
    // the per-sample slew, never in one step.
    const struct {
        int type, param;
        float from, to, input;
    } cases[] = {
        {2, 2, 0.0f, 1.0f, 0.5f},                 // MIX: low-pass (DC passes) to high-pass (DC blocked)
        {3, 2, 1.0f, 0.0f, 0.5f},                 //
        {4, 0, 1.0f, 0.0f, 0.5f},                 // LOW
        {ifxPeakCompressor, 0, 0.2f, 0.9f, 0.1f}, // THRSH moves the make-up gain
        {ifxRMSCompressor, 0, 0.9f, 0.2f, 0.1f},  //
        {ifxOverdrive, 2, 0.0f, 1.0f, 0.25f},     // LEVEL
        {ifxAmpDistortion, 0, 0.0f, 1.0f, 0.1f},  // DRIVE
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type));
        drive.values[c.param] = c.from;
        const std::vector<float> input = levelSteps({{c.input, 4 * kSettle}});
        const float before = render(drive.process(), input).left.back();
        drive.values[c.param] = c.to;
        const tStereoSignal out = render(drive.process(), input);
        const float change = out.left.back() - before;
        ASSERT_GT(std::fabs(change), 0.05f) << ifxName[c.type] << " param " << c.param;
        float previous = before;
        for (size_t n = 0; n < out.left.size(); ++n) {
            ASSERT_LT(std::fabs(out.left[n] - previous), 0.01f * std::fabs(change))
                << ifxName[c.type] << " param " << c.param << " sample " << n;
            previous = out.left[n];
        }
    }
}

} // namespace
