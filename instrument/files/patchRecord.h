#pragma once

// The patch record, shared by the factory banks ".pth" and the user banks ".usr":
//
//     24      patch name, ended by a zero byte
//     2       u16 colour 0..8
//     2       i16 number of channels, 1..16
//     4       u32 size of the rest of the record: the sum over the channels of 28 + 4 n, plus
//             4 + 4 g; readers skip it
//     per channel: 24-byte name; i32 value count n, 1..1,789; n f32 values for the locals 17 ..
//             17 + n - 1
//     4       i32 number of global values g, 0..9 (9 when written)
//     4 g     f32 global values: the 8 send-effect values, then the tempo (0: follows the host)
//
// A bank holds the i32 number of patches after its header, then the records one after another.
// The reader checks every count against its limit and against the bytes left before it allocates
// or reads anything it counts, so that a damaged bank gives a fault and never an overlong read.

#include "instrument/files/byteWriter.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/patchList.h"

#include <cstdint>
#include <span>

class tDataFileReader;

// The version of the patch and user banks.
inline constexpr uint32_t patchBankVersion = 1;

// Smallest sizes in a file: the fixed part of a record; a channel with one value; a record of one
// such channel and no global value.
inline constexpr unsigned long long patchHeaderBytes = 32;
inline constexpr unsigned long long patchChanMinBytes = 32;
inline constexpr unsigned long long patchMinBytes = patchHeaderBytes + patchChanMinBytes + 4;

// The count that made a bank unusable.
enum class tPatchFaultKind {
    none,
    patches,  // the number of patches: above 128, below the minimum, or more than the file holds
    channels, // a patch's number of channels: outside 1..16, or more than the file holds
    values,   // a channel's number of values: outside 1..1,789, or more than the file holds
    globals,  // a patch's number of global values: outside min..9, or more than the file holds
};

struct tPatchFault {
    tPatchFaultKind kind = tPatchFaultKind::none;
    int32_t count = 0; // the refused count
    int patch = 0;     // position of the patch in the bank
    int chan = 0;      // position of the channel in the patch
};

// The smallest counts a kind of bank accepts.
struct tPatchLimits {
    int32_t minPatches;
    int32_t minGlobals;
};
inline constexpr tPatchLimits factoryPatchLimits{0, 0};
inline constexpr tPatchLimits userPatchLimits{1, 1};

// Reads the number of patches and the records after it into the category, which gets room for
// 128 patches when it has none. Patch and channel names are ended by a zero byte whatever the
// file holds; colours are kept as stored. On a fault the patches read completely stay in the
// category (numPatches tells how many), the damaged one keeps only its name (in the slot after
// them) for the caller's message, and nothing more is read.
tPatchFault readPatchRecords(tDataFileReader& in, tPatchCategory& ctg, tPatchLimits limits);

// The size that a record states for the bytes after its fixed part.
uint32_t patchRestSize(const tPatch& patch);
// Appends the record of a patch whose counts are within their limits.
void putPatchRecord(tByteWriter& out, const tPatch& patch);
// A whole bank of the kind (Patches or User): header, number of patches, records.
tByteImage patchBankImage(tDataKind kind, std::span<const tPatch> patches,
                          tByteOrder order = tByteOrder::machine);
