/*
 * Tests the pattern and lane value files: writeSeqValues puts an array on disk, readSeqValues
 * reads it back, and seqValuesImage and decodeSeqValues do the same to an in-memory byte image
 * with a leading order mark. The helpers move raw bytes to and from disk and build value arrays
 * that include NaN and infinity. The tests check the file sizes and the mark, that any mark but
 * 'L' means reversed bytes, that a short file is refused and leaves the target array untouched,
 * and that a failed write keeps the old file and leaves no ".tmp" behind.
 */
#include "editor/files/patternFiles.h"

#include "instrument/files/dataFileHeader.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tBytes = std::vector<unsigned char>;

tBytes slurp(const std::string& path) {
    // Binary mode keeps every byte as written, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spill(const std::string& path, const tBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Values whose bytes differ from their reversal, with the hostile ones among them: their bit
// patterns must survive the trip, whatever the engine later makes of them.
template <std::size_t N> std::array<float, N> distinctValues() {
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = static_cast<float>(i) / static_cast<float>(N) + 0.001f;
    // Indices 1 to 4 are overwritten, so N must be at least 5; the rest hold i/N + 0.001, so even
    // index 0 is non-zero (0.001).
    values[1] = std::numeric_limits<float>::quiet_NaN();
    values[2] = std::numeric_limits<float>::infinity();
    values[3] = 1e9f;
    values[4] = -1.0f;
    return values;
}

template <std::size_t N> bool sameBits(const std::array<float, N>& a, const std::array<float, N>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
        // Compares bit patterns through bit_cast, because NaN never equals itself under == and
        // would fail every comparison.
        return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
    });
}

bool holdsTemporaryFile(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".tmp")) return true;
    return false;
}

TEST(PatternFiles, WrittenFilesHaveTheirSizeAndReadBackBitForBit) {
    tTempFolder temp;
    const auto pattern = distinctValues<patternValueCount>();
    const auto lane = distinctValues<laneValueCount>();
    const std::string ptn = temp.file("a.ptn"), lan = temp.file("a.lan");
    ASSERT_EQ(writeSeqValues(kavoStr(ptn.c_str()), pattern), fileOK);
    ASSERT_EQ(writeSeqValues(kavoStr(lan.c_str()), lane), fileOK);

    const tBytes ptnBytes = slurp(ptn), lanBytes = slurp(lan);
    // The short-file cases below treat a value as four bytes (2645 − 4 = 2641 is one value short),
    // so both sizes are one byte more than a multiple of four.
    EXPECT_EQ(ptnBytes.size(), 2645u);
    EXPECT_EQ(lanBytes.size(), 521u);
    // The writer uses the 'L' mark, which the next test shows is read without reversing the bytes.
    EXPECT_EQ(ptnBytes.front(), 'L');
    EXPECT_EQ(lanBytes.front(), 'L');

    tPatternValues readPattern{};
    tLaneValues readLane{};
    EXPECT_EQ(readSeqValues(kavoStr(ptn.c_str()), readPattern), fileOK);
    EXPECT_EQ(readSeqValues(kavoStr(lan.c_str()), readLane), fileOK);
    EXPECT_TRUE(sameBits(readPattern, pattern));
    EXPECT_TRUE(sameBits(readLane, lane));
}

TEST(PatternFiles, OnlyThisMachinesMarkReadsWithoutReversal) {
    const auto values = distinctValues<laneValueCount>();
    const tByteImage machine = seqValuesImage(values, tByteOrder::machine);
    const tByteImage reversed = seqValuesImage(values, tByteOrder::reversed);
    // Reversed images are marked 'B', and every value is stored with its bytes reversed.
    ASSERT_EQ(reversed.front(), 'B');

    tLaneValues read{};
    EXPECT_EQ(decodeSeqValues(reversed, read), fileOK);
    EXPECT_TRUE(sameBits(read, values)) << "mark B, every value reversed";

    // Any mark but 'L' names the other order, even one no writer makes.
    tByteImage odd = reversed;
    // Only the mark byte changes; the body stays reversed, so it must still decode to the same
    // values.
    odd.front() = 'X';
    EXPECT_EQ(decodeSeqValues(odd, read), fileOK);
    EXPECT_TRUE(sameBits(read, values)) << "mark X";

    EXPECT_EQ(decodeSeqValues(machine, read), fileOK);
    EXPECT_TRUE(sameBits(read, values)) << "mark L";
}

TEST(PatternFiles, AShortFileIsRefusedAndALongerOneReadToItsSize) {
    tTempFolder temp;
    const auto values = distinctValues<patternValueCount>();
    const tByteImage full = seqValuesImage(values);
    struct tCase {
        const char* name;
        std::size_t size;
        int result;
    };
    const tCase cases[] = {
        {"empty", 0, fileInvalidData},
        {"one byte", 1, fileInvalidData},
        {"one value short", 2641, fileInvalidData},
        {"one byte short", 2644, fileInvalidData},
        {"whole", 2645, fileOK},
        {"one byte more", 2646, fileOK},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps a prefix of the whole image, and resize pads the longer cases with 0x7F: for 2646
        // that is the full 2645 bytes plus one extra byte, which the reader must ignore.
        tBytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(std::min(c.size, full.size())));
        bytes.resize(c.size, 0x7F);
        const std::string path = temp.file("case.ptn");
        spill(path, bytes);

        tPatternValues read;
        // The 0.25 fill shows whether a refused read wrote anything into the array.
        read.fill(0.25f);
        EXPECT_EQ(readSeqValues(kavoStr(path.c_str()), read), c.result);
        if (c.result == fileOK)
            EXPECT_TRUE(sameBits(read, values));
        else
            EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](float v) { return v == 0.25f; }));
    }

    tPatternValues read{};
    // A file that does not exist gives fileNotAccessible rather than fileInvalidData.
    EXPECT_EQ(readSeqValues(kavoStr(temp.file("missing.ptn").c_str()), read), fileNotAccessible);
}

TEST(PatternFiles, AWriteThatFailsPartWayKeepsTheOldFile) {
    tTempFolder temp;
    const std::string path = temp.file("keep.lan");
    const tBytes old(300, 0xAB);
    spill(path, old);

    const auto values = distinctValues<laneValueCount>();
    // 400 bytes fit, the file needs 521: the disk is full part-way.
    const int code = runWithFileSizeLimit(400, [&] { return writeSeqValues(kavoStr(path.c_str()), values); });
    EXPECT_EQ(code, fileNotAccessible);
    // The old 300 bytes must still be there byte for byte, so the write must not have replaced the
    // file before it was complete.
    EXPECT_EQ(slurp(path), old);
    EXPECT_FALSE(holdsTemporaryFile(temp.path()));
}

} // namespace
