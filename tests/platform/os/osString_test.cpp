/*
 * Tests the reference-counted string API: strings are created from UTF-8 or little-endian UTF-32
 * bytes, measured in UTF-16 units, cut into substrings, copied back out as bytes and shared
 * through retain and release. Each check turns a string into UTF-8 through toUtf8, so expected
 * results are written as UTF-8 bytes, with ill-formed input expected as the three bytes of the
 * replacement character. Strings the tests create are held in Handle, which gives back one
 * reference when its scope ends.
 */
#include "platform/os/osString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Deleter that hands the string back through osStringRelease instead of delete, so a unique_ptr
// drops exactly one reference when it is destroyed.
struct Release {
    void operator()(const OsString* s) const { osStringRelease(s); }
};
using Handle = std::unique_ptr<const OsString, Release>;

// A failed create gives a null Handle, which the tests check with ASSERT_NE before using it.
Handle fromUtf8(const std::string& text) {
    return Handle(osStringCreateWithBytes(text.data(), text.size(), kOsStringEncodingUTF8));
}

// Two passes: the first osStringGetBytes call, with a null buffer and zero capacity, only reports
// through bytes how many UTF-8 bytes the range needs; the second fills a string of that size, and
// the resize trims it to what was actually written. The defaults, start 0 and count SIZE_MAX, ask
// for the whole string.
std::string toUtf8(OsStringRef s, std::size_t start = 0, std::size_t count = SIZE_MAX) {
    std::size_t bytes = 0;
    osStringGetBytes(s, start, count, kOsStringEncodingUTF8, nullptr, 0, &bytes);
    std::string out(bytes, '\0');
    osStringGetBytes(s, start, count, kOsStringEncodingUTF8, out.data(), out.size(), &bytes);
    out.resize(bytes);
    return out;
}

// Four UTF-8 bytes but two length units, because osStringLength counts UTF-16 units: "a" + kClef +
// "b" has length 4 and 6 bytes.
const std::string kClef = "\xF0\x9D\x84\x9E"; // U+1D11E, two UTF-16 units

TEST(OsString, CreatesFromUtf8AndUtf32LittleEndian) {
    const unsigned char utf32[] = {'a',  0, 0, 0,    0x1E, 0xD1, 0x01, 0x00, 0x00,
                                   0xD8, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'z'};
    const struct {
        const char* name;
        Handle handle;
        std::size_t units;
        std::string utf8;
    } cases[] = {
        {"empty", fromUtf8(""), 0, ""},
        {"utf-8 with a non-BMP character", fromUtf8("a" + kClef + "b"), 4, "a" + kClef + "b"},
        {"ill-formed utf-8", fromUtf8("\xFF"), 1, "\xEF\xBF\xBD"},
        // a, the clef, a surrogate value, a value beyond Unicode and one cut-off unit
        {"utf-32", Handle(osStringCreateWithBytes(utf32, sizeof utf32, kOsStringEncodingUTF32LE)), 6,
         "a" + kClef + "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.handle, nullptr) << c.name;
        EXPECT_EQ(osStringLength(c.handle.get()), c.units) << c.name;
        EXPECT_EQ(toUtf8(c.handle.get()), c.utf8) << c.name;
    }
}

TEST(OsString, RefusesUnknownEncodingAndNullBytes) {
    // 0x0600 stands for an encoding outside the known constants; create must give null for it just
    // as for null bytes, and getBytes must give 0 below.
    EXPECT_EQ(osStringCreateWithBytes("abc", 3, 0x0600), nullptr);
    EXPECT_EQ(osStringCreateWithBytes(nullptr, 3, kOsStringEncodingUTF8), nullptr);
    EXPECT_EQ(osStringLength(nullptr), 0u);
    EXPECT_EQ(osStringCreateSubstring(nullptr, 0, 1), nullptr);
    // used starts at 99 so the next check proves that a null string still sets the reported byte
    // count to 0.
    std::size_t used = 99;
    EXPECT_EQ(osStringGetBytes(nullptr, 0, 1, kOsStringEncodingUTF8, nullptr, 0, &used), 0u);
    EXPECT_EQ(used, 0u);
    Handle text = fromUtf8("abc");
    EXPECT_EQ(osStringGetBytes(text.get(), 0, 3, 0x0600, nullptr, 0, &used), 0u);
}

// In "ab" + kClef + "c" the UTF-8 sizes are 1, 1, 4 and 1 bytes and the units 1, 1, 2 and 1. With
// 5 bytes only "ab" fits, because the clef needs 4 more, so 2 units and 2 bytes come back; 6 bytes
// take the clef for 4 units. In UTF-32 every character takes 4 bytes, so 11 bytes hold two
// characters (8 bytes) and 12 hold the clef as well. The return value counts the units consumed.
TEST(OsString, BoundedBufferStopsAtACharacterBoundary) {
    Handle text = fromUtf8("ab" + kClef + "c");
    const struct {
        std::size_t maxBytes;
        unsigned encoding;
        std::size_t units, bytes;
    } cases[] = {
        {0, kOsStringEncodingUTF8, 0, 0},      {2, kOsStringEncodingUTF8, 2, 2},
        {5, kOsStringEncodingUTF8, 2, 2},      {6, kOsStringEncodingUTF8, 4, 6},
        {100, kOsStringEncodingUTF8, 5, 7},    {11, kOsStringEncodingUTF32LE, 2, 8},
        {12, kOsStringEncodingUTF32LE, 4, 12}, {16, kOsStringEncodingUTF32LE, 5, 16},
    };
    for (const auto& c : cases) {
        char buffer[100];
        // The '#' fill lets the last check see whether any byte past the reported count was
        // written.
        std::memset(buffer, '#', sizeof buffer);
        std::size_t used = 0;
        EXPECT_EQ(osStringGetBytes(text.get(), 0, 5, c.encoding, buffer, c.maxBytes, &used), c.units)
            << c.maxBytes;
        EXPECT_EQ(used, c.bytes) << c.maxBytes;
        EXPECT_EQ(buffer[c.bytes], '#') << "wrote past what it reported, max " << c.maxBytes;
    }
}

// A start past the end gives an empty but non-null substring, and a count running past the end is
// cut to the units left, so start 1 with count 100 gives the last 4 units.
TEST(OsString, SubstringsAndRanges) {
    Handle text = fromUtf8("ab" + kClef + "c");
    const struct {
        std::size_t start, count;
        std::size_t units;
        std::string utf8;
    } cases[] = {
        {0, 5, 5, "ab" + kClef + "c"}, {2, 2, 2, kClef}, {1, 100, 4, "b" + kClef + "c"}, {9, 1, 0, ""},
        {2, 1, 1, "\xEF\xBF\xBD"}, // half a pair: a lone surrogate reads as U+FFFD
    };
    for (const auto& c : cases) {
        Handle part(osStringCreateSubstring(text.get(), c.start, c.count));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(osStringLength(part.get()), c.units) << c.start << "," << c.count;
        EXPECT_EQ(toUtf8(part.get()), c.utf8) << c.start << "," << c.count;
        // The same range read through osStringGetBytes must match the substring's contents.
        EXPECT_EQ(toUtf8(text.get(), c.start, c.count), c.utf8) << c.start << "," << c.count;
    }
}

TEST(OsString, RetainedHandleOutlivesTheFirstRelease) {
    OsStringRef first = osStringCreateWithBytes("shared", 6, kOsStringEncodingUTF8);
    // Retain returns the same pointer with one more reference, so releasing first must leave the
    // text readable through second.
    OsStringRef second = osStringRetain(first);
    EXPECT_EQ(second, first);
    osStringRelease(first);
    EXPECT_EQ(toUtf8(second), "shared"); // AddressSanitizer reports a premature free here
    osStringRelease(second);
    // Null is accepted by both calls: retain returns null, and release of null must not crash.
    EXPECT_EQ(osStringRetain(nullptr), nullptr);
    osStringRelease(nullptr);
}

} // namespace
