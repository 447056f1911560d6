/*
 * Loads the factory patch banks, one ".pth" file per category in the order the folder listing
 * gives, into the global patch list, and records each category number's list position in
 * seqnPatch. loadPatchBanks frees everything first, then hands each file to tCategoryReader, which
 * checks the bank header, reads the patch records and then names and colours each patch it read. A
 * file refused by a box stops the whole load; a bank of another version is only passed over. The
 * summary and colour accessors hold syncConfig while they touch the list.
 */
#include "instrument/files/patchList.h"

#include "framework/core/kavoLog.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchRecord.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cstring>

tPatchList patchList = {};
// Maps a category number (0..999) to its list position; a number that appears twice ends up
// pointing at the later position.
constinit tBankNumberTable seqnPatch = emptyBankNumberTable();

namespace {

constexpr uint32_t acceptedVersions[] = {patchBankVersion};
// Local 37 is "Seq.On"; a patch channel's values start at local 17.
constexpr int seqOnValue = 37 - 17;

// Reads one factory category file. False after the box of a file that stops the load.
class tCategoryReader {
public:
    tCategoryReader(tPatchCategory& ctg, int position, const kavoStr& path)
        : ctg(ctg), position(position), path(path), in(path) {}

    bool read() {
        if (in.getResult()) return stop("Patches file open error.");
        uint32_t version = 0;
        // The version is passed out so that the log line below can show an unsupported one.
        const int header = readBankHeader(in, dataPatches, acceptedVersions, &version);
        if (header == fileWrongFormat) return stop("Patches file ID is not correct.");
        if (in.isSwapping()) __log(1, false, "[%03d %s] Patch endian doesn't matched.", position, ctg.name);
        if (header != fileOK) {
            // A bank of another version is passed over; the others still load.
            __log(4, true, "%03d %s : patch file version not supported. (%d)", position, ctg.name,
                  static_cast<int>(version));
            // The category stays in the list with no patches read, and loading goes on with the
            // next file.
            return true;
        }
        // Patches read before a fault are still finished below, so they get their channel name and
        // colour even when the bank is then refused.
        const tPatchFault fault = readPatchRecords(in, ctg, factoryPatchLimits);
        for (int i = 0; i < ctg.numPatches; ++i)
            finish(ctg.patches[i]);
        return fault.kind == tPatchFaultKind::none || refuse(fault);
    }

private:
    // A single names its channel after itself; the colour follows from what the patch is.
    static void finish(tPatch& patch) {
        if (patch.numChs == 1) std::memcpy(patch.chans[0].name, patch.name, bankNameSize);
        patch.colour = factoryPatchColor(patch);
    }

    bool refuse(const tPatchFault& fault) {
        const int number = ctg.number;
        const char* const patchName = ctg.patches[fault.patch].name;
        switch (fault.kind) {
        case tPatchFaultKind::patches:
            // A count above the limit stops with the category's own log line first; any other bad
            // count logs the count itself.
            if (fault.count > maxPatches) return stop("Too many patches in a category.");
            __log(4, true, "[%d:%03d] %s: numPatches = %d", position, number, ctg.name, fault.count);
            return fail("Invalid number of patches in a category.");
        case tPatchFaultKind::channels:
            __log(4, true, "%03d %s - %03d %s", position, ctg.name, fault.patch, patchName);
            return fail(fault.count > maxPatchChans ? "Too many channels in a patch."
                                                    : "Invalid number of channels in a patch.");
        case tPatchFaultKind::values:
            __log(4, true, "[%d:%03d] %s (%03d) %s[%d]: numValues = %d", position, number, ctg.name,
                  fault.patch, patchName, fault.chan, fault.count);
            return fail("Invalid number of values in a patch.");
        case tPatchFaultKind::globals:
            __log(4, true, "[%d:%03d] %s (%03d) %s: numGlobalValues = %d", position, number, ctg.name,
                  fault.patch, patchName, fault.count);
            return fail("Invalid number of global values in a patch.");
        case tPatchFaultKind::none:
            break;
        }
        return true;
    }

    // The category's own log line, then the box.
    bool stop(const char* message) {
        __log(4, true, "%03d %s", position, ctg.name);
        return fail(message);
    }
    bool fail(const char* message) {
        bankFileErrorBox(message, path);
        return false;
    }

    tPatchCategory& ctg;
    const int position;
    const kavoStr& path;
    tDataFileReader in;
};

void freeCategory(int position, tPatchCategory& ctg) {
    // Counts that no loader can produce: a sign of an overwritten record.
    if (ctg.numPatches > maxPatches)
        __log(2, true, "freePatches() - ctg[%d] = %p | numPatches = %d", position, static_cast<void*>(&ctg),
              ctg.numPatches);
    // A negative count gives zero passes, and a count above the limit is cut to it, so the loop
    // never runs past the allocated array.
    const int count = ctg.numPatches < maxPatches ? ctg.numPatches : maxPatches;
    for (int p = 0; ctg.patches != nullptr && p < count; ++p) {
        tPatch& patch = ctg.patches[p];
        if (patch.numChs > maxPatchChans || patch.numVals > maxPatchGlobals)
            __log(2, true, "freePatches() - ctg[%d] pth[%d] = %p | numChs = %d | numVals = %d", position, p,
                  static_cast<void*>(&patch), patch.numChs, patch.numVals);
        freePatchArrays(patch);
    }
    delete[] ctg.patches;
    ctg.patches = nullptr;
    ctg.numPatches = 0;
}

} // namespace

// Colour by number range: 5 gives 1, 45 gives 1, 100 gives 5, and 120 or more gives 3.
int16_t factoryCategoryColor(int number) {
    if (number < 10) return 1;
    if (number < 40) return 4;
    if (number < 60) return 1;
    if (number < 100) return 2;
    if (number < 102) return 5;
    if (number < 120) return 6;
    return 3;
}

uint16_t factoryPatchColor(const tPatch& patch) {
    bool sequenced = false;
    for (int k = 0; k < patch.numChs; ++k) {
        const tPatchChan& chan = patch.chans[k];
        if (chan.numValues > seqOnValue && chan.values[seqOnValue] > 0.5f) sequenced = true;
    }
    // Single 1, combi 2, and 2 more when any channel has Seq.On above 0.5: a sequenced combi gives
    // 4.
    return static_cast<uint16_t>((patch.numChs > 1 ? 2 : 1) + (sequenced ? 2 : 0));
}

void freePatchArrays(tPatch& patch) {
    delete[] patch.chans;
    patch.chans = nullptr;
    patch.numChs = 0;
    delete[] patch.vals;
    patch.vals = nullptr;
    patch.numVals = 0;
}

bool loadPatchBanks(const kavoStr& folder) {
    // Frees any earlier load first, so a reload neither leaks arrays nor keeps stale categories.
    freePatchBanks();

    kavoStr names[maxBankFiles];
    const int count = listBankFiles(folder, ".pth", names);
    // Both are set before any file is read; firstUser marks where the user banks will be appended
    // after the factory ones.
    patchList.numCategories = count;
    patchList.firstUser = count;

    for (int i = 0; i < count; ++i) {
        tPatchCategory& ctg = patchList.categories[i];
        // Only three digits are read, so the number is always 0..999.
        const kavoStr stem = bankFileStem(names[i]);
        ctg.number = bankNumber(stem.c());
        // Set before the file is read, so a bank that fails to load still claims its number.
        seqnPatch[ctg.number] = i;
        bankName(stem.c(), ctg.name);
        ctg.colour = factoryCategoryColor(ctg.number);
        // A full array of maxPatches is allocated up front, and the reader fills it in.
        ctg.patches = new tPatch[maxPatches]();
        const kavoStr path = folder + names[i];
        // An early return leaves the categories read so far, and this one, in the list.
        if (!tCategoryReader(ctg, i, path).read()) return false;
    }

    int combis = 0, singles = 0;
    for (int i = 0; i < count; ++i) {
        const tPatchCategory& ctg = patchList.categories[i];
        for (int p = 0; p < ctg.numPatches; ++p)
            (ctg.patches[p].numChs > 1 ? combis : singles) += 1;
    }
    ondrixLog(1, false, "Total %d Patches (Combi %d, Single %d)", combis + singles, combis, singles);
    return true;
}

void freePatchBanks() {
    // Every slot is cleared, not just the first numCategories, so nothing stale survives past a
    // shorter list.
    for (int c = 0; c < maxPatchCategories; ++c) {
        freeCategory(c, patchList.categories[c]);
        patchList.categories[c] = tPatchCategory{};
    }
    patchList.numCategories = 0;
    patchList.firstUser = 0;
    seqnPatch = emptyBankNumberTable();
}

int numPatchCategories() {
    kavoSyncScope hold(syncConfig);
    return std::clamp(patchList.numCategories, 0, maxPatchCategories);
}

namespace {

// The name field's text, cut to the field and terminated.
void copyTerminated(char (&out)[bankNameSize], const char (&name)[bankNameSize]) {
    // Stops at bankNameSize - 1 so the terminator always fits, even when the stored name has none:
    // a full field of 16 keeps 15 characters.
    const std::size_t length = strnlen(name, bankNameSize - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

} // namespace

bool copyPatchCategory(int c, tPatchCategorySummary* out, bool withPatches) {
    if (out == nullptr) return false;
    // Cleared before the lock and the range check, so a false return leaves an empty summary.
    out->number = 0;
    out->name[0] = '\0';
    out->colour = 0;
    out->numPatches = 0;
    kavoSyncScope hold(syncConfig);
    if (c < 0 || c >= std::min(patchList.numCategories, maxPatchCategories)) return false;
    const tPatchCategory& ctg = patchList.categories[c];
    out->number = ctg.number;
    copyTerminated(out->name, ctg.name);
    out->colour = ctg.colour;
    // A category with no array counts as empty, and the count is clamped so the copy below stays
    // inside both arrays.
    out->numPatches = ctg.patches != nullptr ? std::clamp(ctg.numPatches, 0, maxPatches) : 0;
    if (!withPatches) return true;
    for (int p = 0; p < out->numPatches; ++p) {
        const tPatch& patch = ctg.patches[p];
        tPatchSummary& summary = out->patches[p];
        copyTerminated(summary.name, patch.name);
        summary.colour = patch.colour;
        summary.numChs = patch.numChs;
        summary.sequenced = false;
        // The channel count is clamped, and a patch without a channel array is never read as
        // sequenced.
        for (int k = 0; patch.chans != nullptr && k < std::clamp<int>(patch.numChs, 0, maxPatchChans); ++k) {
            const tPatchChan& chan = patch.chans[k];
            if (chan.numValues > seqOnValue && chan.values[seqOnValue] >= 0.5f) summary.sequenced = true;
        }
    }
    return true;
}

bool setPatchColour(int c, int p, int colour) {
    // The range is checked before the lock is taken, so a colour outside 0..8 is refused without
    // waiting for it.
    if (colour < 0 || colour >= numPatchColors) return false;
    kavoSyncScope hold(syncConfig);
    if (c < 0 || c >= std::min(patchList.numCategories, maxPatchCategories)) return false;
    tPatchCategory& ctg = patchList.categories[c];
    if (ctg.patches == nullptr || p < 0 || p >= std::min(ctg.numPatches, maxPatches)) return false;
    ctg.patches[p].colour = static_cast<uint16_t>(colour);
    return true;
}
