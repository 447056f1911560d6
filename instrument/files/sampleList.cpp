#include "instrument/files/sampleList.h"

#include "framework/core/kavoLog.h"
#include "framework/core/kavoSyncCritical.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/wavetableList.h"
#include "instrument/ondrixIdentity.h"

#include <algorithm>
#include <cstring>
#include <memory>

tSampleList sampleList = {0, nullptr};
constinit tBankNumberTable seqnSample = emptyBankNumberTable();
kavoStr sampleFileList[maxBankFiles];
tSample dummySample = {};
std::function<void(const kavoStr& path)> sampleFileOpenSeam;

namespace {

constexpr unsigned long long sampleHeaderBytes = 12; // rate, loop start, byte size
constexpr uint32_t acceptedVersions[] = {1};

void logBank(int level, bool toFile, int position, const char* name, const char* text) {
    ondrixLog(level, toFile, "[%03d %s] %s", position, name, text);
}

// Checks the header of a bank file just opened. False after the box of what is wrong; the
// identification line differs between the two loaders.
bool readSampleHeader(tDataFileReader& in, const kavoStr& path, int position, const char* name,
                      const char* wrongIdLine, tHeldBoxes* held = nullptr) {
    uint32_t version = 0;
    const int header = readBankHeader(in, dataSamples, acceptedVersions, &version);
    if (header == fileWrongFormat) {
        if (wrongIdLine)
            logBank(4, true, position, name, wrongIdLine);
        else
            __log(4, true, "%03d %s", position, name);
        bankFileErrorBox("Samples file ID is not correct.", path, held);
        return false;
    }
    if (in.isSwapping()) logBank(1, false, position, name, "Sample endian doesn't matched.");
    if (header != fileOK) {
        logBank(4, true, position, name, "samples file version is not supported.");
        bankFileErrorBox("Samples file version is not supported.", path, held);
        return false;
    }
    return true;
}

// Reads one bank file into bank (position in the list: position). False after the box.
class tBankReader {
public:
    tBankReader(tSampleBank& bank, int position, const kavoStr& path)
        : bank(bank), position(position), path(path), in(path), fileSize(in.left()) {}

    bool read(int& looped, int& oneShot) {
        if (in.getResult()) {
            bankFileErrorBox("Samples file open error.", path);
            return false;
        }
        if (!readSampleHeader(in, path, position, bank.name, nullptr)) return false;

        int32_t count = 0;
        if (!in.value(count)) return invalid();
        if (count < 0 || count > maxSamples) {
            logBank(4, true, position, bank.name, "too many samples in a bank.");
            bankFileErrorBox("Too many samples in a bank.", path);
            return false;
        }
        if (static_cast<unsigned long long>(count) * sampleHeaderBytes > in.left()) return invalid();
        bank.samples = new tSample[count]();
        for (int i = 0; i < count; ++i) {
            tSample& sample = bank.samples[i];
            if (!readSample(sample, i)) return false;
            ++bank.numSamples;
            ++(sample.loopStart ? looped : oneShot);
        }
        return true;
    }

private:
    bool readSample(tSample& sample, int index) {
        uint32_t rate = 0, loopStart = 0, byteSize = 0;
        if (!in.value(rate) || !in.value(loopStart) || !in.value(byteSize)) return invalid();
        const uint32_t frames = byteSize / 2;
        if (2ull * frames > in.left()) return invalid();

        if (rate < minSampleRate || rate > maxSampleRate) {
            const uint32_t limited = std::clamp(rate, minSampleRate, maxSampleRate);
            ondrixLog(3, true, "[%03d %s] sample %d: rate %u Hz limited to %u Hz", position, bank.name, index,
                      rate, limited);
            rate = limited;
        }
        // A loop must start on one of the frames; any other value would send the oscillator
        // outside the data, and a loop over no frames would never advance.
        if (loopStart > frames) {
            ondrixLog(3, true, "[%03d %s] sample %d: loop start %u outside its %u frames, played once",
                      position, bank.name, index, loopStart, frames);
            loopStart = 0;
        }

        sample.rate = rate;
        sample.fileLoopStart = sample.loopStart = static_cast<int32_t>(loopStart);
        sample.fileFrames = sample.numFrames = static_cast<int32_t>(frames);
        sample.fileOffset = fileSize - in.left();
        sample.data = nullptr;
        _load1Sample(&sample, in.isSwapping(), &in);
        if (in.failed()) return invalid();
        // An odd byte count: the byte after the frames belongs to no frame, the next record follows it.
        if (byteSize % 2) in.skip(1);
        return true;
    }

    bool invalid() {
        logBank(4, true, position, bank.name, "samples file has invalid data.");
        bankFileErrorBox("Samples file has invalid data.", path);
        return false;
    }

    tSampleBank& bank;
    const int position;
    const kavoStr& path;
    tDataFileReader in;
    const unsigned long long fileSize;
};

// The bank file the on-demand loader keeps open between calls, with its path and byte order.
// It is the only owner of that state; its lock keeps two callers from sharing the file.
class tSampleStream {
public:
    bool load(const kavoStr& folder, int position, tSample& sample, tHeldBoxes* held) {
        kavoSyncScope lock(sync);
        const kavoStr path = folder + sampleFileList[position];
        const tSampleBank& bank = sampleList.banks[position];
        // A later offset is reached by skipping forward; an earlier one needs the file anew.
        if (!in || in->failed() || path != openPath || sample.fileOffset < offset()) {
            if (!open(path, position, bank.name, path != openPath, held)) return false;
        }
        if (!in->skip(sample.fileOffset - offset())) {
            // The file shrank since the banks were loaded: nothing of this sample is left in it.
            sample.numFrames = 0;
        } else {
            sample.numFrames = sample.fileFrames;
        }
        sample.loopStart = sample.numFrames ? sample.fileLoopStart : 0;
        _load1Sample(&sample, in->isSwapping(), in.get());
        return true;
    }

    void close() {
        kavoSyncScope lock(sync);
        in.reset();
        openPath = kavoStr();
    }

private:
    bool open(const kavoStr& path, int position, const char* name, bool newPath, tHeldBoxes* held) {
        in.reset();
        openPath = kavoStr();
        if (sampleFileOpenSeam) sampleFileOpenSeam(path);
        auto file = std::make_unique<tDataFileReader>(path);
        if (file->getResult()) {
            bankFileErrorBox("Samples file open error.", path, held);
            return false;
        }
        fileSize = file->left();
        if (!newPath) {
            // The same file read again from its start: its header was reported on first opening.
            uint32_t version = 0;
            if (readBankHeader(*file, dataSamples, acceptedVersions, &version) != fileOK) return false;
        } else if (!readSampleHeader(*file, path, position, name, "samples file ID is not corret.", held)) {
            return false;
        }
        in = std::move(file);
        openPath = path;
        return true;
    }
    unsigned long long offset() const { return fileSize - in->left(); }

    kavoSyncCritical sync;
    std::unique_ptr<tDataFileReader> in;
    kavoStr openPath;
    unsigned long long fileSize = 0;
};

tSampleStream& sampleStream() {
    // Never destroyed: its lock and its open file may be in use on another thread while the
    // process exits.
    static tSampleStream* const stream = new tSampleStream;
    return *stream;
}

tSample* findSample(const tSampleID* region) {
    if (!region || region->bank < 0 || region->bank >= numBankNumbers) return nullptr;
    const int32_t position = seqnSample[region->bank];
    if (position < 0 || position >= sampleList.numBanks) return nullptr;
    const tSampleBank& bank = sampleList.banks[position];
    if (region->sample < 0 || region->sample >= bank.numSamples) return nullptr;
    return &bank.samples[region->sample];
}

} // namespace

void _load1Sample(tSample* sample, bool swap, tDataFileReader* file) {
    const int32_t n = sample->numFrames;
    int16_t* data = new int16_t[static_cast<size_t>(n) + 3]();
    const unsigned long long bytes = 2ull * static_cast<unsigned long long>(n);
    // What the file does not hold stays 0.
    file->readUpTo(data + 1, bytes);
    if (swap) {
        for (int32_t k = 1; k <= n; ++k)
            data[k] = byteSwapped(data[k]);
    }
    data[0] = data[1];
    const int32_t loop = sample->loopStart;
    data[n + 1] = data[loop];
    data[n + 2] = data[loop + 1];
    sample->data = data;
}

bool loadSampleBanks(const kavoStr& folder) {
    freeSampleBanks(true);
    dummySample = {};

    const int count = listBankFiles(folder, ".smp", sampleFileList);
    sampleList.banks = new tSampleBank[count]();
    sampleList.numBanks = count;

    int looped = 0, oneShot = 0;
    for (int i = 0; i < count; ++i) {
        tSampleBank& bank = sampleList.banks[i];
        const kavoStr stem = bankFileStem(sampleFileList[i]);
        bank.number = bankNumber(stem.c());
        seqnSample[bank.number] = i;
        bankName(stem.c(), bank.name);
        const kavoStr path = folder + sampleFileList[i];
        if (!tBankReader(bank, i, path).read(looped, oneShot)) return false;
    }
    ondrixLog(1, false, "Total %d Samples (Loop %d, 1shot %d)", looped + oneShot, looped, oneShot);
    return true;
}

bool loadSampleData(const kavoStr& folder, const tSampleID* region, tHeldBoxes* held) {
    tSample* sample = findSample(region);
    if (!sample) return false;
    if (sample->data) return true;
    return sampleStream().load(folder, seqnSample[region->bank], *sample, held);
}

bool loadWavetableSampleData(const kavoStr& folder, const tWavetableID* id, tHeldBoxes* held) {
    if (!id || id->category < 0 || id->category >= numBankNumbers) return true;
    const int32_t position = seqnWavetable[id->category];
    if (position < 0 || position >= wavetableList.numCategories) return true;
    const tWavetableCategory& ctg = wavetableList.categories[position];
    if (id->wavetable < 1 || id->wavetable > ctg.numWvTbls) return true;
    const tWavetable& wavetable = ctg.wavetables[id->wavetable - 1];
    for (int r = 0; r < wavetable.numWaves; ++r)
        loadSampleData(folder, &wavetable.waves[r], held);
    return true;
}

void freeSampleBanks(bool all) {
    for (int b = 0; b < sampleList.numBanks; ++b) {
        tSampleBank& bank = sampleList.banks[b];
        // Counts beyond anything a real bank holds: a sign of an overwritten record.
        if (bank.numSamples > 526)
            __log(2, true, "freeSamples() -   bank[%d] = %p | numSamples = %d", b, static_cast<void*>(&bank),
                  bank.numSamples);
        for (int s = 0; s < bank.numSamples; ++s) {
            tSample& sample = bank.samples[s];
            if (sample.numFrames > 265984)
                __log(2, true, "freeSamples() -   bank[%d] smp[%d] = %p | size = %d", b, s,
                      static_cast<void*>(&sample), sample.numFrames);
            delete[] sample.data;
            sample.data = nullptr;
            sample.numFrames = 0;
            // A sample without frames must not loop: the oscillator's wrap would never end.
            sample.loopStart = 0;
        }
        if (all) {
            delete[] bank.samples;
            bank.samples = nullptr;
            bank.numSamples = 0;
        }
    }
    if (all) {
        delete[] sampleList.banks;
        sampleList.banks = nullptr;
        sampleList.numBanks = 0;
        seqnSample = emptyBankNumberTable();
        sampleStream().close();
    }
}

tSample* regionSample(const tSampleID* region) {
    tSample* sample = findSample(region);
    return sample ? sample : &dummySample;
}
