#pragma once

// What the factory bank loaders share: finding their files in the application data folder and
// reading the number and the name out of a file name such as "012 Strings".

#include "framework/core/kavoStr.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// At most this many files of one kind are loaded.
inline constexpr int maxBankFiles = 128;
// File numbers run from 000 to 999; the `seqn` tables have one entry for each.
inline constexpr int numBankNumbers = 1000;
// A `seqn` table before anything is loaded: every number leads nowhere (-1).
using tBankNumberTable = std::array<int32_t, numBankNumbers>;
constexpr tBankNumberTable emptyBankNumberTable() {
    tBankNumberTable table{};
    table.fill(-1);
    return table;
}

// Name fields of the bank records: 23 bytes and a zero.
inline constexpr std::size_t bankNameSize = 24;

// Error boxes held back while the caller holds locks that audio blocks wait for: a box waits for
// the user. The caller shows them once it has let go of its locks.
class tHeldBoxes {
public:
    void add(const char* message, const kavoStr& path) { boxes.emplace_back(message, path); }
    // Shows the boxes in the order they came, once each.
    void show();

private:
    std::vector<std::pair<const char*, kavoStr>> boxes;
};

// Shows the error box of a bank file that cannot be used: the message, the file's full path as the
// detail, the title "Kestrova Ondrix". The box writes both to the log first. With `held`, the box
// waits there instead.
void bankFileErrorBox(const char* message, const kavoStr& path, tHeldBoxes* held = nullptr);

// Lists the files "*<extension>" of the folder (which ends in "/"), the extension matched in any
// case, keeps at most maxBankFiles of them in listing order and sorts them by their names without
// the extension in natural order ("2 Pads" before "10 Bass"). The names are kept whole, as the
// folder has them, so that "120 Mine.USR" is opened under its own name. Folders are skipped.
// Returns the number of names.
int listBankFiles(const kavoStr& folder, const char* extension, kavoStr (&names)[maxBankFiles]);

// A listed file name without its extension: "012 Strings.PTH" gives "012 Strings".
kavoStr bankFileStem(const kavoStr& fileName);

// The number of a file name: the value of the decimal digits at its start, at most three of
// them, so always 0..999 ("-1 x" and "abc" give 0).
int bankNumber(const char* fileName);

// The name part of a file name, from its fifth character on, cut to 23 bytes and ended by a
// zero byte; a shorter file name gives an empty name.
void bankName(const char* fileName, char (&name)[bankNameSize]);

// Copies at most size - 1 of the length bytes of text into the field and zeroes the rest. A cut
// never ends inside a UTF-8 character: the name is shown and becomes part of a file name again.
void copyNameField(char* field, std::size_t size, const char* text, std::size_t length);
