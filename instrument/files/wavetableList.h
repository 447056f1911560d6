#pragma once

// The wavetable banks: one factory file ".wvt" per category, loaded by the first instance and
// shared read-only by every instance until the last one frees them. A wavetable is a list of
// key regions, each naming a sample of a sample bank (sampleList.h).
//
// File "NNN Name.wvt": the bank header of the kind Wavetables (version 1), u32 kind (0 melody,
// 1 drum), i32 number of wavetables (0..128), then each wavetable: a 24-byte name, a key-follow
// byte, i16 number of regions (0..16) and the regions, four i16 each (tSampleID).

#include "instrument/files/bankFiles.h"
#include "instrument/files/sampleID.h"

#include <array>
#include <cstdint>

inline constexpr int maxWavetables = 128; // per category
inline constexpr int maxWaves = 16;       // key regions per wavetable

struct tWavetable {
    char name[bankNameSize];
    // Not 0: a melody oscillator follows the played note and the pitch bend; otherwise it always
    // sounds at the region's root key.
    bool keyFollow;
    int16_t numWaves;
    // The key regions by ascending top key. A region whose sample cannot be found was made silent
    // when it was loaded (silentBank), so that the key split stays as stored.
    tSampleID* waves;
};

struct tWavetableCategory {
    int32_t number; // the file's three-digit number
    char name[bankNameSize];
    uint32_t kind; // 0 melody, anything else drum
    int32_t numWvTbls;
    tWavetable* wavetables;
};

struct tWavetableList {
    int32_t numCategories;
    tWavetableCategory* categories; // in the sorted order of the files
};

extern tWavetableList wavetableList;
// Category number -> position in wavetableList, -1 for a number without a loaded file.
extern tBankNumberTable seqnWavetable;

// Loads every category file of the folder (ending in "/"), after freeing what was loaded. False at
// the first file that cannot be used, after its error box; the categories read before it stay
// usable, the failing one keeps the wavetables read completely, later ones stay empty.
bool loadWavetableBanks(const kavoStr& folder);
// Frees every category; the list is empty afterwards.
void freeWavetableBanks();
