/*
 * Tests the folder lister kavoFileFind and the tree helpers kavoFileFindMakeList,
 * kavoDirectoryEmpty, kavoDirectoryDelete and kavoDirectoryCopy on real temporary folders. The
 * Lister fixture fills one flat folder with entries chosen to probe case-insensitive matching, the
 * hidden, read-only and folder attributes, and a fixed modification time. The Walkers fixture
 * builds a small tree with nested folders, a folder without a dot in its name, a link back to the
 * root and a link to a folder outside. Results are compared as maps or sorted vectors because the
 * system's listing order varies. One check tests the walk's own order.
 */
#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileFind.h"
#include "framework/files/kavoFileUtil.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The values the lister reports for one entry. They start at zero, so an output the lister never
// sets reads as zero.
struct Entry {
    unsigned attr = 0;
    unsigned long long size = 0;
    unsigned long long modified = 0;
};

// Every entry the lister gives for the wildcard path, by name (the listing order is the system's).
std::map<std::string, Entry> listAll(kavoFileFind& find, const std::string& path) {
    // first starts the listing and fills the outputs, and next continues until it returns false.
    // The single Entry e is reused, so each emplace copies that step's values. The changed and
    // accessed times are received but not kept, and a name listed twice fails the test.
    std::map<std::string, Entry> entries;
    kavoStr name;
    Entry e;
    unsigned long long changed = 0, accessed = 0;
    for (bool more = find.first(path.c_str(), &name, &e.attr, &e.size, &changed, &e.modified, &accessed);
         more; more = find.next(&name, &e.attr, &e.size, &changed, &e.modified, &accessed)) {
        EXPECT_TRUE(entries.emplace(name.c(), e).second) << "listed twice: " << name.c();
    }
    return entries;
}

// Copies the items by index and sorts them, so a comparison does not depend on the walk's order.
std::vector<std::string> sorted(const ferolArrayString& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.len(); ++i)
        items.emplace_back(list.getItem(i)->c());
    std::sort(items.begin(), items.end());
    return items;
}

// a.pth, B.PTH, c.wvt, .h.pth, the folder sub.pth, the read-only ro.pth and noext.
class Lister : public ::testing::Test {
protected:
    void SetUp() override {
        // bank ends with '/', so wildcard can append a pattern directly.
        fs::create_directory(bank);
        spill(bank + "a.pth", "abc");
        spill(bank + "B.PTH", "12345");
        spill(bank + "c.wvt", "w");
        spill(bank + ".h.pth", "hidden");
        fs::create_directory(bank + "sub.pth");
        spill(bank + "ro.pth", "ro");
        // Mode 0444 leaves ro.pth readable by all and writable by none, which the lister reports
        // as read-only.
        fs::permissions(bank + "ro.pth", fs::perms(0444));
        spill(bank + "noext", "");
        // Access time 1000000000 and modification time 1234567890 on a.pth. The test reads back
        // only the modification time.
        const utimbuf times{1000000000, 1234567890};
        utime((bank + "a.pth").c_str(), &times);
    }
    std::string wildcard(const std::string& pattern) const { return bank + pattern; }

    tTempFolder temp;
    // Members are initialised in declaration order, so temp must come before bank, which is built
    // from it.
    const std::string bank = temp.file("bank/");
};

TEST_F(Lister, MatchesIgnoringCaseWithAttributesAndSizes) {
    kavoFileFind find(wildcard("*.PTH").c_str(), true);
    const auto entries = listAll(find, wildcard("*.PTH"));
    std::vector<std::string> names;
    for (const auto& [name, e] : entries)
        names.push_back(name);
    // The map sorts by byte value, so ".h.pth" comes first and "B.PTH" comes before "a.pth". Both
    // spellings of the extension match "*.PTH", and so does the folder.
    EXPECT_EQ(names, (std::vector<std::string>{".h.pth", "B.PTH", "a.pth", "ro.pth", "sub.pth"}));

    // Each attribute must equal its flag alone. A plain file has 0, and the dot name, ro.pth and
    // sub.pth each set exactly one flag.
    EXPECT_EQ(entries.at("a.pth").attr, 0u);
    EXPECT_EQ(entries.at("a.pth").size, 3u);
    EXPECT_EQ(entries.at("a.pth").modified, 1234567890u);
    EXPECT_EQ(entries.at("B.PTH").size, 5u);
    EXPECT_EQ(entries.at(".h.pth").attr, kavoFileAttrHidden);
    EXPECT_EQ(entries.at("ro.pth").attr, kavoFileAttrReadOnly);
    EXPECT_EQ(entries.at("sub.pth").attr, kavoFileAttrFolder);
}

TEST_F(Lister, CountsPatterns) {
    const struct {
        const char* pattern;
        int count;
    } cases[] = {
        {"*.PTH", 5}, {"*", 7}, {"*.*", 6}, {"?.pth", 2}, {"*.wvt", 1}, {"*.smp", 0}, {"noext", 1},
    };
    // Built with an empty pattern, since getNumFiles is given its own pattern on each call.
    kavoFileFind find(kavoEmptyStr(), true);
    for (const auto& c : cases)
        EXPECT_EQ(find.getNumFiles(wildcard(c.pattern).c_str()), c.count) << c.pattern;
}

TEST_F(Lister, NextWithoutFirstStartsAListing) {
    kavoFileFind find(wildcard("*.WVT").c_str(), true);
    kavoStr name;
    // next with no first uses the pattern given to the constructor. The second next is false
    // because c.wvt is the only match.
    ASSERT_TRUE(find.next(&name));
    EXPECT_STREQ(name.c(), "c.wvt");
    EXPECT_FALSE(find.next(&name));
}

TEST_F(Lister, WithoutTheFileSystemFlagAttributesAreZero) {
    // With false, all 5 entries still list and sizes are reported, but no attribute bits are set.
    kavoFileFind find(wildcard("*.pth").c_str(), false);
    const auto entries = listAll(find, wildcard("*.pth"));
    EXPECT_EQ(entries.size(), 5u);
    for (const auto& [name, e] : entries)
        EXPECT_EQ(e.attr, 0u) << name;
    EXPECT_EQ(entries.at("B.PTH").size, 5u);
}

TEST_F(Lister, MissingFolderAndLinks) {
    kavoFileFind find(kavoEmptyStr(), true);
    // A folder that does not exist gives false from first and a count of 0, not an error.
    EXPECT_FALSE(find.first(wildcard("missing/*.pth").c_str()));
    EXPECT_EQ(find.getNumFiles(wildcard("missing/*").c_str()), 0);

    // A linked bank folder lists as a folder; an entry whose status cannot be read has zeros.
    fs::create_directory_symlink(bank + "sub.pth", bank + "linked.bank");
    // The dangling link points at "gone", which is never created.
    fs::create_symlink(bank + "gone", bank + "dangling.bank");
    const auto entries = listAll(find, wildcard("*.bank"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("linked.bank").attr, kavoFileAttrFolder);
    EXPECT_EQ(entries.at("dangling.bank").attr, 0u);
    EXPECT_EQ(entries.at("dangling.bank").size, 0u);
}

// root: a.pth, b.wvt, c.txt, one.d/x.pth, one.d/two.d/y.wvt, nodot/z.pth, a link loop.d back to
// root and a link out.d to a folder outside the tree holding keep.pth.
class Walkers : public ::testing::Test {
protected:
    void SetUp() override {
        // create_directories builds every missing level, such as root, one.d and two.d in one
        // call.
        for (const char* folder : {"root/one.d/two.d", "root/nodot", "outside"})
            fs::create_directories(temp.file(folder));
        for (const char* file : {"root/a.pth", "root/b.wvt", "root/c.txt", "root/one.d/x.pth",
                                 "root/one.d/two.d/y.wvt", "root/nodot/z.pth", "outside/keep.pth"})
            spill(temp.file(file), file);
        // loop.d points back at root, and out.d points outside the tree to keep.pth's folder.
        fs::create_directory_symlink(root, temp.file("root/loop.d"));
        fs::create_directory_symlink(temp.file("outside"), temp.file("root/out.d"));
    }

    tTempFolder temp;
    const std::string root = temp.file("root");
};

TEST_F(Walkers, MakeListWalksRealSubfoldersDepthFirst) {
    const struct {
        const char* name;
        const char* patterns;
        bool recursive, addFolders;
        std::vector<std::string> paths;
        int files;
    } cases[] = {
        {"recursive with folders",
         "*.pth;*.wvt",
         true,
         true,
         {"/a.pth", "/b.wvt", "/one.d/", "/one.d/two.d/", "/one.d/two.d/y.wvt", "/one.d/x.pth"},
         4},
        {"recursive without folders",
         "*.pth;*.wvt",
         true,
         false,
         {"/a.pth", "/b.wvt", "/one.d/two.d/y.wvt", "/one.d/x.pth"},
         4},
        {"this folder only", "*.pth;*.wvt", false, true, {"/a.pth", "/b.wvt"}, 2},
        {"a pattern with a subfolder part", "one.d/*.PTH", false, false, {"/one.d/x.pth"}, 1},
    };
    for (const auto& c : cases) {
        ferolArrayString list;
        EXPECT_EQ(kavoFileFindMakeList(&list, root.c_str(), c.patterns, c.recursive, c.addFolders), c.files)
            << c.name;
        std::vector<std::string> expected;
        for (const auto& p : c.paths)
            expected.push_back(root + p);
        EXPECT_EQ(sorted(list), expected) << c.name;
    }

    // Subfolders come before the folder's own files, and patterns in the order given.
    ferolArrayString list;
    // The patterns are given in reverse here. Within a folder, subfolders come first and then the
    // files of each pattern in turn, so two.d and y.wvt precede x.pth, and b.wvt precedes a.pth at
    // the root.
    kavoFileFindMakeList(&list, root.c_str(), "*.wvt;*.pth", true, true);
    std::vector<std::string> order;
    for (int i = 0; i < list.len(); ++i)
        order.emplace_back(list.getItem(i)->c());
    const auto at = [&](const std::string& p) {
        // Gives the position of the path, or order.size() when it is missing, which would make the
        // comparisons below fail.
        return std::find(order.begin(), order.end(), root + p) - order.begin();
    };
    EXPECT_LT(at("/one.d/"), at("/one.d/two.d/"));
    EXPECT_LT(at("/one.d/two.d/"), at("/one.d/two.d/y.wvt"));
    EXPECT_LT(at("/one.d/two.d/y.wvt"), at("/one.d/x.pth"));
    EXPECT_LT(at("/one.d/x.pth"), at("/b.wvt"));
    EXPECT_LT(at("/b.wvt"), at("/a.pth"));
}

TEST_F(Walkers, EmptyAndDeleteRemoveLinksNotWhatTheyLeadTo) {
    // Without the recursive flag, only the root's own files go and the subfolders stay.
    EXPECT_TRUE(kavoDirectoryEmpty(root.c_str(), false));
    EXPECT_FALSE(fs::exists(root + "/a.pth"));
    EXPECT_TRUE(fs::exists(root + "/one.d/x.pth")) << "folders stay without the recursive flag";

    EXPECT_TRUE(kavoDirectoryEmpty(root.c_str(), true));
    // symlink_status checks the entry itself, so a removed link passes even where its target is
    // still there. keep.pth surviving shows out.d was removed as a link and not emptied through.
    for (const char* gone : {"/one.d", "/loop.d", "/out.d"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + gone))) << gone;
    EXPECT_TRUE(fs::exists(root + "/nodot/z.pth")) << "\"*.*\" does not match a name without a dot";
    EXPECT_EQ(slurp(temp.file("outside/keep.pth")), "outside/keep.pth");

    // The whole tree, through a fresh link to the outside folder.
    fs::remove_all(root + "/nodot");
    fs::create_directories(root + "/again.d");
    fs::create_directory_symlink(temp.file("outside"), root + "/again.d/out.d");
    EXPECT_TRUE(kavoDirectoryDelete(root.c_str(), false, true, true));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(slurp(temp.file("outside/keep.pth")), "outside/keep.pth");
}

TEST_F(Walkers, DeleteOfAFolderThatIsNotEmpty) {
    EXPECT_FALSE(kavoDirectoryDelete(root.c_str(), false, true, false));
    EXPECT_FALSE(kavoDirectoryDelete(root.c_str(), false, true, true)) << "nodot is never emptied";
    EXPECT_TRUE(fs::exists(root + "/nodot/z.pth"));
}

TEST_F(Walkers, CopyWalksRealFoldersOnly) {
    // Both folder links are removed first, so this copy meets no cycle. CopyOfALinkCycleEnds
    // covers the cycle.
    fs::remove(root + "/loop.d");
    fs::remove(root + "/out.d");
    fs::create_symlink(root + "/a.pth", root + "/link.pth");
    const std::string copy = temp.file("copy/of/root");
    EXPECT_TRUE(kavoDirectoryCopy(root.c_str(), copy.c_str(), true, true));
    for (const char* file : {"/a.pth", "/b.wvt", "/c.txt", "/one.d/x.pth", "/one.d/two.d/y.wvt"})
        EXPECT_EQ(slurp(copy + file), slurp(root + file)) << file;
    // The file link is copied as a file with the target's content.
    EXPECT_EQ(slurp(copy + "/link.pth"), "root/a.pth") << "a link to a file copies the file";
    EXPECT_FALSE(fs::exists(copy + "/nodot"));

    const std::string flat = temp.file("flat");
    // With the third argument false, only the root's files are copied and one.d is not.
    EXPECT_TRUE(kavoDirectoryCopy(root.c_str(), flat.c_str(), false, true));
    EXPECT_TRUE(fs::exists(flat + "/a.pth"));
    EXPECT_FALSE(fs::exists(flat + "/one.d"));

    const std::string folders = temp.file("folders");
    // With the fourth argument false, the folder tree is rebuilt without files.
    EXPECT_TRUE(kavoDirectoryCopy(root.c_str(), folders.c_str(), true, false));
    EXPECT_TRUE(fs::is_directory(folders + "/one.d/two.d"));
    EXPECT_FALSE(fs::exists(folders + "/a.pth"));
}

TEST_F(Walkers, CopyOfALinkCycleEnds) {
    // The link back to the root is no file to copy: the copy stops there and says so.
    std::vector<std::string> lines;
    // Collects log lines and keeps the previous sink, which is restored right after the copy so
    // later tests log as before. Exactly one error line, naming loop.d, is expected.
    const kavoLogSink previous = _logSetSink([&](const char* line) { lines.emplace_back(line); });
    EXPECT_FALSE(kavoDirectoryCopy(root.c_str(), temp.file("copy").c_str(), true, true));
    _logSetSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"[ERROR] kavoFileCopy: source file open error : " + root +
                                              "/loop.d\n"});
}

} // namespace
