#include "dsp/lookupTables.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramText.h"
#include "tests/instrument/state/fakeParamEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ParamTyping : public ParamConversion {};

// value -> text -> value gives the value back, as closely as the text's decimals allow, and the
// same text again.
TEST_F(ParamTyping, TextOfAValueTypesBackToIt) {
    const struct {
        int index;
        float value;
        float tolerance;
    } cases[] = {
        {chan0(20), 0.5f, 1e-4f},   // dB
        {0, 0.3f, 1e-4f},           // dB
        {drum(705), 0.9f, 1e-4f},   // dB
        {chan0(721), 0.5f, 1e-4f},  // Hz
        {drum(702), 0.8f, 1e-4f},   // Hz
        {chan0(706), 0.5f, 1e-3f},  // Hz
        {chan0(702), 0.6f, 1e-3f},  // seconds
        {chan0(724), 0.4f, 1e-3f},  // seconds
        {chan0(733), 0.5f, 1e-4f},  // seconds
        {drum(708), 0.7f, 1e-4f},   // seconds
        {chan0(709), 0.25f, 1e-6f}, // %
        {chan0(25), 0.75f, 1e-6f},  // %
        {chan0(718), 0.3f, 1e-6f},  // +-100
        {drum(706), 0.1f, 1e-6f},   // +-100
        {chan0(23), 0.625f, 1e-6f}, // semitones
        {drum(700), 0.25f, 1e-6f},  // semitones
        {chan0(21), 0.7525253f, 1e-6f},
        {chan0(21), 0.25f, 3e-3f},
        {chan0(22), 0.25f, 1e-6f},       // voices
        {chan0(743), 0.4f, 1e-6f},       // octaves
        {chan0(742), 10.0f / 17, 1e-6f}, // arpeggiator rate name
    };
    for (const auto& c : cases) {
        const std::string text = display(c.index, c.value);
        float typed = -1.0f;
        EXPECT_TRUE(paramString2value(env, c.index, text.c_str(), &typed)) << c.index << " " << text;
        EXPECT_NEAR(typed, c.value, c.tolerance) << c.index << " " << text;
        EXPECT_EQ(display(c.index, typed), text) << c.index;
    }
}

struct TypedCase {
    int index;
    const char* text;
    bool converted;
    float value;
};

TEST_F(ParamTyping, TypedTexts) {
    env.lfoSync[3] = true;
    const TypedCase cases[] = {
        {chan0(21), "R50", true, 0.5f + 50.0f / 198},
        {chan0(21), "L99", true, 0.0f},
        {chan0(21), "C", true, 0.5f},
        {chan0(21), "r50", true, 0.5f + 50.0f / 198}, // a host may pass lower case
        {chan0(21), "-99", true, 0.0f},
        {chan0(20), "0", true, 0.7071068f},
        {chan0(20), "-oo", true, 0.0f}, // the text of silence types silence, not 0 dB
        {16, "-oo", true, 0.0f},
        {12, "0", true, 1.0f},
        {9, "20", true, 1.0f},
        {13, "-10", true, 0.0f}, // a negative pre-delay has no root: 0
        {13, "150", true, 1.0f},
        {14, "5", true, 1.0f},
        {chan0(733), "0", true, 0.0f},
        {chan0(721), "5", true, 0.0f},
        {chan0(17), "1", true, 1.0f},
        {chan0(24), "0", true, 0.0f},
        {prm::chanIndex(3, prm::lfoRate), "1/8t", true, 20.0f / 26},
        {prm::chanIndex(3, prm::lfoRate), "1/5", false, 1.0f}, // no rate name: the number read
        {chan0(742), "1/16T", true, 16.0f / 17},
        {chan0(742), "fast", false, 0.0f},
        {chan0(29), "9", true, 9.0f / 33},
        {chan0(29), "chorus", true, 19.0f / 33},
        {chan0(30), "3-band eq", true, 4.0f / 33}, // a name that starts like a number
        {chan0(29), "-", false, 0.0f},             // a separator is no type
        {chan0(29), "wobble", false, 0.0f},
        {chan0(31), "50", false, 50.0f}, // insert parameters take no typed text
        {1, "441", false, 441.0f},
        {chan0(47), "50", false, 50.0f},
        {chan0(712), "3", false, 3.0f},
        {chan0(20), "1e400", false, 0.0f}, // no finite value
        {chan0(20), "nan", false, 0.0f},
        {-1, "0.5", false, 0.5f},
        {28641, "0.5", false, 0.5f},
    };
    for (const TypedCase& c : cases) {
        float value = -7.0f;
        EXPECT_EQ(paramString2value(env, c.index, c.text, &value), c.converted) << c.index << " " << c.text;
        EXPECT_NEAR(value, c.value, 1e-6f) << c.index << " " << c.text;
    }
}

TEST_F(ParamTyping, TypedTextLandsOnTheIntendedSetting) {
    const struct {
        int index;
        const char* text;
        int form;
        const char* shown;
    } cases[] = {
        {chan0(23), "-5", -5, "-5"}, // negative semitones round away from zero
        {chan0(714), "-4.5", -5, "-5"},
        {chan0(22), "-0.4", 0, "Mono Legato"},
        {chan0(22), "2.5", 3, "3 voices"},
        {chan0(743), "3", 3, "3"},
        {chan0(29), "9", 9, "OVERDRIVE"},
        {chan0(29), "CHORUS", 19, "CHORUS"},
        {prm::chanIndex(3, prm::lfoRate), "1/8t", 0, "1/8T"},
    };
    env.lfoSync[3] = true;
    for (const auto& c : cases) {
        float value = 0.0f;
        ASSERT_TRUE(paramString2value(env, c.index, c.text, &value)) << c.text;
        if (c.form) {
            EXPECT_EQ(intForm(c.index, value), c.form) << c.text;
        }
        EXPECT_EQ(display(c.index, value), c.shown) << c.text;
    }
}

} // namespace
