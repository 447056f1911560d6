#pragma once

// Pieces of value texts that the engine's parameter texts (paramText.cpp) and the editor's own
// displays both write, kept once so that the two never disagree on a note name or a frequency.
// Each writes at most kParamTextSize bytes, the terminating zero included.

#include "dsp/lookupTables.h"
#include "instrument/state/paramNames.h"
#include "instrument/state/paramText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace valueText {

// The nearest integer, halves away from zero.
inline double roundAway(double x) {
    return std::round(x);
}

// A MIDI note as its name and octave: 60 is "C3", 0 is "C-2". A note outside 0..127 is brought
// into that range, so that the name table is never read outside.
inline void putNote(char* text, int note) {
    const int n = std::clamp(note, 0, 127);
    std::snprintf(text, kParamTextSize, "%s%d", noteName[n % 12], n / 12 - 2);
}

// The master tuning in hertz with one decimal: 0.5 is 440.0, 1.0 a semitone above (466.2) and
// 0.0 a semitone below (415.3), in steps of 1/8,191 of a semitone. v outside 0..1 is brought into
// it and a value that is not a number reads as 0, so that the table is never read outside.
inline void putTune(char* text, float v) {
    constexpr int last = 8191;
    const double u = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    double hz;
    if (u >= 0.5)
        hz = 440.0 * finetoneTable[static_cast<int>(roundAway(2.0 * (u - 0.5) * last))];
    else
        hz = 440.0 / finetoneTable[static_cast<int>(roundAway(2.0 * (0.5 - u) * last))];
    std::snprintf(text, kParamTextSize, "%.1f", hz);
}

} // namespace valueText
