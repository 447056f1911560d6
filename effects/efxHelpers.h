#pragma once

// Conventions shared by the effect kinds: target handling, slews, the cutoff law, the
// second-order low-pass section, tempo synchronisation, the LFO reader and the display texts.
// Everything that runs per sample is inline.

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Room for every display text an effect writes, terminator included.
inline constexpr int kEfxTextSize = 24;

// Largest move of a smoothed value per sample and per process call.
inline constexpr float kSlewPerSample = 0.0003f;
inline constexpr float kSlewPerCall = 0.0048f;

inline bool isParamIndex(int index, int count) {
    return index >= 0 && index < count;
}

// Stores `value` and tells whether it differs from what was stored: the kinds recompute only on
// a change.
template <class T> bool storeChanged(T& stored, T value) {
    if (value == stored) return false;
    stored = value;
    return true;
}

// A sample rate that an effect can derive coefficients and line lengths from; until it has one,
// a kind that needs it leaves its audio as it is.
inline bool hasSampleRate(float sampleRate) {
    return sampleRate > 0.0f && sampleRate <= FLT_MAX;
}

// ---- Targets ----------------------------------------------------------------------------------

// Targets start at -1 until the first setParamValue; a negative or non-finite target is unset.
inline bool isTargetSet(float target) {
    return target >= 0.0f && target <= FLT_MAX;
}

// The target, or the kind's fallback while it is unset, so that no coefficient is ever derived
// from the -1 placeholder (a decay computed from it would give gains above 1).
inline float targetOr(float target, float fallback) {
    return isTargetSet(target) ? target : fallback;
}

// Stores `values` as targets; the parameters whose bit is set in `squared` (LEVEL-type ones)
// are stored squared, so a LEVEL of 0.5 is applied as a gain of 0.25. Returns the bits of the
// parameters whose stored target changed.
template <size_t N> unsigned storeTargets(float (&target)[N], const float* values, unsigned squared = 0) {
    unsigned changed = 0;
    for (size_t i = 0; i < N; ++i) {
        const float v = (squared >> i & 1u) ? values[i] * values[i] : values[i];
        if (v != target[i]) changed |= 1u << i;
        target[i] = v;
    }
    return changed;
}

// ---- Sample rate and delay lines ---------------------------------------------------------------

// Stores a new sample rate in `stored` and tells whether it changed, so that kinds with delay
// lines reallocate them only then. A rate that is not finite and positive is ignored: the lines
// are sized from it.
inline bool storeSampleRate(float& stored, float rate) {
    if (!(rate > 0.0f && rate <= FLT_MAX) || rate == stored) return false;
    stored = rate;
    return true;
}

// A line that gives back what it took a fixed number of samples earlier, and 0 until it has been
// filled once after a restart. Allocated (zeroed) only when the sample rate changes; step() never
// allocates.
class tFixedDelay {
public:
    // Allocates `size` entries and restarts with a delay of `size` samples.
    void allocate(int size) {
        buffer = std::vector<float>(static_cast<size_t>(std::max(0, size)));
        restart(size);
    }
    // Restarts with a delay of `samples`, limited to the allocated size.
    void restart(int samples) {
        delay = std::clamp(samples, 0, static_cast<int>(buffer.size()));
        restart();
    }
    void restart() {
        position = 0;
        firstPass = true;
    }
    int delaySamples() const { return delay; }

    // Takes `x` and returns the value taken `delaySamples()` calls earlier. Needs a delay of 1 or more.
    float step(float x) {
        if (position >= delay) {
            position -= delay;
            firstPass = false;
        }
        float& slot = buffer[static_cast<size_t>(position++)];
        const float out = firstPass ? 0.0f : slot;
        slot = x;
        return out;
    }

private:
    std::vector<float> buffer;
    int delay = 0;
    int position = 0;
    bool firstPass = true;
};

// ---- Slews ------------------------------------------------------------------------------------

// Moves `current` toward `target` by at most `maxStep`, never past it. An unset target holds the
// value where it is.
inline float slewToward(float current, float target, float maxStep) {
    if (!isTargetSet(target)) return current;
    if (target > current) return std::min(current + maxStep, target);
    if (target < current) return std::max(current - maxStep, target);
    return current;
}

inline float slewPerSample(float current, float target) {
    return slewToward(current, target, kSlewPerSample);
}

inline float slewPerCall(float current, float target) {
    return slewToward(current, target, kSlewPerCall);
}

// ---- Filters ----------------------------------------------------------------------------------

// Cutoff law of every filter parameter: 20 Hz at 0, 20,000 Hz at 1.
inline float cutoffHz(float value) {
    return std::exp2(14.286341f * value) + 19.0f;
}

// Processing keeps every filter frequency at or below 0.46 x the sample rate; display texts show
// the unlimited value.
inline float limitCutoff(float hz, float sampleRate) {
    return std::min(hz, 0.46f * sampleRate);
}

struct tLowPassCoefs {
    float a0 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// Second-order low-pass section at `hz` (limited to 0.46 x the sample rate) with `damping`:
// 1.4142 for a 12 dB section, 0.765367 and 1.847759 for the two sections of a 24 dB filter.
tLowPassCoefs lowPassCoefs(float hz, float damping, float sampleRate);

// The same in two steps, for sections that share a frequency: the frequency term (the one
// tangent) once, then each section's coefficients from it and its damping.
float lowPassWarp(float hz, float sampleRate);
tLowPassCoefs lowPassCoefsAt(float warp, float damping);

// State of one section for one channel (direct form II).
struct tLowPassState {
    float z1 = 0.0f;
    float z2 = 0.0f;

    float run(const tLowPassCoefs& c, float x) {
        const float w = x - c.a1 * z1 - c.a2 * z2;
        const float y = c.a0 * (w + 2.0f * z1 + z2);
        z2 = z1;
        z1 = w;
        return y;
    }
    void clear() { z1 = z2 = 0.0f; }
};

// Coefficients that move linearly across one process call, from those of the value before the
// call's slew to those after it: sample k (1..count) uses start + k x (end - start) / count, so
// the last sample uses exactly the end coefficients. Powers and tangents thus run once per call.
class tLowPassRamp {
public:
    void begin(const tLowPassCoefs& from, const tLowPassCoefs& to, int count) {
        start = from;
        end = to;
        steps = count;
        const float scale = count > 0 ? 1.0f / static_cast<float>(count) : 0.0f;
        delta = {(to.a0 - from.a0) * scale, (to.a1 - from.a1) * scale, (to.a2 - from.a2) * scale};
    }
    tLowPassCoefs at(int k) const {
        if (k >= steps) return end;
        const float f = static_cast<float>(k);
        return {start.a0 + f * delta.a0, start.a1 + f * delta.a1, start.a2 + f * delta.a2};
    }

private:
    tLowPassCoefs start, delta, end;
    int steps = 0;
};

// ---- Tempo synchronisation and LFO ------------------------------------------------------------

// Index into a table of `count` note values for a normalised value: int((count - 1) x v + 0.5),
// limited to the table (a value that is not finite counts as 0).
inline int syncIndex(float value, size_t count) {
    const int last = static_cast<int>(count) - 1;
    if (!(value >= 0.0f)) return 0;
    if (value >= 1.0f) return last;
    return std::min(last, static_cast<int>(static_cast<float>(last) * value + 0.5f));
}

// Beats per cycle (or per echo) for a target: the table's entry, 1 beat while it is unset.
template <size_t N> double syncBeats(float target, const double (&beats)[N]) {
    return isTargetSet(target) ? beats[syncIndex(target, N)] : 1.0;
}

// LFO step per sample, in 256ths of a cycle, at `bpm` for a cycle of `beats`.
inline float syncedStep(double bpm, double beats, float sampleRate) {
    return static_cast<float>(bpm / beats / 60.0) * (256.0f / sampleRate);
}

// An LFO phase: an integer step of the 256-step cycle and a fraction that may grow beyond 1.
struct tEfxPhase {
    int32_t step = 0;
    float fraction = 0.0f;
};

// Sets a phase from the song position `ppq` for a cycle of `beats`.
void phaseFromPosition(double ppq, double beats, tEfxPhase& phase);

// Moves the whole part of the fraction into the step, wrapped to 0..255 (a negative sum wraps
// upward), and leaves the remainder 0..1 as the fraction. Kinds that shape their own waves read
// the position this way.
inline void foldPhase(tEfxPhase& phase) {
    // Most samples add less than a step: nothing to fold, and the fraction's chain from one sample
    // to the next stays one addition long.
    if (phase.fraction >= 0.0f && phase.fraction < 1.0f && static_cast<uint32_t>(phase.step) < 256u) return;
    if (phase.fraction >= 0.0f && phase.fraction < 256.0f) {
        // The usual case, read every sample: a small non-negative fraction.
        const auto whole = static_cast<int32_t>(phase.fraction);
        phase.step = (phase.step + whole) & 255;
        phase.fraction -= static_cast<float>(whole);
        return;
    }
    const float whole = std::floor(phase.fraction);
    int i = (phase.step + static_cast<int>(std::fmod(whole, 256.0f))) % 256;
    if (i < 0) i += 256;
    phase.step = i;
    phase.fraction -= whole;
}

// Reads the sine at `phase`, interpolating between two steps, and advances the phase by
// `advance` steps (1 per sample, or the sample count when a kind reads once per call).
inline float readLFO(tEfxPhase& phase, float advance) {
    foldPhase(phase);
    const int i = phase.step;
    const float r = phase.fraction;
    const float* steps = lfoSineWave + 1; // step 256 reads the guard entry, which is step 0
    const float value = steps[i] + (steps[i + 1] - steps[i]) * r;
    phase.fraction = r + advance;
    return value;
}

// ---- Display texts ----------------------------------------------------------------------------

// printf into `text`, bounded to kEfxTextSize bytes and always terminated.
void efxText(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "%.1f %%" of 100 x value.
void percentText(char* text, float value);
// "%.2f dB" of the gain, "-oo" for 0 or less.
void levelText(char* text, float gain);

// "%s note" with the name of the note value that `value` selects.
template <size_t N> void syncedRateText(char* text, const char* const (&names)[N], float value) {
    efxText(text, "%s note", names[syncIndex(value, N)]);
}
