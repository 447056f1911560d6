#pragma once

#include <cstdint>

// Names the wave of a melody oscillator or of a drum slot: a wavetable category number and the
// wavetable's number within that category, counted from 1 so that 0 can mean "no wave". A wave
// parameter stores category * 128 + wavetable as its flat number.
struct tWavetableID {
    int16_t category;
    int16_t wavetable;
};
static_assert(sizeof(tWavetableID) == 4);
