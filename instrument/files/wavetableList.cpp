/*
 * Loads the wavetable category files of a folder into the global wavetableList and frees them
 * again. loadWavetableBanks frees the old list, lists the ".wvt" files and makes one zeroed
 * category per file. It records each category's position in seqnWavetable under the number in its
 * file name, then lets tCategoryReader parse the files in order, stopping at the first that fails.
 * The reader checks the header, bounds every count both by its maximum and by the bytes left in
 * the file before it allocates, and makes regions whose sample is not loaded silent. It looks
 * regions up through seqnSample and sampleList, so the sample banks must be loaded before the
 * wavetables.
 */
#include "instrument/files/wavetableList.h"

#include "framework/core/kavoLog.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/sampleList.h"
#include "instrument/ondrixIdentity.h"

#include <new>

// Empty until the first load, so a lookup before it finds no category.
tWavetableList wavetableList = {0, nullptr};
constinit tBankNumberTable seqnWavetable = emptyBankNumberTable();

namespace {

// The smallest record of a wavetable in a file: name, flag and region count, no regions.
constexpr unsigned long long wavetableMinBytes = bankNameSize + 1 + 2;
// Four i16 per region: bank, sample, root key and top key.
constexpr unsigned long long regionBytes = 8;
constexpr uint32_t acceptedVersions[] = {1};

// True when the region names a sample that the loaded sample banks hold and a root key that is
// a MIDI note.
bool regionPlayable(const tSampleID& region) {
    // A root key outside 0..127 is not a MIDI note.
    if (region.rootKey < 0 || region.rootKey > 127) return false;
    if (region.bank < 0 || region.bank >= numBankNumbers) return false;
    // seqnSample maps the bank number to a position in sampleList; a position that is negative or
    // not below numBanks means the bank is not loaded.
    const int32_t position = seqnSample[region.bank];
    if (position < 0 || position >= sampleList.numBanks) return false;
    return region.sample >= 0 && region.sample < sampleList.banks[position].numSamples;
}

// Reads one category file into ctg (position in the list: position). False after the box.
class tCategoryReader {
public:
    tCategoryReader(tWavetableCategory& ctg, int position, const kavoStr& path)
        : ctg(ctg), position(position), path(path), in(path) {}

    bool read() {
        // A nonzero result means the file could not be opened; this is checked before the header
        // so that the two errors are not mixed up.
        if (in.getResult()) {
            __log(4, true, "Wavetables file open error : %03d %s", position, ctg.name);
            return fail("Wavetables file open error.");
        }
        uint32_t version = 0;
        const int header = readBankHeader(in, dataWavetables, acceptedVersions, &version);
        if (header == fileWrongFormat) {
            __log(4, true, "Wavetables file ID is not correct : %03d %s", position, ctg.name);
            return fail("Wavetables file ID is not correct.");
        }
        if (in.isSwapping()) logCategory(1, false, "Wavetable endian doesn't matched.");
        if (header != fileOK) {
            logCategory(4, true, "wavetable file version is not supported.");
            return fail("Wavetables file version is not supported.");
        }

        int32_t count = 0;
        // The kind comes before the count; a file that ends inside either is reported as invalid
        // data.
        if (!in.value(ctg.kind) || !in.value(count)) return invalid();
        // A count of 0 is allowed and gives an empty category.
        if (count < 0 || count > maxWavetables) {
            logCategory(4, true, "Too many wavetables in a category.");
            return fail("too many wavetables in a category.");
        }
        // The smallest wavetable takes bankNameSize + 3 bytes, 27 with the 24-byte name, so a
        // count of 128 needs at least 3456 bytes left or is refused before anything is allocated.
        // The product is taken in unsigned long long so that it cannot overflow.
        if (static_cast<unsigned long long>(count) * wavetableMinBytes > in.left()) return invalid();
        // Zeroed, so that entries past numWvTbls hold null regions if a later read fails.
        ctg.wavetables = new tWavetable[count]();
        for (int i = 0; i < count; ++i) {
            if (!readWavetable(ctg.wavetables[i], i)) return false;
            // The count grows only after a wavetable is complete, so freeWavetableBanks frees only
            // whole records.
            ++ctg.numWvTbls;
        }
        return true;
    }

private:
    bool readWavetable(tWavetable& wavetable, int index) {
        uint8_t keyFollow = 0;
        int16_t count = 0;
        // Any nonzero key-follow byte counts as true.
        if (!in.name(wavetable.name, bankNameSize) || !in.value(keyFollow) || !in.value(count))
            return invalid();
        wavetable.keyFollow = keyFollow != 0;
        if (count < 0 || count > maxWaves) {
            ondrixLog(4, true, "[%03d %s] (%03d %s) too many waves in wavetables", position, ctg.name, index,
                      wavetable.name);
            return fail("Too many waves in a wavetables.");
        }
        // For example, 16 regions need 128 bytes still in the file.
        if (static_cast<unsigned long long>(count) * regionBytes > in.left()) return invalid();

        // The regions belong to this method until they are attached below, and are freed here if
        // the file ends inside one.
        tSampleID* regions = new tSampleID[count]();
        int silent = 0;
        for (int r = 0; r < count; ++r) {
            tSampleID& region = regions[r];
            if (!in.value(region.bank) || !in.value(region.sample) || !in.value(region.rootKey) ||
                !in.value(region.topKey)) {
                delete[] regions;
                return invalid();
            }
            // The region is kept, only with silentBank as its bank, rather than dropped, so its
            // top key still bounds the split.
            if (!regionPlayable(region)) {
                region.bank = silentBank;
                ++silent;
            }
        }
        // One log line per wavetable gives how many of its regions were silenced.
        if (silent) {
            ondrixLog(3, true, "[%03d %s] (%03d %s) %d key region(s) without a sample stay silent", position,
                      ctg.name, index, wavetable.name, silent);
        }
        wavetable.waves = regions;
        wavetable.numWaves = count;
        return true;
    }

    void logCategory(int level, bool toFile, const char* text) {
        ondrixLog(level, toFile, "[%03d %s] %s", position, ctg.name, text);
    }
    // A count that does not fit into the file, or a file that ends inside a record.
    bool invalid() {
        logCategory(4, true, "wavetables file has invalid data.");
        return fail("Wavetables file has invalid data.");
    }
    // Always false, so that the callers can return its result directly.
    bool fail(const char* message) {
        bankFileErrorBox(message, path);
        return false;
    }

    tWavetableCategory& ctg;
    const int position;
    // A reference: the reader must not outlive the path it was given, which loadWavetableBanks
    // keeps for as long as its temporary reader lives.
    const kavoStr& path;
    tDataFileReader in;
};

} // namespace

bool loadWavetableBanks(const kavoStr& folder) {
    // Freeing first releases the old arrays and empties seqnWavetable before it is filled again.
    freeWavetableBanks();

    kavoStr names[maxBankFiles];
    const int count = listBankFiles(folder, ".wvt", names);
    // Zeroed, so the categories after a failing file stay empty but can still be freed.
    wavetableList.categories = new tWavetableCategory[count]();
    wavetableList.numCategories = count;

    for (int i = 0; i < count; ++i) {
        tWavetableCategory& ctg = wavetableList.categories[i];
        const kavoStr stem = bankFileStem(names[i]);
        ctg.number = bankNumber(stem.c());
        // Set before the file is read, so even a category that fails to load can be found by its
        // number.
        seqnWavetable[ctg.number] = i;
        bankName(stem.c(), ctg.name);
        const kavoStr path = folder + names[i];
        // The first failure ends the load at once, with numCategories already at the full count.
        if (!tCategoryReader(ctg, i, path).read()) return false;
    }

    int melody = 0, drum = 0;
    for (int i = 0; i < count; ++i) {
        const tWavetableCategory& ctg = wavetableList.categories[i];
        (ctg.kind == 0 ? melody : drum) += ctg.numWvTbls;
    }
    ondrixLog(1, false, "Total %d Wavetables (Melody %d, Drum %d)", melody + drum, melody, drum);
    return true;
}

void freeWavetableBanks() {
    for (int c = 0; c < wavetableList.numCategories; ++c) {
        tWavetableCategory& ctg = wavetableList.categories[c];
        // Counts that no loader can produce: a sign of an overwritten record.
        if (ctg.numWvTbls > maxWavetables)
            __log(2, true, "freeWavetables() - ctg[%d] = %p | numWvTbls = %d", c, static_cast<void*>(&ctg),
                  ctg.numWvTbls);
        for (int w = 0; w < ctg.numWvTbls; ++w) {
            tWavetable& wavetable = ctg.wavetables[w];
            if (wavetable.numWaves > maxWaves)
                __log(2, true, "freeWavetables() - ctg[%d] wvt[%d] = %p | numWaves = %d", c, w,
                      static_cast<void*>(&wavetable), wavetable.numWaves);
            // The region arrays go before their category array, which holds the only pointers to
            // them.
            delete[] wavetable.waves;
            wavetable.waves = nullptr;
            wavetable.numWaves = 0;
        }
        delete[] ctg.wavetables;
        ctg.wavetables = nullptr;
        ctg.numWvTbls = 0;
    }
    delete[] wavetableList.categories;
    wavetableList.categories = nullptr;
    wavetableList.numCategories = 0;
    // Reset last, so that wavetableName finds no category once the list is freed.
    seqnWavetable = emptyBankNumberTable();
}
