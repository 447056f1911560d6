/*
 * Implements the opaque string handle as a heap OsString holding UTF-16 units and an atomic
 * reference count. Creation decodes UTF-8 or little-endian UTF-32 bytes through the utf functions
 * into UTF-16. osStringCreateSubstring copies units into a new handle. osStringGetBytes decodes
 * the units again and re-encodes them into the caller's buffer. Each create function returns a
 * count of 1, and osStringRelease deletes the object when the count reaches zero.
 */
#include "platform/os/osString.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/os/utf.h"

struct OsString {
    // mutable, so that retain and release can work through the const handle type.
    mutable std::atomic<std::uint32_t> references{1};
    std::u16string units;
};

namespace {

void appendUtf16(std::u16string& units, char32_t c) {
    char16_t pair[2];
    units.append(pair, utf::encodeUtf16(c, pair));
}

bool supported(unsigned encoding) {
    return encoding == kOsStringEncodingUTF8 || encoding == kOsStringEncodingUTF32LE;
}

} // namespace

OsStringRef osStringCreateWithBytes(const void* bytes, std::size_t byteCount, unsigned encoding) {
    // A null pointer is accepted with zero bytes and gives an empty string.
    if (!supported(encoding) || (!bytes && byteCount > 0)) return nullptr;
    auto* string = new OsString;
    const auto* in = static_cast<const unsigned char*>(bytes);
    if (encoding == kOsStringEncodingUTF8) {
        // UTF-8 never needs more UTF-16 units than bytes, so this reservation is enough.
        string->units.reserve(byteCount);
        const auto* text = static_cast<const char*>(bytes);
        // decodeUtf8 always advances pos, so this loop ends.
        for (std::size_t pos = 0; pos < byteCount;)
            appendUtf16(string->units, utf::decodeUtf8(text, byteCount, pos));
    } else {
        string->units.reserve(byteCount / 4 + 1);
        std::size_t i = 0;
        for (; i + 4 <= byteCount; i += 4) {
            // Bytes are assembled little-endian: 41 00 00 00 gives U+0041. scalar turns surrogates
            // and values above U+10FFFF into U+FFFD.
            const std::uint32_t unit = std::uint32_t(in[i]) | std::uint32_t(in[i + 1]) << 8 |
                                       std::uint32_t(in[i + 2]) << 16 | std::uint32_t(in[i + 3]) << 24;
            appendUtf16(string->units, utf::scalar(unit));
        }
        // One to three leftover bytes give a single U+FFFD, so 6 bytes give one character plus the
        // replacement.
        if (i < byteCount) appendUtf16(string->units, utf::kReplacement); // a cut-off last unit
    }
    return string;
}

OsStringRef osStringRetain(OsStringRef string) {
    // Relaxed ordering suffices here, because the caller already holds a reference and the object
    // cannot be freed meanwhile.
    if (string) string->references.fetch_add(1, std::memory_order_relaxed);
    return string;
}

void osStringRelease(OsStringRef string) {
    // acq_rel makes every earlier use by other threads visible before the last holder deletes the
    // object.
    if (string && string->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete string;
}

OsStringRef osStringCreateSubstring(OsStringRef string, std::size_t start, std::size_t count) {
    if (!string) return nullptr;
    const std::size_t length = string->units.size();
    // A start beyond the end is clamped, which gives an empty substring and keeps length - start
    // from underflowing.
    start = std::min(start, length);
    auto* part = new OsString;
    part->units.assign(string->units, start, std::min(count, length - start));
    return part;
}

std::size_t osStringLength(OsStringRef string) {
    return string ? string->units.size() : 0;
}

std::size_t osStringGetBytes(OsStringRef string, std::size_t start, std::size_t count, unsigned encoding,
                             void* buffer, std::size_t maxBytes, std::size_t* usedBytes) {
    std::size_t used = 0, pos = 0;
    if (string && supported(encoding)) {
        const std::size_t length = string->units.size();
        start = std::min(start, length);
        // Taking min(count, length - start) avoids the overflow that start + count could cause,
        // for example with count = SIZE_MAX.
        const std::size_t end = start + std::min(count, length - start);
        auto* out = static_cast<unsigned char*>(buffer);
        const bool utf8 = encoding == kOsStringEncodingUTF8;
        pos = start;
        while (pos < end) {
            std::size_t next = pos;
            // Decoding stops at end, so a pair split by the range's end decodes as a lone
            // surrogate and becomes U+FFFD.
            const char32_t c = utf::decodeUtf16(string->units.data(), end, next);
            // Any decoded value takes 1 to 4 bytes in UTF-8; U+FFFD, for instance, takes 3. UTF-32
            // always takes 4.
            const std::size_t size = utf8 ? utf::utf8Size(c) : 4;
            if (out) {
                // Written bytes never exceed maxBytes, so the subtraction cannot underflow.
                // Stopping here leaves pos at the start of the character that did not fit.
                if (size > maxBytes - used) break;
                if (utf8) {
                    utf::encodeUtf8(c, reinterpret_cast<char*>(out + used));
                } else {
                    // Little-endian output: the lowest byte is written first.
                    for (int shift = 0; shift < 32; shift += 8)
                        out[used + shift / 8] = static_cast<unsigned char>(c >> shift);
                }
            }
            used += size;
            pos = next;
        }
        // The count of converted units is taken relative to start; a surrogate pair counts as 2.
        pos -= start;
    }
    if (usedBytes) *usedBytes = used;
    return pos;
}
