/*
 * Tests kavoFileCFG, which reads and writes "key = value" text either into a caller's
 * ferolList<ferolPairString> or into the object's own entries. Each test writes its text into a
 * fresh temporary folder with spill, opens it with kavoFileCFG and checks getError straight after
 * construction. It then calls load, save, getValue or setValue. Lists are seeded with fill and
 * compared as vectors of std::string pairs through pairsOf, so a failure message shows plain
 * strings. The cases cover comment and blank-line handling, repeated keys, the size bounds, the
 * written format, the wrong direction, and errors from unreadable paths and full disks.
 */
#include "framework/files/kavoFileCFG.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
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

// Walks the list from head along next and copies each key and value with its explicit clen length,
// so an empty key becomes an empty string. The vector keeps the list's order, which the tests
// compare against.
tPairs pairsOf(const ferolList<ferolPairString>& list) {
    tPairs pairs;
    for (auto* node = list.head; node; node = node->next)
        pairs.emplace_back(std::string(node->item.key.c(), node->item.key.clen()),
                           std::string(node->item.value.c(), node->item.value.clen()));
    return pairs;
}

// Builds a kavoStr pair from each std::string and appends it in the order given, so a test can
// seed a list before load and then check what load kept or replaced.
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
        // ASSERT_EQ returns from the whole test, so a file that fails to open skips the remaining
        // cases as well.
        ASSERT_EQ(file.getError(), 0);
        // Set before load. With strip false, "; note" stays in the value, while the blanks around
        // key and value and the newline are still trimmed.
        file.comment(';', c.strip);
        ferolList<ferolPairString> list;
        EXPECT_TRUE(file.load(&list));
        EXPECT_EQ(pairsOf(list), c.pairs);
    }
}

// A skin's colour file is outside data: a file past the bounds is refused whole, in one bounded
// pass, and leaves the list as it was.
TEST(KavoFileCFG, LoadRefusesAFilePastItsBoundsWhole) {
    const auto keys = [](int count) {
        std::string text;
        char line[40];
        for (int i = 0; i < count; ++i)
            text.append(line,
                        static_cast<std::size_t>(std::snprintf(line, sizeof line, "key%d = %08X\n", i, i)));
        return text;
    };
    const std::size_t lineBound = kavoFileCFG::kMaxLineBytes;
    const std::size_t fileBound = kavoFileCFG::kMaxFileBytes;
    struct Case {
        const char* label;
        std::string text;
        unsigned long long sparseSize; // a hole up to this size after the text; 0 for none
        bool refused;
    };
    const Case cases[] = {
        {"200,000 keys", keys(200000), 0, true},
        {"one line of 10 MB", "k = " + std::string(10 << 20, 'v'), 0, true},
        {"a sparse file of 1 GiB", "k = v\n", 1ull << 30, true},
        {"a line one byte past the bound", "a = 1\nk = " + std::string(lineBound - 3, 'v') + "\n", 0, true},
        {"a line at the bound", "a = 1\nk = " + std::string(lineBound - 4, 'v') + "\n", 0, false},
        {"a file at the bound",
         [&] {
             // Starts with the 6-byte "a = 1\n" and adds full lines of lineBound + 1 bytes while
             // another still fits. Newlines then pad the text to exactly fileBound bytes. The
             // blank lines add no pairs, and every k line repeats one key, so the load yields just
             // a and k.
             std::string text = "a = 1\n";
             while (text.size() + lineBound + 1 <= fileBound)
                 text += "k = " + std::string(lineBound - 4, 'v') + "\n";
             return text + std::string(fileBound - text.size(), '\n');
         }(),
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tTempFolder temp;
        const std::string path = temp.file("colors.txt");
        spill(path, c.text);
        // Grows the file to the sparse size with a hole after "k = v\n". The reported size is then
        // 1 GiB although only a few bytes were written.
        if (c.sparseSize) std::filesystem::resize_file(path, c.sparseSize);
        kavoFileCFG file(path.c_str(), 0x201);
        ASSERT_EQ(file.getError(), 0);
        ferolList<ferolPairString> list;
        // The seeded "a" = "old" shows both outcomes: a refusal leaves it untouched, and an
        // accepted load replaces its value with "1" in its first place.
        fill(list, {{"a", "old"}});
        EXPECT_EQ(file.load(&list), !c.refused);
        if (c.refused) {
            EXPECT_EQ(file.getError(), EFBIG);
            EXPECT_EQ(pairsOf(list), (tPairs{{"a", "old"}}));
        } else {
            EXPECT_EQ(file.getError(), 0);
            ASSERT_EQ(pairsOf(list).size(), 2u);
            EXPECT_EQ(pairsOf(list)[0], (std::pair<std::string, std::string>{"a", "1"}));
            // The single k entry carries the value of its last line, whose length is lineBound -
            // 4.
            EXPECT_EQ(pairsOf(list)[1].second.size(), lineBound - 4);
        }
    }
}

// Tens of thousands of keys within the bounds: each in the place of its first line with the value
// of its last, found in the object's own entries and in a list of the caller's alike.
TEST(KavoFileCFG, ManyKeysKeepTheirPlaceAndLastValue) {
    // 50,000 distinct keys k0 to k49999 with their own numbers as values, then 50 repeated lines
    // (every thousandth key) set to "again".
    constexpr int count = 50000;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < count; i += 1000)
        text += "k" + std::to_string(i) + "=again\n";
    tTempFolder temp;
    const std::string path = temp.file("colors.txt");
    spill(path, text);
    // Keeps the file inside the byte bound, so this test is about the number of keys and not about
    // size.
    ASSERT_LE(text.size(), kavoFileCFG::kMaxFileBytes);
    // For example, k3000 is expected to read "again" and k3001 to read "3001".
    const auto expected = [](int i) { return i % 1000 == 0 ? std::string("again") : std::to_string(i); };

    kavoFileCFG own(path.c_str(), 0x201);
    // load without a list fills the object's own entries, which getValue and setValue then read
    // and change.
    ASSERT_TRUE(own.load());
    for (int i = 0; i < count; ++i) {
        kavoStr value;
        ASSERT_TRUE(own.getValue(kavoStr(("k" + std::to_string(i)).c_str()), &value)) << i;
        ASSERT_EQ(std::string(value.c()), expected(i)) << i;
    }
    // k50000 is one past the last key. getValue returns false and needs no output when the key is
    // missing.
    EXPECT_FALSE(own.getValue("k50000", nullptr));
    // setValue returns true only for a key that already exists. KeysAreExact shows that a false
    // return still stores the new key.
    EXPECT_TRUE(own.setValue("k7", "set"));
    EXPECT_FALSE(own.setValue("new", "1"));
    kavoStr value;
    EXPECT_TRUE(own.getValue("k7", &value));
    EXPECT_STREQ(value.c(), "set");

    kavoFileCFG file(path.c_str(), 0x201);
    ferolList<ferolPairString> list;
    // k3 keeps its seeded place 0 and takes the file's value 3. "first" stays second, and the
    // file's keys follow in the order of their first lines. The size is 50,000 keys plus "first",
    // because k3 counts once.
    fill(list, {{"k3", "before"}, {"first", "1"}});
    ASSERT_TRUE(file.load(&list));
    const tPairs pairs = pairsOf(list);
    ASSERT_EQ(pairs.size(), std::size_t(count) + 1);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"k3", "3"}))
        << "a key of the list keeps its place";
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"first", "1"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"k0", "again"}));
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"k49999", "49999"}));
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
        // The pair with key ";" is written as the comment line "; note" and not as "; = note". The
        // 5000-byte value must come out whole.
        kavoFileCFG file(path.c_str(), 0x206);
        EXPECT_TRUE(file.save(&list));
        // close returns 0 after a good write. SaveOnFullDiskFails expects the write's error code
        // from it.
        EXPECT_EQ(file.close(), 0);
    }
    EXPECT_EQ(slurp(path), "a = 1\n; note\nname = two words\nlong = " + longValue + "\n");

    kavoFileCFG file(path.c_str(), 0x201);
    ASSERT_TRUE(file.load());
    tPairs loaded;
    for (const auto& [key, value] : pairs) {
        kavoStr out;
        // Only keys that read back are collected, so the ";" pair is missing from loaded: the load
        // treats its line as a comment.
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

    // Each object refuses the direction it was not opened for and leaves both the list and the
    // file as they were, which the next checks confirm.
    kavoFileCFG reader(path.c_str(), 0x201);
    EXPECT_FALSE(reader.save(&list));
    kavoFileCFG appender(path.c_str(), 0x202);
    EXPECT_FALSE(appender.load(&list));
    EXPECT_EQ(pairsOf(list), (tPairs{{"old", "1"}}));
    appender.close();
    EXPECT_EQ(slurp(path), "k = v\n");

    // A missing path reports ENOENT at construction, and load then fails without touching the
    // list.
    kavoFileCFG missing(temp.file("missing.txt").c_str(), 0x201);
    EXPECT_EQ(missing.getError(), ENOENT);
    EXPECT_FALSE(missing.load(&list));
    EXPECT_EQ(pairsOf(list), (tPairs{{"old", "1"}}));
}

TEST(KavoFileCFG, KeysAreExact) {
    // Built from a null path, the object has no file and serves only its own entries. The lookups
    // show keys are matched case-sensitively and a missed getValue leaves out unchanged.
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
    // A folder opens with EISDIR from construction, and load returns false.
    kavoFileCFG file(folder.c_str(), 0x201);
    EXPECT_EQ(file.getError(), EISDIR);
    EXPECT_FALSE(file.load());

    // A stream whose every read fails must end the loop too.
    kavoFileCFG memory(kavoStr("/proc/self/mem"), 0x201);
    // The check runs only where the path opens. There, load still returns true and leaves EIO in
    // getError instead of looping on reads that fail.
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
