/*
 * Builds the morphing resonant filters and the three-band equaliser on second-order low-pass
 * sections. The morphing kinds call beginCall once per block, which steps CUT and RES and ramps
 * the section coefficients across the block, while MIX and the equaliser gains are slewed every
 * sample. Both channels share the coefficients but keep their own section state.
 */
#include "effects/filters.h"

namespace {

// √2, the damping of a single Butterworth second-order section.
constexpr float kDamping12 = 1.4142f;
// The two sections of the 24 dB filter; together they make a fourth-order Butterworth response.
constexpr float kDamping24[2] = {0.765367f, 1.847759f};
constexpr float kCrossoverDamping = 0.765367f;
constexpr float kLowCrossoverHz = 80.0f;
constexpr float kHighCrossoverHz = 12000.0f;

// RES 0 gives 1 and RES 1 gives 9, so the 12 dB section's damping falls from 1.4142 to about
// 0.157.
float resonanceQ(float res) {
    return 1.0f + 8.0f * res;
}

} // namespace

// ---- Morphing filters -------------------------------------------------------------------------

CIFXSFilterPr::~CIFXSFilterPr() = default;

void CIFXSFilterPr::value2string(int index, float value, char* text) {
    switch (index) {
    case 0:
        efxText(text, "%.1f Hz", cutoffHz(value));
        break;
    case 1:
        percentText(text, value);
        break;
    case 2:
        // MIX shows its distance from the middle: 0.25 reads "L 50.0 %" and 0.75 reads "H 50.0 %".
        if (value < 0.5f)
            efxText(text, "L %.1f %%", (0.5f - value) * 200.0f);
        else if (value > 0.5f)
            efxText(text, "H %.1f %%", (value - 0.5f) * 200.0f);
        else
            efxText(text, "C 0");
        break;
    default:
        break;
    }
}

void CIFXSFilterPr::beginCall(tLowPassRamp* ramps, const float* baseDamping, int sections, int count) {
    // The start coefficients come from the values before the step, which are the ones the previous
    // call ended on, so the coefficients carry on between blocks without a jump.
    const float startWarp = lowPassWarp(cutoffHz(current[0]), sampleRate);
    const float startQ = resonanceQ(current[1]);
    current[0] = slewPerCall(current[0], target[0]);
    current[1] = slewPerCall(current[1], target[1]);
    const float endWarp = lowPassWarp(cutoffHz(current[0]), sampleRate);
    const float endQ = resonanceQ(current[1]);
    for (int i = 0; i < sections; ++i)
        ramps[i].begin(lowPassCoefsAt(startWarp, baseDamping[i] / startQ),
                       lowPassCoefsAt(endWarp, baseDamping[i] / endQ), count);
}

CIFXSFilter12::~CIFXSFilter12() = default;

void CIFXSFilter12::init() {
    if (!beginInit()) return;
    stateL.clear();
    stateR.clear();
}

void CIFXSFilter12::process(float* left, float* right, int count) {
    tLowPassRamp ramp;
    beginCall(&ramp, &kDamping12, 1, count);
    for (int k = 0; k < count; ++k) {
        // With index k + 1 the first sample is already one step along the ramp, and the last
        // sample reaches index count, the count the ramp was begun with.
        const tLowPassCoefs c = ramp.at(k + 1);
        const float mix = nextMix();
        left[k] = morph(left[k], stateL.run(c, left[k]), mix);
        right[k] = morph(right[k], stateR.run(c, right[k]), mix);
    }
    clean = false;
}

CIFXSFilter24::~CIFXSFilter24() = default;

void CIFXSFilter24::init() {
    if (!beginInit()) return;
    for (int i = 0; i < 2; ++i) {
        stateL[i].clear();
        stateR[i].clear();
    }
}

void CIFXSFilter24::process(float* left, float* right, int count) {
    tLowPassRamp ramps[2];
    beginCall(ramps, kDamping24, 2, count);
    for (int k = 0; k < count; ++k) {
        const tLowPassCoefs c1 = ramps[0].at(k + 1);
        const tLowPassCoefs c2 = ramps[1].at(k + 1);
        const float mix = nextMix();
        // The sections run in series, the first with damping 0.765367 and the second with
        // 1.847759, each divided by the same resonance factor.
        left[k] = morph(left[k], stateL[1].run(c2, stateL[0].run(c1, left[k])), mix);
        right[k] = morph(right[k], stateR[1].run(c2, stateR[0].run(c1, right[k])), mix);
    }
    clean = false;
}

// ---- Three-band equaliser ---------------------------------------------------------------------

CIFX3EQ::~CIFX3EQ() = default;

float CIFX3EQ::bandGain(float value) {
    // Below the middle, the gain is the reciprocal of the mirrored upper value: 0.25 gives 1 /
    // 2.515 ≈ 0.398, and 0.75 gives 2.515.
    if (value < 0.5f) return 1.0f / ((1.0f - value) * 6.02f - 2.0f);
    return 6.02f * value - 2.0f;
}

void CIFX3EQ::init() {
    if (!beginInit()) return;
    lowL.clear();
    highL.clear();
    lowR.clear();
    highR.clear();
}

void CIFX3EQ::setSampleRate(float rate) {
    // The crossover coefficients depend on the rate, so only a changed rate recomputes them.
    if (rate == sampleRate) return;
    CIFX::setSampleRate(rate);
    calc();
}

void CIFX3EQ::value2string(int index, float value, char* text) {
    if (isParamIndex(index, numParams)) levelText(text, bandGain(value));
}

void CIFX3EQ::calc() {
    lowCoefs = lowPassCoefs(kLowCrossoverHz, kCrossoverDamping, sampleRate);
    highCoefs = lowPassCoefs(kHighCrossoverHz, kCrossoverDamping, sampleRate);
}

void CIFX3EQ::process(float* left, float* right, int count) {
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < numParams; ++i)
            current[i] = slewPerSample(current[i], target[i]);
        const float gLow = bandGain(current[0]);
        const float gMid = bandGain(current[1]);
        const float gHigh = bandGain(current[2]);
        const auto bands = [&](float x, tLowPassState& low, tLowPassState& high) {
            const float lo = low.run(lowCoefs, x);
            const float hi = x - high.run(highCoefs, x);
            // The mid band is whatever the two sections leave, so lo + mid + hi equals x exactly,
            // whatever phase the sections add.
            const float mid = x - lo - hi;
            return gLow * lo + gMid * mid + gHigh * hi;
        };
        left[k] = bands(left[k], lowL, highL);
        right[k] = bands(right[k], lowR, highR);
    }
    clean = false;
}
