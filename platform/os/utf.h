// Locale-free conversion between UTF-8, UTF-16 and UTF-32.
//
// Hosts commonly run plug-ins in the "C" locale, where the C library's multibyte functions reject
// every non-ASCII byte, so all text conversion of the system goes through these functions instead.
// Malformed input never fails: each ill-formed UTF-8 subsequence, lone surrogate or value outside
// the Unicode range becomes U+FFFD, and every decoding step consumes at least one unit, so no loop
// over a hostile text can stall.
#pragma once

#include <cstddef>
#include <cstdint>

namespace utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// A Unicode scalar value for any 32-bit unit: surrogates and values above U+10FFFF become U+FFFD.
constexpr char32_t scalar(std::uint32_t unit) noexcept {
    return (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) ? kReplacement : char32_t(unit);
}

// Decodes the character at text[pos] (pos < length) and moves pos past it. An ill-formed
// subsequence gives U+FFFD and is skipped as a whole, but never past a byte that may start the
// next character.
char32_t decodeUtf8(const char* text, std::size_t length, std::size_t& pos) noexcept;

// Bytes of the UTF-8 form of scalar(c): 1 to 4.
std::size_t utf8Size(char32_t c) noexcept;

// Writes the UTF-8 form of scalar(c) to out (room for 4 bytes); returns the bytes written.
std::size_t encodeUtf8(char32_t c, char* out) noexcept;

// Decodes the character at text[pos] (pos < length) and moves pos past it; a lone surrogate
// gives U+FFFD and consumes one unit.
char32_t decodeUtf16(const char16_t* text, std::size_t length, std::size_t& pos) noexcept;

// Writes the UTF-16 form of scalar(c) to out (room for 2 units); returns the units written.
std::size_t encodeUtf16(char32_t c, char16_t* out) noexcept;

// UTF-8 bytes to 32-bit characters (wchar_t or char32_t). With a null out, only counts.
// Returns the number of characters.
template <class Unit32> std::size_t utf8ToUtf32(const char* text, std::size_t length, Unit32* out) noexcept {
    static_assert(sizeof(Unit32) == 4, "a 32-bit character type is required");
    std::size_t pos = 0, count = 0;
    while (pos < length) {
        const char32_t c = decodeUtf8(text, length, pos);
        if (out) out[count] = Unit32(c);
        ++count;
    }
    return count;
}

// 32-bit characters to UTF-8 bytes. With a null out, only counts. Returns the number of bytes.
template <class Unit32> std::size_t utf32ToUtf8(const Unit32* text, std::size_t length, char* out) noexcept {
    static_assert(sizeof(Unit32) == 4, "a 32-bit character type is required");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t c = scalar(std::uint32_t(text[i]));
        bytes += out ? encodeUtf8(c, out + bytes) : utf8Size(c);
    }
    return bytes;
}

} // namespace utf
