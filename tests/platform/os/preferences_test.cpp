/*
 * Tests the preferences layer in three parts: a text format that writes each key-value entry on
 * one line and parses it back, the mapping of a domain and application id to a file path from
 * XDG-style environment variables, and a store that reads and rewrites those files through a
 * writer function it is given. tFakeEnvironment and tTempFolder supply variables and a scratch
 * folder per test; the store tests expect user files under xdg/config and machine files under
 * xdg/config-dirs inside that folder. plainWriter writes directly, and a writer returning false
 * simulates a failed write.
 */
#include "platform/os/osPreferences.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <errno.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads in binary so line feeds and every byte come back unchanged; a file that cannot be opened
// reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Creates the parent folders first, so a file can be placed where the store will look before any
// store has run.
void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The platform layer's tests write directly; the framework's safe writer has tests of its own.
bool plainWriter(const std::string& path, const std::string& text) {
    // trunc replaces an existing file, and the result reports whether the stream is still good
    // after the flush, so a file that could not be opened gives false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return bool(file.flush());
}

TEST(OsPreferencesFormat, EveryTextSurvivesTheFile) {
    // The entries cover everything the format has to escape or keep: = and backslash, line feed
    // and carriage return inside keys and values, leading and trailing blanks, non-ASCII bytes,
    // and an empty value and an empty key. Parsing the formatted text must give back equal
    // entries.
    const OsPreferenceEntries entries = {
        {"plain", "a=b"},
        {"semicolon", "; x"},
        {"blanks", "  blanks  "},
        {"line feed", "one\ntwo"},
        {"carriage return", "one\r\ntwo"},
        {"backslashes", "C:\\path\\n\\"},
        {"non-ASCII", "Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x99\xAA"},
        {"empty", ""},
        {"key=with\\odd\nthings", "v"},
        {"", "empty key"},
    };
    const std::string text = osPreferencesFormat(entries);
    EXPECT_EQ(osPreferencesParse(text), entries);
    // One line per entry: nothing in a key or value may start a line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(entries.size()));
}

TEST(OsPreferencesFormat, TheFileIsReadableText) {
    // Shows the escapes: in the key = becomes \= and a backslash \\, line feed and carriage return
    // become \n and \r, while = inside the value is written as is because the first unescaped =
    // already ended the key.
    EXPECT_EQ(osPreferencesFormat({{"a=b\\c", "x=y\\z\n\r"}}), "a\\=b\\\\c=x=y\\\\z\\n\\r\n");
}

TEST(OsPreferencesFormat, HandWrittenFiles) {
    struct Case {
        const char* name;
        std::string text;
        OsPreferenceEntries entries;
    } const cases[] = {
        {"no final line feed", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"a line without = is skipped", "junk\na=1\n\n", {{"a", "1"}}},
        {"the last of two lines counts", "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
        {"an unknown escape stays", "a=\\t\\", {{"a", "\\t\\"}}},
        {"an escaped = in a value", "a=x\\=y", {{"a", "x=y"}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(osPreferencesParse(c.text), c.entries) << c.name;
}

// The rules the cases trace: the user domain takes XDG_CONFIG_HOME only when it is absolute,
// joined without a doubled slash (/c/ gives /c/com.x.y.prefs), otherwise HOME plus /.config, and
// fails with neither. The machine domain takes the first colon-separated entry of XDG_CONFIG_DIRS
// if absolute, otherwise /etc/xdg. An empty id falls back to the executable's short name, and an
// id containing a slash or equal to .. is refused.
TEST(OsPreferenceFile, DomainsAndApplicationIds) {
    struct Case {
        const char* name;
        OsPreferenceDomain domain;
        std::string application;
        std::vector<std::pair<std::string, std::string>> variables;
        std::optional<std::string> expected; // none: no file
    } const cases[] = {
        {"user: XDG config home",
         OsPreferenceDomain::user,
         "com.x.y",
         {{"XDG_CONFIG_HOME", "/c/"}, {"HOME", "/h"}},
         "/c/com.x.y.prefs"},
        {"user: home", OsPreferenceDomain::user, "com.x.y", {{"HOME", "/h"}}, "/h/.config/com.x.y.prefs"},
        {"user: relative XDG value",
         OsPreferenceDomain::user,
         "com.x.y",
         {{"XDG_CONFIG_HOME", "c"}, {"HOME", "/h"}},
         "/h/.config/com.x.y.prefs"},
        {"user: no home", OsPreferenceDomain::user, "com.x.y", {}, {}},
        {"machine: first entry",
         OsPreferenceDomain::machine,
         "a",
         {{"XDG_CONFIG_DIRS", "/m:/n"}},
         "/m/a.prefs"},
        {"machine: unset", OsPreferenceDomain::machine, "a", {}, "/etc/xdg/a.prefs"},
        {"machine: relative first entry",
         OsPreferenceDomain::machine,
         "a",
         {{"XDG_CONFIG_DIRS", "m:/n"}},
         "/etc/xdg/a.prefs"},
        {"empty id: the executable",
         OsPreferenceDomain::machine,
         "",
         {{"XDG_CONFIG_DIRS", "/m"}},
         std::string("/m/") + program_invocation_short_name + ".prefs"},
        {"an id with a slash", OsPreferenceDomain::machine, "../x", {{"XDG_CONFIG_DIRS", "/m"}}, {}},
        {"the id ..", OsPreferenceDomain::machine, "..", {{"XDG_CONFIG_DIRS", "/m"}}, {}},
    };
    for (const auto& c : cases) {
        // A new tFakeEnvironment is made for each case and set from that case's variables only.
        tFakeEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.set(name, value);
        // path starts as a marker, so a refused case shows the output was left alone while a
        // resolved one must overwrite it with the exact path.
        std::string path = "untouched";
        EXPECT_EQ(osPreferenceFile(c.domain, c.application, &path), c.expected.has_value()) << c.name;
        EXPECT_EQ(path, c.expected.value_or("untouched")) << c.name;
    }
}

TEST(OsPreferenceStore, SetMakesTheFolderAndGetReadsIt) {
    tTempFolder temp;
    OsPreferenceStore store(plainWriter);
    std::string value = "untouched";
    // value is written only when get succeeds, so it keeps its marker after every false answer.
    EXPECT_FALSE(store.get(OsPreferenceDomain::user, "app", "k", &value)) << "no file yet";
    EXPECT_EQ(value, "untouched");

    // set creates the missing config folder and writes the file in the one-line-per-entry format.
    ASSERT_TRUE(store.set(OsPreferenceDomain::user, "app", "k", "v"));
    EXPECT_EQ(readText(temp.file("xdg/config/app.prefs")), "k=v\n");
    EXPECT_FALSE(store.get(OsPreferenceDomain::user, "app", "other", &value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(store.get(OsPreferenceDomain::user, "app", "k", &value));
    EXPECT_EQ(value, "v");
    EXPECT_FALSE(store.get(OsPreferenceDomain::machine, "app", "k", &value)) << "the other domain";
}

TEST(OsPreferenceStore, KeysAnotherProcessWroteSurvive) {
    tTempFolder temp;
    // Two stores on the same file stand for two processes: each set has to read the file again
    // before writing, so second's b survives first's later write, and a is replaced rather than
    // added twice.
    OsPreferenceStore first(plainWriter), second(plainWriter);
    ASSERT_TRUE(first.set(OsPreferenceDomain::machine, "app", "a", "1"));
    ASSERT_TRUE(second.set(OsPreferenceDomain::machine, "app", "b", "2"));
    ASSERT_TRUE(first.set(OsPreferenceDomain::machine, "app", "a", "3"));
    EXPECT_EQ(readText(temp.file("xdg/config-dirs/app.prefs")), "a=3\nb=2\n");
}

TEST(OsPreferenceStore, AFileItCannotReadIsNeverReplaced) {
    tTempFolder temp;
    const std::string path = temp.file("xdg/config/app.prefs");
    OsPreferenceStore store(plainWriter);
    std::string value = "untouched";

    // A valid first line followed by 1,048,577 bytes of x: the size alone must make the store
    // refuse, so get finds nothing and set leaves the file as it was instead of overwriting what
    // it could not read.
    const std::string big = "k=v\n" + std::string((1u << 20) + 1, 'x');
    writeText(path, big);
    EXPECT_FALSE(store.get(OsPreferenceDomain::user, "app", "k", &value)) << "larger than any store";
    EXPECT_FALSE(store.set(OsPreferenceDomain::user, "app", "k", "w"));
    EXPECT_EQ(readText(path), big);

    fs::remove(path);
    fs::create_directories(path);
    // A folder standing at the file's path can be neither read nor replaced, so set must fail as
    // well.
    EXPECT_FALSE(store.get(OsPreferenceDomain::user, "app", "k", &value)) << "a folder in its place";
    EXPECT_FALSE(store.set(OsPreferenceDomain::user, "app", "k", "w"));
    EXPECT_EQ(value, "untouched");

    // Once waited for a writer for ever.
    fs::remove(path);
    // Opening a FIFO for reading waits for a writer; both calls must come back false, and the last
    // check shows the FIFO was not replaced by a regular file.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(store.get(OsPreferenceDomain::user, "app", "k", &value)) << "a FIFO in its place";
    EXPECT_FALSE(store.set(OsPreferenceDomain::user, "app", "k", "w"));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
}

// A file at the byte bound holds some 150,000 short keys: it is read whole, the last key too, in
// seconds (a search through the entries for every key once took minutes). The bound is generous.
TEST(OsPreferenceStore, AFileOfManyKeysAtTheByteBoundIsReadInSeconds) {
    tTempFolder temp;
    std::string text;
    int keys = 0;
    // Each line is a decimal key, =v and a line feed, added while the text stays more than 16
    // bytes under kOsPreferencesMaxFileBytes, so the file ends under the bound. keys ends one past
    // the last key written, hence keys - 1 below.
    while (text.size() + 16 < kOsPreferencesMaxFileBytes)
        text += std::to_string(keys++) + "=v\n";
    writeText(temp.file("xdg/config/app.prefs"), text);
    OsPreferenceStore store(plainWriter);
    std::string value;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(store.get(OsPreferenceDomain::user, "app", std::to_string(keys - 1), &value));
    EXPECT_EQ(value, "v");
    // Sixty seconds leaves wide room; only a slowdown of the scale the comment above describes
    // would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(OsPreferenceStore, AFailedWriteIsReported) {
    tTempFolder temp;
    const std::string path = temp.file("xdg/config/app.prefs");
    writeText(path, "k=old\n");
    // A writer that always fails: set must report false and the file must keep its old text.
    OsPreferenceStore store([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(store.set(OsPreferenceDomain::user, "app", "k", "new"));
    EXPECT_EQ(readText(path), "k=old\n");

    // A folder that cannot be made: a file stands where it would go.
    writeText(temp.file("blocked"), "");
    // XDG_CONFIG_HOME points below a regular file, so the config folder cannot be created and set
    // must report false even with a working writer.
    tFakeEnvironment environment;
    environment.set("XDG_CONFIG_HOME", temp.file("blocked/config"));
    OsPreferenceStore writing(plainWriter);
    EXPECT_FALSE(writing.set(OsPreferenceDomain::user, "app", "k", "new"));
}

} // namespace
