/*
 * Drives kavoFile and its base kavoFileBase through real files. It covers the error code each open
 * gives, the codes a call gets when the file's state does not fit it, full-disk and read errors,
 * line reading, the write cache, binary values with their positions, and formatted text. A failing
 * call stores its code, which getError returns until resetError, and close returns any code still
 * pending. Each table case runs in a fresh temporary folder, so no file carries over.
 */
#include "framework/files/kavoFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/framework/files/fileFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

namespace {

// Short names for the codes set when a call meets a file that is not open or is open in the other
// direction.
constexpr int kNotOpen = kavoFileBase::kErrNotOpen;
constexpr int kWrongDirection = kavoFileBase::kErrWrongDirection;

TEST(KavoFile, OpenResults) {
    enum class Existing { nothing, file, folder, fifo };
    struct Case {
        const char* label;
        const char* path;
        Existing existing;
        unsigned mode;
        int error;
    };
    // error is the errno value each open must give, with 0 for an open that succeeds.
    const Case cases[] = {
        {"missing file for reading", "missing.bin", Existing::nothing, 0x1, ENOENT},
        {"folder for reading", "dir", Existing::folder, 0x1, EISDIR},
        {"folder as a new file", "dir", Existing::folder, 0x6, EISDIR},
        // A FIFO would block the open for ever; it is refused like a file that cannot be read.
        {"FIFO for reading", "fifo", Existing::fifo, 0x1, EACCES},
        {"FIFO as a new file", "fifo", Existing::fifo, 0x6, EACCES},
        {"FIFO for appending", "fifo", Existing::fifo, 0x2, EACCES},
        {"new file under three missing folders", "a/b/c/new.bin", Existing::nothing, 0x6, 0},
        {"new text file under missing folders", "t/u/new.txt", Existing::nothing, 0x206, 0},
        {"append makes no folders", "q/r/x.bin", Existing::nothing, 0x2, ENOENT},
        {"append creates a missing file", "append.bin", Existing::nothing, 0x2, 0},
        {"read and append", "both.bin", Existing::file, 0x3, 0},
        {"create bit without write", "file.bin", Existing::file, 0x4, EINVAL},
        {"exclusive new file", "x/new.bin", Existing::nothing, 0xE, 0},
        {"exclusive over an existing file", "file.bin", Existing::file, 0xE, EEXIST},
        {"exclusive without create", "file.bin", Existing::file, 0xA, EINVAL},
        {"no direction", "file.bin", Existing::file, 0x200, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tTempFolder temp;
        const std::string path = temp.file(c.path);
        if (c.existing == Existing::file) spill(path, "x");
        if (c.existing == Existing::folder) std::filesystem::create_directory(path);
        if (c.existing == Existing::fifo) {
            // mkfifo must succeed, or the FIFO cases would test nothing.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }

        kavoFile file(path.c_str(), c.mode);
        EXPECT_EQ(file.getError(), c.error);
        EXPECT_EQ(file.isOpened(), c.error == 0);
        // A regular file exists afterwards only if the open succeeded or one was there before, so
        // a failed open creates nothing and never replaces a folder or FIFO.
        EXPECT_EQ(std::filesystem::is_regular_file(path), c.error == 0 || c.existing == Existing::file);
    }
}

TEST(KavoFile, CallsThatDoNotFitTheStateFailWithTheirCode) {
    tTempFolder temp;
    const std::string path = temp.file("data.bin");
    char byte = 0;

    kavoFile missing(temp.file("missing").c_str(), 0x1);
    EXPECT_EQ(missing.getError(), ENOENT);
    // Reading a file that failed to open swaps its ENOENT for kNotOpen and counts as the end, so
    // read loops stop.
    EXPECT_EQ(missing.read(&byte, 1, 1), 0u);
    EXPECT_EQ(missing.getError(), kNotOpen);
    EXPECT_TRUE(missing.eof());

    kavoFile writer(path.c_str(), 0x6);
    ASSERT_EQ(writer.getError(), 0);
    // A second open on an open file is refused, and the file stays open.
    EXPECT_EQ(writer.open(path.c_str(), 0x1, true), kavoFileBase::kErrAlreadyOpen);
    EXPECT_TRUE(writer.isOpened());
    EXPECT_EQ(writer.read(&byte, 1, 1), 0u);
    EXPECT_EQ(writer.getError(), kWrongDirection);
    // A read in the wrong direction sets an error but does not count as the end of the file.
    EXPECT_FALSE(writer.eof());
    // Close returns the error still pending from the read; a second close finds nothing open.
    EXPECT_EQ(writer.close(), kWrongDirection);
    EXPECT_EQ(writer.close(), kNotOpen);

    kavoFile reader(path.c_str(), 0x1);
    ASSERT_EQ(reader.getError(), 0);
    EXPECT_EQ(reader.write(&byte, 1, 1), 0u);
    EXPECT_EQ(reader.getError(), kWrongDirection);
    // Clearing the error first shows that printf sets kWrongDirection on its own.
    reader.resetError();
    EXPECT_EQ(reader.printf("%d", 1), 0u);
    EXPECT_EQ(reader.getError(), kWrongDirection);
    EXPECT_EQ(reader.flush(true), kWrongDirection);
}

TEST(KavoFile, NewFileInUnwritableFolderFailsWithAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    tTempFolder temp;
    const std::string folder = temp.file("locked");
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0555);
    kavoFile file((folder + "/new.bin").c_str(), 0x6);
    EXPECT_EQ(file.getError(), EACCES);
    EXPECT_FALSE(file.isOpened());
}

TEST(KavoFile, FileWithoutStreamFlagNeverOpens) {
    tTempFolder temp;
    const std::string path = temp.file("data.bin");
    spill(path, "abc");
    // With false as the third argument, the base keeps the name but opens nothing, and it reports
    // no error until a call needs the stream.
    kavoFileBase file(kavoStr(path.c_str()), 0x1, false);
    EXPECT_EQ(file.getError(), 0);
    EXPECT_FALSE(file.isOpened());
    EXPECT_STREQ(file.getName().c(), path.c_str());
    char byte = 0;
    EXPECT_EQ(file.read(&byte, 1, 1), 0u);
    EXPECT_EQ(file.getError(), kNotOpen);
    EXPECT_EQ(file.close(), kNotOpen);
}

// A full disk takes the open and fails the writes.
TEST(KavoFile, FullDiskIsNeverReportedAsSuccess) {
    tTempFolder temp;
    const kavoStr path(temp.file("data.bin").c_str());
    // Files may not grow beyond 2 bytes in the child: writes fail with EFBIG as on a full disk.
    const int code = runWithFileSizeLimit(2, [&] {
        {
            // Fits the stream's buffer: the failure only shows when the stream is closed.
            kavoFile file(path, 0x6);
            if (file.getError() != 0) return 10;
            // The int goes whole into the stream's buffer, so writeVal reports all 4 bytes.
            if (file.writeVal(42) != 4u) return 11;
            if (file.close() != EFBIG || file.getError() != EFBIG) return 12;
        }
        {
            kavoFile file(path, 0x6);
            if (!file.setCache(64)) return 20;
            if (file.write("0123456789", 1, 10) != 10u) return 21; // the cache takes the bytes
            // The flush is where the cached 10 bytes meet the limit, and close reports the same
            // code again.
            if (file.flush(true) != EFBIG || file.getError() != EFBIG) return 22;
            if (file.close() != EFBIG || file.getError() != EFBIG) return 23;
        }
        {
            // Larger than any stream buffer: the write itself falls short.
            kavoFile file(path, 0x6);
            const std::vector<char> block(1 << 20, 'x');
            // A 1 MiB block cannot be held back, so the write returns fewer bytes than asked and
            // sets EFBIG at once.
            if (file.write(block.data(), 1, block.size()) >= block.size()) return 30;
            if (file.getError() != EFBIG) return 31;
            file.resetError();
            // The reset just before this call shows that write1each sets EFBIG by itself.
            if (file.write1each(0, block.data(), 1024, 1024) >= block.size()) return 32;
            if (file.getError() != EFBIG) return 33;
            if (file.close() != EFBIG) return 34;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(KavoFile, ReadErrorEndsReading) {
    // Reading at offset 0 of a process's own memory fails with EIO: a stream that can never
    // reach its end, as a folder once was.
    kavoFile file(kavoStr("/proc/self/mem"), 0x1);
    if (file.getError() != 0) GTEST_SKIP() << "no /proc/self/mem";
    char buffer[16];
    // Nothing is read, the error is stored, and eof turns true, so a read loop ends.
    EXPECT_EQ(file.read(buffer, 1, sizeof buffer), 0u);
    EXPECT_EQ(file.getError(), EIO);
    EXPECT_TRUE(file.eof());
    kavoStr line("left over");
    // read1line then returns 0 and empties the line instead of leaving its old text.
    EXPECT_EQ(file.read1line(&line), 0);
    EXPECT_STREQ(line.c(), "");
}

TEST(KavoFile, Read1Line) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
        bool endAfterLastLine;
    };
    const std::string longLine(3000, 'q');
    // A two-byte character across the 1,023-byte mark.
    const std::string wideLine = std::string(1022, 'a') + "\xC3\xA9" + "z";
    // A CR is dropped wherever it stands, so "a\r\nb" gives "a" then "b", and "x\ry\n" gives "xy".
    const Case cases[] = {
        {"CR LF, no final line feed", "a\r\nb", {"a", "b"}, true},
        {"CR inside a line", "x\ry\n", {"xy"}, false},
        {"empty lines", "\n\n", {"", ""}, false},
        {"3,000-byte line", longLine + "\nz", {longLine, "z"}, true},
        {"UTF-8 across a piece", wideLine + "\n", {wideLine}, false},
        {"empty file: no read yet", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tTempFolder temp;
        const std::string path = temp.file("lines.txt");
        spill(path, c.bytes);
        kavoFile file(path.c_str(), 0x201);
        ASSERT_EQ(file.getError(), 0);
        kavoStr line;
        for (const std::string& expected : c.lines) {
            // read1line returns the line's length without the line feed, 3000 for the long line,
            // which shows the line is never cut at a piece boundary.
            EXPECT_EQ(file.read1line(&line), static_cast<long long>(expected.size()));
            EXPECT_EQ(std::string(line.c(), line.clen()), expected);
        }
        // The end shows right after the last line only when that line had no line feed; otherwise
        // it takes one more read.
        EXPECT_EQ(file.eof(), c.endAfterLastLine);
        line = "stale";
        // A read past the end returns 0, empties the line and is not an error.
        EXPECT_EQ(file.read1line(&line), 0);
        EXPECT_STREQ(line.c(), "");
        EXPECT_TRUE(file.eof());
        EXPECT_EQ(file.getError(), 0);
    }
}

TEST(KavoFile, Read1LineWithoutOutputCountsTheBytes) {
    tTempFolder temp;
    const std::string path = temp.file("lines.txt");
    spill(path, "abc\r\nde");
    kavoFile file(path.c_str(), 0x1);
    // With no output the line is still consumed, and its length comes back without CR and LF: 3
    // for "abc\r\n", then 2 for "de".
    EXPECT_EQ(file.read1line(nullptr), 3);
    EXPECT_EQ(file.read1line(nullptr), 2);
}

// One script of writes run with several cache sizes must leave the same bytes and positions.
TEST(KavoFile, WriteCacheChangesNothingVisible) {
    struct Result {
        std::string bytes;
        std::vector<unsigned long long> positions;
    };
    // Runs the same script of writes and seeks, and records pos or size after each step and the
    // result of each seek.
    auto run = [](const std::string& path, unsigned long long cacheSize) {
        Result result;
        kavoFile file(path.c_str(), 0x6);
        file.setCache(cacheSize);
        const std::string large(5000, 'L');
        auto step = [&] { result.positions.push_back(file.pos()); };
        file.write("abc", 1, 3); // smaller than the cache
        step();
        file.write("0123456", 1, 7); // exactly the small cache
        step();
        file.write("twenty bytes of text", 1, 20); // larger than the small cache
        step();
        file.writeVal(7);
        file.writeVal(2.5);
        file.writeVal(static_cast<unsigned char>(0xEE));
        step();
        result.positions.push_back(file.size());
        result.positions.push_back(file.seek(2, kavoFile::seekStart));
        file.write("XYZ", 1, 3); // overwrites in the middle
        step();
        result.positions.push_back(file.seek(0, kavoFile::seekEnd));
        file.write(large.data(), 1, large.size()); // larger than the large cache
        file.writeVal(static_cast<short>(-2));
        step();
        result.positions.push_back(file.size());
        EXPECT_EQ(file.close(), 0);
        result.bytes = slurp(path);
        return result;
    };
    tTempFolder temp;
    // Cache size 0 is the run without a cache that the cached runs are compared against.
    const Result plain = run(temp.file("plain.bin"), 0);
    // 30 bytes of text, 4 for the int, 8 for the double, 1 for the byte, 5000 large bytes and 2
    // for the short: 5045 in all.
    ASSERT_EQ(plain.bytes.size(), 3u + 7 + 20 + 4 + 8 + 1 + 5000 + 2);
    // The seek to 2 and "XYZ" turn "abc012..." into "abXYZ2...", overwriting c, 0 and 1.
    EXPECT_EQ(plain.bytes.substr(0, 6), "abXYZ2");
    // 7 exactly matches the seven-byte write; 4096 is smaller than the 5000-byte write.
    for (unsigned long long cacheSize : {7ull, 4096ull}) {
        SCOPED_TRACE(cacheSize);
        const Result cached = run(temp.file("cached.bin"), cacheSize);
        EXPECT_EQ(cached.bytes, plain.bytes);
        EXPECT_EQ(cached.positions, plain.positions);
    }
}

TEST(KavoFile, ValuesPositionsAndReopen) {
    tTempFolder temp;
    const std::string path = temp.file("values.bin");
    kavoFile file(path.c_str(), 0x6);
    EXPECT_EQ(file.writeVal(1.0f), 4u);
    file.writeVal(static_cast<signed char>(-1));
    file.writeVal(static_cast<unsigned char>(2));
    file.writeVal(static_cast<short>(3));
    file.writeVal(static_cast<unsigned short>(4));
    file.writeVal(5);
    file.writeVal(6u);
    file.writeVal(7.0);
    // 4+1+1+2+2+4+4+8 is 26 bytes, one entry for each value in the order written.
    EXPECT_EQ(file.pos(), 4u + 1 + 1 + 2 + 2 + 4 + 4 + 8);
    EXPECT_EQ(file.seek(0, kavoFile::seekEnd), file.size());

    // reopen opens the same path in the given mode and starts again at position 0.
    ASSERT_EQ(file.reopen(0x1), 0);
    EXPECT_EQ(file.pos(), 0u);
    unsigned char head[4] = {};
    // read counts bytes, not items: one item of 4 gives 4.
    EXPECT_EQ(file.read(head, 4, 1), 4u);
    if constexpr (std::endian::native == std::endian::little) {
        const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
        EXPECT_EQ(std::memcmp(head, one, 4), 0);
    }
    // A null buffer skips 2×3 = 6 bytes, from 4 to 10, where the int 5 starts after 4+1+1+2+2
    // bytes.
    EXPECT_EQ(file.read(nullptr, 2, 3), 6u) << "a null buffer skips";
    EXPECT_EQ(file.pos(), 10u);
    int five = 0;
    EXPECT_EQ(file.read(&five, sizeof five, 1), 4u);
    EXPECT_EQ(five, 5);
    double rest[2] = {};
    // Asking for 16 bytes at position 14 finds only the 12 that are left (6u and 7.0), so the
    // short read sets eof without an error.
    EXPECT_EQ(file.read(rest, sizeof(double), 2), 12u) << "fewer bytes at the end";
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.getError(), 0);
    // rewind returns the new position, 0, and clears eof.
    EXPECT_EQ(file.rewind(), 0u);
    EXPECT_FALSE(file.eof());
}

TEST(KavoFile, ReadAfterCachedWriteSeesTheBytes) {
    tTempFolder temp;
    const std::string path = temp.file("both.bin");
    spill(path, "12");
    // The mode is the table's read-and-append mode, and with a 16-byte cache "34" may still be
    // cached when the read comes.
    kavoFile file(path.c_str(), 0x3);
    file.setCache(16);
    EXPECT_EQ(file.write("34", 1, 2), 2u);
    char bytes[8] = {};
    file.rewind();
    // The read must see the cached bytes as well: 4 bytes in all, not only the 2 already on disk.
    EXPECT_EQ(file.read(bytes, 1, sizeof bytes), 4u);
    EXPECT_STREQ(bytes, "1234");
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(slurp(path), "1234");
}

TEST(KavoFile, FormattedText) {
    tTempFolder temp;
    const std::string path = temp.file("text.txt");
    const std::string longText(2000, 'n');
    const std::wstring longWide(2000, L'w');
    kavoFile file(path.c_str(), 0x206);
    // printf writes at most 1023 characters of the 2000.
    EXPECT_EQ(file.printf("%s", longText.c_str()), 1023u);
    // The wide format writes each wchar_t as its raw bytes, 4 each here, so 1023 characters make
    // 4092 bytes.
    EXPECT_EQ(file.printf(L"%ls", longWide.c_str()), 1023u * 4);
    // A byte that a wide %s cannot convert writes nothing and sets EILSEQ.
    EXPECT_EQ(file.printf(L"%s", "bad \xFF byte"), 0u);
    EXPECT_EQ(file.getError(), EILSEQ);
    file.resetError();
    EXPECT_EQ(file.printf("%d|", 12), 3u);
    // The count limits putstring to 2 of the 3 bytes.
    EXPECT_EQ(file.putstring("abc", 2), 2u);
    EXPECT_EQ(file.putstring(L"z"), 4u);
    file.close();

    const std::string bytes = slurp(path);
    // 1023 narrow bytes, 4092 wide bytes, 3 for "12|", 2 for "ab" and 4 for the wide z.
    ASSERT_EQ(bytes.size(), 1023u + 1023 * 4 + 3 + 2 + 4);
    EXPECT_EQ(bytes.substr(0, 1023), longText.substr(0, 1023));
    const wchar_t w = L'w';
    EXPECT_EQ(std::memcmp(bytes.data() + 1023, &w, sizeof w), 0);
    // The last wide character begins 1022×4 bytes after the first.
    EXPECT_EQ(std::memcmp(bytes.data() + 1023 + 1022 * 4, &w, sizeof w), 0);
    EXPECT_EQ(bytes.substr(1023 + 1023 * 4, 5), "12|ab");
}

} // namespace
