/*
 * Implements the UTF-8 and UTF-16 coders. Each encoder first passes its input through scalar, so
 * invalid code points are written as U+FFFD, and each decoder moves pos past the units it used.
 */
#include "platform/os/utf.h"

namespace utf {

char32_t decodeUtf8(const char* text, std::size_t length, std::size_t& pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte is always consumed, which guarantees progress even on a stray continuation
    // byte.
    const unsigned lead = byte(pos++);
    if (lead < 0x80) return lead;

    // The range of the first continuation byte excludes overlong forms, surrogates and values
    // above U+10FFFF; later continuation bytes are always 0x80..0xBF.
    unsigned need = 0, low = 0x80, high = 0xBF;
    char32_t c = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the replacement
    // branch, as do 0x80..0xBF and 0xF5..0xFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
        // E0 needs A0..BF next, which excludes overlong three-byte forms. ED needs 80..9F, which
        // excludes encoded surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
        // F0 needs 90..BF, which excludes overlong four-byte forms. F4 needs 80..8F, which
        // excludes values above U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }

    for (unsigned i = 0; i < need; ++i) {
        // A truncated sequence gives U+FFFD, with pos just after the bytes already accepted.
        if (pos >= length) return kReplacement;
        const unsigned next = byte(pos);
        // The bad byte is not consumed, so it can start the next character: E2 41 gives U+FFFD and
        // then 'A'.
        if (next < low || next > high) return kReplacement;
        // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (next & 0x3F);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

std::size_t utf8Size(char32_t c) noexcept {
    c = scalar(c);
    // U+FFFD, the result for invalid input, lies below 0x10000 and so counts 3 bytes.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::size_t encodeUtf8(char32_t c, char* out) noexcept {
    c = scalar(c);
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

char32_t decodeUtf16(const char16_t* text, std::size_t length, std::size_t& pos) noexcept {
    const char32_t first = text[pos++];
    if (first < 0xD800 || first > 0xDFFF) return first;
    if (first <= 0xDBFF && pos < length) {
        const char32_t second = text[pos];
        if (second >= 0xDC00 && second <= 0xDFFF) {
            ++pos;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    // A high surrogate with no low surrogate after it, or at the end, or a lone low surrogate,
    // consumes one unit only. The following unit is then decoded on its own.
    return kReplacement;
}

std::size_t encodeUtf16(char32_t c, char16_t* out) noexcept {
    c = scalar(c);
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    // For U+1F600 this leaves 0xF600, which splits into 0x3D high and 0x200 low bits, giving D83D
    // DE00.
    c -= 0x10000;
    out[0] = char16_t(0xD800 + (c >> 10));
    out[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

} // namespace utf
