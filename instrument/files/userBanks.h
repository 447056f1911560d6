#pragma once

// The user banks: the categories that hold the patches the user stores, one file "NNN Name.usr"
// each in the user folder, after the factory categories in the patch list. A bank is the bank
// header of the kind User (version 1), the i32 number of patches (1..128) and the patch records
// (patchRecord.h) with 1..16 channels, 1..1,789 values per channel and 1..9 global values.
//
// User categories take numbers above 119, each above the one before, so that a number names one
// category only; a file whose own number does not fit that order is numbered after the one before
// it and named by its whole file name.

#include "framework/core/kavoStr.h"
#include "instrument/files/byteWriter.h"
#include "instrument/files/patchList.h"

#include <string>

class tDataFileReader;

inline constexpr const char* userBankExtension = ".usr";
// A process starts with at least this many user banks.
inline constexpr int minUserBanks = 4;
inline constexpr int firstUserNumber = 120;
inline constexpr const char* emptyPatchName = "<empty>";

// Reads the bank from the start of the file into the category at list position `position`,
// whose number and name are set. Null when the whole bank was read; otherwise the message of
// the error box for the damage, which is already logged, and the category keeps what was read
// completely before it. Colours are reduced into the palette.
const char* readUserBank(tDataFileReader& in, int position);

// "%03d %s" of the category's number and name: the name of its file without folder and extension.
std::string userBankStem(const tPatchCategory& ctg);

// The category's patches as a user bank file.
tByteImage userBankImage(const tPatchCategory& ctg);

// Writes a file image to path through a temporary file in its folder. 0, or the error code of the
// first failure; the old file then stays as it was.
int writeUserBankFile(const kavoStr& path, const tByteImage& image);
// The same for the category's patches.
int writeUserBankFile(const kavoStr& path, const tPatchCategory& ctg);
