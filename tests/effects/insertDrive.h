#pragma once

// Drives an insert effect as the engine does: every call of at most 16 samples hands over the
// sample rate, the tempo, the song position and the three values, in that order, and then
// processes. Tests change the members between calls to play a change of rate, tempo or value.

#include "effects/CIFX.h"
#include "effects/ifxFactory.h"
#include "tests/effects/effectFramework.h"
#include "tests/support/audioProbe.h"

#include <cstdint>
#include <functional>

struct tInsertDrive {
    CIFX& fx;
    float sampleRate = 44100.0f;
    double bpm = 120.0;
    float values[3] = {0.5f, 0.5f, 0.5f};
    int64_t processed = 0; // samples processed so far
    double ppq = 0.0;

    void operator()(float* left, float* right, int count) {
        fx.setSampleRate(sampleRate);
        fx.setBPM(bpm);
        fx.setPPQ(ppq);
        fx.setParamValue(values);
        fx.process(left, right, count);
        processed += count;
        ppq += count * bpm / 60.0 / sampleRate;
    }

    // This drive as a processor for the audio probes (by reference: the probes see every change).
    tStereoProcess process() { return std::ref(*this); }
};

// Makes kinds through the factory in a switched-on slot, as the engine does.
class InsertKinds : public EffectFramework {
protected:
    CIFX& make(int type) {
        slot.on = true;
        _setIFX(&slot, type);
        return *slot.effect;
    }
};
