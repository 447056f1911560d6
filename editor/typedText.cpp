/*
 * Helpers for text typed into editor fields: reading a plain decimal number, cutting committed
 * text to a byte limit without splitting a UTF-8 character, and upper-casing ASCII letters.
 */
#include "editor/typedText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A byte that continues a UTF-8 sequence (10xxxxxx).
bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::optional<double> readTypedNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    // Only one leading sign is taken here and applied at the end, since from_chars itself rejects
    // '+'.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // Only digits and at most one point may remain, so " -2.5 " gives -2.5, while "1e3", "." or ""
    // give nothing.
    if (digits == 0 || points > 1) return std::nullopt;
    double number = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return negative ? -number : number;
}

std::string committedText(const char* text, std::size_t limit) {
    if (!text) return {};
    // Reading at most limit + 1 bytes is enough to tell whether the text is too long, without
    // scanning past that.
    const std::size_t length = strnlen(text, limit + 1);
    if (length <= limit) return std::string(text, length);
    std::size_t cut = limit;
    // Backing up over continuation bytes keeps whole characters: with limit 3 and a two-byte
    // character at bytes 2 and 3, byte 3 continues it, so only "ab" is kept.
    while (cut > 0 && continuesCharacter(text[cut]))
        --cut;
    return std::string(text, cut);
}

std::string asciiUpperCase(std::string text) {
    // Only a to z change, so the bytes of UTF-8 sequences are left as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
