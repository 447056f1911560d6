/*
 * Tests the folder queries against a fake environment inside a temporary folder. The queries cover
 * the user data and caches folders, the temporary folder, the home folder and the search for
 * installed application data. Each table row sets variables and an account home, runs one query,
 * and compares the found flag and the path. In the rows "@" stands for the temporary folder. The
 * user folders must exist once they are found, and the data search is checked for its root, its
 * found flag and the ordered folders it looked in.
 */
#include "platform/os/osFolders.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Selects which of the four calls ask makes, so one table covers them all.
enum class Query { appSupport, caches, temporary, home };

// Returns the call's found flag and leaves path as the call left it. The final return only covers
// values outside the enum.
bool ask(Query query, std::string* path) {
    switch (query) {
    case Query::appSupport:
        return osStandardFolder(kOsFolderApplicationSupport, path);
    case Query::caches:
        return osStandardFolder(kOsFolderCaches, path);
    case Query::temporary:
        return osTemporaryFolder(path);
    case Query::home:
        return osHomeFolder(path);
    }
    return false;
}

// "@" in a value or an expected path stands for the test's temporary folder.
std::string under(const std::string& root, const std::string& text) {
    // Only a leading "@" is replaced, so "@/home" becomes root + "/home". Other text, and the
    // empty string, come back as they are.
    return !text.empty() && text[0] == '@' ? root + text.substr(1) : text;
}

struct Case {
    const char* name;
    Query query;
    std::vector<std::pair<std::string, std::string>> variables;
    // The home from the user database, used when HOME is unset or empty; absent means there is
    // none.
    std::optional<std::string> accountHome;
    std::optional<std::string> expected; // none: no folder
};

TEST(OsFolders, FallbackOrderOverAnyEnvironment) {
    // For app support, KAVO_USER_DATA_ROOT beats XDG_DATA_HOME, which beats HOME/.local/share,
    // which beats the account home. Empty or relative values count as unset, and a trailing slash
    // is dropped, so "@/xdg/" gives "@/xdg". An XDG path under a plain file cannot be made, so
    // nothing is found. Caches ignore the data-root override and fall back to HOME/.cache. TMPDIR
    // counts only when it names an existing folder; otherwise the answer is "/tmp".
    const Case cases[] = {
        {"the data-root override wins",
         Query::appSupport,
         {{"KAVO_USER_DATA_ROOT", "@/user"}, {"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}},
         "@/account",
         "@/user"},
        {"XDG data home", Query::appSupport, {{"XDG_DATA_HOME", "@/xdg/"}, {"HOME", "@/home"}}, {}, "@/xdg"},
        {"an empty override is unset",
         Query::appSupport,
         {{"KAVO_USER_DATA_ROOT", ""}, {"XDG_DATA_HOME", "@/xdg"}},
         {},
         "@/xdg"},
        {"a relative XDG value is ignored",
         Query::appSupport,
         {{"XDG_DATA_HOME", "relative/data"}, {"HOME", "@/home"}},
         {},
         "@/home/.local/share"},
        {"HOME with a trailing slash", Query::appSupport, {{"HOME", "@/home/"}}, {}, "@/home/.local/share"},
        {"the user database when HOME is unset",
         Query::appSupport,
         {},
         "@/account",
         "@/account/.local/share"},
        {"the user database when HOME is empty",
         Query::appSupport,
         {{"HOME", ""}},
         "@/account",
         "@/account/.local/share"},
        {"no home and no XDG value", Query::appSupport, {}, {}, {}},
        {"a folder that cannot be made", Query::appSupport, {{"XDG_DATA_HOME", "@/file/data"}}, {}, {}},

        {"XDG cache home", Query::caches, {{"XDG_CACHE_HOME", "@/cache"}, {"HOME", "@/home"}}, {}, "@/cache"},
        {"the data-root override is not the caches",
         Query::caches,
         {{"KAVO_USER_DATA_ROOT", "@/user"}, {"HOME", "@/home"}},
         {},
         "@/home/.cache"},
        {"a relative cache value is ignored",
         Query::caches,
         {{"XDG_CACHE_HOME", "c"}, {"HOME", "@/home"}},
         {},
         "@/home/.cache"},
        {"no home for the caches", Query::caches, {}, {}, {}},

        {"TMPDIR names a folder", Query::temporary, {{"TMPDIR", "@/tmp/"}}, {}, "@/tmp"},
        {"TMPDIR names no folder", Query::temporary, {{"TMPDIR", "@/missing"}}, {}, "/tmp"},
        {"TMPDIR names a file", Query::temporary, {{"TMPDIR", "@/file"}}, {}, "/tmp"},
        {"TMPDIR unset", Query::temporary, {}, {}, "/tmp"},

        {"HOME", Query::home, {{"HOME", "@/home"}}, "@/account", "@/home"},
        {"the user database", Query::home, {}, "@/account", "@/account"},
        {"no home at all", Query::home, {}, {}, {}},
    };
    // The fallback rows expect the machine's real "/tmp".
    ASSERT_TRUE(fs::is_directory("/tmp")) << "the temporary-folder cases expect /tmp";
    for (const auto& c : cases) {
        // Each row gets a fresh folder, so folders made by one row cannot satisfy the next.
        tTempFolder temp;
        const std::string& root = temp.path();
        // "@/tmp" exists for the TMPDIR row, and "@/file" is a plain file standing where a row
        // names a folder.
        fs::create_directories(root + "/tmp");
        std::ofstream(root + "/file") << "a file, not a folder";
        tFakeEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.set(name, under(root, value));
        if (c.accountHome) environment.setAccountHome(under(root, *c.accountHome));

        // Seeded so that the check below can show a failing query leaves the path as it was.
        std::string path = "untouched";
        const bool found = ask(c.query, &path);
        EXPECT_EQ(found, c.expected.has_value()) << c.name;
        const std::string expected = c.expected ? under(root, *c.expected) : "untouched";
        EXPECT_EQ(path, expected) << c.name;
        const bool made = c.query == Query::appSupport || c.query == Query::caches;
        // Only a found user folder has to exist as a directory afterwards.
        EXPECT_TRUE(!found || !made || fs::is_directory(path)) << c.name;
        // Only the user folders are made: a missing temporary folder is never created.
        EXPECT_FALSE(fs::exists(root + "/missing")) << c.name;
    }
}

TEST(OsFolders, UnknownFolderNumbers) {
    tTempFolder temp;
    tFakeEnvironment environment;
    environment.set("HOME", temp.path());
    // HOME is set, so each failure comes from the folder number alone, and the path must stay
    // unwritten.
    for (const int number : {0, 12, 15, -14}) {
        std::string path = "untouched";
        EXPECT_FALSE(osStandardFolder(number, &path)) << number;
        EXPECT_EQ(path, "untouched") << number;
    }
}

// The factory data is looked for where an installation puts it, never in the user's data home,
// where the user folder lies (and where an earlier start made it). Every case has factory files in
// the data home; "@/dirs1" holds the product folder with a user's file only.
TEST(OsFolders, ApplicationDataRoot) {
    // A colon-separated list of two data folders. "@" appears twice, which under() cannot handle,
    // so the loop below replaces each one.
    const std::vector<std::pair<std::string, std::string>> dirs = {{"XDG_DATA_DIRS", "@/dirs1:@/dirs2"}};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
        std::string library;
        bool prefixData, dirs2Data;
        // The expected root; in the rows where nothing is found it is still the first folder
        // searched, as in "installed nowhere".
        std::string root;
        bool found;
        // The folders the search looked in, in order.
        std::vector<std::string> searched;
    } const cases[] = {
        {"the override, taken as it is",
         {{"KAVO_APP_DATA_ROOT", "@/app/"}},
         "",
         true,
         true,
         "@/app",
         false,
         {"@/app"}},
        {"an empty override is unset",
         {{"KAVO_APP_DATA_ROOT", ""}, dirs[0]},
         "",
         false,
         true,
         "@/dirs2",
         true,
         {"@/dirs1", "@/dirs2"}},
        {"the prefix the library is installed in",
         dirs,
         "@/prefix/lib/vst/P.so",
         true,
         true,
         "@/prefix/share",
         true,
         {"@/prefix/share", "@/dirs1", "@/dirs2"}},
        {"a link to the installed library",
         dirs,
         "@/links/P.so",
         true,
         false,
         "@/prefix/share",
         true,
         {"@/prefix/share", "@/dirs1", "@/dirs2"}},
        {"a prefix without the data",
         dirs,
         "@/prefix/lib/vst/P.so",
         false,
         true,
         "@/dirs2",
         true,
         {"@/prefix/share", "@/dirs1", "@/dirs2"}},
        {"a library outside lib/vst",
         dirs,
         "@/prefix/lib/P.so",
         true,
         true,
         "@/dirs2",
         true,
         {"@/dirs1", "@/dirs2"}},
        {"relative data folders are ignored",
         {{"XDG_DATA_DIRS", "dirs2:@/dirs2/"}},
         "",
         false,
         true,
         "@/dirs2",
         true,
         {"@/dirs2"}},
        {"installed nowhere",
         dirs,
         "@/prefix/lib/vst/P.so",
         false,
         false,
         "@/prefix/share",
         false,
         {"@/prefix/share", "@/dirs1", "@/dirs2"}},
    };
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string& root = temp.path();
        tFakeEnvironment environment;
        environment.set("XDG_DATA_HOME", root + "/xdg");
        for (const auto& [name, value] : c.variables) {
            std::string text = value; // a list: every "@" stands for the folder
            // Replaces every "@", not only a leading one.
            for (std::size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, root);
            environment.set(name, text);
        }
        const auto place = [&](const std::string& file) {
            fs::create_directories(fs::path(root + file).parent_path());
            std::ofstream(root + file) << "x";
        };
        // Every row has a factory bank in the XDG data home, yet no row finds it there. The only
        // file in dirs1 is a user's .usr file, so dirs1 never answers.
        place("/xdg/Maker/Product/000 Factory.bnk");
        place("/dirs1/Maker/Product/120 User 1.usr");
        place("/prefix/lib/vst/P.so");
        place("/prefix/lib/P.so");
        fs::create_directories(root + "/links");
        // The link row expects the prefix taken from the link's target, the library in lib/vst.
        fs::create_symlink(root + "/prefix/lib/vst/P.so", root + "/links/P.so");
        if (c.prefixData) place("/prefix/share/Maker/Product/000 Factory.bnk");
        // The extension is upper case, so the rows answered by dirs2 show the ".bnk" match ignores
        // case.
        if (c.dirs2Data) place("/dirs2/Maker/Product/001 Other.BNK");

        // The arguments are the product's folder, the extensions to match, and a library path,
        // where "" means none. A library in lib/vst adds its prefix's share folder ahead of the
        // data folders, and one directly in lib adds nothing.
        const OsApplicationData data =
            osFindApplicationData("Maker/Product", {".bnk"}, under(root, c.library));
        // An override is the root as it is, trailing slash dropped, with nothing found and no
        // other folder searched.
        EXPECT_EQ(data.root, under(root, c.root)) << c.name;
        EXPECT_EQ(data.found, c.found) << c.name;
        std::vector<std::string> searched;
        for (const std::string& folder : c.searched)
            searched.push_back(under(root, folder));
        EXPECT_EQ(data.searched, searched) << c.name;
    }
}

TEST(OsFolders, ApplicationDataDefaultsToTheMachinesDataFolders) {
    tTempFolder temp;
    tFakeEnvironment environment;
    const OsApplicationData data = osFindApplicationData("Maker/Product", {".bnk"}, "");
    // With no variables set, the search falls back to these two folders in this order.
    EXPECT_EQ(data.searched, (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    // The test itself is no library in a lib/vst folder.
    EXPECT_FALSE(osLibraryPath().empty());
    // The test's library lies outside any lib/vst folder, so this root matches the search above,
    // which was made with no library.
    EXPECT_EQ(osApplicationDataRoot("Maker/Product", {".bnk"}), data.root);
}

} // namespace
