#include "effects/lofi.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Every noise object starts from a seed of its own.
uint64_t nextNoiseSeed() {
    static std::atomic<uint64_t> counter{0x5EEDull};
    return counter.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed);
}

// Quantisation step on the 16-bit scale for a BITS value: 2^(16 b^2 + 1) levels span the range
// (the display shows 1..32 bits, the quantiser uses 1..17).
float crusherStep(float bits) {
    return 65536.0f / std::exp2(16.0f * bits * bits + 1.0f);
}

} // namespace

// ---- Lo-fi base -------------------------------------------------------------------------------

CIFXLofiPr::~CIFXLofiPr() = default;

void CIFXLofiPr::init() {
    if (!beginInit()) return;
    phase = 1.0f;
    for (tLowPassState& s : section)
        s.clear();
    hold[0] = hold[1] = 0.0f;
}

// ---- Crusher ----------------------------------------------------------------------------------

CIFXCrusher::CIFXCrusher() : step(crusherStep(current[1])) {}

CIFXCrusher::~CIFXCrusher() = default;

void CIFXCrusher::value2string(int index, float v, char* text) {
    switch (index) {
    case 0:
        efxText(text, "%ld Hz", static_cast<long>(191999.0f * v * v * v) + 1);
        break;
    case 1:
        efxText(text, "%.1f bits", 31.0f * v * v + 1.0f);
        break;
    case 2:
        percentText(text, v);
        break;
    default:
        break;
    }
}

void CIFXCrusher::setParamValue(const float* values) {
    if (storeTargets(target, values) & 0b010u) calc();
}

void CIFXCrusher::calc() {
    step = crusherStep(targetOr(target[1], current[1]));
}

void CIFXCrusher::process(float* left, float* right, int count) {
    clean = false;
    if (count <= 0 || !hasSampleRate(sampleRate)) return;

    const float toneFrom = current[2];
    current[2] = slewPerCall(current[2], target[2]);
    tLowPassRamp tone;
    tone.begin(lowPassCoefs(cutoffHz(toneFrom), 1.4142f, sampleRate),
               lowPassCoefs(cutoffHz(current[2]), 1.4142f, sampleRate), count);

    const float eps = antiDenormalWN[0];
    float* const io[2] = {left, right};
    for (int k = 0; k < count; ++k) {
        current[0] = slewPerSample(current[0], target[0]);
        const float rate = current[0];
        phase += (191999.0f * rate * rate * rate + 1.0f) / sampleRate;
        if (phase >= 1.0f) {
            phase -= std::nearbyint(phase);
            // trunc after adding 0.5 rounds positive values but cuts negative ones toward zero;
            // that asymmetry is part of the sound.
            for (int ch = 0; ch < 2; ++ch)
                hold[ch] = std::trunc(io[ch][k] * 32768.0f / step + 0.5f) * step / 32768.0f;
        }
        // Between two hold events the tone section is fed its own previous output.
        const tLowPassCoefs c = tone.at(k + 1);
        for (int ch = 0; ch < 2; ++ch) {
            const float y = section[ch].run(c, hold[ch] - eps);
            io[ch][k] = y;
            hold[ch] = y;
        }
    }
}

// ---- Record noise -----------------------------------------------------------------------------

CIFXLPNoise::CIFXLPNoise() : noise(nextNoiseSeed()) {}

CIFXLPNoise::~CIFXLPNoise() = default;

void CIFXLPNoise::value2string(int index, float v, char* text) {
    switch (index) {
    case 0:
    case 1:
        percentText(text, v);
        break;
    case 2:
        efxText(text, "%d", static_cast<int>(50.0f * v + 0.5f) + 1950);
        break;
    default:
        break;
    }
}

void CIFXLPNoise::process(float* left, float* right, int count) {
    clean = false;
    if (!hasSampleRate(sampleRate)) return;

    // The noise is the difference of two low-pass sections, which passes the band between
    // their corners: 1,050..3,015 Hz for 1950, 51..18,000 Hz for 2000.
    const auto lowerCorner = [this](float year) {
        return lowPassCoefs(cutoffHz(1.0f - year) * 0.05f + 50.0f, 1.4142f, sampleRate);
    };
    const auto upperCorner = [this](float year) {
        return lowPassCoefs(cutoffHz(year) * 0.75f + 3000.0f, 1.4142f, sampleRate);
    };
    const float yearFrom = current[2];
    current[2] = slewPerCall(current[2], target[2]);
    tLowPassRamp lower, upper;
    lower.begin(lowerCorner(yearFrom), lowerCorner(current[2]), count);
    upper.begin(upperCorner(yearFrom), upperCorner(current[2]), count);
    if (count <= 0) return;

    const float eps = antiDenormalWN[0];
    tLowPassState& lowerSection = section[0];
    tLowPassState& upperSection = section[1];
    for (int k = 0; k < count; ++k) {
        current[0] = slewPerSample(current[0], target[0]);
        current[1] = slewPerSample(current[1], target[1]);
        const float crackle = current[0];
        const float dirty = current[1];

        // The sum of two uniform draws peaks at 32768: a soft hiss with few large values.
        const int32_t u = noise.next() % 32769 + noise.next() % 32769;
        float h = dirty * dirty * static_cast<float>(u - 32768) * 0.02f / 32768.0f + eps;

        // The timer runs 375 per sample on average and fires each time it passes the sample
        // rate; most clicks are inaudible, the 128th power makes a rare one loud.
        phase += static_cast<float>(u) * 750.0f / 65536.0f;
        if (phase >= sampleRate) {
            phase = std::fmod(phase, sampleRate);
            float c = static_cast<float>(noise.next() % 32769) / 32768.0f;
            for (int i = 0; i < 7; ++i)
                c *= c;
            h += c * crackle * crackle;
        }

        const float noiseOut =
            upperSection.run(upper.at(k + 1), h) - lowerSection.run(lower.at(k + 1), h) - eps;
        if (wetOnly) {
            left[k] = noiseOut;
            right[k] = noiseOut;
        } else {
            left[k] += noiseOut;
            right[k] += noiseOut;
        }
    }
}

// ---- Stereo image -----------------------------------------------------------------------------

CIFXSImage::~CIFXSImage() = default;

void CIFXSImage::init() {
    if (!beginInit()) return;
    position = 0;
    firstPass = true;
}

void CIFXSImage::setSampleRate(float rate) {
    if (!storeChanged(sampleRate, rate)) return;
    prepare();
    calc();
}

void CIFXSImage::value2string(int index, float v, char* text) {
    switch (index) {
    case 0:
        if (v < 0.5f)
            efxText(text, "R %.1f ms", std::fabs(v - 0.5f) * 20.0f);
        else if (v > 0.5f)
            efxText(text, "L %.1f ms", std::fabs(v - 0.5f) * 20.0f);
        else
            efxText(text, "0 ms");
        break;
    case 1:
        if (v < 0.5f)
            efxText(text, "L %.1f %%", (0.5f - v) * 200.0f);
        else if (v > 0.5f)
            efxText(text, "R %.1f %%", (v - 0.5f) * 200.0f);
        else
            efxText(text, "C 0");
        break;
    case 2:
        efxText(text, "%.1f %%", 200.0f * v);
        break;
    default:
        break;
    }
}

void CIFXSImage::setParamValue(const float* values) {
    if (storeTargets(target, values) & 0b001u) calc();
}

void CIFXSImage::prepare() {
    commonPrepare();
    lineSize = hasSampleRate(sampleRate) ? static_cast<int32_t>(sampleRate * 0.01f + 0.5f) : 0;
    // Zeroed although the first pass never reads an unwritten entry: no read of the line can
    // ever see indeterminate memory.
    line = lineSize > 0 ? std::make_unique<float[]>(static_cast<size_t>(lineSize)) : nullptr;
    position = 0;
    firstPass = true;
}

void CIFXSImage::calc() {
    // Every change of TIME restarts the line: the delayed channel is silent for `delay` samples.
    const float time = targetOr(target[0], 0.5f);
    const float samples = std::fabs(time - 0.5f) * 2.0f * sampleRate * 0.01f + 0.5f;
    delay = lineSize > 0 ? std::clamp(static_cast<int32_t>(samples), 0, lineSize) : 0;
    position = 0;
    firstPass = true;
}

void CIFXSImage::process(float* left, float* right, int count) {
    const bool delayRight = target[0] < 0.5f;
    for (int k = 0; k < count; ++k) {
        current[1] = slewPerSample(current[1], target[1]);
        current[2] = slewPerSample(current[2], target[2]);

        float l = left[k];
        float r = right[k];
        if (delay >= 1) {
            if (position >= delay) {
                position -= delay;
                firstPass = false;
            }
            const float delayed = firstPass ? 0.0f : line[static_cast<size_t>(position)];
            if (delayRight) {
                line[static_cast<size_t>(position)] = r;
                r = delayed;
            } else {
                line[static_cast<size_t>(position)] = l;
                l = delayed;
            }
            ++position;
        }

        const float bal = current[1];
        const float a = (1.5f - bal) * l;
        const float b = (bal + 0.5f) * r;
        // Mono at 0, unchanged at 0.5; stopping short of 1 keeps a trace of the sum.
        const float width = std::clamp(current[2], 0.0f, 0.95f);
        const float mid = a + b;
        const float side = a - b;
        left[k] = (width + 0.5f) * (mid - (mid - side) * width);
        right[k] = (width + 0.5f) * (mid - (mid + side) * width);
    }
    clean = false;
}
