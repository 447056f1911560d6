// The melody channel renderer: one sub-block of one channel, from the LFO through every voice's
// envelopes, glide, pitch, oscillators and filter to the inserts, the gain, the pan and the sends.
// And the choice of a wave for an oscillator or a drum slot.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/render/chanMix.h"
#include "instrument/render/melodyDsp.h"
#include "instrument/render/renderLimits.h"
#include "instrument/render/slew.h"
#include "instrument/render/voiceLanes.h"
#include "instrument/syncConfig.h"
#include "instrument/voices/voiceFade.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int maxSemitone = 48;

float cube(float x) {
    return x * x * x;
}

// The velocity factor of a voice: 1 at full velocity, down to 1 - amount at none. From the cube of
// the velocity gain, which the voice works out once for its factors.
float velocityFactor(float amount, float velCube) {
    return amount * (velCube - 1.0f) + 1.0f;
}

// The shares of a sub-block's ramps reached at each sample, (k + 1) / n for a sub-block of n
// samples: worked out once, when the program is built, rather than in every channel's sub-block.
// The division is the one the processor makes (both round the exact quotient to the nearest float).
struct tRampShares {
    float share[maxSubBlock + 1][maxSubBlock];
};
constexpr tRampShares rampShareTable = [] {
    tRampShares table{};
    for (int n = 1; n <= maxSubBlock; ++n)
        for (int k = 0; k < n; ++k)
            table.share[n][k] = static_cast<float>(k + 1) / static_cast<float>(n);
    return table;
}();

// Copies a whole sub-block's buffer, four samples at a time: the few vector moves cost less than a
// call to copy `count` samples.
void copySubBlock(const float* from, float (&to)[maxSubBlock]) {
    static_assert(maxSubBlock % 4 == 0);
    for (int k = 0; k < maxSubBlock; k += 4)
        _mm_storeu_ps(to + k, _mm_loadu_ps(from + k));
}

// The values of a ramp from `from` to `to` at each share of the sub-block. A ramp between equal
// values (most: mixes stand unless their setting moves) is from + 0 at every share, each share being
// above 0: the whole buffer is filled with it, without the products.
void fillRamp(float from, float to, const float* ramp, int count, float (&out)[maxSubBlock]) {
    if (from == to) {
        const __m128 value = _mm_set1_ps(from + 0.0f);
        for (int k = 0; k < maxSubBlock; k += 4)
            _mm_storeu_ps(out + k, value);
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = from + ramp[k] * (to - from);
}

// A send the channel feeds: its bus pair, and its gain at the start and the end of the sub-block.
struct tSendFeed {
    float** bus; // none: the send is off for the channel
    float from;
    float to;
};

// addChannelOutput for a sub-block (a multiple of four samples long) whose gain, pan and send gains
// stand: as most do, once a change has been smoothed. The ramp's terms are left out: a value ramped
// by nothing from `from` is from + 0 at every share of the sub-block (each share is above 0), which
// is `from` itself, or +0 where `from` is -0.
float addSteadyChannelOutput(const float* left, const float* right, float gainFrom, float panFrom,
                             float** bus, const tSendFeed (&sends)[2], int count, float peak) {
    const float pan = panFrom + 0.0f;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 g = _mm_set1_ps(gainFrom + 0.0f);
    const __m128 leftShare = _mm_set1_ps(1.0f - pan);
    const __m128 rightShare = _mm_set1_ps(pan);
    // The buses' pointers taken once, as in addChannelOutput; a send that is off has no pointers
    // and is left out of the loop.
    float* const out[2] = {bus[0], bus[1]};
    int feeds = 0;
    float* sent[2][2];
    __m128 sendGain[2];
    for (const tSendFeed& send : sends) {
        if (!send.bus) continue;
        sent[feeds][0] = send.bus[0];
        sent[feeds][1] = send.bus[1];
        sendGain[feeds++] = _mm_set1_ps(send.from + 0.0f);
    }
    __m128 lanes = _mm_set1_ps(peak);
    for (int k = 0; k < count; k += 4) {
        const __m128 x = _mm_loadu_ps(left + k);
        const __m128 y = _mm_loadu_ps(right + k);
        const __m128 l = _mm_mul_ps(x, g);
        const __m128 r = _mm_mul_ps(y, g);
        lanes = _mm_max_ps(_mm_and_ps(_mm_mul_ps(_mm_add_ps(l, r), half), magnitude), lanes);
        _mm_storeu_ps(out[0] + k, _mm_add_ps(_mm_loadu_ps(out[0] + k), _mm_mul_ps(leftShare, l)));
        _mm_storeu_ps(out[1] + k, _mm_add_ps(_mm_loadu_ps(out[1] + k), _mm_mul_ps(rightShare, r)));
        for (int s = 0; s < feeds; ++s) {
            _mm_storeu_ps(sent[s][0] + k,
                          _mm_add_ps(_mm_loadu_ps(sent[s][0] + k), _mm_mul_ps(x, sendGain[s])));
            _mm_storeu_ps(sent[s][1] + k,
                          _mm_add_ps(_mm_loadu_ps(sent[s][1] + k), _mm_mul_ps(y, sendGain[s])));
        }
    }
    float most[4];
    _mm_storeu_ps(most, lanes);
    return std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
}

// Adds the channel's pair into the output pair with the gain and the pan ramped by `ramp` from
// their start to their end values, and into each send's bus pair at its gain ramped the same way,
// four samples at a time with the scalar form's operations, in one pass over the channel's
// samples. Returns `peak` raised to the largest mid level it passed. A level that is not a number
// is passed over, as std::max (peak, level) passes it over: the vector maximum keeps its second
// operand unless the first is larger.
float addChannelOutput(const float* left, const float* right, const float* ramp, const float (&gain)[2],
                       const float (&pan)[2], float** bus, const tSendFeed (&sends)[2], int count,
                       float peak) {
    const auto addOne = [&](int k) {
        const float g = gain[0] + ramp[k] * (gain[1] - gain[0]);
        const float p = pan[0] + ramp[k] * (pan[1] - pan[0]);
        const float l = left[k] * g;
        const float r = right[k] * g;
        peak = std::max(peak, std::fabs((l + r) * 0.5f));
        bus[0][k] += (1.0f - p) * l;
        bus[1][k] += p * r;
        for (const tSendFeed& send : sends) {
            if (!send.bus) continue;
            const float gs = send.from + ramp[k] * (send.to - send.from);
            send.bus[0][k] += left[k] * gs;
            send.bus[1][k] += right[k] * gs;
        }
    };
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 gainFrom = _mm_set1_ps(gain[0]);
    const __m128 gainBy = _mm_set1_ps(gain[1] - gain[0]);
    const __m128 panFrom = _mm_set1_ps(pan[0]);
    const __m128 panBy = _mm_set1_ps(pan[1] - pan[0]);
    __m128 sendFrom[2];
    __m128 sendBy[2];
    for (int s = 0; s < 2; ++s) {
        sendFrom[s] = _mm_set1_ps(sends[s].from);
        sendBy[s] = _mm_set1_ps(sends[s].to - sends[s].from);
    }
    // The buses' pointers taken once: the vector stores may alias anything, pointers included, and
    // would have them read again at every group of four.
    float* const out[2] = {bus[0], bus[1]};
    float* const sent[2][2] = {
        {sends[0].bus ? sends[0].bus[0] : nullptr, sends[0].bus ? sends[0].bus[1] : nullptr},
        {sends[1].bus ? sends[1].bus[0] : nullptr, sends[1].bus ? sends[1].bus[1] : nullptr}};
    __m128 lanes = _mm_set1_ps(peak);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 t = _mm_loadu_ps(ramp + k);
        const __m128 x = _mm_loadu_ps(left + k);
        const __m128 y = _mm_loadu_ps(right + k);
        const __m128 g = _mm_add_ps(gainFrom, _mm_mul_ps(t, gainBy));
        const __m128 p = _mm_add_ps(panFrom, _mm_mul_ps(t, panBy));
        const __m128 l = _mm_mul_ps(x, g);
        const __m128 r = _mm_mul_ps(y, g);
        lanes = _mm_max_ps(_mm_and_ps(_mm_mul_ps(_mm_add_ps(l, r), half), magnitude), lanes);
        _mm_storeu_ps(out[0] + k, _mm_add_ps(_mm_loadu_ps(out[0] + k), _mm_mul_ps(_mm_sub_ps(one, p), l)));
        _mm_storeu_ps(out[1] + k, _mm_add_ps(_mm_loadu_ps(out[1] + k), _mm_mul_ps(p, r)));
        for (int s = 0; s < 2; ++s) {
            if (!sent[s][0]) continue;
            const __m128 gs = _mm_add_ps(sendFrom[s], _mm_mul_ps(t, sendBy[s]));
            _mm_storeu_ps(sent[s][0] + k, _mm_add_ps(_mm_loadu_ps(sent[s][0] + k), _mm_mul_ps(x, gs)));
            _mm_storeu_ps(sent[s][1] + k, _mm_add_ps(_mm_loadu_ps(sent[s][1] + k), _mm_mul_ps(y, gs)));
        }
    }
    float most[4];
    _mm_storeu_ps(most, lanes);
    peak = std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
    for (; k < count; ++k)
        addOne(k);
    return peak;
}

// True when the `bytes` bytes at a and b are the same to the bit: 16 at a time in vector
// comparisons, the rest by memcmp. The memos of a channel's terms ask it once per sub-block.
template <std::size_t bytes> bool sameBits(const void* a, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    __m128i same = _mm_set1_epi8(-1);
    std::size_t k = 0;
    for (; k + 16 <= bytes; k += 16)
        same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k))));
    return _mm_movemask_epi8(same) == 0xFFFF && std::memcmp(x + k, y + k, bytes - k) == 0;
}

// What the filter control of every voice of the channel is made of in one sub-block.
struct tFilterDrive {
    float kbdTracking; // -1..1
    float lfoAmount;   // squared
    float envAmount;   // -1..1
    float envVelAmount;
    float cutoff;
};

// The filter control of a voice: the cutoff moved by the key, the LFO (its output times the
// drive's LFO amount, the same for every voice) and the envelope, 0..1.
float filterControl(const tFilterDrive& d, float pitch, float envLevel, float lfoTerm, float velCube) {
    const float control = (pitch / pitchUnit - 63.5f) * d.kbdTracking / 127.0f + lfoTerm +
                          d.envAmount * envLevel * velocityFactor(d.envVelAmount, velCube) + d.cutoff;
    return std::clamp(control, 0.0f, 1.0f);
}

} // namespace

// What every voice of a melody channel shares in one sub-block.
struct tMelodyChanRun {
    tMelodyChan* smoothed; // the channel's smoothed settings, whose envelope times the voices step by
    const tMelodyChan* live;
    int count;
    float n;    // count as a float
    float step; // the slew of this sub-block
    double rate;
    tLFOOutput lfo;
    const double* ampRates; // numEnvRates each
    const double* filterRates;
    // Pitch terms: the bend, and per oscillator the sum of the LFO, the master tune and its own
    // detune (what every voice adds its key to) and whether it follows the key.
    double bend;
    double pitchTerms[2];
    bool keyFollow[2];
    const float* cents;  // per pitch class the tuning's factors up and down
    uint64_t pitchEpoch; // moves on whenever any of the pitch terms above changes
    // Mixes per output sample.
    const float* oscMix;
    const float* filterMix;
    // The velocity amount and the resonance at the start and the end of the sub-block.
    float velAmountStart;
    float velAmountEnd;
    bool velAmountSteady; // the two to the bit
    float resonanceStart;
    float resonanceEnd;
    int32_t slope; // also the number of filter stages
    tFilterDrive drive;
    float lfoTerm[2];     // the LFO's output at the start and the end times the drive's LFO amount
    uint64_t filterEpoch; // moves on whenever the drive, the LFO's term at the end, the resonance, the
                          // slope, the slew or the output rate changes
    bool glideOff;
    float glideSamples;
    // The pedals hold released keys.
    bool sustainHolds;
    bool sostenutoHolds;
};

namespace {

// A voice's envelopes for one sub-block, or its fade in place of the amplitude envelope. A released
// key enters the release of both envelopes, unless a pedal holds it.
void stepMelodyEnvelopes(tPoly& v, const tMelodyChanRun& c) {
    tMelodyChan& cm = *c.smoothed;
    // The key's release and the fade read one load of the flags.
    constexpr uint8_t fadeFlags = tPoly::fadeRequest | tPoly::fading;
    const uint8_t held = v.flags & (tPoly::keyHeld | fadeFlags);
    const bool fade = (held & fadeFlags) != 0;
    if (held == 0 && v.ampEnv.state != envRelease &&
        !(c.sustainHolds || (c.sostenutoHolds && v.sostenutoHeld))) {
        for (tEnvFollower* env : {&v.ampEnv, &v.filterEnv}) {
            env->state = envRelease;
            env->position = envTop;
            env->releaseLevel = env->level;
        }
    }
    // The amplitude envelope, or the 16-sample fade in its place; a sustain at silence ends.
    if (fade) {
        fadeVoiceProcess(v, c.count);
    } else if (v.ampEnv.state == envSustain && v.ampEnv.level <= 0.0f) {
        v.ampEnv.state = envRelease;
        v.ampEnv.position = 0.0;
    } else {
        envADSRStep(&cm.ampEnv, &v.ampEnv, c.ampRates, c.count, c.n);
    }
    envADSRStep(&cm.filterEnv, &v.filterEnv, c.filterRates, c.count, c.n);
}

// The voice's filter control and set at the end of the sub-block, and in `coef` the set at its
// start; true when the filter stands through the sub-block.
bool setMelodyVoiceFilter(tPoly& v, const tMelodyChanRun& c, bool glides, float controlStart,
                          float velCubeEnd, int subVoices, double (&coef)[numFilterCoefs]) {
    const float levelBefore = v.filterEnv.level;
    v.filterEnv.level = std::clamp(v.filterEnv.level + v.filterEnv.step * c.n, 0.0f, 1.0f);
    if (!glides && v.filterEpoch == c.filterEpoch &&
        std::bit_cast<uint32_t>(v.filterEnv.level) == std::bit_cast<uint32_t>(levelBefore)) {
        // The last sub-block ended on its stored set with a steady filter, and its control came from
        // the same pitch, velocity, envelope level and channel terms: this one's comes out the same
        // and stands too.
        std::copy_n(v.filterCoef, numFilterCoefs, coef);
        return true;
    }
    const float controlEnd = moveToward(
        controlStart,
        filterControl(c.drive, static_cast<float>(v.pitch), v.filterEnv.level, c.lfoTerm[1], velCubeEnd),
        c.step);
    v.filterControl = controlEnd;
    const double oscRate = c.rate * subVoices;
    // The stored set serves the start when it was designed for the same inputs, as it is for a
    // filter that stood still in the last sub-block.
    const tPoly::tFilterKey& key = v.filterKey;
    const bool stored = key.control == controlStart && key.resonance == c.resonanceStart &&
                        key.slope == c.slope && key.oscRate == oscRate;
    // A steady filter keeps its set and moves by nothing; the stored set is then the voice's
    // already.
    const bool steady = controlEnd == controlStart && c.resonanceEnd == c.resonanceStart;
    if (stored)
        std::copy_n(v.filterCoef, numFilterCoefs, coef);
    else
        filterDesign(controlStart, c.resonanceStart, c.slope, oscRate, coef);
    if (!steady)
        filterDesign(controlEnd, c.resonanceEnd, c.slope, oscRate, v.filterCoef);
    else if (!stored)
        std::copy_n(coef, numFilterCoefs, v.filterCoef);
    if (!steady || !stored) v.filterKey = {controlEnd, c.resonanceEnd, c.slope, oscRate};
    v.filterEpoch = steady ? c.filterEpoch : 0;
    return steady;
}

// The oscillators' steps for this sub-block: the channel's terms and the voice's key, summed as
// oscIncrement sums them. Steps worked out from the same channel terms, for a pitch that has not
// moved since, are what the sums would give again: a held note keeps them.
void setMelodyVoiceSteps(tPoly& v, const tMelodyChanRun& c, bool glides) {
    if (!glides && v.incrementEpoch == c.pitchEpoch) return;
    // Whole octaves above the lowest note a record holds first: the remainder of a number that
    // cannot be negative takes no sign test.
    constexpr int32_t octavesUp = (-INT16_MIN / numPitchClasses + 1) * numPitchClasses;
    const float* factors = c.cents + 2 * (static_cast<uint32_t>(v.note + octavesUp) % numPitchClasses);
    const tCentsFactor cents{factors[0], factors[1]};
    const double played = static_cast<double>(static_cast<float>(v.pitch)) + c.bend;
    for (int i = 0; i < 2; ++i) {
        if (v.increment[i] == 0.0f) continue;
        const double keyPitch = c.keyFollow[i] ? played : static_cast<double>(v.rootKey[i]) * pitchUnit;
        v.increment[i] = oscIncrementAt(v.baseIncrement[i], c.pitchTerms[i] + keyPitch, cents);
    }
    v.incrementEpoch = c.pitchEpoch;
}

// One voice of a melody channel for one sub-block: its envelopes (or its fade), glide, filter and
// oscillator steps, and in `job` what its per-sample loop reads. False for a voice with nothing
// left to read: it enters its release and adds nothing.
bool prepareMelodyVoice(tPoly& v, const tMelodyChanRun& c, tMelodyVoiceJob& job) {
    const int count = c.count;
    const float n = c.n;
    stepMelodyEnvelopes(v, c);

    // The velocity factor, the filter control and the filter at the start of the sub-block. A
    // voice's first sub-block computes its control; later ones go on from where the last ended.
    const float velCubeStart = cube(v.velGain);
    const float velStart = velocityFactor(c.velAmountStart, velCubeStart) * sampleScale;
    if (v.firstRender) {
        v.filterEnv.level = std::clamp(v.filterEnv.level, 0.0f, 1.0f);
        v.filterControl = filterControl(c.drive, c.glideOff ? v.targetPitch : static_cast<float>(v.pitch),
                                        v.filterEnv.level, c.lfoTerm[0], velCubeStart);
        v.firstRender = 0;
    }
    const float controlStart = v.filterControl;
    const int subVoices = std::clamp<int>(v.subVoices, 1, maxSubVoices);
    tMelodyVoiceRun& run = job.run;

    // Glide. A glide takes glideTime^3 x 5 seconds whatever its distance.
    const bool glides = (v.flags & tPoly::gliding) != 0;
    if (glides) {
        v.pitch = moveToward(v.pitch, static_cast<double>(v.targetPitch),
                             v.pitchGlideSpan / (static_cast<double>(c.glideSamples) + 0.0001) * n);
        v.velGain = moveToward(v.velGain, v.targetVelGain, v.velGlideSpan / (c.glideSamples + 1.0f) * n);
        if (v.pitch == v.targetPitch && v.velGain == v.targetVelGain) {
            v.flags &= static_cast<uint8_t>(~tPoly::gliding);
            v.glideNote = v.note;
        }
    }

    // The velocity factor, the filter control and the filter at the end of the sub-block; the
    // factor is the start's again for the same velocity and amount.
    const float velCubeEnd = glides ? cube(v.velGain) : velCubeStart;
    const float velEnd =
        !glides && c.velAmountSteady ? velStart : velocityFactor(c.velAmountEnd, velCubeEnd) * sampleScale;
    const bool steady = setMelodyVoiceFilter(v, c, glides, controlStart, velCubeEnd, subVoices, run.coef);
    setMelodyVoiceSteps(v, c, glides);

    // Render what plays. A voice with nothing to read is removed.
    const bool has[2] = {sampleHasData(v.sample[0]), sampleHasData(v.sample[1])};
    // An oscillator without frames to read (none found, or freed since) counts as stopped.
    for (int i = 0; i < 2; ++i)
        if (!has[i]) v.increment[i] = 0.0f;
    if (!has[0] && !has[1]) {
        v.ampEnv.state = envRelease;
        v.ampEnv.position = 0.0;
        return false;
    }
    // Only what the loops read is set: the steps when the filter moves.
    bool ramp = false;
    if (!steady) {
        const double steps = static_cast<double>(count) * subVoices;
        for (int j = 0; j < numFilterCoefs; ++j) {
            run.coefStep[j] = (v.filterCoef[j] - run.coef[j]) / steps;
            ramp = ramp || run.coefStep[j] != 0.0;
        }
    }
    run.voice = &v;
    run.subVoices = subVoices;
    run.velFactor = velStart;
    run.velFactorStep = (velEnd - velStart) / n;
    run.oscMix = c.oscMix;
    run.filterMix = c.filterMix;
    // The first that plays, and the second oscillator after it (read only when both play).
    const int first = has[0] ? 0 : 1;
    run.samples[0] = v.sample[first];
    run.oscillators[0] = first;
    run.samples[1] = v.sample[1];
    run.oscillators[1] = 1;
    job.both = has[0] && has[1];
    job.ramp = ramp;
    return true;
}

// True when every setting the channel smooths is its live value to the bit, so that none has
// anything to move: most channels, most of the time. Compared by the runs of fields they lie in.
bool melodySettled(const tMelodyChan& cm, const tMelodyChan& lm) {
    constexpr std::size_t run = offsetof(tMelodyChan, filterCutoff);
    constexpr auto at = [](std::size_t offset) { return (offset - run) / sizeof(float); };
    static_assert(at(offsetof(tMelodyChan, ampEnvVelAmount)) == 15);
    static_assert(at(offsetof(tMelodyChan, filterEnvVelAmount)) == 7);
    static_assert(at(offsetof(tMelodyChan, filterEnvAmount)) == 8);
    static_assert(at(offsetof(tMelodyChan, filterLFOAmount)) == 9);
    static_assert(at(offsetof(tMelodyChan, filterKbdTracking)) == 10);
    static_assert(offsetof(tMelodyChan, ampEnv) == offsetof(tMelodyChan, filterKbdTracking) + sizeof(float));
    static_assert(offsetof(tMelodyChan, oscLFOAmount) == offsetof(tMelodyChan, oscMix) + sizeof(float));
    // The run of 16 in four vector comparisons of their bits. The cutoff and the four other terms
    // of the filter control (lanes 0 and 7 to 10) are not smoothed here: they count as equal.
    alignas(16) static constexpr int32_t unsmoothed[16] = {-1, 0,  0,  0, 0, 0, 0, -1,
                                                           -1, -1, -1, 0, 0, 0, 0, 0};
    const auto* from = reinterpret_cast<const __m128i*>(&cm.filterCutoff);
    const auto* to = reinterpret_cast<const __m128i*>(&lm.filterCutoff);
    const auto* skip = reinterpret_cast<const __m128i*>(unsmoothed);
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < 4; ++i)
        same = _mm_and_si128(
            same, _mm_or_si128(_mm_load_si128(skip + i),
                               _mm_cmpeq_epi32(_mm_loadu_si128(from + i), _mm_loadu_si128(to + i))));
    return _mm_movemask_epi8(same) == 0xFFFF && std::memcmp(&cm.oscMix, &lm.oscMix, 2 * sizeof(float)) == 0 &&
           std::memcmp(&cm.glideTime, &lm.glideTime, sizeof(float)) == 0 &&
           std::memcmp(&cm.lfoLevel, &lm.lfoLevel, sizeof(float)) == 0;
}

// The channel's smoothed settings move toward the live ones. The cutoff, the key tracking, the
// LFO amount, the envelope amount and its velocity amount are not among them: a voice's filter
// control is worked out from their live values, and each voice moves its own control toward that
// by at most the slew (so a note started after a change starts at the new value at once).
void slewMelodySettings(tMelodyChan& cm, const tMelodyChan& lm, float step) {
    // A value equal to its target stays as it is.
    if (melodySettled(cm, lm)) return;
    for (const auto field :
         {&tMelodyChan::glideTime, &tMelodyChan::lfoLevel, &tMelodyChan::oscMix, &tMelodyChan::oscLFOAmount,
          &tMelodyChan::filterResonance, &tMelodyChan::filterMix, &tMelodyChan::ampEnvVelAmount})
        cm.*field = moveToward(cm.*field, lm.*field, step);
    for (const auto envelope : {&tMelodyChan::filterEnv, &tMelodyChan::ampEnv})
        for (const auto field : {&tEnvADSR::attack, &tEnvADSR::decay, &tEnvADSR::sustain, &tEnvADSR::release})
            (cm.*envelope).*field = moveToward((cm.*envelope).*field, (lm.*envelope).*field, step);
}

} // namespace

void Ondrix::melodyEnvRatesOf(int ch, tMelodyChanRun& run, bool standing) {
    // Envelope rates from the smoothed times, worked out again only when a time, the length or the
    // output rate moved; with the times standing, not even compared.
    const tMelodyChan& cm = *run.smoothed;
    tMelodyEnvRates& rates = melodyEnvRates[ch];
    if (standing) {
        run.ampRates = rates.ampRates;
        run.filterRates = rates.filterRates;
        return;
    }
    if (rates.count != run.count || rates.sampleRate != run.rate ||
        !sameBits<sizeof rates.amp>(&rates.amp, &cm.ampEnv) ||
        !sameBits<sizeof rates.filter>(&rates.filter, &cm.filterEnv)) {
        envRates(cm.ampEnv, run.count, run.rate, rates.ampRates);
        envRates(cm.filterEnv, run.count, run.rate, rates.filterRates);
        rates.amp = cm.ampEnv;
        rates.filter = cm.filterEnv;
        rates.count = run.count;
        rates.sampleRate = run.rate;
    }
    run.ampRates = rates.ampRates;
    run.filterRates = rates.filterRates;
}

void Ondrix::melodyPitchTerms(int ch, tMelodyChanRun& run, bool standing) {
    const tMelodyChan& cm = *run.smoothed;
    const tMelodyChan& lm = *run.live;
    tMelodyPitchMemo& memo = melodyPitchMemo[ch];
    // The bend, the master tune, the oscillators' detunes and key follow and the tuning scale change
    // only between blocks and at the block's events: once worked out since, the memo holds them.
    const uint32_t chanBit = 1u << static_cast<unsigned>(ch);
    if ((knownPitchSettings & chanBit) == 0) {
        const tChanMIDI& midi = chanMIDI[ch];
        memo.settings.bend = bendPitch(midi.pitchBend, std::clamp(lm.bendRange, 0, maxBendRange));
        memo.settings.tune = tunePitch(stateLive.masterTune);
        for (int i = 0; i < 2; ++i) {
            memo.settings.detune[i] =
                detunePitch(std::clamp(lm.osc[i].semitone, -maxSemitone, maxSemitone), lm.osc[i].finetone);
            memo.settings.keyFollow[i] = lm.oscKeyFollow[i] != 0;
        }
        if (!memo.tuned || !sameBits<sizeof memo.tuning>(memo.tuning, program.tuningCents)) {
            std::memcpy(memo.tuning, program.tuningCents, sizeof memo.tuning);
            for (int p = 0; p < numPitchClasses; ++p) {
                const tCentsFactor factor = centsFactor(limitTuningCents(memo.tuning[p]));
                memo.cents[2 * p] = factor.up;
                memo.cents[2 * p + 1] = factor.down;
            }
            memo.tuned = true;
            ++memo.epoch;
        }
        // A test's hook may write them in the middle of a block: with one they are worked out
        // every sub-block.
        if (!engineCallHook()) knownPitchSettings |= chanBit;
    }
    run.bend = static_cast<double>(memo.settings.bend);
    run.cents = memo.cents;
    const float lfoPitchEnd = lfoPitch(run.lfo.end, cm.oscLFOAmount);
    // With the settings standing (which the memo's settings then are too) and the LFO's share
    // the same to the bit, the terms are the memo's.
    if (standing && std::bit_cast<uint32_t>(lfoPitchEnd) == std::bit_cast<uint32_t>(memo.lfoPitch)) {
        std::copy_n(memo.terms, 2, run.pitchTerms);
        for (int i = 0; i < 2; ++i)
            run.keyFollow[i] = memo.keyFollow[i] != 0;
        run.pitchEpoch = memo.epoch;
        return;
    }
    memo.lfoPitch = lfoPitchEnd;
    for (int i = 0; i < 2; ++i) {
        run.pitchTerms[i] = static_cast<double>(lfoPitchEnd) + memo.settings.tune + memo.settings.detune[i];
        run.keyFollow[i] = memo.settings.keyFollow[i] != 0;
    }
    // The epoch of these terms: the memo's, moved on when the tuning (above) or any term differs from
    // the memo's to the bit (the memo then takes them).
    const int32_t keyFollow[2] = {run.keyFollow[0], run.keyFollow[1]};
    if (!sameBits<sizeof memo.terms>(memo.terms, run.pitchTerms) || memo.bend != memo.settings.bend ||
        memo.keyFollow[0] != keyFollow[0] || memo.keyFollow[1] != keyFollow[1]) {
        std::memcpy(memo.terms, run.pitchTerms, sizeof memo.terms);
        memo.bend = memo.settings.bend;
        std::copy_n(keyFollow, 2, memo.keyFollow);
        ++memo.epoch;
    }
    run.pitchEpoch = memo.epoch;
}

void Ondrix::melodyFilterTerms(int ch, tMelodyChanRun& run, bool standing) {
    tMelodyFilterMemo& memo = melodyFilterMemo[ch];
    if (standing) {
        // Everything but the LFO's term stands as the memo took it: the epoch moves on only when
        // that term's end differs, as the comparison of all of them would find.
        run.velAmountStart = memo.velAmount[0];
        run.velAmountEnd = memo.velAmount[1];
        run.velAmountSteady = memo.velAmountSteady;
        run.resonanceStart = memo.terms[6];
        run.resonanceEnd = memo.terms[7];
        run.slope = memo.slope;
        run.drive = {memo.terms[0], memo.terms[1], memo.terms[2], memo.terms[3], memo.terms[4]};
        run.lfoTerm[0] = run.lfo.start * run.drive.lfoAmount;
        run.lfoTerm[1] = run.lfo.end * run.drive.lfoAmount;
        if (std::bit_cast<uint32_t>(run.lfoTerm[1]) != std::bit_cast<uint32_t>(memo.terms[5])) {
            memo.terms[5] = run.lfoTerm[1];
            ++memo.epoch;
        }
        run.filterEpoch = memo.epoch;
        return;
    }
    const tMelodyChan& cm = *run.smoothed;
    const tMelodyChan& lm = *run.live;
    const float step = run.step;
    const double rate = run.rate;
    run.velAmountStart = cm.ampEnvVelAmount;
    run.velAmountEnd = moveToward(cm.ampEnvVelAmount, lm.ampEnvVelAmount, step);
    run.velAmountSteady =
        std::bit_cast<uint32_t>(run.velAmountStart) == std::bit_cast<uint32_t>(run.velAmountEnd);
    run.resonanceStart = cm.filterResonance;
    run.resonanceEnd = moveToward(cm.filterResonance, lm.filterResonance, step);
    run.slope = lm.filterSlope == 1 ? 1 : 2;
    run.drive = {2.0f * lm.filterKbdTracking - 1.0f, lm.filterLFOAmount * lm.filterLFOAmount,
                 2.0f * lm.filterEnvAmount - 1.0f, lm.filterEnvVelAmount, lm.filterCutoff};
    run.lfoTerm[0] = run.lfo.start * run.drive.lfoAmount;
    run.lfoTerm[1] = run.lfo.end * run.drive.lfoAmount;
    // The epoch of the filter's channel terms: the memo's, moved on when any differs from the memo's
    // to the bit (the memo then takes them).
    {
        const float terms[9] = {run.drive.kbdTracking,  run.drive.lfoAmount, run.drive.envAmount,
                                run.drive.envVelAmount, run.drive.cutoff,    run.lfoTerm[1],
                                run.resonanceStart,     run.resonanceEnd,    step};
        static_assert(sizeof terms == sizeof memo.terms);
        if (!sameBits<sizeof terms>(memo.terms, terms) || memo.slope != run.slope ||
            std::bit_cast<uint64_t>(memo.sampleRate) != std::bit_cast<uint64_t>(rate)) {
            std::memcpy(memo.terms, terms, sizeof terms);
            memo.slope = run.slope;
            memo.sampleRate = rate;
            ++memo.epoch;
        }
        run.filterEpoch = memo.epoch;
    }
    memo.velAmount[0] = run.velAmountStart;
    memo.velAmount[1] = run.velAmountEnd;
    memo.velAmountSteady = run.velAmountSteady;
}

void Ondrix::addMelodyOutput(int ch, const tMelodyChanRun& run, const float* left, const float* right,
                             const float* ramp, float** bus, float** chorus, float** reverb) {
    const tChanState& live = stateLive.chan[ch];
    const tChanState& current = stateCurrent.chan[ch];
    const tChanMIDI& midi = chanMIDI[ch];
    const int count = run.count;
    const float step = run.step;

    // The gains and the pan are worked out again only when a value they come from moved.
    tChanOutputMemo& memo = chanOutputMemo[ch];
    static_assert(offsetof(tChanState, pan) == offsetof(tChanState, volume) + sizeof(float));
    static_assert(offsetof(tChanState, sendReverb) == offsetof(tChanState, sendChorus) + sizeof(float));
    static_assert(offsetof(tChanMIDI, midiPan) == offsetof(tChanMIDI, midiVolume) + 2 * sizeof(float));
    static_assert(offsetof(tChanMIDI, midiExpression) == offsetof(tChanMIDI, midiPan) + 2 * sizeof(float));
    tChanOutputMemo::tInputs inputs;
    std::memcpy(inputs.volumePan[0], &current.volume, sizeof inputs.volumePan[0]);
    std::memcpy(inputs.volumePan[1], &live.volume, sizeof inputs.volumePan[1]);
    std::memcpy(inputs.sends[0], &current.sendChorus, sizeof inputs.sends[0]);
    std::memcpy(inputs.sends[1], &live.sendChorus, sizeof inputs.sends[1]);
    std::memcpy(inputs.midi, midi.midiVolume, sizeof inputs.midi);
    inputs.received = (config.rxVolume & 1u) | (config.rxExpression & 1u) << 1 | (config.rxPan & 1u) << 2;
    inputs.step = step;
    static_assert(sizeof inputs == 16 * sizeof(float));
    if (!sameBits<sizeof inputs>(&memo.inputs, &inputs)) {
        // The channel's MIDI volume, expression and pan, each at the start and moved on.
        const tMidiMix mix = midiMix(midi, config, step);

        // Gain and pan, from the smoothed values to the ones slewed toward the live.
        const float chanVolume[2] = {current.volume, moveToward(current.volume, live.volume, step)};
        for (int e = 0; e < 2; ++e)
            memo.gain[e] = chanGain(mix.expression[e], mix.volume[e], chanVolume[e]);
        memo.pan[0] = shiftPan(current.pan, mix.pan[0]);
        memo.pan[1] = shiftPan(moveToward(current.pan, live.pan, step), mix.pan[1]);

        // The sends take the signal after the inserts and the volume, before the pan.
        const float sendLevel[2][2] = {
            {current.sendChorus, moveToward(current.sendChorus, live.sendChorus, step)},
            {current.sendReverb, moveToward(current.sendReverb, live.sendReverb, step)},
        };
        for (int s = 0; s < 2; ++s)
            for (int e = 0; e < 2; ++e)
                memo.sends[s][e] = memo.gain[e] * sendLevel[s][e] * sendLevel[s][e];
        memo.steady = memo.gain[0] == memo.gain[1] && memo.pan[0] == memo.pan[1] &&
                      memo.sends[0][0] == memo.sends[0][1] && memo.sends[1][0] == memo.sends[1][1];
        memo.inputs = inputs;
    }
    float** buses[2] = {chorus, reverb};
    tSendFeed sends[2];
    for (int s = 0; s < 2; ++s)
        sends[s] = {buses[s], memo.sends[s][0], memo.sends[s][1]};

    // Into the output pair, with the channel meter, and into the sends.
    chanLevel[ch] =
        memo.steady && count % 4 == 0
            ? addSteadyChannelOutput(left, right, memo.gain[0], memo.pan[0], bus, sends, count, chanLevel[ch])
            : addChannelOutput(left, right, ramp, memo.gain, memo.pan, bus, sends, count, chanLevel[ch]);
}

void Ondrix::doProcessMelody(int ch, float** bus, int count, float** chorus, float** reverb) {
    // The block loop hands over 1..16 samples; the ramps divide by the count.
    assert(count >= 1 && count <= maxSubBlock);
    if (count < 1 || count > maxSubBlock || ch < 0 || ch >= numChannels) return;
    // Tests of the block loop watch the renderer's calls; in the plug-in no hook is set.
    // A test's hook may write the state in the middle of a block: with one the settings are
    // compared every sub-block.
    tEngineCallHook* const hook = engineCallHook();
    if (hook) hook->melody(*this, ch, bus, count, chorus, reverb);
    tChanState& live = stateLive.chan[ch];
    // At rest only the LFO (one step for the sub-block, as always) and the smoothed settings move:
    // most channels, most of the time, so the rest takes this short way, without the frame of the
    // sounding channel's sub-block. Settings known to stand are not compared again.
    if (chanAtRest(live)) {
        lfoAdvance(ch, count);
        const uint32_t chanBit = 1u << static_cast<unsigned>(ch);
        if (!hook && (settledMelody & chanBit) != 0) return;
        tMelodyChan& cm = stateCurrent.chan[ch].melody;
        if (melodySettled(cm, live.melody)) {
            if (!hook) settledMelody |= chanBit;
            return;
        }
        slewMelodySettings(cm, live.melody, maxSlewPerSample * static_cast<float>(count));
        return;
    }
    renderMelodyChan(ch, bus, count, chorus, reverb);
}

// A sounding channel's sub-block (voices, an arpeggiator that runs or an insert in use), out of
// line so that the channels at rest pay none of its frame.
[[gnu::noinline]] void Ondrix::renderMelodyChan(int ch, float** bus, int count, float** chorus,
                                                float** reverb) {
    tChanState& live = stateLive.chan[ch];
    tChanState& current = stateCurrent.chan[ch];
    tMelodyChan& lm = live.melody;
    tMelodyChan& cm = current.melody;
    const float n = static_cast<float>(count);
    const float step = maxSlewPerSample * n;
    const double rate = getSampleRate();

    // The channel buffer starts from the anti-denormal noise (all of it, so that the whole buffer
    // holds numbers to copy below).
    float left[maxSubBlock];
    float right[maxSubBlock];
    copySubBlock(antiDenormalWN, left);

    // Every field is set below.
    tMelodyChanRun run;
    run.smoothed = &cm;
    run.live = &lm;
    run.count = count;
    run.n = n;
    run.step = step;
    run.rate = rate;

    // The LFO and the arpeggiator first: the voices read the LFO, and the arpeggiator may start
    // and end notes.
    run.lfo = lfoProcess(ch, count);
    doArp(ch, count);

    // The envelope rates and the pitch terms, then the mixes and the filter's terms. With the
    // smoothed settings found standing at the live ones, the terms worked out in an earlier
    // sub-block of the same length since the block's last event hold but for the LFO's share.
    const uint32_t chanBit = 1u << static_cast<unsigned>(ch);
    const bool standing = (standingMelodyTerms & chanBit) != 0 && melodyEnvRates[ch].count == count;
    melodyEnvRatesOf(ch, run, standing);
    melodyPitchTerms(ch, run, standing);
    // The mixes, ramped over the sub-block to the values slewed toward the live ones.
    const float* const ramp = rampShareTable.share[count];
    float oscMix[maxSubBlock];
    float filterMix[maxSubBlock];
    {
        // A mix that stands (as the smoothed value at its live one) ends where it starts.
        const auto ends = [step](float from, float live, float start) {
            return from == live ? start : sCurve(moveToward(from, live, step));
        };
        const float osc0 = sCurve(cm.oscMix);
        const float osc1 = ends(cm.oscMix, lm.oscMix, osc0);
        const float filter0 = sCurve(cm.filterMix);
        const float filter1 = ends(cm.filterMix, lm.filterMix, filter0);
        fillRamp(osc0, osc1, ramp, count, oscMix);
        fillRamp(filter0, filter1, ramp, count, filterMix);
    }
    run.oscMix = oscMix;
    run.filterMix = filterMix;

    melodyFilterTerms(ch, run, standing);
    run.glideOff = cm.glideTime <= 0.0f;
    run.glideSamples = static_cast<float>(rate) * cube(cm.glideTime) * 5.0f;
    // The pedals hold released keys, unless the sequencer plays the channel.
    const tChanMIDI& midi = chanMIDI[ch];
    run.sustainHolds = !live.seqOn && midi.sustain != 0 && (config.rxSustain & 1);
    run.sostenutoHolds = !live.seqOn && midi.sostenuto != 0 && (config.rxSostenuto & 1);

    // Every voice, in record order: each one's sub-block first, then their samples side by side.
    const int voices = std::clamp(live.voiceCount, 0, maxChanVoices);
    // A job is filled in the next free entry, which moves on when the voice plays.
    tMelodyVoiceJob jobs[maxChanVoices];
    tMelodyVoiceJob* job = jobs;
    for (tPoly* v = live.poly; v != live.poly + voices; ++v)
        job += prepareMelodyVoice(*v, run, *job) ? 1 : 0;
    renderMelodyVoices(jobs, static_cast<int>(job - jobs), run.slope, left, count);

    // Both sides through the inserts.
    copySubBlock(left, right);
    if (stateLive.masterIFXOn)
        for (tIFX& slot : live.ifx)
            runInsert(slot, left, right, count, static_cast<float>(rate), timeBPM, timePPQ);
    // Then the smoothed settings move on. Found at the live ones, they are not compared again until
    // the block's next event, as for a channel at rest (nor marked while a test's hook may write
    // them in the middle of a block).
    const auto slewSettings = [&] {
        if ((settledMelody & chanBit) == 0) {
            if (!melodySettled(cm, lm)) {
                slewMelodySettings(cm, lm, step);
                return;
            }
            if (engineCallHook()) return;
            settledMelody |= chanBit;
        }
        // Standing, they were where they stand when this sub-block's terms were worked out: the
        // memos hold the terms of the sub-blocks of this length until the block's next event.
        standingMelodyTerms |= chanBit;
    };
    if (chanOutputSilent(live, left, right, count)) {
        slewSettings();
        return;
    }

    // The channel's gain, pan and sends into the output pair and the send buses.
    addMelodyOutput(ch, run, left, right, ramp, bus, chorus, reverb);
    slewSettings();
}

// ---- The wave of an oscillator or a drum slot ------------------------------------------------------

bool Ondrix::setOscWavetable(int ch, int index, int number) {
    if (ch < 0 || ch >= numChannels) return false;
    kavoSyncScope hold(instanceLock);
    kavoSyncScope holdConfig(syncConfig);
    tChanState& chan = stateLive.chan[ch];
    tWavetableID* target = nullptr;
    if (chan.mode == chanModeMelody && index >= 0 && index < 2) target = &chan.melody.osc[index].wave;
    if (chan.mode == chanModeDrum && index >= 0 && index < numDrumSlots) target = &chan.drum.slot[index].wave;
    if (!target) return false;
    // The voices read the old wave's samples: they stop before it changes.
    if (target->wavetable != 0 && chan.voiceCount > 0) allSoundOff(ch, false);
    getWavetableID(number, target);
    return number == 0 || target->wavetable != 0;
}

void Ondrix::getOscWavetableM(int ch, int osc, tWavetableID* out) {
    if (!out) return;
    kavoSyncScope hold(instanceLock);
    *out = {0, 0};
    if (ch < 0 || ch >= numChannels || osc < 0 || osc >= 2 || stateLive.chan[ch].mode != chanModeMelody)
        return;
    *out = stateLive.chan[ch].melody.osc[osc].wave;
}

void Ondrix::getOscWavetableD(int ch, int slot, tWavetableID* out) {
    if (!out) return;
    kavoSyncScope hold(instanceLock);
    *out = {0, 0};
    if (ch < 0 || ch >= numChannels || slot < 0 || slot >= numDrumSlots ||
        stateLive.chan[ch].mode != chanModeDrum)
        return;
    *out = stateLive.chan[ch].drum.slot[slot].wave;
}
