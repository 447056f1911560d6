#pragma once

// The patch colours that the user gives patches in the browser, for every category of the patch
// list, factory and user, kept in one file of the user folder:
//
//     bank header of the kind Patch Color, version 1
//     i32     number of category records
//     per record: u32 category number (0..999); i32 number of colours n; n i16 colours, one per
//             patch in patch order
//
// A colour is an index into the editor's palette of nine; whatever a file or a bank holds is
// reduced into 0..8 before anything uses it.

#include "framework/core/kavoStr.h"
#include "instrument/files/byteWriter.h"

#include <cstdint>

inline constexpr const char* patchColorFileName = "Ondrix.plc";
inline constexpr uint32_t patchColorVersion = 1;
inline constexpr int numPatchColors = 9;

// The non-negative remainder of colour by the palette size: 11 gives 2, -3 gives 6.
uint16_t reducedPatchColor(int colour);

// Applies the colour file at path to the loaded categories. The records of categories that are
// not loaded or have no patches are kept as read, for the writer. False when it cannot be opened
// (silently), is of another kind or version (after an error box), or is damaged (after its log
// line); the colours applied (and records kept) before the damage stay.
bool readPatchColorFile(const kavoStr& path);

// Reduces every patch colour of the list into 0..8 and makes the file: one record per category,
// in list order, where a category without patches has the record kept for its number if there is
// one; then the kept records that no category took, unchanged. The caller holds the lock that
// guards the patch arrays.
tByteImage patchColorImage();

// Writes the image to path through a temporary file. 0, or the error code of the first failure
// after logging "file not created : <path> [<code>]"; the old file then stays as it was.
int writePatchColorFile(const kavoStr& path, const tByteImage& image);
