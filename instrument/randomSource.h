#pragma once

// The instance's own source of random numbers for the random LFO waves and the arpeggiator's
// random pattern. Each instance has its own, so instances do not share one hidden state, the audio
// thread takes no lock for it, and a test can seed it to get a repeatable sequence.

#include <cstdint>

class tRandomSource {
public:
    static constexpr uint64_t defaultSeed = 0x9E3779B97F4A7C15ull;
    // The largest value next() gives.
    static constexpr int32_t maxValue = 0x7FFFFFFF;

    void seed(uint64_t value) { state = value != 0 ? value : defaultSeed; }

    // The next value, 0..maxValue (xorshift64*, top 31 bits).
    int32_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<int32_t>((state * 0x2545F4914F6CDD1Dull) >> 33);
    }

private:
    uint64_t state = defaultSeed;
};
