#pragma once

// The banks the editor's tests start from, written into a test's temporary folder before its first
// instance, which loads them for the whole process: the default sound set in the application
// folder, and beside it what the browser, the category lists and the wave arrows must cope with -
// a second melody wavetable category, one without wavetables, a patch category without patches,
// one of 40 patches, and a user bank of 10 patches in the user folder. Every patch is a melody
// single on one of the basic waves, named after its bank and position ("Forty 01", "Ten 10").
//
//     tTempFolder temp;
//     ASSERT_EQ(writeEditorBanks(temp), 0);
//     tEngineInstance instance; // the first instance loads them

#include "tests/support/tempFolder.h"
#include "tools/soundset/bankImage.h"

#include <string>
#include <vector>

namespace editorBanks {

// Wavetable category numbers beside the default set's 0 (melody) and 1 (drums).
inline constexpr int moreWaves = 2; // "002 More Waves.wvt", melody
inline constexpr int numMoreWaves = 3;
inline constexpr int noWaves = 3; // "003 No Waves.wvt", melody, no wavetables
// Patch category numbers beside the default set's 0, 1 and 50.
inline constexpr int noPatches = 10;    // "010 No Patches.pth"
inline constexpr int fortyPatches = 20; // "020 Forty.pth"
inline constexpr int numFortyPatches = 40;
// The user bank, "120 Ten.usr"; the first instance adds empty user banks up to four.
inline constexpr int tenUserPatches = 120;
inline constexpr int numTenUserPatches = 10;

} // namespace editorBanks

// Writes the banks: 0, or the error code of the first file that could not be written (named in
// failedFile when given).
int writeEditorBanks(const tTempFolder& temp, std::string* failedFile = nullptr);

// A user bank file of the patches: the records of a patch bank under the user kind's header.
tBankImage userBankFileImage(const std::vector<tPatchData>& patches, tByteOrder order = tByteOrder::machine);
