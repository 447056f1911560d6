// What the user types into the editor's text fields, read strictly: numbers (the tuning, the
// tempo, the cents of a tuning scale) and the texts a field commits. Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A committed text keeps at most this many bytes: the engine's names hold 23 characters.
inline constexpr std::size_t kCommittedTextLimit = 23;

// A decimal number as typed: blanks (spaces, tabs) around it, an optional sign, digits with at
// most one decimal point and at least one digit; nothing else. No exponent, no hexadecimal form,
// no "nan" or "inf", whatever the C library's readers take. Nothing when the text is not such a
// number or the number lies beyond what a double holds (too large, or too small to tell from 0).
// Independent of the locale.
std::optional<double> readTypedNumber(std::string_view text);

// The text's first `limit` bytes, cut back to the start of a UTF-8 character so that no character
// is split. Null reads as empty.
std::string committedText(const char* text, std::size_t limit = kCommittedTextLimit);

// The ASCII letters in upper case; every other byte, those of UTF-8 sequences too, unchanged.
std::string asciiUpperCase(std::string text);
