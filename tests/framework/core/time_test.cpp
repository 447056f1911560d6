/*
 * Tests the time and version helpers: packing and splitting of byte-wise version numbers, text
 * forms of a kavoTime, month names and the twelve-hour form, comparison, timeouts and conversion
 * between epoch counts and the local calendar. Conversions depend on the process's TZ, so those
 * tests run in a fixture that pins a rule string per case and restores the old value afterwards.
 * Each table case is traced so a failing row names itself.
 */
#include "framework/core/kavoStr.h"
#include "framework/core/kavoTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Wide-text markers that get12H is expected to write for hours before and after noon.
wchar_t const kBeforeNoon[] = L"\uC624\uC804";
wchar_t const kAfterNoon[] = L"\uC624\uD6C4";

TEST(KavoVersionString, FormatsPackedVersions) {
    struct Case {
        unsigned int version;
        int minParts;
        bool dots;
        char const* expected;
    };
    // Parts are the four bytes from the highest down. Trailing zero parts are dropped unless
    // minParts asks for them, so 0x01000000 gives "1", or "1.0" with two. Without dots only the
    // first separator stays: 0x01040700 gives "1.47".
    Case const cases[] = {
        {0x01040700, 0, true, "1.4.7"},
        {0x01040700, 0, false, "1.47"},
        {0x01040700, 4, true, "1.4.7.0"},
        {0x01000000, 0, true, "1"},
        {0x01000000, 2, true, "1.0"},
        {0, 0, true, ""},
        {0x00040000, 0, true, "0.4"},
        {0x01000005, 0, true, "1.0.0.5"},
        {0xFFFFFFFF, 0, true, "255.255.255.255"},
        {0xFFFFFFFF, 0, false, "255.255255255"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.version << " min " << c.minParts << " dots " << c.dots);
        EXPECT_STREQ(kavoVersionString(c.version, c.minParts, c.dots), c.expected);
    }
}

TEST(KavoVersionSplit, GivesEachByteAndTheBuildWhenAsked) {
    int major = -1, minor = -1, patch = -1, build = -1;
    // With a build pointer, the call returns the build byte, 4 here.
    EXPECT_EQ(kavoVersionSplit(0x01020304, &major, &minor, &patch, &build), 4u);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(patch, 3);
    EXPECT_EQ(build, 4);
    // Without a build pointer it returns the whole packed value instead.
    EXPECT_EQ(kavoVersionSplit(0x01020304, &major, nullptr, nullptr, nullptr), 0x01020304u);
}

TEST(KavoTime, ToStringAppendsDateAndTime) {
    struct Case {
        char const* before;
        char dateSep;
        char timeSep;
        char const* expected;
    };
    // A zero separator leaves that half out, and a non-empty prefix is followed by one space. The
    // 500 milliseconds never show.
    Case const cases[] = {
        {"", '/', ':', "2024/03/05 14:07:09"},
        {"[log]", '/', ':', "[log] 2024/03/05 14:07:09"},
        {"", 0, ':', "14:07:09"},
        {"", '-', 0, "2024-03-05"},
        {"x", 0, 0, "x"},
    };
    kavoTime time(2024, 3, 5, 14, 7, 9, 500);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        kavoStr out(c.before);
        EXPECT_EQ(time.toString(&out, c.dateSep, c.timeSep), &out);
        EXPECT_STREQ(out.c(), c.expected);
    }
}

TEST(KavoTime, MonthNames) {
    struct Case {
        int month;
        unsigned int limit;
        bool upper;
        bool ok;
        char const* expected;
    };
    // Month 13 gives January, a limit of 0 or one longer than the name keeps it whole, and month 0
    // or below returns false with the text unchanged.
    Case const cases[] = {
        {2, 3, true, true, "FEB"},         {13, 0, false, true, "January"},
        {12, 0, false, true, "December"},  {9, 20, false, true, "September"},
        {0, 0, false, false, "unchanged"}, {-5, 3, true, false, "unchanged"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.month);
        kavoStr out("unchanged");
        EXPECT_EQ(kavoTime::getMonthName(&out, c.month, c.limit, c.upper), c.ok);
        EXPECT_STREQ(out.c(), c.expected);
    }

    kavoStr out;
    EXPECT_TRUE(kavoTime(2024, 11, 1, 0, 0, 0, 0).getMonthName(&out, 3, false));
    EXPECT_STREQ(out.c(), "Nov");
}

TEST(KavoTime, TwelveHourForm) {
    struct Case {
        int hour;
        int expectedHour;
        bool afternoon;
    };
    // Hour 0 stays 0 rather than 12, and 12 stays 12 but counts as afternoon.
    Case const cases[] = {{0, 0, false}, {11, 11, false}, {12, 12, true}, {13, 1, true}, {23, 11, true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.hour);
        kavoStr out;
        int hour = c.hour;
        EXPECT_EQ(kavoTime::get12H(&out, &hour), c.afternoon);
        EXPECT_EQ(hour, c.expectedHour);
        EXPECT_EQ(std::wstring(out.w()), c.afternoon ? kAfterNoon : kBeforeNoon);
    }
}

TEST(KavoTime, MillisecondsCountForEqualityButNotForOrder) {
    kavoTime const early(2024, 3, 5, 14, 7, 9, 100);
    kavoTime const late(2024, 3, 5, 14, 7, 9, 900);
    EXPECT_FALSE(early == late);
    EXPECT_TRUE(early != late);
    // Order compares only down to the second, so 100 and 900 milliseconds are neither less than
    // the other, while equality still tells them apart.
    EXPECT_FALSE(early < late);
    EXPECT_FALSE(late < early);
    EXPECT_TRUE(early <= late);
    EXPECT_TRUE(late >= early);
    EXPECT_TRUE(early < kavoTime(2024, 3, 5, 14, 7, 10, 0));
}

TEST(KavoTime, TimeOut) {
    kavoTime time;
    // A zero timeout is already over, and one of 60000 is still running right after it is set.
    time.setTimeout(0);
    EXPECT_FALSE(time.inTimeout());
    time.setTimeout(60000);
    EXPECT_TRUE(time.inTimeout());
}

// Pins TZ to a rule string for one test and puts the process's own back afterwards.
class KavoTimeZone : public testing::Test {
protected:
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void pin(char const* rule) {
        setenv("TZ", rule, 1);
        tzset();
    }

private:
    // Captured when the fixture is built, before any pin() can change TZ.
    std::optional<std::string> saved =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(KavoTimeZone, WholeSecondsRoundTripWithTheLocalCalendar) {
    char const* const utc = "UTC0";
    char const* const central = "CET-1CEST,M3.5.0,M10.5.0/3";
    struct Case {
        char const* what;
        char const* zone;
        unsigned long long seconds;
        int year, month, day, weekday, hour, minute, second;
    };
    // 1711843200 is midnight UTC on 31 March, 01:00 in CET. Two hours later summer time has begun,
    // so 02:00 UTC reads 04:00. In October, 23:00 UTC reads 01:00 CEST, and three hours later
    // 02:00 UTC reads 03:00 CET. Weekday 0 is Sunday.
    Case const cases[] = {
        {"utc", utc, 1711843200, 2024, 3, 31, 0, 0, 0, 0},
        {"utc leap day", utc, 1709210096, 2024, 2, 29, 4, 12, 34, 56},
        {"hour before spring change", central, 1711843200, 2024, 3, 31, 0, 1, 0, 0},
        {"hour after spring change", central, 1711850400, 2024, 3, 31, 0, 4, 0, 0},
        {"before the repeated autumn hour", central, 1729983600, 2024, 10, 27, 0, 1, 0, 0},
        {"hour after autumn change", central, 1729994400, 2024, 10, 27, 0, 3, 0, 0},
        {"winter", central, 1704067200, 2024, 1, 1, 1, 1, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        pin(c.zone);
        kavoTime time;
        // The extra 250999 microseconds keep only whole milliseconds, 250, with no rounding up.
        ASSERT_TRUE(time.fromMicrosec(c.seconds * 1000000ULL + 250999));
        EXPECT_EQ(time.year, c.year);
        EXPECT_EQ(time.month, c.month);
        EXPECT_EQ(time.day, c.day);
        EXPECT_EQ(time.weekday, c.weekday);
        EXPECT_EQ(time.hour, c.hour);
        EXPECT_EQ(time.minute, c.minute);
        EXPECT_EQ(time.second, c.second);
        EXPECT_EQ(time.millisecond, 250);
        // Going back yields whole seconds, so the millisecond part is not counted.
        EXPECT_EQ(time.toMicrosec(), c.seconds * 1000000ULL);
        EXPECT_EQ(time.toMillisec(), c.seconds * 1000ULL);

        kavoTime fromMillis;
        ASSERT_TRUE(fromMillis.fromMillisec(c.seconds * 1000ULL + 7));
        // A count in milliseconds keeps its 7 milliseconds, and equality checks them too.
        EXPECT_EQ(fromMillis, kavoTime(c.year, c.month, c.day, c.hour, c.minute, c.second, 7));
    }
}

TEST_F(KavoTimeZone, TimesBeforeTheEpochGiveZero) {
    pin("UTC0");
    // A 1960 date and a default-constructed time both give zero rather than a wrapped count.
    EXPECT_EQ(kavoTime(1960, 6, 1, 12, 0, 0, 0).toMicrosec(), 0u);
    EXPECT_EQ(kavoTime().toMicrosec(), 0u);
}

} // namespace
