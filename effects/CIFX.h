#pragma once

// Base of every insert effect. The engine drives an insert, for every sub-block of at most 16
// samples, in the order setSampleRate, setBPM, setPPQ, setParamValue, process, so a change of
// rate, tempo or position reaches the effect before the block and the targets are always fresh.
// Effects take no locks and allocate nothing in process(); every call reaches them under the
// engine's instance lock.

#include "effects/efxHelpers.h"

class CIFX {
public:
    static constexpr int numParams = 3;

    CIFX() = default;
    CIFX(const CIFX&) = delete;
    CIFX& operator=(const CIFX&) = delete;
    virtual ~CIFX();

    virtual void commonInit();
    // Clears the processing state. Kinds do their work only when the effect is not clean.
    virtual void init();
    virtual void setSampleRate(float rate);
    virtual void setBPM(double bpm);
    virtual void setPPQ(double ppq);
    // Writes the display text of parameter `index` (0..2) for the normalised `value`; an index
    // outside the range leaves `text` untouched. Texts fit in kEfxTextSize bytes.
    virtual void value2string(int index, float value, char* text);
    virtual void getParamDisplay(int index, char* text);
    // Takes three normalised values as the new targets.
    virtual void setParamValue(const float* values);
    virtual void setWetOnly(bool wetOnly);
    virtual void commonPrepare();
    virtual void prepare();
    virtual void commonCalc();
    virtual void calc();
    // Processes `count` samples of both channels in place.
    virtual void process(float* left, float* right, int count);

    float currentValue(int index) const { return current[index]; }
    float targetValue(int index) const { return target[index]; }
    bool isClean() const { return clean; }

protected:
    // For a kind's init(): true when there is processing state to clear (the effect was not
    // clean); the effect counts as clean afterwards.
    bool beginInit();
    // For the tempo-synchronised kinds: stores max(40, bpm) and tells whether that differs from
    // the stored tempo. Comparing the clamped value keeps a host tempo below 40 from counting
    // as a change in every sub-block (which would restart delays before they ever echo).
    bool storeSyncedBPM(double bpm);
    // Stores the song position and tells whether it changed.
    bool storePPQ(double position);

    float sampleRate = -1.0f; // unset until the first setSampleRate
    double bpm = -1.0;
    double ppq = -1.0;
    float current[numParams] = {0.5f, 0.5f, 0.5f};   // smoothed values the processing uses
    float target[numParams] = {-1.0f, -1.0f, -1.0f}; // -1: never set
    bool clean = false;                              // processing state cleared and nothing processed since
    bool wetOnly = false;
};
