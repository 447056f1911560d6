#pragma once

// Insert reverbs: the gated comb reverb and the feedback-network reverbs (room, hall, spring).
// All take the mono sum of the channel and add the reverberation to the dry signal at LEVEL.
// Parameters: 0 TIME, 1 TONE, 2 LEVEL. The send reverb runs the same network (tFdnNetwork).

#include "effects/CIFX.h"

#include <xmmintrin.h>

#include <algorithm>
#include <vector>

// Base lengths of the lines at 44,100 Hz, all primes.
inline constexpr int reverbGateComb[6] = {601, 691, 773, 839, 919, 1061};
inline constexpr int reverbGateAllpass[8] = {347, 113, 37, 59, 53, 43, 31, 29};
inline constexpr int reverbFdnFeedback[12] = {601,  691,  773,  919,  1093, 1187,
                                              1297, 1483, 1693, 2011, 2687, 3313};

// Decay time of the network reverbs (insert and send) for a TIME value: 60 dB in 0.1 s at 0 up
// to 5 s at 1.
inline float fdnDecaySeconds(float time) {
    return (0.98f * time + 0.02f) * 5.0f;
}

// A delay line of the reverbs. Its length is a base length scaled to the sample rate and raised to
// a prime, so that no two lines share a period at any rate. The read position runs one ahead of
// the write position; reads give 0 until the read position has wrapped once after a restart.
class tReverbLine {
public:
    // int(base x fs / 44100 + 0.5), made odd, then raised by steps of 2 until no odd number from
    // 3 up to its square root divides it.
    static int scaledLength(int base, float sampleRate);

    // Allocates the line (zeroed) for `sampleRate` and restarts it.
    void allocate(int base, float sampleRate);
    void restart() {
        writePos = 0;
        readPos = 1;
        firstPass = true;
    }
    int length() const { return size; }
    // True when every value the line holds lies below `floor` in magnitude.
    bool belowFloor(float floor) const;

    // The value at the read position (0 during the first pass); advances the read position.
    float read() {
        if (readPos >= size) {
            readPos -= size;
            firstPass = false;
        }
        const float y = firstPass ? 0.0f : buffer[static_cast<size_t>(readPos)];
        ++readPos;
        return y;
    }
    // Stores `x` at the write position and advances it.
    void write(float x) {
        if (writePos >= size) writePos -= size;
        buffer[static_cast<size_t>(writePos++)] = x;
    }
    // What `count` reads give, each times `gain`, into `to`: a run of reads at a time between the
    // wraps of the read position.
    void readTimes(float gain, float* to, int count) {
        for (int i = 0; i < count;) {
            if (readPos >= size) {
                readPos -= size;
                firstPass = false;
            }
            const int run = std::min(count - i, size - readPos);
            const float* from = buffer.data() + readPos;
            float* const into = to + i;
            if (firstPass) {
                for (int k = 0; k < run; ++k)
                    into[k] = 0.0f * gain;
            } else {
                const __m128 g = _mm_set1_ps(gain);
                int k = 0;
                for (; k + 4 <= run; k += 4)
                    _mm_storeu_ps(into + k, _mm_mul_ps(_mm_loadu_ps(from + k), g));
                for (; k < run; ++k)
                    into[k] = from[k] * gain;
            }
            readPos += run;
            i += run;
        }
    }
    // Writes `count` sums a[i] + b[i] as that many writes do.
    void writeSums(const float* a, const float* b, int count) {
        for (int i = 0; i < count;) {
            if (writePos >= size) writePos -= size;
            const int run = std::min(count - i, size - writePos);
            float* const to = buffer.data() + writePos;
            const float* const x = a + i;
            const float* const y = b + i;
            int k = 0;
            for (; k + 4 <= run; k += 4)
                _mm_storeu_ps(to + k, _mm_add_ps(_mm_loadu_ps(x + k), _mm_loadu_ps(y + k)));
            for (; k < run; ++k)
                to[k] = x[k] + y[k];
            writePos += run;
            i += run;
        }
    }
    // Where the next `count` reads lie when they are one run of the buffer (no wrap within them)
    // and the line has been filled once, with `room` values readable from there; where the next
    // `count` writes lie when they are one run. Null otherwise. skipReads and skipWrites then move
    // the positions on past such runs.
    const float* readSpan(int room) const {
        return !firstPass && readPos < size && readPos + room <= size ? buffer.data() + readPos : nullptr;
    }
    float* writeSpan(int count) {
        return writePos < size && writePos + count <= size ? buffer.data() + writePos : nullptr;
    }
    void skipReads(int count) { readPos += count; }
    void skipWrites(int count) { writePos += count; }
    // Writes the `count` values at `x` as that many writes do.
    void writeAll(const float* x, int count) {
        for (int i = 0; i < count; ++i)
            write(x[i]);
    }
    // The samples from a write to the read that gives it back: the count of samples a run of
    // reads and then writes may take without reading what it writes.
    int delay() const { return std::max(1, size - 1); }

private:
    std::vector<float> buffer;
    int size = 0;
    int writePos = 0;
    int readPos = 1;
    bool firstPass = true;
};

// Twelve lines feeding each other in a ring, each damped by its decay gain and a one-pole tone
// filter. Every line's input also loses twice the mean of all outputs: with the ring that makes
// a lossless (orthogonal) mix, so the gains alone set the decay. The insert network reverbs and
// the send reverb differ only around it (base lengths, tone range, pre-delay, output mix).
class tFdnNetwork {
public:
    static constexpr int numLines = 12;

    // Allocates and restarts the lines for `sampleRate`.
    void allocate(const int (&baseLengths)[numLines], float sampleRate);
    bool isReady() const { return lines[0].line.length() > 0; }
    // Restarts every line and clears the filter memories.
    void restart();
    // Line gains for a fall of 60 dB in `seconds`, and the tone filter's corner in Hz.
    void setDecay(float seconds);
    void setTone(float hz);
    // The longest line, in samples.
    int longestLine() const;
    // True when every line, filter memory and last output lies below `floor` in magnitude: the
    // network then sounds nothing above it until new input comes.
    bool belowFloor(float floor) const;

    // Runs `count` samples of the mono input `in`: adds every line's output at each sample to
    // `left` and `right` with the line's tap signs, and feeds the lines. Needs isReady().
    //
    // Per sample, every line's output is (r + r') A + y' B of its read r times its gain, with the
    // last read r' and output y'; the outputs are summed line by line in order; each line is fed
    // the input less a sixth of their sum, plus the next line's output. No line gives back within
    // its delay what it was fed, so a run of samples that short reads every line first, filters
    // each line's reads four lines to a register, sums the outputs four samples to a register and
    // then writes the lines: the same operations on every value as one sample at a time.
    void run(const float* in, float* left, float* right, int count);

private:
    // Left taps alternate in sign; the right taps differ from them on lines 1, 2, 5, 6, 9 and 10,
    // which decorrelates the two channels.
    static constexpr float tapLeft[numLines] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
    static constexpr float tapRight[numLines] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1};

    struct tNetLine {
        tReverbLine line;
        float gain = 0.0f;
        float input = 0.0f;  // the tone filter's previous input
        float output = 0.0f; // its previous output, which is also the line's last output
    };

    // Samples in one run: at most a sub-block, and within the shortest line's delay.
    static constexpr int maxRun = 16;
    void runShort(const float* in, float* left, float* right, int count);
    // runShort for a run of whole groups of four: the lines read and written four samples to a
    // register in place, or through a copy for a line that wraps within the run. False, with
    // nothing done, for a run of another length.
    bool runSpan(const float* in, float* left, float* right, int count);
    // Each line's tone filter over the first `count` rows of its outputs side by side, in place.
    void toneFilters(float (&bySample)[maxRun][numLines], int count);
    // The tone filters' memories of lines 4g to 4g + 3 side by side while a run goes, and back.
    struct tToneMemories {
        __m128 input;
        __m128 output;
    };
    tToneMemories toneMemories(int g) const;
    void keepToneMemories(int g, const tToneMemories& memories);

    tNetLine lines[numLines];
    int runLimit = 1;
    float toneA = 0.0f;
    float toneB = 0.0f;
    float sampleRate = 0.0f;
};

// Six combs into a chain of all-passes with a tone filter; at TIME 0 the combs do not recirculate
// and only the all-pass diffusion rings on, which gives the gated sound.
class CIFXGateReverb : public CIFX {
public:
    ~CIFXGateReverb() override;

    void init() override;
    void setSampleRate(float rate) override;
    void value2string(int index, float value, char* text) override;
    // LEVEL is applied squared; a changed TIME recomputes the comb gains.
    void setParamValue(const float* values) override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    struct tComb {
        tReverbLine line;
        float gain = 0.0f;
        float last = 0.0f; // the value last read
    };
    struct tAllpass {
        tReverbLine line;
        float last = 0.0f;

        float run(float x) {
            const float d = last;
            const float v = x + 0.7f * d;
            last = line.read();
            line.write(v);
            return d - 0.7f * v;
        }
    };

    tComb combs[6];
    tAllpass allpasses[8];
    float tone = 0.0f; // state of the one-pole tone low-pass
};

// The network reverbs add the reverberation and a pre-delayed dry copy, both at 0.5 x LEVEL.
class CIFXFdnReverbPr : public CIFX {
public:
    ~CIFXFdnReverbPr() override;

    void init() override;
    void setSampleRate(float rate) override;
    // LEVEL is shown as dB of half its value, the gain the wet signal is scaled by.
    void value2string(int index, float value, char* text) override;
    // LEVEL is applied squared; a changed TIME or TONE recomputes the gains and the tone filter.
    void setParamValue(const float* values) override;
    void commonPrepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

protected:
    // For the kind's prepare(): sets and allocates the pre-delay (0 for none).
    void setPreDelay(float milliseconds);

private:
    tFixedDelay preDelayL; // none (no entries) for the spring
    tFixedDelay preDelayR;
    tFdnNetwork network;
};

class CIFXRoomReverb : public CIFXFdnReverbPr {
public:
    ~CIFXRoomReverb() override;
    void prepare() override;
};

class CIFXHallReverb : public CIFXFdnReverbPr {
public:
    ~CIFXHallReverb() override;
    void prepare() override;
};

class CIFXSpringReverb : public CIFXFdnReverbPr {
public:
    ~CIFXSpringReverb() override;
    void prepare() override;
};
