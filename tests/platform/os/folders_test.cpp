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

enum class Query { appSupport, caches, temporary, home };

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
    return !text.empty() && text[0] == '@' ? root + text.substr(1) : text;
}

struct Case {
    const char* name;
    Query query;
    std::vector<std::pair<std::string, std::string>> variables;
    std::optional<std::string> accountHome;
    std::optional<std::string> expected; // none: no folder
};

TEST(OsFolders, FallbackOrderOverAnyEnvironment) {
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
    ASSERT_TRUE(fs::is_directory("/tmp")) << "the temporary-folder cases expect /tmp";
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string& root = temp.path();
        fs::create_directories(root + "/tmp");
        std::ofstream(root + "/file") << "a file, not a folder";
        tFakeEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.set(name, under(root, value));
        if (c.accountHome) environment.setAccountHome(under(root, *c.accountHome));

        std::string path = "untouched";
        const bool found = ask(c.query, &path);
        EXPECT_EQ(found, c.expected.has_value()) << c.name;
        const std::string expected = c.expected ? under(root, *c.expected) : "untouched";
        EXPECT_EQ(path, expected) << c.name;
        const bool made = c.query == Query::appSupport || c.query == Query::caches;
        EXPECT_TRUE(!found || !made || fs::is_directory(path)) << c.name;
        // Only the user folders are made: a missing temporary folder is never created.
        EXPECT_FALSE(fs::exists(root + "/missing")) << c.name;
    }
}

TEST(OsFolders, UnknownFolderNumbers) {
    tTempFolder temp;
    tFakeEnvironment environment;
    environment.set("HOME", temp.path());
    for (const int number : {0, 12, 15, -14}) {
        std::string path = "untouched";
        EXPECT_FALSE(osStandardFolder(number, &path)) << number;
        EXPECT_EQ(path, "untouched") << number;
    }
}

TEST(OsFolders, ApplicationDataRoot) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
        bool installedInDataHome;
        std::string expected;
    } const cases[] = {
        {"the override wins", {{"KAVO_APP_DATA_ROOT", "@/app/"}, {"XDG_DATA_HOME", "@/xdg"}}, true, "@/app"},
        {"an empty override is unset",
         {{"KAVO_APP_DATA_ROOT", ""}, {"XDG_DATA_HOME", "@/xdg"}},
         true,
         "@/xdg"},
        {"the XDG data home that holds it", {{"XDG_DATA_HOME", "@/xdg"}}, true, "@/xdg"},
        {"the default data home that holds it", {{"HOME", "@/home"}}, true, "@/home/.local/share"},
        {"installed nowhere", {{"XDG_DATA_HOME", "@/xdg"}}, false, "/usr/share"},
    };
    if (fs::exists("/usr/local/share/Maker/Product")) GTEST_SKIP() << "the machine holds the test's product";
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string& root = temp.path();
        tFakeEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.set(name, under(root, value));
        if (c.installedInDataHome) {
            fs::create_directories(root + "/xdg/Maker/Product");
            fs::create_directories(root + "/home/.local/share/Maker/Product");
        }
        EXPECT_EQ(osApplicationDataRoot("Maker/Product"), under(root, c.expected)) << c.name;
    }
}

} // namespace
