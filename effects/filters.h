#pragma once

// Spectrum kinds: the morphing resonant filters ("S'FILTER 12", "S'FILTER 24"), whose output
// moves from low-pass through half the dry signal to high-pass, and the three-band equaliser
// ("3-BAND EQ").

#include "effects/CIFX.h"

// Parameters CUT, RES and MIX. MIX 0 gives the low-pass output y, 1 its complement x - y, and
// 0.5 half the input at any cutoff: the output is y + (x - 2y) x MIX.
class CIFXSFilterPr : public CIFX {
public:
    ~CIFXSFilterPr() override;

    void value2string(int index, float value, char* text) override;

protected:
    // Moves CUT and RES one per-call step and ramps every section across `count` samples, from
    // the coefficients of the values before the step to those after it. Section i runs at the
    // cutoff with damping baseDamping[i] / (1 + 8 x RES); the sections share one tangent.
    void beginCall(tLowPassRamp* ramps, const float* baseDamping, int sections, int count);
    // MIX moved one per-sample step.
    float nextMix() { return current[2] = slewPerSample(current[2], target[2]); }
    static float morph(float x, float y, float mix) { return y + (x - 2.0f * y) * mix; }
};

class CIFXSFilter12 : public CIFXSFilterPr {
public:
    ~CIFXSFilter12() override;

    void init() override;
    void process(float* left, float* right, int count) override;

private:
    tLowPassState stateL, stateR;
};

class CIFXSFilter24 : public CIFXSFilterPr {
public:
    ~CIFXSFilter24() override;

    void init() override;
    void process(float* left, float* right, int count) override;

private:
    tLowPassState stateL[2], stateR[2];
};

// Parameters LOW, MID and HIGH: gains of the bands below 80 Hz, between 80 Hz and 12 kHz and
// above 12 kHz. The bands sum to the input, so equal gains scale it; the gain law gives 1.01 at
// the middle position, not 1.
class CIFX3EQ : public CIFX {
public:
    ~CIFX3EQ() override;

    void init() override;
    void setSampleRate(float rate) override;
    void value2string(int index, float value, char* text) override;
    void calc() override;
    void process(float* left, float* right, int count) override;

    // Gain of a band for a normalised value: 0.2488 at 0, 1.01 at 0.5, 4.02 at 1; never 0.
    static float bandGain(float value);

private:
    tLowPassCoefs lowCoefs, highCoefs; // the 80 Hz and the 12 kHz section
    tLowPassState lowL, highL, lowR, highR;
};
