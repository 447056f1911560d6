#include "effects/sends.h"

#include "dsp/lookupTables.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// A spread of `steps` steps (0..128, up to half a cycle): the nearest whole step, and the rest.
struct tSpread {
    int32_t whole;
    float rest;
};
tSpread spreadOf(float steps) {
    const float whole = std::round(steps);
    return {static_cast<int32_t>(whole), steps - whole};
}

// The spread after `phase`: the whole step goes to the step and the rest to the fraction, brought
// back to 0..1 so that the LFO reader keeps to its quick path.
tEfxPhase phaseAfter(const tEfxPhase& phase, tSpread spread) {
    tEfxPhase after{phase.step + spread.whole, phase.fraction + spread.rest};
    if (after.fraction < 0.0f) {
        after.fraction += 1.0f;
        --after.step;
    }
    return after;
}

// Longest pre-delay, reached at a Pre-delay of 1.
constexpr float kPreDelayMs = 150.0f;

// Parameter 2 (a percentage) and parameter 3 (Level) read alike in both send effects.
void percentOrLevelText(int index, float value, char* text) {
    if (index == 2)
        percentText(text, value);
    else if (index == 3)
        levelText(text, value);
}

} // namespace

// ---- Send chorus ------------------------------------------------------------------------------

CSFXChorus::~CSFXChorus() = default;

void CSFXChorus::init() {
    if (!beginInit()) return;
    lines.clear();
}

void CSFXChorus::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CSFXChorus::value2string(int index, float value, char* text) {
    if (index == 0)
        chorusRateText(text, value);
    else if (index == 1)
        percentText(text, value);
    else
        percentOrLevelText(index, value, text);
}

void CSFXChorus::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b1000) & 0b0001) calc();
}

void CSFXChorus::prepare() {
    commonPrepare();
    lines.prepare(sampleRate, kChorusLineMs, kChorusBaseMs, kChorusSweepMs);
}

void CSFXChorus::calc() {
    step = chorusStep(target[0], sampleRate);
}

void CSFXChorus::process(float* left, float* right, int count) {
    if (lines.ready() && silentInput(left, right, count)) {
        // Without feedback, the lines hold only silence once a whole line of it has been written
        // before this sub-block; the write and read positions matter only relative to each other.
        const int64_t lineSize = lines.circle() + 3;
        resting = resting || silentSamples - count >= lineSize;
        if (resting) {
            // The clocks move sample by sample as the processing moves them, so that they round
            // alike and the chorus wakes on the very phase it would have had. Values that stand
            // stay where they are for the whole sub-block.
            bool standing = true;
            for (int i = 1; i < numParams; ++i)
                standing = standing && slewPerSample(current[i], target[i]) == current[i];
            if (standing) {
                for (int k = 0; k < count; ++k) {
                    foldPhase(phase[0]);
                    phase[0].fraction += step;
                }
            } else {
                for (int k = 0; k < count; ++k) {
                    current[1] = slewPerSample(current[1], target[1]);
                    current[2] = slewPerSample(current[2], target[2]);
                    current[3] = slewPerSample(current[3], target[3]);
                    foldPhase(phase[0]);
                    phase[0].fraction += step;
                }
            }
            lines.skipMirrored(count);
            clean = false;
            return;
        }
    }
    if (lines.ready()) {
        float* const io[2] = {left, right};
        // Values that stand stay where they are for the whole sub-block, and so does the spread.
        bool standing = true;
        for (int i = 1; i < numParams; ++i)
            standing = standing && slewPerSample(current[i], target[i]) == current[i];
        const tSpread standingSpread = spreadOf(128.0f * current[2]);
        for (int k = 0; k < count; ++k) {
            if (!standing) {
                current[1] = slewPerSample(current[1], target[1]);
                current[2] = slewPerSample(current[2], target[2]);
                current[3] = slewPerSample(current[3], target[3]);
            }
            lines.wrapPositions();
            phase[1] = phaseAfter(phase[0], standing ? standingSpread : spreadOf(128.0f * current[2]));
            for (int ch = 0; ch < 2; ++ch) {
                const float lfo = readLFO(phase[ch], step);
                const float y = lines.tap(ch, lfo, current[1]);
                lines.storeMirrored(ch, io[ch][k]);
                io[ch][k] = y * current[3];
            }
            lines.advance();
        }
    }
    clean = false;
}

// ---- Send reverb ------------------------------------------------------------------------------

CSFXReverb::~CSFXReverb() = default;

void CSFXReverb::init() {
    if (!beginInit()) return;
    // Cleared as well as restarted: a longer Pre-delay after an all-sound-off reaches back past
    // what was written since, and that must be silence rather than the sound that was stopped.
    for (std::vector<float>& line : preDelay)
        std::fill(line.begin(), line.end(), 0.0f);
    preDelayPos = 0;
    preDelayFirstPass = true;
    network.restart();
}

void CSFXReverb::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CSFXReverb::value2string(int index, float value, char* text) {
    if (index == 0) // 150 v ms, although 150 v^2 ms is applied: the text is the one users know
        efxText(text, "%.1f ms", kPreDelayMs * value);
    else if (index == 1)
        efxText(text, "%.2f sec", fdnDecaySeconds(value));
    else
        percentOrLevelText(index, value, text);
}

void CSFXReverb::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b1001) & 0b0110) calc();
}

void CSFXReverb::prepare() {
    commonPrepare();
    network.allocate(sfxReverbFdnFeedback, sampleRate);
    // At least one entry, so that the read index always lands in the line whatever the rate.
    preDelaySize =
        std::max(1, static_cast<int32_t>(static_cast<double>(sampleRate) * kPreDelayMs * 0.001 + 0.5));
    for (std::vector<float>& line : preDelay)
        line.assign(static_cast<size_t>(preDelaySize), 0.0f);
    preDelayPos = 0;
    preDelayFirstPass = true;
}

void CSFXReverb::calc() {
    if (!network.isReady()) return;
    const float time = targetOr(target[1], 0.5f);
    const float tone = targetOr(target[2], 0.5f);
    network.setDecay(fdnDecaySeconds(time));
    network.setTone(tone * tone * tone * 18000.0f + 5000.0f);
}

// Whether the pre-delay and the network hold nothing above the floor. Looked at once a span of
// silence as long as the pre-delay and the longest line has gone in, and again a span later while
// the tail still sounds.
bool CSFXReverb::tailDecayed() const {
    for (const std::vector<float>& line : preDelay)
        if (!belowSilenceFloor(line.data(), static_cast<int>(line.size()))) return false;
    return network.belowFloor(silenceFloor);
}

// The pre-delay of `count` samples as one run of the lines, when neither the writes nor the reads
// wrap within it, the lines have been filled once and no read reaches round to a position the run
// writes: the bus is written first, so that a read of a sample written in the same run (a pre-delay
// shorter than the run) finds it, four samples at a time. False, with nothing done, otherwise.
bool CSFXReverb::sendSpan(const float* busL, const float* busR, int32_t behind, int count, float* sent) {
    if (preDelayPos >= preDelaySize) {
        preDelayPos -= preDelaySize;
        preDelayFirstPass = false;
    }
    int32_t read = preDelayPos - behind;
    if (read < 0) read += preDelaySize;
    if (preDelayFirstPass || preDelayPos + count > preDelaySize || read + count > preDelaySize ||
        behind + count > preDelaySize)
        return false;
    float* const delayL = preDelay[0].data();
    float* const delayR = preDelay[1].data();
    std::copy_n(busL, count, delayL + preDelayPos);
    std::copy_n(busR, count, delayR + preDelayPos);
    const __m128 half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_store_ps(
            sent + i,
            _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(delayL + read + i), _mm_loadu_ps(delayR + read + i)), half));
    for (; i < count; ++i)
        sent[i] = (delayL[read + i] + delayR[read + i]) * 0.5f;
    preDelayPos += count;
    return true;
}

void CSFXReverb::process(float* left, float* right, int count) {
    if (network.isReady() && silentInput(left, right, count)) {
        if (!resting && silentSamples - count >= preDelaySize + network.longestLine()) {
            if (tailDecayed())
                resting = true;
            else
                silentSamples = count;
        }
        if (resting) {
            // A level that stands stays where it is for the whole sub-block.
            if (slewPerSample(current[3], target[3]) != current[3])
                for (int k = 0; k < count; ++k)
                    current[3] = slewPerSample(current[3], target[3]);
            clean = false;
            return;
        }
    }
    if (network.isReady()) {
        // The pre-delay follows its target without slew. Limited to 0..1 here, so that an unset
        // target cannot move the read index past the line.
        const float amount = target[0] >= 0.0f ? std::min(target[0], 1.0f) : 0.0f;
        const auto behind = 1 + static_cast<int32_t>(amount * static_cast<float>(preDelaySize - 1));
        float* const delayL = preDelay[0].data();
        float* const delayR = preDelay[1].data();

        // A sub-block at a time: the pre-delayed send and the level per sample, the network, the
        // bus.
        constexpr int most = 16;
        for (int done = 0; done < count; done += most) {
            const int n = std::min(count - done, most);
            float* const busL = left + done;
            float* const busR = right + done;
            alignas(16) float sent[most];
            alignas(16) float level[most];
            // A level that stands (as it does but while Level moves) is the same at every sample.
            if (slewPerSample(current[3], target[3]) == current[3])
                std::fill_n(level, n, current[3]);
            else
                for (int i = 0; i < n; ++i)
                    level[i] = current[3] = slewPerSample(current[3], target[3]);
            if (!sendSpan(busL, busR, behind, n, sent))
                for (int i = 0; i < n; ++i) {
                    // The line has been filled once when the position comes round: from then on
                    // every read is of something written, also at the longest pre-delay, whose read
                    // index stays below 0 throughout the circle.
                    if (preDelayPos >= preDelaySize) {
                        preDelayPos -= preDelaySize;
                        preDelayFirstPass = false;
                    }
                    int32_t read = preDelayPos - behind;
                    float s = 0.0f;
                    if (read >= 0) preDelayFirstPass = false;
                    if (!preDelayFirstPass) {
                        if (read < 0) read += preDelaySize;
                        s = (delayL[read] + delayR[read]) * 0.5f;
                    }
                    delayL[preDelayPos] = busL[i];
                    delayR[preDelayPos] = busR[i];
                    ++preDelayPos;
                    sent[i] = s;
                }
            alignas(16) float wetL[most] = {};
            alignas(16) float wetR[most] = {};
            network.run(sent, wetL, wetR, n);
            int i = 0;
            for (; i + 4 <= n; i += 4) {
                const __m128 s = _mm_load_ps(sent + i);
                const __m128 g = _mm_load_ps(level + i);
                _mm_storeu_ps(busL + i, _mm_add_ps(s, _mm_mul_ps(g, _mm_load_ps(wetL + i))));
                _mm_storeu_ps(busR + i, _mm_add_ps(s, _mm_mul_ps(g, _mm_load_ps(wetR + i))));
            }
            for (; i < n; ++i) {
                busL[i] = sent[i] + level[i] * wetL[i];
                busR[i] = sent[i] + level[i] * wetR[i];
            }
        }
    }
    clean = false;
}
