/*
 * Builds the lookup tables once for the suite and checks them: the noise table's first value, its
 * bounds and its sign count; the pitch tables against exp2; the guard entries of the sine and
 * envelope tables; and the shape of the seven velocity curves.
 */
#include "dsp/lookupTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

class LookupTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_F(LookupTables, NoiseStartsFromItsSeedStateAndStaysTiny) {
    // State 1 * 1234567 + 890123 = 2124690 = 0x206B92 gives the bit pattern 0x1E200000.
    EXPECT_EQ(std::bit_cast<uint32_t>(antiDenormalWN[0]),
              std::bit_cast<uint32_t>(std::bit_cast<float>(0x1E200000u) * 10000.0f));
    EXPECT_NEAR(antiDenormalWN[0], 8.4703e-17, 1e-20);

    int negative = 0;
    // Every entry lies in a narrow band around 1e-16, and the count of negatives checks the signs
    // of the whole table, not only its first entry.
    for (float n : antiDenormalWN) {
        EXPECT_GE(std::fabs(n), 6.77e-17f);
        EXPECT_LE(std::fabs(n), 1.35e-16f);
        negative += n < 0.0f;
    }
    EXPECT_EQ(negative, 517);
}

TEST_F(LookupTables, PitchTablesMatchTheirClosedForms) {
    struct Case {
        const char* table;
        double actual;
        double expected;
    };
    // finetone entry i is 2^(i/98304), that is i/8192 of a semitone since 98304 / 12 = 8192.
    // finetone100 steps in 1/1200 of an octave, and the semitone and note tables step twelve to
    // the octave.
    const Case cases[] = {
        {"finetone[0]", finetoneTable[0], 1.0},
        {"finetone[4096]", finetoneTable[4096], std::exp2(4096 / 98304.0)},
        {"finetone[8191]", finetoneTable[8191], std::exp2(8191 / 98304.0)},
        {"finetone100[0]", finetoneTable100[0], 1.0},
        {"finetone100[50]", finetoneTable100[50], std::exp2(50 / 1200.0)},
        {"finetone100[99]", finetoneTable100[99], std::exp2(99 / 1200.0)},
        {"semitone[0]", semitoneTable[0], 1.0},
        {"semitone[12]", semitoneTable[12], 2.0},
        {"semitone[255]", semitoneTable[255], std::exp2(255 / 12.0)},
        {"note[12]/note[0]", double(noteFreqTable[12]) / noteFreqTable[0], 2.0},
        {"note[72]/note[60]", double(noteFreqTable[72]) / noteFreqTable[60], 2.0},
        {"note[127]/note[115]", double(noteFreqTable[127]) / noteFreqTable[115], 2.0},
        {"note[1]/note[0]", double(noteFreqTable[1]) / noteFreqTable[0], std::exp2(1 / 12.0)},
    };
    // Dividing by the expected value makes 1e-6 a relative bound, which holds for semitone[255],
    // about 2^21, as well as for entries near one.
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual / c.expected, 1.0, 1e-6) << c.table;
    // The top fine-tune entry stays just below one semitone.
    EXPECT_LT(finetoneTable[8191], semitoneTable[1]);
}

TEST_F(LookupTables, SineAndEnvelopeCurveHaveTheirGuardEntries) {
    EXPECT_EQ(lfoSineWave[1], 0.0f);
    EXPECT_EQ(lfoSineWave[0], lfoSineWave[256]);
    EXPECT_EQ(lfoSineWave[257], lfoSineWave[1]);
    EXPECT_EQ(lfoSineWave[258], lfoSineWave[2]);
    // Index 256 is only near zero, not equal to it. At step 64 the phase is 2π·64/255 ≈ 1.577 rad,
    // whose sine is about 0.99998.
    EXPECT_NEAR(lfoSineWave[256], 0.0f, 1e-6f);
    // A quarter of the 255-step period peaks between steps 63 and 64.
    EXPECT_GT(lfoSineWave[1 + 64], 0.9999f);

    EXPECT_EQ(curveEnvelope[0], 0.0f);
    EXPECT_EQ(curveEnvelope[1], 0.0f);
    for (int i = 256; i <= 258; ++i)
        EXPECT_EQ(curveEnvelope[i], 1.0f) << i;
    // Strictly rising from index 1 through 256, so entries 2 to 255 lie strictly between 0 and 1.
    for (int i = 2; i <= 256; ++i)
        EXPECT_GT(curveEnvelope[i], curveEnvelope[i - 1]) << i;
}

TEST_F(LookupTables, VelocityCurvesAreMonotonicMirroredAndPinned) {
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(curveVelocity[row][0], 0.0f) << row;
        EXPECT_EQ(curveVelocity[row][127], 127.0f) << row;
        for (int v = 1; v < 128; ++v)
            EXPECT_GT(curveVelocity[row][v], curveVelocity[row][v - 1]) << row << " at " << v;
    }
    for (int v = 0; v < 128; ++v) {
        // Row 3 is the identity, and rows 1 and 5, and rows 2 and 4, mirror each other: row 5 at
        // 127 − v is 127 minus row 1 at v.
        EXPECT_EQ(curveVelocity[3][v], float(v));
        EXPECT_FLOAT_EQ(curveVelocity[1][v] + curveVelocity[5][127 - v], 127.0f) << v;
        EXPECT_FLOAT_EQ(curveVelocity[2][v] + curveVelocity[4][127 - v], 127.0f) << v;
    }
    EXPECT_EQ(curveVelocity[0][64], 63.5f);
    // Rows 4, 5 and 6 bend downward, rows 1 and 2 upward.
    for (int row : {4, 5})
        EXPECT_LT(curveVelocity[row][64], 64.0f) << row;
    for (int row : {1, 2})
        EXPECT_GT(curveVelocity[row][64], 64.0f) << row;
    // Row 6 lies below the diagonal at 32 and above it at 96, so it crosses the diagonal between
    // them.
    EXPECT_LT(curveVelocity[6][32], 32.0f);
    EXPECT_GT(curveVelocity[6][96], 96.0f);
}

} // namespace
