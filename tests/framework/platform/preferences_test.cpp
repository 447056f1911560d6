/*
 * Exercises the string and data property store against preference files under a temporary folder.
 * The scope picks either the per-user or the machine-wide file, values are written as key=value
 * lines, and reads copy back into a kavoStr or a caller's buffer. setStr and getStr fix every
 * argument except scope, key and value, so each test varies only those. The last two tests check
 * that a failed write returns false and leaves the previous file content unchanged.
 */
#include "framework/platform/kavoProperty.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kApp = "com.kestrova.ondrix";

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool setStr(unsigned scope, const char* key, const kavoStr& value) {
    return kavoPropertySetStr(scope, "Kestrova", "Ondrix", key, value, kApp);
}

bool getStr(unsigned scope, const char* key, kavoStr* out) {
    return kavoPropertyGetStr(scope, "Kestrova", "Ondrix", key, out, kApp);
}

TEST(KavoProperty, ScopeChoosesTheDomain) {
    struct Case {
        unsigned scope;
        const char* file;
    } const cases[] = {
        {0, "xdg/config-dirs/com.kestrova.ondrix.prefs"},
        {0x10000, "xdg/config-dirs/com.kestrova.ondrix.prefs"},
        {0x10001, "xdg/config/com.kestrova.ondrix.prefs"},
        {0x1, "xdg/config/com.kestrova.ondrix.prefs"},
    };
    for (const auto& c : cases) {
        tTempFolder temp;
        ASSERT_TRUE(setStr(c.scope, "Initial Preset", "050000")) << c.scope;
        EXPECT_EQ(readText(temp.file(c.file)), "Initial Preset=050000\n") << c.scope;
        // Going by the table, the low 16 bits choose the domain, so other is always a scope in the
        // opposite domain, and that domain must not see the value.
        const unsigned other = (c.scope & 0xFFFF) ? 0 : 1;
        kavoStr out("untouched");
        EXPECT_FALSE(getStr(other, "Initial Preset", &out)) << c.scope;
        EXPECT_TRUE(getStr(c.scope, "Initial Preset", &out)) << c.scope;
        EXPECT_STREQ(out.c(), "050000") << c.scope;
    }
}

TEST(KavoProperty, TextsComeBackAsStored) {
    tTempFolder temp;
    // Each value holds something a key=value line could mangle: an equals sign, a leading
    // semicolon, surrounding blanks, a newline, non-ASCII bytes or nothing at all. Each must read
    // back unchanged.
    const char* const values[] = {"a=b",
                                  "; x",
                                  "  blanks  ",
                                  "one\ntwo",
                                  "Gr\xC3\xBC\xC3\x9F"
                                  "e",
                                  ""};
    for (const char* value : values) {
        ASSERT_TRUE(setStr(1, "Path - Scala Load", value)) << value;
        kavoStr out("untouched");
        EXPECT_TRUE(getStr(1, "Path - Scala Load", &out)) << value;
        EXPECT_STREQ(out.c(), value);
    }
    kavoStr out("untouched");
    EXPECT_FALSE(getStr(1, "Path - Scala Save", &out)) << "a key never stored";
    EXPECT_STREQ(out.c(), "untouched");
}

TEST(KavoProperty, LongTextsAreCutToTheBuffer) {
    tTempFolder temp;
    ASSERT_TRUE(setStr(1, "long", std::string(5000, 'x').c_str()));
    kavoStr out;
    ASSERT_TRUE(getStr(1, "long", &out));
    // 5000 characters come back as 4095, the string read's limit.
    EXPECT_EQ(out.clen(), 4095);

    char buffer[4] = {'?', '?', '?', '?'};
    unsigned size = sizeof buffer;
    // size is the buffer's length going in and the bytes used, terminating zero included, coming
    // out: four bytes hold three characters and the zero, and a size of 0 leaves no room, so the
    // read fails.
    ASSERT_TRUE(kavoPropertyGetData(1, nullptr, nullptr, "long", buffer, &size, kApp));
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer, "xxx");
    size = 0;
    EXPECT_FALSE(kavoPropertyGetData(1, nullptr, nullptr, "long", buffer, &size, kApp)) << "no room";
}

TEST(KavoProperty, DataIsStoredAsTextUpToItsZero) {
    tTempFolder temp;
    const char data[] = {'a', 'b', '\0', 'c'};
    ASSERT_TRUE(kavoPropertySetData(1, nullptr, nullptr, "k", data, sizeof data, kApp));
    char buffer[16];
    unsigned size = sizeof buffer;
    ASSERT_TRUE(kavoPropertyGetData(1, nullptr, nullptr, "k", buffer, &size, kApp));
    // Data is stored up to its first zero, so the four bytes become ab and size 3 counts that
    // zero.
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(buffer, "ab");
    // Without a zero inside the given size, only that many bytes are stored, giving k=xy; a null
    // output to getStr only checks that the key exists.
    ASSERT_TRUE(kavoPropertySetData(1, nullptr, nullptr, "k", "xyz", 2, kApp)) << "no zero within the size";
    EXPECT_TRUE(getStr(1, "k", nullptr));
    EXPECT_EQ(readText(temp.file("xdg/config/com.kestrova.ondrix.prefs")), "k=xy\n");
}

TEST(KavoProperty, AFailedWriteIsReportedAndKeepsTheFile) {
    tTempFolder temp;
    ASSERT_TRUE(setStr(0, "a", "old"));
    const std::string file = temp.file("xdg/config-dirs/com.kestrova.ondrix.prefs");

    // A full disk: the new file cannot grow past a few bytes.
    const int code =
        runWithFileSizeLimit(64, [] { return setStr(0, "a", std::string(1000, 'n').c_str()) ? 1 : 0; });
    // The lambda turns setStr's result into 1 or 0, so the expected 0 means the oversized write
    // reported failure.
    EXPECT_EQ(code, 0) << "a write that did not reach the disk was reported as done";
    EXPECT_EQ(readText(file), "a=old\n");
}

TEST(KavoProperty, AMachineWideFolderTheUserCannotWrite) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    tTempFolder temp;
    ASSERT_TRUE(setStr(0, "a", "old"));
    // Mode 0555 removes write permission from the machine-wide folder, so storing there must fail.
    chmod(temp.file("xdg/config-dirs").c_str(), 0555);
    EXPECT_FALSE(setStr(0, "a", "new"));
    EXPECT_EQ(readText(temp.file("xdg/config-dirs/com.kestrova.ondrix.prefs")), "a=old\n");
}

} // namespace
