/*
 * Looks up the name of a loaded wavetable from a category number and a wavetable number, through
 * seqnWavetable and wavetableList.
 */
#include "instrument/files/wavetableNames.h"

#include "instrument/files/wavetableList.h"

const char* wavetableName(const tWavetableID& id) {
    if (id.category < 0 || static_cast<std::size_t>(id.category) >= seqnWavetable.size()) return nullptr;
    const int32_t position = seqnWavetable[static_cast<std::size_t>(id.category)];
    if (position < 0 || position >= wavetableList.numCategories) return nullptr;
    const tWavetableCategory& category = wavetableList.categories[position];
    // Wavetable numbers count from 1: number 1 names wavetables[0], and numWvTbls names the last
    // one.
    if (id.wavetable < 1 || id.wavetable > category.numWvTbls) return nullptr;
    return category.wavetables[id.wavetable - 1].name;
}
