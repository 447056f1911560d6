/*
 * Tests the kavoStr helpers for paths, lists, wildcards, Base64, URL text, fixed-point text and
 * UTF-8, mostly through tables of cases run in a loop, with SCOPED_TRACE naming the failing row.
 * Paths treat both '/' and ':' as separators, and the tests split, edit and join them, checking
 * that splitting then joining gives the input back. Narrow and wide forms of the same call run
 * side by side on the same rows, with widen building the wide text, so the two must agree. splitBy
 * results pass through piecesOf, which takes ownership of the returned array.
 */
#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoStr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The pieces of a split as narrow or wide texts; the array is deleted, as callers must.
template <typename Char> std::vector<std::basic_string<Char>> piecesOf(ferolArrayString* array) {
    // The unique_ptr frees the array on every path out of this function.
    std::unique_ptr<ferolArrayString> owned(array);
    std::vector<std::basic_string<Char>> pieces;
    for (int i = 0; i < owned->len(); ++i) {
        // if constexpr picks c() or w() at compile time, so each instantiation compiles only the
        // call that fits its string type.
        if constexpr (std::is_same_v<Char, char>) {
            pieces.emplace_back(owned->getItem(i)->c());
        } else {
            pieces.emplace_back(owned->getItem(i)->w());
        }
    }
    return pieces;
}

std::wstring widen(const std::string& ascii) {
    // Each char is widened by value, which gives the matching wide text only for ASCII; every text
    // passed here is ASCII.
    return std::wstring(ascii.begin(), ascii.end());
}

// ------------------------------------------------------------------------------------------------
// Paths

TEST(PathSplit, PartsAndJoiningThemGivesThePathBack) {
    // 1 + 150 + 1 + 150 + 1 = 303 characters of folder; with "take.wav" the path is 311, so the
    // parts of a path over 300 characters must come back whole.
    const std::string longFolder = "/" + std::string(150, 'f') + "/" + std::string(150, 'g') + "/";
    // The folder keeps its trailing separator and the extension starts at the name's last dot, dot
    // included, so a name starting with a dot is all extension, as in "/a/.hidden". A ':' also
    // separates, so "x:y/z" has folder "x:y/".
    struct Case {
        std::string path, folder, name, ext;
    } const cases[] = {
        {"/a/b.x.y", "/a/", "b.x", ".y"},
        {"/a.b/x", "/a.b/", "x", ""},
        {"/a/", "/a/", "", ""},
        {"/a/.hidden", "/a/", "", ".hidden"},
        {"name", "", "name", ""},
        {"x:y/z", "x:y/", "z", ""},
        {"", "", "", ""},
        {longFolder + "take.wav", longFolder, "take", ".wav"}, // 311 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const kavoStr path(widen(c.path).c_str());
        // Every output starts as "?", so a part the split failed to write shows up.
        kavoStr drive("?"), folder("?"), name("?"), ext("?");
        path.splitPath(&drive, &folder, &name, &ext);
        // The drive is empty in every row.
        EXPECT_STREQ(drive.c(), "");
        EXPECT_EQ(folder.c(), c.folder);
        EXPECT_EQ(name.c(), c.name);
        EXPECT_EQ(ext.c(), c.ext);

        // joined starts as "junk" to show that mergePath replaces the text instead of appending to
        // it.
        kavoStr joined("junk");
        joined.mergePath(&drive, &folder, &name, &ext);
        EXPECT_EQ(joined.c(), c.path);
    }
}

TEST(PathSplit, OutputMayBeThePathItself) {
    kavoStr path("/a/b.c");
    kavoStr name;
    // The path is also its own folder output, and the null outputs are not written; the name still
    // comes out right.
    path.splitPath(nullptr, &path, &name, nullptr);
    EXPECT_STREQ(path.c(), "/a/");
    EXPECT_STREQ(name.c(), "b");
    // Merging into the path from itself works the same way.
    path.mergePath(nullptr, &path, &name, nullptr);
    EXPECT_STREQ(path.c(), "/a/b");
}

TEST(PathEdit, ExtensionsSlashesAndFileNames) {
    // Three hundred 'd's make a path over 300 characters for replaceExt.
    const std::string longPath = "/" + std::string(300, 'd') + "/file.txt";
    struct Case {
        const char* what;
        std::string path;
        // Each edit is a captureless lambda, so it converts to this plain function pointer.
        kavoStr& (*edit)(kavoStr&);
        std::string expected;
    } const cases[] = {
        {"replaceExt without extension", "/a/b", [](kavoStr& s) -> kavoStr& { return s.replaceExt(".x"); },
         "/a/b.x"},
        {"replaceExt with extension", "/a/b.y", [](kavoStr& s) -> kavoStr& { return s.replaceExt(".x"); },
         "/a/b.x"},
        {"replaceExt on a long path", longPath, [](kavoStr& s) -> kavoStr& { return s.replaceExt(".bak"); },
         "/" + std::string(300, 'd') + "/file.bak"},
        {"attachExt with extension", "/a/b.y", [](kavoStr& s) -> kavoStr& { return s.attachExt(".x"); },
         "/a/b.y"},
        {"attachExt without extension", "/a/b", [](kavoStr& s) -> kavoStr& { return s.attachExt(".x"); },
         "/a/b.x"},
        {"detachExt", "/a.d/b.x.y", [](kavoStr& s) -> kavoStr& { return s.detachExt(); }, "/a.d/b.x"},
        {"detachExt without extension", "/a.d/b", [](kavoStr& s) -> kavoStr& { return s.detachExt(); },
         "/a.d/b"},
        {"replacePath folder", "/a/b.c",
         [](kavoStr& s) -> kavoStr& {
             const kavoStr folder("/z/");
             return s.replacePath(nullptr, &folder, nullptr, nullptr);
         },
         "/z/b.c"},
        {"attachSlash on empty", "", [](kavoStr& s) -> kavoStr& { return s.attachSlash(0); }, ""},
        {"attachSlash after colon", "x:", [](kavoStr& s) -> kavoStr& { return s.attachSlash(0); }, "x:"},
        {"attachSlash", "x", [](kavoStr& s) -> kavoStr& { return s.attachSlash(0); }, "x/"},
        {"attachSlash given", "x", [](kavoStr& s) -> kavoStr& { return s.attachSlash(L'\\'); }, "x\\"},
        {"detachSlash of root", "/", [](kavoStr& s) -> kavoStr& { return s.detachSlash(); }, ""},
        {"detachSlash only one", "/a//", [](kavoStr& s) -> kavoStr& { return s.detachSlash(); }, "/a/"},
        {"detachSlash none", "/a", [](kavoStr& s) -> kavoStr& { return s.detachSlash(); }, "/a"},
        {"replaceSlash", "a/b:c", [](kavoStr& s) -> kavoStr& { return s.replaceSlash(L'_'); }, "a_b_c"},
    };
    // attachExt adds an extension only when none is there; detachExt removes only the last one,
    // not the dot in "/a.d/". attachSlash(0) appends '/' unless the text is empty or already ends
    // in a separator, and a given character is used in place of '/'. detachSlash removes one
    // trailing separator, so "/" becomes empty. replaceSlash changes both '/' and ':'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kavoStr path(c.path.c_str());
        EXPECT_EQ(&c.edit(path), &path);
        EXPECT_EQ(path.c(), c.expected);
    }
}

TEST(PathEdit, FileNameAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* name;
    } const cases[] = {
        {"/a/b.c", "b.c"}, {"disk:b.c", "b.c"}, {"/a:b/c:d", "d"}, {"plain", "plain"}, {"/a/", ""}};
    // The name is what follows the last '/' or ':', empty when the path ends in one, and the
    // narrow and wide getters must agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const kavoStr path(c.path);
        EXPECT_STREQ(path.getFilenameC(), c.name);
        EXPECT_EQ(std::wstring(path.getFilenameW()), widen(c.name));
    }
}

TEST(PathEdit, SeparatorTests) {
    EXPECT_TRUE(kavoStr::isSlash(L'/'));
    EXPECT_TRUE(kavoStr::isSlash(L':'));
    // A backslash is not a separator here, though attachSlash can be given one to append.
    EXPECT_FALSE(kavoStr::isSlash(L'\\'));
    EXPECT_FALSE(kavoStr::isSlash(0));
    EXPECT_FALSE(kavoStr::isToken(L'/'));
    // The null character is neither a separator nor a token.
    EXPECT_FALSE(kavoStr::isToken(0));
    EXPECT_TRUE(kavoStr::isSlashEnded(kavoStr("a:")));
    // An empty text does not end in a separator.
    EXPECT_FALSE(kavoStr::isSlashEnded(kavoStr("")));
    EXPECT_FALSE(kavoStr::isSlashEnded(kavoStr("a")));
}

// ------------------------------------------------------------------------------------------------
// Lists

TEST(SplitBy, PiecesNarrowAndWide) {
    // Empty pieces between separators are kept unless skip is set, but a trailing separator adds
    // none, so ";a;;b;" gives four pieces. Empty text gives no pieces. An empty or null separator
    // gives the whole text as one piece. "::::" is two separators with one empty piece between
    // them.
    struct Case {
        const char* text;
        const char* separator; // null: no separator
        bool skip;
        std::vector<std::string> pieces;
    } const cases[] = {
        {";a;;b;", ";", false, {"", "a", "", "b"}},
        {";a;;b;", ";", true, {"a", "b"}},
        {"", ";", false, {}},
        {"abc", ";", false, {"abc"}},
        {"a::b::::c", "::", false, {"a", "b", "", "c"}},
        {"a::b::::c", "::", true, {"a", "b", "c"}},
        {"a;b", "", false, {"a;b"}},
        {"a;b", nullptr, false, {"a;b"}},
        {"", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" by \""
                                          << (c.separator ? c.separator : "null") << "\" skip " << c.skip);
        const kavoStr text(c.text);
        EXPECT_EQ(piecesOf<char>(text.splitBy(c.separator, c.skip)), c.pieces);

        // The wide run uses the same rows; a null separator stays null and is not turned into an
        // empty wide text.
        const std::wstring wideSeparator = c.separator ? widen(c.separator) : L"";
        std::vector<std::wstring> wide;
        for (const std::string& piece : c.pieces)
            wide.push_back(widen(piece));
        const kavoStr wideText(widen(c.text).c_str());
        EXPECT_EQ(piecesOf<wchar_t>(wideText.splitBy(c.separator ? wideSeparator.c_str() : nullptr, c.skip)),
                  wide);
    }
}

// ------------------------------------------------------------------------------------------------
// Wildcards

TEST(Wildcard, MatchAndCaseFreeMatch) {
    // '*' matches any run, empty included, '?' exactly one character, and imatch ignores case, so
    // "x.PTH" matches "*.pth" only in the case-free form. The last row sets many stars against a
    // long text that cannot match, and the match must still finish with false.
    struct Case {
        const char* text;
        const char* pattern;
        bool match, imatch;
    } const cases[] = {
        {"", "*", true, true},
        {"", "?", false, false},
        {"", "", true, true},
        {"a", "", false, false},
        {"aXbYc", "a*b*c", true, true},
        {"aXbYd", "a*b*c", false, false},
        {"abcbc", "*bc", true, true},
        {"x.PTH", "*.pth", false, true},
        {"x.pth", "*.p?h", true, true},
        {"x.pth", "x.pth?", false, false},
        {"ab", "a**b", true, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" vs \"" << c.pattern << '"');
        const kavoStr text(c.text);
        const kavoStr pattern(c.pattern);
        // Every overload (narrow, wide, kavoStr and static) must agree on each row.
        EXPECT_EQ(text.match(c.pattern), c.match);
        EXPECT_EQ(text.imatch(c.pattern), c.imatch);
        EXPECT_EQ(text.match(pattern), c.match);
        EXPECT_EQ(text.imatch(&pattern), c.imatch);
        EXPECT_EQ(text.match(widen(c.pattern).c_str()), c.match);
        EXPECT_EQ(kavoStr::match(c.text, c.pattern), c.match);
        EXPECT_EQ(kavoStr::imatch(widen(c.text).c_str(), widen(c.pattern).c_str()), c.imatch);
    }
}

TEST(Wildcard, QuestionMarkIsOneByteNarrowAndOneCharacterWide) {
    // The narrow form counts bytes, so a two-byte UTF-8 character does not match a single '?'; the
    // wide form sees one character.
    EXPECT_FALSE(kavoStr::match("\xC3\xA9", "?"));
    EXPECT_TRUE(kavoStr::match(L"\u00e9", L"?"));
    const kavoStr text("\xC3\xA9");
    // On a kavoStr the pattern's type decides: a narrow pattern gives the byte-wise result.
    EXPECT_FALSE(text.match("?"));
    EXPECT_TRUE(text.match(L"?"));
}

// ------------------------------------------------------------------------------------------------
// Base64

TEST(Base64, StandardVectorsBothWays) {
    // Each data string encodes to its text, and the text decodes back to exactly strlen(data)
    // bytes.
    struct Case {
        const char* data;
        const char* text;
    } const cases[] = {{"", ""},
                       {"f", "Zg=="},
                       {"fo", "Zm8="},
                       {"foo", "Zm9v"},
                       {"foob", "Zm9vYg=="},
                       {"fooba", "Zm9vYmE="},
                       {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        kavoStr encoded;
        EXPECT_STREQ(encoded.toBase64(c.data, unsigned(std::strlen(c.data))).c(), c.text);

        const kavoStr decodedFrom(c.text);
        kavoStr source(decodedFrom);
        // With a null target fromBase64 allocates the result, which is freed here with delete[] as
        // unsigned char.
        void* bytes = nullptr;
        const int n = source.fromBase64(&bytes);
        EXPECT_EQ(std::string(static_cast<char*>(bytes), static_cast<char*>(bytes) + n), c.data);
        delete[] static_cast<unsigned char*>(bytes);
    }
}

TEST(Base64, AllByteValuesRoundTripIntoACallerBuffer) {
    unsigned char data[256];
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<unsigned char>(i);
    kavoStr text;
    text.toBase64(data, sizeof data);
    // 256 bytes make 86 groups of three, the last one partial, each written as 4 characters, for
    // 344.
    EXPECT_EQ(text.clen(), 344u);

    unsigned char back[256] = {};
    // A non-null target is a caller buffer: the bytes go there and the pointer is left as it was.
    void* target = back;
    EXPECT_EQ(text.fromBase64(&target), 256);
    EXPECT_EQ(target, static_cast<void*>(back));
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
}

TEST(Base64, HostileTextNeverReadsOrWritesOutOfBounds) {
    // Each row whose length is not a multiple of four, even "Zm9vY" after a full group, decodes to
    // 0 bytes and leaves bytes null. Four characters outside the alphabet still give 3 bytes.
    // "====" and "A===" give 3 - 2 = 1.
    struct Case {
        std::string text;
        int count;
    } const cases[] = {
        {"Z", 0},
        {"Zm", 0},
        {"Zm9", 0},
        {"Zm9vY", 0},
        {"\x7B\x7F\x80\xFF", 3}, // outside the table: digit 0
        {"\xC3\xA9\xC3\xA9", 3},
        {"{|}~", 3},
        {"====", 1}, // at most two pads count
        {"A===", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kavoStr text(c.text.c_str());
        void* bytes = nullptr;
        EXPECT_EQ(text.fromBase64(&bytes), c.count);
        if (c.count == 0) {
            EXPECT_EQ(bytes, nullptr);
        } else {
            ASSERT_NE(bytes, nullptr);
            // Every character outside the alphabet reads as 0.
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(static_cast<unsigned char*>(bytes)[i], 0) << i;
        }
        // delete[] on null does nothing, so the zero-count rows need no branch.
        delete[] static_cast<unsigned char*>(bytes);
    }
}

TEST(Base64, DecodeTableHoldsTheAlphabet) {
    // 123 entries cover indices up to 'z', which is 122, the highest character in the alphabet;
    // '=' reads as 0.
    EXPECT_EQ(kavoStrBase64DecodeTable.size(), 123u);
    EXPECT_EQ(kavoStrBase64DecodeTable['A'], 0);
    EXPECT_EQ(kavoStrBase64DecodeTable['a'], 26);
    EXPECT_EQ(kavoStrBase64DecodeTable['0'], 52);
    EXPECT_EQ(kavoStrBase64DecodeTable['+'], 62);
    EXPECT_EQ(kavoStrBase64DecodeTable['/'], 63);
    EXPECT_EQ(kavoStrBase64DecodeTable['z'], 51);
    EXPECT_EQ(kavoStrBase64DecodeTable['='], 0);
}

// ------------------------------------------------------------------------------------------------
// URL text

TEST(URLText, PercentEncodesEveryByteOutsideTheKeptSet) {
    std::string manyAccents;
    std::string manyEncoded;
    // 1000 two-byte sequences encode to 6,000 characters, three per byte.
    for (int i = 0; i < 1000; ++i) {
        manyAccents += "\xC3\xA9";
        manyEncoded += "%C3%A9";
    }
    struct Case {
        std::string text, url;
    } const cases[] = {
        {"a b/\xC3\xA9", "a%20b%2F%C3%A9"},
        {"AZaz09-._~", "AZaz09-._%7E"},
        {"", ""},
        {manyAccents, manyEncoded}, // 6,000 bytes: nothing cut
    };
    // Letters, digits, '-', '.' and '_' stay; every other byte, '~' and each byte of a UTF-8
    // sequence included, becomes '%' and two uppercase hex digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        kavoStr text(c.text.c_str());
        // toURL edits the text in place and returns it.
        EXPECT_EQ(&text.toURL(), &text);
        EXPECT_EQ(text.c(), c.url);
    }
}

// ------------------------------------------------------------------------------------------------
// Fixed-point text and UTF-8

TEST(FixedPoint, WidthDigitsAndSign) {
    // width pads the part before the point with spaces and never cuts it, so 12345.5 stays whole
    // at width 2; digits sets the places after the point with rounding, so 1.999 gives 2.00.
    // Without sign only the magnitude is written, so -1.5 gives "1.5"; with sign a '+' or '-' is
    // added, and zero gets a space.
    struct Case {
        double value;
        int width, digits;
        bool sign;
        const char* text;
    } const cases[] = {
        {1.999, 3, 2, false, "  2.00"}, {-1.5, 1, 1, false, "1.5"},        {-1.5, 1, 1, true, "-1.5"},
        {1.5, 1, 1, true, "+1.5"},      {0.0, 1, 1, true, " 0.0"},         {2.4, 1, 0, false, "2"},
        {0.25, 0, 2, false, "0.25"},    {12345.5, 2, 1, false, "12345.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " width " << c.width << " digits " << c.digits);
        // "old" must be replaced by the number.
        kavoStr text("old");
        EXPECT_STREQ(text.fromF(c.value, c.width, c.digits, c.sign).c(), c.text);
    }
}

TEST(FixedPoint, PointWhateverTheNumericLocaleWrittenAndRead) {
    // Hosts may set a numeric locale with a decimal comma; the machine may have none compiled,
    // so one is compiled into a temporary folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ondrix-locale-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, which needs the path in a writable string.
    std::string pattern = folder.string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // localedef compiles the locale into the temporary folder; its status is not checked, and
    // newlocale below decides whether the test can run.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + pattern + "/de_DE.UTF-8' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str()); // warnings give a non-zero status
    locale_t comma = nullptr;
    {
#if defined(__SANITIZE_ADDRESS__)
        // The C library keeps the folder list it reads from LOCPATH for good.
        __lsan::ScopedDisabler keptByTheLibrary;
#endif
        // LOCPATH is set only around newlocale, so later lookups in the process do not see the
        // temporary folder.
        setenv("LOCPATH", pattern.c_str(), 1);
        comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
        unsetenv("LOCPATH");
    }
    // The folder is removed right after newlocale, whether or not the locale was built.
    std::filesystem::remove_all(pattern);
    if (!comma) GTEST_SKIP() << "cannot build a locale with a decimal comma here";

    // uselocale changes this thread's locale only; the previous one is kept to restore it.
    const locale_t previous = uselocale(comma);
    char printed[16];
    // printf under the new locale is recorded to show that the comma is really in force.
    std::snprintf(printed, sizeof printed, "%.2f", 3.25);
    kavoStr text;
    text.fromF(3.25, 1, 2, false);
    // All kavoStr calls run under the comma locale, and their results are checked only after the
    // previous locale is restored.
    const double read = kavoStr("3.25").toF(0);
    // Natural order reads "1.5" and "1.25" as numbers; under a comma locale both would read 1.
    const int order = kavoStr("v1.5").cmp("v1.25", 0);
    uselocale(previous);
    freelocale(comma);
    EXPECT_STREQ(printed, "3,25"); // the locale is in force
    EXPECT_STREQ(text.c(), "3.25");
    EXPECT_EQ(read, 3.25);
    // A positive result means "1.5" was read as the larger number, with the point taken as a
    // decimal point.
    EXPECT_GT(order, 0);
}

TEST(UTF8, CodePointAndByteCount) {
    // utf8 returns the code point at the text and stores how many bytes it spans; a sequence cut
    // short, or a lone continuation byte, gives the first byte's value with a count of 1.
    struct Case {
        const char* bytes;
        unsigned code;
        int count;
    } const cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x8E\xB9", 0x1F3B9, 4},
        {"\xE2", 0xE2, 1},     // cut short by the terminator
        {"\xF0\x9F", 0xF0, 1}, // cut short after one continuation byte
        {"\x80", 0x80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string text(c.bytes);
        int count = -1;
        EXPECT_EQ(kavoStr::utf8(text.data(), &count), c.code);
        EXPECT_EQ(count, c.count);
        // A null count pointer is accepted and gives the same code point.
        EXPECT_EQ(kavoStr::utf8(text.data(), nullptr), c.code);
    }
}

} // namespace
