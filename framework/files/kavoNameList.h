#pragma once

// A list of names in a text file, one a line, as a skins root's image list is: each line without
// its carriage returns and trimmed of blanks, tabs, carriage returns and line feeds at both ends;
// empty lines skipped. The file is outside data: it is read in one pass and refused whole past a
// byte bound, and lines and names past their bounds are left out.

#include "framework/core/kavoStr.h"

#include <cstddef>
#include <string_view>
#include <vector>

struct tNameListBounds {
    // A longer file is refused whole.
    unsigned long long fileBytes;
    // A longer line (carriage returns not counted) is left out.
    std::size_t lineBytes;
    // The names after this many are left out.
    std::size_t names;
};

// The names of a list's text in their order. linesLeftOut (when given) tells whether a line or a
// name was left out for its bound.
std::vector<kavoStr> kavoNameListRead(std::string_view text, const tNameListBounds& bounds,
                                      bool* linesLeftOut);

// Reads the file at path whole: 0 with the names, else the file's error (its errno when it cannot
// be opened, EFBIG when it holds more than bounds.fileBytes) with no names.
int kavoNameListLoad(const kavoStr& path, const tNameListBounds& bounds, std::vector<kavoStr>* names,
                     bool* linesLeftOut);
