/*
 * Default behaviour of the send-effect base, mirroring the insert base but without tempo, position
 * or wet-only, plus the silence test behind resting. A kind's process() calls silentInput() once
 * per sub-block. A loud block, or resting switched off, resets the silent count and ends the rest.
 * A quiet block adds its length to the count.
 */
#include "effects/CSFX.h"

#include "dsp/lookupTables.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

CSFX::~CSFX() = default;

void CSFX::commonInit() {
    clean = true;
}

void CSFX::init() {
    commonInit();
}

void CSFX::setSampleRate(float rate) {
    sampleRate = rate;
}

void CSFX::value2string(int index, float value, char* text) {
    if (isParamIndex(index, numParams)) efxText(text, "%.1f", value);
}

void CSFX::getParamDisplay(int index, char* text) {
    if (isParamIndex(index, numParams)) value2string(index, target[index], text);
}

void CSFX::setParamValue(const float* values) {
    std::copy_n(values, numParams, target);
}

void CSFX::commonPrepare() {
    clean = true;
}

void CSFX::prepare() {
    commonPrepare();
}

void CSFX::commonCalc() {}

void CSFX::calc() {
    commonCalc();
}

void CSFX::process(float*, float*, int) {
    clean = false;
}

namespace {

// belowSilenceFloor of both sides of a bus in one pass: the magnitudes' bits against the floor's,
// four samples of each side to a register, the last few samples as belowSilenceFloor takes them.
bool busBelowFloor(const float* left, const float* right, int count) {
    // The floor's bit pattern works as a comparison key because, for non-negative finite floats,
    // integer order on the bits matches numeric order.
    constexpr uint32_t floorBits = std::bit_cast<uint32_t>(silenceFloor);
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    // SSE2 has only a signed greater-than, so "above floor minus one" stands for "at or above the
    // floor". Masked magnitudes have the top bit clear and stay non-negative as signed values.
    const __m128i under = _mm_set1_epi32(static_cast<int32_t>(floorBits - 1));
    __m128i loud = _mm_setzero_si128();
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i l =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + k)), magnitude);
        const __m128i r =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + k)), magnitude);
        loud = _mm_or_si128(loud, _mm_or_si128(_mm_cmpgt_epi32(l, under), _mm_cmpgt_epi32(r, under)));
    }
    // The last count mod 4 samples go to the scalar check. With a count of 10, the loop covers 8
    // and belowSilenceFloor sees 2 per side. The && skips the scalar checks once any vector lane
    // was loud.
    return _mm_movemask_epi8(loud) == 0 && belowSilenceFloor(left + k, count - k) &&
           belowSilenceFloor(right + k, count - k);
}

} // namespace

bool CSFX::silentInput(const float* left, const float* right, int count) {
    // The counter and the rest flag are reset here, so a kind only needs to read the result.
    if (!restAllowed || !busBelowFloor(left, right, count)) {
        silentSamples = 0;
        resting = false;
        return false;
    }
    silentSamples += count;
    return true;
}

bool CSFX::beginInit() {
    if (clean) return false;
    commonInit();
    return true;
}
