/*
 * Checks the tables built once for the whole suite. These are the two drive shaping curves, the
 * tempo-synced rate tables with their note names, and the delay-time tables, which reuse part of
 * the rate tables.
 */
#include "tests/effects/effectFramework.h"

#include "effects/efxHelpers.h"
#include "effects/efxTables.h"

#include <cmath>
#include <string>

namespace {

// Index 32768 is the curve's centre, so its value is only the `antiDenormalWN[0]` offset. Index
// 49152 lies 16384 above the centre, in the straight part, where the value is 16384 × scale plus
// that offset.
TEST_F(EffectFramework, DriveCurvesHitTheirProbes) {
    const float* curve0 = driveCurve(0);
    const float n0 = antiDenormalWN[0]; // 32768 and 49152 are both multiples of 1024
    EXPECT_EQ(curve0[32768], n0);
    EXPECT_EQ(curve0[49152], 16384.0f * 1.2418972f + n0);
}

TEST_F(EffectFramework, DriveCurvesAreLinearBetweenTheKneesAndFlattenBeyond) {
    const struct {
        int curve;
        int lowerKnee, upperKnee;
        float scale;
        float end;
    } cases[] = {{0, 16383, 49153, 1.2418972f, 20350.0f}, {1, 19763, 45773, 1.5599774f, 20290.0f}};
    // Curve 1 has a narrower straight part and a steeper slope than curve 0, and both end near
    // ±20,300.
    for (const auto& c : cases) {
        const float* curve = driveCurve(c.curve);
        // Both curves are non-decreasing over the whole table, so larger inputs never give smaller
        // outputs.
        for (int i = 1; i < driveCurveSize; ++i)
            ASSERT_GE(curve[i], curve[i - 1]) << "curve " << c.curve << " at " << i;
        for (int i = c.lowerKnee + 1; i < c.upperKnee; ++i)
            ASSERT_NEAR(curve[i], (i - 32768) * c.scale, 0.002f) << "curve " << c.curve << " at " << i;
        // Past the knee the whole remaining input range adds only a few units.
        EXPECT_NEAR(curve[driveCurveSize - 1], c.end, 1.0f) << c.curve;
        EXPECT_NEAR(curve[0], -c.end, 1.0f) << c.curve;
        EXPECT_LT(curve[driveCurveSize - 1] - curve[c.upperKnee], 4.0f * c.scale) << c.curve;
        // The first entries of the branches already leave the straight line.
        EXPECT_GT(curve[c.upperKnee] - (c.upperKnee - 32768) * c.scale, 0.5f) << c.curve;
        EXPECT_LT(curve[c.lowerKnee] - (c.lowerKnee - 32768) * c.scale, -0.5f) << c.curve;
    }
}

// All four rate tables must select the same beats for a given value. Unset targets (-1, NaN,
// infinity) give 1 beat, and values above 1 stay on the last entry, "1/32T".
TEST_F(EffectFramework, SyncedRatesSelectTheirNoteValues) {
    const struct {
        float target;
        const char* name;
        double beats;
    } cases[] = {
        {0.0f, "8/1", 32.0},   {1.0f, "1/32T", 1.0 / 12}, {0.019f, "8/1", 32.0},
        {0.02f, "4/1D", 24.0}, {0.5f, "1/4D", 1.5},       {-1.0f, nullptr, 1.0},
        {NAN, nullptr, 1.0},   {INFINITY, nullptr, 1.0},  {1.5f, "1/32T", 1.0 / 12},
    };
    for (const auto& c : cases) {
        for (const auto* beats : {&phaseRateSync, &wahRateSync, &vibRateSync, &combRateSync})
            EXPECT_DOUBLE_EQ(syncBeats(c.target, *beats), c.beats) << c.target;
        // Unset targets have no note name to check, so only their beats are tested.
        if (c.name == nullptr) continue;
        for (const auto* names : {&phaseRateSig, &wahRateSig, &vibRateSig, &combRateSig}) {
            char text[kEfxTextSize] = "";
            syncedRateText(text, *names, c.target);
            // The display text is the selected name followed by " note".
            EXPECT_EQ(std::string(text), std::string(c.name) + " note") << c.target;
        }
    }
}

TEST_F(EffectFramework, DelayTimesContinueTheRatesFromOneBar) {
    // Delay entries 0 to 17 are rate entries 9 to 26, with both names and beats equal. Entries 18
    // to 20 go on to shorter values.
    for (int j = 0; j <= 17; ++j) {
        EXPECT_STREQ(delayTimeSig[j], phaseRateSig[j + 9]) << j;
        EXPECT_EQ(delayTimeSync[j], phaseRateSync[j + 9]) << j;
    }
    const struct {
        int j;
        const char* name;
        double beats;
    } extra[] = {{18, "1/64", 0.0625}, {19, "1/128D", 0.046875}, {20, "1/64T", 1.0 / 24}};
    for (const auto& e : extra) {
        EXPECT_STREQ(delayTimeSig[e.j], e.name);
        EXPECT_DOUBLE_EQ(delayTimeSync[e.j], e.beats);
    }
    // The delays select with int(20 x TIME + 0.5).
    EXPECT_DOUBLE_EQ(syncBeats(0.0f, delayTimeSync), 4.0);
    EXPECT_DOUBLE_EQ(syncBeats(1.0f, delayTimeSync), 1.0 / 24);
    // With int(20 × TIME + 0.5), 0.024 gives int(0.98) = 0, which is 4 beats. 0.026 gives
    // int(1.02) = 1, which is 3 beats. 1.0 gives int(20.5) = 20, which is 1/24 beat.
    EXPECT_DOUBLE_EQ(syncBeats(0.024f, delayTimeSync), 4.0);
    EXPECT_DOUBLE_EQ(syncBeats(0.026f, delayTimeSync), 3.0);
}

} // namespace
