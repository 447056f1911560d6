#include "effects/reverbs.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Gain of a line of `length` samples that recirculates until it has fallen by 60 dB after
// `samples` samples: 10^(-3 x length / samples).
float decayGain(int length, float samples) {
    return std::pow(10.0f, -3.0f * static_cast<float>(length) / samples);
}

// TIME as `seconds`, TONE as a percentage, LEVEL as the dB of `gain`.
void reverbText(int index, float value, char* text, float seconds, float gain) {
    switch (index) {
    case 0:
        efxText(text, "%.2f sec", seconds);
        break;
    case 1:
        percentText(text, value);
        break;
    case 2:
        levelText(text, gain);
        break;
    default:
        break;
    }
}

bool hasOddDivisor(int n) {
    for (int d = 3; d * d <= n; d += 2)
        if (n % d == 0) return true;
    return false;
}

} // namespace

// ---- tReverbLine --------------------------------------------------------------------------------

int tReverbLine::scaledLength(int base, float sampleRate) {
    int n = static_cast<int>(static_cast<double>(base) * static_cast<double>(sampleRate) / 44100.0 + 0.5);
    if (n % 2 == 0) ++n;
    while (hasOddDivisor(n))
        n += 2;
    return n;
}

void tReverbLine::allocate(int base, float sampleRate) {
    size = scaledLength(base, sampleRate);
    buffer = std::vector<float>(static_cast<size_t>(size));
    restart();
}

// ---- tFdnNetwork --------------------------------------------------------------------------------

void tFdnNetwork::allocate(const int (&baseLengths)[numLines], float rate) {
    sampleRate = rate;
    runLimit = maxRun;
    for (int k = 0; k < numLines; ++k) {
        lines[k].line.allocate(baseLengths[k], rate);
        runLimit = std::min(runLimit, lines[k].line.delay());
    }
    restart();
}

void tFdnNetwork::run(const float* in, float* left, float* right, int count) {
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, runLimit);
        if (!runSpan(in + done, left + done, right + done, n))
            runShort(in + done, left + done, right + done, n);
        done += n;
    }
}

namespace {

// The 4 x 4 values in r0..r3 turned: lane j of row i into lane i of row j.
[[gnu::always_inline]] inline void transpose(__m128& r0, __m128& r1, __m128& r2, __m128& r3) {
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
}

// One sample of four lines' tone filters: (r + r') A + y' B of the read r, the last read r' and
// the last output y'; the read and the output become the memories.
template <class tMemories>
[[gnu::always_inline]] inline __m128 toneStep(__m128 r, tMemories& m, __m128 a, __m128 b) {
    const __m128 y = _mm_add_ps(_mm_mul_ps(_mm_add_ps(r, m.input), a), _mm_mul_ps(m.output, b));
    m.input = r;
    m.output = y;
    return y;
}

} // namespace

// In line: a call per group and run cost more than the work.
[[gnu::always_inline]] inline tFdnNetwork::tToneMemories tFdnNetwork::toneMemories(int g) const {
    const tNetLine* l = lines + 4 * g;
    return {_mm_setr_ps(l[0].input, l[1].input, l[2].input, l[3].input),
            _mm_setr_ps(l[0].output, l[1].output, l[2].output, l[3].output)};
}

[[gnu::always_inline]] inline void tFdnNetwork::keepToneMemories(int g, const tToneMemories& memories) {
    alignas(16) float last[2][4];
    _mm_store_ps(last[0], memories.input);
    _mm_store_ps(last[1], memories.output);
    for (int j = 0; j < 4; ++j) {
        lines[4 * g + j].input = last[0][j];
        lines[4 * g + j].output = last[1][j];
    }
}

// The same operations on every value as runShort, in another order of work: the reads of four
// lines and four samples turned into the samples' rows and multiplied by the four lines' gains (the
// products of runShort, which multiplies before it turns them), the tone filters sample by sample,
// then per four samples the outputs turned back into the lines' rows, summed in line order into the
// pair and what the lines lose, and written into the lines beside the next line's output.
bool tFdnNetwork::runSpan(const float* in, float* left, float* right, int count) {
    if (count % 4 != 0) return false;
    // A line that wraps within the run (about one run in six) is read into a copy (each read times
    // 1, which is the read itself) and written from one.
    alignas(16) float wrapped[numLines][maxRun];
    const float* from[numLines];
    float* to[numLines];
    for (int k = 0; k < numLines; ++k) {
        tReverbLine& line = lines[k].line;
        from[k] = line.readSpan(count);
        if (from[k])
            line.skipReads(count);
        else {
            line.readTimes(1.0f, wrapped[k], count);
            from[k] = wrapped[k];
        }
        to[k] = line.writeSpan(count);
        if (!to[k]) to[k] = wrapped[k]; // its reads are all taken before the first write
    }
    constexpr int groups = numLines / 4;
    alignas(16) float bySample[maxRun][numLines];
    const __m128 a = _mm_set1_ps(toneA);
    const __m128 b = _mm_set1_ps(toneB);
    for (int g = 0; g < groups; ++g) {
        const tNetLine* l = lines + 4 * g;
        const __m128 gain = _mm_setr_ps(l[0].gain, l[1].gain, l[2].gain, l[3].gain);
        tToneMemories memories = toneMemories(g);
        for (int i = 0; i < count; i += 4) {
            __m128 r[4];
            for (int j = 0; j < 4; ++j)
                r[j] = _mm_loadu_ps(from[4 * g + j] + i);
            transpose(r[0], r[1], r[2], r[3]);
            for (int s = 0; s < 4; ++s)
                _mm_store_ps(bySample[i + s] + 4 * g, toneStep(_mm_mul_ps(r[s], gain), memories, a, b));
        }
        keepToneMemories(g, memories);
    }

    const __m128 sixth = _mm_set1_ps(0.16666667f);
    for (int i = 0; i < count; i += 4) {
        __m128 y[numLines];
        for (int g = 0; g < groups; ++g) {
            __m128* r = y + 4 * g;
            for (int s = 0; s < 4; ++s)
                r[s] = _mm_load_ps(bySample[i + s] + 4 * g);
            transpose(r[0], r[1], r[2], r[3]);
        }
        __m128 l = _mm_loadu_ps(left + i);
        __m128 r = _mm_loadu_ps(right + i);
        __m128 plain = _mm_setzero_ps();
        for (int k = 0; k < numLines; ++k) {
            l = tapLeft[k] > 0.0f ? _mm_add_ps(l, y[k]) : _mm_sub_ps(l, y[k]);
            r = tapRight[k] > 0.0f ? _mm_add_ps(r, y[k]) : _mm_sub_ps(r, y[k]);
            plain = _mm_add_ps(plain, y[k]);
        }
        _mm_storeu_ps(left + i, l);
        _mm_storeu_ps(right + i, r);
        const __m128 fed = _mm_sub_ps(_mm_loadu_ps(in + i), _mm_mul_ps(plain, sixth));
        for (int k = 0; k < numLines; ++k)
            _mm_storeu_ps(to[k] + i, _mm_add_ps(fed, y[(k + 1) % numLines]));
    }
    for (int k = 0; k < numLines; ++k)
        if (to[k] == wrapped[k])
            lines[k].line.writeAll(wrapped[k], count);
        else
            lines[k].line.skipWrites(count);
    return true;
}

void tFdnNetwork::toneFilters(float (&bySample)[maxRun][numLines], int count) {
    constexpr int groups = numLines / 4;
    tToneMemories memories[groups];
    for (int g = 0; g < groups; ++g)
        memories[g] = toneMemories(g);
    const __m128 a = _mm_set1_ps(toneA);
    const __m128 b = _mm_set1_ps(toneB);
    for (int i = 0; i < count; ++i)
        for (int g = 0; g < groups; ++g)
            _mm_store_ps(bySample[i] + 4 * g, toneStep(_mm_load_ps(bySample[i] + 4 * g), memories[g], a, b));
    for (int g = 0; g < groups; ++g)
        keepToneMemories(g, memories[g]);
}

void tFdnNetwork::runShort(const float* in, float* left, float* right, int count) {
    constexpr int groups = numLines / 4;
    // Each line's values side by side: its reads times its gain, then its outputs; and the same
    // values a sample's twelve side by side. Whole groups of four samples, the last one padded.
    alignas(16) float byLine[numLines][maxRun];
    alignas(16) float bySample[maxRun][numLines];
    const int padded = (count + 3) & ~3;
    for (int k = 0; k < numLines; ++k) {
        lines[k].line.readTimes(lines[k].gain, byLine[k], count);
        std::fill(byLine[k] + count, byLine[k] + padded, 0.0f);
    }
    // The 4 x 4 values at `from`, whose rows lie `fromStride` apart, turned into rows `toStride` apart.
    const auto transpose = [](const float* from, int fromStride, float* to, int toStride) {
        __m128 r0 = _mm_load_ps(from);
        __m128 r1 = _mm_load_ps(from + fromStride);
        __m128 r2 = _mm_load_ps(from + 2 * fromStride);
        __m128 r3 = _mm_load_ps(from + 3 * fromStride);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(to, r0);
        _mm_store_ps(to + toStride, r1);
        _mm_store_ps(to + 2 * toStride, r2);
        _mm_store_ps(to + 3 * toStride, r3);
    };
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < padded; i += 4)
            transpose(&byLine[4 * g][i], maxRun, &bySample[i][4 * g], numLines);

    // The tone filters, sample by sample.
    toneFilters(bySample, count);
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < padded; i += 4)
            transpose(&bySample[i][4 * g], numLines, &byLine[4 * g][i], maxRun);

    // The outputs summed in line order, four samples at a time: into the pair with the taps' signs,
    // and plain for what the lines lose.
    alignas(16) float fed[maxRun];
    alignas(16) float sum[2][maxRun];
    for (int i = 0; i < padded; ++i) {
        const bool inside = i < count;
        sum[0][i] = inside ? left[i] : 0.0f;
        sum[1][i] = inside ? right[i] : 0.0f;
        fed[i] = inside ? in[i] : 0.0f;
    }
    const __m128 sixth = _mm_set1_ps(0.16666667f);
    for (int i = 0; i < padded; i += 4) {
        __m128 l = _mm_load_ps(sum[0] + i);
        __m128 r = _mm_load_ps(sum[1] + i);
        __m128 plain = _mm_setzero_ps();
        for (int k = 0; k < numLines; ++k) {
            const __m128 y = _mm_load_ps(byLine[k] + i);
            l = tapLeft[k] > 0.0f ? _mm_add_ps(l, y) : _mm_sub_ps(l, y);
            r = tapRight[k] > 0.0f ? _mm_add_ps(r, y) : _mm_sub_ps(r, y);
            plain = _mm_add_ps(plain, y);
        }
        _mm_store_ps(sum[0] + i, l);
        _mm_store_ps(sum[1] + i, r);
        _mm_store_ps(fed + i, _mm_sub_ps(_mm_load_ps(fed + i), _mm_mul_ps(plain, sixth)));
    }
    std::copy_n(sum[0], count, left);
    std::copy_n(sum[1], count, right);
    for (int k = 0; k < numLines; ++k)
        lines[k].line.writeSums(fed, byLine[(k + 1) % numLines], count);
}

bool tReverbLine::belowFloor(float floor) const {
    bool below = true;
    for (const float x : buffer)
        below = below && (x < floor && x > -floor);
    return below;
}

int tFdnNetwork::longestLine() const {
    int longest = 0;
    for (const tNetLine& l : lines)
        longest = std::max(longest, l.line.length());
    return longest;
}

bool tFdnNetwork::belowFloor(float floor) const {
    const auto small = [floor](float x) { return x < floor && x > -floor; };
    for (const tNetLine& l : lines)
        if (!small(l.input) || !small(l.output) || !l.line.belowFloor(floor)) return false;
    return true;
}

void tFdnNetwork::restart() {
    for (tNetLine& l : lines) {
        l.line.restart();
        l.input = 0.0f;
        l.output = 0.0f;
    }
}

void tFdnNetwork::setDecay(float seconds) {
    for (tNetLine& l : lines)
        l.gain = decayGain(l.line.length(), seconds * sampleRate);
}

void tFdnNetwork::setTone(float hz) {
    const float w = 2.0f * std::numbers::pi_v<float> * hz;
    const float twoFs = 2.0f * sampleRate;
    toneA = w / (twoFs + w);
    toneB = (twoFs - w) / (twoFs + w);
}

// ---- CIFXGateReverb -----------------------------------------------------------------------------

CIFXGateReverb::~CIFXGateReverb() = default;

void CIFXGateReverb::init() {
    if (!beginInit()) return;
    for (tComb& c : combs) {
        c.line.restart();
        c.last = 0.0f;
    }
    for (tAllpass& a : allpasses) {
        a.line.restart();
        a.last = 0.0f;
    }
    tone = 0.0f;
}

void CIFXGateReverb::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CIFXGateReverb::value2string(int index, float value, char* text) {
    reverbText(index, value, text, 5.0f * value, value);
}

void CIFXGateReverb::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b100) & 0b001) calc();
}

void CIFXGateReverb::prepare() {
    commonPrepare();
    for (int k = 0; k < 8; ++k)
        allpasses[k].line.allocate(reverbGateAllpass[k], sampleRate);
    for (int k = 0; k < 6; ++k)
        combs[k].line.allocate(reverbGateComb[k], sampleRate);
}

void CIFXGateReverb::calc() {
    if (combs[0].line.length() <= 0) return;
    // 60 dB in 5 x TIME seconds; at TIME 0 the combs pass their input once and stop.
    const float time = targetOr(target[0], 0.5f);
    const float samples = time * 4.999999f * sampleRate + 0.000001f;
    for (tComb& c : combs)
        c.gain = decayGain(c.line.length(), samples);
}

void CIFXGateReverb::process(float* left, float* right, int count) {
    if (combs[0].line.length() > 0 && allpasses[0].line.length() > 0) {
        for (int i = 0; i < count; ++i) {
            current[1] = slewPerSample(current[1], target[1]);
            current[2] = slewPerSample(current[2], target[2]);
            const float s = (left[i] + right[i]) * 0.5f;

            float sum = 0.0f;
            for (tComb& c : combs) {
                const float previous = c.last;
                c.last = c.line.read();
                c.line.write(c.gain * previous + s);
                sum += c.last;
            }
            float x = sum;
            for (int k = 0; k < 5; ++k)
                x = allpasses[k].run(x);
            tone += (x - tone) * (0.8f * current[1] + 0.1f);
            const float diffused = allpasses[5].run(tone);
            const float wetL = allpasses[6].run(diffused);
            const float wetR = allpasses[7].run(diffused);

            left[i] += current[2] * wetL;
            right[i] += current[2] * wetR;
        }
    }
    clean = false;
}

// ---- CIFXFdnReverbPr ----------------------------------------------------------------------------

CIFXFdnReverbPr::~CIFXFdnReverbPr() = default;

void CIFXFdnReverbPr::init() {
    if (!beginInit()) return;
    preDelayL.restart();
    preDelayR.restart();
    network.restart();
}

void CIFXFdnReverbPr::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CIFXFdnReverbPr::value2string(int index, float value, char* text) {
    reverbText(index, value, text, fdnDecaySeconds(value), value * 0.5f);
}

void CIFXFdnReverbPr::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b100) & 0b011) calc();
}

void CIFXFdnReverbPr::commonPrepare() {
    clean = true;
    network.allocate(reverbFdnFeedback, sampleRate);
}

void CIFXFdnReverbPr::calc() {
    if (!network.isReady()) return;
    const float time = targetOr(target[0], 0.5f);
    const float tone = targetOr(target[1], 0.5f);
    network.setDecay(fdnDecaySeconds(time));
    network.setTone(tone * tone * tone * 16000.0f + 5000.0f);
}

void CIFXFdnReverbPr::process(float* left, float* right, int count) {
    if (network.isReady()) {
        // A sub-block at a time: the network's input and the level per sample, the network, the mix.
        constexpr int most = 16;
        for (int done = 0; done < count; done += most) {
            const int n = std::min(count - done, most);
            float* const outL = left + done;
            float* const outR = right + done;
            float s[most];
            float level[most];
            for (int i = 0; i < n; ++i) {
                current[1] = slewPerSample(current[1], target[1]);
                current[2] = slewPerSample(current[2], target[2]);
                const float xL = outL[i];
                const float xR = outR[i];
                s[i] = preDelayL.delaySamples() > 0 ? (preDelayL.step(xL) + preDelayR.step(xR)) * 0.5f
                                                    : (xL + xR) * 0.5f;
                level[i] = 0.5f * current[2];
            }
            // The wet sums start from the network's input, so a pre-delayed dry copy comes out
            // with the tail.
            float wetL[most];
            float wetR[most];
            std::copy_n(s, n, wetL);
            std::copy_n(s, n, wetR);
            network.run(s, wetL, wetR, n);
            for (int i = 0; i < n; ++i) {
                outL[i] += level[i] * wetL[i];
                outR[i] += level[i] * wetR[i];
            }
        }
    }
    clean = false;
}

void CIFXFdnReverbPr::setPreDelay(float milliseconds) {
    const int length = static_cast<int>(static_cast<double>(sampleRate) * milliseconds * 0.001 + 0.5);
    preDelayL.allocate(length);
    preDelayR.allocate(length);
}

// ---- The network kinds --------------------------------------------------------------------------

CIFXRoomReverb::~CIFXRoomReverb() = default;

void CIFXRoomReverb::prepare() {
    commonPrepare();
    setPreDelay(15.0f);
}

CIFXHallReverb::~CIFXHallReverb() = default;

void CIFXHallReverb::prepare() {
    commonPrepare();
    setPreDelay(40.0f);
}

CIFXSpringReverb::~CIFXSpringReverb() = default;

void CIFXSpringReverb::prepare() {
    commonPrepare();
    setPreDelay(0.0f);
}
