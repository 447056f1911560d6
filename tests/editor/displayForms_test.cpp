// The texts the editor's labels show for a value, and what they show for values that are no
// normalised value at all: every form that turns a value into an integer reads inside its range,
// whatever reaches it.
#include "dsp/lookupTables.h"
#include "editor/displayForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Form = std::string (*)(float);

// One row of the table: the form under test, the normalised value given to it and the exact text
// its label must show; name only tags a failure message.
struct FormCase {
    const char* name;
    Form form;
    float v;
    const char* text;
};

class DisplayForms : public ::testing::Test {
protected:
    // The tuning reads the pitch tables, which the first instance builds.
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_F(DisplayForms, ShowTheValuesAsTheEditorsLabelsDo) {
    // Worked ends of each range, read off the rows: tuneHz gives 440.0 at 0.5 and a semitone
    // either side at the ends (415.3, 466.2); semitones spans 96 steps centred on 48, so 60/96 is
    // +12; seqLength adds one to its step, so 15/63 shows 16; laneBase counts 132 steps, where 128
    // and up are inputs (IN1, IN3) and lower steps are note names (61 is C#3).
    const FormCase cases[] = {
        {"tuning", displayForm::tuneHz, 0.5f, "440.0"},
        {"tuning", displayForm::tuneHz, 1.0f, "466.2"},
        {"tuning", displayForm::tuneHz, 0.0f, "415.3"},
        {"voice limit", displayForm::voiceLimit, 0.0f, "LEG"},
        {"voice limit", displayForm::voiceLimit, 1.0f / 64, "RET"},
        {"voice limit", displayForm::voiceLimit, 16.0f / 64, "16"},
        {"master voice limit", displayForm::masterVoiceLimit, 127.0f / 1023, "128"},
        {"master voice limit", displayForm::masterVoiceLimit, 1.0f, "1024"},
        {"semitones", displayForm::semitones, 0.5f, "0"},
        {"semitones", displayForm::semitones, 60.0f / 96, "+12"},
        {"semitones", displayForm::semitones, 36.0f / 96, "-12"},
        {"sequence length", displayForm::seqLength, 15.0f / 63, "16"},
        {"sequence length", displayForm::seqLength, 0.0f, "1"},
        {"root", displayForm::rootPitch, 1.0f, "OFF"},
        {"root", displayForm::rootPitch, 60.0f / 128, "C3"},
        {"root", displayForm::rootPitch, 127.0f / 128, "G8"},
        {"lane base", displayForm::laneBase, 130.0f / 132, "IN3"},
        {"lane base", displayForm::laneBase, 128.0f / 132, "IN1"},
        {"lane base", displayForm::laneBase, 61.0f / 132, "C#3"},
        {"note", displayForm::note, 60.0f / 127, "C3"},
        {"note", displayForm::note, 0.0f, "C-2"},
        {"note", displayForm::note, 1.0f, "G8"},
        {"number", displayForm::number, 100.0f / 127, "100"},
        // Halves round away from zero: 0.5 / 64 is a limit of 1.
        {"voice limit", displayForm::voiceLimit, 0.5f / 64, "RET"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const FormCase& c : cases)
        EXPECT_EQ(c.form(c.v), c.text) << c.name << " of " << c.v;
}

// Each form's ends are taken from its own texts at 0 and 1, so no form needs its own expected
// strings here.
TEST_F(DisplayForms, ValuesOutsideTheRangeReadAsItsEnds) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    const Form forms[] = {displayForm::note,       displayForm::number,           displayForm::semitones,
                          displayForm::voiceLimit, displayForm::masterVoiceLimit, displayForm::seqLength,
                          displayForm::laneBase,   displayForm::rootPitch,        displayForm::tuneHz};
    for (const Form form : forms) {
        const std::string low = form(0.0f);
        const std::string high = form(1.0f);
        EXPECT_EQ(form(-0.3f), low);
        EXPECT_EQ(form(-inf), low);
        EXPECT_EQ(form(nan), low) << "a value that is not a number reads as 0";
        EXPECT_EQ(form(1.7f), high);
        EXPECT_EQ(form(inf), high);
        // 3.0e38 is finite, but scaled by any range it lies far past what an int holds, so it must
        // be clamped before the conversion.
        EXPECT_EQ(form(3.0e38f), high);
    }
    // The second argument is the top integer: NaN and -inf give 0, +inf gives the top, 1023.
    EXPECT_EQ(displayForm::scaled(nan, 3), 0);
    EXPECT_EQ(displayForm::scaled(inf, 1023), 1023);
    EXPECT_EQ(displayForm::scaled(-inf, 4), 0);
    // onOff splits at 0.5: 0.5 and above is 1, below is 0, and NaN reads as 0.
    EXPECT_EQ(displayForm::onOff(nan), 0.0f);
    EXPECT_EQ(displayForm::onOff(0.5f), 1.0f);
    EXPECT_EQ(displayForm::onOff(0.49f), 0.0f);
    EXPECT_EQ(displayForm::onOff(inf), 1.0f);
}

} // namespace
