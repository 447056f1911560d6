#include "effects/ifxType.h"
#include "effects/reverbs.h"
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"
#include "tests/support/echoProbe.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Long enough for TONE and LEVEL to slew from their start values to any target.
constexpr int kWarmUp = 4096;

class Reverbs : public EffectFramework {};

bool differ(const std::vector<float>& a, const std::vector<float>& b) {
    return !std::equal(a.begin(), a.end(), b.begin());
}

TEST_F(Reverbs, LineLengthsScaleToTheRateAndStayPrime) {
    const struct {
        float rate;
        std::vector<int> bases, lengths;
    } cases[] = {
        {44100.0f, {601, 691, 773, 839, 919, 1061}, {601, 691, 773, 839, 919, 1061}},
        {44100.0f, {347, 113, 37, 59, 53, 43, 31, 29}, {347, 113, 37, 59, 53, 43, 31, 29}},
        {44100.0f,
         {1093, 1187, 1297, 1483, 1693, 2011, 2687, 3313},
         {1093, 1187, 1297, 1483, 1693, 2011, 2687, 3313}},
        {48000.0f, {601, 691, 773, 839, 919, 1061}, {659, 757, 853, 919, 1009, 1163}},
        {48000.0f, {347, 113, 37, 59, 53, 43, 31, 29}, {379, 127, 41, 67, 59, 47, 37, 37}},
        {96000.0f, {601, 3313, 29}, {1319, 7213, 67}},
        {22050.0f, {601, 29, 31}, {307, 17, 17}},
    };
    for (const auto& c : cases)
        for (size_t k = 0; k < c.bases.size(); ++k)
            EXPECT_EQ(tReverbLine::scaledLength(c.bases[k], c.rate), c.lengths[k])
                << c.bases[k] << " at " << c.rate;
}

TEST_F(Reverbs, GateReverbStopsShortAtTimeZeroAndDecaysInFiveTimesTime) {
    const struct {
        float time;
        double maxTailSeconds; // to -60 dB of the peak
        double decaySeconds;   // 0: not measured
    } cases[] = {{0.0f, 0.3, 0.0}, {0.2f, 2.0, 1.0}};
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(ifxGateReverb), c.time, 1.0f, 1.0f);
        tStereoSignal out = impulseResponse(drive.process(), 3 * 44100, kWarmUp);
        ASSERT_EQ(out.left[0], 1.0f);
        out.left[0] = out.right[0] = 0.0f; // the dry impulse; the rest is reverberation

        EXPECT_LT(static_cast<double>(tailEnd(out.left, 60.0)) / 44100.0, c.maxTailSeconds) << c.time;
        if (c.decaySeconds > 0.0) {
            EXPECT_NEAR(decayTime(out.left, 44100.0), c.decaySeconds, 0.25 * c.decaySeconds) << c.time;
            EXPECT_NEAR(decayTime(out.right, 44100.0), c.decaySeconds, 0.25 * c.decaySeconds) << c.time;
        }
        EXPECT_TRUE(differ(out.left, out.right)) << c.time;
    }
}

// The network kinds add a pre-delayed dry copy at 0.5 x LEVEL to their tail (the spring has no
// pre-delay), and each line is silent until it has been filled once.
TEST_F(Reverbs, NetworkReverbsAddAPreDelayedDryCopyBeforeTheirTail) {
    const struct {
        int type;
        float rate;
        int preDelay;
        int shortestLine; // delay of the shortest network line in samples
        float first;      // output at the impulse
    } cases[] = {
        {ifxRoomReverb, 44100.0f, 662, 600, 1.0f},
        {ifxHallReverb, 44100.0f, 1764, 600, 1.0f},
        {ifxSpringReverb, 44100.0f, 0, 600, 1.5f},
        {ifxRoomReverb, 48000.0f, 720, 658, 1.0f},
    };
    const double t5 = (0.98 * 0.2 + 0.02) * 5.0; // TIME 0.2: 1.08 s
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(c.type), 0.2f, 1.0f, 1.0f);
        drive.sampleRate = c.rate;
        const tStereoSignal out = impulseResponse(drive.process(), static_cast<int>(2.5 * c.rate), kWarmUp);
        const int tailStart = c.preDelay + c.shortestLine;
        for (const auto* channel : {&out.left, &out.right}) {
            const std::vector<float>& s = *channel;
            EXPECT_EQ(s[0], c.first) << c.type;
            if (c.preDelay > 0) {
                EXPECT_EQ(s[static_cast<size_t>(c.preDelay)], 0.5f) << c.type;
            }
            for (int n = 1; n < tailStart; ++n) {
                if (n != c.preDelay) {
                    ASSERT_EQ(s[static_cast<size_t>(n)], 0.0f) << c.type << " at " << n;
                }
            }
            EXPECT_NE(s[static_cast<size_t>(tailStart)], 0.0f) << c.type;
            EXPECT_NEAR(decayTime(s, c.rate, static_cast<size_t>(c.preDelay + 1)), t5, 0.25 * t5) << c.type;
        }
        EXPECT_TRUE(differ(out.left, out.right)) << c.type;
    }
}

// A changed TIME (and, for the network kinds, TONE) recomputes at once: switching to a value just
// before the impulse gives the response of an effect that had that value all along.
TEST_F(Reverbs, ChangedTimeOrToneActsAtOnce) {
    const struct {
        int type;
        int index;
    } cases[] = {{ifxGateReverb, 0}, {ifxRoomReverb, 0}, {ifxRoomReverb, 1}, {ifxSpringReverb, 1}};
    for (const auto& c : cases) {
        tStereoSignal responses[2];
        for (int changed = 0; changed < 2; ++changed) {
            tInsertDriver drive(makeEffect(c.type), 0.2f, 0.1f, 1.0f);
            const tStereoProcess process = [&](float* l, float* r, int n) {
                drive.values[c.index] = changed == 1 && drive.processed < kWarmUp ? 0.9f : 0.2f;
                drive(l, r, n);
            };
            responses[changed] = impulseResponse(process, 44100, kWarmUp);
        }
        EXPECT_EQ(responses[0].left, responses[1].left) << c.type << " parameter " << c.index;
        EXPECT_EQ(responses[0].right, responses[1].right) << c.type << " parameter " << c.index;
    }
}

// Calls of one sample and calls of odd lengths, some longer than a sub-block, sound alike, also
// where the network's shortest line is shorter than a sub-block (below 1,250 Hz) and while TIME
// and TONE change where calls of both kinds begin.
TEST_F(Reverbs, NetworkReverbsSoundAlikeWhateverTheLengthsOfTheirCalls) {
    constexpr int period = 109; // the sum of the lengths below
    for (int type : {ifxRoomReverb, ifxHallReverb, ifxSpringReverb})
        for (const float rate : {300.0f, 1000.0f, 8000.0f, 44100.0f, 384000.0f}) {
            const auto render = [&](std::initializer_list<int> lengths) {
                tInsertDriver drive(makeEffect(type), 0.9f, 0.5f, 1.0f);
                drive.sampleRate = rate;
                tStereoSignal out{testNoise(30 * period, 81), testNoise(30 * period, 82)};
                processInCalls(
                    [&](float* l, float* r, int n) {
                        const bool moved = drive.processed / period % 3 == 1;
                        drive.values[0] = moved ? 0.8f : 0.9f;
                        drive.values[1] = moved ? 0.52f : 0.5f;
                        drive(l, r, n);
                    },
                    out.left, out.right, lengths);
                return out;
            };
            const tStereoSignal want = render({1});
            const tStereoSignal got = render({16, 7, 1, 13, 3, 64, 5});
            EXPECT_EQ(got.left, want.left) << type << " at " << rate;
            EXPECT_EQ(got.right, want.right) << type << " at " << rate;
        }
}

// Before the first setParamValue every target is unset; a calc from a sample-rate change in that
// state must not derive gains above 1 or a negative tone frequency.
TEST_F(Reverbs, UnsetTargetsAtTheFirstCalcGiveAFiniteDecayingTail) {
    for (int type : {ifxGateReverb, ifxRoomReverb, ifxHallReverb, ifxSpringReverb}) {
        CIFX& fx = makeEffect(type);
        fx.setSampleRate(44100.0f);
        tStereoSignal out{std::vector<float>(3 * 44100), std::vector<float>(3 * 44100)};
        out.left[0] = out.right[0] = 1.0f;
        processInBlocks([&](float* l, float* r, int n) { fx.process(l, r, n); }, out.left, out.right);

        for (const auto* channel : {&out.left, &out.right}) {
            const std::vector<float>& s = *channel;
            ASSERT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); })) << type;
            const float early = peakOf(s, 1, 11025);
            const float late = peakOf(s, s.size() - 11025, s.size());
            EXPECT_GT(early, 0.0f) << type;
            EXPECT_LT(late, 0.01f * early) << type;
        }
    }
}

TEST_F(Reverbs, DisplayTexts) {
    const struct {
        int type, index;
        float value;
        const char* text;
    } cases[] = {
        {ifxGateReverb, 0, 1.0f, "5.00 sec"},
        {ifxGateReverb, 0, 0.0f, "0.00 sec"},
        {ifxGateReverb, 1, 0.5f, "50.0 %"},
        {ifxGateReverb, 2, 0.5f, "-6.02 dB"},
        {ifxRoomReverb, 0, 0.0f, "0.10 sec"},
        {ifxHallReverb, 0, 1.0f, "5.00 sec"},
        {ifxSpringReverb, 1, 1.0f, "100.0 %"},
        // The network kinds scale their wet signal by 0.5 x LEVEL.
        {ifxRoomReverb, 2, 1.0f, "-6.02 dB"},
        {ifxHallReverb, 2, 0.5f, "-12.04 dB"},
        {ifxSpringReverb, 2, 0.0f, "-oo"},
    };
    for (const auto& c : cases) {
        char text[kEfxTextSize] = "";
        makeEffect(c.type).value2string(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << c.type << " parameter " << c.index << " at " << c.value;
    }
    for (int type : {ifxGateReverb, ifxRoomReverb}) {
        char text[kEfxTextSize] = "untouched";
        makeEffect(type).value2string(3, 0.5f, text);
        EXPECT_STREQ(text, "untouched") << type;
    }
}

} // namespace
