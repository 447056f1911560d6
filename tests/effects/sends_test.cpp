#include "effects/sends.h"

#include "dsp/lookupTables.h"
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"
#include "tests/effects/sweepProbe.h"
#include "tests/support/echoProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;

// Drives a send effect as the engine does: init at creation and the sample rate once (from the
// engine's sample-rate hook), then for every call of at most 16 samples the four values of the
// send slot and process on the bus.
struct tSendDrive {
    CSFX& fx;
    std::array<float, 4> values;

    void operator()(float* left, float* right, int count) {
        fx.setParamValue(values.data());
        fx.process(left, right, count);
    }
    tStereoProcess process() { return std::ref(*this); }
};

template <class Kind> std::unique_ptr<CSFX> started(float sampleRate = kRate) {
    auto fx = std::make_unique<Kind>();
    fx->init();
    fx->setSampleRate(sampleRate);
    return fx;
}

bool allFinite(const std::vector<float>& s) {
    return std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); });
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

class Sends : public EffectFramework {};

// ---- Send chorus ------------------------------------------------------------------------------

// At Width 0 the line is read at a fixed distance: the circle less the read offset (1985 - 1323
// at 44.1 kHz, 2160 - 1440 at 48 kHz). The bus carries only that, at Level squared.
TEST_F(Sends, ChorusBusCarriesTheDelayedSendOnlyAtLevelSquared) {
    const struct {
        float rate;
        float level;
        float gain;
        int delay;
    } cases[] = {
        {kRate, 0.0f, 0.0f, 662},
        {kRate, 0.5f, 0.25f, 662},
        {kRate, 1.0f, 1.0f, 662},
        {48000.0f, 1.0f, 1.0f, 720},
    };
    const std::vector<float> inLeft = testNoise(kSettleSamples + 3000, 31);
    const std::vector<float> inRight = testNoise(kSettleSamples + 3000, 32);
    for (const auto& c : cases) {
        const auto fx = started<CSFXChorus>(c.rate);
        tSendDrive drive{*fx, {0.5f, 0.0f, 0.5f, c.level}};
        tStereoSignal out{inLeft, inRight};
        processInBlocks(drive.process(), out.left, out.right);
        const auto d = static_cast<size_t>(c.delay);
        for (size_t n = kSettleSamples; n < inLeft.size(); ++n) {
            ASSERT_EQ(out.left[n], c.gain * inLeft[n - d]) << c.level << " at " << n;
            ASSERT_EQ(out.right[n], c.gain * inRight[n - d]) << c.level << " at " << n;
        }
    }
}

// Spread puts the right LFO up to half a cycle after the left one.
TEST_F(Sends, ChorusSpreadSetsTheRightSweepApartFromTheLeft) {
    const struct {
        float spread;
        double ahead; // part of a cycle
    } cases[] = {{0.0f, 0.0}, {0.5f, 0.25}, {1.0f, 0.5}};
    constexpr double cycle = 44100.0 / 20.0; // Rate 1: 20 Hz
    const std::vector<float> ramp = testRamp(kSettleSamples + 4 * 2205);
    for (const auto& c : cases) {
        const auto fx = started<CSFXChorus>();
        tSendDrive drive{*fx, {1.0f, 1.0f, c.spread, 1.0f}};
        tStereoSignal out{ramp, ramp};
        processInBlocks(drive.process(), out.left, out.right);
        if (c.spread == 0.0f) { // once Spread has come down from its start value
            EXPECT_TRUE(std::equal(out.left.begin() + kSettleSamples, out.left.end(),
                                   out.right.begin() + kSettleSamples));
            continue;
        }
        const double apart = expectSweepAhead(rampDelays(out.left), rampDelays(out.right), kSettleSamples,
                                              c.ahead * cycle, "spread " + std::to_string(c.spread));
        EXPECT_GT(apart, 100.0) << c.spread; // the two channels really sweep apart
    }
}

// ---- Send reverb ------------------------------------------------------------------------------

// Level scales only the reverberation: at Level 0 the bus still returns the mono send, delayed
// by 1 + int(v^2 x (P - 1)) samples with P = 150 ms of samples. The text of 0.5 reads "75.0 ms"
// while 37.5 ms (and one sample) is applied.
TEST_F(Sends, ReverbReturnsThePreDelayedSendAtFullLevelEvenAtLevelZero) {
    const struct {
        float rate;
        float preDelay;
        int delay;
    } cases[] = {
        {kRate, 0.0f, 1},
        {kRate, 0.5f, 1654},
        {kRate, 1.0f, 6615},
        {48000.0f, 1.0f, 7200},
    };
    for (const auto& c : cases) {
        const auto fx = started<CSFXReverb>(c.rate);
        tSendDrive drive{*fx, {c.preDelay, 0.3f, 0.5f, 0.0f}};
        const size_t length = static_cast<size_t>(c.delay) + 2000;
        const tStereoSignal in{testNoise(length, 41), testNoise(length, 42)};
        // The warm-up lets Level fall from its start value 0.5 to 0.
        const tStereoSignal out = renderAfterWarmUp(drive.process(), 2000, in);
        const auto d = static_cast<size_t>(c.delay);
        for (size_t n = 0; n < length; ++n) {
            const float send = n < d ? 0.0f : (in.left[n - d] + in.right[n - d]) * 0.5f;
            ASSERT_EQ(out.left[n], send) << c.preDelay << " at " << n;
            ASSERT_EQ(out.right[n], send) << c.preDelay << " at " << n;
        }
    }
}

TEST_F(Sends, ReverbTailDecaysInItsTimeAndDiffersBetweenTheChannels) {
    for (const float time : {0.1f, 0.3f}) {
        const double t5 = (0.98 * time + 0.02) * 5.0;
        const auto fx = started<CSFXReverb>();
        tSendDrive drive{*fx, {0.0f, time, 1.0f, 1.0f}};
        tStereoSignal out = impulseResponse(drive.process(), static_cast<int>(2.3 * t5 * kRate), 4096);
        for (auto* channel : {&out.left, &out.right}) {
            std::vector<float>& s = *channel;
            ASSERT_TRUE(allFinite(s)) << time;
            EXPECT_EQ(s[0], 0.0f) << time;
            EXPECT_EQ(s[1], 1.0f) << time; // the send itself, one sample late
            s[1] = 0.0f;
            EXPECT_NEAR(decayTime(s, kRate, 2), t5, 0.25 * t5) << time;
        }
        EXPECT_LT(std::fabs(correlation(out.left, out.right)), 0.5) << time;
    }
}

// The send reverb as it was first written, one sample at a time in plain floats, kept to hold the
// faster forms to its sound: the pre-delayed mono send, twelve lines in a ring each read after its
// length less one sample, times its decay gain, through a one-pole tone filter, summed with the
// taps' signs, and fed the send less a sixth of all outputs plus the next line's output.
class tReferenceReverb {
public:
    tReferenceReverb(float rate, std::array<float, 4> values) : values(values) {
        const float samples = fdnDecaySeconds(values[1]) * rate;
        for (int k = 0; k < tFdnNetwork::numLines; ++k) {
            line[k].length = tReverbLine::scaledLength(sfxReverbFdnFeedback[k], rate);
            line[k].gain = std::pow(10.0f, -3.0f * static_cast<float>(line[k].length) / samples);
        }
        const float w =
            2.0f * std::numbers::pi_v<float> * (values[2] * values[2] * values[2] * 18000.0f + 5000.0f);
        toneA = w / (2.0f * rate + w);
        toneB = (2.0f * rate - w) / (2.0f * rate + w);
        const int size = std::max(1, static_cast<int>(static_cast<double>(rate) * 150.0 * 0.001 + 0.5));
        behind = 1 + static_cast<int>(values[0] * values[0] * static_cast<float>(size - 1));
    }

    void process(float& left, float& right) {
        level = slewPerSample(level, values[3] * values[3]);
        const size_t t = sent.size();
        sent.push_back((left + right) * 0.5f);
        const float s = t >= static_cast<size_t>(behind) ? sent[t - static_cast<size_t>(behind)] : 0.0f;
        float y[tFdnNetwork::numLines];
        float wet[2] = {0.0f, 0.0f};
        float plain = 0.0f;
        for (int k = 0; k < tFdnNetwork::numLines; ++k) {
            tLine& l = line[k];
            const size_t delay = static_cast<size_t>(l.length - 1);
            const float r = (t >= delay ? l.fed[t - delay] : 0.0f) * l.gain;
            y[k] = (r + l.input) * toneA + l.output * toneB;
            l.input = r;
            l.output = y[k];
            wet[0] += k % 2 == 0 ? y[k] : -y[k];
            wet[1] += k % 4 < 2 ? y[k] : -y[k];
            plain += y[k];
        }
        for (int k = 0; k < tFdnNetwork::numLines; ++k)
            line[k].fed.push_back(s - plain * 0.16666667f + y[(k + 1) % tFdnNetwork::numLines]);
        left = s + level * wet[0];
        right = s + level * wet[1];
    }

private:
    struct tLine {
        int length = 0;
        float gain = 0.0f;
        float input = 0.0f;
        float output = 0.0f;
        std::vector<float> fed; // everything the line was fed
    };
    std::array<float, 4> values;
    tLine line[tFdnNetwork::numLines];
    float toneA = 0.0f;
    float toneB = 0.0f;
    int behind = 1;
    float level = 0.5f; // where every send effect's smoothed values start
    std::vector<float> sent;
};

// The reverb sounds as the reference does, to at least 80 dB under the signal, on bursts of noise
// with their tails, at settings from the shortest to a long decay, dull to bright, with and without
// pre-delay, at the usual rates.
TEST_F(Sends, ReverbSoundsAsItsReferenceToEightyDecibels) {
    const struct {
        float rate;
        std::array<float, 4> values;
    } cases[] = {
        {kRate, {0.0f, 0.25f, 0.5f, 0.5f}}, // the default program's
        {kRate, {0.3f, 0.0f, 0.0f, 1.0f}},    {kRate, {1.0f, 1.0f, 1.0f, 0.8f}},
        {48000.0f, {0.5f, 0.6f, 0.3f, 0.7f}}, {96000.0f, {0.2f, 0.4f, 0.9f, 0.9f}},
    };
    for (const auto& c : cases) {
        const size_t length = static_cast<size_t>(2.5f * c.rate);
        tStereoSignal in{testNoise(length, 81), testNoise(length, 82)};
        // Bursts of a tenth of a second, each followed by its tail.
        for (size_t n = 0; n < length; ++n)
            if (n % static_cast<size_t>(0.8f * c.rate) >= static_cast<size_t>(0.1f * c.rate))
                in.left[n] = in.right[n] = 0.0f;
        const auto fx = started<CSFXReverb>(c.rate);
        fx->allowRest(false);
        tSendDrive drive{*fx, c.values};
        tStereoSignal out = in;
        processInBlocks(drive.process(), out.left, out.right);
        tReferenceReverb reference(c.rate, c.values);
        double signal = 0.0;
        double error = 0.0;
        for (size_t n = 0; n < length; ++n) {
            float want[2] = {in.left[n], in.right[n]};
            reference.process(want[0], want[1]);
            const float got[2] = {out.left[n], out.right[n]};
            for (int side = 0; side < 2; ++side) {
                signal += static_cast<double>(want[side]) * want[side];
                const double e = static_cast<double>(got[side]) - want[side];
                error += e * e;
            }
        }
        ASSERT_GT(signal, 0.0);
        EXPECT_LT(10.0 * std::log10(error / signal + 1e-300), -80.0)
            << c.rate << " Hz, time " << c.values[1] << ", tone " << c.values[2];
    }
}

// ---- Both -------------------------------------------------------------------------------------

struct tSendKind {
    const char* name;
    std::unique_ptr<CSFX> (*make)();
};

std::unique_ptr<CSFX> makeChorus() {
    return std::make_unique<CSFXChorus>();
}
std::unique_ptr<CSFX> makeReverb() {
    return std::make_unique<CSFXReverb>();
}

const tSendKind kKinds[] = {{"chorus", makeChorus}, {"reverb", makeReverb}};

TEST_F(Sends, BeforeASampleRateBothLeaveTheirBusesAsTheyAre) {
    const std::vector<float> inLeft = testNoise(4000, 51);
    const std::vector<float> inRight = testNoise(4000, 52);
    for (const tSendKind& kind : kKinds) {
        const auto fx = kind.make();
        fx->init();
        tSendDrive drive{*fx, {0.7f, 0.6f, 0.5f, 1.0f}};
        tStereoSignal out{inLeft, inRight};
        processInBlocks(drive.process(), out.left, out.right);
        EXPECT_EQ(out.left, inLeft) << kind.name;
        EXPECT_EQ(out.right, inRight) << kind.name;
    }
}

// The sample-rate hook runs before the engine has handed over any value; the targets are still
// unset then, and nothing derived from them may blow the bus up.
TEST_F(Sends, UnsetTargetsAtTheFirstSampleRateGiveAFiniteDecayingOutput) {
    for (const tSendKind& kind : kKinds) {
        const auto fx = kind.make();
        fx->init();
        fx->setSampleRate(kRate);
        tStereoSignal out{std::vector<float>(3 * 44100), std::vector<float>(3 * 44100)};
        out.left[100] = out.right[100] = 1.0f;
        processInBlocks([&](float* l, float* r, int n) { fx->process(l, r, n); }, out.left, out.right);
        for (const auto* channel : {&out.left, &out.right}) {
            const std::vector<float>& s = *channel;
            ASSERT_TRUE(allFinite(s)) << kind.name;
            const float early = peakOf(s, 0, 11025);
            EXPECT_GT(early, 0.0f) << kind.name;
            EXPECT_LT(peakOf(s, s.size() - 11025, s.size()), 0.01f * early) << kind.name;
        }
    }
}

// An all-sound-off stops what the send effects hold. The reverb's pre-delay is made longer a
// little after the stop, so that it reaches back past everything written since.
TEST_F(Sends, InitSilencesWhatTheyHeld) {
    for (const tSendKind& kind : kKinds) {
        const auto fx = kind.make();
        fx->init();
        fx->setSampleRate(kRate);
        tSendDrive drive{*fx, {0.0f, 1.0f, 1.0f, 1.0f}};
        std::vector<float> left = testNoise(22050, 61);
        std::vector<float> right = testNoise(22050, 62);
        processInBlocks(drive.process(), left, right);

        fx->init();
        tStereoSignal out{std::vector<float>(22050), std::vector<float>(22050)};
        processInBlocks(
            [&](float* l, float* r, int n) {
                drive(l, r, n);
                drive.values[0] = 1.0f;
            },
            out.left, out.right);
        EXPECT_EQ(peakOf(out.left, 0, out.left.size()), 0.0f) << kind.name;
        EXPECT_EQ(peakOf(out.right, 0, out.right.size()), 0.0f) << kind.name;
    }
}

// Calls of one sample and calls of odd lengths, some longer than a sub-block, sound alike, also
// where the reverb's shortest line is shorter than a sub-block (below 1,250 Hz) and while values
// move, stand and move again. The values change where calls of both kinds begin.
TEST_F(Sends, BothSoundAlikeWhateverTheLengthsOfTheirCalls) {
    constexpr int period = 109; // the sum of the lengths below
    const auto render = [](CSFX& fx, std::initializer_list<int> lengths) {
        tSendDrive drive{fx, {}};
        int processed = 0;
        tStereoSignal out{testNoise(30 * period, 71), testNoise(30 * period, 72)};
        processInCalls(
            [&](float* l, float* r, int n) {
                const bool moved = processed / period % 3 == 1;
                drive.values = {moved ? 0.3f : 0.2f, moved ? 0.61f : 0.6f, moved ? 0.49f : 0.5f, 0.7f};
                drive(l, r, n);
                processed += n;
            },
            out.left, out.right, lengths);
        return out;
    };
    for (const tSendKind& kind : kKinds)
        for (const float rate : {300.0f, 1000.0f, 8000.0f, 44100.0f, 384000.0f}) {
            const auto single = kind.make();
            const auto calls = kind.make();
            for (CSFX* fx : {single.get(), calls.get()}) {
                fx->init();
                fx->setSampleRate(rate);
            }
            const tStereoSignal want = render(*single, {1});
            const tStereoSignal got = render(*calls, {16, 7, 1, 13, 3, 64, 5});
            EXPECT_EQ(got.left, want.left) << kind.name << " at " << rate;
            EXPECT_EQ(got.right, want.right) << kind.name << " at " << rate;
        }
}

TEST_F(Sends, DisplayTexts) {
    CSFXChorus chorus;
    CSFXReverb reverb;
    const struct {
        CSFX& fx;
        int index;
        float value;
        const char* text;
    } cases[] = {
        {chorus, 0, 0.0f, "0.10 Hz"},  {chorus, 0, 1.0f, "20.00 Hz"}, {chorus, 1, 0.5f, "50.0 %"},
        {chorus, 2, 1.0f, "100.0 %"},  {chorus, 3, 0.0f, "-oo"},      {chorus, 3, 1.0f, "0.00 dB"},
        {chorus, 3, 0.5f, "-6.02 dB"}, {reverb, 0, 0.5f, "75.0 ms"},  {reverb, 0, 1.0f, "150.0 ms"},
        {reverb, 1, 0.0f, "0.10 sec"}, {reverb, 1, 1.0f, "5.00 sec"}, {reverb, 2, 0.25f, "25.0 %"},
        {reverb, 3, 0.0f, "-oo"},      {reverb, 3, 1.0f, "0.00 dB"},
    };
    for (const auto& c : cases) {
        char text[kEfxTextSize] = "";
        c.fx.value2string(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << typeid(c.fx).name() << " " << c.index << " " << c.value;
    }
    for (CSFX* fx : {static_cast<CSFX*>(&chorus), static_cast<CSFX*>(&reverb)}) {
        char text[kEfxTextSize] = "untouched";
        fx->value2string(4, 0.5f, text);
        EXPECT_STREQ(text, "untouched") << typeid(*fx).name();
    }
}

} // namespace

// ---- Resting while the bus is silent ----------------------------------------------------------

// The same send effect twice, one allowed to rest and one not, on a burst, a long silence and a
// burst that starts in the middle of a sub-block: the two buses agree on every sample, so no tail
// above the floor was cut and
// the rested effect sounds again from the very sample its input returns. The silence carries the
// engine's anti-denormal noise, as a bus does.
struct tRestCase {
    const char* name;
    std::unique_ptr<CSFX> (*make)(float);
    std::array<float, 4> values;
    bool rests; // within the silence
    // The values from the middle of the silence on: a change that comes while the effect rests
    // moves its smoothed values and clocks as the full processing moves them.
    std::array<float, 4> later;
};

class SendRest : public testing::TestWithParam<tRestCase> {};

TEST_P(SendRest, RestsOnlyOnceTheTailHasDecayedAndWakesOnTheSampleItsInputReturns) {
    const tRestCase& c = GetParam();
    std::unique_ptr<CSFX> resting = c.make(kRate);
    std::unique_ptr<CSFX> full = c.make(kRate);
    full->allowRest(false);

    constexpr int kBurst = 3000;
    constexpr int kSilence = 3 * 44100;
    constexpr int kReturn = kBurst + kSilence + 7; // inside a sub-block of 16
    constexpr int kLength = kReturn + 4000;
    std::vector<float> input(kLength);
    uint32_t x = 12345;
    for (int i = 0; i < kLength; ++i) {
        x = x * 1664525u + 1013904223u;
        const float noise = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
        input[static_cast<size_t>(i)] =
            i < kBurst || i >= kReturn ? 0.5f * noise : antiDenormalWN[static_cast<size_t>(i) % 1024];
    }

    float largestGap = 0.0f;
    bool restedBeforeReturn = false;
    bool restedAfterReturn = false;
    for (int at = 0; at < kLength; at += 16) {
        const int n = std::min(16, kLength - at);
        float bus[2][2][16];
        for (auto& pair : bus)
            for (auto& side : pair)
                std::copy_n(input.begin() + at, n, side);
        for (CSFX* fx : {resting.get(), full.get()}) {
            auto& pair = bus[fx == full.get()];
            fx->setParamValue(at < kBurst + kSilence / 2 ? c.values.data() : c.later.data());
            fx->process(pair[0], pair[1], n);
        }
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < n; ++k)
                largestGap = std::max(largestGap, std::fabs(bus[0][side][k] - bus[1][side][k]));
        if (at + n <= kReturn) restedBeforeReturn = restedBeforeReturn || resting->isResting();
        if (at + n > kReturn) restedAfterReturn = restedAfterReturn || resting->isResting();
    }
    EXPECT_EQ(restedBeforeReturn, c.rests);
    EXPECT_FALSE(restedAfterReturn);
    EXPECT_FALSE(full->isResting());
    EXPECT_LT(largestGap, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SendRest,
    testing::Values(tRestCase{"Chorus",
                              [](float rate) { return started<CSFXChorus>(rate); },
                              {0.7f, 0.6f, 0.5f, 0.9f},
                              true,
                              {0.7f, 0.6f, 0.5f, 0.9f}},
                    tRestCase{"ChorusChangedWhileResting",
                              [](float rate) { return started<CSFXChorus>(rate); },
                              {0.7f, 0.6f, 0.5f, 0.9f},
                              true,
                              {0.7f, 0.2f, 0.9f, 0.4f}},
                    // A short decay, so that the tail falls below the floor within the silence.
                    tRestCase{"Reverb",
                              [](float rate) { return started<CSFXReverb>(rate); },
                              {0.3f, 0.0f, 0.5f, 0.9f},
                              true,
                              {0.3f, 0.0f, 0.5f, 0.9f}},
                    // A decay longer than the silence: the tail never rests in it.
                    tRestCase{"LongReverb",
                              [](float rate) { return started<CSFXReverb>(rate); },
                              {0.3f, 1.0f, 0.5f, 0.9f},
                              false,
                              {0.3f, 1.0f, 0.5f, 0.9f}}),
    [](const testing::TestParamInfo<tRestCase>& info) { return std::string(info.param.name); });
