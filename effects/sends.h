#pragma once

// The instrument's shared send effects: the chorus and the reverb. The engine runs them in place
// on their own send buses after all channels of a sub-block, chorus first, and adds the buses to
// the main pair. Parameters: chorus 0 Rate, 1 Width, 2 Spread, 3 Level; reverb 0 Pre-delay,
// 1 Time, 2 Tone, 3 Level. Until the first sample rate they have no lines and leave their buses
// as they are.

#include "effects/CSFX.h"
#include "effects/modulation.h"
#include "effects/reverbs.h"

#include <cstdint>
#include <vector>

// Base lengths of the send reverb's twelve network lines at 44,100 Hz, all primes.
inline constexpr int sfxReverbFdnFeedback[12] = {601,  691,  773,  919,  1093, 1187,
                                                 1297, 1483, 1693, 2011, 2687, 3313};

// The chorus's line swept between 1 and 15 ms at a free Rate by Width. The bus carries the swept
// signal only, at Level (squared); Spread sets the right LFO up to half a cycle after the left.
class CSFXChorus : public CSFX {
public:
    ~CSFXChorus() override;

    void init() override;
    void setSampleRate(float rate) override;
    void value2string(int index, float value, char* text) override;
    // Level is applied squared; a changed Rate recomputes the LFO step.
    void setParamValue(const float* values) override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    tCombLines lines;
    tEfxPhase phase[2];
    float step = 0.0f; // LFO steps (256ths of a cycle) per sample
};

// The mono send, pre-delayed by up to 150 ms, feeds the 12-line network. The bus returns the
// pre-delayed send itself at full level plus the reverberation at Level (squared).
class CSFXReverb : public CSFX {
public:
    ~CSFXReverb() override;

    void init() override;
    void setSampleRate(float rate) override;
    void value2string(int index, float value, char* text) override;
    // Pre-delay and Level are taken squared; a changed Time or Tone recomputes the line gains and
    // the tone filter.
    void setParamValue(const float* values) override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    bool tailDecayed() const;
    bool sendSpan(const float* busL, const float* busR, int32_t behind, int count, float* sent);

    // Pre-delay lines of P entries each, read up to P samples behind the write position.
    int32_t preDelaySize = 0;
    std::vector<float> preDelay[2];
    int32_t preDelayPos = 0;
    bool preDelayFirstPass = true;
    tFdnNetwork network;
};
