#pragma once

// The sample banks: 16-bit mono samples in factory files ".smp", all loaded with their data by
// the first instance, read by every instance's voices without locks, freed by the last.
//
// File "NNN Name.smp": the bank header of the kind Samples (version 1), i32 number of samples
// (0..1,024), then each sample: u32 rate in Hz, u32 loop start (a data position, 0 = played
// once), u32 size of the data in bytes, and the frames (i16).

#include "framework/core/kavoStr.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/sampleID.h"
#include "instrument/wavetableID.h"

#include <array>
#include <cstdint>
#include <functional>

class tDataFileReader;

inline constexpr int maxSamples = 1024; // per bank
// The frames are 16-bit: this scale makes them -1..1.
inline constexpr float sampleScale = 1.0f / 32768.0f;
// Sample rates outside this range are limited to it: 0 would hold a note still, a huge rate
// would make the oscillator wrap thousands of times per output sample.
inline constexpr uint32_t minSampleRate = 1000;
inline constexpr uint32_t maxSampleRate = 384000;

struct tSample {
    uint32_t rate; // Hz
    // Data position at which playback goes on after the last frame; 0 for a sample played once.
    // Always 0..numFrames.
    int32_t loopStart;
    int32_t numFrames;
    // numFrames + 3 elements: a copy of the first frame, the frames, then copies of the elements
    // at loopStart and loopStart + 1, so that the four-point interpolation needs no bounds tests.
    // Null while the data are not in memory; numFrames and loopStart are 0 then.
    int16_t* data;
    // Left 0 by the loader and never written afterwards: a sample can serve regions with other root
    // keys, so every voice keeps the root key of its own region (tPoly::rootKey).
    int32_t rootKey;

    // Where the frames lie in the bank file and what loopStart and numFrames are once they are
    // read, so that the data can come back after freeSampleBanks(false).
    unsigned long long fileOffset;
    int32_t fileLoopStart;
    int32_t fileFrames;
};

struct tSampleBank {
    int32_t number; // the file's three-digit number
    char name[bankNameSize];
    int32_t numSamples;
    tSample* samples;
};

struct tSampleList {
    int32_t numBanks;
    tSampleBank* banks; // in the sorted order of the files
};

extern tSampleList sampleList;
// Bank number -> position in sampleList, -1 for a number without a loaded file.
extern tBankNumberTable seqnSample;
// The sorted bank file names as listed (".smp" in any case), by position; they give the on-demand
// loader its path.
extern kavoStr sampleFileList[maxBankFiles];
// The silent sample: no data, no frames. The voices play it for a wave without a key region.
extern tSample dummySample;

// Loads every bank of the folder (ending in "/") with all its data, after freeing what was
// loaded. False at the first file that cannot be used, after its error box; banks read before it
// stay usable, the failing one keeps the samples read completely, later ones stay empty.
bool loadSampleBanks(const kavoStr& folder);

// Gives the sample its data array for numFrames frames read from the file's position (reversed
// when swap is set; what the file no longer holds reads as 0) and sets the guard elements.
void _load1Sample(tSample* sample, bool swap, tDataFileReader* file);

// Makes sure the data of the region's sample are in memory, reading them from the bank file in the
// folder when they are not. True when they are there afterwards. Never on the audio thread: it
// reads the file, and one open bank file is kept between calls. With `held`, the error boxes wait
// there for the caller to show them after its locks.
bool loadSampleData(const kavoStr& folder, const tSampleID* region, tHeldBoxes* held = nullptr);
// The same for every region of a wavetable; the results are not used. Returns true.
bool loadWavetableSampleData(const kavoStr& folder, const tWavetableID* wavetable,
                             tHeldBoxes* held = nullptr);

// Frees the data of every sample (numFrames and loopStart become 0); with all also the banks,
// which leaves the list empty.
void freeSampleBanks(bool all);

// The sample a key region plays: the region's sample of its bank, or dummySample for a silent
// region or one that names no loaded sample. The voices take samples only through it.
tSample* regionSample(const tSampleID* region);

// The region's bank number for a region made silent at loading.
inline constexpr int16_t silentBank = -1;

// Test seam: called with the path each time the on-demand loader opens a bank file.
extern std::function<void(const kavoStr& path)> sampleFileOpenSeam;
