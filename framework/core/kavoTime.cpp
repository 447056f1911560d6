/*
 * Converts between local calendar fields and microseconds since the epoch through mktime and
 * localtime_r, builds text forms, and keeps a millisecond time-out on the real-time clock. The
 * orderings convert both sides with time2microsec, so they compare whole seconds and share its 0
 * for unconvertible times. Two free functions unpack a version held as four bytes.
 */
#include "framework/core/kavoTime.h"

#include "framework/core/kavoStr.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned long long kMicrosPerSecond = 1000000ULL;

char const* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The half-day words as escapes, so that neither the source encoding nor the locale matters.
wchar_t const kBeforeNoon[] = L"\uC624\uC804";
wchar_t const kAfterNoon[] = L"\uC624\uD6C4";

unsigned long long currentMillisec() {
    // Truncates, so 1999 microseconds count as 1 millisecond.
    return kavoTime::getCurrentTimeAsMicrosec() / 1000ULL;
}

// year - 1900 and month - 1 as tm fields; false when they do not fit an int.
bool calendarFields(kavoTime const& time, std::tm* out) {
    // Widened first so that subtracting cannot overflow an int. For example, year INT_MIN gives
    // INT_MIN - 1900, which fails the check below. Subtraction can never pass INT_MAX.
    long long const year = static_cast<long long>(time.year) - 1900;
    long long const month = static_cast<long long>(time.month) - 1;
    if (year < INT_MIN || month < INT_MIN) return false;
    *out = {};
    out->tm_year = static_cast<int>(year);
    out->tm_mon = static_cast<int>(month);
    // mktime normalises fields out of range: month 13 arrives as tm_mon 12 and becomes January of
    // the next year.
    out->tm_mday = time.day;
    out->tm_hour = time.hour;
    out->tm_min = time.minute;
    out->tm_sec = time.second;
    out->tm_isdst = -1; // let the zone's rules decide whether daylight saving applies
    return true;
}

} // namespace

kavoTime::kavoTime(kavoTime* other) {
    // A null other keeps the zero defaults.
    if (other) copy(*other);
}

kavoTime::kavoTime(kavoTime const& other) {
    copy(other);
}

kavoTime::kavoTime(int y, int mo, int d, int h, int mi, int s, int ms)
    : year(y), month(mo), day(d), hour(h), minute(mi), second(s), millisecond(ms) {}

kavoTime& kavoTime::operator=(kavoTime const& other) {
    return copy(other);
}

bool kavoTime::operator==(kavoTime const& other) const {
    // Equality compares milliseconds but the orderings do not. So 10:00:00.500 and 10:00:00.000
    // are unequal, yet neither is less than the other, and <= holds both ways.
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second && millisecond == other.millisecond;
}

bool kavoTime::operator!=(kavoTime const& other) const {
    return !(*this == other);
}
bool kavoTime::operator<(kavoTime const& other) const {
    return lt(other, false);
}
bool kavoTime::operator<=(kavoTime const& other) const {
    return lt(other, true);
}
bool kavoTime::operator>(kavoTime const& other) const {
    return gt(other, false);
}
bool kavoTime::operator>=(kavoTime const& other) const {
    return gt(other, true);
}

void kavoTime::init() {
    initDate();
    initTime();
    timeoutStart = 0;
}

void kavoTime::initDate() {
    year = 0;
    month = 0;
    day = 0;
    weekday = 0;
}

void kavoTime::initTime() {
    hour = 0;
    minute = 0;
    second = 0;
    millisecond = 0;
}

kavoTime& kavoTime::copy(kavoTime const& other) {
    year = other.year;
    month = other.month;
    day = other.day;
    weekday = other.weekday;
    hour = other.hour;
    minute = other.minute;
    second = other.second;
    millisecond = other.millisecond;
    return *this;
}

bool kavoTime::setCurrentTime() const {
    // toMicrosec drops the milliseconds and gives 0 for a time it cannot convert;
    // setCurrentTimeAsMicrosec refuses 0.
    return setCurrentTimeAsMicrosec(toMicrosec());
}
bool kavoTime::getCurrentTime() {
    return getCurrentTime(this);
}
bool kavoTime::getCurrentDate() {
    return getCurrentDate(this);
}

bool kavoTime::fromMicrosec(unsigned long long microseconds) {
    return microsec2time(microseconds, this);
}

bool kavoTime::fromMillisec(unsigned long long milliseconds) {
    // Beyond this the product would wrap round to a small, wrong time.
    if (milliseconds > ULLONG_MAX / 1000ULL) return false;
    return fromMicrosec(milliseconds * 1000ULL);
}

unsigned long long kavoTime::toMicrosec() const {
    return time2microsec(*this);
}
unsigned long long kavoTime::toMillisec() const {
    // time2microsec returns whole seconds, so this is always a multiple of 1000, except when it
    // has saturated.
    return toMicrosec() / 1000ULL;
}

bool kavoTime::getMonthName(kavoStr* out, unsigned int limit, bool upper) const {
    return getMonthName(out, month, limit, upper);
}

kavoStr* kavoTime::toString(kavoStr* out, char dateSep, char timeSep) {
    char text[64];
    if (dateSep) {
        // Fields are printed as stored, without range checks; %04d pads, so year 987 gives "0987".
        std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", year, dateSep, month, dateSep, day);
        if (out->len() != 0) out->cat(' ');
        out->cat(text);
    }
    if (timeSep) {
        std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", hour, timeSep, minute, timeSep, second);
        if (out->len() != 0) out->cat(' ');
        out->cat(text);
    }
    return out;
}

unsigned long long kavoTime::setTimeout(unsigned long long milliseconds) {
    timeoutLength = milliseconds;
    // Read from the real-time clock, so a change of the system clock also moves the time-out's
    // end.
    timeoutStart = currentMillisec();
    return timeoutStart;
}

bool kavoTime::inTimeout() {
    // For example, start 1000 with length ULLONG_MAX wraps the sum to 999, which is below start.
    unsigned long long end = timeoutStart + timeoutLength;
    if (end < timeoutStart) end = ULLONG_MAX; // a length too long to count is never over
    // A length of 0 makes end equal start, so the time-out is over at once.
    return currentMillisec() < end;
}

bool kavoTime::lt(kavoTime const& other, bool orEqual) const {
    unsigned long long const mine = toMicrosec();
    unsigned long long const theirs = other.toMicrosec();
    return mine < theirs || (orEqual && mine == theirs);
}

bool kavoTime::gt(kavoTime const& other, bool orEqual) const {
    unsigned long long const mine = toMicrosec();
    unsigned long long const theirs = other.toMicrosec();
    return mine > theirs || (orEqual && mine == theirs);
}

unsigned long long kavoTime::time2microsec(kavoTime const& time) {
    std::tm fields;
    if (!calendarFields(time, &fields)) return 0;
    std::time_t const seconds = std::mktime(&fields);
    // mktime returns -1 on failure; this test also maps the epoch itself and anything earlier to
    // 0.
    if (seconds <= 0) return 0;
    unsigned long long const s = static_cast<unsigned long long>(seconds);
    // Saturates instead of wrapping to a small value.
    if (s > ULLONG_MAX / kMicrosPerSecond) return ULLONG_MAX;
    return s * kMicrosPerSecond;
}

bool kavoTime::microsec2time(unsigned long long microseconds, kavoTime* target) {
    std::time_t const seconds = static_cast<std::time_t>(microseconds / kMicrosPerSecond);
    std::tm fields;
    // localtime_r need not reread TZ; mktime does, and both directions must use the same rules.
    tzset();
    // localtime_r fills fields from the zone's rules, or fails with a null return, before target
    // is touched.
    if (!localtime_r(&seconds, &fields)) return false;
    target->year = fields.tm_year + 1900;
    target->month = fields.tm_mon + 1;
    target->day = fields.tm_mday;
    target->weekday = fields.tm_wday;
    target->hour = fields.tm_hour;
    target->minute = fields.tm_min;
    target->second = fields.tm_sec;
    // The sub-second part, e.g. 1234567 microseconds gives 1234 milliseconds, so 234.
    target->millisecond = static_cast<int>((microseconds / 1000ULL) % 1000ULL);
    return true;
}

unsigned long long kavoTime::getCurrentTimeAsMicrosec() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned long long>(now.tv_sec) * kMicrosPerSecond +
           static_cast<unsigned long long>(now.tv_nsec) / 1000ULL;
}

bool kavoTime::setCurrentTimeAsMicrosec(unsigned long long microseconds) {
    // 0 is the value time2microsec gives on failure, so it is never set as a time.
    if (microseconds == 0) return false;
    timespec when{};
    when.tv_sec = static_cast<std::time_t>(microseconds / kMicrosPerSecond);
    // For example, 1500000 gives tv_sec 1 and tv_nsec 500000000.
    when.tv_nsec = static_cast<long>((microseconds % kMicrosPerSecond) * 1000ULL);
    return clock_settime(CLOCK_REALTIME, &when) == 0;
}

bool kavoTime::getCurrentTime(kavoTime* target) {
    return microsec2time(getCurrentTimeAsMicrosec(), target);
}

bool kavoTime::getCurrentDate(kavoTime* target) {
    if (!getCurrentTime(target)) return false;
    // Clears hour to millisecond; the date and weekday from the conversion stay.
    target->initTime();
    return true;
}

bool kavoTime::getMonthName(kavoStr* out, int m, unsigned int limit, bool upper) {
    if (m < 1) return false;
    // The remainder wraps larger months: 13 gives January and 24 gives December.
    char const* const name = kMonthNames[(m - 1) % 12];
    unsigned int const length = static_cast<unsigned int>(std::strlen(name));
    // Limit 3 on "January" gives "Jan"; a limit of 0, or one at least as long as the name, keeps
    // it whole.
    out->c(name, static_cast<int>(limit != 0 && limit < length ? limit : length));
    if (upper) out->upper();
    return true;
}

bool kavoTime::get12H(kavoStr* out, int* hour) {
    bool const afternoon = *hour >= 12;
    *out = afternoon ? kAfterNoon : kBeforeNoon;
    // Hour 12 stays 12 and hour 0 stays 0; only 13 to 23 change.
    if (*hour >= 13 && *hour <= 23) *hour -= 12;
    return afternoon;
}

char const* kavoVersionString(unsigned int version, int minParts, bool dots) {
    // "255.255.255.255" and its NUL fill it exactly.
    static char text[16];
    unsigned int const parts[4] = {version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                                   version & 0xFF};
    // The major byte never counts here, so 0x01000000 gives 0 significant parts and minParts alone
    // decides. 0x01040700 has parts 1, 4, 7, 0 and gives 3.
    int const significant = parts[3] ? 4 : parts[2] ? 3 : parts[1] ? 2 : 0;
    int const required = significant > minParts ? significant : minParts;

    int used = 0;
    text[0] = '\0';
    for (int i = 0; i < 4; ++i) {
        // Stops at the first zero part at or past the required count. With minParts 2, 0x01000000
        // gives "1.0".
        if (parts[i] == 0 && i >= required) break;
        // A dot always precedes the second part; later parts get one only when dots is set, so 1,
        // 4, 7 without dots gives "1.47".
        char const* const separator = i == 1 || (i > 1 && dots) ? "." : "";
        used += std::snprintf(text + used, sizeof text - static_cast<unsigned>(used), "%s%u", separator,
                              parts[i]);
    }
    return text;
}

unsigned int kavoVersionSplit(unsigned int version, int* major, int* minor, int* patch, int* build) {
    if (major) *major = static_cast<int>(version >> 24);
    if (minor) *minor = static_cast<int>((version >> 16) & 0xFF);
    if (patch) *patch = static_cast<int>((version >> 8) & 0xFF);
    if (build) {
        *build = static_cast<int>(version & 0xFF);
        // Only the build byte, not the whole version.
        return version & 0xFF;
    }
    return version;
}
