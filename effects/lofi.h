#pragma once

// Lo-fi and stereo kinds: the sample-rate and resolution reducer ("CRUSHER"), the record noise
// ("LP NOISE") and the stereo image ("STEREO IMAGE").

#include "effects/CIFX.h"

#include <cstdint>
#include <memory>

// Shared state of the two lo-fi kinds: a phase that schedules their events, two low-pass
// section states and a held sample per channel.
class CIFXLofiPr : public CIFX {
public:
    ~CIFXLofiPr() override;
    void init() override;

protected:
    float phase = 1.0f; // a new effect starts due for an event, as after init
    tLowPassState section[2];
    float hold[2] = {0.0f, 0.0f};
};

// Holds the input at a reduced sample rate (RATE), quantises the held value to 2..2^17 levels
// (BITS) and smooths it with a low-pass section (TONE).
class CIFXCrusher : public CIFXLofiPr {
public:
    CIFXCrusher();
    ~CIFXCrusher() override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    float step; // quantisation step on the 16-bit scale
};

// Adds record hiss (DIRTY) and rare clicks (CRCKL) through a band that narrows with the age of
// the record (YEAR). Both channels get the same noise.
class CIFXLPNoise : public CIFXLofiPr {
public:
    CIFXLPNoise();
    ~CIFXLPNoise() override;
    void value2string(int index, float value, char* text) override;
    void process(float* left, float* right, int count) override;

    // Restarts the noise from `seed`: equal seeds give equal noise. Every object starts from a
    // seed of its own, so two channels never hiss in unison.
    void setSeed(uint64_t seed) { noise.seed(seed); }

    // Uniform integers 0..2^31 - 1, the range the hiss and click laws are written for. Each
    // object has its own, so the audio thread shares no generator and takes no library lock.
    class tNoiseSource {
    public:
        explicit tNoiseSource(uint64_t seed) : state(seed) {}
        void seed(uint64_t seed) { state = seed; }
        int32_t next() {
            // splitmix64: any seed, zero included, gives a full-period sequence.
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            return static_cast<int32_t>(z >> 33);
        }

    private:
        uint64_t state;
    };

private:
    tNoiseSource noise;
};

// Delays one channel by up to 10 ms (TIME), then sets the balance (BAL) and the stereo width
// (WIDE, mono at 0, unchanged at 0.5).
class CIFXSImage : public CIFX {
public:
    ~CIFXSImage() override;
    void init() override;
    void setSampleRate(float rate) override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    std::unique_ptr<float[]> line;
    int32_t lineSize = 0;
    int32_t position = 0;
    int32_t delay = 0; // in samples; 0 passes both channels undelayed
    bool firstPass = true;
};
