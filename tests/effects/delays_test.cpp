#include "effects/ifxType.h"
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"
#include "tests/support/echoProbe.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Long enough for FBK and LEVEL to slew from their start values to any target.
constexpr int kWarmUp = 2048;

// Two periods of 100 Hz at full scale: far below the feedback low-pass, and shorter than the
// shortest delay.
const std::vector<float>& burst() {
    static const std::vector<float> b = sineSignal(100.0, 44100.0, 2 * 441, 1.0);
    return b;
}
const int kBurst = static_cast<int>(burst().size());

// Output for `input` on both channels (padded with silence to `length`) after the warm-up.
tStereoSignal render(const tStereoProcess& process, const std::vector<float>& input, int length) {
    std::vector<float> padded(static_cast<size_t>(length));
    std::copy_n(input.begin(), std::min(input.size(), padded.size()), padded.begin());
    return renderAfterWarmUp(process, kWarmUp, {padded, padded});
}

// Each pass through the feedback low-pass delays the 100 Hz burst by about 1.4 samples, so the
// correlation peak of an echo that took `passes` passes lies up to 2 samples per pass late.
::testing::AssertionResult echoesAt(const tEcho& echo, int lag, int passes) {
    if (echo.lag >= lag && echo.lag <= lag + 2 * passes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "echo at " << echo.lag << ", expected " << lag << " + 0.." << 2 * passes;
}

class Delays : public EffectFramework {};

TEST_F(Delays, EchoComesOneNoteValueLateAtTheSquaredLevel) {
    const struct {
        double bpm;
        float time, level;
        int lag;
        double gain;
    } cases[] = {
        {120.0, 0.3f, 1.0f, 22050, 1.0},  // "1/4"
        {120.0, 0.3f, 0.5f, 22050, 0.25}, // LEVEL is applied squared
        {120.0, 0.0f, 1.0f, 88200, 1.0},  // "1/1"
        {120.0, 1.0f, 1.0f, 919, 1.0},    // "1/64T"
        {200.0, 0.3f, 1.0f, 13230, 1.0},
    };
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(ifxDelay), c.time, 0.0f, c.level);
        drive.bpm = c.bpm;
        const tStereoSignal out = render(drive.process(), burst(), c.lag + 3 * kBurst);
        for (const auto* channel : {&out.left, &out.right}) {
            const tEcho echo = findEcho(burst(), *channel, kBurst);
            EXPECT_TRUE(echoesAt(echo, c.lag, 1)) << c.time << " at " << c.bpm;
            EXPECT_NEAR(echo.gain, c.gain, 0.02) << c.time << " at " << c.bpm;
        }
    }
}

// A host tempo below 40 counts as 40; handed over before every call, it must not restart the line.
TEST_F(Delays, ThirtyBpmEchoesAfterTheWholeSixSecondLine) {
    for (double bpm : {30.0, 20.0}) {
        tInsertDriver drive(makeEffect(ifxDelay), 0.0f, 0.0f, 1.0f);
        drive.bpm = bpm;
        const tStereoSignal out = render(drive.process(), burst(), 264600 + 2 * kBurst);
        const tEcho echo = findEcho(burst(), out.left, kBurst);
        EXPECT_TRUE(echoesAt(echo, 264600, 1)) << bpm;
        EXPECT_NEAR(echo.gain, 1.0, 0.02) << bpm;
    }
}

TEST_F(Delays, FeedbackScalesEveryLaterEcho) {
    // FBK 1 recirculates at 0.95 through the low-pass, so echoes always die away.
    const struct {
        float fbk;
        double ratio;
    } cases[] = {{0.0f, 0.0}, {0.5f, 0.475}, {1.0f, 0.95}};
    constexpr int d = 919;
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(ifxDelay), 1.0f, c.fbk, 1.0f);
        const tStereoSignal out = render(drive.process(), burst(), 6 * d);
        tEcho previous = findEcho(burst(), out.left, kBurst);
        ASSERT_TRUE(echoesAt(previous, d, 1));
        for (int k = 2; k <= 4; ++k) {
            const tEcho echo = findEcho(burst(), out.left, static_cast<size_t>(previous.lag + kBurst));
            if (c.ratio == 0.0) {
                EXPECT_EQ(echo.lag, -1) << "no second echo without feedback";
                break;
            }
            EXPECT_TRUE(echoesAt(echo, k * d, k)) << c.fbk << " echo " << k;
            EXPECT_NEAR(echo.gain / previous.gain, c.ratio, 0.01) << c.fbk << " echo " << k;
            previous = echo;
        }
    }
}

// Any change of TIME, tempo or sample rate restarts the lines: the old echoes are gone and the new
// input is heard again only one new delay time later.
TEST_F(Delays, ChangeOfTempoTimeOrRateRestartsTheEcho) {
    const struct {
        const char* what;
        std::function<void(tInsertDriver&)> change;
        int newLag;
    } cases[] = {
        {"tempo 120 -> 100", [](tInsertDriver& d) { d.bpm = 100.0; }, 26460},
        {"TIME 1/4 -> 1/2T", [](tInsertDriver& d) { d.values[0] = 0.25f; }, 29400},
        {"rate 44.1 -> 48 kHz", [](tInsertDriver& d) { d.sampleRate = 48000.0f; }, 24000},
    };
    constexpr int changeAt = 30016; // between the first and the second echo of the first burst
    for (const auto& c : cases) {
        tInsertDriver drive(makeEffect(ifxDelay), 0.3f, 0.5f, 1.0f);
        const tStereoProcess process = [&](float* l, float* r, int n) {
            if (drive.processed >= kWarmUp + changeAt) c.change(drive);
            drive(l, r, n);
        };
        std::vector<float> input(static_cast<size_t>(changeAt + kBurst));
        std::copy(burst().begin(), burst().end(), input.begin());
        std::copy(burst().begin(), burst().end(), input.begin() + changeAt);
        const tStereoSignal out = render(process, input, changeAt + 2 * c.newLag + 2 * kBurst);

        EXPECT_TRUE(echoesAt(findEcho(burst(), out.left, kBurst), 22050, 1)) << c.what;
        const auto silent = [&](const std::vector<float>& s) {
            return std::all_of(s.begin() + changeAt + kBurst, s.begin() + changeAt + c.newLag,
                               [](float v) { return v == 0.0f; });
        };
        EXPECT_TRUE(silent(out.left)) << c.what;
        EXPECT_TRUE(silent(out.right)) << c.what;
        const tEcho first = findEcho(burst(), out.left, changeAt + kBurst);
        EXPECT_TRUE(echoesAt(first, changeAt + c.newLag, 1)) << c.what;
        const tEcho second = findEcho(burst(), out.left, static_cast<size_t>(first.lag + kBurst));
        EXPECT_TRUE(echoesAt(second, changeAt + 2 * c.newLag, 2)) << c.what;
    }
}

TEST_F(Delays, LevelZeroMutesTheEchoesWhileTheLinesKeepRunning) {
    constexpr int d = 22050;
    const int unmuteAt = d + 2 * kBurst; // after the first echo
    tInsertDriver drive(makeEffect(ifxDelay), 0.3f, 1.0f, 0.0f);
    const tStereoProcess process = [&](float* l, float* r, int n) {
        if (drive.processed >= kWarmUp + unmuteAt) drive.values[2] = 1.0f;
        drive(l, r, n);
    };
    const tStereoSignal out = render(process, burst(), 2 * d + 2 * kBurst);

    for (int n = 0; n < unmuteAt; ++n)
        ASSERT_EQ(out.left[n], n < kBurst ? burst()[n] : 0.0f) << n;
    // The first echo went round the muted line and comes back as the second.
    const tEcho second = findEcho(burst(), out.left, unmuteAt);
    EXPECT_TRUE(echoesAt(second, 2 * d, 2));
    EXPECT_NEAR(second.gain, 0.95, 0.02);
}

TEST_F(Delays, StereoDelayStartsTheRightChain7msLateAndSoftensTheLeft) {
    constexpr int d = 22050;
    for (float level : {1.0f, 0.5f}) {
        tInsertDriver drive(makeEffect(ifxStereoDelay), 0.3f, 0.0f, level);
        const tStereoSignal out = render(drive.process(), burst(), d + 309 + 3 * kBurst);
        const tEcho left = findEcho(burst(), out.left, kBurst);
        const tEcho right = findEcho(burst(), out.right, kBurst);
        EXPECT_TRUE(echoesAt(left, d, 1)) << level;
        EXPECT_NEAR(left.gain, 0.775 * level * level, 0.02) << level;
        EXPECT_TRUE(echoesAt(right, d + 309, 1)) << level;
        EXPECT_NEAR(right.gain, level * level, 0.02) << level;
    }
}

TEST_F(Delays, PingPongPutsTheRightEchoesBetweenTheLeftOnes) {
    constexpr int d = 22050;
    constexpr int h = 11025;
    tInsertDriver drive(makeEffect(ifxPingPongDelay), 0.3f, 0.5f, 1.0f);
    const tStereoSignal out = render(drive.process(), burst(), 2 * d + 2 * kBurst);

    const struct {
        const char* channel;
        const std::vector<float>& signal;
        int lags[2];
        int passes[2];
        double gains[2];
    } cases[] = {
        {"left", out.left, {d, 2 * d}, {1, 2}, {1.0, 0.475}},
        {"right", out.right, {h, h + d}, {0, 1}, {1.0, 1.0}}, // the first right echo skips the low-pass
    };
    for (const auto& c : cases) {
        size_t from = static_cast<size_t>(kBurst);
        for (int k = 0; k < 2; ++k) {
            const tEcho echo = findEcho(burst(), c.signal, from);
            EXPECT_TRUE(echoesAt(echo, c.lags[k], c.passes[k])) << c.channel << " echo " << k;
            EXPECT_NEAR(echo.gain, c.gains[k], 0.02) << c.channel << " echo " << k;
            from = static_cast<size_t>(std::max(0, echo.lag) + kBurst);
        }
    }
}

TEST_F(Delays, DisplayTexts) {
    const struct {
        int type, index;
        float value;
        const char* text;
    } cases[] = {
        {ifxDelay, 0, 0.0f, "1/1 note"},         {ifxDelay, 0, 0.3f, "1/4 note"},
        {ifxStereoDelay, 0, 1.0f, "1/64T note"}, {ifxDelay, 1, 1.0f, "100.0 %"},
        {ifxPingPongDelay, 1, 0.25f, "25.0 %"},  {ifxDelay, 2, 0.0f, "-oo"},
        {ifxDelay, 2, 0.5f, "-6.02 dB"},         {ifxPingPongDelay, 2, 1.0f, "0.00 dB"},
    };
    for (const auto& c : cases) {
        char text[kEfxTextSize] = "";
        makeEffect(c.type).value2string(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << c.type << " parameter " << c.index << " at " << c.value;
    }
    char text[kEfxTextSize] = "untouched";
    makeEffect(ifxDelay).value2string(3, 0.5f, text);
    EXPECT_STREQ(text, "untouched");
}

} // namespace
