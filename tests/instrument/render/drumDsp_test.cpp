// The arithmetic of a drum voice on its own: the envelope through whole hits, the fade, and the
// backward read on tiny samples.
#include "dsp/lookupTables.h"
#include "instrument/render/drumDsp.h"
#include "instrument/voices/voiceFade.h"
#include "tests/support/fixtureSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class DrumDsp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

constexpr double sampleRate = 44100.0;

// The sub-block lengths the block loop hands over when events split a block.
constexpr int subBlockPattern[] = {16, 16, 5, 16, 11, 16, 1, 16, 3};

struct tHitCase {
    std::string name;
    float attack;
    float release;
    bool hold;
    long keyUpAt; // sample at which the key is released; -1: never
};

// One hit, sub-block by sub-block, with the level moved per sample as the renderer moves it.
struct tHit {
    std::vector<float> level;     // per sample
    long releaseStart = -1;       // first sample of the release
    float releaseFrom = -1.0f;    // the level when the release began
    long removedAt = -1;          // samples rendered when the voice would be removed
    float levelAtRemoval = -1.0f; // the last sample's level
};

tHit playHit(const tHitCase& c) {
    tHit hit;
    tEnvFollower env{};
    env.state = envAttack;
    for (long at = 0, k = 0; at < 30 * 44100; ++k) {
        const int n = subBlockPattern[k % std::size(subBlockPattern)];
        const tDrumEnvInput in{.attack = c.attack,
                               .attackRate = envAttackRate(c.attack, n, sampleRate),
                               .releaseRate = envReleaseRate(c.release, n, sampleRate),
                               .hold = c.hold,
                               .keyHeld = c.keyUpAt < 0 || at < c.keyUpAt};
        const int before = env.state;
        drumEnvProcess(env, in, n);
        if (env.state == envRelease && before != envRelease) {
            hit.releaseStart = at;
            hit.releaseFrom = env.level;
        }
        for (int i = 0; i < n; ++i) {
            env.level = std::max(0.0f, env.level + env.step);
            hit.level.push_back(env.level);
        }
        at += n;
        if (env.state == envRelease && env.position <= 0.0) {
            hit.removedAt = at;
            hit.levelAtRemoval = env.level;
            break;
        }
    }
    return hit;
}

TEST_F(DrumDsp, AHitRisesToFullLevelHoldsOnlyWhileAskedAndReleasesToSilence) {
    const std::vector<tHitCase> cases = {
        {"instant attack", 0.0f, 0.0f, false, -1},
        {"short attack", 0.02f, 0.3f, false, -1},
        {"attack of 10 ms", 0.1f, 0.3f, false, -1},
        {"attack of 80 ms, long release", 0.2f, 0.6f, false, -1},
        {"hold until the key goes up", 0.1f, 0.3f, true, 20000},
        {"hold, instant attack", 0.0f, 0.0f, true, 3000},
        {"hold, key up during the attack", 0.2f, 0.3f, true, 100},
    };
    for (const tHitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tHit hit = playHit(c);
        ASSERT_GE(hit.removedAt, 0) << "the voice never finished";
        // The release starts from full level, never from above it, and ends in silence: a voice
        // that is cut off above 0 clicks.
        EXPECT_EQ(hit.releaseFrom, 1.0f);
        EXPECT_LE(*std::max_element(hit.level.begin(), hit.level.end()), 1.0f + 1e-4f);
        EXPECT_LT(hit.levelAtRemoval, 1e-6f);

        // The attack takes its time law's length and always completes. Both laws move 256
        // positions per their time, and the curve spans 255. The top is seen in the sub-block after
        // it is reached, and a hold whose key is already up lasts one more.
        const double attackSamples = 255.0 / 256.0 * std::pow(c.attack, 3.0) * 10.0 * sampleRate;
        EXPECT_NEAR(static_cast<double>(hit.releaseStart),
                    c.hold ? std::max<double>(static_cast<double>(c.keyUpAt), attackSamples) : attackSamples,
                    c.hold ? 33.0 : 17.0);
        // While held, the level stays at full.
        if (c.hold) {
            for (long i = static_cast<long>(attackSamples) + 17; i < hit.releaseStart; ++i)
                ASSERT_EQ(hit.level[static_cast<size_t>(i)], 1.0f) << "sample " << i;
        }
        // The release takes its time law's length.
        const double releaseSamples = 255.0 / 256.0 * (std::pow(c.release, 3.0) * 19.99 + 0.01) * sampleRate;
        EXPECT_NEAR(static_cast<double>(hit.removedAt - hit.releaseStart), releaseSamples, 17.0);
    }
}

// The renderer aims the release steps of a channel's voices together, four at a time and the rest
// one by one: every step is the one drumEnvProcess gives the envelope alone, to the bit, wherever
// its position falls (on an entry, halfway between two, at either end, outside the curve or not a
// number) and in every sub-block length.
TEST_F(DrumDsp, ReleaseStepsAimedTogetherAreTheOnesEachEnvelopeGetsAlone) {
    const double positions[] = {255.0, 254.5,    200.25,  128.5,        127.5,      100.0, 64.75,
                                3.5,   2.5,      1.5,     0.5,          0.49999,    1e-9,  0.0,
                                -0.0,  -3.0,     300.0,   std::nan(""), 17.3,       99.99, 180.5,
                                250.0, 5.000001, 42.4375, 0.75,         1.0 - 1e-12};
    const float levels[] = {1.0f, 0.5f, 0.01f, 0.0f, 0.7f};
    const double releaseRate = 1.0; // keeps the halfway positions halfway
    for (const int count : {16, 11, 1}) {
        SCOPED_TRACE("count " + std::to_string(count));
        std::vector<tEnvFollower> alone, together;
        for (size_t i = 0; i < std::size(positions); ++i) {
            tEnvFollower env{};
            env.state = envRelease;
            env.position = positions[i];
            env.level = levels[i % std::size(levels)];
            alone.push_back(env);
            together.push_back(env);
        }
        const tDrumEnvInput in{.releaseRate = releaseRate};
        std::vector<tEnvFollower*> releasing;
        for (size_t i = 0; i < alone.size(); ++i) {
            drumEnvProcess(alone[i], in, count);
            ASSERT_TRUE(drumEnvAdvance(together[i], in, count));
            releasing.push_back(&together[i]);
        }
        drumReleaseSteps(releasing.data(), static_cast<int>(releasing.size()), count);
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE("position " + std::to_string(positions[i]));
            EXPECT_EQ(std::bit_cast<uint64_t>(together[i].position),
                      std::bit_cast<uint64_t>(alone[i].position));
            EXPECT_EQ(std::bit_cast<uint32_t>(together[i].step), std::bit_cast<uint32_t>(alone[i].step));
        }
    }
}

TEST_F(DrumDsp, AFadeReachesSilenceInSixteenSamplesAndNoSooner) {
    const std::vector<std::vector<int>> patterns = {{16}, {5, 11}, {1, 1, 1, 1, 4, 8}, {3, 3, 3, 3, 3, 3}};
    for (const std::vector<int>& pattern : patterns) {
        SCOPED_TRACE(testing::Message() << "first sub-block " << pattern[0]);
        tPoly voice{};
        voice.flags = tPoly::fadeRequest;
        voice.ampEnv = {envRelease, 120.0, 0.8f, 0.01f, 0.0f};
        int rendered = 0;
        for (const int n : pattern) {
            // The block loop removes the voice once its position is down to 0.
            ASSERT_GT(voice.ampEnv.position, 0.0) << "removed after " << rendered << " samples";
            fadeVoiceProcess(voice, n);
            for (int i = 0; i < n; ++i)
                voice.ampEnv.level = std::max(0.0f, voice.ampEnv.level + voice.ampEnv.step);
            rendered += n;
            if (rendered < 16) {
                EXPECT_GT(voice.ampEnv.level, 0.0f);
            }
        }
        EXPECT_LE(voice.ampEnv.position, 0.0);
        EXPECT_LT(voice.ampEnv.level, 1e-6f);
    }
}

// ---- Backward read ------------------------------------------------------------------------------

TEST_F(DrumDsp, ABackwardReadPlaysTheFramesFromTheEndOnceAndStaysInsideTheData) {
    const std::vector<int16_t> frames = {100, 200, 300, 400, 500, 600, 700, 800};
    const auto count = static_cast<int32_t>(frames.size());
    for (const int32_t loopStart : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "loop start " << loopStart);
        tFixtureSample ramp(frames, loopStart);
        double position = 1.0;
        bool ended = false;
        std::vector<float> values;
        while (!ended && values.size() < 100) {
            const float value = oscReadReverse(ramp.sample, position, 1.0f, ended);
            if (!ended) values.push_back(value);
        }
        // Step k reads data element count + 2 - k: the two guards after the last frame, then the
        // frames from the last down to the third; then the sample is over, a looped one too.
        std::vector<float> expected;
        for (int32_t k = 0; k < count; ++k)
            expected.push_back(ramp.data[static_cast<size_t>(count + 2 - k)]);
        EXPECT_EQ(values, expected);
        EXPECT_TRUE(ended);
    }

    // Between frames the cubic through points on a line stays on it.
    tFixtureSample ramp(frames, 0);
    double position = 4.5;
    bool ended = false;
    EXPECT_FLOAT_EQ(oscReadReverse(ramp.sample, position, 0.25f, ended), 650.0f);
    EXPECT_FLOAT_EQ(oscReadReverse(ramp.sample, position, 0.25f, ended), 625.0f);

    // Any step, on samples of one frame up: every read lies inside the data (sanitizer build), the
    // read ends once, after the frame count.
    for (const size_t size : {size_t{1}, size_t{2}, size_t{8}}) {
        tFixtureSample shot(std::vector<int16_t>(frames.begin(), frames.begin() + static_cast<long>(size)),
                            0);
        for (const float step : {0.3f, 1.0f, 2.5f, 7.9f, 1000.0f}) {
            SCOPED_TRACE(testing::Message() << size << " frames, step " << step);
            double at = 1.0;
            int reads = 0;
            bool over = false;
            while (!over && reads < 100) {
                const float value = oscReadReverse(shot.sample, at, step, over);
                ASSERT_TRUE(std::isfinite(value));
                reads += over ? 0 : 1;
            }
            EXPECT_TRUE(over);
            EXPECT_EQ(reads, static_cast<int>(std::ceil(static_cast<float>(size) / step)));
        }
    }
}

} // namespace
