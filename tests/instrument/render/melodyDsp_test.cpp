// The arithmetic of a melody voice on its own: the pitch law, the oscillator read on tiny samples,
// the filter design and the pan law.
#include "dsp/lookupTables.h"
#include "instrument/render/melodyDsp.h"
#include "tests/support/fixtureSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

class MelodyDsp : public ::testing::Test {
protected:
    // Builds the lookup tables once before any test of the suite runs; oscIncrement reads
    // noteFreqTable, so every pitch test depends on this step.
    static void SetUpTestSuite() { buildLookupTables(); }
};

// ---- Pitch law ---------------------------------------------------------------------------------

struct tPitchCase {
    std::string name;
    bool keyFollow = true;
    // Scaled by pitchUnit before it reaches oscIncrement, so 81.0 is one octave above the 69 = 440
    // Hz reference.
    double note = 69.0; // the voice's pitch in semitones
    int32_t rootKey = 69;
    // The 14-bit bend centre: 0 bends fully down and 16383 fully up, by bendRange semitones.
    int32_t pitchBend = 8192;
    int32_t bendRange = 2;
    // 0.5 is in tune; the cases show 1.0 raising by a semitone and 0.0 lowering by one, and
    // finetone behaves the same way.
    float masterTune = 0.5f;
    int32_t semitone = 0;
    float finetone = 0.5f;
    // The cases show cents clamped to plus or minus 99.
    int32_t cents = 0;
    double expected = 69.0; // sounding pitch in semitones, 69 = 440 Hz
};

TEST_F(MelodyDsp, TheIncrementFollowsEveryPitchTermAndStaysInsideTheTables) {
    // Worked values: a full bend up of 12 is 8191 steps above centre, so 12 x 8191 / 8192 =
    // 11.9985352 semitones. With key follow off, the root key 60 replaces note and bend, but the
    // detunes still add up to 60 + 1 + 12 + 0.5 = 73.5. The pitch clamps between 0 and 127 +
    // 8191/8192.
    const std::vector<tPitchCase> cases = {
        {.name = "played note", .note = 81.0, .expected = 81.0},
        {.name = "semitone +12", .semitone = 12, .expected = 81.0},
        {.name = "semitone -12", .semitone = -12, .expected = 57.0},
        {.name = "finetone 1", .finetone = 1.0f, .expected = 70.0},
        {.name = "finetone 0", .finetone = 0.0f, .expected = 68.0},
        {.name = "master tune 1", .masterTune = 1.0f, .expected = 70.0},
        {.name = "master tune 0", .masterTune = 0.0f, .expected = 68.0},
        {.name = "bend range 0", .pitchBend = 16383, .bendRange = 0, .expected = 69.0},
        {.name = "bend up 12", .pitchBend = 16383, .bendRange = 12, .expected = 69.0 + 11.9985352},
        {.name = "bend down 12", .pitchBend = 0, .bendRange = 12, .expected = 57.0},
        {.name = "bend range 99 is 24", .pitchBend = 0, .bendRange = 99, .expected = 45.0},
        {.name = "cents +50", .cents = 50, .expected = 69.5},
        {.name = "cents -50", .cents = -50, .expected = 68.5},
        {.name = "cents +150 is 99", .cents = 150, .expected = 69.99},
        {.name = "cents -150 is -99", .cents = -150, .expected = 68.01},
        {.name = "key follow off: root key, no bend",
         .keyFollow = false,
         .note = 100.0,
         .rootKey = 60,
         .pitchBend = 16383,
         .bendRange = 12,
         .expected = 60.0},
        {.name = "key follow off keeps the detunes",
         .keyFollow = false,
         .note = 30.0,
         .rootKey = 60,
         .masterTune = 1.0f,
         .semitone = 12,
         .cents = 50,
         .expected = 73.5},
        {.name = "P at 0", .note = 0.0, .expected = 0.0},
        {.name = "P below 0", .note = -5.0, .expected = 0.0},
        {.name = "P at the top", .note = 127.0 + 8191.0 / 8192.0, .expected = 127.0 + 8191.0 / 8192.0},
        {.name = "P one past the top", .note = 128.0, .expected = 127.0 + 8191.0 / 8192.0},
        {.name = "P far past the top", .note = 200.0, .expected = 127.0 + 8191.0 / 8192.0},
        {.name = "key 127 bent up", .note = 127.0, .pitchBend = 16383, .expected = 127.0 + 8191.0 / 8192.0},
    };
    // The base scales the increment linearly, so the expected value is base times the frequency of
    // the sounding pitch.
    constexpr float base = 0.25f;
    for (const tPitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The LFO term is held at zero, so only the listed terms move the pitch.
        const tOscPitchTerms terms{
            .lfo = 0.0f,
            .tune = tunePitch(c.masterTune),
            .detune = detunePitch(c.semitone, c.finetone),
            .keyFollow = c.keyFollow,
            .pitch = static_cast<float>(c.note * pitchUnit),
            .bend = bendPitch(c.pitchBend, c.bendRange),
            .rootKey = c.rootKey,
        };
        const float increment = oscIncrement(base, terms, c.cents);
        ASSERT_TRUE(std::isfinite(increment));
        // For example, expected 81 gives 0.25 x 440 x 2 = 220.
        const double expected = base * 440.0 * std::exp2((c.expected - 69.0) / 12.0);
        // A ratio error of 1e-5 is about 0.017 cent.
        EXPECT_NEAR(increment / expected, 1.0, 1e-5); // well below 0.1 cent
    }
}

// A NaN LFO term gives the lowest table entry, the same result as a pitch clamped at 0, rather
// than a NaN increment.
TEST_F(MelodyDsp, AnLfoPitchThatIsNotANumberSoundsAtTheBottom) {
    const tOscPitchTerms terms{.lfo = std::nanf(""), .pitch = 69.0f * pitchUnit, .rootKey = 69};
    EXPECT_FLOAT_EQ(oscIncrement(1.0f, terms, 0), noteFreqTable[0]);
}

// ---- Oscillator read ---------------------------------------------------------------------------

TEST_F(MelodyDsp, ALoopWrapsToItsStartAndALargeStepStaysInsideTheFrames) {
    // Four frames, 100 to 400, read at positions 1 to 4, with the loop returning to frame 2.
    tFixtureSample loop({100, 200, 300, 400}, 2);
    double position = 1.0;
    float increment = 1.0f;
    std::vector<float> values;
    // Each call returns the value at the current position and then advances it by the increment,
    // so the tenth read shows the second wrap.
    for (int k = 0; k < 10; ++k)
        values.push_back(oscRead(loop.sample, position, increment));
    // Position 5 is the loop start again: frame 2 (the data position 2).
    EXPECT_EQ(values, (std::vector<float>{100, 200, 300, 400, 200, 300, 400, 200, 300, 400}));
    // Wrapping leaves the increment untouched, which is the looping counterpart of the one-shot
    // case, where the increment drops to 0.
    EXPECT_EQ(increment, 1.0f);

    // These steps range from fractional to thousands of times the four-frame loop, so the wrap
    // must fold the position back however far it overshoots.
    for (const float step : {0.5f, 3.7f, 37.3f, 1000.9f, 13000.0f}) {
        SCOPED_TRACE(step);
        position = 1.0;
        increment = step;
        for (int k = 0; k < 200; ++k) {
            const float value = oscRead(loop.sample, position, increment);
            // The frame the next step reads, before it moves on.
            ASSERT_GE(position - step, 1.0);
            ASSERT_LT(position - step, 5.0);
            ASSERT_TRUE(std::isfinite(value));
        }
        EXPECT_EQ(increment, step);
    }
}

TEST_F(MelodyDsp, TheReadInterpolatesBetweenFrames) {
    // The cubic through four points on a line stays on the line.
    tFixtureSample ramp({0, 1000, 2000, 3000, 4000}, 1);
    // Halfway between frame 2 (1000) and frame 3 (2000) gives 1500; the next read at 2.75 gives
    // 1750.
    double position = 2.5;
    float increment = 0.25f;
    EXPECT_FLOAT_EQ(oscRead(ramp.sample, position, increment), 1500.0f);
    EXPECT_FLOAT_EQ(oscRead(ramp.sample, position, increment), 1750.0f);
}

TEST_F(MelodyDsp, AOneShotStopsOnItsLastFrame) {
    for (const std::vector<int16_t>& frames :
         {std::vector<int16_t>{700}, std::vector<int16_t>{5, 6, 7, 700}}) {
        // A loop argument of 0 makes the sample a one-shot, judging by the expected stop; the
        // frame sets cover a single frame and four frames.
        tFixtureSample shot(frames, 0);
        for (const float step : {1.0f, 0.3f, 250.0f}) {
            SCOPED_TRACE(testing::Message() << frames.size() << " frames, step " << step);
            double position = 1.0;
            float increment = step;
            int endings = 0;
            float last = 0.0f;
            for (int k = 0; k < 40; ++k) {
                const bool moving = increment != 0.0f;
                last = oscRead(shot.sample, position, increment);
                // This counts only the call on which the increment falls from non-zero to zero;
                // exactly one such call means the stop latches and later reads stay parked.
                endings += moving && increment == 0.0f ? 1 : 0;
            }
            EXPECT_EQ(endings, 1);
            EXPECT_EQ(increment, 0.0f);
            EXPECT_EQ(last, 700.0f);
            // The position parks on the last frame in 1-based numbering, even when a step of 250
            // overshoots it.
            EXPECT_EQ(position, static_cast<double>(frames.size()));
        }
    }
}

// An empty fixture, dummySample and a null pointer all report no data, while a single frame is
// enough to have data.
TEST_F(MelodyDsp, ASampleWithoutFramesOrDataCannotBeRead) {
    tFixtureSample empty({}, 0);
    EXPECT_FALSE(sampleHasData(&empty.sample));
    EXPECT_FALSE(sampleHasData(&dummySample));
    EXPECT_FALSE(sampleHasData(nullptr));
    tFixtureSample one({1}, 0);
    EXPECT_TRUE(sampleHasData(&one.sample));
}

// ---- Filter design -----------------------------------------------------------------------------

std::complex<double> biquad(const double* coef, double omega) {
    // One stage: a gain of coef[2] times the double zero at Nyquist, (1 + z^-1)^2, over 1 + a1
    // z^-1 + a2 z^-2, so each stage uses three coefficients, a1, a2 and gain.
    const std::complex<double> z1 = std::polar(1.0, -omega);
    return coef[2] * (1.0 + 2.0 * z1 + z1 * z1) / (1.0 + coef[0] * z1 + coef[1] * z1 * z1);
}

// The response of the designed filter at the angular frequency omega.
std::complex<double> response(const double (&coef)[numFilterCoefs], int32_t slope, double omega) {
    std::complex<double> h = biquad(coef, omega);
    // Slope 1 is a single stage; any other slope cascades the second stage at coef + 3.
    if (slope != 1) h *= biquad(coef + 3, omega);
    return h;
}

// The reference: analog low-pass sections 1 / (s^2 + d s + 1) taken to the digital domain by the
// bilinear transform, s = j tan(omega / 2) / K, with the design's prewarped K = tan(pi fc / F)
// plus its half-sample term, computed in double precision from the cutoff law.
std::complex<double> reference(float x, float r, int32_t slope, double rate, double omega) {
    // The cutoff law: x = 0 gives 20 Hz, x = 0.7 about 1043 Hz and x = 1 about 20 kHz, with the
    // result capped at 0.46 times the rate.
    const double fc = std::min(std::exp2(14.286341 * x) + 19.0, 0.46 * rate);
    const double k = std::tan(std::numbers::pi * fc / rate) + 1.0 / (2.0 * rate);
    const std::complex<double> s(0.0, std::tan(omega / 2.0) / k);
    // These are the second-order and fourth-order Butterworth dampings.
    const std::vector<double> dampings =
        slope == 1 ? std::vector<double>{1.4142} : std::vector<double>{0.765367, 1.847759};
    std::complex<double> h = 1.0;
    for (const double d : dampings)
        h /= s * s + d / (8.0 * r + 1.0) * s + 1.0;
    return h;
}

TEST_F(MelodyDsp, TheFilterDesignMatchesTheBilinearReference) {
    for (const int32_t slope : {1, 2})
        for (const double rate : {44100.0, 8 * 44100.0})
            for (const float x : {0.0f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f})
                for (const float r : {0.0f, 0.5f, 1.0f}) {
                    SCOPED_TRACE(testing::Message()
                                 << "slope " << slope << " rate " << rate << " x " << x << " r " << r);
                    double coef[numFilterCoefs];
                    filterDesign(x, r, slope, rate, coef);
                    for (const double hz : {0.0, 20.0, 200.0, 1000.0, 5000.0, 15000.0, 20000.0}) {
                        const double omega = 2.0 * std::numbers::pi * hz / rate;
                        const double got = std::abs(response(coef, slope, omega));
                        const double want = std::abs(reference(x, r, slope, rate, omega));
                        // The match is checked within 0.01 dB at every frequency from DC up to 20
                        // kHz, which lies close to Nyquist at 44.1 kHz.
                        EXPECT_NEAR(20.0 * std::log10(got / want), 0.0, 0.01) << hz << " Hz";
                    }
                }
}

TEST_F(MelodyDsp, TheCutoffIsHalfPowerAndTheResonanceLiftsIt) {
    constexpr double rate = 44100.0;
    for (const int32_t slope : {1, 2})
        for (const float r : {0.0f, 0.25f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "slope " << slope << " r " << r);
            const float x = 0.7f; // about 1 kHz
            double coef[numFilterCoefs];
            filterDesign(x, r, slope, rate, coef);
            const double fc = filterCutoffHz(x);
            // At s = j each section has magnitude 1/d', so the peak is (8r + 1) / 1.4142 for one
            // stage and (8r + 1)^2 / (0.765367 x 1.847759) for two. At r = 0 both give about
            // 0.707, the half-power point.
            const double q = (8.0 * r + 1.0) / (slope == 1 ? 1.4142 : 0.765367 * 1.847759 / (8.0 * r + 1.0));
            const double atCutoff = std::abs(response(coef, slope, 2.0 * std::numbers::pi * fc / rate));
            EXPECT_NEAR(20.0 * std::log10(atCutoff / q), 0.0, 0.05);
            // At DC the numerator is 4 x gain, and the design normalizes this to unity.
            EXPECT_NEAR(std::abs(response(coef, slope, 0.0)), 1.0, 1e-9);
        }
}

TEST_F(MelodyDsp, TheFilterLimitFollowsTheOscillatorRate) {
    double single[numFilterCoefs];
    double eightfold[numFilterCoefs];
    constexpr double rate = 22050.0;
    filterDesign(1.0f, 0.0f, 1, rate, single);
    filterDesign(1.0f, 0.0f, 1, 8 * rate, eightfold);
    // At one step per sample the top cutoff is held at 0.46 x 22,050 Hz; at eight it is free.
    const double limit = 0.46 * rate;
    EXPECT_NEAR(std::abs(response(single, 1, 2.0 * std::numbers::pi * limit / rate)), std::sqrt(0.5), 0.01);
    const double top = filterCutoffHz(1.0f);
    EXPECT_GT(top, limit);
    EXPECT_NEAR(std::abs(response(eightfold, 1, 2.0 * std::numbers::pi * top / (8 * rate))), std::sqrt(0.5),
                0.01);
}

TEST_F(MelodyDsp, EveryDesignIsStable) {
    for (const double outputRate : {22050.0, 44100.0, 192000.0})
        for (int subVoices = 1; subVoices <= 16; ++subVoices)
            for (const int32_t slope : {1, 2})
                for (int xi = 0; xi <= 20; ++xi)
                    for (int ri = 0; ri <= 10; ++ri) {
                        const float x = xi / 20.0f;
                        const float r = ri / 10.0f;
                        double coef[numFilterCoefs];
                        // The design is swept over 3 rates x 16 sub-voice counts x 2 slopes x 21
                        // cutoffs x 11 resonances, 22,176 designs in all.
                        filterDesign(x, r, slope, outputRate * subVoices, coef);
                        for (int stage = 0; stage < (slope == 1 ? 1 : 2); ++stage) {
                            const double a1 = coef[3 * stage];
                            const double a2 = coef[3 * stage + 1];
                            // Both poles inside the unit circle: the stability triangle.
                            ASSERT_LT(std::fabs(a2), 1.0) << x << " " << r << " " << subVoices;
                            ASSERT_LT(std::fabs(a1), 1.0 + a2) << x << " " << r << " " << subVoices;
                        }
                    }
}

TEST_F(MelodyDsp, AFilterStageFollowsItsDifferenceEquation) {
    double coef[numFilterCoefs];
    filterDesign(0.6f, 0.3f, 1, 44100.0, coef);
    double state[numFilterStates] = {};
    // A step settles at the DC gain of 1.
    double y = 0.0;
    // After 20,000 samples of a unit step, the output must have settled to the DC gain; the state
    // array carries the stage's memory from call to call.
    for (int k = 0; k < 20000; ++k)
        y = filterStage(1.0, coef, state);
    EXPECT_NEAR(y, 1.0, 1e-9);
}

// ---- Pan law -----------------------------------------------------------------------------------

TEST_F(MelodyDsp, TheMidiPanShiftsTheChannelPanTowardEitherSide) {
    struct tCase {
        float pan;
        float midiPan;
        float expected;
    };
    // A MIDI pan of 64 leaves the pan alone. Above 64 the pan moves right by (m - 64)/64 of the
    // distance left to 1, so 0.2 with 96 gives 0.2 + 0.8 x 0.5 = 0.6. Below 64 it moves left in
    // proportion to the pan itself, so 0.5 with 32 gives 0.25. At 127, 63/64 of the distance is
    // covered, so 0.0 becomes 0.984375.
    for (const tCase& c : {tCase{0.5f, 64.0f, 0.5f}, tCase{0.5f, 0.0f, 0.0f}, tCase{0.5f, 127.0f, 0.9921875f},
                           tCase{0.5f, 96.0f, 0.75f}, tCase{0.5f, 32.0f, 0.25f}, tCase{0.2f, 96.0f, 0.6f},
                           tCase{1.0f, 0.0f, 0.0f}, tCase{0.0f, 127.0f, 0.984375f}}) {
        EXPECT_FLOAT_EQ(shiftPan(c.pan, c.midiPan), c.expected) << c.pan << " " << c.midiPan;
    }
}

} // namespace
