#pragma once

// Scala tuning files (".scl"): the text format that tuning programs exchange scales in. This system
// reads the first twelve pitches of a file into the twelve cent offsets of a tuning scale and
// writes a scale as a file of twelve pitches.
//
// Reading: lines end at CR, LF or CR LF (a leading UTF-8 byte-order mark is skipped) and are
// trimmed of blanks, tabs, CR and LF at both ends; a line that starts with "!" is a comment. Every
// other line counts, empty or not: the first is the description, the second the note count (its
// leading integer; above 12 counts as 12, 0, negative or no number loads nothing), each later
// non-empty line one pitch. A pitch's value is the first token of its line: with a "." it is in
// cents, else a ratio "a/b" or a single number. Pitch k (1, 2, ...) gives pitch class k mod 12 the
// offset round(cents) - 100 k, limited to -50..50; a value that is no number, a ratio not above 0
// and anything that is not finite count as 0 cents.
//
// A text is a scale only when it has a description line, a note count of 1 or more, and at least
// one pitch among those read that is a finite number or ratio: anything else (an empty, binary or
// UTF-16 file, a note count of 0 or none) is refused rather than read as a scale of zeros. A file
// larger than 1 MiB holds no scale and is refused unread.

#include "framework/core/kavoStr.h"
#include "instrument/state/tuningScale.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using tScalaOffsets = std::array<int32_t, numPitchClasses>;

// The offsets a Scala load limits to.
inline constexpr int32_t scalaOffsetLimit = 50;
// The largest Scala file that is read: a scale of a few hundred pitches with comments takes some
// kilobytes, so a bigger file holds no scale, and refusing it unread keeps the editor responsive.
inline constexpr std::size_t scalaMaxFileSize = 1024 * 1024;
// The most of one line that is kept; the rest of a longer line is dropped.
inline constexpr std::size_t scalaMaxLine = 64 * 1024;

// Reads a Scala text in pieces of any size, so that a file is read only as far as its pitches go
// and no line holds more than scalaMaxLine bytes in memory. A text whose pitches need more than
// maxBytes bytes is too large: the reader looks at no byte past maxBytes.
class tScalaReader {
public:
    explicit tScalaReader(std::size_t maxBytes = scalaMaxFileSize) : limit(maxBytes) {}
    // Takes the next piece of the text; false once every pitch that counts is read (more text
    // changes nothing).
    bool feed(std::string_view piece);
    // The end of the text: a last line without a line end counts too.
    void finish();
    // The offsets of pitch classes C .. B; the classes no pitch reached keep 0.
    const tScalaOffsets& offsets() const { return result; }
    // More than maxBytes bytes came before the last pitch that counts.
    bool tooLarge() const { return overLimit; }
    // What was read is a scale (see above): its offsets may be applied.
    bool isScale() const { return !overLimit && linesCounted >= 2 && noteCount >= 1 && readable >= 1; }

private:
    void endLine();
    bool done() const;

    tScalaOffsets result{};
    std::string line;
    std::size_t limit;
    // The bytes looked at so far: never more than limit.
    std::size_t taken = 0;
    bool overLimit = false;
    // Lines that counted so far: 0, 1 after the description, 2 after the note count.
    int linesCounted = 0;
    int noteCount = 1;
    int pitches = 0;
    // Pitches whose value was a finite number or ratio.
    int readable = 0;
    // The first line was ended (a byte-order mark only leads the first one).
    bool started = false;
    // The last character was a CR, so that an LF right after it ends no second line.
    bool afterCR = false;
    // Characters arrived since the last line end.
    bool lineOpen = false;
};

// The offsets of a whole Scala text; none when the text is larger than scalaMaxFileSize or holds no
// scale.
std::optional<tScalaOffsets> parseScala(std::string_view text);

// The file that saveScala writes: its eighteen lines for the file's name (without folder).
std::string scalaText(const char* fileName, const tTuningScale& scale);

// Writes the scale as a Scala file of 12 pitches through the safe writer: 0, or 3 when the file
// cannot be created or written (an old file then stays as it was).
int saveScala(const kavoStr& path, const tTuningScale& scale);

// Reads the Scala file at path: 0 with the offsets, 3 when it cannot be opened, or 6 when it is
// larger than scalaMaxFileSize (refused before a byte of it is read) or holds no scale. The offsets
// are written only on success.
int loadScala(const kavoStr& path, tScalaOffsets* offsets);
