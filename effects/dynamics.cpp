/*
 * Implements the compressors and drives. Both compressors share one per-sample loop: it slews all
 * three parameters, moves a gain between 1 and the ratio's floor according to the detected level,
 * and applies make-up by dividing by the threshold. They differ only in the detector, which is
 * either the raw mean magnitude or a running average of it. The drives slew DRIVE and LEVEL per
 * sample and TONE once per call, ramping the tone filter across the call. Each amplified sample's
 * value is read from the shaping curve.
 */
#include "effects/dynamics.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples reach the compressor's detector and the drive curves on a 16-bit scale.
constexpr float kScale16 = 32768.0f;
constexpr int kCurveMiddle = 32768;
constexpr float kToneDamping = 1.4142f;

// THRSH maps 0..1 onto 0.01..1, so the make-up division by the threshold never divides by zero for
// values in range.
float threshold(float thrsh) {
    return 0.99f * thrsh + 0.01f;
}

// RATIO maps 0..1 onto 1:1..20:1.
float ratio(float value) {
    return 19.0f * value + 1.0f;
}

// REL maps 0..1 cubically onto 10..5,000 ms. For example, 0.5 gives int(623.75 + 0.5) + 10 = 634
// ms.
int releaseMs(float rel) {
    return static_cast<int>(4990.0f * rel * rel * rel + 0.5f) + 10;
}

} // namespace

// ---- Compressors ------------------------------------------------------------------------------

CIFXDynamicPr::~CIFXDynamicPr() = default;

void CIFXDynamicPr::init() {
    if (beginInit()) gain = 1.0f;
}

void CIFXDynamicPr::value2string(int index, float value, char* text) {
    switch (index) {
    case 0:
        levelText(text, threshold(value));
        break;
    case 1:
        efxText(text, "%.1f : 1", ratio(value));
        break;
    case 2:
        efxText(text, "%d ms", releaseMs(value));
        break;
    default:
        break;
    }
}

template <typename Detector>
void CIFXDynamicPr::compress(float* left, float* right, int count, Detector detect) {
    const float samplesPerMs = 0.001f * sampleRate;
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < numParams; ++i)
            current[i] = slewPerSample(current[i], target[i]);
        const float t = threshold(current[0]);
        // Example: t = 0.5 with ratio 5 gives a floor gain of 0.5 + 0.5 / 5 = 0.6.
        const float floorGain = t + (1.0f - t) / ratio(current[1]);

        const float level = detect((std::fabs(left[k]) + std::fabs(right[k])) / 2.0f * kScale16);
        // The level is on the 16-bit scale, so the threshold is scaled to match. Each loud sample
        // takes (1 - floor) / samplesPerMs off the gain, which reaches the floor within 1 ms.
        if (level > t * 32767.5f) {
            gain -= (1.0f - floorGain) / samplesPerMs;
            if (gain < floorGain) gain = floorGain;
        } else if (gain < 1.0f) {
            // Release climbs the same span over releaseMs x samplesPerMs samples. For example, 634
            // ms at 48 kHz is 30,432 samples.
            gain += (1.0f - floorGain) / (static_cast<float>(releaseMs(current[2])) * samplesPerMs);
            if (gain > 1.0f) gain = 1.0f;
        }
        left[k] = left[k] * gain / t;
        right[k] = right[k] * gain / t;
    }
    clean = false;
}

CIFXPeakCompressor::~CIFXPeakCompressor() = default;

void CIFXPeakCompressor::process(float* left, float* right, int count) {
    compress(left, right, count, [](float magnitude) { return magnitude; });
}

CIFXRMSCompressor::~CIFXRMSCompressor() = default;

void CIFXRMSCompressor::init() {
    if (!beginInit()) return;
    gain = 1.0f;
    average = 0.0f;
}

void CIFXRMSCompressor::process(float* left, float* right, int count) {
    // The averaging follows the level within about 3,000,000 / fs samples, whatever the rate.
    const float k = sampleRate * 0.000333333f * 0.001f;
    compress(left, right, count, [&](float magnitude) {
        average += (magnitude - average) * k;
        return average;
    });
}

// ---- Drives -----------------------------------------------------------------------------------

CIFXDrivePr::~CIFXDrivePr() = default;

void CIFXDrivePr::init() {
    if (!beginInit()) return;
    toneL.clear();
    toneR.clear();
}

void CIFXDrivePr::value2string(int index, float value, char* text) {
    switch (index) {
    case 0:
        efxText(text, "%.1f %%", 100.0f * driveFactor * value + 100.0f);
        break;
    case 1:
        percentText(text, value);
        break;
    case 2:
        levelText(text, value);
        break;
    default:
        break;
    }
}

void CIFXDrivePr::setParamValue(const float* values) {
    storeTargets(target, values, 1u << 2);
}

int CIFXDrivePr::curveIndex(float scaled) {
    if (!std::isfinite(scaled)) return kCurveMiddle;
    const float limited = std::clamp(scaled, -32768.0f, 32767.0f);
    int whole = static_cast<int>(limited);
    const float fraction = limited - static_cast<float>(whole);
    // Example: 1.5 rounds to 2, -1.5 to -2, and 1.4 stays 1. Adding the middle maps -32768..32767
    // onto entries 0..65535.
    if (fraction >= 0.5f)
        ++whole;
    else if (fraction <= -0.5f)
        --whole;
    return whole + kCurveMiddle;
}

tLowPassCoefs CIFXDrivePr::toneCoefs(float tone) const {
    return lowPassCoefs(cutoffHz(tone) * toneFactor + 1000.0f, kToneDamping, sampleRate);
}

void CIFXDrivePr::process(float* left, float* right, int count) {
    // The coefficients are taken before the slew so that the ramp starts where the previous call's
    // last sample ended.
    const tLowPassCoefs start = toneCoefs(current[1]);
    current[1] = slewPerCall(current[1], target[1]);
    tLowPassRamp tone;
    tone.begin(start, toneCoefs(current[1]), count);

    const auto shape = [&](float x, float gain, const tLowPassCoefs& c, tLowPassState& state) {
        // The curve's output stays on the 16-bit scale through the tone filter. Only then is it
        // scaled back by 1/32768 and multiplied by the squared LEVEL.
        const float y = curve[curveIndex(x * kScale16 * gain)];
        return state.run(c, y) * (1.0f / kScale16) * current[2];
    };
    for (int k = 0; k < count; ++k) {
        // The ramp counts samples from 1, so the call's last sample uses exactly the end
        // coefficients.
        const tLowPassCoefs c = tone.at(k + 1);
        current[0] = slewPerSample(current[0], target[0]);
        current[2] = slewPerSample(current[2], target[2]);
        const float gain = 1.0f + driveFactor * current[0];
        left[k] = shape(left[k], gain, c, toneL);
        right[k] = shape(right[k], gain, c, toneR);
    }
    clean = false;
}

CIFXOverdrive::~CIFXOverdrive() = default;

CIFXDistortion::~CIFXDistortion() = default;

CIFXAmpDistortion::~CIFXAmpDistortion() = default;
