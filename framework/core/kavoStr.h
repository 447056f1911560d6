// kavoStr: the one string type of the system.
//
// The callers want a text in three shapes, so one object holds up to three copies of it, each in a
// buffer of its own that knows whether it is current and how long it is:
//   narrow - UTF-8 bytes, NUL-terminated;
//   wide   - 32-bit characters (UTF-32), 0-terminated;
//   system - a handle of the platform's immutable UTF-16 string (OsStringRef), length in UTF-16 units.
// A write through one shape leaves the other copies stale; a read of a stale shape converts once
// from a current one and keeps the copy, so repeated reads cost nothing until the next write. With
// no current copy at all the text reads as empty.
//
// Conversions never use the C library's locale: hosts usually run in the "C" locale, where the
// library's multibyte functions reject everything beyond ASCII.
//
// Not thread-safe: even the const getters fill the cache. The constants below are the exception,
// since every form of them is filled when they are built.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>

#include "platform/os/osString.h"

static_assert(sizeof(wchar_t) == 4, "the wide form holds one UTF-32 character per wchar_t");

class ferolArrayString;

class kavoStr {
public:
    // A null pointer gives the empty narrow text; otherwise a copy of the pointed-to string.
    kavoStr(const kavoStr* source = nullptr);
    kavoStr(const kavoStr& source);
    kavoStr(const char* text);    // null gives the empty narrow text
    kavoStr(const wchar_t* text); // null gives the empty wide text
    kavoStr(OsStringRef handle);  // the system form only; null gives a string with no valid form
    virtual ~kavoStr();

    // --- Forms -----------------------------------------------------------------------------------
    // Clears every validity flag; frees nothing.
    virtual void dirty();

    // Getters: return the form, converting from another valid form on first use. Every caller
    // passes UTF-8 as the encoding; the forms stay UTF-8 and UTF-32 whatever it says.
    virtual const char* c(unsigned encoding = kOsStringEncodingUTF8) const;
    virtual const wchar_t* w(unsigned encoding = kOsStringEncodingUTF8) const;
    virtual const wchar_t* T(unsigned encoding = kOsStringEncodingUTF8) const;
    virtual OsStringRef CF() const; // null when no form is valid

    // Setters: the form becomes the only valid one. A negative count takes the whole text; a count
    // is in the units of the form (bytes, characters, UTF-16 units from `start`).
    virtual const char* c(const char* text, int count = -1);
    virtual const wchar_t* w(const wchar_t* text, int count = -1);
    virtual const wchar_t* T(const wchar_t* text, int count = -1);
    virtual OsStringRef CF(OsStringRef handle, int count = -1, int start = 0);

    // Make one form current and the only valid one, after an edit of its buffer.
    virtual void cupdate(unsigned encoding = kOsStringEncodingUTF8);
    virtual void wupdate(unsigned encoding = kOsStringEncodingUTF8);
    virtual void Tupdate(unsigned encoding = kOsStringEncodingUTF8);
    virtual void CFupdate();

    // UTF-8 text into the wide form, which becomes the only valid form.
    virtual const wchar_t* fromMultiBytes(const char* text, unsigned unused = 0);

    virtual void clear(); // the empty wide text
    virtual bool isEmpty() const;
    virtual bool isNumeric() const;                              // every byte a digit, '-' or '.'
    virtual bool isAlphanumeric(bool letterFirst = false) const; // letters, digits, '_', '-', '.'

    // --- Copying ---------------------------------------------------------------------------------
    // Takes the first valid form of the source, in the order system, wide, narrow; start and count
    // are in the units of that form. Copying a string onto itself does nothing.
    virtual kavoStr& cpy(const kavoStr* source, int start = 0, int count = -1);
    virtual kavoStr& cpy(const kavoStr& source, int start = 0, int count = -1);
    virtual kavoStr& operator=(const kavoStr& source);
    virtual kavoStr& operator=(const char* text);
    virtual kavoStr& operator=(const wchar_t* text);

    // Copy the narrow (wide) text from `start` into dest: at most `count` units and a terminator
    // (dest holds count + 1), or the whole rest for a negative count. Return dest.
    virtual char* copyTo(char* dest, int start = 0, int count = -1) const;
    virtual wchar_t* copyTo(wchar_t* dest, int start = 0, int count = -1) const;
    virtual char* operator>>(char* dest) const;
    virtual wchar_t* operator>>(wchar_t* dest) const;

    // --- Concatenation: a kavoStr argument appends its wide text; null and the character 0 add nothing.
    virtual kavoStr& cat(const kavoStr* text);
    virtual kavoStr& cat(const kavoStr& text);
    virtual kavoStr& cat(const char* text);
    virtual kavoStr& cat(const wchar_t* text);
    virtual kavoStr& cat(char ch);
    virtual kavoStr& cat(wchar_t ch);
    virtual kavoStr operator+(const kavoStr& text) const;
    virtual kavoStr operator+(const char* text) const;
    virtual kavoStr operator+(const wchar_t* text) const;
    virtual kavoStr operator+(char ch) const;
    virtual kavoStr operator+(wchar_t ch) const;
    virtual kavoStr& operator+=(const kavoStr& text);
    virtual kavoStr& operator+=(const char* text);
    virtual kavoStr& operator+=(const wchar_t* text);
    virtual kavoStr& operator+=(char ch);
    virtual kavoStr& operator+=(wchar_t ch);

    // --- Lengths ---------------------------------------------------------------------------------
    // Length of the first valid form in the order narrow (bytes), wide (characters), system
    // (UTF-16 units); 0 with no valid form.
    virtual int len() const;
    virtual int clen() const; // bytes of the narrow form
    virtual int wlen() const; // characters of the wide form
    virtual int Tlen() const;
    // The stored lengths as they stand, without conversion.
    virtual unsigned getLenC() const;
    virtual unsigned getLenW() const;
    virtual unsigned getLenT() const;

    // --- Comparison ------------------------------------------------------------------------------
    // Natural order: where both texts hold a digit, the numbers starting there are compared by value
    // first ("a9" < "a10"; at equal value "012" < "12"). A count of 0 means the longer of the two
    // lengths; a null text gives 1 (this string is the greater). A kavoStr compares its wide form.
    virtual int cmp(const kavoStr* text, long long count = 0) const;
    virtual int cmp(const kavoStr& text, long long count = 0) const;
    virtual int cmp(const char* text, long long count = 0) const;
    virtual int cmp(const wchar_t* text, long long count = 0) const;
    // ASCII letter case ignored, no numeric runs: narrow text folds to lower case, wide text and
    // kavoStr to upper case; the result is the difference of the first folded units that differ.
    virtual int icmp(const kavoStr* text, long long count = 0) const;
    virtual int icmp(const kavoStr& text, long long count = 0) const;
    virtual int icmp(const char* text, long long count = 0) const;
    virtual int icmp(const wchar_t* text, long long count = 0) const;
    // Natural order over the prefix's length; an empty prefix matches only the empty text.
    virtual bool startWith(const kavoStr* prefix) const;
    virtual bool startWith(const kavoStr& prefix) const;
    virtual bool startWith(const char* prefix) const;
    virtual bool startWith(const wchar_t* prefix) const;
    virtual bool operator==(const kavoStr& text) const;
    virtual bool operator==(const char* text) const;
    virtual bool operator==(const wchar_t* text) const;
    virtual bool operator!=(const kavoStr& text) const;
    virtual bool operator!=(const char* text) const;
    virtual bool operator!=(const wchar_t* text) const;
    virtual bool operator<(const kavoStr& text) const;
    virtual bool operator<(const char* text) const;
    virtual bool operator<(const wchar_t* text) const;
    virtual bool operator>(const kavoStr& text) const;
    virtual bool operator>(const char* text) const;
    virtual bool operator>(const wchar_t* text) const;
    virtual bool operator<=(const kavoStr& text) const;
    virtual bool operator<=(const char* text) const;
    virtual bool operator<=(const wchar_t* text) const;
    virtual bool operator>=(const kavoStr& text) const;
    virtual bool operator>=(const char* text) const;
    virtual bool operator>=(const wchar_t* text) const;

    // --- Search: index of the first match at or after `start`, or -1 (also for a start outside
    // 0..length). An empty needle matches at `start`. `ifind` ignores ASCII letter case.
    virtual int find(const kavoStr* needle, int start = 0) const;
    virtual int find(const kavoStr& needle, int start = 0) const;
    virtual int find(const char* needle, int start = 0) const;
    virtual int find(const wchar_t* needle, int start = 0) const;
    virtual int ifind(const kavoStr* needle, int start = 0) const;
    virtual int ifind(const kavoStr& needle, int start = 0) const;
    virtual int ifind(const char* needle, int start = 0) const;
    virtual int ifind(const wchar_t* needle, int start = 0) const;

    // --- Replacement: replaces up to `max` occurrences (any max below 2 means one) and returns how
    // many were replaced; a null replacement removes. An empty needle inserts at the front `max`
    // times. `replaces` replaces each character of a set in turn and returns the total.
    virtual int replace(const char* needle, const char* replacement, int max);
    virtual int replace(const wchar_t* needle, const wchar_t* replacement, int max);
    virtual int ireplace(const char* needle, const char* replacement, int max);
    virtual int ireplace(const wchar_t* needle, const wchar_t* replacement, int max);
    virtual int replaces(const char* characters, const char* replacement, int max);
    virtual int replaces(const wchar_t* characters, const wchar_t* replacement, int max);

    // --- Numbers from the wide text at `start`: leading white space skipped, reading stops at the
    // first character that does not fit; 0 when nothing can be read. Base 0 follows a 0x or 0 prefix.
    virtual int toI(int start = 0, int base = 10) const;
    virtual long long toI64(int start = 0, int base = 10) const;
    virtual unsigned toU(int start = 0, int base = 10) const;
    virtual unsigned long long toU64(int start = 0, int base = 10) const;
    virtual double toF(int start = 0) const;

    // Upper-cases ASCII a to z in every valid form.
    virtual kavoStr& upper();

    // --- Trimming: remove leading/trailing copies of one character; the set forms repeat over
    // every character of the set until nothing changes.
    virtual kavoStr& ltrim(char ch);
    virtual kavoStr& ltrims(const char* characters);
    virtual kavoStr& rtrim(char ch);
    virtual kavoStr& rtrims(const char* characters);
    virtual kavoStr& trim(char ch);
    virtual kavoStr& trims(const char* characters);
    virtual kavoStr& ltrim(wchar_t ch);
    virtual kavoStr& ltrims(const wchar_t* characters);
    virtual kavoStr& rtrim(wchar_t ch);
    virtual kavoStr& rtrims(const wchar_t* characters);
    virtual kavoStr& trim(wchar_t ch);
    virtual kavoStr& trims(const wchar_t* characters);

    // --- Swapping: exchange the texts; with a buffer, this takes the buffer's text and the buffer
    // receives this string's old text (the caller guarantees room).
    virtual kavoStr& operator^=(kavoStr& other);
    virtual kavoStr& operator^=(kavoStr* other);
    virtual kavoStr& operator^=(char* buffer);
    virtual kavoStr& operator^=(wchar_t* buffer);

    // --- Allocation: a buffer of exactly length + 1 units; the flag of the form is cleared.
    virtual unsigned allocC(unsigned length);
    virtual unsigned allocW(unsigned length);
    virtual unsigned allocT(unsigned length);
    // From a handle: the whole text is shared, a part (start, count; negative count: to the end) is
    // copied. From a NUL-terminated text: a new handle (the wide text is always taken as UTF-32).
    virtual OsStringRef allocCF(OsStringRef handle, int start, int count);
    virtual OsStringRef allocCF(const char* text, unsigned encoding);
    virtual OsStringRef allocCF(const wchar_t* text, unsigned encoding);

    // --- Formatting with the C library's printf rules; the result becomes the only valid form and
    // its length is returned. An encoding error, or a wide result of 1 MiB characters or more,
    // leaves the empty text and returns -1.
    virtual int format(const char* pattern, ...) __attribute__((__format__(__printf__, 2, 3)));
    virtual int format(const wchar_t* pattern, ...);
    // A pattern held in a kavoStr formats as wide text. A template rather than a C variadic
    // function, because va_start is undefined for a reference parameter.
    template <std::derived_from<kavoStr> Pattern, class... Args>
    int format(const Pattern& pattern, Args... args) {
        return format(pattern.w(), args...);
    }

    // --- Paths (kavoStrUtil.cpp): drive (always empty here), folder (up to and including its last
    // "/"), name, and extension (from its "."). Joining the four parts gives the path back. The whole
    // text counts, however long; what they set is left as the only valid form, the wide one.
    static bool isSlash(wchar_t ch); // one of kavoStr_slash: "/" or ":"
    static bool isToken(wchar_t ch); // one of kavoStr_token: none
    static bool isSlashEnded(const kavoStr& path);
    // Only "/" splits folders here. A null output skips that part; an output may be this string.
    virtual void splitPath(kavoStr* drive, kavoStr* folder, kavoStr* name, kavoStr* ext) const;
    // This string becomes the given parts joined, with a "/" before the folder after a drive and
    // before the name after a drive or folder (unless one ends the text already). Null parts are
    // left out.
    virtual kavoStr& mergePath(const kavoStr* drive, const kavoStr* folder, const kavoStr* name,
                               const kavoStr* ext);
    // Splits this path, replaces each part that is given and joins them again.
    virtual kavoStr& replacePath(const kavoStr* drive, const kavoStr* folder, const kavoStr* name,
                                 const kavoStr* ext);
    virtual kavoStr& replaceExt(const kavoStr& ext); // ext with its dot
    virtual kavoStr& detachExt();
    virtual kavoStr& attachExt(const kavoStr& ext); // only when the path has no extension
    // Into the text just after its last "/" or ":": the file name with its extension. Valid until
    // the string changes.
    virtual const char* getFilenameC() const;
    virtual const wchar_t* getFilenameW() const;
    virtual const wchar_t* getFilenameT() const;
    // Appends the separator (0: "/") unless the text is empty or ends with a separator already.
    virtual kavoStr& attachSlash(wchar_t slash = 0);
    // Removes one separator from the end.
    virtual kavoStr& detachSlash();
    // Every "/" and ":" becomes the given character.
    virtual kavoStr& replaceSlash(wchar_t slash);

    // --- Lists: a new array, which the caller deletes, of the pieces between the separators. An
    // empty piece before a leading or between two separators is kept unless skipEmpty is set; a
    // trailing separator gives no empty last piece. An empty text gives no piece, a null or empty
    // separator the whole text as one.
    virtual ferolArrayString* splitBy(const char* separator, bool skipEmpty = false) const;
    virtual ferolArrayString* splitBy(const wchar_t* separator, bool skipEmpty = false) const;

    // --- Wildcards: the whole text matches when "*" stands for any run of characters (also none)
    // and "?" for one character (one byte in narrow text). `imatch` ignores ASCII letter case.
    // Narrow patterns match the narrow text; the others the wide forms.
    virtual bool match(const kavoStr* pattern) const;
    virtual bool match(const kavoStr& pattern) const;
    virtual bool match(const char* pattern) const;
    virtual bool match(const wchar_t* pattern) const;
    virtual bool imatch(const kavoStr* pattern) const;
    virtual bool imatch(const kavoStr& pattern) const;
    virtual bool imatch(const char* pattern) const;
    virtual bool imatch(const wchar_t* pattern) const;
    static bool match(const char* text, const char* pattern);
    static bool match(const wchar_t* text, const wchar_t* pattern);
    static bool imatch(const char* text, const char* pattern);
    static bool imatch(const wchar_t* text, const wchar_t* pattern);

    // --- Base64 (standard alphabet, "=" padding, no line breaks).
    // The narrow form becomes the text of the count bytes.
    virtual kavoStr& toBase64(const void* data, unsigned int count);
    // Decodes the narrow text into *out, or into a new byte array (delete[]) when *out is null;
    // returns the byte count. A text that is not whole groups of four decodes to nothing (0, no
    // allocation); a character outside the alphabet counts as 0.
    virtual int fromBase64(void** out);

    // --- URL text: every byte but ASCII letters, digits, "-", "." and "_" becomes "%XX".
    virtual kavoStr& toURL();

    // --- Fixed-point text: the magnitude rounded to `digits` fraction digits, its integer part
    // right-aligned in `width`; with `withSign` a leading "+", "-" or (for zero) a blank. Always a
    // point, whatever the numeric locale.
    virtual kavoStr& fromF(double value, int width, int digits, bool withSign);

    // --- UTF-8: the code point of the sequence at text, and its byte count through count. A byte
    // below 0xC0 stands for itself; a sequence cut short by the terminator gives its lead byte
    // with a count of 1.
    static unsigned int utf8(const char* text, int* count);

private:
    // Fields are mutable because the const getters fill the cache.
    mutable char* cBuf = nullptr;
    mutable bool cValid = false;
    mutable std::uint32_t cLen = 0;
    mutable wchar_t* wBuf = nullptr;
    mutable bool wValid = false;
    mutable std::uint32_t wLen = 0;
    mutable OsStringRef cfRef = nullptr;
    mutable bool cfValid = false;
    mutable std::uint32_t cfLen = 0;

    void newNarrow(std::size_t length) const;
    void newWide(std::size_t length) const;
    void setSystem(OsStringRef handle) const;
    void adoptNarrow(char* buffer, std::size_t length);
    void adoptWide(wchar_t* buffer, std::size_t length);
};

// --- Constants, built on first use and never destroyed, so that static initialisers and
// destructors of any unit may use them. Every form is filled up front: they are shared by all
// threads and their getters never write.
const kavoStr& kavoEmptyStr();  // ""
const kavoStr& kavoStr_slash(); // "/:", the path separators; the first is the one added
const kavoStr& kavoStr_token(); // "", extra path token characters (none)
inline constexpr int kavoStr_slashLen = 2;
inline constexpr int kavoStr_tokenLen = 0;

// --- Free conversions. Each call writes at most kavoStrPieceBytes bytes and no terminator.
inline constexpr unsigned kavoStrPieceBytes = 1024;
// The first `count` UTF-16 units of the text; return the bytes written.
unsigned w2c(const wchar_t* source, char* dest, unsigned count, unsigned unused = 0);
unsigned c2w(const char* source, wchar_t* dest, unsigned count, unsigned unused = 0);
// The system string from UTF-16 unit `start` on: bytes in `encoding`, or UTF-32 characters.
unsigned CF2c(OsStringRef source, char* dest, unsigned encoding, unsigned start);
unsigned CF2w(OsStringRef source, wchar_t* dest, unsigned encoding, unsigned start);
// Release `old` (when not null) and return a new handle of the text; null for a null text.
OsStringRef c2CF(const char* source, unsigned encoding, OsStringRef old);
OsStringRef w2CF(const wchar_t* source, OsStringRef old);
unsigned _bytesW(const wchar_t* source, unsigned encoding); // bytes the wide text needs
unsigned _bytesCF(OsStringRef source, unsigned encoding);   // bytes the whole system string needs
unsigned _charsW(const char* source, unsigned unused = 0);  // characters of a UTF-8 text
unsigned _charsCF(OsStringRef source, unsigned unused = 0); // UTF-16 units

// --- Free text helpers.
wchar_t towupper(wchar_t ch); // ASCII a to z only
int wcsnicmp(const wchar_t* a, const wchar_t* b, unsigned count);
bool isNumeric(char ch);
bool isAlphabet(char ch);
bool isAlphanumeric(char ch);
int find(const char* text, const char* needle, int start);
int find(const wchar_t* text, const wchar_t* needle, int start);
int ifind(const char* text, const char* needle, int start);
int ifind(const wchar_t* text, const wchar_t* needle, int start);

// Value of each Base64 digit by character code ("A" to "z"); 0 for every other code.
extern const std::array<unsigned char, 123> kavoStrBase64DecodeTable;

// Exported anchors that nothing calls; they have no effect.
void mirbFunc_wcsnicmp();
void mirbFunc__bytesW();
void mirbFunc_kavoStr_match();
void mirbFunc_kavoStr_base64();
void mirbFunc_kavoStr_fromF();
