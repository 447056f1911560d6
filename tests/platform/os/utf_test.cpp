/*
 * Tests the UTF helpers: whole-buffer conversion between UTF-8 and UTF-32, the single-step UTF-8
 * decoder, and UTF-16 encoding and decoding of one scalar at a time. Ill-formed input must turn
 * into utf::kReplacement rather than fail, and every decoding step must consume at least one unit.
 */
#include "platform/os/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two passes: with a null output the call only counts characters, which sizes the string; the
// second call fills it and returns how many it wrote. The cast gives the null pointer the
// char32_t* type so the call resolves with a UTF-32 output.
std::u32string decodeAll(const std::string& bytes) {
    std::u32string out(utf::utf8ToUtf32(bytes.data(), bytes.size(), static_cast<char32_t*>(nullptr)), U'\0');
    out.resize(utf::utf8ToUtf32(bytes.data(), bytes.size(), out.data()));
    return out;
}

// The same two passes for encoding: count the bytes with a null output, then write them.
std::string encodeAll(const std::u32string& text) {
    std::string out(utf::utf32ToUtf8(text.data(), text.size(), nullptr), '\0');
    out.resize(utf::utf32ToUtf8(text.data(), text.size(), out.data()));
    return out;
}

// Replacement counts differ by case: a truncated sequence whose bytes so far are valid gives one
// replacement, while an overlong form, an encoded surrogate or a value above U+10FFFF gives one
// per byte, and a lead byte followed by another lead byte gives one replacement before decoding
// starts again at the second.
TEST(Utf8Decoding, WellFormedAndIllFormedInput) {
    constexpr char32_t R = utf::kReplacement;
    const struct {
        const char* name;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "abc", U"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", U"\u00E9\u20AC\U0001D11E"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"lone continuation byte", "a\x80z", {U'a', R, U'z'}},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
        {"truncated at the end", "a\xE2\x82", {U'a', R}},
        {"truncated before ascii",
         "\xF0\x9D\x84"
         "b",
         {R, U'b'}},
        {"overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead byte followed by a lead byte", "\xC3\xC3\xA9", {R, U'\u00E9'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeAll(c.bytes), c.expected) << c.name;
}

TEST(Utf8Decoding, EveryStepConsumesInputSoNoLoopStalls) {
    // Every byte value in every position: decoding must finish and never produce more characters
    // than there are bytes.
    for (int a = 0; a < 256; ++a) {
        // b steps by 5 to keep the run short while still mixing ASCII, continuation and lead
        // values in the second position; the trailing 0xBF is always a continuation byte.
        for (int b = 0; b < 256; b += 5) {
            const std::string bytes{char(a), char(b), '\xBF'};
            std::size_t pos = 0, steps = 0;
            // steps is capped at the byte count, so a decoder that stops advancing ends the loop
            // and the ASSERT_GT reports it; the final check shows the input was consumed exactly.
            while (pos < bytes.size() && steps <= bytes.size()) {
                const std::size_t before = pos;
                utf::decodeUtf8(bytes.data(), bytes.size(), pos);
                ASSERT_GT(pos, before);
                ++steps;
            }
            ASSERT_EQ(pos, bytes.size());
        }
    }
}

TEST(Utf8Encoding, ScalarsRoundTripAndInvalidValuesBecomeReplacement) {
    // Covers the one-, two-, three- and four-byte forms, including the lowest three-byte and
    // four-byte scalars and the highest scalar.
    const std::u32string text = U"a\u00E9\u0800\uFFFD\U00010000\U0010FFFF";
    EXPECT_EQ(decodeAll(encodeAll(text)), text);
    EXPECT_EQ(encodeAll(U"\u00E9"), "\xC3\xA9");
    // Surrogate values and anything above U+10FFFF are not scalars, so each one is written as the
    // three-byte replacement character.
    const std::u32string invalid{char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000),
                                 char32_t(0xFFFFFFFF)};
    EXPECT_EQ(encodeAll(invalid), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16, PairsAndLoneSurrogates) {
    char16_t units[2];
    // A scalar above U+FFFF takes two units, and decoding them consumes both.
    ASSERT_EQ(utf::encodeUtf16(U'\U0001D11E', units), 2u);
    std::size_t pos = 0;
    EXPECT_EQ(utf::decodeUtf16(units, 2, pos), U'\U0001D11E');
    EXPECT_EQ(pos, 2u);

    // A low surrogate first, a high surrogate followed by a non-surrogate, and a high surrogate at
    // the end each decode to one replacement while moving pos by one, so the loop ends after four
    // steps.
    const char16_t lone[] = {0xDC00, 0xD800, u'a', 0xD800};
    std::u32string decoded;
    for (pos = 0; pos < 4;)
        decoded += utf::decodeUtf16(lone, 4, pos);
    EXPECT_EQ(decoded, (std::u32string{utf::kReplacement, utf::kReplacement, U'a', utf::kReplacement}));
}

} // namespace
