/*
 * Switches flush-to-zero on for a scope through the CPU's floating-point control word, on x86 SSE2
 * and 64-bit Arm.
 */
#include "instrument/render/denormalGuard.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

uint64_t tDenormalGuard::flushBits() {
#if defined(__SSE2__)
    return 0x8040u; // FTZ (bit 15) and DAZ (bit 6) of MXCSR
#elif defined(__aarch64__)
    return uint64_t{1} << 24; // FZ of FPCR: flushes denormal inputs and results alike
#else
    // On other targets the control word reads 0 and writes do nothing, so the guard has no effect.
    return 0;
#endif
}

uint64_t tDenormalGuard::controlWord() {
#if defined(__SSE2__)
    return _mm_getcsr();
#elif defined(__aarch64__)
    uint64_t word;
    asm volatile("mrs %0, fpcr" : "=r"(word));
    return word;
#else
    return 0;
#endif
}

void tDenormalGuard::setControlWord(uint64_t word) {
#if defined(__SSE2__)
    _mm_setcsr(static_cast<unsigned int>(word));
#elif defined(__aarch64__)
    asm volatile("msr fpcr, %0" : : "r"(word));
#else
    (void)word;
#endif
}

tDenormalGuard::tDenormalGuard() : saved(controlWord()) {
    // The bits are ORed into the saved word, so rounding and exception masks stay as they were
    // found; the destructor writes the saved word back whole.
    setControlWord(saved | flushBits());
}

tDenormalGuard::~tDenormalGuard() {
    setControlWord(saved);
}
