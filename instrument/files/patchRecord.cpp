/*
 * Reads and writes the patch records of factory and user banks. readPatchRecords fills a category
 * slot by slot through tPatchReader, which checks each count against its limit and against the
 * bytes left before it allocates or reads. A record is counted in numPatches only once it is read
 * completely, and a failing one has its arrays freed. putPatchRecord writes one record with its
 * rest size from patchRestSize, and patchBankImage puts the bank header and the count in front of
 * the records.
 */
#include "instrument/files/patchRecord.h"

#include "instrument/files/dataFileReader.h"

#include <cstring>
#include <string_view>

namespace {

constexpr unsigned long long valueBytes = 4;
constexpr unsigned long long globalCountBytes = 4;

// Reads one record into a zeroed patch; on a fault its arrays are freed again.
class tPatchReader {
public:
    tPatchReader(tDataFileReader& in, tPatchLimits limits) : in(in), limits(limits) {}

    tPatchFault read(tPatch& patch) {
        const tPatchFault fault = readFields(patch);
        // The name stays for the caller's message.
        if (fault.kind != tPatchFaultKind::none) freePatchArrays(patch);
        return fault;
    }

private:
    // The fields are read in file order, and each check reserves the smallest size of everything
    // after it. numChs and numVals are stored only once their arrays exist, so freePatchArrays on
    // a fault sees consistent counts.
    tPatchFault readFields(tPatch& patch) {
        int16_t numChs = 0;
        // The caller made sure that a whole smallest record is left.
        if (!in.name(patch.name, bankNameSize) || !in.value(patch.colour) || !in.value(numChs) || !in.skip(4))
            return fault(tPatchFaultKind::patches, 0);
        // The 4 skipped bytes are the stated rest size, which is not trusted. For example, numChs
        // 2 needs 2 * 32 + 4 = 68 bytes left.
        if (numChs < 1 || numChs > maxPatchChans || !fits(numChs * patchChanMinBytes + globalCountBytes))
            return fault(tPatchFaultKind::channels, numChs);

        patch.chans = new tPatchChan[numChs]();
        patch.numChs = numChs;
        for (int k = 0; k < numChs; ++k) {
            // Every channel still to come, and the global count after them.
            const unsigned long long after = (numChs - k - 1) * patchChanMinBytes + globalCountBytes;
            if (!fits(patchChanMinBytes + after)) return fault(tPatchFaultKind::channels, numChs);
            tPatchChan& chan = patch.chans[k];
            int32_t numValues = 0;
            if (!in.name(chan.name, bankNameSize) || !in.value(numValues))
                return fault(tPatchFaultKind::channels, numChs);
            // The name and count are already read, so only the n values and the reserve must fit.
            // For example, n 727 needs 2,908 + after bytes.
            if (numValues < 1 || numValues > maxPatchValues ||
                !fits(static_cast<unsigned long long>(numValues) * valueBytes + after))
                return fault(tPatchFaultKind::values, numValues, k);
            if (!in.values(chan.values, static_cast<std::size_t>(numValues)))
                return fault(tPatchFaultKind::values, numValues, k);
            chan.numValues = numValues;
        }

        int32_t numVals = 0;
        if (!in.value(numVals)) return fault(tPatchFaultKind::globals, 0);
        if (numVals < limits.minGlobals || numVals > maxPatchGlobals ||
            !fits(static_cast<unsigned long long>(numVals) * valueBytes))
            return fault(tPatchFaultKind::globals, numVals);
        if (numVals > 0) {
            // There is room for all 9 globals even when fewer are stored, and slots that are not
            // read stay 0.
            patch.vals = new float[maxPatchGlobals]();
            if (!in.values(patch.vals, static_cast<std::size_t>(numVals)))
                return fault(tPatchFaultKind::globals, numVals);
        }
        patch.numVals = numVals;
        return {};
    }

    // Once the reader has failed, nothing fits, so every later check gives a fault.
    bool fits(unsigned long long bytes) const { return !in.failed() && bytes <= in.left(); }
    static tPatchFault fault(tPatchFaultKind kind, int32_t count, int chan = 0) {
        return {kind, count, 0, chan};
    }

    tDataFileReader& in;
    tPatchLimits limits;
};

// The length stops at the first zero byte or at bankNameSize, so an unterminated name never reads
// past its field.
std::string_view nameOf(const char (&field)[bankNameSize]) {
    return {field, strnlen(field, bankNameSize)};
}

} // namespace

tPatchFault readPatchRecords(tDataFileReader& in, tPatchCategory& ctg, tPatchLimits limits) {
    // A category that already has its 128 slots keeps them, and its records are overwritten in
    // place.
    if (ctg.patches == nullptr) ctg.patches = new tPatch[maxPatches]();
    int32_t count = 0;
    if (!in.value(count)) return {tPatchFaultKind::patches, 0};
    if (count < limits.minPatches || count > maxPatches) return {tPatchFaultKind::patches, count};
    tPatchReader reader(in, limits);
    for (int i = 0; i < count; ++i) {
        // The patches still to come must fit, each at its smallest.
        if (static_cast<unsigned long long>(count - i) * patchMinBytes > in.left())
            return {tPatchFaultKind::patches, count, i};
        tPatchFault fault = reader.read(ctg.patches[i]);
        if (fault.kind != tPatchFaultKind::none) {
            fault.patch = i;
            return fault;
        }
        // On a fault, numPatches stays i, the number of records read completely.
        ctg.numPatches = i + 1;
    }
    return {};
}

uint32_t patchRestSize(const tPatch& patch) {
    // 28 per channel is its 24-byte name and i32 count. For example, one channel of 727 values
    // with 9 globals gives 4 + 36 + 28 + 2,908 = 2,976.
    uint32_t size = 4 + 4 * static_cast<uint32_t>(patch.numVals);
    for (int k = 0; k < patch.numChs; ++k)
        size += 28 + 4 * static_cast<uint32_t>(patch.chans[k].numValues);
    return size;
}

void putPatchRecord(tByteWriter& out, const tPatch& patch) {
    out.putText(nameOf(patch.name), bankNameSize);
    out.put<uint16_t>(patch.colour);
    out.put<int16_t>(patch.numChs);
    out.put<uint32_t>(patchRestSize(patch));
    for (int k = 0; k < patch.numChs; ++k) {
        const tPatchChan& chan = patch.chans[k];
        out.putText(nameOf(chan.name), bankNameSize);
        out.put<int32_t>(chan.numValues);
        out.putArray(chan.values, static_cast<std::size_t>(chan.numValues));
    }
    out.put<int32_t>(patch.numVals);
    out.putArray(patch.vals, static_cast<std::size_t>(patch.numVals));
}

tByteImage patchBankImage(tDataKind kind, std::span<const tPatch> patches, tByteOrder order) {
    tByteImage image;
    tByteWriter out(image, order);
    out.putBankHeader(kind, patchBankVersion);
    out.put<int32_t>(static_cast<int32_t>(patches.size()));
    for (const tPatch& patch : patches)
        putPatchRecord(out, patch);
    return image;
}
