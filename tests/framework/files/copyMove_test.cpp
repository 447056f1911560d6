/*
 * Exercises the kavoFileUtil helpers against real files in a temporary folder: copy, move, delete,
 * size, the writable probe of a folder and the process's current folder. Each test writes its
 * files with spill and checks them with slurp, so the expectations never pass through the code
 * under test. LogLines diverts the log sink for one test, and the CurrentFolder fixture brings
 * back the working folder after each of its tests. Both put the previous state back when they end,
 * so they must outlive every call they watch.
 */
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileUtil.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the log lines of one test instead of printing them.
class LogLines {
public:
    // The sink captures this and appends to lines, which is declared before previous and so is
    // already built when the sink goes in; the sink it replaces is kept so it can be put back.
    LogLines() : previous(_logSetSink([this](const char* line) { lines.emplace_back(line); })) {}
    // Putting the saved sink back stops later log lines from reaching a vector that no longer
    // exists.
    ~LogLines() { _logSetSink(previous); }
    std::vector<std::string> lines;

private:
    kavoLogSink previous;
};

// The bytes come from a formula of their index, so two calls with the same size give the same
// bytes, and a block copied out of place or twice shows up as a mismatch.
std::string pattern(std::size_t bytes) {
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = char((i * 7919u) >> 5);
    return data;
}

TEST(KavoFileCopy, CopiesWholeFiles) {
    tTempFolder temp;
    const struct {
        const char* name;
        std::size_t bytes;
    } cases[] = {{"three blocks", 1200000}, {"one block exactly", 524288}, {"small", 10}, {"empty", 0}};
    // Sizes sit around 524288 bytes, which the case names call one block: 1200000 is two whole
    // blocks plus 151424 bytes, and 0 checks that an empty source gives an empty copy.
    for (const auto& c : cases) {
        // The destination is two missing folders deep, so the true third argument must make them
        // on the first pass.
        const std::string source = temp.file("source.bin"), destination = temp.file("made/here/copy.bin");
        spill(source, pattern(c.bytes));
        // From the second case on, the destination holds 13 bytes of old text, so the 10-byte and
        // empty cases prove that the old tail is cut off.
        if (fs::exists(destination)) spill(destination, "an older copy");
        EXPECT_TRUE(kavoFileCopy(source.c_str(), destination.c_str(), true)) << c.name;
        EXPECT_EQ(slurp(destination), pattern(c.bytes)) << c.name;
        EXPECT_EQ(slurp(source), pattern(c.bytes)) << c.name;
    }
}

TEST(KavoFileCopy, AFailedCopyLeavesTheDestination) {
    tTempFolder temp;
    const std::string source = temp.file("source.pth"), destination = temp.file("dest.pth");
    const std::string kept = "the destination as it was";
    spill(destination, kept);
    // From here on, each failure the copy logs lands in log.lines as one line.
    LogLines log;

    EXPECT_FALSE(kavoFileCopy(temp.file("missing.pth").c_str(), destination.c_str(), false));
    EXPECT_EQ(slurp(destination), kept);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0],
              "[ERROR] kavoFileCopy: source file open error : " + temp.file("missing.pth") + "\n");

    spill(temp.file("plain"), "a file, not a folder");
    spill(source, "source");
    // The parent of this destination is a regular file, so the destination cannot be opened, and
    // false makes no folders.
    EXPECT_FALSE(kavoFileCopy(source.c_str(), temp.file("plain/dest.pth").c_str(), false));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1],
              "[ERROR] kavoFileCopy: destination file open error : " + temp.file("plain/dest.pth") + "\n");

    // A copy that cannot be written whole (a full disk) does not replace the destination.
    spill(source, pattern(1200000));
    // In the child, files may not grow past 600000 bytes, half of the 1200000-byte source, so the
    // write stops part way; the lambda turns the copy's result into the exit code 1 or 0.
    const int code = runWithFileSizeLimit(
        600000, [&] { return kavoFileCopy(source.c_str(), destination.c_str(), false) ? 1 : 0; });
    EXPECT_EQ(code, 0);
    // The old text survives, so a copy that was cut short never takes the destination's place.
    EXPECT_EQ(slurp(destination), kept);
}

TEST(KavoFileCopy, OntoItselfIsRefused) {
    tTempFolder temp;
    const std::string file = temp.file("bank.pth");
    spill(file, "bank contents");
    fs::create_symlink(file, temp.file("alias.pth"));
    fs::create_directory(temp.file("sub"));
    // Three spellings of the same file: its own path, a symbolic link to it, and a path that goes
    // into sub and back out.
    const std::string sameFile[] = {file, temp.file("alias.pth"), temp.file("sub/../bank.pth")};
    for (const auto& destination : sameFile) {
        EXPECT_FALSE(kavoFileCopy(file.c_str(), destination.c_str(), false)) << destination;
        EXPECT_EQ(slurp(file), "bank contents") << destination;
    }
    // The refused copy must not have replaced the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(temp.file("alias.pth")));
}

TEST(KavoFileMove, RenamesInOneStep) {
    const struct {
        const char* name;
        const char* source;
        const char* destination;
        // Only the case that moves into new/folder sets makeFolder, which is passed as the third
        // argument; the same kind of move without it fails.
        bool sourceExists, destinationExists, makeFolder;
        bool moved;
    } cases[] = {
        {"onto an existing destination", "a.usr", "b.usr", true, true, false, true},
        {"to a new name", "a.usr", "b.usr", true, false, false, true},
        {"into a folder it makes", "a.usr", "new/folder/b.usr", true, false, true, true},
        {"letter case only", "song.usr", "Song.usr", true, false, false, true},
        {"missing source", "a.usr", "b.usr", false, true, false, false},
        {"into a missing folder", "a.usr", "new/b.usr", true, false, false, false},
    };
    // Each case gets a fresh temporary folder, so no file left by an earlier case can satisfy a
    // later one.
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string source = temp.file(c.source), destination = temp.file(c.destination);
        if (c.sourceExists) spill(source, "moved");
        if (c.destinationExists) spill(destination, "kept");
        EXPECT_EQ(kavoFileMove(source.c_str(), destination.c_str(), c.makeFolder), c.moved) << c.name;
        if (c.moved) {
            EXPECT_EQ(slurp(destination), "moved") << c.name;
            EXPECT_FALSE(fs::exists(source)) << c.name;
        } else if (c.destinationExists) {
            EXPECT_EQ(slurp(destination), "kept") << c.name;
        }
        // A source that failed to move must stay where it was, with its contents.
        if (c.sourceExists && !c.moved) {
            EXPECT_EQ(slurp(source), "moved") << c.name;
        }
    }

    tTempFolder temp;
    spill(temp.file("same.usr"), "same");
    // Moving a file onto its own path counts as success and leaves its bytes alone.
    EXPECT_TRUE(kavoFileMove(temp.file("same.usr").c_str(), temp.file("same.usr").c_str(), false));
    EXPECT_EQ(slurp(temp.file("same.usr")), "same");
}

TEST(KavoFileDelete, FileAndEmptiedFolder) {
    tTempFolder temp;
    fs::create_directories(temp.file("one"));
    fs::create_directories(temp.file("two"));
    spill(temp.file("one/a.ptn"), "a");
    spill(temp.file("two/a.ptn"), "a");
    spill(temp.file("two/b.ptn"), "b");

    // With true, a folder that the delete leaves empty is removed as well.
    EXPECT_TRUE(kavoFileDelete(temp.file("one/a.ptn").c_str(), true));
    EXPECT_FALSE(fs::exists(temp.file("one")));
    // The file is still deleted; the false result comes from its folder, which still holds b.ptn
    // and so stays.
    EXPECT_FALSE(kavoFileDelete(temp.file("two/a.ptn").c_str(), true)) << "the folder is not empty";
    EXPECT_FALSE(fs::exists(temp.file("two/a.ptn")));
    EXPECT_TRUE(fs::exists(temp.file("two")));
    EXPECT_TRUE(kavoFileDelete(temp.file("two/b.ptn").c_str(), false));
    EXPECT_TRUE(fs::exists(temp.file("two")));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(kavoFileDelete(temp.file("two/b.ptn").c_str(), false));
    EXPECT_FALSE(kavoFileDelete(temp.file("two").c_str(), false)) << "not a file";
}

TEST(KavoFileGetSize, SizeOrAllBits) {
    tTempFolder temp;
    spill(temp.file("f.smp"), std::string(1234, 'x'));
    spill(temp.file("empty.smp"), "");
    EXPECT_EQ(kavoFileGetSize(temp.file("f.smp").c_str()), 1234u);
    EXPECT_EQ(kavoFileGetSize(temp.file("empty.smp").c_str()), 0u);
    // Failure returns all bits set rather than 0, because 0 is a real size, as the empty file
    // shows.
    EXPECT_EQ(kavoFileGetSize(temp.file("missing.smp").c_str()), ~0ull);
    EXPECT_EQ(kavoFileGetSize(temp.path().c_str()), ~0ull);
}

TEST(KavoDirectory, WritableProbe) {
    tTempFolder temp;
    const std::string missing = temp.file("new/user");
    // The probe makes both missing levels, then removes its own test file, so only an empty folder
    // is left.
    EXPECT_TRUE(kavoDirectoryWritable(missing.c_str()));
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_TRUE(fs::is_empty(missing)) << "the probe is deleted";

    spill(temp.file("plain"), "a file, not a folder");
    EXPECT_FALSE(kavoDirectoryWritable(temp.file("plain").c_str()));
    EXPECT_FALSE(kavoDirectoryExist(temp.path().c_str()));
}

TEST(KavoDirectory, WritableProbeOfAReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    tTempFolder temp;
    const std::string locked = temp.file("locked");
    fs::create_directory(locked);
    // 0555 lets anyone read and enter the folder but no one write into it.
    fs::permissions(locked, fs::perms(0555));
    EXPECT_FALSE(kavoDirectoryWritable(locked.c_str()));
}

// Changes the process's current folder for one test and puts it back.
class CurrentFolder : public ::testing::Test {
protected:
    // Saving the folder before each test and restoring it after means a test that changes it
    // cannot shift the relative paths of later tests.
    void SetUp() override { saved = fs::current_path(); }
    void TearDown() override { fs::current_path(saved); }
    fs::path saved;
};

TEST_F(CurrentFolder, SetAndGetBeyond260Bytes) {
    tTempFolder temp;
    std::string deep = temp.path();
    // Parts of 60 characters are added until the path reaches at least 700 bytes, far past 260.
    while (deep.size() < 700)
        deep += "/" + std::string(60, 'd');
    fs::create_directories(deep);
    // The canonical form resolves any links in the temporary path, and that form is what the
    // current folder reports.
    const std::string expected = fs::canonical(deep).string();

    EXPECT_TRUE(kavoDirectorySetCurrent(deep.c_str()));
    kavoStr current;
    EXPECT_TRUE(kavoDirectoryGetCurrent(&current));
    EXPECT_EQ(std::string(current.c()), expected);

    // A failed change leaves the current folder where it was.
    EXPECT_FALSE(kavoDirectorySetCurrent(temp.file("missing").c_str()));
    EXPECT_TRUE(kavoDirectoryGetCurrent(&current));
    EXPECT_EQ(std::string(current.c()), expected);
}

} // namespace
