#pragma once

// One local date and time, its conversions to and from microseconds since the epoch, its text
// forms, and a millisecond time-out. Local means the process's time-zone rules (TZ).

class kavoStr;

class kavoTime {
public:
    int year = 0;                         // full year, e.g. 2024
    int month = 0;                        // 1 to 12
    int day = 0;                          // 1 to 31
    int weekday = 0;                      // 0 = Sunday; set only by conversions from microseconds
    int hour = 0;                         // 0 to 23
    int minute = 0;                       // 0 to 59
    int second = 0;                       // 0 to 59
    int millisecond = 0;                  // 0 to 999
    unsigned long long timeoutStart = 0;  // milliseconds since the epoch
    unsigned long long timeoutLength = 0; // milliseconds

    // Zero, or a copy of the date and time of other when it is given.
    explicit kavoTime(kavoTime* other = nullptr);
    kavoTime(kavoTime const& other);
    kavoTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
    virtual ~kavoTime() = default;

    // Assignment and equality cover the date and time, never the weekday or the time-out.
    virtual kavoTime& operator=(kavoTime const& other);
    virtual bool operator==(kavoTime const& other) const;
    virtual bool operator!=(kavoTime const& other) const;
    // Orderings go by toMicrosec(), so they work to the second.
    virtual bool operator<(kavoTime const& other) const;
    virtual bool operator<=(kavoTime const& other) const;
    virtual bool operator>(kavoTime const& other) const;
    virtual bool operator>=(kavoTime const& other) const;

    virtual void init();
    virtual void initDate();
    virtual void initTime();
    virtual kavoTime& copy(kavoTime const& other);

    // Sets the system clock to this time; false without the privilege to do so.
    virtual bool setCurrentTime() const;
    virtual bool getCurrentTime();
    virtual bool getCurrentDate();

    virtual bool fromMicrosec(unsigned long long microseconds);
    virtual bool fromMillisec(unsigned long long milliseconds);
    virtual unsigned long long toMicrosec() const;
    virtual unsigned long long toMillisec() const;

    virtual bool getMonthName(kavoStr* out, unsigned int limit, bool upper) const;
    // Appends "yyyy<d>mm<d>dd" when dateSep is not 0, then "hh<t>mm<t>ss" when timeSep is not 0,
    // each after a blank when out is not empty by then. Returns out.
    virtual kavoStr* toString(kavoStr* out, char dateSep, char timeSep);

    // Starts a time-out of the given length from now; returns its start in milliseconds.
    virtual unsigned long long setTimeout(unsigned long long milliseconds);
    virtual bool inTimeout();

    virtual bool lt(kavoTime const& other, bool orEqual) const;
    virtual bool gt(kavoTime const& other, bool orEqual) const;

    // Local calendar fields to microseconds since the epoch; milliseconds and weekday are ignored.
    // A time before the epoch, or one the system cannot convert, gives 0.
    static unsigned long long time2microsec(kavoTime const& time);
    // Fills target with the local date and time; false, target untouched, when the system
    // cannot convert the value.
    static bool microsec2time(unsigned long long microseconds, kavoTime* target);
    static unsigned long long getCurrentTimeAsMicrosec();
    static bool setCurrentTimeAsMicrosec(unsigned long long microseconds);
    static bool getCurrentTime(kavoTime* target);
    static bool getCurrentDate(kavoTime* target);

    // out becomes the English name of month m (13 is January again), cut to limit characters
    // when limit is not 0, upper-cased on request. false, out unchanged, for m below 1.
    static bool getMonthName(kavoStr* out, int month, unsigned int limit, bool upper);
    // out becomes the half-day word; an afternoon hour of 13 to 23 becomes 1 to 11. Returns true
    // from noon on.
    static bool get12H(kavoStr* out, int* hour);
};

// A version packed as four bytes (major in the top byte, then minor, patch, build) as text, e.g.
// 0x01040700 gives "1.4.7", or "1.47" without dots after the second part. Trailing zero parts
// are left out down to minParts parts. The result lives in one static buffer that the next call
// overwrites.
char const* kavoVersionString(unsigned int version, int minParts, bool dots);

// Stores each byte of the version through its pointer when that is not null; returns the build
// byte when its pointer is given, else the whole version.
unsigned int kavoVersionSplit(unsigned int version, int* major, int* minor, int* patch, int* build);
