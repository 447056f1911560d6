#pragma once

// Base of the two send effects (chorus and reverb). The engine gives them the sample rate from
// its sample-rate hook and, once per sub-block while the send is on, calls setParamValue and
// then process on the send bus. They have no tempo, song position or wet-only switch.

#include "effects/efxHelpers.h"

#include <cstdint>

class CSFX {
public:
    static constexpr int numParams = 4;

    CSFX() = default;
    CSFX(const CSFX&) = delete;
    CSFX& operator=(const CSFX&) = delete;
    virtual ~CSFX();

    virtual void commonInit();
    // Clears the processing state. Kinds do their work only when the effect is not clean.
    virtual void init();
    virtual void setSampleRate(float rate);
    // Writes the display text of parameter `index` (0..3); an index outside the range leaves
    // `text` untouched. Texts fit in kEfxTextSize bytes.
    virtual void value2string(int index, float value, char* text);
    virtual void getParamDisplay(int index, char* text);
    // Takes four normalised values as the new targets.
    virtual void setParamValue(const float* values);
    virtual void commonPrepare();
    virtual void prepare();
    virtual void commonCalc();
    virtual void calc();
    // Processes `count` samples of the send bus in place.
    virtual void process(float* left, float* right, int count);

    float currentValue(int index) const { return current[index]; }
    float targetValue(int index) const { return target[index]; }
    bool isClean() const { return clean; }

    // While its bus carries nothing above the silence floor and what it holds has decayed below
    // it, an effect rests: process() only moves its clocks (slews, LFO) on and leaves
    // the bus as it came. The first sub-block whose input is above the floor is processed in full,
    // so the effect sounds again from the very sample its input returns. Tests switch resting off
    // to compare with the full processing.
    void allowRest(bool allowed) {
        restAllowed = allowed;
        resting = resting && allowed;
    }
    bool isResting() const { return resting; }

protected:
    // For a kind's init(): true when there is processing state to clear (the effect was not
    // clean); the effect counts as clean afterwards.
    bool beginInit();
    // For a kind's process(): true when both sides of the bus lie below the silence floor and
    // resting is allowed; counts the silent samples in a row (this sub-block's included). Input
    // above the floor ends the rest.
    bool silentInput(const float* left, const float* right, int count);

    float sampleRate = -1.0f; // unset until the engine's sample-rate hook
    float current[numParams] = {0.5f, 0.5f, 0.5f, 0.5f};
    float target[numParams] = {-1.0f, -1.0f, -1.0f, -1.0f}; // -1: never set
    bool clean = false;
    int64_t silentSamples = 0; // bus samples below the floor in a row
    bool resting = false;
    bool restAllowed = true;
};
