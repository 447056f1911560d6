#include "framework/files/kavoFileAtomic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/framework/files/fileFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/saveTargets.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

bool holdsTemporaryFile(const std::string& folder) {
    for (const std::string& name : namesIn(folder)) {
        if (name.ends_with(".tmp")) return true;
    }
    return false;
}

TEST(KavoFileAtomic, CommitReplacesTheTarget) {
    tTempFolder temp;
    const std::string folder = temp.file("banks");
    const std::string target = folder + "/120 User 1.usr";
    fs::create_directory(folder);
    spill(target, "old bank");

    kavoFileAtomic file(target.c_str());
    ASSERT_EQ(file.getError(), 0);
    file.setCache(4);
    file.putstring("new bank contents");
    file.writeVal(1.0f);
    // While writing, the target is untouched and the temporary file escapes a "*.usr" reader.
    EXPECT_EQ(slurp(target), "old bank");
    for (const std::string& name : namesIn(folder)) {
        if (name != "120 User 1.usr") {
            EXPECT_TRUE(name.starts_with("120 User 1.usr.")) << name;
            EXPECT_FALSE(name.ends_with(".usr")) << name;
        }
    }
    EXPECT_EQ(file.commit(), 0);
    const std::string bytes = slurp(target);
    EXPECT_EQ(bytes.substr(0, 17), "new bank contents");
    EXPECT_EQ(bytes.size(), 21u);
    EXPECT_FALSE(holdsTemporaryFile(folder));
    EXPECT_EQ(file.commit(), kavoFileBase::kErrNotOpen);
    EXPECT_EQ(slurp(target), bytes);
}

// Two saves of one target at once, as two threads of the process make them: neither may write into
// the other's temporary file, and each commit puts its own bytes in place whole.
TEST(KavoFileAtomic, TwoSavesOfOneTargetKeepTheirOwnFiles) {
    tTempFolder temp;
    const std::string target = temp.file("Ondrix.con");
    spill(target, "old");
    kavoFileAtomic first(target.c_str());
    kavoFileAtomic second(target.c_str());
    ASSERT_EQ(first.getError(), 0);
    ASSERT_EQ(second.getError(), 0);
    first.putstring("the first save, the longer one");
    second.putstring("second");

    EXPECT_EQ(first.commit(), 0);
    EXPECT_EQ(slurp(target), "the first save, the longer one");
    EXPECT_EQ(second.commit(), 0);
    EXPECT_EQ(slurp(target), "second");
    EXPECT_FALSE(holdsTemporaryFile(temp.path()));
}

TEST(KavoFileAtomic, NewTargetInMissingFolder) {
    tTempFolder temp;
    const std::string target = temp.file("user/Ondrix.con");
    kavoFileAtomic file(target.c_str());
    file.putstring("config");
    EXPECT_EQ(file.commit(), 0);
    EXPECT_EQ(slurp(target), "config");
}

TEST(KavoFileAtomic, NoCommitLeavesTheTarget) {
    tTempFolder temp;
    const std::string target = temp.file("Ondrix.plc");
    spill(target, "old colours");
    {
        kavoFileAtomic file(target.c_str());
        file.putstring("half of the new");
    }
    EXPECT_EQ(slurp(target), "old colours");
    EXPECT_FALSE(holdsTemporaryFile(temp.path()));
}

TEST(KavoFileAtomic, FailedCreateIsReportedByCommit) {
    tTempFolder temp;
    spill(temp.file("plain"), "a file, not a folder");
    kavoFileAtomic file(temp.file("plain/target.bin").c_str());
    EXPECT_EQ(file.getError(), ENOTDIR);
    EXPECT_EQ(file.commit(), ENOTDIR);
    EXPECT_EQ(slurp(temp.file("plain")), "a file, not a folder");
}

TEST(KavoFileAtomic, FailedWriteLeavesTheOldTarget) {
    tTempFolder temp;
    const std::string target = temp.file("123 User 4.usr");
    const std::string old(100000, 'o');
    spill(target, old);
    // The child may not grow a file beyond 4 KiB: the write fails with EFBIG as on a full disk.
    const int code = runWithFileSizeLimit(4096, [&] {
        kavoFileAtomic file(target.c_str());
        if (file.getError()) return 10;
        const std::vector<char> bank(64 * 1024, 'n');
        file.write(bank.data(), 1, bank.size());
        if (file.getError() != EFBIG) return 11;
        return file.commit() == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(target), old);
    EXPECT_FALSE(holdsTemporaryFile(temp.path()));
}

// A save follows links to the file they name, so the link stays and that file changes, with its
// temporary file beside it; what is no regular file is refused at once and never replaced.
TEST(KavoFileAtomic, SavesThroughLinksAndRefusesWhatIsNoRegularFile) {
    tTempFolder temp;
    forEachSaveTarget(
        temp.path(), [](const tSaveTarget& target, const std::string& folder, tSnapshot expected) {
            SCOPED_TRACE(target.name);
            kavoFileAtomic file((folder + "/target").c_str());
            EXPECT_EQ(file.getError(), target.refusal);
            file.putstring("new");
            if (target.written) {
                const fs::path written = fs::path(folder) / target.written;
                bool besideIt = false;
                for (const std::string& name : namesIn(written.parent_path().string()))
                    besideIt |= name.starts_with(written.filename().string() + ".") && name.ends_with(".tmp");
                EXPECT_TRUE(besideIt);
                expected[target.written] = "file new";
            }
            EXPECT_EQ(file.commit(), target.refusal);
            EXPECT_EQ(folderSnapshot(folder), expected);
        });
}

// A host in its own process-id namespace has the same id at every launch: the temporary files a
// crash left under that id, in every form this writer ever used, do not stop a later save.
TEST(KavoFileAtomic, LeftoversOfAnEarlierLaunchDoNotStopTheSave) {
    tTempFolder temp;
    const std::string target = temp.file("Ondrix.con");
    const std::string pid = std::to_string(getpid());
    for (int n = 1; n <= 20; ++n)
        spill(target + "." + pid + "." + std::to_string(n) + ".tmp", "killed save");
    for (int save = 0; save < 3; ++save) {
        kavoFileAtomic file(target.c_str());
        ASSERT_EQ(file.getError(), 0) << save;
        file.putstring(("config " + std::to_string(save)).c_str());
        ASSERT_EQ(file.commit(), 0) << save;
    }
    EXPECT_EQ(slurp(target), "config 2");
    const auto names = namesIn(temp.path());
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".tmp"); }),
        20); // only the leftovers
}

// Leftovers of this writer go; everything else in the folder stays, and so do temporary files
// young enough to belong to a save still running in another process.
TEST(KavoFileAtomic, RemovingLeftoversTakesOnlyOldFilesOfTheWritersPattern) {
    tTempFolder temp;
    const std::string folder = temp.file("user");
    fs::create_directories(folder + "/sub");
    const struct {
        const char* name;
        bool old;
        bool removed;
    } files[] = {
        {"120 User 1.usr.4242.1.tmp", true, true},
        {"Ondrix.con.7.00ff00ff00ff00ff.tmp", true, true},
        {"Ondrix.plc.7.00ff00ff00ff00aa.tmp", false, false},
        {"120 User 1.usr", true, false},
        {"notes.tmp", true, false},
        {"x.12.tmp", true, false},
        {"x.ab.12.tmp", true, false},
        {"x.12.zz.tmp", true, false},
        {"sub/Ondrix.con.7.1.tmp", true, false},
    };
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        spill(path, "x");
        if (f.old) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    EXPECT_EQ(kavoFileAtomicRemoveLeftovers(kavoStr(folder.c_str())), 2);
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(folder + "/" + f.name), !f.removed) << f.name;
    EXPECT_EQ(kavoFileAtomicRemoveLeftovers(kavoStr(temp.file("missing").c_str())), 0);
}

// A save killed in a folder the user chose leaves its temporary file there, where no start-up
// clean-up looks: the next save of the same target removes the old leftovers of that target, and
// nothing else (another file's leftovers, a young one that may be a save still running, anything
// that only looks alike, a link and what it points to).
TEST(KavoFileAtomic, ASaveRemovesOnlyTheOldLeftoversOfItsOwnTarget) {
    tTempFolder temp;
    const std::string folder = temp.file("my songs");
    fs::create_directories(folder);
    const std::string target = folder + "/Verse 1.pat";
    spill(target, "old pattern");
    const std::string outside = temp.file("elsewhere.txt");
    spill(outside, "not ours");
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(outside, anHourAgo);

    enum tKind { file, folderEntry, link };
    const struct {
        const char* name;
        tKind kind;
        bool old;
        bool removed;
    } entries[] = {
        {"Verse 1.pat.4242.00ff00ff00ff00ff.tmp", file, true, true},
        {"Verse 1.pat.17.42.tmp", file, true, true}, // the counting form of older versions
        {"Verse 1.pat.4243.00ff00ff00ff00aa.tmp", file, false, false},
        {"Verse 2.pat.4242.00ff00ff00ff00ff.tmp", file, true, false},
        {"Verse 1.pat.x.4242.00ff00ff00ff00ff.tmp", file, true, false},
        {"Verse 1.4242.00ff00ff00ff00ff.tmp", file, true, false},
        {"AVerse 1.pat.4242.00ff00ff00ff00ff.tmp", file, true, false},
        {"Verse 1.pat.4242.tmp", file, true, false},
        {"Verse 1.pat.42a.ff.tmp", file, true, false},
        {"Verse 1.pat.4242.fz.tmp", file, true, false},
        {"Verse 1.pat.4242.ff.tmp.bak", file, true, false},
        {"Verse 1.pat.4242.00ff00ff00ff00bb.tmp", folderEntry, true, false},
        {"Verse 1.pat.4242.00ff00ff00ff00cc.tmp", link, true, false},
    };
    for (const auto& e : entries) {
        const std::string path = folder + "/" + e.name;
        if (e.kind == file) spill(path, "killed save");
        if (e.kind == folderEntry) fs::create_directory(path);
        if (e.kind == link) fs::create_symlink(outside, path);
        if (e.old && e.kind != link) fs::last_write_time(path, anHourAgo);
    }

    kavoFileAtomic save(target.c_str());
    ASSERT_EQ(save.getError(), 0);
    save.putstring("new pattern");
    ASSERT_EQ(save.commit(), 0);

    EXPECT_EQ(slurp(target), "new pattern");
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(fs::symlink_status(folder + "/" + e.name)), !e.removed) << e.name;
    EXPECT_EQ(slurp(outside), "not ours");
}

} // namespace
