#pragma once

// Drives one insert effect the way the engine does: for every call of at most 16 samples the
// sample rate, the tempo, the song position and the three parameter values, in that order, then
// process; the song position advances with the samples. Tests change the members between calls
// to play a change of rate, tempo or value.

#include "effects/CIFX.h"
#include "tests/support/audioProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <typeinfo>
#include <utility>
#include <vector>

struct tInsertDriver {
    explicit tInsertDriver(CIFX& effect, float a = 0.5f, float b = 0.5f, float c = 0.5f)
        : fx(effect), values{a, b, c} {}

    void operator()(float* left, float* right, int count) {
        fx.setSampleRate(sampleRate);
        fx.setBPM(bpm);
        fx.setPPQ(ppq);
        fx.setParamValue(values);
        fx.process(left, right, count);
        processed += count;
        ppq += count * bpm / 60.0 / sampleRate;
    }
    // This driver as a processor for the audio probes (by reference: the probes see every change).
    tStereoProcess process() { return std::ref(*this); }
    // Renders `left` and `right` and returns the result.
    tStereoSignal render(std::vector<float> left, std::vector<float> right) {
        processInBlocks(process(), left, right);
        return {std::move(left), std::move(right)};
    }
    // Renders `samples` samples of a constant `level`, long enough for the slews to settle.
    void warmUp(int samples, float level = 0.0f) {
        render(std::vector<float>(static_cast<size_t>(samples), level),
               std::vector<float>(static_cast<size_t>(samples), level));
    }

    CIFX& fx;
    float values[3];
    float sampleRate = 44100.0f;
    double bpm = 120.0;
    double ppq = 0.0;
    int64_t processed = 0; // samples processed so far
};

// Samples that let every per-sample slew (0.0003) cross the whole range, and every per-call slew
// (0.0048 per call of 16) as well.
inline constexpr int kSettleSamples = 3400;

// Reproducible white noise of amplitude `level`.
inline std::vector<float> testNoise(size_t size, uint32_t seed, float level = 0.5f) {
    std::vector<float> out(size);
    for (float& x : out) {
        seed = seed * 1664525u + 1013904223u;
        x = level * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

// A parameter index beyond the three leaves the text buffer as it was, for each kind.
inline void expectNoTextBeyondThirdParameter(std::initializer_list<CIFX*> kinds) {
    for (CIFX* fx : kinds) {
        char text[kEfxTextSize] = "keep";
        fx->value2string(3, 0.5f, text);
        EXPECT_STREQ(text, "keep") << typeid(*fx).name();
    }
}

// The display text of one parameter value of one kind.
struct tTextCase {
    CIFX& fx;
    int index;
    float value;
    const char* text;
};

inline void expectTexts(std::initializer_list<tTextCase> cases) {
    for (const tTextCase& c : cases) {
        char text[kEfxTextSize] = "";
        c.fx.value2string(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << typeid(c.fx).name() << " " << c.index << " " << c.value;
    }
}
