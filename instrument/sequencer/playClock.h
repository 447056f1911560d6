#pragma once

// The time a step player (sequencer or arpeggiator) reads in one sub-block, and the step grid it
// lays over the song position.

#include <cmath>
#include <cstdint>

struct tPlayClock {
    double ppq;            // song position at the start of the sub-block, in beats
    double beatsPerSample; // tempo / 60 / sample rate
    bool hostPlaying;
};

// Where a song position lies on a grid of steps `beats` long, in a pattern of `length` steps.
struct tGridPosition {
    double x;    // steps since position 0
    int32_t now; // the step the position lies in, wrapped into the pattern
    bool onStep; // the position is exactly the start of a step
};

// `value` modulo `length`, taken as 0 or positive (length 1 or more).
inline int32_t wrapStep(double value, int32_t length) {
    double r = std::fmod(value, static_cast<double>(length));
    if (!std::isfinite(r)) return 0;
    if (r < 0.0) r += length;
    const auto step = static_cast<int32_t>(r);
    return step < length ? step : 0;
}

inline tGridPosition gridPosition(double ppq, double beats, int32_t length) {
    const double x = ppq / beats;
    const double whole = std::floor(x);
    return {x, wrapStep(whole, length), x == whole};
}
