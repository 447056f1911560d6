// The system string: an immutable, reference-counted UTF-16 text behind an opaque handle.
//
// The string type keeps a third form of every text in the handle the platform's own text services
// take. On this platform the handle is ours; it offers only what the string type needs of such a
// handle: creation from UTF-8 or UTF-32 bytes, length in UTF-16 units, substrings, conversion of a
// range into a bounded buffer, and shared ownership. Handles are immutable, so one handle may be
// read and retained or released from several threads at once.
#pragma once

#include <cstddef>

struct OsString;
using OsStringRef = const OsString*;

// Encoding identifiers, with the values the platform's text services publish for them.
inline constexpr unsigned kOsStringEncodingUTF8 = 0x08000100u;
inline constexpr unsigned kOsStringEncodingUTF32LE = 0x1c000100u;

// A new handle (reference count 1) holding the text of `byteCount` bytes in `encoding`; ill-formed
// input becomes U+FFFD. Null for an encoding other than the two above, or for null bytes with a
// non-zero count.
OsStringRef osStringCreateWithBytes(const void* bytes, std::size_t byteCount, unsigned encoding);

// Takes another reference to the same immutable text and returns it (null stays null).
OsStringRef osStringRetain(OsStringRef string);

// Drops one reference; the last one frees the text. Null is ignored.
void osStringRelease(OsStringRef string);

// A new handle holding `count` UTF-16 units from `start`, both cut to the text. Null for null.
OsStringRef osStringCreateSubstring(OsStringRef string, std::size_t start, std::size_t count);

// Length in UTF-16 units; 0 for null.
std::size_t osStringLength(OsStringRef string);

// Converts the UTF-16 units [start, start + count) (cut to the text) into `encoding`. With a null
// buffer it only measures; otherwise it writes at most `maxBytes` bytes and stops before the first
// character that does not fit whole, so a surrogate pair is never split. A lone surrogate becomes
// U+FFFD. Stores the bytes produced in *usedBytes (when not null) and returns the number of UTF-16
// units converted; 0 for a null string or an unknown encoding.
std::size_t osStringGetBytes(OsStringRef string, std::size_t start, std::size_t count, unsigned encoding,
                             void* buffer, std::size_t maxBytes, std::size_t* usedBytes);
