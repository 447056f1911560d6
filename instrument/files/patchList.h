#pragma once

// The patch banks of the process: one category per factory file ".pth" (and, after them, per user
// bank), each with its patches. A patch is a stored sound for one channel (a single) or for
// adjacent channels (a combination): every channel's name and values, the send-effect values and
// the tempo of the patch.
//
// The first instance loads the list and the last one frees it. Afterwards only a stored patch
// changes it: the new arrays are swapped in under the configuration lock, which every patch load
// holds for its whole run, so a load on another instance's audio thread never meets freed memory.
// A category's patch array has room for maxPatches from the start and never moves.
//
// File "NNN Name.pth": the bank header of the kind Patches (version 1), i32 number of patches
// (0..128), then the patch records (patchRecord.h).

#include "framework/core/kavoStr.h"
#include "instrument/files/bankFiles.h"

#include <cstdint>

inline constexpr int maxPatchCategories = 128;
// Category numbers are three-digit file numbers.
inline constexpr int numCategoryNumbers = numBankNumbers;
inline constexpr int maxPatches = 128;       // per category
inline constexpr int maxPatchChans = 16;     // per patch
inline constexpr int maxPatchValues = 1789;  // per channel: locals 17 .. 1,805
inline constexpr int maxPatchGlobals = 9;    // the 8 send-effect values and the tempo
inline constexpr int numPatchSendValues = 8; // global parameters 9 .. 16
// Value counts that a stored channel gets from its mode.
inline constexpr int patchValuesMelody = 727; // locals 17 .. 743
inline constexpr int patchValuesDrum = 1789;  // locals 17 .. 1,805
inline constexpr int patchValuesNoMode = 681; // locals 17 .. 697: channel, sequencer and lanes

// Category colours (indices into the editor's patch palette).
inline constexpr int16_t userCategoryColor = 3;

struct tPatchChan {
    char name[bankNameSize];
    int32_t numValues;            // 1 .. 1,789
    float values[maxPatchValues]; // for locals 17, 18, ...; always room for all of them
};

struct tPatch {
    char name[bankNameSize];
    uint16_t colour; // 0..8
    int16_t numChs;  // 1..16
    tPatchChan* chans;
    int32_t numVals; // global values, 0..9
    float* vals;     // send-effect values 9..16, then the tempo (0: follows the host)
};

struct tPatchCategory {
    int32_t number; // 0..999
    char name[bankNameSize];
    int16_t colour;
    int32_t numPatches; // 0..128
    tPatch* patches;    // room for maxPatches, or null for a category that was never read
    uint8_t colorFile;  // the patch-colour file gave this category's colours
};

struct tPatchList {
    int32_t numCategories; // factory categories first, then user categories
    int32_t firstUser;     // position of the first user category
    tPatchCategory categories[maxPatchCategories];
};

extern tPatchList patchList;

// Category number -> position in patchList, -1 for a number that is not loaded.
extern tBankNumberTable seqnPatch;

// The colour of a factory category, fixed by its number.
int16_t factoryCategoryColor(int number);
// The colour of a factory patch: 1 for a single, 2 for a combination, each 2 more when one of its
// channels has the sequencer on.
uint16_t factoryPatchColor(const tPatch& patch);

// Frees the patch's channel and global arrays; the counts become 0.
void freePatchArrays(tPatch& patch);

// ---- Readers outside the engine's locks ---------------------------------------------------------
// What the editor shows of a category: copies taken under syncConfig, which a stored patch holds
// while it swaps a patch's arrays, so that no reader keeps a pointer into them.
struct tPatchSummary {
    char name[bankNameSize]; // terminated
    uint16_t colour;         // 0..8
    int16_t numChs;
    // One of its channels has "Seq.On" at 0.5 or above.
    bool sequenced;
};
struct tPatchCategorySummary {
    int32_t number;
    char name[bankNameSize]; // terminated
    int16_t colour;
    int32_t numPatches; // 0..128; the patches below it are filled when asked for
    tPatchSummary patches[maxPatches];
};
// The number of loaded categories.
int numPatchCategories();
// The category at list position c, with its patches when `withPatches`; false (out cleared) for a
// position outside the list.
bool copyPatchCategory(int c, tPatchCategorySummary* out, bool withPatches = true);
// Gives patch p of the category at list position c the colour 0..8; false for a patch or a colour
// outside its range.
bool setPatchColour(int c, int p, int colour);

// Loads every factory category of the folder (ending in "/"), after freeing the whole list. False
// at the first file that cannot be used, after its error box; the categories read before it stay
// usable, the failing one keeps the patches read completely, later ones stay empty.
bool loadPatchBanks(const kavoStr& folder);
// Frees every category, factory and user; the list is empty afterwards.
void freePatchBanks();
