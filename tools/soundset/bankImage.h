#pragma once

// Byte images of the factory bank kinds, sample banks ".smp", wavetable banks ".wvt" and patch
// banks ".pth", exactly as the instrument reads them. Every field is put byte by byte, so the
// image does not depend on how a compiler lays out a record. The instrument itself never writes
// these kinds: the sound-set generator and the tests do (the tests also in the other byte order,
// to check that a bank written on such a machine reads the same).

#include "framework/core/kavoStr.h"
#include "instrument/files/byteWriter.h"
#include "instrument/files/sampleID.h"

#include <cstdint>
#include <string>
#include <vector>

using tBankImage = tByteImage;

struct tSampleData {
    uint32_t rate = 44100;  // Hz
    uint32_t loopStart = 0; // data position the loop returns to (frame k is at k + 1); 0 = one-shot
    std::vector<int16_t> frames;
};

struct tWavetableData {
    std::string name; // at most 23 bytes are stored
    uint8_t keyFollow = 1;
    std::vector<tSampleID> regions; // by ascending top key
};

// A patch as a generator or a test states it; each channel's values are for the locals 17, 18, ...
struct tPatchData {
    struct tChan {
        std::string name;
        std::vector<float> values;
    };
    std::string name;
    uint16_t colour = 1;
    std::vector<tChan> chans;
    std::vector<float> globals; // the send-effect values, then the tempo
};

// The only version of the sample and wavetable kinds that the instrument reads.
inline constexpr uint32_t kBankVersion = 1;
// The wavetable kinds.
inline constexpr uint32_t kWavetableMelody = 0;
inline constexpr uint32_t kWavetableDrum = 1;

// Sizes of the fixed parts, for readers and for tests that change single fields.
inline constexpr size_t kBankHeaderSize = 44;      // identification, mark, version
inline constexpr size_t kSampleHeaderSize = 12;    // rate, loop start, byte size
inline constexpr size_t kWavetableNameSize = 24;   // name field of a wavetable
inline constexpr size_t kWavetableHeaderSize = 27; // name, key-follow flag, region count

tBankImage sampleBankImage(const std::vector<tSampleData>& samples, tByteOrder order = tByteOrder::machine);
tBankImage wavetableBankImage(uint32_t kind, const std::vector<tWavetableData>& wavetables,
                              tByteOrder order = tByteOrder::machine);
// A factory patch bank; the records are the instrument's own (patchRecord.h).
tBankImage patchBankImage(const std::vector<tPatchData>& patches, tByteOrder order = tByteOrder::machine);

// Writes the image under a temporary name in the target's folder and renames it into place, so
// that a reader never meets half a bank. 0, or the error code of the first failure; the old file
// stays as it was then.
int writeBankFile(const kavoStr& path, const tBankImage& image);
