/*
 * Checks kavoDirectoryMake and kavoFileExist on real paths under a temporary folder: missing
 * parents with and without recursion, paths past 260 characters, doubled separators and a folder
 * locked by its permission bits. Making a folder that already exists returns false, so every case
 * that leaves a folder behind repeats the call and expects false.
 */
#include "framework/files/kavoFileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/framework/files/fileFixture.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(KavoDirectoryMake, Results) {
    std::string deep;
    // Each level adds 49 characters ("/level-", one digit, "-" and 40 letters), so eight levels
    // give 392, past the 300 the assertion asks for.
    for (int level = 0; level < 8; ++level)
        deep += "/level-" + std::to_string(level) + "-" + std::string(40, 'd');
    ASSERT_GT(deep.size(), 300u);

    struct Case {
        const char* label;
        std::string path; // below the temporary folder; "" is the empty path itself
        bool recursive;
        bool result;
        bool exists;
    };
    const Case cases[] = {
        {"three missing levels", "/a/b/c", true, true, true},
        {"trailing separator: made as its own parent", "/a/b/c/", true, false, true},
        {"without recursion, missing parent", "/x/y", false, false, false},
        {"without recursion, parent present", "/single", false, true, true},
        {"longer than 260 characters, made exactly", deep, true, true, true},
        {"doubled separators", "/p//q", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tTempFolder temp;
        // Each path begins with a separator, so it is appended to the temporary folder as written,
        // doubled separators included.
        const std::string path = temp.path() + c.path;
        EXPECT_EQ(kavoDirectoryMake(path.c_str(), c.recursive), c.result);
        EXPECT_EQ(fs::is_directory(path), c.exists);
        if (c.exists) {
            EXPECT_FALSE(kavoDirectoryMake(path.c_str(), c.recursive)) << "made again";
        }
    }
    // The empty path fails with recursion and without.
    EXPECT_FALSE(kavoDirectoryMake("", true));
    EXPECT_FALSE(kavoDirectoryMake("", false));
}

TEST(KavoDirectoryMake, DeepPathIsNotCutShort) {
    tTempFolder temp;
    std::string path = temp.path();
    // Parts of 30 letters are added until the path reaches at least 270 characters.
    while (path.size() < 270)
        path += "/" + std::string(30, 'n');
    EXPECT_TRUE(kavoDirectoryMake(path.c_str(), true));
    // A cut path would have made a folder whose name is a prefix of a real one.
    for (auto it = fs::recursive_directory_iterator(temp.path()); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        // Every folder this test made starts with n, so one shorter than 30 letters would be a cut
        // copy of a real name.
        if (name.front() == 'n') {
            EXPECT_EQ(name.size(), 30u) << name;
        }
    }
}

TEST(KavoDirectoryMake, UnwritableParentFails) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    tTempFolder temp;
    const std::string locked = temp.file("locked");
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    // Nothing may be made below the locked folder, not even the first missing level.
    EXPECT_FALSE(kavoDirectoryMake((locked + "/a/b").c_str(), true));
    EXPECT_FALSE(fs::exists(locked + "/a"));
}

TEST(KavoFileExist, FilesAndFolders) {
    tTempFolder temp;
    spill(temp.file("file.bin"), "x");
    EXPECT_TRUE(kavoFileExist(temp.file("file.bin").c_str()));
    // A folder counts as existing too.
    EXPECT_TRUE(kavoFileExist(temp.path().c_str()));
    EXPECT_FALSE(kavoFileExist(temp.file("missing").c_str()));
    EXPECT_FALSE(kavoFileExist(""));
}

} // namespace
