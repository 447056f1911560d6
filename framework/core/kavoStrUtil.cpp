// The members of kavoStr that read a text as a path, a list, a wildcard pattern, Base64,
// URL text, a fixed-point number or UTF-8 bytes.

#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoStr.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kAddedSlash = L'/';

// ---------------------------------------------------------------------------------------------
// Wildcards

template <typename C> C foldUpper(C c) {
    return (c >= 'a' && c <= 'z') ? C(c - 'a' + 'A') : c;
}

// "*" takes any run of characters (also none), "?" exactly one, anything else itself.
// Backtracking to the last star only: the same answers as trying every split of every star,
// without the exponential time and the recursion depth that would take on long texts.
template <typename C, bool ignoreCase> bool wildMatch(const C* text, const C* pattern) {
    if (!text || !pattern) return false;
    auto same = [](C a, C b) { return ignoreCase ? foldUpper(a) == foldUpper(b) : a == b; };
    const C* star = nullptr;   // pattern position just after the last star
    const C* resume = nullptr; // text position where that star's run ends so far
    while (*text) {
        if (*pattern == C('*')) {
            star = ++pattern;
            resume = text;
        } else if (*pattern && (*pattern == C('?') || same(*pattern, *text))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == C('*'))
        ++pattern;
    return *pattern == 0;
}

// ---------------------------------------------------------------------------------------------
// Lists

template <typename C> const C* findIn(const C* text, const C* needle);
template <> const char* findIn(const char* text, const char* needle) {
    return std::strstr(text, needle);
}
template <> const wchar_t* findIn(const wchar_t* text, const wchar_t* needle) {
    return std::wcsstr(text, needle);
}

template <typename C> std::size_t textLen(const C* text) {
    return std::char_traits<C>::length(text);
}

void setPiece(kavoStr& piece, const char* text, int n) {
    piece.c(text, n);
}
void setPiece(kavoStr& piece, const wchar_t* text, int n) {
    piece.w(text, n);
}

template <typename C> ferolArrayString* split(const C* text, const C* separator, bool skipEmpty) {
    auto* pieces = new ferolArrayString;
    if (!*text) return pieces;
    kavoStr piece;
    // Without a separator nothing can split the text; searching for "" would never advance.
    if (!separator || !*separator) {
        setPiece(piece, text, -1);
        pieces->addItem(piece);
        return pieces;
    }
    const std::size_t sepLen = textLen(separator);
    const C* from = text;
    for (const C* at = findIn(from, separator); at; at = findIn(from, separator)) {
        if (at > from || !skipEmpty) {
            setPiece(piece, from, int(at - from));
            pieces->addItem(piece);
        }
        from = at + sepLen;
    }
    if (*from) {
        setPiece(piece, from, -1);
        pieces->addItem(piece);
    }
    return pieces;
}

// ---------------------------------------------------------------------------------------------
// Base64

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<unsigned char, 123> makeBase64DecodeTable() {
    std::array<unsigned char, 123> table{};
    for (unsigned char value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kBase64Digits[value])] = value;
    }
    return table;
}

// A byte outside the table (any code above "z", or a byte of a multi-byte character) counts as 0.
unsigned base64Digit(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < kavoStrBase64DecodeTable.size() ? kavoStrBase64DecodeTable[code] : 0;
}

// ---------------------------------------------------------------------------------------------
// Fixed-point text

// Written with to_chars: a point, whatever numeric locale the host has set.
std::string fixedText(double value, int digits) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

} // namespace

constinit const std::array<unsigned char, 123> kavoStrBase64DecodeTable = makeBase64DecodeTable();

// ---------------------------------------------------------------------------------------------
// Separators

bool kavoStr::isSlash(wchar_t c) {
    if (c == 0) return false;
    const wchar_t* slashes = kavoStr_slash().w();
    return std::wcschr(slashes, c) != nullptr;
}

bool kavoStr::isToken(wchar_t c) {
    if (c == 0) return false;
    const wchar_t* tokens = kavoStr_token().w();
    return std::wcschr(tokens, c) != nullptr;
}

bool kavoStr::isSlashEnded(const kavoStr& path) {
    const unsigned n = path.wlen();
    return n > 0 && isSlash(path.w()[n - 1]);
}

// ---------------------------------------------------------------------------------------------
// Paths (the whole text, however long: Linux paths reach 4,096 bytes)

void kavoStr::splitPath(kavoStr* drive, kavoStr* folder, kavoStr* name, kavoStr* ext) const {
    // Copied first: an output may be this very string.
    const std::wstring path(w(), wlen());
    const std::size_t n = path.size();

    std::size_t extAt = n;  // where the extension begins (n: none)
    std::size_t nameAt = 0; // just after the last "/" (0: none)
    std::size_t i = n;
    while (i > 0 && path[i - 1] != L'/' && path[i - 1] != L'.')
        --i;
    if (i > 0 && path[i - 1] == L'.') {
        extAt = i - 1;
        i = extAt;
        while (i > 0 && path[i - 1] != L'/')
            --i;
    }
    nameAt = i;

    if (drive) drive->w(L"", 0);
    if (folder) folder->w(path.data(), int(nameAt));
    if (name) name->w(path.data() + nameAt, int(extAt - nameAt));
    if (ext) ext->w(path.data() + extAt, int(n - extAt));
}

kavoStr& kavoStr::mergePath(const kavoStr* drive, const kavoStr* folder, const kavoStr* name,
                            const kavoStr* ext) {
    // Built aside: a part may be this very string.
    kavoStr path(L"");
    if (drive) path.cat(*drive);
    if (folder) {
        if (drive) path.attachSlash(0);
        path.cat(*folder);
    }
    if (name) {
        if (drive || folder) path.attachSlash(0);
        path.cat(*name);
    }
    if (ext) path.cat(*ext);
    w(path.w(), int(path.wlen()));
    return *this;
}

kavoStr& kavoStr::replacePath(const kavoStr* drive, const kavoStr* folder, const kavoStr* name,
                              const kavoStr* ext) {
    kavoStr parts[4];
    splitPath(&parts[0], &parts[1], &parts[2], &parts[3]);
    const kavoStr* replacements[4] = {drive, folder, name, ext};
    for (int i = 0; i < 4; ++i) {
        if (replacements[i]) parts[i] = *replacements[i];
    }
    return mergePath(&parts[0], &parts[1], &parts[2], &parts[3]);
}

kavoStr& kavoStr::replaceExt(const kavoStr& ext) {
    return replacePath(nullptr, nullptr, nullptr, &ext);
}

kavoStr& kavoStr::detachExt() {
    return replaceExt(kavoEmptyStr());
}

kavoStr& kavoStr::attachExt(const kavoStr& ext) {
    kavoStr current;
    splitPath(nullptr, nullptr, nullptr, &current);
    if (current.isEmpty()) replaceExt(ext);
    return *this;
}

const char* kavoStr::getFilenameC() const {
    const char* text = c();
    const char* name = text;
    for (const char* p = text; *p; ++p) {
        // Separators are ASCII, so a byte of a multi-byte character never matches one.
        if (isSlash(static_cast<unsigned char>(*p))) name = p + 1;
    }
    return name;
}

const wchar_t* kavoStr::getFilenameW() const {
    const wchar_t* text = w();
    const wchar_t* name = text;
    for (const wchar_t* p = text; *p; ++p) {
        if (isSlash(*p)) name = p + 1;
    }
    return name;
}

const wchar_t* kavoStr::getFilenameT() const {
    return getFilenameW();
}

kavoStr& kavoStr::attachSlash(wchar_t slash) {
    if (isEmpty() || isSlashEnded(*this)) return *this;
    cat(slash ? slash : kAddedSlash);
    return *this;
}

kavoStr& kavoStr::detachSlash() {
    if (isSlashEnded(*this)) {
        const std::wstring text(w(), wlen());
        w(text.data(), int(text.size() - 1));
    }
    return *this;
}

kavoStr& kavoStr::replaceSlash(wchar_t slash) {
    std::wstring text(w(), wlen());
    for (wchar_t& ch : text) {
        if (isSlash(ch)) ch = slash;
    }
    w(text.data(), int(text.size()));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Lists

ferolArrayString* kavoStr::splitBy(const char* separator, bool skipEmpty) const {
    return split(c(), separator, skipEmpty);
}

ferolArrayString* kavoStr::splitBy(const wchar_t* separator, bool skipEmpty) const {
    return split(w(), separator, skipEmpty);
}

// ---------------------------------------------------------------------------------------------
// Wildcards

bool kavoStr::match(const char* text, const char* pattern) {
    return wildMatch<char, false>(text, pattern);
}
bool kavoStr::match(const wchar_t* text, const wchar_t* pattern) {
    return wildMatch<wchar_t, false>(text, pattern);
}
bool kavoStr::imatch(const char* text, const char* pattern) {
    return wildMatch<char, true>(text, pattern);
}
bool kavoStr::imatch(const wchar_t* text, const wchar_t* pattern) {
    return wildMatch<wchar_t, true>(text, pattern);
}

bool kavoStr::match(const kavoStr* pattern) const {
    return pattern && match(w(), pattern->w());
}
bool kavoStr::match(const kavoStr& pattern) const {
    return match(w(), pattern.w());
}
bool kavoStr::match(const char* pattern) const {
    return match(c(), pattern);
}
bool kavoStr::match(const wchar_t* pattern) const {
    return match(w(), pattern);
}
bool kavoStr::imatch(const kavoStr* pattern) const {
    return pattern && imatch(w(), pattern->w());
}
bool kavoStr::imatch(const kavoStr& pattern) const {
    return imatch(w(), pattern.w());
}
bool kavoStr::imatch(const char* pattern) const {
    return imatch(c(), pattern);
}
bool kavoStr::imatch(const wchar_t* pattern) const {
    return imatch(w(), pattern);
}

// ---------------------------------------------------------------------------------------------
// Base64

kavoStr& kavoStr::toBase64(const void* data, unsigned int count) {
    if (!data) count = 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve((count + 2) / 3 * 4);
    for (unsigned i = 0; i < count; i += 3) {
        const unsigned left = count - i;
        const unsigned group = (unsigned(bytes[i]) << 16) | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? unsigned(bytes[i + 2]) : 0);
        text += kBase64Digits[(group >> 18) & 63];
        text += kBase64Digits[(group >> 12) & 63];
        text += left > 1 ? kBase64Digits[(group >> 6) & 63] : '=';
        text += left > 2 ? kBase64Digits[group & 63] : '=';
    }
    c(text.data(), int(text.size()));
    return *this;
}

int kavoStr::fromBase64(void** out) {
    if (!out) return 0;
    const char* text = c();
    const std::size_t n = clen();
    // Only whole groups of four are Base64; anything else decodes to nothing.
    if (n == 0 || n % 4 != 0) return 0;
    // At most two "=" pad a group: more would make the last group shorter than nothing.
    std::size_t pads = 0;
    while (pads < 2 && text[n - 1 - pads] == '=')
        ++pads;
    const std::size_t count = n / 4 * 3 - pads;

    if (!*out) *out = new unsigned char[count];
    auto* bytes = static_cast<unsigned char*>(*out);
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned group = (base64Digit(text[i]) << 18) | (base64Digit(text[i + 1]) << 12) |
                               (base64Digit(text[i + 2]) << 6) | base64Digit(text[i + 3]);
        for (int shift = 16; shift >= 0 && written < count; shift -= 8) {
            bytes[written++] = static_cast<unsigned char>(group >> shift);
        }
    }
    return int(count);
}

// ---------------------------------------------------------------------------------------------
// URL text

kavoStr& kavoStr::toURL() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char* text = c();
    const std::size_t n = clen();
    // Every byte may become three; nothing is cut, however long the text.
    std::string encoded;
    encoded.reserve(3 * n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_';
        if (keep) {
            encoded += char(byte);
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    c(encoded.data(), int(encoded.size()));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Fixed-point text

kavoStr& kavoStr::fromF(double value, int width, int digits, bool withSign) {
    if (digits < 0) digits = 0;
    const double magnitude = std::fabs(value);
    std::string whole;
    std::string fraction;
    if (std::isfinite(magnitude)) {
        const double scale = std::pow(10.0, digits);
        const double rounded =
            std::isfinite(magnitude * scale) ? std::round(magnitude * scale) / scale : magnitude;
        const double integer = std::floor(rounded);
        whole = fixedText(integer, 0);
        if (digits > 0) {
            // "0.25" without its leading zero: the point and the digits.
            fraction = fixedText(rounded - integer, digits);
            fraction.erase(0, fraction.find('.'));
        }
    } else {
        whole = fixedText(magnitude, 0);
    }

    // Right-aligned in the width; a negative width aligns left, as printf does.
    const std::size_t field = std::size_t(width < 0 ? -(long long)width : width);
    if (whole.size() < field) {
        const std::string blanks(field - whole.size(), ' ');
        whole = width < 0 ? whole + blanks : blanks + whole;
    }

    std::string text;
    if (withSign) text += value > 0 ? '+' : value < 0 ? '-' : ' ';
    text += whole;
    text += fraction;
    c(text.data(), int(text.size()));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// UTF-8

unsigned int kavoStr::utf8(const char* text, int* count) {
    auto const* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned lead = bytes[0];
    int extra = 0;
    unsigned code = lead;
    if (lead >= 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    }
    for (int i = 1; i <= extra; ++i) {
        // A sequence cut short by the terminator: the lead byte alone, so that a caller
        // advancing by the count never steps over the end of the text.
        if (bytes[i] == 0) {
            if (count) *count = 1;
            return lead;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    if (count) *count = extra + 1;
    return code;
}

// ---------------------------------------------------------------------------------------------
// Anchors: exported, never called, no effect.

void mirbFunc_wcsnicmp() {}
void mirbFunc__bytesW() {}
void mirbFunc_kavoStr_match() {}
void mirbFunc_kavoStr_base64() {}
void mirbFunc_kavoStr_fromF() {}
