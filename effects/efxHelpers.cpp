/*
 * Out-of-line helpers for the low-pass coefficient maths, the LFO phase taken from the song
 * position, and the bounded display texts.
 */
#include "effects/efxHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <numbers>

tLowPassCoefs lowPassCoefs(float hz, float damping, float sampleRate) {
    return lowPassCoefsAt(lowPassWarp(hz, sampleRate), damping);
}

float lowPassWarp(float hz, float sampleRate) {
    const float fs = sampleRate;
    const float t = std::tan(std::numbers::pi_v<float> * limitCutoff(hz, fs) / fs);
    return 2.0f * fs / (2.0f * fs * t + 1.0f);
}

tLowPassCoefs lowPassCoefsAt(float warp, float damping) {
    const float c = warp;
    const float c2 = c * c;
    tLowPassCoefs k;
    // The three coefficients are all normalised by the same a0. The same shared frequency term
    // with a different damping gives each section of a cascaded filter.
    k.a0 = 1.0f / (c2 + damping * c + 1.0f);
    k.a1 = 2.0f * (1.0f - c2) * k.a0;
    k.a2 = (c2 - damping * c + 1.0f) * k.a0;
    return k;
}

void phaseFromPosition(double ppq, double beats, tEfxPhase& phase) {
    // The phase is the fractional part of the position counted in cycles, spread over 256 steps.
    // Example: ppq 5.5 with a 2-beat cycle gives q = 2.75, f = 192, step 192, fraction 0. A
    // negative position gives a negative step, which foldPhase wraps.
    const double q = ppq / beats;
    const double f = (q - std::trunc(q)) * 256.0;
    const double whole = std::trunc(f);
    phase.step = static_cast<int32_t>(whole);
    phase.fraction = static_cast<float>(f - whole);
}

void efxText(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to kEfxTextSize - 1 characters and terminates it.
    std::vsnprintf(text, kEfxTextSize, format, args);
    va_end(args);
}

void percentText(char* text, float value) {
    efxText(text, "%.1f %%", 100.0f * value);
}

void levelText(char* text, float gain) {
    if (gain > 0.0f)
        efxText(text, "%.2f dB", 20.0f * std::log10(gain));
    else
        efxText(text, "-oo");
}
