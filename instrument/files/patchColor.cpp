#include "instrument/files/patchColor.h"

#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/byteWriter.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/patchList.h"
#include "instrument/ondrixIdentity.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t acceptedVersions[] = {patchColorVersion};
constexpr unsigned long long colorBytes = 2;

// A record of the last file read whose category is not loaded or has no patches: factory banks
// that are missing, a user bank that could not be read. It is written back as it was read, so that
// the user's colours for those banks outlive a start without them.
struct tKeptRecord {
    uint32_t number;
    std::vector<int16_t> colours;
};
std::vector<tKeptRecord> keptRecords;
// No file this writer makes holds more records than the list has categories and numbers.
constexpr int maxRecords = maxPatchCategories + numCategoryNumbers;

int patchCount(const tPatchCategory& ctg) {
    return ctg.patches != nullptr ? std::clamp(ctg.numPatches, 0, maxPatches) : 0;
}

// The category that a record of the number colours: the first one of that number that this file
// has not coloured yet, so that two categories of one number each take their own record; -1 when
// no loaded category has it.
int recordCategory(uint32_t number, const bool (&coloured)[maxPatchCategories]) {
    int first = -1;
    const int count = std::min(patchList.numCategories, maxPatchCategories);
    for (int c = 0; c < count; ++c) {
        if (patchList.categories[c].number != static_cast<int32_t>(number)) continue;
        if (!coloured[c]) return c;
        if (first < 0) first = c;
    }
    return first;
}

bool corrupted(uint32_t number, int32_t numColors) {
    ondrixLog(4, true, "Patch Color file corrupted. ([%03d] numPatches = %d)", static_cast<int>(number),
              numColors);
    return false;
}

} // namespace

uint16_t reducedPatchColor(int colour) {
    return static_cast<uint16_t>((colour % numPatchColors + numPatchColors) % numPatchColors);
}

bool readPatchColorFile(const kavoStr& path) {
    keptRecords.clear();
    tDataFileReader in(path);
    if (in.getResult()) return false;
    const int header = readBankHeader(in, dataPatchColor, acceptedVersions, nullptr);
    if (header == fileWrongFormat) {
        bankFileErrorBox("Patch Color file ID is not correct.", path);
        return false;
    }
    if (in.isSwapping()) ondrixLog(1, false, "Patch Color endian doesn't matched.");
    if (header != fileOK) {
        bankFileErrorBox("Patch Color file version is not supported.", path);
        return false;
    }

    int32_t numRecords = 0;
    if (!in.value(numRecords)) return false;
    if (numRecords < 0) {
        ondrixLog(4, true, "Patch Color file invalid data. (%d:numCtgs = %d)", patchList.numCategories,
                  numRecords);
        return false;
    }
    numRecords = std::min(numRecords, maxRecords);

    bool coloured[maxPatchCategories] = {};
    for (int r = 0; r < numRecords; ++r) {
        uint32_t number = 0;
        if (!in.value(number)) return false;
        if (number >= static_cast<uint32_t>(numCategoryNumbers)) {
            ondrixLog(4, true, "Patch Color file corrupted. (%d:absn = %d)", r, static_cast<int>(number));
            return false;
        }
        const int position = recordCategory(number, coloured);
        if (position < 0)
            ondrixLog(3, true, "Patch Color file data out of range. ([%03d]seqn = %d/%d)",
                      static_cast<int>(number), seqnPatch[number], patchList.numCategories);

        int32_t numColors = 0;
        if (!in.value(numColors)) return false;
        // Checked against what is left before anything is skipped: a count from a damaged file must
        // not send the reader on a walk past its end.
        if (numColors < 0 || static_cast<unsigned long long>(numColors) * colorBytes > in.left())
            return corrupted(number, numColors);
        if (position >= 0) {
            patchList.categories[position].colorFile = 1;
            coloured[position] = true;
        }
        if (position < 0 || patchCount(patchList.categories[position]) == 0) {
            tKeptRecord& kept =
                keptRecords.emplace_back(tKeptRecord{number, std::vector<int16_t>(numColors)});
            for (int16_t& colour : kept.colours)
                if (!in.value(colour)) return false;
            continue;
        }
        tPatchCategory& ctg = patchList.categories[position];
        const int numPatches = patchCount(ctg);
        int applied = 0;
        for (; applied < numColors && applied < numPatches; ++applied) {
            int16_t colour = 0;
            if (!in.value(colour)) return false;
            ctg.patches[applied].colour = reducedPatchColor(colour);
        }
        if (!in.skip(static_cast<unsigned long long>(numColors - applied) * colorBytes)) return false;
    }
    return true;
}

tByteImage patchColorImage() {
    // Which kept record stands for each category without patches, and which are left over.
    const int count = std::clamp(patchList.numCategories, 0, maxPatchCategories);
    std::vector<const tKeptRecord*> standIn(count, nullptr);
    std::vector<bool> used(keptRecords.size(), false);
    for (int c = 0; c < count; ++c) {
        const tPatchCategory& ctg = patchList.categories[c];
        if (patchCount(ctg) > 0) continue;
        for (size_t k = 0; k < keptRecords.size() && standIn[c] == nullptr; ++k) {
            if (used[k] || keptRecords[k].number != static_cast<uint32_t>(ctg.number)) continue;
            used[k] = true;
            standIn[c] = &keptRecords[k];
        }
    }
    const auto putKept = [](tByteWriter& out, const tKeptRecord& kept) {
        out.put<uint32_t>(kept.number);
        out.put<int32_t>(static_cast<int32_t>(kept.colours.size()));
        for (const int16_t colour : kept.colours)
            out.put<int16_t>(colour);
    };

    tByteImage image;
    tByteWriter out(image, tByteOrder::machine);
    out.putBankHeader(dataPatchColor, patchColorVersion);
    out.put<int32_t>(static_cast<int32_t>(count + std::count(used.begin(), used.end(), false)));
    for (int c = 0; c < count; ++c) {
        if (standIn[c] != nullptr) {
            putKept(out, *standIn[c]);
            continue;
        }
        tPatchCategory& ctg = patchList.categories[c];
        const int numPatches = patchCount(ctg);
        out.put<uint32_t>(static_cast<uint32_t>(ctg.number));
        out.put<int32_t>(numPatches);
        for (int p = 0; p < numPatches; ++p) {
            tPatch& patch = ctg.patches[p];
            patch.colour = reducedPatchColor(patch.colour);
            out.put<int16_t>(static_cast<int16_t>(patch.colour));
        }
    }
    for (size_t k = 0; k < keptRecords.size(); ++k)
        if (!used[k]) putKept(out, keptRecords[k]);
    return image;
}

int writePatchColorFile(const kavoStr& path, const tByteImage& image) {
    kavoFileAtomic file(path);
    if (!file.getError()) file.write(image.data(), 1, image.size());
    if (const int error = file.commit()) {
        __log(4, true, "file not created : %s [%08X]", path.c(), static_cast<unsigned>(error));
        return error;
    }
    return 0;
}
