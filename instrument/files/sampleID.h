#pragma once

#include <cstdint>

// One key region of a wavetable: which sample of which sample bank sounds for the keys up to
// `topKey`, and the key at which that sample plays at its recorded pitch. The same eight bytes
// are the region's form in a wavetable file.
struct tSampleID {
    int16_t bank;    // the three-digit number of the ".smp" file
    int16_t sample;  // index within that bank
    int16_t rootKey; // MIDI note
    int16_t topKey;  // highest MIDI note of the region

    friend bool operator==(const tSampleID&, const tSampleID&) = default;
};
static_assert(sizeof(tSampleID) == 8);
