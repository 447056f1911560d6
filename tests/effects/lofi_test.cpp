#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"

#include "effects/lofi.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kRate = 44100.0f;

std::vector<float> constant(size_t size, float level) {
    return std::vector<float>(size, level);
}

// ---- Crusher ----------------------------------------------------------------------------------

TEST_F(EffectFramework, CrusherQuantisesFromTwoLevelsTo17Bits) {
    // The quantiser adds half a step and truncates toward zero: at BITS 0 (two levels) a positive
    // input from half scale rounds up to full scale while every negative one above -1.5 becomes
    // 0. BITS 1 quantises to steps of 2^-16 of full scale (17 bits, though it shows 32).
    constexpr float lsb = 1.0f / 65536.0f;
    const struct {
        float bits;
        float dc;
        float expected;
        float tolerance;
    } cases[] = {
        {0.0f, 0.3f, 0.0f, 1e-6f},
        {0.0f, -0.7f, 0.0f, 1e-6f},
        {0.0f, 0.7f, 1.0f, 1e-3f},
        {0.0f, -1.0f, 0.0f, 1e-6f},
        {1.0f, 3.3f * lsb, 3.0f * lsb, 1e-9f},
        {1.0f, 3.6f * lsb, 4.0f * lsb, 1e-9f},
    };
    for (const auto& c : cases) {
        CIFXCrusher crusher;
        tInsertDriver drive(crusher, 1.0f, c.bits, 1.0f); // RATE, BITS, TONE
        const tStereoSignal out =
            drive.render(constant(kSettleSamples + 200, c.dc), constant(kSettleSamples + 200, c.dc));
        for (size_t n = kSettleSamples; n < out.left.size(); ++n) {
            ASSERT_NEAR(out.left[n], c.expected, c.tolerance) << c.bits << " " << c.dc << " at " << n;
            ASSERT_NEAR(out.right[n], c.expected, c.tolerance) << c.bits << " " << c.dc << " at " << n;
        }
    }
}

TEST_F(EffectFramework, CrusherAtTheLowestRateHoldsOneSamplePerSecond) {
    // A slowly rising input: every hold shows as one step of the output, and nothing moves in
    // between.
    CIFXCrusher crusher;
    tInsertDriver drive(crusher, 0.0f, 1.0f, 1.0f);
    drive.warmUp(kSettleSamples, 0.1f);
    const size_t length = 4 * 44100;
    std::vector<float> ramp(length);
    for (size_t n = 0; n < length; ++n)
        ramp[n] = 0.8f * static_cast<float>(n) / static_cast<float>(length);
    const tStereoSignal out = drive.render(ramp, ramp);

    std::vector<size_t> steps; // first sample of each jump of the output; 32-bit phase steps
                               // make the period 44,123 samples
    for (size_t n = 1; n < length; ++n) {
        if (std::fabs(out.left[n] - out.left[n - 1]) < 0.01f) continue;
        if (steps.empty() || n - steps.back() > 32) steps.push_back(n);
    }
    ASSERT_GE(steps.size(), 3u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(static_cast<double>(steps[i] - steps[i - 1]), 44100.0, 50.0) << i;
}

TEST_F(EffectFramework, CrusherAfterInitHoldsItsFirstSample) {
    CIFXCrusher crusher;
    tInsertDriver drive(crusher, 0.0f, 1.0f, 1.0f);
    drive.warmUp(kSettleSamples, -0.8f); // holds -0.8, and the next hold is far away
    crusher.init();
    std::vector<float> input = constant(64, 0.0f);
    input[0] = 0.5f;
    const tStereoSignal out = drive.render(input, input);
    // The first sample was held at once: the cleared tone section settles on a share of it,
    // where without the hold it would stay at the old negative value or at 0.
    EXPECT_GT(out.left.back(), 0.2f);
    EXPECT_GT(out.right.back(), 0.2f);
}

// ---- Record noise -----------------------------------------------------------------------------

TEST_F(EffectFramework, RecordNoiseWithoutSampleRatePassesAudioBitExact) {
    CIFXLPNoise fx;
    fx.init();
    const float values[3] = {1.0f, 1.0f, 0.0f};
    std::vector<float> left = testNoise(256, 1);
    std::vector<float> right = testNoise(256, 2);
    const std::vector<float> inLeft = left;
    const std::vector<float> inRight = right;
    for (size_t pos = 0; pos < left.size(); pos += 16) {
        fx.setBPM(120.0);
        fx.setPPQ(static_cast<double>(pos));
        fx.setParamValue(values);
        fx.process(left.data() + pos, right.data() + pos, 16);
    }
    EXPECT_EQ(std::memcmp(left.data(), inLeft.data(), left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(right.data(), inRight.data(), right.size() * sizeof(float)), 0);
}

TEST_F(EffectFramework, RecordNoiseWithCrackleAndHissOffAddsPracticallyNothing) {
    CIFXLPNoise noise;
    tInsertDriver drive(noise, 0.0f, 0.0f, 0.5f);
    drive.warmUp(kSettleSamples);
    const std::vector<float> left = testNoise(4096, 3);
    const std::vector<float> right = testNoise(4096, 4);
    const tStereoSignal out = drive.render(left, right);
    for (size_t n = 0; n < left.size(); ++n) {
        ASSERT_NEAR(out.left[n], left[n], 1e-6f) << n;
        ASSERT_NEAR(out.right[n], right[n], 1e-6f) << n;
    }
}

TEST_F(EffectFramework, RecordNoiseOfTheOldestYearHissesInItsBandOnBothChannelsAlike) {
    CIFXLPNoise noise;
    noise.setSeed(7);
    tInsertDriver drive(noise, 0.0f, 1.0f, 0.0f); // no crackle, full hiss, 1950
    drive.warmUp(kSettleSamples);
    const tStereoSignal out = drive.render(constant(8192, 0.0f), constant(8192, 0.0f));

    EXPECT_EQ(std::memcmp(out.left.data(), out.right.data(), out.left.size() * sizeof(float)), 0);
    const double inBand = bandPower(out.left, kRate, 1050.0, 3015.0);
    const double outside =
        bandPower(out.left, kRate, 0.0, 300.0) + bandPower(out.left, kRate, 10000.0, 22050.0);
    EXPECT_GT(inBand, 0.0);
    EXPECT_GE(10.0 * std::log10(inBand / outside), 12.0);
}

TEST_F(EffectFramework, RecordNoiseRepeatsForTheSameSeedOnly) {
    const auto run = [](uint64_t seed) {
        CIFXLPNoise noise;
        noise.setSeed(seed);
        tInsertDriver drive(noise, 1.0f, 1.0f, 0.5f);
        return drive.render(constant(44100, 0.0f), constant(44100, 0.0f)).left;
    };
    const std::vector<float> first = run(11);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
}

// ---- Stereo image -----------------------------------------------------------------------------

TEST_F(EffectFramework, StereoImageDelaysOneChannelThenSetsBalanceAndWidth) {
    // out L = ll x inL(delayed dl) + lr x inR(delayed dr), out R likewise.
    const struct {
        float time, bal, wide;
        int delayLeft, delayRight;
        float ll, lr, rl, rr;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, 0, 221, 1.0f, 0.0f, 0.0f, 1.0f}, // right delayed by 5 ms
        {0.75f, 0.5f, 0.5f, 221, 0, 1.0f, 0.0f, 0.0f, 1.0f}, // left delayed instead
        {0.5f, 0.5f, 0.5f, 0, 0, 1.0f, 0.0f, 0.0f, 1.0f},    // no delay: identity
        {0.5f, 0.5f, 0.0f, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},    // mono
        {0.5f, 0.0f, 0.5f, 0, 0, 1.5f, 0.0f, 0.0f, 0.5f},    // balance to the left
        {0.5f, 1.0f, 0.5f, 0, 0, 0.5f, 0.0f, 0.0f, 1.5f},    // balance to the right
    };
    const std::vector<float> inLeft = testNoise(kSettleSamples + 2000, 5);
    const std::vector<float> inRight = testNoise(kSettleSamples + 2000, 6);
    for (const auto& c : cases) {
        CIFXSImage image;
        tInsertDriver drive(image, c.time, c.bal, c.wide);
        const tStereoSignal out = drive.render(inLeft, inRight);
        for (size_t n = kSettleSamples; n < inLeft.size(); ++n) {
            const float l = inLeft[n - static_cast<size_t>(c.delayLeft)];
            const float r = inRight[n - static_cast<size_t>(c.delayRight)];
            ASSERT_NEAR(out.left[n], c.ll * l + c.lr * r, 1e-6f)
                << c.time << " " << c.bal << " " << c.wide << " at " << n;
            ASSERT_NEAR(out.right[n], c.rl * l + c.rr * r, 1e-6f)
                << c.time << " " << c.bal << " " << c.wide << " at " << n;
        }
    }
}

TEST_F(EffectFramework, StereoImageWidthStopsAtNinetyFivePercent) {
    const std::vector<float> inLeft = testNoise(kSettleSamples + 1000, 7);
    const std::vector<float> inRight = testNoise(kSettleSamples + 1000, 8);
    CIFXSImage fullImage;
    CIFXSImage limitImage;
    tInsertDriver full(fullImage, 0.5f, 0.3f, 1.0f);
    tInsertDriver limit(limitImage, 0.5f, 0.3f, 0.95f);
    const tStereoSignal a = full.render(inLeft, inRight);
    const tStereoSignal b = limit.render(inLeft, inRight);
    EXPECT_NE(a.left.back(), inLeft.back()); // not the identity of WIDE 0.5
    for (size_t n = kSettleSamples; n < inLeft.size(); ++n) {
        ASSERT_EQ(a.left[n], b.left[n]) << n;
        ASSERT_EQ(a.right[n], b.right[n]) << n;
    }
}

TEST_F(EffectFramework, StereoImageRestartsItsLineWhenTimeChanges) {
    CIFXSImage image;
    tInsertDriver drive(image, 0.25f, 0.5f, 0.5f);
    drive.render(testNoise(2000, 9), testNoise(2000, 10));
    drive.values[0] = 0.3f; // 4 ms: 176 samples
    const std::vector<float> inRight = testNoise(1000, 11);
    const tStereoSignal out = drive.render(testNoise(1000, 12), inRight);
    for (size_t n = 0; n < 176; ++n)
        ASSERT_EQ(out.right[n], 0.0f) << n;
    for (size_t n = 176; n < inRight.size(); ++n)
        ASSERT_NEAR(out.right[n], inRight[n - 176], 1e-6f) << n;
}

// ---- Display texts ----------------------------------------------------------------------------

TEST_F(EffectFramework, LofiKindsShowTheirValues) {
    CIFXCrusher crusher;
    CIFXLPNoise noise;
    CIFXSImage image;
    expectTexts({
        {crusher, 0, 0.0f, "1 Hz"},
        {crusher, 0, 1.0f, "192000 Hz"},
        {crusher, 1, 0.0f, "1.0 bits"},
        {crusher, 1, 1.0f, "32.0 bits"}, // BITS: the quantiser stops at 17
        {crusher, 2, 0.25f, "25.0 %"},
        {noise, 0, 0.5f, "50.0 %"},
        {noise, 1, 1.0f, "100.0 %"},
        {noise, 2, 0.0f, "1950"},
        {noise, 2, 1.0f, "2000"},
        {image, 0, 0.25f, "R 5.0 ms"},
        {image, 0, 0.5f, "0 ms"},
        {image, 0, 1.0f, "L 10.0 ms"},
        {image, 1, 0.0f, "L 100.0 %"},
        {image, 1, 0.5f, "C 0"},
        {image, 1, 0.75f, "R 50.0 %"},
        {image, 2, 0.5f, "100.0 %"},
        {image, 2, 1.0f, "200.0 %"}, // WIDE: 1 acts as 0.95
    });
    expectNoTextBeyondThirdParameter({&crusher, &noise, &image});
}

} // namespace
