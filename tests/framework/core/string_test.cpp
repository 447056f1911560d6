/*
 * Tests the kavoStr text class, which can hold one text as a narrow UTF-8 buffer, a wide buffer
 * and a system string handle, and converts between these forms when a getter asks for one that is
 * not valid. Most tests set the text through one form, read it back through the others, and use a
 * character whose length differs in each form to show which forms are valid. `len()` and a copy
 * each pick the first valid form, in different orders, so their lengths show that choice. The
 * StringTest fixture puts every test in the "C" locale. Later groups cover copying out,
 * concatenation, swapping, natural-order comparison, search and replace, trimming, number parsing,
 * formatting and the free conversion helpers.
 */
#include "framework/core/kavoStr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// U+1D11E: 4 UTF-8 bytes, 1 wide character, 2 UTF-16 units. Lengths that differ per form show
// which form `len()` (order narrow, wide, system) and a copy (order system, wide, narrow) used.
const char* const kClef8 = "\xF0\x9D\x84\x9E";
// The wide literal is one element only where wchar_t holds a whole code point, as a 32-bit wchar_t
// does; kClefChars and the element values above U+FFFF used later rely on that.
const wchar_t* const kClefW = L"\U0001D11E";
// Expected `len()` results: 4 means the narrow form was used, 1 the wide form and 2 the system
// form.
constexpr int kClefBytes = 4, kClefChars = 1, kClefUnits = 2;

// Hosts run plug-ins in the "C" locale; every test here does too, whatever the environment says.
class StringTest : public ::testing::Test {
protected:
    // Runs before each test body, so no locale change can carry over between tests; the
    // encoding-error checks in the format tests depend on this locale.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

// Returns a new handle owned by the caller, who must release it, as fromSystem does.
OsStringRef systemString(const char* utf8) {
    return osStringCreateWithBytes(utf8, std::strlen(utf8), kOsStringEncodingUTF8);
}

// A string whose only valid form is the system form.
kavoStr fromSystem(const char* utf8) {
    OsStringRef handle = systemString(utf8);
    // The handle is released on the next line while s is returned, so the string must keep the
    // text on its own past that release.
    kavoStr s(handle);
    osStringRelease(handle);
    return s;
}

int sign(int v) {
    // Cuts a comparison result to -1, 0 or 1 so tables need not fix magnitudes; e.g. for -7 it
    // gives 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

// --- Forms, construction and caching -----------------------------------------------------------

TEST_F(StringTest, NullSourcesGiveTheEmptyText) {
    // Each source is empty in a different way: a null kavoStr pointer, null narrow and wide
    // pointers, and a copy of a default string.
    const kavoStr* nullString = nullptr;
    const kavoStr cases[] = {kavoStr(nullString), kavoStr(static_cast<const char*>(nullptr)),
                             kavoStr(static_cast<const wchar_t*>(nullptr)), kavoStr(kavoStr())};
    for (const kavoStr& s : cases) {
        EXPECT_EQ(s.len(), 0);
        EXPECT_STREQ(s.c(), "");
        EXPECT_STREQ(s.w(), L"");
        EXPECT_TRUE(s.isEmpty());
    }
    // A null system handle is checked on its own: CF() then stays null instead of producing an
    // empty handle.
    const kavoStr noHandle(static_cast<OsStringRef>(nullptr));
    EXPECT_EQ(noHandle.len(), 0);
    EXPECT_EQ(noHandle.CF(), nullptr);
    EXPECT_STREQ(noHandle.c(), "");
}

// A setter makes the other forms invalid, so the next getter must convert from the newest text;
// alternating setters and getters of different forms shows whether an old cached form comes back.
TEST_F(StringTest, GettersNeverReturnAStaleForm) {
    kavoStr s;
    s.w(L"abc");
    EXPECT_STREQ(s.c(), "abc");
    s.c("xyz");
    EXPECT_STREQ(s.w(), L"xyz");
    s.w(L"wide");
    // osStringLength counts system units, which for these ASCII texts equals the character count.
    EXPECT_EQ(osStringLength(s.CF()), 4u);
    s.c("n");
    EXPECT_EQ(osStringLength(s.CF()), 1u);
    EXPECT_STREQ(s.w(), L"n");
    // The temporary from fromSystem ends with this statement, so s must keep the text after its
    // source handle goes away.
    s.CF(fromSystem("sys").CF());
    EXPECT_STREQ(s.c(), "sys");
    EXPECT_STREQ(s.w(), L"sys");
    // After dirty() no form is valid, so the getters report empty text instead of the earlier
    // "sys".
    s.dirty();
    EXPECT_STREQ(s.c(), "") << "a string without a valid form reads as empty";
    EXPECT_STREQ(s.w(), L"");
}

TEST_F(StringTest, GetterAddsItsFormAndSetterLeavesOnlyItsOwn) {
    kavoStr s;
    s.w(kClefW);
    EXPECT_EQ(s.len(), kClefChars) << "only the wide form is valid";
    // Called only for its side effect: the narrow form is converted from the wide one and becomes
    // valid as well.
    s.c();
    EXPECT_EQ(s.len(), kClefBytes) << "the narrow getter made the narrow form valid too";
    EXPECT_EQ(kavoStr(s).len(), kClefChars) << "and the wide form stayed valid";
    s.c(kClef8);
    EXPECT_EQ(kavoStr(s).len(), kClefBytes) << "the narrow setter left only the narrow form";
    // CFupdate, wupdate and cupdate each rebuild one form and leave only that form valid, which
    // the lengths 2, then 1 through a copy, then 4 on both paths confirm.
    s.CFupdate();
    EXPECT_EQ(s.len(), kClefUnits) << "only the system form is valid after CFupdate";
    s.wupdate();
    EXPECT_EQ(kavoStr(s).len(), kClefChars);
    s.cupdate();
    EXPECT_EQ(s.len(), kClefBytes);
    EXPECT_EQ(kavoStr(s).len(), kClefBytes);
}

// A count limits the source to that many units, and the stored length is that count: "abcdef" with
// 3 gives "abc" and getLenC 3.
TEST_F(StringTest, NarrowSetterWithCountTakesOnlyThoseBytes) {
    kavoStr s;
    s.c("abcdef", 3);
    EXPECT_STREQ(s.c(), "abc");
    EXPECT_EQ(s.getLenC(), 3u);
    s.w(L"abcdef", 2);
    EXPECT_STREQ(s.w(), L"ab");
    EXPECT_EQ(s.getLenW(), 2u);
    // A null source must give empty text even with a positive count.
    s.c(nullptr, 5);
    EXPECT_STREQ(s.c(), "");
}

// Each case leaves a different set of forms valid; copiedLength shows which one was taken, since
// "a" + clef + "b" is 6 bytes, 3 wide characters or 4 UTF-16 units.
TEST_F(StringTest, CopyTakesTheFirstValidFormInOrderSystemWideNarrow) {
    const std::string text = std::string("a") + kClef8 + "b";
    const struct {
        const char* name;
        void (*setup)(kavoStr&, const std::string&);
        int copiedLength; // in the units of the form that was copied
    } cases[] = {
        {"narrow only", [](kavoStr& s, const std::string& t) { s.c(t.c_str()); }, 6},
        {"wide only", [](kavoStr& s, const std::string& t) { s.fromMultiBytes(t.c_str()); }, 3},
        {"system only", [](kavoStr& s, const std::string& t) { s = fromSystem(t.c_str()); }, 4},
        {"narrow and wide",
         [](kavoStr& s, const std::string& t) {
             // The wide getter adds the wide form, so narrow and wide are both valid and the copy
             // must take wide (3).
             s.c(t.c_str());
             s.w();
         },
         3},
        {"wide and system",
         [](kavoStr& s, const std::string& t) {
             // fromMultiBytes sets only the wide form; the CF getter then adds the system form,
             // which the copy must prefer (4).
             s.fromMultiBytes(t.c_str());
             s.CF();
         },
         4},
        {"all three",
         [](kavoStr& s, const std::string& t) {
             s.c(t.c_str());
             s.w();
             s.CF();
         },
         4},
    };
    for (const auto& c : cases) {
        kavoStr source;
        c.setup(source, text);
        kavoStr copy;
        // cpy and assignment are checked separately; the assignment must also replace the earlier
        // "old".
        copy.cpy(source);
        EXPECT_EQ(copy.len(), c.copiedLength) << c.name;
        EXPECT_EQ(std::string(copy.c()), text) << c.name;
        kavoStr assigned("old");
        assigned = source;
        EXPECT_EQ(assigned.len(), c.copiedLength) << c.name;
    }
}

// Start and count are counted in the units of the copied form, so the clef after "a" starts at 1
// and spans 4 bytes, 1 wide character or 2 UTF-16 units.
TEST_F(StringTest, CopyCountsStartAndLengthInTheUnitsOfTheCopiedForm) {
    const std::string text = std::string("a") + kClef8 + "bc";
    const struct {
        const char* name;
        kavoStr source;
        int start, count;
    } cases[] = {
        {"narrow: bytes", kavoStr(text.c_str()), 1, 4},
        {"wide: characters", kavoStr(kavoStr(text.c_str()).w()), 1, 1},
        {"system: UTF-16 units", fromSystem(text.c_str()), 1, 2},
    };
    for (const auto& c : cases) {
        kavoStr part;
        part.cpy(c.source, c.start, c.count);
        EXPECT_STREQ(part.c(), kClef8) << c.name;
        // A count of -1 copies to the end: from start + count, only "bc" remains.
        part.cpy(c.source, c.start + c.count, -1);
        EXPECT_STREQ(part.c(), "bc") << c.name;
        part.cpy(c.source, c.start, 1000);
        EXPECT_EQ(std::string(part.c()), std::string(kClef8) + "bc")
            << c.name << ": a count past the end is cut";
        // A start past the end must copy nothing instead of reading past the text.
        part.cpy(c.source, 1000, 5);
        EXPECT_STREQ(part.c(), "") << c.name << ": a start past the end copies nothing";
    }
}

// A source without a valid form copies as empty text, and the target's earlier "x" must not
// remain.
TEST_F(StringTest, CopyOfAStringWithoutFormAndSelfCopy) {
    kavoStr empty("stale");
    empty.dirty();
    kavoStr target("x");
    target.cpy(empty);
    EXPECT_EQ(target.len(), 0);
    EXPECT_STREQ(target.c(), "");

    kavoStr self("keep");
    // The source is the target here, so cpy must read the source before it clears or replaces
    // anything.
    self.cpy(self);
    self = self;
    EXPECT_STREQ(self.c(), "keep");
    EXPECT_EQ(self.len(), 4);
}

// Each setter gets a pointer into this string's own buffer, so it must take the source text before
// it replaces or frees that buffer.
TEST_F(StringTest, SettersAcceptThisStringsOwnBuffers) {
    kavoStr s("abcdef");
    s.c(s.c() + 2);
    EXPECT_STREQ(s.c(), "cdef");
    s = s.c();
    EXPECT_STREQ(s.c(), "cdef");
    // From wide "cdef", skipping one element and taking 2 gives "de".
    s.w(s.w() + 1, 2);
    EXPECT_STREQ(s.w(), L"de");
    // On "de" a start of -1 with count 1 yields "e", so the test expects a negative start to
    // select from the last unit.
    s.CF(s.CF(), -1, 1);
    EXPECT_STREQ(s.c(), "e");
    s.CF(s.CF());
    EXPECT_STREQ(s.c(), "e");
    // Appending itself doubles "e" to "ee", then appending its own narrow buffer gives "eeee".
    s.cat(s);
    s.cat(s.c());
    EXPECT_STREQ(s.c(), "eeee");
}

TEST_F(StringTest, NonAsciiAndNonBmpTextRoundTripsThroughEveryForm) {
    const std::string text = std::string("Gr\xC3\xBC\xC3\x9F"
                                         "e \xE2\x82\xAC ") +
                             kClef8;
    const std::wstring wide = std::wstring(L"Gr\u00FC\u00DFe \u20AC ") + kClefW;
    // Only the clef needs two UTF-16 units, so the system length is one more than the character
    // count.
    const int bytes = int(text.size()), chars = int(wide.size()), units = chars + 1;

    const kavoStr fromNarrow(text.c_str()), fromWide(wide.c_str());
    const kavoStr fromSys = fromSystem(text.c_str());
    // Whichever form the string starts from, every getter and both length functions must agree.
    for (const kavoStr* s : {&fromNarrow, &fromWide, &fromSys}) {
        EXPECT_EQ(std::string(s->c()), text);
        EXPECT_EQ(std::wstring(s->w()), wide);
        EXPECT_EQ(osStringLength(s->CF()), std::size_t(units));
        EXPECT_EQ(s->clen(), bytes);
        EXPECT_EQ(s->wlen(), chars);
        // And back from the system form alone.
        const kavoStr again(s->CF());
        EXPECT_EQ(again.len(), units);
        EXPECT_EQ(std::string(again.c()), text);
        EXPECT_EQ(std::wstring(kavoStr(s->CF()).w()), wide);
    }
    const kavoStr clef(kClefW);
    EXPECT_EQ(clef.wlen(), 1);
    EXPECT_EQ(clef.clen(), 4);
    EXPECT_EQ(kavoStr(clef.CF()).len(), 2);

    kavoStr multi;
    multi.fromMultiBytes(text.c_str());
    EXPECT_EQ(std::wstring(multi.w()), wide);
    // _charsW counts the wide characters UTF-8 input decodes to, the same number as the wide text
    // holds.
    EXPECT_EQ(_charsW(text.c_str()), unsigned(chars));
}

TEST_F(StringTest, LongSystemStringConvertsCompletelyAcrossPieces) {
    // 3,000 characters of two, three and four UTF-8 bytes: the conversion runs in many bounded
    // pieces whose boundaries fall inside characters.
    std::string text;
    std::wstring wide;
    // Each round adds 2 + 3 + 4 = 9 bytes and 3 wide characters, so 9000 bytes and 3000 characters
    // in all.
    for (int i = 0; i < 1000; ++i) {
        text += "\xC3\xA9\xE2\x82\xAC";
        text += kClef8;
        wide += L"\u00E9\u20AC";
        wide += kClefW;
    }
    // Two separate strings: one reads narrow first, the other wide first, so neither conversion
    // can start from the other's result instead of the system form.
    const kavoStr narrowFirst = fromSystem(text.c_str());
    EXPECT_EQ(std::string(narrowFirst.c()), text);
    EXPECT_EQ(narrowFirst.getLenC(), text.size());
    const kavoStr wideFirst = fromSystem(text.c_str());
    EXPECT_EQ(std::wstring(wideFirst.w()), wide);
    EXPECT_EQ(wideFirst.getLenW(), wide.size());
}

TEST_F(StringTest, IllFormedUtf8BecomesReplacementCharacters) {
    // Each ill-formed sequence becomes one U+FFFD: a stray 0xFF, a lead byte followed by "(" and a
    // cut three-byte sequence at the end, giving five units with "a" and "(".
    const kavoStr s("a\xFF\xC3(\xE2\x82");
    EXPECT_STREQ(s.w(), L"a\uFFFD\uFFFD(\uFFFD");
    EXPECT_EQ(osStringLength(s.CF()), 5u);
    // A lone surrogate, a value above U+10FFFF and a negative element each turn into the
    // three-byte UTF-8 form of U+FFFD.
    const wchar_t bad[] = {L'x', wchar_t(0xD800), wchar_t(0x110000), wchar_t(-1), 0};
    EXPECT_STREQ(kavoStr(bad).c(), "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(StringTest, ClearLengthsAndEmptiness) {
    kavoStr s("abc");
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.len(), 0);
    kavoStr t("x");
    EXPECT_FALSE(t.isEmpty());
    // allocC reserves a narrow buffer whose size getLenC reports, but it does not make the narrow
    // form valid, so c() rebuilds the text and the length returns to 1.
    t.allocC(10);
    EXPECT_EQ(t.getLenC(), 10u);
    EXPECT_STREQ(t.c(), "x") << "a fresh buffer is not text: the narrow form converts from the wide one";
    EXPECT_EQ(t.getLenC(), 1u);
}

// --- Copying out, concatenation, swapping ------------------------------------------------------

TEST_F(StringTest, CopyToIsBoundedAndTerminated) {
    const kavoStr s("abcdef");
    const struct {
        int start, count;
        const char* expected;
    } cases[] = {{0, -1, "abcdef"}, {2, -1, "cdef"}, {1, 3, "bcd"}, {4, 10, "ef"}, {9, 2, ""}, {0, 0, ""}};
    for (const auto& c : cases) {
        char out[16];
        // The '#' fill makes a missing terminator show up as extra characters in the comparison.
        std::memset(out, '#', sizeof out);
        EXPECT_STREQ(s.copyTo(out, c.start, c.count), c.expected) << c.start << "," << c.count;
        wchar_t wout[16];
        EXPECT_STREQ(s.copyTo(wout, c.start, c.count), kavoStr(c.expected).w());
    }
    char whole[8];
    // Copies the whole text into the array; 8 elements leave room for six characters and the
    // terminator.
    s >> whole;
    EXPECT_STREQ(whole, "abcdef");
}

TEST_F(StringTest, ConcatenationOfEveryArgumentType) {
    kavoStr s("a");
    s.cat("b").cat(L"c").cat(kavoStr("d")).cat('e').cat(L'f');
    s += "g";
    s += kClefW;
    EXPECT_EQ(std::string(s.c()), std::string("abcdefg") + kClef8);
    const kavoStr* none = nullptr;
    // Null pointers and NUL characters append nothing, so the text stays as it was.
    s.cat(static_cast<const char*>(nullptr))
        .cat(static_cast<const wchar_t*>(nullptr))
        .cat(none)
        .cat('\0')
        .cat(L'\0');
    EXPECT_EQ(std::string(s.c()), std::string("abcdefg") + kClef8);

    const kavoStr base("x");
    EXPECT_STREQ((base + "y").c(), "xy");
    EXPECT_STREQ((base + L"y").c(), "xy");
    EXPECT_STREQ((base + kavoStr("y") + 'z' + L'!').c(), "xyz!");
    // operator+ returns a new string, so the result of each sum must not change base.
    EXPECT_STREQ(base.c(), "x") << "operator+ leaves its operand alone";
}

TEST_F(StringTest, SwapExchangesTexts) {
    kavoStr a("first"), b(L"second");
    a ^= b;
    EXPECT_STREQ(a.c(), "second");
    EXPECT_STREQ(b.c(), "first");
    // Swapping with itself must keep the text.
    a ^= a;
    EXPECT_STREQ(a.c(), "second");
    char buffer[16] = "buf";
    // Swapping with an array gives the string the array's text and writes the old text into the
    // array, whose 16 elements hold "second".
    a ^= buffer;
    EXPECT_STREQ(a.c(), "buf");
    EXPECT_STREQ(buffer, "second");
    wchar_t wbuffer[16] = L"wide";
    a ^= wbuffer;
    EXPECT_STREQ(a.c(), "wide");
    EXPECT_STREQ(wbuffer, L"buf");
}

// --- Comparison ---------------------------------------------------------------------------------

TEST_F(StringTest, NaturalOrderTable) {
    const struct {
        const char* a;
        const char* b;
        // 0 compares whole texts; a positive count compares only that many units.
        long long count;
        int expected;
    } cases[] = {
        {"patch1", "patch2", 0, -1},
        {"patch2", "patch10", 0, -1},
        {"patch10", "patch1", 0, 1},
        {"a9", "a10", 0, -1},
        {"x19", "x20", 0, -1},
        {"012", "12", 0, -1}, // equal value: the characters decide
        {"1.0", "1", 0, 1},
        {"1.5", "1.25", 0, 1},  // numbers read as floating point
        {"a1e3", "a999", 0, 1}, // 1e3 reads as 1000
        {"abc", "abc", 0, 0},
        {"ab", "abc", 0, -1},
        {"", "", 0, 0},
        {"abcX", "abcY", 3, 0},
        {"abcX", "abcY", 4, -1},
        {"abc", "abd", -1, 0}, // a count below 1 after the 0 rule compares nothing
        {"B", "a", 0, -1},
    };
    // Digit runs compare by value, so "patch2" sorts before "patch10", and the characters decide
    // only when values are equal, as in "012" before "12". Each row is checked with four argument
    // types, which must agree.
    for (const auto& c : cases) {
        const kavoStr a(c.a), b(c.b);
        EXPECT_EQ(sign(a.cmp(c.b, c.count)), c.expected) << c.a << " vs " << c.b << " narrow";
        EXPECT_EQ(sign(a.cmp(b.w(), c.count)), c.expected) << c.a << " vs " << c.b << " wide";
        EXPECT_EQ(sign(a.cmp(b, c.count)), c.expected) << c.a << " vs " << c.b << " kavoStr";
        EXPECT_EQ(sign(a.cmp(&b, c.count)), c.expected) << c.a << " vs " << c.b << " pointer";
    }
    const kavoStr s("x");
    const kavoStr* none = nullptr;
    // Against a null argument the string compares as greater, and exactly 1 is returned.
    EXPECT_EQ(s.cmp(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(s.cmp(static_cast<const wchar_t*>(nullptr)), 1);
    EXPECT_EQ(s.cmp(none), 1);
}

TEST_F(StringTest, NaturalOrderOfNonAsciiDependsOnTheForm) {
    // Narrow bytes compare as signed values: UTF-8 lead bytes sort before ASCII and before the end.
    const kavoStr e("\xC3\xA9"); // é
    EXPECT_LT(e.cmp("e"), 0);
    EXPECT_LT(e.cmp(""), 0);
    // In the wide form é is U+00E9, which is above 'e', so the same texts sort the other way.
    EXPECT_GT(e.cmp(L"e"), 0);
    // A kavoStr argument gives the same order as the wide comparison, not the narrow one.
    EXPECT_GT(e.cmp(kavoStr("e")), 0);
}

TEST_F(StringTest, OperatorsAndStartWith) {
    const kavoStr wide(L"patch10");
    EXPECT_TRUE(wide == "patch10");
    // The reversed operand order uses a free operator that must agree with the member form.
    EXPECT_TRUE("patch10" == wide);
    EXPECT_TRUE(wide != "patch1");
    EXPECT_TRUE(wide > L"patch9");
    EXPECT_TRUE(wide >= kavoStr("patch10"));
    EXPECT_TRUE(kavoStr("patch9") < wide);
    EXPECT_TRUE(kavoStr("patch9") <= "patch9");

    const struct {
        const char* text;
        const char* prefix;
        bool expected;
    } cases[] = {
        {"abcdef", "abc", true}, {"abc", "abcd", false},
        {"a10", "a1", false}, // 10 and 1 differ as numbers
        {"a10", "a10", true},    {"", "", true},
        {"abc", "", false}, // the empty prefix compares whole texts
        {"abc", "ABC", false},
    };
    // startWith compares with the prefix length as count: digit runs still compare as numbers, so
    // "a10" does not start with "a1", and an empty prefix means count 0, which compares whole
    // texts.
    for (const auto& c : cases) {
        const kavoStr s(c.text), prefix(c.prefix);
        EXPECT_EQ(s.startWith(c.prefix), c.expected) << c.text << " / " << c.prefix;
        EXPECT_EQ(s.startWith(prefix.w()), c.expected) << c.text << " / " << c.prefix;
        EXPECT_EQ(s.startWith(prefix), c.expected) << c.text << " / " << c.prefix;
    }
    EXPECT_FALSE(kavoStr("a").startWith(static_cast<const char*>(nullptr)));
}

TEST_F(StringTest, CaseInsensitiveCompareFoldsNarrowDownAndWideUp) {
    const struct {
        const char* a;
        const char* b;
        long long count;
        int narrow, wide;
    } cases[] = {
        {"Hello", "hELLO", 0, 0, 0}, // the same letters in the other case
        {"_", "a", 0, -1, 1},        // '_' lies between the upper- and the lower-case letters
        {"abc", "abd", 2, 0, 0},     // only the first two compared
        {"abc", "ab", 0, 1, 1},      // a text sorts after its own start
        {"a9", "a10", 0, 1, 1},      // no numeric runs
    };
    // Narrow folds to lower case, putting '_' below 'a'; wide folds to upper case, putting '_'
    // above 'A'. Digit runs are not read as numbers, so "a9" sorts after "a10".
    for (const auto& c : cases) {
        const kavoStr a(c.a), b(c.b);
        EXPECT_EQ(sign(a.icmp(c.b, c.count)), c.narrow) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.icmp(b.w(), c.count)), c.wide) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.icmp(b, c.count)), c.wide) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(kavoStr("a").icmp(static_cast<const char*>(nullptr)), 1);
    // With 2 only "ab" and "AB" are compared, which are equal; with 3, 'c' sorts before 'D'.
    EXPECT_EQ(wcsnicmp(L"abc", L"ABD", 2), 0);
    EXPECT_LT(wcsnicmp(L"abc", L"ABD", 3), 0);
    EXPECT_EQ(towupper(L'q'), L'Q');
    // The test expects towupper in this locale to leave é unchanged, so wide folding changes only
    // ASCII letters.
    EXPECT_EQ(towupper(L'\u00E9'), L'\u00E9');
}

// --- Search and replacement ------------------------------------------------------------------------

TEST_F(StringTest, FindAndIfind) {
    const kavoStr s("abcABCabc");
    const struct {
        const char* needle;
        int start;
        int found, ifound;
    } cases[] = {
        {"abc", 0, 0, 0}, {"abc", 1, 6, 3}, {"ABC", 0, 3, 0},  {"cA", 0, 2, 2},   {"zz", 0, -1, -1},
        {"", 4, 4, 4},    {"", 9, 9, 9},    {"a", 10, -1, -1}, {"a", -1, -1, -1},
    };
    // Both return the unit index of the first match at or after start, or -1: "abc" from 1 is at 6
    // for find but at 3 for ifind. An empty needle matches at start itself, even at the end (9); a
    // negative start or one past the end gives -1.
    for (const auto& c : cases) {
        const kavoStr needle(c.needle);
        EXPECT_EQ(s.find(c.needle, c.start), c.found) << c.needle << " from " << c.start;
        EXPECT_EQ(s.find(needle.w(), c.start), c.found) << c.needle << " from " << c.start;
        EXPECT_EQ(s.find(needle, c.start), c.found) << c.needle << " from " << c.start;
        EXPECT_EQ(s.ifind(c.needle, c.start), c.ifound) << c.needle << " from " << c.start;
        EXPECT_EQ(s.ifind(needle, c.start), c.ifound) << c.needle << " from " << c.start;
    }
    EXPECT_EQ(s.find(static_cast<const char*>(nullptr)), -1);
    // The free forms take a text, a needle and a start index.
    EXPECT_EQ(find("x.y", ".", 0), 1);
    EXPECT_EQ(ifind(L"x.Y", L"y", 0), 2);
    EXPECT_STREQ(s.c(), "abcABCabc") << "ifind leaves the searched text as it was";
}

TEST_F(StringTest, ReplaceTable) {
    const struct {
        const char* text;
        const char* needle;
        const char* replacement;
        // A max below 2 still replaces once: 0, 1 and -1 each give one replacement.
        int max;
        const char* expected;
        int count;
    } cases[] = {
        {"a.b.c.d.e.f", ".", "-", 0, "a-b.c.d.e.f", 1},
        {"a.b.c.d.e.f", ".", "-", 1, "a-b.c.d.e.f", 1},
        {"a.b.c.d.e.f", ".", "-", -1, "a-b.c.d.e.f", 1},
        {"a.b.c.d.e.f", ".", "-", 3, "a-b-c-d.e.f", 3},
        {"a.b.c.d.e.f", ".", "-", 100, "a-b-c-d-e-f", 5},
        {"a..b", ".", "..", 100, "a....b", 2},
        {"abc", "", "X", 3, "XXXabc", 3}, // an empty needle inserts at the front
        {"abc", "", "X", -1, "Xabc", 1},
        {"a-b-c", "-", nullptr, 100, "abc", 2},
        {"abc", "zz", "y", 100, "abc", 0},
        {"abc", nullptr, "y", 100, "abc", 0},
    };
    // Search resumes after the inserted text, so "a..b" with "." to ".." makes 2 replacements and
    // ends. An empty needle matches at the front each time, giving "XXXabc"; a null replacement
    // deletes each match.
    for (const auto& c : cases) {
        kavoStr narrow(c.text);
        EXPECT_EQ(narrow.replace(c.needle, c.replacement, c.max), c.count) << c.text << " max " << c.max;
        EXPECT_STREQ(narrow.c(), c.expected) << c.text << " max " << c.max;

        kavoStr wide(c.text);
        const kavoStr needle(c.needle), replacement(c.replacement);
        EXPECT_EQ(
            wide.replace(c.needle ? needle.w() : nullptr, c.replacement ? replacement.w() : nullptr, c.max),
            c.count);
        EXPECT_STREQ(wide.c(), c.expected) << c.text << " max " << c.max << " wide";
    }
}

TEST_F(StringTest, IreplaceAndReplaces) {
    kavoStr s("Foo fOO xfoo");
    // Case is ignored, so "Foo", "fOO" and the "foo" inside "xfoo" all match.
    EXPECT_EQ(s.ireplace("foo", "bar", 10), 3);
    EXPECT_STREQ(s.c(), "bar bar xbar");
    kavoStr w(L"Ab-aB");
    EXPECT_EQ(w.ireplace(L"ab", L"X", 1), 1);
    EXPECT_STREQ(w.c(), "X-aB");

    kavoStr path("a/b:c/d:e");
    // Each character of the set is a separate needle with the same max, so max 1 replaces the
    // first '/' and the first ':'.
    EXPECT_EQ(path.replaces("/:", "_", 1), 2) << "at most one per character of the set";
    EXPECT_STREQ(path.c(), "a_b_c/d:e");
    // An empty replacement deletes the remaining '/' and ':'.
    EXPECT_EQ(path.replaces(L"/:", L"", 10), 2);
    EXPECT_STREQ(path.c(), "a_b_cde");
    // An empty set has no needles, so nothing is replaced.
    EXPECT_EQ(path.replaces("", "x", 10), 0);
}

// --- Letter case, trimming, classes, numbers -------------------------------------------------------

TEST_F(StringTest, UpperChangesOnlyAsciiLettersInEveryValidForm) {
    kavoStr narrow("abc\xC3\xA9z");
    // Only ASCII letters change; the two bytes of é are kept as they are.
    EXPECT_STREQ(narrow.upper().c(), "ABC\xC3\xA9Z");
    kavoStr both("ab\xC3\xA9");
    both.w();
    // With narrow and wide both valid, both are changed and both stay valid.
    both.upper();
    EXPECT_STREQ(both.c(), "AB\xC3\xA9");
    EXPECT_STREQ(both.w(), L"AB\u00E9");
    kavoStr sys = fromSystem((std::string("mixed Case ") + kClef8).c_str());
    // From the system form alone, upper leaves only the wide form: 11 ASCII characters plus the
    // clef as one element give len 12.
    sys.upper();
    EXPECT_EQ(sys.len(), 12) << "the wide form is now the only one";
    EXPECT_EQ(std::string(sys.c()), std::string("MIXED CASE ") + kClef8);
}

TEST_F(StringTest, TrimTable) {
    const struct {
        const char* text;
        const char* op;
        const char* arg;
        const char* expected;
    } cases[] = {
        {"  ab  ", "ltrim", " ", "ab  "},     {"  ab  ", "rtrim", " ", "  ab"},
        {"  ab  ", "trim", " ", "ab"},        {"    ", "ltrim", " ", ""},
        {"    ", "rtrim", " ", ""},           {"", "trim", " ", ""},
        {"xab", "ltrim", " ", "xab"},         {"abbaXab", "ltrims", "ab", "Xab"},
        {"abbaXab", "rtrims", "ab", "abbaX"}, {" \t a \t", "trims", " \t", "a"},
        {"abc", "trims", "", "abc"},
    };
    for (const auto& c : cases) {
        // Every row runs once with narrow arguments and once with wide ones.
        for (bool wide : {false, true}) {
            kavoStr s(c.text);
            const kavoStr arg(c.arg);
            const std::string op = c.op;
            if (wide) {
                // The single-character trims use only the first character of the argument; the set
                // trims remove any run of the set's characters.
                const wchar_t ch = arg.w()[0];
                if (op == "ltrim") s.ltrim(ch);
                if (op == "rtrim") s.rtrim(ch);
                if (op == "trim") s.trim(ch);
                if (op == "ltrims") s.ltrims(arg.w());
                if (op == "rtrims") s.rtrims(arg.w());
                if (op == "trims") s.trims(arg.w());
            } else {
                const char ch = c.arg[0];
                if (op == "ltrim") s.ltrim(ch);
                if (op == "rtrim") s.rtrim(ch);
                if (op == "trim") s.trim(ch);
                if (op == "ltrims") s.ltrims(c.arg);
                if (op == "rtrims") s.rtrims(c.arg);
                if (op == "trims") s.trims(c.arg);
            }
            EXPECT_STREQ(s.c(), c.expected) << op << " '" << c.text << "'" << (wide ? " wide" : "");
            // `len()` must follow the shorter text, so it is checked against the expected length.
            EXPECT_EQ(s.len(), int(std::strlen(c.expected)));
        }
    }
}

TEST_F(StringTest, CharacterClasses) {
    const struct {
        const char* text;
        bool numeric, alnum, alnumLetterFirst;
    } cases[] = {
        {"", true, true, true},         {"-1.5", true, true, false},  {"12a", false, true, false},
        {"a_b-c.d", false, true, true}, {"a b", false, false, false}, {"\xC3\xA9", false, false, false},
    };
    // The empty text passes every class. '-', '_' and '.' count as alphanumeric, and
    // isAlphanumeric(true) also needs a letter first, so "-1.5" and "12a" fail it; the é bytes
    // fail all three.
    for (const auto& c : cases) {
        const kavoStr s(c.text);
        EXPECT_EQ(s.isNumeric(), c.numeric) << c.text;
        EXPECT_EQ(s.isAlphanumeric(false), c.alnum) << c.text;
        EXPECT_EQ(s.isAlphanumeric(true), c.alnumLetterFirst) << c.text;
    }
}

TEST_F(StringTest, NumbersFromText) {
    const struct {
        const char* text;
        int start, base;
        long long i64;
        int i32;
    } cases[] = {
        {"  42abc", 0, 10, 42, 42}, {"x-17", 1, 10, -17, -17},
        {"0x1F", 0, 0, 31, 31},     {"017", 0, 0, 15, 15},
        {"ff", 0, 16, 255, 255},    {"abc", 0, 10, 0, 0},
        {"12", 5, 10, 0, 0}, // a start beyond the text reads nothing
        {"12", -1, 10, 0, 0},       {"99999999999", 0, 10, 99999999999LL, 2147483647},
    };
    // Parsing begins start units in and skips leading spaces; base 0 reads the prefix, so "0x1F"
    // is 31 and "017" octal is 15. toI limits 99999999999 to the int maximum.
    for (const auto& c : cases) {
        const kavoStr s(c.text);
        EXPECT_EQ(s.toI64(c.start, c.base), c.i64) << c.text;
        EXPECT_EQ(s.toI(c.start, c.base), c.i32) << c.text;
    }
    // 2^32 does not fit, so toU gives the largest unsigned value.
    EXPECT_EQ(kavoStr("4294967296").toU(), 4294967295u);
    EXPECT_EQ(kavoStr("18446744073709551615").toU64(), 18446744073709551615ULL);
    EXPECT_DOUBLE_EQ(kavoStr(" 1.5e3x").toF(), 1500.0);
    // toF(2) starts after "v=".
    EXPECT_DOUBLE_EQ(kavoStr("v=0.25").toF(2), 0.25);
    EXPECT_DOUBLE_EQ(kavoStr("none").toF(), 0.0);
}

// --- Formatting --------------------------------------------------------------------------------

TEST_F(StringTest, FormatNarrowAndWide) {
    kavoStr s;
    // format returns the result length: "7-x-1.50" is 8 characters.
    EXPECT_EQ(s.format("%d-%s-%.2f", 7, "x", 1.5), 8);
    EXPECT_STREQ(s.c(), "7-x-1.50");
    // é, ':' and '3' are 3 wide characters.
    EXPECT_EQ(s.format(L"%ls:%d", L"\u00E9", 3), 3);
    EXPECT_EQ(s.len(), 3) << "the wide result is the only valid form";
    // In UTF-8 é takes two bytes, so the narrow result has 4 bytes.
    EXPECT_STREQ(s.c(), "\xC3\xA9:3");
    const kavoStr pattern(L"%d+%d");
    // A kavoStr can be the pattern as well.
    EXPECT_EQ(s.format(pattern, 1, 2), 3);
    EXPECT_STREQ(s.c(), "1+2");
}

TEST_F(StringTest, FormatKeepsLongResultsWhole) {
    // Results beyond the first buffer, and exactly at its edges.
    for (int size : {1022, 1023, 1024, 5000}) {
        const std::string text(std::size_t(size), 'q');
        kavoStr s;
        EXPECT_EQ(s.format("%s", text.c_str()), size);
        EXPECT_EQ(std::string(s.c()), text);
        const std::wstring wide(std::size_t(size), L'q');
        EXPECT_EQ(s.format(L"%ls", wide.c_str()), size);
        EXPECT_EQ(std::wstring(s.w()), wide);
        // A field width of 5000 pads "1" to 5000 characters, another result past the first buffer.
        EXPECT_EQ(s.format(L"%5000d", 1), 5000);
    }
}

TEST_F(StringTest, FormatStopsOnEncodingErrorsAndOversizedWideResults) {
    // In the "C" locale the C library cannot convert non-ASCII arguments between narrow and wide
    // text. The result must be a reported failure, not an endless loop or a partial text.
    kavoStr s("previous");
    // A non-ASCII narrow argument to a wide format cannot be converted here; format returns -1 and
    // leaves empty text, not "previous".
    EXPECT_EQ(s.format(L"%s", "caf\xC3\xA9"), -1);
    EXPECT_STREQ(s.c(), "");
    s = "previous";
    EXPECT_EQ(s.format("%ls", L"caf\u00E9"), -1);
    EXPECT_STREQ(s.c(), "");
    s = "previous";
    // A width of 1 << 21 = 2097152 exceeds the limit on wide results, so format fails and the
    // string is empty.
    EXPECT_EQ(s.format(L"%*d", 1 << 21, 1), -1) << "wide results are capped";
    EXPECT_TRUE(s.isEmpty());
}

// --- Free conversion functions --------------------------------------------------------------

TEST_F(StringTest, FreeConversionsCountUnitsAndStayBounded) {
    const std::wstring wide = std::wstring(L"a") + kClefW + L"b";
    char narrow[kavoStrPieceBytes + 8] = {};
    // The count is in UTF-16 units: 3 units cover "a" and both halves of the clef, so 1 + 4 = 5
    // bytes are written.
    EXPECT_EQ(w2c(wide.c_str(), narrow, 3), 5u) << "three UTF-16 units: a and the clef";
    EXPECT_EQ(std::string(narrow, 5), std::string("a") + kClef8);
    // With 2 units the clef is cut after one half, which becomes the three-byte U+FFFD: 1 + 3 = 4
    // bytes.
    EXPECT_EQ(w2c(wide.c_str(), narrow, 2), 4u) << "half a surrogate pair reads as U+FFFD";
    EXPECT_EQ(std::string(narrow, 4), "a\xEF\xBF\xBD");

    wchar_t back[8] = {};
    // back gets two wide elements, "a" and the clef; the 8 returned matches two 4-byte elements.
    EXPECT_EQ(c2w((std::string("a") + kClef8).c_str(), back, 3), 8u) << "bytes, not characters";
    EXPECT_EQ(std::wstring(back, 2), std::wstring(L"a") + kClefW);

    const std::string longText(3000, 'z');
    const kavoStr s(longText.c_str());
    // Each call converts at most one piece of kavoStrPieceBytes, from the given unit on: a full
    // piece from 0, the last 10 of 3000 from 2990, and nothing from beyond the end.
    EXPECT_EQ(CF2c(s.CF(), narrow, kOsStringEncodingUTF8, 0), kavoStrPieceBytes);
    EXPECT_EQ(CF2c(s.CF(), narrow, kOsStringEncodingUTF8, 2990), 10u);
    EXPECT_EQ(CF2c(s.CF(), narrow, kOsStringEncodingUTF8, 5000), 0u);
    wchar_t wbuffer[kavoStrPieceBytes / 4 + 8];
    // With 4 bytes per UTF-32 element, a wide piece holds a quarter as many elements.
    EXPECT_EQ(CF2w(s.CF(), wbuffer, kOsStringEncodingUTF32LE, 0), kavoStrPieceBytes / 4);

    // The clef is 4 bytes in both UTF-8 and UTF-32LE and 2 units in the system form.
    EXPECT_EQ(_bytesW(kClefW, kOsStringEncodingUTF8), 4u);
    EXPECT_EQ(_bytesW(kClefW, kOsStringEncodingUTF32LE), 4u);
    EXPECT_EQ(_bytesCF(kavoStr(kClefW).CF(), kOsStringEncodingUTF8), 4u);
    EXPECT_EQ(_charsCF(kavoStr(kClefW).CF()), 2u);
    EXPECT_EQ(_charsW(nullptr), 0u);

    // Each conversion takes the old handle, releases it and returns the new one, so the chain
    // needs one release at most.
    OsStringRef handle = c2CF("one", kOsStringEncodingUTF8, nullptr);
    handle = w2CF(L"three", handle); // releases the first: LeakSanitizer checks
    EXPECT_EQ(osStringLength(handle), 5u);
    // A null source still releases the old handle and returns null.
    handle = c2CF(nullptr, kOsStringEncodingUTF8, handle);
    EXPECT_EQ(handle, nullptr);
}

} // namespace
