/*
 * Keeps one text in up to three forms: a UTF-8 narrow buffer, a UTF-32 wide buffer and a system
 * string handle, each with its own valid flag. A getter returns its form if it is valid. Otherwise
 * it builds the form from another valid one, trying the handle first, and marks it valid, so const
 * getters change only the cached forms. Each setter replaces one form through adoptNarrow,
 * adoptWide or allocCF and makes the other two invalid. The templates in the anonymous namespace
 * work on either character width through formOf and setForm. Numbers and natural-order comparison
 * are parsed in a private "C" locale, and the free conversions go through temporary system
 * strings.
 */
#include "framework/core/kavoStr.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/os/utf.h"

// The wide form is filled from UTF-32LE bytes of the system string.
static_assert(std::endian::native == std::endian::little, "the wide form is UTF-32 little-endian");

namespace {

// Short names for the two encodings this file converts between.
constexpr unsigned kUTF8 = kOsStringEncodingUTF8;
constexpr unsigned kUTF32 = kOsStringEncodingUTF32LE;

// A wide result this long is refused rather than grown into: the C library also fails on an
// encoding error, which no buffer size mends.
constexpr std::size_t kMaxWideFormat = std::size_t(1) << 20;

// Numbers in our texts (file names, settings, typed values) always use a point. Hosts may set a
// numeric locale with a decimal comma, so the readers parse in the "C" locale of their own.
locale_t cLocale() {
    // Built once, on first use, and never freed, so the parsers can use it for the life of the
    // process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

double parseDouble(const char* text) {
    // Reads the longest number at the start of text and ignores the rest; a text without a number
    // gives 0.
    return strtod_l(text, nullptr, cLocale());
}
double parseDouble(const wchar_t* text) {
    return wcstod_l(text, nullptr, cLocale());
}

template <class Ch> std::size_t textLength(const Ch* text) {
    // Null counts as empty, so callers may pass a form that was never set.
    return text ? std::char_traits<Ch>::length(text) : 0;
}

// Length up to the terminator, never beyond the stored length (a buffer may have been edited).
template <class Ch> std::size_t boundedLength(const Ch* text, std::size_t max) {
    // Example: a wide buffer with wLen 10 that holds a terminator at index 3 measures 3.
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// Only ASCII letters change, so each character keeps its width and each string keeps its length.
template <class Ch> constexpr Ch asciiUpper(Ch ch) {
    return (ch >= Ch('a') && ch <= Ch('z')) ? Ch(ch - Ch('a') + Ch('A')) : ch;
}

template <class Ch> constexpr Ch asciiLower(Ch ch) {
    return (ch >= Ch('A') && ch <= Ch('Z')) ? Ch(ch - Ch('A') + Ch('a')) : ch;
}

// Same length as the input, so an index found in the copy is valid in the original.
template <class Ch> std::basic_string<Ch> upperCopy(std::basic_string_view<Ch> text) {
    std::basic_string<Ch> out(text);
    for (Ch& ch : out)
        ch = asciiUpper(ch);
    return out;
}

template <class Ch> const Ch* formOf(const kavoStr& s) {
    // Calling c() or w() builds that form if it is not valid yet.
    if constexpr (std::is_same_v<Ch, char>) {
        return s.c();
    } else {
        return s.w();
    }
}

template <class Ch> void setForm(kavoStr& s, const Ch* text, std::size_t length) {
    if constexpr (std::is_same_v<Ch, char>) {
        // Setting one form through c or w makes the other two invalid.
        s.c(text, int(length));
    } else {
        s.w(text, int(length));
    }
}

// A start of exactly size is allowed, for example to find an empty needle at the end; a larger
// start or a negative one returns -1.
template <class Ch> int findText(const Ch* text, const Ch* needle, int start, bool ignoreCase) {
    if (!text || !needle) return -1;
    const std::basic_string_view<Ch> haystack(text);
    if (start < 0 || std::size_t(start) > haystack.size()) return -1;
    // Case is ignored by searching upper-cased temporary copies of both texts.
    const std::size_t at = ignoreCase ? std::basic_string_view<Ch>(upperCopy(haystack))
                                            .find(upperCopy(std::basic_string_view<Ch>(needle)), start)
                                      : haystack.find(needle, start);
    return at == std::basic_string_view<Ch>::npos ? -1 : int(at);
}

// Natural order of a against b over at most `count` positions.
template <class Ch>
int naturalCompare(const Ch* a, std::size_t aLength, const Ch* b, std::size_t bLength, long long count) {
    using Signed = std::conditional_t<std::is_same_v<Ch, char>, signed char, std::int32_t>;
    // A count of 0 compares the longer string whole; a negative count compares nothing and reports
    // equal.
    if (count == 0) count = (long long)std::max(aLength, bLength);
    if (count < 1) return 0;
    for (long long i = 0; i < count; ++i) {
        // Stopping at the first terminator keeps the walk inside both texts even when count is
        // larger than either.
        const Ch ca = a[i], cb = b[i];
        // The walk never passes a terminator: both ending is equality, one ending differs below.
        if (ca == 0 && cb == 0) return 0;
        // Where both sides have a digit, the numbers that start there are compared by value.
        // Example: "file9" against "file10" reaches '9' and '1' at index 4, reads 9 and 10, and
        // returns -1. When the values are equal the walk goes on character by character.
        if (ca >= Ch('0') && ca <= Ch('9') && cb >= Ch('0') && cb <= Ch('9')) {
            const double x = parseDouble(a + i), y = parseDouble(b + i);
            if (x < y) return -1;
            if (x > y) return 1;
        }
        // Compared as signed, so narrow bytes above 0x7F sort below ASCII.
        if (Signed(ca) < Signed(cb)) return -1;
        if (Signed(ca) > Signed(cb)) return 1;
    }
    return 0;
}

template <class Ch>
int replaceText(kavoStr& s, const Ch* needle, const Ch* replacement, int max, bool ignoreCase) {
    // A max below 2 allows a single replacement.
    const int limit = max >= 2 ? max : 1;
    const std::basic_string_view<Ch> text(formOf<Ch>(s));
    std::basic_string<Ch> result;
    int count = 0;
    if (needle) {
        const std::basic_string_view<Ch> what(needle);
        // Letter case is ignored by searching upper-cased copies; ASCII folding keeps every index.
        std::basic_string<Ch> foldedText, foldedWhat;
        std::basic_string_view<Ch> searched = text, sought = what;
        if (ignoreCase) {
            foldedText = upperCopy(text);
            foldedWhat = upperCopy(what);
            searched = foldedText;
            sought = foldedWhat;
        }
        // read is the index of the first character not yet copied to result; the text before each
        // match is copied unchanged from the original, not from the folded copy.
        std::size_t read = 0;
        while (count < limit) {
            const std::size_t at = searched.find(sought, read);
            if (at == std::basic_string_view<Ch>::npos) break;
            result.append(text.substr(read, at - read));
            if (replacement) result.append(replacement);
            read = at + what.size();
            ++count;
        }
        // The rest after the last replacement, or the whole text when nothing matched.
        result.append(text.substr(read));
    } else {
        result.assign(text);
    }
    // The rebuilt text becomes this form, and the other two forms become invalid.
    setForm<Ch>(s, result.data(), result.size());
    return count;
}

// Each character of the set is replaced on its own, with max counting per character; the returned
// total adds up every pass.
template <class Ch> int replaceEach(kavoStr& s, const Ch* characters, const Ch* replacement, int max) {
    int total = 0;
    for (const Ch* ch = characters; ch && *ch; ++ch) {
        const Ch single[2] = {*ch, 0};
        // s.replace picks the narrow or the wide overload from the type of single.
        total += s.replace(single, replacement, max);
    }
    return total;
}

// The text is rewritten only when something was removed, so the other forms stay valid otherwise.
template <class Ch> kavoStr& trimLeft(kavoStr& s, Ch ch) {
    const Ch* text = formOf<Ch>(s);
    const std::size_t length = textLength(text);
    std::size_t skip = 0;
    while (skip < length && text[skip] == ch)
        ++skip;
    if (skip > 0) setForm<Ch>(s, text + skip, length - skip);
    return s;
}

template <class Ch> kavoStr& trimRight(kavoStr& s, Ch ch) {
    const Ch* text = formOf<Ch>(s);
    const std::size_t length = textLength(text);
    std::size_t keep = length;
    while (keep > 0 && text[keep - 1] == ch)
        --keep;
    if (keep < length) setForm<Ch>(s, text, keep);
    return s;
}

// Passes repeat until the length stops changing. Example: trimming "a \t " from the right by " \t"
// gives "a \t", then "a ", in the first pass and "a" in the second.
template <class Ch> kavoStr& trimSet(kavoStr& s, const Ch* characters, kavoStr& (*trimOne)(kavoStr&, Ch)) {
    if (!characters || !*characters) return s;
    std::size_t before;
    do {
        before = textLength(formOf<Ch>(s));
        for (const Ch* ch = characters; *ch; ++ch)
            trimOne(s, *ch);
    } while (textLength(formOf<Ch>(s)) != before);
    return s;
}

template <class Ch> kavoStr& trimBoth(kavoStr& s, Ch ch) {
    return trimRight(trimLeft(s, ch), ch);
}

// dest must hold n + 1 characters. Example: length 5, start 2, count 10 copies 3 characters; a
// negative count copies to the end.
template <class Ch> Ch* copyOut(const Ch* text, Ch* dest, int start, int count) {
    if (!dest) return dest;
    const std::size_t length = textLength(text);
    const std::size_t from = std::min<std::size_t>(std::max(start, 0), length);
    const std::size_t n = count < 0 ? length - from : std::min<std::size_t>(count, length - from);
    std::char_traits<Ch>::copy(dest, text + from, n);
    dest[n] = 0;
    return dest;
}

// buffer must hold the old text and its terminator. The old text is saved first because setForm
// replaces the form that it lives in.
template <class Ch> void swapWithBuffer(kavoStr& s, Ch* buffer) {
    if (!buffer) return;
    const std::basic_string<Ch> old(formOf<Ch>(s));
    setForm<Ch>(s, buffer, textLength(buffer));
    std::char_traits<Ch>::copy(buffer, old.c_str(), old.size() + 1);
}

// The start of a number read from the wide text, or null when start lies outside it.
const wchar_t* numberAt(const kavoStr& s, int start) {
    // A start equal to the length points at the terminator and parses as 0.
    return start >= 0 && start <= s.wlen() ? s.w() + start : nullptr;
}

// Builds all three forms at once, so later const reads of a shared constant find them cached and
// build nothing.
const kavoStr& buildConstant(kavoStr* s) {
    s->c();
    s->w();
    s->CF();
    return *s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

kavoStr::kavoStr(const kavoStr* source) {
    // A null source gives an empty narrow form.
    if (source) {
        cpy(*source, 0, -1);
    } else {
        c("", -1);
    }
}

kavoStr::kavoStr(const kavoStr& source) {
    cpy(source, 0, -1);
}

kavoStr::kavoStr(const char* text) {
    c(text ? text : "", -1);
}

kavoStr::kavoStr(const wchar_t* text) {
    w(text ? text : L"", -1);
}

kavoStr::kavoStr(OsStringRef handle) {
    allocCF(handle, 0, -1);
    // Valid only when a handle came back.
    cfValid = cfRef != nullptr;
}

kavoStr::~kavoStr() {
    delete[] cBuf;
    delete[] wBuf;
    // Each form owns its buffer or handle, and the destructor frees all three.
    osStringRelease(cfRef);
}

// ---------------------------------------------------------------------------------------------
// Forms

void kavoStr::dirty() {
    // Called before any form is replaced, so no stale form is served afterward.
    cValid = wValid = cfValid = false;
}

// The new buffer starts as an empty, terminated text but is not marked valid; callers fill it and
// set cValid themselves.
void kavoStr::newNarrow(std::size_t length) const {
    cValid = false;
    cLen = std::uint32_t(length);
    delete[] cBuf;
    cBuf = nullptr; // never left dangling should the allocation throw
    cBuf = new char[length + 1];
    cBuf[0] = cBuf[length] = 0;
}

// The wide counterpart of newNarrow.
void kavoStr::newWide(std::size_t length) const {
    wValid = false;
    wLen = std::uint32_t(length);
    delete[] wBuf;
    wBuf = nullptr;
    wBuf = new wchar_t[length + 1];
    wBuf[0] = wBuf[length] = 0;
}

// Releases the old handle before storing the new one, so the caller must hand over a handle that
// it owns.
void kavoStr::setSystem(OsStringRef handle) const {
    osStringRelease(cfRef);
    cfRef = handle;
    cfLen = std::uint32_t(osStringLength(handle));
}

// The new buffer is built before the old one goes, so a text may be set from this string's own buffer.
void kavoStr::adoptNarrow(char* buffer, std::size_t length) {
    // Every form is made invalid first, then the narrow one, now holding buffer, is marked valid.
    dirty();
    delete[] cBuf;
    cBuf = buffer;
    cLen = std::uint32_t(length);
    cValid = true;
}

// The wide counterpart of adoptNarrow; it takes ownership of buffer.
void kavoStr::adoptWide(wchar_t* buffer, std::size_t length) {
    dirty();
    delete[] wBuf;
    wBuf = buffer;
    wLen = std::uint32_t(length);
    wValid = true;
}

const char* kavoStr::c(unsigned) const {
    if (cValid) return cBuf;
    // The handle is tried first. Its UTF-8 size is measured, then copied in pieces of at most
    // kavoStrPieceBytes, where done counts the handle's units used and used the bytes written.
    if (cfValid) {
        const std::size_t units = osStringLength(cfRef);
        newNarrow(_bytesCF(cfRef, kUTF8));
        // Piece by piece, each starting at the unit where the previous one stopped.
        std::size_t pos = 0, written = 0;
        while (pos < units && written < cLen) {
            std::size_t used = 0;
            const std::size_t done =
                osStringGetBytes(cfRef, pos, units - pos, kUTF8, cBuf + written,
                                 std::min<std::size_t>(kavoStrPieceBytes, cLen - written), &used);
            // A piece that takes nothing ends the loop, so a conversion that stalls cannot loop
            // forever.
            if (done == 0) break;
            pos += done;
            written += used;
        }
        cBuf[written] = 0;
        // The length kept is what was written, not what was measured.
        cLen = std::uint32_t(written);
    } else if (wValid) {
        const std::size_t length = boundedLength(wBuf, wLen);
        newNarrow(utf::utf32ToUtf8(wBuf, length, nullptr));
        // The first conversion, with no output, only measures; the second writes and returns the
        // index of the terminator.
        cBuf[utf::utf32ToUtf8(wBuf, length, cBuf)] = 0;
    } else {
        // No valid form: a stale buffer is never taken for the text.
        newNarrow(0);
    }
    cValid = true;
    return cBuf;
}

const wchar_t* kavoStr::w(unsigned) const {
    if (wValid) return wBuf;
    if (cfValid) {
        const std::size_t units = osStringLength(cfRef);
        // UTF-32 takes 4 bytes per character, so the byte count divided by 4 is the wide length.
        newWide(_bytesCF(cfRef, kUTF32) / 4);
        std::size_t pos = 0, written = 0;
        while (pos < units && written < wLen) {
            std::size_t used = 0;
            // room is a whole number of characters times 4, so a piece never splits a character.
            const std::size_t room = std::min<std::size_t>(kavoStrPieceBytes / 4, wLen - written) * 4;
            const std::size_t done =
                osStringGetBytes(cfRef, pos, units - pos, kUTF32, wBuf + written, room, &used);
            if (done == 0) break;
            pos += done;
            written += used / 4;
        }
        wBuf[written] = 0;
        wLen = std::uint32_t(written);
    } else if (cValid) {
        const std::size_t length = boundedLength(cBuf, cLen);
        // Measure first, then convert, as c() does.
        newWide(utf::utf8ToUtf32(cBuf, length, static_cast<wchar_t*>(nullptr)));
        wBuf[utf::utf8ToUtf32(cBuf, length, wBuf)] = 0;
    } else {
        newWide(0);
    }
    wValid = true;
    return wBuf;
}

const wchar_t* kavoStr::T(unsigned encoding) const {
    return w(encoding);
}

OsStringRef kavoStr::CF() const {
    // The handle is built from the wide form when there is one, else from the narrow one; with
    // neither valid, null is returned and no flag changes.
    if (cfValid) return cfRef;
    if (wValid) {
        // w2CF releases the old handle and returns a new one.
        cfRef = w2CF(wBuf, cfRef);
        cfLen = std::uint32_t(osStringLength(cfRef));
    } else if (cValid) {
        setSystem(osStringCreateWithBytes(cBuf, boundedLength(cBuf, cLen), kUTF8));
    } else {
        return nullptr;
    }
    // Valid only when the system call produced a handle.
    cfValid = cfRef != nullptr;
    return cfRef;
}

const char* kavoStr::c(const char* text, int count) {
    // A negative count or a null text measures the text (null gives 0). A count of 0 or more is
    // taken as given and copied byte for byte, zeros included.
    const std::size_t length = count < 0 || !text ? textLength(text) : std::size_t(count);
    // The copy is made before adoptNarrow frees the old buffer, so text may point into this
    // string's own narrow form.
    auto* buffer = new char[length + 1];
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = 0;
    adoptNarrow(buffer, length);
    return cBuf;
}

const wchar_t* kavoStr::w(const wchar_t* text, int count) {
    const std::size_t length = count < 0 || !text ? textLength(text) : std::size_t(count);
    auto* buffer = new wchar_t[length + 1];
    if (length) std::wmemcpy(buffer, text, length);
    buffer[length] = 0;
    adoptWide(buffer, length);
    return wBuf;
}

const wchar_t* kavoStr::T(const wchar_t* text, int count) {
    return w(text, count);
}

// count and start come in this order here, but allocCF takes start first.
OsStringRef kavoStr::CF(OsStringRef handle, int count, int start) {
    dirty();
    allocCF(handle, start, count);
    cfValid = cfRef != nullptr;
    return cfRef;
}

// Builds the narrow form, then leaves it the only valid one, so the wide and system forms are
// rebuilt from it later.
void kavoStr::cupdate(unsigned encoding) {
    c(encoding);
    wValid = cfValid = false;
}

void kavoStr::wupdate(unsigned encoding) {
    w(encoding);
    cValid = cfValid = false;
}

void kavoStr::Tupdate(unsigned encoding) {
    wupdate(encoding);
}

// Builds the handle, then leaves it the only valid form.
void kavoStr::CFupdate() {
    CF();
    cValid = wValid = false;
}

// Decodes the text as UTF-8 whatever encoding is passed, into a new wide form.
const wchar_t* kavoStr::fromMultiBytes(const char* text, unsigned) {
    const std::size_t bytes = textLength(text);
    const std::size_t length = utf::utf8ToUtf32(text, bytes, static_cast<wchar_t*>(nullptr));
    auto* buffer = new wchar_t[length + 1];
    buffer[utf::utf8ToUtf32(text, bytes, buffer)] = 0;
    adoptWide(buffer, length);
    return wBuf;
}

void kavoStr::clear() {
    // Clearing leaves an empty wide form as the only valid one.
    w(L"", -1);
}

bool kavoStr::isEmpty() const {
    // Builds the wide form if needed.
    return w()[0] == 0;
}

bool kavoStr::isNumeric() const {
    // True when every byte is a digit, '-' or '.', so an empty string and "-." both count as
    // numeric.
    for (const char* p = c(); *p; ++p) {
        if (!::isNumeric(*p)) return false;
    }
    return true;
}

bool kavoStr::isAlphanumeric(bool letterFirst) const {
    const char* text = c();
    // The first-letter rule applies only to a text that is not empty.
    if (letterFirst && *text && !isAlphabet(*text)) return false;
    for (const char* p = text; *p; ++p) {
        if (!::isAlphanumeric(*p)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copying

kavoStr& kavoStr::cpy(const kavoStr* source, int start, int count) {
    // A null source leaves this string unchanged.
    if (source) cpy(*source, start, count);
    return *this;
}

kavoStr& kavoStr::cpy(const kavoStr& source, int start, int count) {
    // Copying onto itself would free the source while reading it, so it returns at once.
    if (&source == this) return *this;
    dirty();
    // Starts and counts are cut to the source so that a copy never reads past its text.
    const auto cut = [&](std::size_t length, std::size_t& from, int& n) {
        from = std::min<std::size_t>(std::max(start, 0), length);
        if (n >= 0 && std::size_t(n) > length - from) n = int(length - from);
        if (n < 0) n = int(length - from);
    };
    std::size_t from = 0;
    // A valid handle in the source wins: a whole copy shares it by retaining it, and a part is
    // copied as a substring.
    if (source.cfValid) {
        CF(source.cfRef, count, start);
    } else if (source.wValid) {
        cut(boundedLength(source.wBuf, source.wLen), from, count);
        w(source.wBuf + from, count);
    } else if (source.cValid) {
        cut(boundedLength(source.cBuf, source.cLen), from, count);
        c(source.cBuf + from, count);
    }
    // When the source has no valid form this string ends with none either, and its getters then
    // build empty texts.
    return *this;
}

kavoStr& kavoStr::operator=(const kavoStr& source) {
    return cpy(source, 0, -1);
}

kavoStr& kavoStr::operator=(const char* text) {
    c(text, -1);
    return *this;
}

kavoStr& kavoStr::operator=(const wchar_t* text) {
    w(text, -1);
    return *this;
}

char* kavoStr::copyTo(char* dest, int start, int count) const {
    return copyOut(c(), dest, start, count);
}

wchar_t* kavoStr::copyTo(wchar_t* dest, int start, int count) const {
    return copyOut(w(), dest, start, count);
}

char* kavoStr::operator>>(char* dest) const {
    return copyTo(dest, 0, -1);
}

wchar_t* kavoStr::operator>>(wchar_t* dest) const {
    return copyTo(dest, 0, -1);
}

// ---------------------------------------------------------------------------------------------
// Concatenation

kavoStr& kavoStr::cat(const kavoStr* text) {
    // The other string's wide form is appended, which builds it if needed.
    return text ? cat(text->T()) : *this;
}

kavoStr& kavoStr::cat(const kavoStr& text) {
    return cat(text.T());
}

kavoStr& kavoStr::cat(const char* text) {
    if (!text) return *this;
    // The old text is read before the new buffer is adopted, so appending from this string's own
    // narrow form works.
    const char* old = c();
    const std::size_t a = boundedLength(old, cLen), b = std::strlen(text);
    auto* buffer = new char[a + b + 1];
    std::memcpy(buffer, old, a);
    std::memcpy(buffer + a, text, b + 1);
    // Afterward only the narrow form is valid.
    adoptNarrow(buffer, a + b);
    return *this;
}

kavoStr& kavoStr::cat(const wchar_t* text) {
    if (!text) return *this;
    const wchar_t* old = w();
    const std::size_t a = boundedLength(old, wLen), b = std::wcslen(text);
    auto* buffer = new wchar_t[a + b + 1];
    std::wmemcpy(buffer, old, a);
    std::wmemcpy(buffer + a, text, b + 1);
    adoptWide(buffer, a + b);
    return *this;
}

kavoStr& kavoStr::cat(char ch) {
    const char text[2] = {ch, 0};
    // A NUL character appends nothing.
    return ch ? cat(text) : *this;
}

kavoStr& kavoStr::cat(wchar_t ch) {
    const wchar_t text[2] = {ch, 0};
    return ch ? cat(text) : *this;
}

// The left side stays as it was; the sum is a new string.
kavoStr kavoStr::operator+(const kavoStr& text) const {
    kavoStr result(*this);
    result.cat(text);
    return result;
}
kavoStr kavoStr::operator+(const char* text) const {
    kavoStr result(*this);
    result.cat(text);
    return result;
}
kavoStr kavoStr::operator+(const wchar_t* text) const {
    kavoStr result(*this);
    result.cat(text);
    return result;
}
kavoStr kavoStr::operator+(char ch) const {
    kavoStr result(*this);
    result.cat(ch);
    return result;
}
kavoStr kavoStr::operator+(wchar_t ch) const {
    kavoStr result(*this);
    result.cat(ch);
    return result;
}
kavoStr& kavoStr::operator+=(const kavoStr& text) {
    return cat(text);
}
kavoStr& kavoStr::operator+=(const char* text) {
    return cat(text);
}
kavoStr& kavoStr::operator+=(const wchar_t* text) {
    return cat(text);
}
kavoStr& kavoStr::operator+=(char ch) {
    return cat(ch);
}
kavoStr& kavoStr::operator+=(wchar_t ch) {
    return cat(ch);
}

// ---------------------------------------------------------------------------------------------
// Lengths

int kavoStr::len() const {
    // The length of the first valid form in this order. The units differ by form: "é" is 2 in the
    // narrow form (UTF-8 bytes) and 1 in the wide one.
    if (cValid) return clen();
    if (wValid) return wlen();
    if (cfValid) return int(cfLen);
    return 0;
}

int kavoStr::clen() const {
    // strlen stops at the first zero byte, whatever cLen holds.
    return int(std::strlen(c()));
}
int kavoStr::wlen() const {
    return int(std::wcslen(w()));
}
int kavoStr::Tlen() const {
    return wlen();
}
unsigned kavoStr::getLenC() const {
    // The stored size of the narrow buffer, which may belong to a form that is not valid.
    return cLen;
}
unsigned kavoStr::getLenW() const {
    return wLen;
}
unsigned kavoStr::getLenT() const {
    return getLenW();
}

// ---------------------------------------------------------------------------------------------
// Comparison

int kavoStr::cmp(const kavoStr* text, long long count) const {
    // A null text sorts before this string.
    return text ? cmp(*text, count) : 1;
}

int kavoStr::cmp(const kavoStr& text, long long count) const {
    // Compared through the other's wide form, which builds this string's wide form too.
    return cmp(text.T(), count);
}

int kavoStr::cmp(const char* text, long long count) const {
    if (!text) return 1;
    const char* own = c();
    // Both sides are compared in natural order, with digit runs compared as numbers.
    return naturalCompare(own, std::strlen(own), text, std::strlen(text), count);
}

int kavoStr::cmp(const wchar_t* text, long long count) const {
    if (!text) return 1;
    const wchar_t* own = w();
    return naturalCompare(own, std::wcslen(own), text, std::wcslen(text), count);
}

int kavoStr::icmp(const kavoStr* text, long long count) const {
    return text ? icmp(*text, count) : 1;
}

int kavoStr::icmp(const kavoStr& text, long long count) const {
    return icmp(text.T(), count);
}

int kavoStr::icmp(const char* text, long long count) const {
    if (!text) return 1;
    const char* own = c();
    // A count of 0 compares the longer text whole; a negative count runs until the terminator or a
    // difference.
    if (count == 0) count = (long long)std::max(std::strlen(own), std::strlen(text));
    for (long long i = 0; count < 0 || i < count; ++i) {
        const int a = asciiLower(static_cast<unsigned char>(own[i]));
        const int b = asciiLower(static_cast<unsigned char>(text[i]));
        // Returns the difference of the lowered bytes: "abc" against "ABD" gives 'c' - 'd', that
        // is -1.
        if (a != b) return a - b;
        if (a == 0) break;
    }
    return 0;
}

int kavoStr::icmp(const wchar_t* text, long long count) const {
    if (!text) return 1;
    const wchar_t* own = w();
    if (count == 0) count = (long long)std::max(std::wcslen(own), std::wcslen(text));
    // A negative count or one above UINT_MAX is given as UINT_MAX.
    return wcsnicmp(own, text, count < 0 ? UINT_MAX : unsigned(std::min<long long>(count, UINT_MAX)));
}

bool kavoStr::startWith(const kavoStr* prefix) const {
    return prefix && startWith(*prefix);
}

bool kavoStr::startWith(const kavoStr& prefix) const {
    return startWith(prefix.T());
}

bool kavoStr::startWith(const char* prefix) const {
    // Compares only the first prefix-length positions, in natural order.
    return prefix && cmp(prefix, (long long)std::strlen(prefix)) == 0;
}

bool kavoStr::startWith(const wchar_t* prefix) const {
    return prefix && cmp(prefix, (long long)std::wcslen(prefix)) == 0;
}

bool kavoStr::operator==(const kavoStr& text) const {
    // A count of 0 compares the whole text, so equality needs the same length.
    return cmp(text, 0) == 0;
}
bool kavoStr::operator==(const char* text) const {
    return cmp(text, 0) == 0;
}
bool kavoStr::operator==(const wchar_t* text) const {
    return cmp(text, 0) == 0;
}
bool kavoStr::operator!=(const kavoStr& text) const {
    return cmp(text, 0) != 0;
}
bool kavoStr::operator!=(const char* text) const {
    return cmp(text, 0) != 0;
}
bool kavoStr::operator!=(const wchar_t* text) const {
    return cmp(text, 0) != 0;
}
bool kavoStr::operator<(const kavoStr& text) const {
    return cmp(text, 0) < 0;
}
bool kavoStr::operator<(const char* text) const {
    return cmp(text, 0) < 0;
}
bool kavoStr::operator<(const wchar_t* text) const {
    return cmp(text, 0) < 0;
}
bool kavoStr::operator>(const kavoStr& text) const {
    return cmp(text, 0) > 0;
}
bool kavoStr::operator>(const char* text) const {
    return cmp(text, 0) > 0;
}
bool kavoStr::operator>(const wchar_t* text) const {
    return cmp(text, 0) > 0;
}
bool kavoStr::operator<=(const kavoStr& text) const {
    return cmp(text, 0) <= 0;
}
bool kavoStr::operator<=(const char* text) const {
    return cmp(text, 0) <= 0;
}
bool kavoStr::operator<=(const wchar_t* text) const {
    return cmp(text, 0) <= 0;
}
bool kavoStr::operator>=(const kavoStr& text) const {
    return cmp(text, 0) >= 0;
}
bool kavoStr::operator>=(const char* text) const {
    return cmp(text, 0) >= 0;
}
bool kavoStr::operator>=(const wchar_t* text) const {
    return cmp(text, 0) >= 0;
}

// ---------------------------------------------------------------------------------------------
// Search and replacement

int kavoStr::find(const kavoStr* needle, int start) const {
    return needle ? find(*needle, start) : -1;
}
int kavoStr::find(const kavoStr& needle, int start) const {
    return find(needle.T(), start);
}
int kavoStr::find(const char* needle, int start) const {
    // The index is in bytes of the narrow form; the wide overload counts characters.
    return ::find(c(), needle, start);
}
int kavoStr::find(const wchar_t* needle, int start) const {
    return ::find(w(), needle, start);
}
int kavoStr::ifind(const kavoStr* needle, int start) const {
    return needle ? ifind(*needle, start) : -1;
}
int kavoStr::ifind(const kavoStr& needle, int start) const {
    return ifind(needle.T(), start);
}
int kavoStr::ifind(const char* needle, int start) const {
    return ::ifind(c(), needle, start);
}
int kavoStr::ifind(const wchar_t* needle, int start) const {
    return ::ifind(w(), needle, start);
}

int kavoStr::replace(const char* needle, const char* replacement, int max) {
    // max counts replacements; see replaceText for how values below 2 are treated.
    return replaceText(*this, needle, replacement, max, false);
}

int kavoStr::replace(const wchar_t* needle, const wchar_t* replacement, int max) {
    return replaceText(*this, needle, replacement, max, false);
}

int kavoStr::ireplace(const char* needle, const char* replacement, int max) {
    return replaceText(*this, needle, replacement, max, true);
}

int kavoStr::ireplace(const wchar_t* needle, const wchar_t* replacement, int max) {
    return replaceText(*this, needle, replacement, max, true);
}

int kavoStr::replaces(const char* characters, const char* replacement, int max) {
    // Each character of the set is replaced by the whole replacement text.
    return replaceEach(*this, characters, replacement, max);
}

int kavoStr::replaces(const wchar_t* characters, const wchar_t* replacement, int max) {
    return replaceEach(*this, characters, replacement, max);
}

// ---------------------------------------------------------------------------------------------
// Numbers

int kavoStr::toI(int start, int base) const {
    const wchar_t* text = numberAt(*this, start);
    // wcstoll reads from start in the given base; the result is clamped into int, so a value too
    // large for int gives INT_MAX.
    return text ? int(std::clamp<long long>(std::wcstoll(text, nullptr, base), INT_MIN, INT_MAX)) : 0;
}

long long kavoStr::toI64(int start, int base) const {
    const wchar_t* text = numberAt(*this, start);
    return text ? std::wcstoll(text, nullptr, base) : 0;
}

unsigned kavoStr::toU(int start, int base) const {
    const wchar_t* text = numberAt(*this, start);
    // wcstoull reads "-1" as the largest unsigned long long, which the clamp turns into UINT_MAX.
    return text ? unsigned(std::min<unsigned long long>(std::wcstoull(text, nullptr, base), UINT_MAX)) : 0;
}

unsigned long long kavoStr::toU64(int start, int base) const {
    const wchar_t* text = numberAt(*this, start);
    return text ? std::wcstoull(text, nullptr, base) : 0;
}

double kavoStr::toF(int start) const {
    const wchar_t* text = numberAt(*this, start);
    // Parsed in the "C" locale, so a decimal point is read whatever the host's locale is.
    return text ? parseDouble(text) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Letter case and trimming

kavoStr& kavoStr::upper() {
    // A valid handle is first turned into the wide form, and the narrow and system forms are
    // dropped, so only the buffers below remain to be changed.
    if (cfValid) {
        w();
        cValid = cfValid = false;
    }
    // Narrow and wide buffers are upper-cased in place alike; ASCII folding keeps them in step.
    if (cValid) std::transform(cBuf, cBuf + cLen, cBuf, asciiUpper<char>);
    if (wValid) std::transform(wBuf, wBuf + wLen, wBuf, asciiUpper<wchar_t>);
    return *this;
}

kavoStr& kavoStr::ltrim(char ch) {
    // The character forms work on the narrow text and the wchar_t forms on the wide one.
    return trimLeft(*this, ch);
}

kavoStr& kavoStr::rtrim(char ch) {
    return trimRight(*this, ch);
}

kavoStr& kavoStr::trim(char ch) {
    return trimBoth(*this, ch);
}

kavoStr& kavoStr::ltrims(const char* characters) {
    return trimSet(*this, characters, trimLeft<char>);
}

kavoStr& kavoStr::rtrims(const char* characters) {
    return trimSet(*this, characters, trimRight<char>);
}

kavoStr& kavoStr::trims(const char* characters) {
    return trimSet(*this, characters, trimBoth<char>);
}

kavoStr& kavoStr::ltrim(wchar_t ch) {
    return trimLeft(*this, ch);
}

kavoStr& kavoStr::rtrim(wchar_t ch) {
    return trimRight(*this, ch);
}

kavoStr& kavoStr::trim(wchar_t ch) {
    return trimBoth(*this, ch);
}

kavoStr& kavoStr::ltrims(const wchar_t* characters) {
    return trimSet(*this, characters, trimLeft<wchar_t>);
}

kavoStr& kavoStr::rtrims(const wchar_t* characters) {
    return trimSet(*this, characters, trimRight<wchar_t>);
}

kavoStr& kavoStr::trims(const wchar_t* characters) {
    return trimSet(*this, characters, trimBoth<wchar_t>);
}

// ---------------------------------------------------------------------------------------------
// Swapping

kavoStr& kavoStr::operator^=(kavoStr& other) {
    if (&other != this) {
        // The swap goes through a copy of this string; swapping a string with itself changes
        // nothing.
        const kavoStr old(*this);
        cpy(other, 0, -1);
        other.cpy(old, 0, -1);
    }
    return *this;
}

kavoStr& kavoStr::operator^=(kavoStr* other) {
    return other ? *this ^= *other : *this;
}

kavoStr& kavoStr::operator^=(char* buffer) {
    // The buffer gets this string's old text, and this string takes the buffer's text.
    swapWithBuffer(*this, buffer);
    return *this;
}

kavoStr& kavoStr::operator^=(wchar_t* buffer) {
    swapWithBuffer(*this, buffer);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Allocation

unsigned kavoStr::allocC(unsigned length) {
    // A fresh zeroed buffer of length + 1 that is not marked valid; the other forms keep their
    // flags.
    newNarrow(length);
    return length;
}

unsigned kavoStr::allocW(unsigned length) {
    newWide(length);
    return length;
}

unsigned kavoStr::allocT(unsigned length) {
    return allocW(length);
}

OsStringRef kavoStr::allocCF(OsStringRef handle, int start, int count) {
    // Invalid while it is being replaced; the caller sets the flag from the result.
    cfValid = false;
    // The new handle is taken before the old one is released: the two may be the same.
    OsStringRef next = nullptr;
    if (handle && start == 0 && count < 0) {
        // The whole handle is retained and shared, not copied.
        next = osStringRetain(handle);
    } else if (handle) {
        const std::size_t length = osStringLength(handle);
        // start is clamped into the handle's length.
        const std::size_t from = std::min<std::size_t>(std::max(start, 0), length);
        next = osStringCreateSubstring(handle, from, count < 0 ? length - from : std::size_t(count));
    }
    setSystem(next);
    return cfRef;
}

OsStringRef kavoStr::allocCF(const char* text, unsigned encoding) {
    cfValid = false;
    // The bytes are read in the encoding given; null text leaves no handle.
    setSystem(text ? osStringCreateWithBytes(text, std::strlen(text), encoding) : nullptr);
    return cfRef;
}

OsStringRef kavoStr::allocCF(const wchar_t* text, unsigned) {
    cfValid = false;
    // Wide text goes in as UTF-32LE, 4 bytes per character.
    setSystem(text ? osStringCreateWithBytes(text, std::wcslen(text) * 4, kUTF32) : nullptr);
    return cfRef;
}

// ---------------------------------------------------------------------------------------------
// Formatting

int kavoStr::format(const char* pattern, ...) {
    // A null pattern formats as empty text.
    if (!pattern) pattern = "";
    va_list args;
    va_start(args, pattern);
    char first[1024];
    va_list attempt;
    // Each attempt works on its own copy of args, since a va_list that vsnprintf has used cannot
    // be reused.
    va_copy(attempt, args);
    int length = std::vsnprintf(first, sizeof first - 1, pattern, attempt);
    va_end(attempt);
    // The text fits when its length is below 1023, the size handed to vsnprintf.
    if (length >= 0 && std::size_t(length) < sizeof first - 1) {
        c(first, length);
    } else if (length >= 0) {
        // The first attempt measured the text: one more at its exact size.
        std::unique_ptr<char[]> whole(new char[std::size_t(length) + 1]);
        va_copy(attempt, args);
        // Example: a 1,500-character result measures 1500, gets a 1,501-character buffer and is
        // formatted again.
        length = std::vsnprintf(whole.get(), std::size_t(length) + 1, pattern, attempt);
        va_end(attempt);
        if (length >= 0) c(whole.get(), length);
    }
    va_end(args);
    // On a formatting error the text becomes empty and -1 is returned.
    if (length < 0) c("", 0);
    return length < 0 ? -1 : length;
}

int kavoStr::format(const wchar_t* pattern, ...) {
    if (!pattern) pattern = L"";
    va_list args;
    va_start(args, pattern);
    int length = -1;
    // The wide formatter reports neither the size it needs nor, apart from errno, why it failed:
    // grow while the text does not fit, but stop on an encoding error and at the size limit.
    for (std::size_t size = 1024;; size = std::min(size * 2, kMaxWideFormat)) {
        std::unique_ptr<wchar_t[]> buffer(new wchar_t[size]);
        va_list attempt;
        va_copy(attempt, args);
        // errno is cleared before each attempt so that an EILSEQ seen here comes from this call.
        errno = 0;
        length = std::vswprintf(buffer.get(), size, pattern, attempt);
        const int error = errno;
        va_end(attempt);
        if (length >= 0) {
            w(buffer.get(), length);
            break;
        }
        if (error == EILSEQ || size >= kMaxWideFormat) break;
    }
    va_end(args);
    if (length < 0) w(L"", 0);
    return length;
}

// ---------------------------------------------------------------------------------------------
// Constants

const kavoStr& kavoEmptyStr() {
    // Built on first call with new and never deleted, so it is still there during other units'
    // static destructors.
    static const kavoStr& constant = buildConstant(new kavoStr(""));
    return constant;
}

const kavoStr& kavoStr_slash() {
    // Built once, like kavoEmptyStr.
    static const kavoStr& constant = buildConstant(new kavoStr(L"/:"));
    return constant;
}

const kavoStr& kavoStr_token() {
    // Built once, like kavoEmptyStr.
    static const kavoStr& constant = buildConstant(new kavoStr(L""));
    return constant;
}

// ---------------------------------------------------------------------------------------------
// Free conversions

namespace {

std::size_t bytesOfRange(OsStringRef source, std::size_t start, std::size_t count, unsigned encoding,
                         void* dest) {
    std::size_t used = 0;
    // A single call that writes at most kavoStrPieceBytes bytes; the bytes written are returned.
    osStringGetBytes(source, start, count, encoding, dest, kavoStrPieceBytes, &used);
    return used;
}

} // namespace

unsigned w2c(const wchar_t* source, char* dest, unsigned count, unsigned) {
    if (!dest) return 0;
    // Converted through a temporary handle, which is released before returning; count is in
    // characters of the source.
    OsStringRef text = w2CF(source, nullptr);
    const std::size_t used = bytesOfRange(text, 0, count, kUTF8, dest);
    osStringRelease(text);
    return unsigned(used);
}

unsigned c2w(const char* source, wchar_t* dest, unsigned count, unsigned) {
    if (!dest) return 0;
    // The narrow source is read as UTF-8.
    OsStringRef text = c2CF(source, kUTF8, nullptr);
    const std::size_t used = bytesOfRange(text, 0, count, kUTF32, dest);
    osStringRelease(text);
    return unsigned(used);
}

unsigned CF2c(OsStringRef source, char* dest, unsigned encoding, unsigned start) {
    // Reads from character start of the handle; a null dest gives 0.
    return dest ? unsigned(bytesOfRange(source, start, osStringLength(source), encoding, dest)) : 0;
}

unsigned CF2w(OsStringRef source, wchar_t* dest, unsigned, unsigned start) {
    // The UTF-32 bytes are divided by 4 to give characters.
    return dest ? unsigned(bytesOfRange(source, start, osStringLength(source), kUTF32, dest) / 4) : 0;
}

OsStringRef c2CF(const char* source, unsigned encoding, OsStringRef old) {
    // The old handle is released even when source is null, in which case null comes back.
    osStringRelease(old);
    return source ? osStringCreateWithBytes(source, std::strlen(source), encoding) : nullptr;
}

OsStringRef w2CF(const wchar_t* source, OsStringRef old) {
    // The wide counterpart of c2CF, read as UTF-32LE.
    osStringRelease(old);
    return source ? osStringCreateWithBytes(source, std::wcslen(source) * 4, kUTF32) : nullptr;
}

unsigned _bytesW(const wchar_t* source, unsigned encoding) {
    const std::size_t length = textLength(source);
    // UTF-32 takes 4 bytes per character, and UTF-8 is measured by conversion; any other encoding
    // gives 0.
    if (encoding == kUTF32) return unsigned(length * 4);
    return encoding == kUTF8 ? unsigned(utf::utf32ToUtf8(source, length, nullptr)) : 0;
}

unsigned _bytesCF(OsStringRef source, unsigned encoding) {
    std::size_t used = 0;
    // A measuring call: no destination and no room, with the bytes needed reported through used.
    osStringGetBytes(source, 0, osStringLength(source), encoding, nullptr, 0, &used);
    return unsigned(used);
}

unsigned _charsW(const char* source, unsigned) {
    // Counts the UTF-32 characters in the UTF-8 text; the encoding argument is not used.
    return unsigned(utf::utf8ToUtf32(source, textLength(source), static_cast<wchar_t*>(nullptr)));
}

unsigned _charsCF(OsStringRef source, unsigned) {
    // The handle's own unit count.
    return unsigned(osStringLength(source));
}

// ---------------------------------------------------------------------------------------------
// Free text helpers

wchar_t towupper(wchar_t ch) {
    // Only ASCII letters are changed.
    return asciiUpper(ch);
}

int wcsnicmp(const wchar_t* a, const wchar_t* b, unsigned count) {
    // Null handling: both null are equal, a null b sorts a after it, a null a sorts it first.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (unsigned i = 0; i < count; ++i) {
        const long long x = towupper(a[i]), y = towupper(b[i]);
        // The difference is taken in long long and clamped, so wide values far apart cannot
        // overflow int.
        if (x != y) return int(std::clamp<long long>(x - y, INT_MIN, INT_MAX));
        if (x == 0) break;
    }
    return 0;
}

bool isNumeric(char ch) {
    // Accepts only ASCII digits, '-' and '.'.
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

bool isAlphabet(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool isAlphanumeric(char ch) {
    // Letters, digits, '_', '-' and '.'.
    return isAlphabet(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.';
}

int find(const char* text, const char* needle, int start) {
    // Returns the index of the match, or -1 for a null argument, a start out of range or no match.
    return findText(text, needle, start, false);
}
int find(const wchar_t* text, const wchar_t* needle, int start) {
    return findText(text, needle, start, false);
}
int ifind(const char* text, const char* needle, int start) {
    return findText(text, needle, start, true);
}
int ifind(const wchar_t* text, const wchar_t* needle, int start) {
    return findText(text, needle, start, true);
}
