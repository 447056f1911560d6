#include "instrument/render/melodyDsp.h"

#include "dsp/lookupTables.h"

#include <cmath>
#include <numbers>

namespace {

// Cutoff law: 2^(14.286341 x) + 19 Hz runs from 20 Hz to about 20 kHz.
constexpr double cutoffOctaves = 14.286341;
constexpr double cutoffOffsetHz = 19.0;
constexpr double maxCutoffShare = 0.46; // of the oscillator rate, below the bilinear warp's edge
constexpr double resonanceNarrowing = 8.0;
// Damping of one 12 dB stage (the square root of 2), and of the two stages of the 24 dB
// Butterworth pair (2 cos(3 pi / 8) and 2 cos(pi / 8)).
constexpr double dampingSingle = 1.4142;
constexpr double dampingPair[2] = {0.765367, 1.847759};

void stageDesign(double w2, double d, double* coef) {
    const double g = 1.0 / (w2 + d + 1.0);
    coef[0] = 2.0 * (1.0 - w2) * g;
    coef[1] = (w2 - d + 1.0) * g;
    coef[2] = g;
}

} // namespace

float oscIncrement(float baseIncrement, const tOscPitchTerms& terms, int32_t cents) {
    const double key = terms.keyFollow ? static_cast<double>(terms.pitch) + terms.bend
                                       : static_cast<double>(terms.rootKey) * pitchUnit;
    const double sum = static_cast<double>(terms.lfo) + terms.tune + terms.detune + key;
    return oscIncrementAt(baseIncrement, sum, centsFactor(cents));
}

double filterCutoffHz(float control) {
    return std::exp2(cutoffOctaves * control) + cutoffOffsetHz;
}

void filterDesign(float control, float resonance, int32_t slope, double oscRate,
                  double (&coef)[numFilterCoefs]) {
    const double fc = std::min(filterCutoffHz(control), maxCutoffShare * oscRate);
    const double k = std::tan(std::numbers::pi * fc / oscRate);
    const double w = 1.0 / (k + 1.0 / (2.0 * oscRate));
    const double w2 = w * w;
    const double d = w / (resonanceNarrowing * std::max(resonance, 0.0f) + 1.0);
    if (slope == 1) {
        stageDesign(w2, dampingSingle * d, coef);
        std::fill(coef + 3, coef + numFilterCoefs, 0.0);
    } else {
        stageDesign(w2, dampingPair[0] * d, coef);
        stageDesign(w2, dampingPair[1] * d, coef + 3);
    }
}
