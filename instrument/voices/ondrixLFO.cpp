// The LFO of a melody channel: its wave function and its once-per-sub-block step.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "instrument/render/slew.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace {

constexpr int lfoWaveRndGlide = 8;
constexpr int lfoWaveRndHold = 9;
constexpr int lfoPhaseSteps = 256; // phase units of one cycle
constexpr int maxLFOSyncIndex = static_cast<int>(std::size(lfoRateTime)) - 1;

constexpr int lastPlainLFOWave = 7; // the waves before the random ones

// Phase units per sample of an LFO that runs at its own rate (not synced to the tempo).
double freeLFOSpeed(float lfoRate, double sampleRate) {
    const double r = lfoRate;
    return (r * r * r * 49.99 + 0.01) * lfoPhaseSteps / sampleRate;
}

// The whole cycles of the record's fraction join its phase: the phase in its cycle and the fraction
// below 1. A fraction that is not a number restarts the cycle instead of reaching the integer
// conversion. Always in line, so that the record stays in registers: written to memory in two
// halves and read back whole, it held every step up while the processor waited for the two stores.
[[gnu::always_inline]] inline void lfoNormalise(tLFO* lfo) {
    int32_t phase;
    float f;
    if (lfo->fraction >= 0.0f && lfo->fraction < static_cast<float>(lfoPhaseSteps) && lfo->phase >= 0 &&
        lfo->phase < lfoPhaseSteps) {
        // The usual case, every sub-block: a phase in its cycle and less than a cycle to add. The
        // fraction is not negative, so its truncation is its floor, without the floor's longer
        // sequence of instructions.
        const auto whole = static_cast<int32_t>(lfo->fraction);
        f = lfo->fraction - static_cast<float>(whole);
        phase = (lfo->phase + whole) & (lfoPhaseSteps - 1);
    } else {
        const float fraction = std::isfinite(lfo->fraction) ? lfo->fraction : 0.0f;
        const float whole = std::floor(fraction);
        f = fraction - whole;
        int64_t p = (static_cast<int64_t>(lfo->phase) + static_cast<int64_t>(std::fmod(whole, 256.0f))) %
                    lfoPhaseSteps;
        if (p < 0) p += lfoPhaseSteps;
        phase = static_cast<int32_t>(p);
    }
    lfo->phase = phase;
    lfo->fraction = f;
}

// The value -1..1 of a normalised record's wave; the random waves move the channel's random value
// when a cycle began.
[[gnu::always_inline]] inline float lfoWaveValue(tChanState& chan, tRandomSource& randomSource,
                                                 const tLFO* lfo) {
    const int32_t phase = lfo->phase;
    const float f = lfo->fraction;
    const float x = static_cast<float>(phase) + f;

    float value;
    switch (lfo->wave) {
    case 0:
    case 1:
        value = lfoSineWave[1 + phase] + (lfoSineWave[2 + phase] - lfoSineWave[1 + phase]) * f;
        if (lfo->wave == 1) value = -value;
        break;
    case 2:
    case 3:
        value = phase < 64    ? 4.0f * x / 255.0f
                : phase < 192 ? 2.0f - 4.0f * x / 255.0f
                              : 4.0f * x / 255.0f - 4.0f;
        if (lfo->wave == 3) value = -value;
        break;
    case 4:
    case 5:
        value = 2.0f * x / 255.0f - 1.0f;
        if (lfo->wave == 5) value = -value;
        break;
    case 6:
        value = phase < 128 ? 1.0f : -1.0f;
        break;
    case 7:
        value = phase < 128 ? -1.0f : 1.0f;
        break;
    case lfoWaveRndGlide:
    case lfoWaveRndHold:
        // A phase below the last one seen means a new cycle began.
        if (phase < chan.lfoRandomPhase) {
            const int32_t r = randomSource.next();
            if (lfo->wave == lfoWaveRndGlide)
                chan.lfoRandomValue =
                    std::clamp(chan.lfoRandomValue + static_cast<float>(r % 11 - 5) / 1000.0f, -1.0f, 1.0f);
            else
                chan.lfoRandomValue = static_cast<float>(r % 32769) / 16384.0f - 1.0f;
        }
        chan.lfoRandomPhase = phase;
        value = chan.lfoRandomValue;
        break;
    default:
        value = 0.0f;
        break;
    }
    return std::clamp(value, -1.0f, 1.0f);
}

// lfoGetPosition for the channel's record and the instance's random source: the LFO's own step
// calls it directly, once or twice per sub-block of every melody channel.
[[gnu::always_inline]] inline float lfoWaveAt(tChanState& chan, tRandomSource& randomSource, tLFO* lfo) {
    lfoNormalise(lfo);
    return lfoWaveValue(chan, randomSource, lfo);
}

// True for the waves whose value is the record's alone: every wave but the random ones, whose
// reading draws from the random source.
bool plainLFOWave(int32_t wave) {
    return wave != lfoWaveRndGlide && wave != lfoWaveRndHold;
}

// Nothing but the channel's own steps and lfoSettle reads the phase of a channel at rest before
// the stretch ends: lfoAdvance's step is owed, and made with the others in one run.
template <class tReading>
[[gnu::always_inline]] inline void oweLFOStep(tReading& reading, const tMelodyChan& lfo, float depthFrom,
                                              int count) {
    ++reading.owed;
    reading.due = true;
    reading.wave = lfo.lfoWave;
    reading.depth = moveToward(depthFrom, lfo.lfoLevel, maxSlewPerSample * static_cast<float>(count));
}

// The usual LFO of a channel at rest runs at its own rate, past its delay and fade-in, on a wave
// that draws nothing: lfoStep's sums for that case can be owed and made later. A sequencer may
// start a note within the stretch, whose key may set the phase: its channel steps at once.
bool usualLFO(const tChanState& chan) {
    const tMelodyChan& lfo = chan.melody;
    return !sharedFlag(lfo.lfoBPMSync) && !(lfo.lfoDelayPos < 1.0) && lfo.lfoRateFade == 1.0 &&
           lfo.lfoDepthFade == 1.0 && lfo.lfoWave >= 0 && lfo.lfoWave <= lastPlainLFOWave && !chan.seqOn;
}

} // namespace

float Ondrix::lfoGetPosition(int ch, tLFO* lfo) {
    return lfoWaveAt(stateLive.chan[std::clamp(ch, 0, numChannels - 1)], randomSource, lfo);
}

tLFOOutput Ondrix::lfoProcess(int ch, int count) {
    return lfoStep(ch, count, true);
}

void Ondrix::lfoAdvance(int ch, int count) {
    ch = std::clamp(ch, 0, numChannels - 1);
    const tChanState& chan = stateLive.chan[ch];
    if (!usualLFO(chan)) {
        lfoStep(ch, count, false);
        return;
    }
    if (!lfoStepKept(ch, count)) {
        lfoAdvanceNewStep(ch, count);
        return;
    }
    oweLFOStep(lfoReading[ch], chan.melody, stateCurrent.chan[ch].melody.lfoLevel, count);
}

bool Ondrix::lfoStepKept(int ch, int count) const {
    const tLFOStepCache& cache = lfoStepCache[ch];
    return cache.count == count && cache.lfoRate == stateLive.chan[ch].melody.lfoRate &&
           cache.sampleRate == getSampleRate();
}

bool Ondrix::lfoOwesStep(int ch, int count) const {
    return ch >= 0 && ch < numChannels && usualLFO(stateLive.chan[ch]) && lfoStepKept(ch, count);
}

void Ondrix::lfoOweSteps(int ch, int count, int steps) {
    // The owed steps are a count; the rest of what each sets is the same every time, the settings
    // standing while nothing but the channel's own steps runs.
    tLFOReading& reading = lfoReading[ch];
    oweLFOStep(reading, stateLive.chan[ch].melody, stateCurrent.chan[ch].melody.lfoLevel, count);
    reading.owed += steps - 1;
}

[[gnu::noinline]] void Ondrix::lfoAdvanceNewStep(int ch, int count) {
    const tMelodyChan& lfo = stateLive.chan[ch].melody;
    const double rate = getSampleRate();
    // The steps owed go at the step they were owed at.
    lfoCatchUp(ch);
    lfoStepCache[ch] = {lfo.lfoRate, count, rate,
                        static_cast<float>(freeLFOSpeed(lfo.lfoRate, rate) * count)};
    oweLFOStep(lfoReading[ch], lfo, stateCurrent.chan[ch].melody.lfoLevel, count);
}

void Ondrix::lfoCatchUp(int ch) {
    tLFOReading& reading = lfoReading[ch];
    if (reading.owed == 0) return;
    tMelodyChan& lfo = stateLive.chan[ch].melody;
    // The sums of every step as lfoAdvance made them one at a time (lfoSettle makes the same sums for
    // all channels at once).
    const float increment = lfoStepCache[ch].increment;
    tLFO record{lfo.lfoWave, lfo.lfoPhase, lfo.lfoFraction};
    for (; reading.owed > 0; --reading.owed) {
        record.fraction += increment;
        lfoNormalise(&record);
    }
    lfo.lfoPhase = record.phase;
    lfo.lfoFraction = record.fraction;
}

namespace {

// Steps `count` records side by side (a multiple of 4), each `owed[k]` times by `increments[k]`,
// as lfoCatchUp steps one: the sum, then lfoNormalise, here four records at a time in vector lanes
// with the scalar form's operations for its usual case (a fraction of 0..256 and a phase in its
// cycle after the sum), and lfoNormalise itself for any lane where that does not hold.
void stepLFORecords(tLFO* records, const float* increments, const int32_t* owed, int count) {
    assert(count % 4 == 0);
    for (int k = 0; k + 4 <= count; k += 4) {
        alignas(16) float fraction[4];
        alignas(16) int32_t phase[4];
        for (int l = 0; l < 4; ++l) {
            fraction[l] = records[k + l].fraction;
            phase[l] = records[k + l].phase;
        }
        __m128 f = _mm_load_ps(fraction);
        __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(phase));
        const __m128 increment = _mm_loadu_ps(increments + k);
        const __m128i steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(owed + k));
        const int most = std::max(std::max(owed[k], owed[k + 1]), std::max(owed[k + 2], owed[k + 3]));
        for (int step = 0; step < most; ++step) {
            const __m128i moves = _mm_cmpgt_epi32(steps, _mm_set1_epi32(step));
            const __m128 sum = _mm_add_ps(f, increment);
            // A fraction of 0..256 (not a number fails both) and a phase of 0..255.
            const __m128 usual =
                _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(sum, _mm_setzero_ps()),
                                      _mm_cmplt_ps(sum, _mm_set1_ps(lfoPhaseSteps))),
                           _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(p, 8), _mm_setzero_si128())));
            __m128 nextF;
            __m128i nextP;
            if ((_mm_movemask_ps(_mm_andnot_ps(usual, _mm_castsi128_ps(moves))) & 0xF) == 0) {
                const __m128i whole = _mm_cvttps_epi32(sum);
                nextF = _mm_sub_ps(sum, _mm_cvtepi32_ps(whole));
                nextP = _mm_and_si128(_mm_add_epi32(p, whole), _mm_set1_epi32(lfoPhaseSteps - 1));
            } else {
                alignas(16) float sums[4];
                _mm_store_ps(sums, sum);
                _mm_store_si128(reinterpret_cast<__m128i*>(phase), p);
                for (int l = 0; l < 4; ++l) {
                    tLFO record{0, phase[l], sums[l]};
                    lfoNormalise(&record);
                    fraction[l] = record.fraction;
                    phase[l] = record.phase;
                }
                nextF = _mm_load_ps(fraction);
                nextP = _mm_load_si128(reinterpret_cast<const __m128i*>(phase));
            }
            // Lanes with no step left keep their record.
            f = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(moves), nextF),
                          _mm_andnot_ps(_mm_castsi128_ps(moves), f));
            p = _mm_or_si128(_mm_and_si128(moves, nextP), _mm_andnot_si128(moves, p));
        }
        _mm_store_ps(fraction, f);
        _mm_store_si128(reinterpret_cast<__m128i*>(phase), p);
        for (int l = 0; l < 4; ++l) {
            records[k + l].fraction = fraction[l];
            records[k + l].phase = phase[l];
        }
    }
}

} // namespace

void Ondrix::lfoSettle() {
    // The channels' steps side by side: each channel's run of steps is one long chain of dependent
    // sums, which go in vector lanes and overlap with the other channels' chains.
    tLFO records[numChannels];
    float increments[numChannels];
    int32_t owed[numChannels];
    int channels[numChannels];
    int active = 0;
    for (int ch = 0; ch < numChannels; ++ch) {
        const tLFOReading& reading = lfoReading[ch];
        if (reading.owed == 0) continue;
        const tMelodyChan& lfo = stateLive.chan[ch].melody;
        records[active] = {lfo.lfoWave, lfo.lfoPhase, lfo.lfoFraction};
        increments[active] = lfoStepCache[ch].increment;
        owed[active] = reading.owed;
        channels[active++] = ch;
    }
    // Lanes past the last channel owe nothing and stay as they are.
    static_assert(numChannels % 4 == 0);
    const int lanes = (active + 3) / 4 * 4;
    for (int k = active; k < lanes; ++k) {
        records[k] = {};
        increments[k] = 0.0f;
        owed[k] = 0;
    }
    stepLFORecords(records, increments, owed, lanes);
    for (int k = 0; k < active; ++k) {
        tMelodyChan& lfo = stateLive.chan[channels[k]].melody;
        lfo.lfoPhase = records[k].phase;
        lfo.lfoFraction = records[k].fraction;
        lfoReading[channels[k]].owed = 0;
    }

    for (int ch = 0; ch < numChannels; ++ch) {
        tLFOReading& reading = lfoReading[ch];
        if (!reading.due) continue;
        reading.due = false;
        tChanState& chan = stateLive.chan[ch];
        const tLFO record{reading.wave, chan.melody.lfoPhase, chan.melody.lfoFraction};
        const float y1 = lfoWaveValue(chan, randomSource, &record);
        lfoEndReading[ch] = {plainLFOWave(record.wave) ? record.wave : -1, record.phase, record.fraction, y1};
        chan.lfoOut[0] = y1;
        chan.lfoOut[1] = reading.depth * reading.depth * y1;
    }
}

// With `start` false the output at the start of the sub-block is not read (and reads 0), except
// for the random waves, whose reading moves their value.
tLFOOutput Ondrix::lfoStep(int ch, int count, bool start) {
    ch = std::clamp(ch, 0, numChannels - 1);
    // This step goes on from the steps owed, and sets the output itself.
    if (lfoReading[ch].owed != 0) lfoCatchUp(ch);
    lfoReading[ch].due = false;
    tChanState& chan = stateLive.chan[ch];
    tMelodyChan& lfo = chan.melody;
    const double rate = getSampleRate();
    const double n = count;

    double speed; // phase units per sample
    if (!sharedFlag(lfo.lfoBPMSync)) {
        speed = freeLFOSpeed(lfo.lfoRate, rate);
    } else {
        const int k =
            std::clamp(static_cast<int>(std::lround(lfo.lfoRate * maxLFOSyncIndex)), 0, maxLFOSyncIndex);
        const double period = lfoRateTime[k]; // beats
        speed = timeBPM / period / 60.0 * lfoPhaseSteps / rate;
        if (!sharedFlag(lfo.lfoKeySync)) {
            // The song position alone decides the phase, so every synced channel at one position
            // is in step.
            const double x = std::max(timePPQ, 0.0) / period;
            const double position = (x - std::floor(x)) * lfoPhaseSteps;
            lfo.lfoPhase = static_cast<int32_t>(position);
            lfo.lfoFraction = static_cast<float>(position - lfo.lfoPhase);
        }
    }
    if (lfo.lfoWave == lfoWaveRndGlide) speed *= 8.0;

    if (lfo.lfoDelayPos < 1.0) {
        lfo.lfoDelayPos += lfoFadeRate(lfo.lfoDelayTime, count, rate);
        lfo.lfoRateFade = 0.0;
        lfo.lfoDepthFade = 0.0;
    } else if (lfo.lfoRateFade != 1.0 || lfo.lfoDepthFade != 1.0) {
        // Once both fades are complete they stay at 1: the fade rate is never negative.
        const double fade = lfoFadeRate(lfo.lfoAttackTime, count, rate);
        lfo.lfoRateFade = std::min(lfo.lfoRateFade + fade, 1.0);
        lfo.lfoDepthFade = std::min(lfo.lfoDepthFade + fade, 1.0);
    }

    tLFO record{lfo.lfoWave, lfo.lfoPhase, lfo.lfoFraction};
    const bool random = !plainLFOWave(record.wave);
    // The start of a plain wave is the last sub-block's end when the record is the one that end
    // was read at (normalised already, so normalising it again leaves it as it is).
    tLFOEndReading& last = lfoEndReading[ch];
    float y0 = 0.0f;
    if (start && last.wave == record.wave && last.phase == record.phase &&
        std::bit_cast<uint32_t>(last.fraction) == std::bit_cast<uint32_t>(record.fraction))
        y0 = last.value;
    else if (start || random)
        y0 = lfoWaveAt(chan, randomSource, &record);
    // The fade-in also speeds the LFO up from standstill.
    record.fraction += static_cast<float>(lfo.lfoRateFade * speed * n);
    const float y1 = lfoWaveAt(chan, randomSource, &record);
    lfo.lfoPhase = record.phase;
    lfo.lfoFraction = record.fraction;
    last = {random ? -1 : record.wave, record.phase, record.fraction, y1};

    const auto depthFade = static_cast<float>(lfo.lfoDepthFade * lfo.lfoDepthFade);
    const float m0 = stateCurrent.chan[ch].melody.lfoLevel * depthFade;
    const float m1 = moveToward(m0, lfo.lfoLevel * depthFade, maxSlewPerSample * static_cast<float>(count));
    chan.lfoOut[0] = y1;
    chan.lfoOut[1] = m1 * m1 * y1;
    return {m0 * m0 * y0, chan.lfoOut[1]};
}
