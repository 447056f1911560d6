// What the editor reads from its text fields and what a field commits: numbers only in the plain
// decimal form a user types, texts cut without splitting a character.
#include "editor/typedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// readTypedNumber accepts only an optional sign, decimal digits with at least one digit and at
// most one point, and surrounding spaces or tabs. Exponents, hex, nan and inf, commas, inner
// spaces and trailing letters all give nullopt.
TEST(TypedNumber, OnlyPlainDecimalsReadAsNumbers) {
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"430", 430.0},
        {" 430.5 ", 430.5},
        {"\t12\t", 12.0},
        {"+7", 7.0},
        {"-6", -6.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0", 0.0},
        {"007.250", 7.25},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"4 4", std::nullopt},
        {"12a", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readTypedNumber(c.text), c.number);
    }
    // Beyond what a double holds: refused, never infinite.
    EXPECT_EQ(readTypedNumber("1" + std::string(400, '0')), std::nullopt);
    // A negative value that large is refused too, even with a fraction after it.
    EXPECT_EQ(readTypedNumber("-1" + std::string(400, '0') + ".5"), std::nullopt);
}

// committedText keeps at most 23 bytes, and when the cut would fall inside a UTF-8 character it
// drops the whole character. Fifteen two-byte characters (30 bytes) keep 22, ten three-byte ones
// keep 21, and 22 letters plus a two-byte character keep 22. A null pointer gives an empty string.
TEST(CommittedText, KeepsTwentyThreeBytesWithoutSplittingACharacter) {
    const std::string twoByte = "\xC3\xA9";       // e acute
    const std::string threeByte = "\xE2\x82\xAC"; // euro sign
    std::string fifteenTwoByte, tenThreeByte;
    for (int i = 0; i < 15; ++i)
        fifteenTwoByte += twoByte;
    for (int i = 0; i < 10; ++i)
        tenThreeByte += threeByte;

    EXPECT_EQ(committedText("Strings"), "Strings");
    EXPECT_EQ(committedText(std::string(30, 'a').c_str()), std::string(23, 'a'));
    EXPECT_EQ(committedText(std::string(23, 'b').c_str()), std::string(23, 'b'));
    EXPECT_EQ(committedText(fifteenTwoByte.c_str()), fifteenTwoByte.substr(0, 22));
    EXPECT_EQ(committedText(tenThreeByte.c_str()), tenThreeByte.substr(0, 21));
    EXPECT_EQ(committedText((std::string(22, 'c') + twoByte).c_str()), std::string(22, 'c'));
    EXPECT_EQ(committedText(nullptr), "");
}

// Only a to z change; the two bytes of the accented e pass through untouched, as do digits, signs
// and spaces.
TEST(CommittedText, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(asciiUpperCase("abc -6 dB \xC3\xA9z"), "ABC -6 DB \xC3\xA9Z");
}

} // namespace
