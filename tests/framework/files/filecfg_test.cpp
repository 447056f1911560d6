#include "framework/files/kavoFileCFG.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/framework/files/fileFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

namespace {

using tPairs = std::vector<std::pair<std::string, std::string>>;

tPairs pairsOf(const ferolList<ferolPairString>& list) {
    tPairs pairs;
    for (auto* node = list.head; node; node = node->next)
        pairs.emplace_back(std::string(node->item.key.c(), node->item.key.clen()),
                           std::string(node->item.value.c(), node->item.value.clen()));
    return pairs;
}

void fill(ferolList<ferolPairString>& list, const tPairs& pairs) {
    for (const auto& [key, value] : pairs) {
        const kavoStr k(key.c_str()), v(value.c_str());
        list.append(ferolPairString(&k, &v));
    }
}

TEST(KavoFileCFG, Load) {
    struct Case {
        const char* label;
        std::string text;
        bool strip;
        tPairs pairs;
    };
    const Case cases[] = {
        {"inline comment stripped",
         "  font-default = FF0000FF ; note\n",
         true,
         {{"font-default", "FF0000FF"}}},
        {"inline comment kept",
         "  font-default = FF0000FF ; note\n",
         false,
         {{"font-default", "FF0000FF ; note"}}},
        {"comment line", "; a = b\n", true, {}},
        {"blank lines", "   \n\t\n\n", true, {}},
        {"further equals signs belong to the value", "a=b=c", true, {{"a", "b=c"}}},
        {"later value, first place", "k = 1\nj = 2\nk = 3\n", true, {{"k", "3"}, {"j", "2"}}},
        {"line without equals sign", "no pair here\nx=1\n", true, {{"x", "1"}}},
        {"CR LF lines", "x = 1\r\ny = 2\r\n", true, {{"x", "1"}, {"y", "2"}}},
        {"empty key and value", "=v\nk=\n", true, {{"", "v"}, {"k", ""}}},
        {"tabs around", "\tkey\t=\tvalue with blanks\t\n", true, {{"key", "value with blanks"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tTempFolder temp;
        const std::string path = temp.file("colors.txt");
        spill(path, c.text);
        kavoFileCFG file(path.c_str(), 0x201);
        ASSERT_EQ(file.getError(), 0);
        file.comment(';', c.strip);
        ferolList<ferolPairString> list;
        EXPECT_TRUE(file.load(&list));
        EXPECT_EQ(pairsOf(list), c.pairs);
    }
}

TEST(KavoFileCFG, SaveFormatAndRoundTrip) {
    tTempFolder temp;
    const std::string path = temp.file("out.txt");
    // A value longer than the file's formatted writing could hold.
    const std::string longValue(5000, 'v');
    const tPairs pairs = {{"a", "1"}, {";", "note"}, {"name", "two words"}, {"long", longValue}};
    {
        ferolList<ferolPairString> list;
        fill(list, pairs);
        kavoFileCFG file(path.c_str(), 0x206);
        EXPECT_TRUE(file.save(&list));
        EXPECT_EQ(file.close(), 0);
    }
    EXPECT_EQ(slurp(path), "a = 1\n; note\nname = two words\nlong = " + longValue + "\n");

    kavoFileCFG file(path.c_str(), 0x201);
    ASSERT_TRUE(file.load());
    tPairs loaded;
    for (const auto& [key, value] : pairs) {
        kavoStr out;
        if (file.getValue(key.c_str(), &out)) loaded.emplace_back(key, std::string(out.c(), out.clen()));
    }
    const tPairs expected = {{"a", "1"}, {"name", "two words"}, {"long", longValue}};
    EXPECT_EQ(loaded, expected) << "the comment pair reads back as a comment";
}

TEST(KavoFileCFG, WrongDirectionTouchesNothing) {
    tTempFolder temp;
    const std::string path = temp.file("cfg.txt");
    spill(path, "k = v\n");
    ferolList<ferolPairString> list;
    fill(list, {{"old", "1"}});

    kavoFileCFG reader(path.c_str(), 0x201);
    EXPECT_FALSE(reader.save(&list));
    kavoFileCFG appender(path.c_str(), 0x202);
    EXPECT_FALSE(appender.load(&list));
    EXPECT_EQ(pairsOf(list), (tPairs{{"old", "1"}}));
    appender.close();
    EXPECT_EQ(slurp(path), "k = v\n");

    kavoFileCFG missing(temp.file("missing.txt").c_str(), 0x201);
    EXPECT_EQ(missing.getError(), ENOENT);
    EXPECT_FALSE(missing.load(&list));
    EXPECT_EQ(pairsOf(list), (tPairs{{"old", "1"}}));
}

TEST(KavoFileCFG, KeysAreExact) {
    kavoFileCFG file(static_cast<const kavoStr*>(nullptr), 0x201);
    EXPECT_FALSE(file.setValue("Key", "1"));
    EXPECT_TRUE(file.setValue("Key", "2"));
    kavoStr out("untouched");
    EXPECT_FALSE(file.getValue("key", &out));
    EXPECT_STREQ(out.c(), "untouched");
    EXPECT_TRUE(file.getValue("Key", &out));
    EXPECT_STREQ(out.c(), "2");
}

TEST(KavoFileCFG, LoadOfUnreadablePathReturns) {
    tTempFolder temp;
    const std::string folder = temp.file("colors.txt");
    std::filesystem::create_directory(folder);
    kavoFileCFG file(folder.c_str(), 0x201);
    EXPECT_EQ(file.getError(), EISDIR);
    EXPECT_FALSE(file.load());

    // A stream whose every read fails must end the loop too.
    kavoFileCFG memory(kavoStr("/proc/self/mem"), 0x201);
    if (memory.getError() == 0) {
        EXPECT_TRUE(memory.load());
        EXPECT_EQ(memory.getError(), EIO);
    }
}

TEST(KavoFileCFG, SaveOnFullDiskFails) {
    tTempFolder temp;
    const kavoStr path(temp.file("big.cfg").c_str());
    ferolList<ferolPairString> list;
    fill(list, {{"big", std::string(1 << 20, 'b')}});
    // Files may not grow beyond 4 KiB in the child: writes fail with EFBIG as on a full disk.
    const int code = runWithFileSizeLimit(4096, [&] {
        kavoFileCFG file(path, 0x206);
        if (file.getError() != 0) return 10;
        if (file.save(&list)) return 11;
        return file.close() == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
