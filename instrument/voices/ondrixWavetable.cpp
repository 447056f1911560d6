// The wavetable lookup: from a wave parameter's number to a wavetable, and from a note to the key
// region that plays it.
#include "instrument/Ondrix.h"

#include "instrument/files/wavetableList.h"

namespace {

constexpr int wavetablesPerCategory = 128; // in a wave number
constexpr int maxWaveCategory = 127;

} // namespace

void Ondrix::getWavetableID(int number, tWavetableID* out) {
    *out = {0, 0};
    if (number <= 0) return;
    const int k = number - 1;
    const int category = k / wavetablesPerCategory;
    if (category > maxWaveCategory) return;
    // A category without a file is no wave at all, never a wave of another category.
    const int32_t position = seqnWavetable[category];
    if (position < 0 || position >= wavetableList.numCategories) return;
    const tWavetableCategory& bank = wavetableList.categories[position];
    const int index = k % wavetablesPerCategory;
    if (index >= bank.numWvTbls) return;
    *out = {static_cast<int16_t>(bank.number), static_cast<int16_t>(index + 1)};
}

const tWavetable* Ondrix::findWavetable(const tWavetableID* id) {
    if (id == nullptr || id->wavetable < 1 || id->category < 0 || id->category >= numBankNumbers)
        return nullptr;
    const int32_t position = seqnWavetable[id->category];
    if (position < 0 || position >= wavetableList.numCategories) return nullptr;
    const tWavetableCategory& bank = wavetableList.categories[position];
    if (id->wavetable > bank.numWvTbls) return nullptr;
    return &bank.wavetables[id->wavetable - 1];
}

const tSampleID* Ondrix::findRegionWave(const tWavetableID* id, int note) {
    const tWavetable* wavetable = findWavetable(id);
    if (wavetable == nullptr) return nullptr;
    for (int r = 0; r < wavetable->numWaves; ++r)
        if (wavetable->waves[r].topKey >= note) return &wavetable->waves[r];
    return nullptr;
}
