/*
 * Checks the tempo-synced and free-running modulation inserts (auto wah, chorus, flanger, phaser,
 * tremolo, auto pan) through tInsertDriver, which feeds three normalised parameter values and
 * renders or probes the effect. Tests either compare rendered samples with a delayed or mixed copy
 * of the input, or measure steady sine gains and gain envelopes. The helpers crossings and
 * expectEvenlySpaced turn an envelope into timing checks. The synced cases depend on the 120 bpm
 * behind kBeat and kQuarterNote, so one beat is 22050 samples.
 */
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"
#include "tests/effects/sweepProbe.h"

#include "effects/modulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

constexpr float kRate = 44100.0f;
constexpr float kQuarterNote = 15.0f / 26.0f; // rate "1/4": one cycle per beat, 0.5 s at 120 bpm
// 44100 samples per second x 60 / 120 seconds per beat = 22050.
constexpr int kBeat = 22050;                  // samples per beat at 120 bpm

// Samples at which `signal` passes `level`, in either direction.
std::vector<size_t> crossings(const std::vector<float>& signal, size_t from, float level) {
    std::vector<size_t> out;
    // Starting at from + 1 keeps the pair n - 1, n at or after from. A crossing is recorded at the
    // first sample on the new side, and a sample equal to level counts as not below it.
    for (size_t n = from + 1; n < signal.size(); ++n)
        if ((signal[n - 1] < level) != (signal[n] < level)) out.push_back(n);
    return out;
}

void expectEvenlySpaced(const std::vector<size_t>& at, double spacing, double tolerance, size_t atLeast) {
    // A failed count check returns from this helper only, so the calling test goes on with its
    // other checks.
    ASSERT_GE(at.size(), atLeast);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(at[i] - at[i - 1]), spacing, tolerance) << i;
}

// ---- Auto wah ---------------------------------------------------------------------------------

TEST_F(EffectFramework, AutoWahWithoutSweepIsABandPassAroundItsCentre) {
    CIFXAutoWah wah;
    // WIDTH 0 leaves no sweep, so the band stays at the CENTR 0.5 frequency.
    tInsertDriver drive(wah, 0.5f, 0.0f, 0.5f); // RATE, WIDTH, CENTR
    const auto db = [&](double hz) { return gainToDb(sineGain(drive.process(), hz, kRate).left); };
    double peakHz = 0.0;
    double peakDb = -INFINITY;
    // Scans 300 to 520 Hz in 10 Hz steps. The loudest step must lie between 347 and 461 Hz and
    // stand at least 20 dB above 100 Hz and 3 kHz.
    for (double hz = 300.0; hz <= 520.0; hz += 10.0) {
        const double g = db(hz);
        if (g > peakDb) {
            peakDb = g;
            peakHz = hz;
        }
    }
    EXPECT_GE(peakHz, 347.0);
    EXPECT_LE(peakHz, 461.0);
    EXPECT_GE(peakDb - db(100.0), 20.0);
    EXPECT_GE(peakDb - db(3000.0), 20.0);
}

TEST_F(EffectFramework, AutoWahSweepRepeatsOncePerSyncedCycle) {
    // 400 Hz fills every 10 ms window with whole periods; at "1/4" one LFO cycle is 50 windows.
    CIFXAutoWah wah;
    tInsertDriver drive(wah, kQuarterNote, 1.0f, 0.5f);
    const std::vector<float> input = sineSignal(400.0, kRate, 3 * 44100);
    const tStereoSignal out = drive.render(input, input);
    std::vector<double> level; // RMS per 10 ms from 0.5 s on
    // Windows of 441 samples are 10 ms. 400 Hz has a period of 110.25 samples, so each window
    // holds exactly four periods and its RMS does not ripple with the sine phase. Starting at
    // 22050 skips the first half second.
    for (size_t from = 22050; from + 441 <= out.left.size(); from += 441) {
        double sum = 0.0;
        for (size_t n = from; n < from + 441; ++n)
            sum += static_cast<double>(out.left[n]) * out.left[n];
        level.push_back(std::sqrt(sum / 441.0));
    }
    // The first 50 windows are 50 x 441 = 22050 samples, which is one LFO cycle at "1/4".
    const auto [low, high] = std::minmax_element(level.begin(), level.begin() + 50);
    EXPECT_GT(*high / *low, 2.0); // the band really moves across 400 Hz
    double halfCycleChange = 0.0;
    // One cycle later (50 windows) the level must repeat within 1%. Half a cycle later (25
    // windows) it must differ by more than 20% somewhere, which rules out a period of 25 windows.
    for (size_t w = 0; w + 50 < level.size(); ++w) {
        EXPECT_NEAR(level[w + 50] / level[w], 1.0, 0.01) << w;
        halfCycleChange = std::max(halfCycleChange, std::fabs(level[w + 25] / level[w] - 1.0));
    }
    EXPECT_GT(halfCycleChange, 0.2);
}

// ---- Chorus and flanger -----------------------------------------------------------------------

std::unique_ptr<CIFX> makeComb(bool chorus) {
    // Both kinds are returned behind the CIFX base, so one loop can drive either.
    if (chorus) return std::make_unique<CIFXChorus>();
    return std::make_unique<CIFXFlanger>();
}

TEST_F(EffectFramework, CombKindsReadTheirLineAtTheSweptDelay) {
    // out = dry x input + wet x input delayed; WIDTH 0 holds the delay at the circle minus the
    // read offset: 1985 - 1323 for the chorus, 441 - 132 for the flanger.
    const struct {
        const char* name;
        bool chorus;
        float values[3];
        int delay;
        float dry, wet;
    } cases[] = {
        {"chorus depth 0", true, {0.5f, 1.0f, 0.0f}, 662, 1.0f, 0.0f},
        {"chorus depth 1", true, {0.5f, 0.0f, 1.0f}, 662, 0.0f, 1.0f},
        {"flanger", false, {0.5f, 0.0f, 0.0f}, 309, 0.5f, 0.5f},
    };
    const std::vector<float> inLeft = testNoise(kSettleSamples + 3000, 21);
    const std::vector<float> inRight = testNoise(kSettleSamples + 3000, 22);
    for (const auto& c : cases) {
        const std::unique_ptr<CIFX> comb = makeComb(c.chorus);
        tInsertDriver drive(*comb, c.values[0], c.values[1], c.values[2]);
        const tStereoSignal out = drive.render(inLeft, inRight);
        // findDelay is used only for the fully wet chorus, where the output is the delayed input
        // alone. It searches up to 1000 samples and must land within one sample of 662.
        if (c.wet == 1.0f) {
            const std::vector<float> tail(out.left.begin() + kSettleSamples, out.left.end());
            const std::vector<float> source(inLeft.begin() + kSettleSamples, inLeft.end());
            EXPECT_NEAR(findDelay(source, tail, 1000), c.delay, 1) << c.name;
        }
        const auto d = static_cast<size_t>(c.delay);
        for (size_t n = kSettleSamples; n < inLeft.size(); ++n) {
            // With DEPTH 0 the chorus output must be bit-identical to its input, not merely close
            // to it.
            if (c.dry == 1.0f) { // exactly the input, not merely close
                ASSERT_EQ(out.left[n], inLeft[n]) << c.name << " at " << n;
                ASSERT_EQ(out.right[n], inRight[n]) << c.name << " at " << n;
                continue;
            }
            ASSERT_NEAR(out.left[n], c.dry * inLeft[n] + c.wet * inLeft[n - d], 1e-6f)
                << c.name << " at " << n;
            ASSERT_NEAR(out.right[n], c.dry * inRight[n] + c.wet * inRight[n - d], 1e-6f)
                << c.name << " at " << n;
        }
    }
}

TEST_F(EffectFramework, CombKindsRunTheRightSweepAheadOfTheLeft) {
    // A ramp passes the interpolating read unchanged, so the wet output tells the delay at every
    // sample. The chorus's right LFO is a quarter cycle ahead (set again on every call), the
    // flanger's half a cycle.
    const struct {
        const char* name;
        bool chorus;
        float rate;
        double cycle; // samples per LFO cycle
        double ahead; // part of a cycle
    } cases[] = {
        {"chorus", true, 1.0f, 44100.0 / 20.0, 0.25},
        {"flanger", false, 21.0f / 26.0f, kBeat / 4.0, 0.5}, // "1/16"
    };
    // 5513 samples is about a quarter beat, the "1/16" flanger cycle. Four of them cover four
    // flanger cycles and ten chorus cycles of 2205 samples.
    const std::vector<float> ramp = testRamp(kSettleSamples + 4 * 5513);
    for (const auto& c : cases) {
        const std::unique_ptr<CIFX> comb = makeComb(c.chorus);
        // WIDTH 1 sweeps the delay fully. The third value is 1 for the chorus, so its output is
        // wet only, and 0 for the flanger.
        tInsertDriver drive(*comb, c.rate, 1.0f, c.chorus ? 1.0f : 0.0f);
        const tStereoSignal out = drive.render(ramp, ramp);
        const double dryShare = c.chorus ? 0.0 : 0.5; // flanger: (x + y) / 2
        // The expected lead is 0.25 x 2205 = 551.25 samples for the chorus and 0.5 x 5512.5 =
        // 2756.25 for the flanger.
        const double sweep = expectSweepAhead(rampDelays(out.left, dryShare), rampDelays(out.right, dryShare),
                                              kSettleSamples, c.ahead * c.cycle, c.name);
        EXPECT_GT(sweep, 100.0) << c.name; // the two channels really are apart
    }
}

TEST_F(EffectFramework, FlangerCancelsAtOddMultiplesOfHalfItsDelay) {
    CIFXFlanger flanger;
    tInsertDriver drive(flanger, 0.5f, 0.0f, 0.0f);
    // At odd multiples of 71.4 Hz the delayed half is in antiphase with the dry half, so the two
    // cancel. At 2 x 71.4 Hz the 309-sample delay is a whole period, so 0.5 + 0.5 adds back to 0
    // dB.
    const double notch = 44100.0 / 618.0; // 71.4 Hz: the 309-sample delay is half a period
    const struct {
        double hz;
        double maxDb, minDb;
    } cases[] = {{notch, -30.0, -INFINITY}, {3.0 * notch, -30.0, -INFINITY}, {2.0 * notch, 0.1, -0.1}};
    for (const auto& c : cases) {
        const double db = gainToDb(sineGain(drive.process(), c.hz, kRate).left);
        EXPECT_LE(db, c.maxDb) << c.hz;
        EXPECT_GE(db, c.minDb) << c.hz;
    }
}

TEST_F(EffectFramework, FlangerFeedbackRepeatsAnImpulseAtNineTenths) {
    CIFXFlanger flanger;
    tInsertDriver drive(flanger, 0.5f, 0.0f, 1.0f);
    // The impulse is at sample 0 with half of it dry. The first echo at 309 is 0.5, and each later
    // echo is 0.9 times the previous one: 0.45 at 618, 0.405 at 927, and so on to the sixth echo.
    const tStereoSignal out = impulseResponse(drive.process(), 6 * 309 + 10, kSettleSamples);
    float echo = 0.5f;
    for (size_t n = 0; n < out.left.size(); ++n) {
        // Every sample between multiples of 309 must stay silent, which shows that no other tap is
        // read.
        if (n % 309 != 0) {
            ASSERT_NEAR(out.left[n], 0.0f, 1e-6f) << n;
            continue;
        }
        EXPECT_NEAR(out.left[n], echo, 1e-6f) << n;
        EXPECT_NEAR(out.right[n], echo, 1e-6f) << n;
        // echo is not reduced at n = 0, so both the dry half and the first echo expect 0.5.
        if (n > 0) echo *= 0.9f;
    }
}

TEST_F(EffectFramework, CombKindsWithoutSampleRatePassAudioUnchanged) {
    std::unique_ptr<CIFX> kinds[] = {std::make_unique<CIFXFlanger>(), std::make_unique<CIFXChorus>()};
    const float values[3] = {0.3f, 1.0f, 1.0f};
    for (auto& fx : kinds) {
        // Only init is called and setSampleRate never is. Processing must then leave the buffers
        // untouched bit for bit, even with full width and depth.
        fx->init();
        std::vector<float> left = testNoise(128, 23);
        std::vector<float> right = testNoise(128, 24);
        const std::vector<float> inLeft = left;
        const std::vector<float> inRight = right;
        // Tempo, song position and parameters are set before every 16-sample block, as a host
        // would set them.
        for (size_t pos = 0; pos < left.size(); pos += 16) {
            fx->setBPM(120.0);
            fx->setPPQ(static_cast<double>(pos) / 100.0);
            fx->setParamValue(values);
            fx->process(left.data() + pos, right.data() + pos, 16);
        }
        EXPECT_EQ(std::memcmp(left.data(), inLeft.data(), left.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(right.data(), inRight.data(), right.size() * sizeof(float)), 0);
    }
}

// ---- Phaser -----------------------------------------------------------------------------------

TEST_F(EffectFramework, PhaserPassesDirectCurrentWhateverItsSweep) {
    for (float width : {0.0f, 0.5f, 1.0f}) {
        CIFXPhaser phaser;
        tInsertDriver drive(phaser, kQuarterNote, width, 0.0f);
        const tStereoSignal gain = gainEnvelope(drive.process(), 3 * 44100, 0.5f);
        // The first two seconds are skipped. From then on, a gain of 1 within 1e-4 on both
        // channels is expected for every width.
        for (size_t n = 2 * 44100; n < gain.left.size(); ++n) {
            ASSERT_NEAR(gain.left[n], 1.0f, 1e-4f) << width << " at " << n;
            ASSERT_NEAR(gain.right[n], 1.0f, 1e-4f) << width << " at " << n;
        }
    }
}

TEST_F(EffectFramework, PhaserAtRestNotchesWhereFourStagesTurnHalfACycle) {
    CIFXPhaser phaser;
    tInsertDriver drive(phaser, kQuarterNote, 0.0f, 0.0f);
    const struct {
        double hz;
        double maxDb, minDb;
    } cases[] = {{41.4, -30.0, -INFINITY}, {241.4, -30.0, -INFINITY}, {100.0, 0.01, -0.5}};
    for (const auto& c : cases) {
        const tStereoGain g = sineGain(drive.process(), c.hz, kRate, 0.5, 0.5);
        for (double gain : {g.left, g.right}) {
            EXPECT_LE(gainToDb(gain), c.maxDb) << c.hz;
            EXPECT_GE(gainToDb(gain), c.minDb) << c.hz;
        }
    }
}

TEST_F(EffectFramework, PhaserAtFullFeedbackStaysBounded) {
    CIFXPhaser phaser;
    // Full width and full feedback on ten seconds of noise must stay finite and below 20 in
    // magnitude.
    tInsertDriver drive(phaser, kQuarterNote, 1.0f, 1.0f);
    const std::vector<float> noise = testNoise(10 * 44100, 25);
    const tStereoSignal out = drive.render(noise, noise);
    float peak = 0.0f;
    for (size_t n = 0; n < out.left.size(); ++n) {
        ASSERT_TRUE(std::isfinite(out.left[n]) && std::isfinite(out.right[n])) << n;
        peak = std::max({peak, std::fabs(out.left[n]), std::fabs(out.right[n])});
    }
    EXPECT_LT(peak, 20.0f);
}

// ---- Tremolo and auto pan ---------------------------------------------------------------------

TEST_F(EffectFramework, TremoloSquareSwitchesTheGainByRampsEveryHalfCycle) {
    CIFXTremolo tremolo;
    // WAVE 1 is the square. DEPTH 0.5 keeps the gain between 0.5 and 1.
    tInsertDriver drive(tremolo, 1.0f, kQuarterNote, 0.5f); // WAVE, RATE, DEPTH
    const tStereoSignal gain = gainEnvelope(drive.process(), 3 * 44100);
    float largestStep = 0.0f;
    for (size_t n = 1; n < gain.left.size(); ++n) {
        ASSERT_EQ(gain.left[n], gain.right[n]) << n;
        ASSERT_GE(gain.left[n], 0.5f) << n;
        ASSERT_LE(gain.left[n], 1.0f) << n;
        largestStep = std::max(largestStep, std::fabs(gain.left[n] - gain.left[n - 1]));
    }
    // The largest step equals the slew of 0.0003 per sample, so a square switch from 0.5 to 1 is a
    // ramp of about 1667 samples, not a jump.
    EXPECT_NEAR(largestStep, 0.0003f, 1e-6f);
    const auto [low, high] = std::minmax_element(gain.left.begin() + kBeat, gain.left.end());
    EXPECT_EQ(*low, 0.5f);
    EXPECT_EQ(*high, 1.0f);
    // The LFO is read once per call of 16 samples.
    expectEvenlySpaced(crossings(gain.left, kBeat, 0.75f), kBeat / 2.0, 16.0, 4);
}

TEST_F(EffectFramework, FreshTremoloStartsAtHalfGainAndRisesBySlew) {
    CIFXTremolo tremolo;
    // DEPTH 0 targets a gain of 1, but a fresh tremolo starts from 0.5.
    tInsertDriver drive(tremolo, 0.5f, kQuarterNote, 0.0f);
    const tStereoSignal gain = gainEnvelope(drive.process(), 2000);
    for (size_t n = 0; n < gain.left.size(); ++n) {
        // Sample n has already taken n + 1 slew steps, so the gain reaches 1 at n = 1666 and stays
        // there for the rest of the 2000 samples.
        const float expected = std::min(1.0f, 0.5f + 0.0003f * static_cast<float>(n + 1));
        ASSERT_NEAR(gain.left[n], expected, 1e-4f) << n;
        ASSERT_NEAR(gain.right[n], expected, 1e-4f) << n;
    }
}

TEST_F(EffectFramework, TremoloWaveTargetSelectsTheShapeOfTheGain) {
    // Gain over one cycle at DEPTH 1: (w + 1) / 2 of the wave w at the position x (0..1).
    const auto shape = [](int wave, double x) {
        double w = 0.0;
        switch (wave) {
        case 0:
            w = std::sin(2.0 * std::numbers::pi * x);
            break;
        case 1:
            w = x < 0.25 ? 4.0 * x : x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0;
            break;
        case 2:
            w = x < 0.5 ? 2.0 * x : 2.0 * x - 2.0;
            break;
        default:
            w = x < 0.5 ? -1.0 : 1.0;
            break;
        }
        return (w + 1.0) / 2.0;
    };
    const struct {
        float target;
        int wave;
    } cases[] = {{0.16f, 0}, {0.17f, 1}, {0.5f, 2}, {0.84f, 3}};
    // At "4/1" a cycle lasts 8 s, so the slewed jumps of the saw and the square are short.
    const int cycle = 16 * kBeat;
    for (const auto& c : cases) {
        CIFXTremolo tremolo;
        tInsertDriver drive(tremolo, c.target, 3.0f / 26.0f, 1.0f);
        const tStereoSignal gain = gainEnvelope(drive.process(), kSettleSamples + cycle);
        // The song position starts at 0, so sample n lies at x = (n / cycle) mod 1.
        int closest = -1;
        double closestError = INFINITY;
        // Each candidate shape is scored by summed squared error over one cycle after settling,
        // and the closest one must be the expected wave.
        for (int wave = 0; wave < 4; ++wave) {
            double error = 0.0;
            for (size_t n = kSettleSamples; n < gain.left.size(); ++n) {
                const double x = static_cast<double>(n % cycle) / cycle;
                error += std::pow(gain.left[n] - shape(wave, x), 2.0);
            }
            if (error < closestError) {
                closestError = error;
                closest = wave;
            }
        }
        EXPECT_EQ(closest, c.wave) << c.target;
        EXPECT_LT(closestError / cycle, 0.01) << c.target; // mostly the ramps after the jumps
    }
}

TEST_F(EffectFramework, AutoPanMovesTheSignalBetweenTheChannels) {
    CIFXAutoPan centredPan;
    // DEPTH 0 must hold both channels at exactly 0.5 from the first sample, with no slew.
    tInsertDriver centred(centredPan, 1.0f, kQuarterNote, 0.0f);
    const tStereoSignal still = gainEnvelope(centred.process(), 3 * kBeat);
    for (size_t n = 0; n < still.left.size(); ++n) {
        ASSERT_EQ(still.left[n], 0.5f) << n;
        ASSERT_EQ(still.right[n], 0.5f) << n;
    }

    CIFXAutoPan swingingPan;
    tInsertDriver swinging(swingingPan, 1.0f, kQuarterNote, 1.0f);
    const tStereoSignal gain = gainEnvelope(swinging.process(), 3 * 44100);
    // The pan only moves the signal between the channels: left plus right gain stays at 1 on every
    // sample.
    for (size_t n = 0; n < gain.left.size(); ++n)
        ASSERT_NEAR(gain.left[n] + gain.right[n], 1.0f, 1e-6f) << n;
    // From the second beat on, the right gain must reach exactly 0 and exactly 1, and cross 0.5
    // every half beat.
    const auto [low, high] = std::minmax_element(gain.right.begin() + kBeat, gain.right.end());
    EXPECT_EQ(*low, 0.0f);
    EXPECT_EQ(*high, 1.0f);
    expectEvenlySpaced(crossings(gain.right, kBeat, 0.5f), kBeat / 2.0, 16.0, 4);
}

// ---- Display texts ----------------------------------------------------------------------------

TEST_F(EffectFramework, ModulationKindsShowTheirValues) {
    CIFXAutoWah wah;
    CIFXChorus chorus;
    CIFXFlanger flanger;
    CIFXPhaser phaser;
    CIFXTremolo tremolo;
    CIFXAutoPan pan;
    expectTexts({
        {wah, 0, 0.0f, "8/1 note"},
        {wah, 1, 0.5f, "50.0 %"},
        {wah, 2, 0.0f, "46.7 Hz"}, // from 0.3355, between the sections' 0.335 and 0.365
        {chorus, 0, 0.0f, "0.10 Hz"},
        {chorus, 0, 1.0f, "20.00 Hz"},
        {chorus, 2, 1.0f, "100.0 %"},
        {flanger, 0, 0.0f, "8/1 note"},
        {flanger, 0, 1.0f, "1/32T note"},
        {flanger, 2, 0.25f, "25.0 %"},
        {phaser, 0, kQuarterNote, "1/4 note"},
        {phaser, 1, 0.0f, "0.0 %"},
        {tremolo, 0, 0.0f, "SIN"},
        {tremolo, 0, 1.0f / 3.0f, "TRI"},
        {tremolo, 0, 2.0f / 3.0f, "SAW up"},
        {tremolo, 0, 1.0f, "SQR"},
        {tremolo, 1, 0.02f, "4/1D note"},
        {pan, 0, 0.0f, "SIN"},
        {pan, 0, 1.0f / 3.0f, "TRI"},
        {pan, 0, 2.0f / 3.0f, "SAW up"},
        {pan, 0, 1.0f, "SQR"},
        {pan, 2, 0.5f, "50.0 %"},
    });
    // Parameter indices from 3 on must leave the text buffer unchanged for each of the six kinds.
    expectNoTextBeyondThirdParameter({&wah, &chorus, &flanger, &phaser, &tremolo, &pan});
}

} // namespace
