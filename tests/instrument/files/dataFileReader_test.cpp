/*
 * Exercises tDataFileReader on small files in a temporary folder: a failed open, a read past the
 * end and the lasting failure after it, partial reads, count checks against the bytes left, byte
 * reversal of numbers, and zero-terminated names. ReaderOn writes the bytes before opening the
 * reader, so every test reads a file that already holds its content.
 */
#include "instrument/files/dataFileReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/framework/files/fileFixture.h"
#include "tests/support/tempFolder.h"

namespace {

// A file of the given bytes in a fresh temporary folder, and a reader on it.
struct ReaderOn {
    // The reader lives in an optional so that it is built only after spill has written the file.
    explicit ReaderOn(const std::string& bytes) {
        spill(temp.file("data.bin"), bytes);
        reader.emplace(temp.file("data.bin").c_str());
    }
    // Declared before reader, so the reader is destroyed first and the folder outlives it.
    tTempFolder temp;
    std::optional<tDataFileReader> reader;
};

TEST(DataFileReader, MissingFileCannotBeAccessed) {
    tTempFolder temp;
    tDataFileReader in(temp.file("absent.bin").c_str());
    // A file that can't be opened gives result 3 and leaves nothing to read; a read then fails and
    // leaves the buffer untouched.
    EXPECT_EQ(in.getResult(), 3);
    EXPECT_EQ(in.left(), 0u);
    char byte = 'x';
    EXPECT_FALSE(in.read(&byte, 1));
    EXPECT_EQ(byte, 'x');
}

TEST(DataFileReader, ReadPastTheEndTakesNothingAndEveryLaterReadIsRefused) {
    ReaderOn file("abcdef");
    tDataFileReader& in = *file.reader;
    ASSERT_EQ(in.getResult(), 0);
    char out[8] = {};
    ASSERT_TRUE(in.read(out, 4));
    EXPECT_EQ(in.left(), 2u);
    // Asking for 3 bytes with 2 left copies none of them and sets the failed state.
    EXPECT_FALSE(in.read(out, 3));
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_TRUE(in.failed());
    // The two bytes that would fit are refused too: the reader no longer trusts the file.
    EXPECT_FALSE(in.read(out, 2));
    EXPECT_EQ(in.readUpTo(out, 2), 0u);
}

TEST(DataFileReader, ReadUpToStopsAtTheEndWithoutFailing) {
    ReaderOn file("abc");
    tDataFileReader& in = *file.reader;
    char out[8] = {};
    // Returns the 3 bytes actually taken of the 8 asked for; reaching the end this way does not
    // count as failure.
    EXPECT_EQ(in.readUpTo(out, 8), 3u);
    EXPECT_EQ(std::string(out), "abc");
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.readUpTo(out, 8), 0u);
}

TEST(DataFileReader, CountsThatCannotFitAreRefused) {
    struct Case {
        uint32_t count;
        uint32_t limit;
        unsigned long long itemBytes;
        bool accepted;
    };
    // The file holds the count and 16 bytes after it.
    const Case cases[] = {
        {4, 128, 4, true}, // exactly the rest of the file
        {0, 128, 4, true},
        {5, 128, 4, false},                 // one item more than the file holds
        {129, 128, 0, false},               // above the limit
        {0xFFFFFFFF, 0xFFFFFFFF, 8, false}, // its bytes would wrap a 32-bit product
        {16, 16, 1, true},
    };
    // Each case writes its count in native order into the first 4 bytes. The count is accepted
    // only if it is within limit and count times itemBytes fits the 16 bytes after it: 4 items of
    // 4 bytes fill them exactly, while 5 would need 20. A refused count writes 0 to out and fails
    // the reader.
    for (const Case& c : cases) {
        std::string bytes(4 + 16, '\0');
        std::memcpy(bytes.data(), &c.count, 4);
        ReaderOn file(bytes);
        tDataFileReader& in = *file.reader;
        uint32_t out = 77;
        EXPECT_EQ(in.count(out, c.limit, c.itemBytes), c.accepted) << c.count;
        EXPECT_EQ(out, c.accepted ? c.count : 0u) << c.count;
        EXPECT_EQ(in.failed(), !c.accepted) << c.count;
    }
}

TEST(DataFileReader, NumbersAreReversedOnlyWhenSwapping) {
    // With swapping off, 12 34 reads as 0x3412 and 01 00 00 00 as 1; with swapping on the same
    // bytes give 0x1234 and 0x01000000.
    const unsigned char raw[] = {0x12, 0x34, 0x00, 0x00, 0x80, 0x3F, 0x01,
                                 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    const std::string bytes(reinterpret_cast<const char*>(raw), sizeof raw);
    {
        ReaderOn file(bytes);
        tDataFileReader& in = *file.reader;
        uint16_t half = 0;
        float number = 0;
        int32_t pair[2] = {};
        ASSERT_TRUE(in.value(half) && in.value(number) && in.values(pair, 2));
        EXPECT_EQ(half, 0x3412);
        EXPECT_EQ(number, 1.0f);
        EXPECT_EQ(pair[0], 1);
        EXPECT_EQ(pair[1], 2);
    }
    {
        ReaderOn file(bytes);
        tDataFileReader& in = *file.reader;
        in.setSwap(true);
        uint16_t half = 0;
        uint32_t word = 0;
        int32_t pair[2] = {};
        ASSERT_TRUE(in.value(half) && in.value(word) && in.values(pair, 2));
        EXPECT_EQ(half, 0x1234);
        EXPECT_EQ(word, 0x0000803Fu);
        EXPECT_EQ(pair[0], 0x01000000);
        EXPECT_EQ(pair[1], 0x02000000);
        // All 14 bytes are used by then, so even one more item is refused.
        EXPECT_FALSE(in.values(pair, 1));
    }
}

TEST(DataFileReader, NamesEndInZeroWhateverTheFileHolds) {
    ReaderOn file(std::string(8, 'N'));
    tDataFileReader& in = *file.reader;
    char name[8];
    // Eight 'N' bytes into an 8-byte buffer: the reader keeps 7 and puts the terminating zero in
    // the last place.
    ASSERT_TRUE(in.name(name, sizeof name));
    EXPECT_STREQ(name, "NNNNNNN");
}

} // namespace
