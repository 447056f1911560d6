#pragma once

// Flush-to-zero and denormals-are-zero for the length of one scope, and the caller's floating-point
// state back afterwards. The anti-denormal noise keeps the buses out of the denormal range, but
// the send reverb's tail still decays through it for about a minute after its input stops, at
// many times the normal cost per sample; with both modes on, those values simply become zero.
// The host's thread keeps its own state: the guard restores exactly what it found.

#include <cstdint>

class tDenormalGuard {
public:
    tDenormalGuard();
    ~tDenormalGuard();
    tDenormalGuard(const tDenormalGuard&) = delete;
    tDenormalGuard& operator=(const tDenormalGuard&) = delete;

    // The calling thread's floating-point control word (x86: MXCSR; 64-bit Arm: FPCR; 0 elsewhere).
    static uint64_t controlWord();
    static void setControlWord(uint64_t word);
    // The bits that switch both modes on in the control word; 0 where the guard does nothing.
    static uint64_t flushBits();

private:
    uint64_t saved;
};
