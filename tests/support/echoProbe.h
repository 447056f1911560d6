#pragma once

// Measurements of echoes and reverberation on a stereo processor driven in engine-sized blocks.

#include "tests/support/audioProbe.h"

#include <cstddef>
#include <vector>

struct tEcho {
    int lag = -1;      // samples from the start of the burst to the echo; -1 when none was found
    double gain = 0.0; // the echo's amplitude relative to the burst
};

// The first echo of `burst` (which starts at sample 0 of the input) found in `output` from sample
// `from` on: the first sample whose magnitude reaches `threshold` x the burst's peak marks it, and
// the cross-correlation with the burst around that sample gives its lag (the peak) and its gain.
tEcho findEcho(const std::vector<float>& burst, const std::vector<float>& output, size_t from,
               double threshold = 0.05);

// Reverberation time in seconds of the decay that starts at sample `from`: the Schroeder backward
// integral of the energy in dB, a least-squares line through its part from -5 to -25 dB,
// extrapolated to 60 dB. 0 when the energy never falls by 25 dB.
double decayTime(const std::vector<float>& signal, double sampleRate, size_t from = 0);

// Index of the last sample from `from` on whose magnitude is within `dbBelowPeak` of the peak of
// that part; `from` when the part is silent.
size_t tailEnd(const std::vector<float>& signal, double dbBelowPeak, size_t from = 0);
