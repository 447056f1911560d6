/*
 * Builds the byte images of sample, wavetable and patch banks with a tByteWriter in the chosen
 * byte order, and writes an image to disk through an atomic file. Each builder starts with its
 * kind's bank header and then writes counts followed by records. Patch banks are first assembled
 * into the instrument's own records, which point into vectors held by this function, and are then
 * passed to the record-based patchBankImage.
 */
#include "tools/soundset/bankImage.h"

#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/patchRecord.h"

#include <algorithm>
#include <cstring>

tBankImage sampleBankImage(const std::vector<tSampleData>& samples, tByteOrder order) {
    tBankImage image;
    tByteWriter out(image, order);
    out.putBankHeader(dataSamples, kBankVersion);
    out.put<int32_t>(static_cast<int32_t>(samples.size()));
    for (const tSampleData& sample : samples) {
        out.put<uint32_t>(sample.rate);
        out.put<uint32_t>(sample.loopStart);
        // This is the byte size, not the frame count: 1000 frames give 2000. Rate, loop start and
        // this size are the three uint32 fields of kSampleHeaderSize.
        out.put<uint32_t>(static_cast<uint32_t>(sample.frames.size() * sizeof(int16_t)));
        for (const int16_t frame : sample.frames)
            out.put<int16_t>(frame);
    }
    return image;
}

tBankImage wavetableBankImage(uint32_t kind, const std::vector<tWavetableData>& wavetables,
                              tByteOrder order) {
    tBankImage image;
    tByteWriter out(image, order);
    out.putBankHeader(dataWavetables, kBankVersion);
    out.put<uint32_t>(kind);
    out.put<int32_t>(static_cast<int32_t>(wavetables.size()));
    for (const tWavetableData& wavetable : wavetables) {
        // Name field (24 bytes), flag (1 byte) and region count (2 bytes) make up
        // kWavetableHeaderSize, 27 bytes; each region then takes four int16 values.
        out.putText(wavetable.name, kWavetableNameSize);
        out.put<uint8_t>(wavetable.keyFollow);
        out.put<int16_t>(static_cast<int16_t>(wavetable.regions.size()));
        for (const tSampleID& region : wavetable.regions) {
            out.put<int16_t>(region.bank);
            out.put<int16_t>(region.sample);
            out.put<int16_t>(region.rootKey);
            out.put<int16_t>(region.topKey);
        }
    }
    return image;
}

tBankImage patchBankImage(const std::vector<tPatchData>& patches, tByteOrder order) {
    // The instrument's records point into storage of their own; the channel records are large,
    // so they live on the heap for the time of the writing.
    std::vector<std::vector<tPatchChan>> chans(patches.size());
    // chans and globals must outlive records until the call on the last line, because the records
    // hold pointers into them.
    std::vector<std::vector<float>> globals(patches.size());
    std::vector<tPatch> records(patches.size());
    for (size_t p = 0; p < patches.size(); ++p) {
        const tPatchData& data = patches[p];
        tPatch& record = records[p];
        // At most bankNameSize - 1 bytes are copied, so a longer name is cut.
        std::strncpy(record.name, data.name.c_str(), bankNameSize - 1);
        record.colour = data.colour;
        chans[p].resize(data.chans.size());
        for (size_t k = 0; k < data.chans.size(); ++k) {
            tPatchChan& chan = chans[p][k];
            std::strncpy(chan.name, data.chans[k].name.c_str(), bankNameSize - 1);
            // Values beyond maxPatchValues are dropped.
            chan.numValues =
                static_cast<int32_t>(std::min<size_t>(data.chans[k].values.size(), maxPatchValues));
            std::copy_n(data.chans[k].values.begin(), chan.numValues, chan.values);
        }
        record.numChs = static_cast<int16_t>(data.chans.size());
        // The pointer is taken after the resize, and chans[p] is never resized again, so it stays
        // valid.
        record.chans = chans[p].data();
        globals[p] = data.globals;
        record.numVals = static_cast<int32_t>(globals[p].size());
        record.vals = globals[p].data();
    }
    return patchBankImage(dataPatches, records, order);
}

int writeBankFile(const kavoStr& path, const tBankImage& image) {
    kavoFileAtomic file(path);
    if (file.getError()) return file.getError();
    // An empty image still commits, which leaves an empty file.
    if (!image.empty()) file.write(image.data(), 1, image.size());
    return file.commit();
}
