/*
 * Runs the LFO-driven effects: auto wah, chorus, flanger, phaser, tremolo and auto pan. The
 * setters store sample rate, tempo and targets, and call calc() to derive the LFO step only when
 * an input it reads has changed. setPPQ places the LFO phase from the song position, and process()
 * slews current parameters toward their targets while filtering the block. The chorus and flanger
 * share processLines() over tCombLines and differ only in their mix lambda. The tremolo and auto
 * pan share readWave(), read once per call, and slew a gain per sample toward it.
 */
#include "effects/modulation.h"

#include "effects/efxTables.h"

#include <algorithm>
#include <cmath>

namespace {

// Free chorus rate in hertz: 0.1 Hz at 0, 20 Hz at 1.
float chorusHz(float v) {
    // The cubic gives fine control at slow rates: 0.1 Hz at 0, 20 Hz at 1, and 19.9 x 0.125 + 0.1
    // = 2.5875 Hz at 0.5.
    return 19.9f * v * v * v + 0.1f;
}

// Damping of the wah's two low-pass sections: a resonance of 2.6.
constexpr float kWahDamping = 1.4142f / 2.6f;

// One of the wah's two sections: `offset` sets it apart from the other, the LFO term `sweep`
// moves both together.
tLowPassCoefs wahSection(float offset, float centre, float sweep, float sampleRate) {
    // The sum is clamped to 0..1 before cutoffHz; with centre 0.5 and no sweep, the lower section
    // sits at 0.585 and the upper at 0.615.
    return lowPassCoefs(cutoffHz(std::clamp(offset + 0.5f * centre + sweep, 0.0f, 1.0f)), kWahDamping,
                        sampleRate);
}

// Sets the left phase from the song position and the right one `ahead` steps later.
void phasePair(double ppq, double beats, tEfxPhase (&phase)[2], int32_t ahead) {
    phaseFromPosition(ppq, beats, phase[0]);
    // The right phase is a copy of the left one moved on by `ahead` 256ths of a cycle: 4 is 1/64
    // cycle, 128 half a cycle.
    phase[1] = phase[0];
    phase[1].step += ahead;
}

// Parameters 1 and 2 of the chorus, the flanger and the phaser are percentages.
void percentsText(int index, float v, char* text) {
    if (index == 1 || index == 2) percentText(text, v);
}

// Names of the tremolo and auto pan waves, as the instrument's LFO names its waves.
constexpr const char* vibWaveName[4] = {"SIN", "TRI", "SAW up", "SQR"};

} // namespace

// ---- Chorus rate ------------------------------------------------------------------------------

float chorusStep(float rateTarget, float sampleRate) {
    // Hertz times 256 over the sample rate gives steps per sample: the default 2.5875 Hz at 48 kHz
    // is about 0.0138.
    return hasSampleRate(sampleRate) ? chorusHz(targetOr(rateTarget, 0.5f)) * 256.0f / sampleRate : 0.0f;
}

void chorusRateText(char* text, float value) {
    efxText(text, "%.2f Hz", chorusHz(value));
}

// ---- Comb lines -------------------------------------------------------------------------------

void tCombLines::prepare(float sampleRate, float lineMs, float baseMs, float sweepMs) {
    const bool rated = hasSampleRate(sampleRate);
    // At 48 kHz a 45 ms line is 2160 + 3 = 2163 entries (circle 2160), readPos starts at 1440 and
    // sweep is 336 samples.
    size = rated ? static_cast<int32_t>(sampleRate * lineMs / 1000.0f + 0.5f) + 3 : 0;
    for (auto& line : lines)
        line = ready() ? std::make_unique<float[]>(static_cast<size_t>(size)) : nullptr;
    writePos = 0;
    readPos = ready() ? static_cast<int32_t>(sampleRate * baseMs / 1000.0f + 0.5f) : 0;
    sweep = rated ? sampleRate * sweepMs / 1000.0f : 0.0f;
}

void tCombLines::clear() {
    // Without lines there is nothing to zero.
    if (!ready()) return;
    for (auto& line : lines)
        std::fill_n(line.get(), size, 0.0f);
}

// ---- Auto wah ---------------------------------------------------------------------------------

CIFXWahPr::~CIFXWahPr() = default;

CIFXAutoWah::~CIFXAutoWah() = default;

void CIFXAutoWah::init() {
    // The section states are cleared only when beginInit() returns true.
    if (!beginInit()) return;
    for (int ch = 0; ch < 2; ++ch) {
        lower[ch].clear();
        upper[ch].clear();
    }
}

void CIFXAutoWah::setSampleRate(float newRate) {
    // calc() runs only when the stored rate actually changed.
    if (storeChanged(sampleRate, newRate)) calc();
}

void CIFXAutoWah::setBPM(double newBPM) {
    if (storeSyncedBPM(newBPM)) calc();
}

void CIFXAutoWah::setPPQ(double position) {
    // The right channel runs 4 steps, 1/64 cycle, after the left.
    if (storePPQ(position)) phasePair(position, rate.beats, phase, 4);
}

void CIFXAutoWah::value2string(int index, float v, char* text) {
    switch (index) {
    case 0:
        syncedRateText(text, wahRateSig, v);
        break;
    case 1:
        percentText(text, v);
        break;
    case 2:
        // Shows a centre between the two sections' corners, which sweep from 0.335 and 0.365.
        efxText(text, "%.1f Hz", cutoffHz(0.5f * v + 0.3355f));
        break;
    default:
        break;
    }
}

void CIFXAutoWah::setParamValue(const float* values) {
    // Only bit 0, RATE, feeds calc(); WIDTH and CENTR are slewed in process().
    if (storeTargets(target, values) & 0b001u) calc();
}

void CIFXAutoWah::calc() {
    rate.update(target[0], wahRateSync, bpm, sampleRate);
}

void CIFXAutoWah::process(float* left, float* right, int count) {
    clean = false;
    if (!hasSampleRate(sampleRate)) return;

    // The sections are set from the LFO once per call, at the start and at the end of the
    // call, and their coefficients step between the two.
    float lfoStart[2];
    // Reads each channel's start value and advances its phase by the whole block; the end value is
    // then read without advancing.
    for (int ch = 0; ch < 2; ++ch)
        lfoStart[ch] = readLFO(phase[ch], static_cast<float>(count) * rate.step);
    // The values before slewing are kept so that the ramps run from the last call's settings to
    // this call's.
    const float widthFrom = current[1];
    const float centreFrom = current[2];
    current[1] = slewPerCall(current[1], target[1]);
    current[2] = slewPerCall(current[2], target[2]);

    tLowPassRamp lowerRamp[2], upperRamp[2];
    for (int ch = 0; ch < 2; ++ch) {
        // At full width the LFO moves the sections by up to ±0.125 on the 0..1 cutoff scale.
        const float sweepFrom = lfoStart[ch] * 0.125f * widthFrom;
        const float sweepTo = readLFO(phase[ch], 0.0f) * 0.125f * current[1];
        lowerRamp[ch].begin(wahSection(0.335f, centreFrom, sweepFrom, sampleRate),
                            wahSection(0.335f, current[2], sweepTo, sampleRate), count);
        upperRamp[ch].begin(wahSection(0.365f, centreFrom, sweepFrom, sampleRate),
                            wahSection(0.365f, current[2], sweepTo, sampleRate), count);
    }

    float* const io[2] = {left, right};
    for (int k = 0; k < count; ++k) {
        for (int ch = 0; ch < 2; ++ch) {
            const float x = io[ch][k];
            // The upper low-pass minus the lower one leaves the band between them; at(k + 1) makes
            // the last sample use the end coefficients exactly.
            io[ch][k] = upper[ch].run(upperRamp[ch].at(k + 1), x) - lower[ch].run(lowerRamp[ch].at(k + 1), x);
        }
    }
}

// ---- Chorus and flanger -----------------------------------------------------------------------

CIFXCombPr::~CIFXCombPr() = default;

void CIFXCombPr::init() {
    if (!beginInit()) return;
    lines.clear();
}

void CIFXCombPr::setSampleRate(float newRate) {
    if (!storeChanged(sampleRate, newRate)) return;
    // The lines are resized before calc(), so both follow the new rate.
    prepare();
    calc();
}

void CIFXCombPr::setParamValue(const float* values) {
    if (storeTargets(target, values) & 0b001u) calc();
}

void CIFXCombPr::prepare() {
    commonPrepare();
    lines.prepare(sampleRate, lineMs, baseMs, sweepMs);
}

template <class Mix> void CIFXCombPr::processLines(float* left, float* right, int count, Mix mix) {
    clean = false;
    // Without lines the block is left unchanged.
    if (!lines.ready()) return;

    float* const io[2] = {left, right};
    for (int k = 0; k < count; ++k) {
        current[1] = slewPerSample(current[1], target[1]);
        current[2] = slewPerSample(current[2], target[2]);
        // Wrapping before tap and store keeps both positions on 1..L; read and write advance
        // together, so their distance stays fixed.
        lines.wrap();
        for (int ch = 0; ch < 2; ++ch) {
            // Each channel's phase moves by one sample's step at every sample.
            const float lfo = readLFO(phase[ch], rate.step);
            const float x = io[ch][k];
            float toLine;
            io[ch][k] = mix(x, lines.tap(ch, lfo, current[1]), current[2], toLine);
            lines.store(ch, toLine);
        }
        lines.advance();
    }
}

CIFXChorus::CIFXChorus() : CIFXCombPr(kChorusLineMs, kChorusBaseMs, kChorusSweepMs) {}

CIFXChorus::~CIFXChorus() = default;

void CIFXChorus::value2string(int index, float v, char* text) {
    if (index == 0)
        chorusRateText(text, v);
    else
        percentsText(index, v, text);
}

void CIFXChorus::calc() {
    rate.step = chorusStep(target[0], sampleRate);
}

void CIFXChorus::process(float* left, float* right, int count) {
    // The chorus has no setPPQ, so each call sets the right phase 64 steps, a quarter cycle, after
    // the left.
    phase[1] = phase[0];
    phase[1].step += 64;
    processLines(left, right, count, [](float x, float y, float depth, float& toLine) {
        toLine = x;
        // DEPTH 0 gives the dry input, 1 the line alone.
        return x + (y - x) * depth;
    });
}

// At 48 kHz: a circle of 480, a read 144 ahead and a sweep of 144, so 1 to 7 ms are heard.
CIFXFlanger::CIFXFlanger() : CIFXCombPr(10.0f, 3.0f, 3.0f) {}

CIFXFlanger::~CIFXFlanger() = default;

void CIFXFlanger::setBPM(double newBPM) {
    if (storeSyncedBPM(newBPM)) calc();
}

void CIFXFlanger::setPPQ(double position) {
    if (storePPQ(position)) phasePair(position, rate.beats, phase, 128);
}

void CIFXFlanger::value2string(int index, float v, char* text) {
    if (index == 0)
        syncedRateText(text, combRateSig, v);
    else
        percentsText(index, v, text);
}

void CIFXFlanger::calc() {
    rate.update(target[0], combRateSync, bpm, sampleRate);
}

void CIFXFlanger::process(float* left, float* right, int count) {
    processLines(left, right, count, [](float x, float y, float feedback, float& toLine) {
        // The 0.9 keeps the fed-back part below the line's output even at full FBK.
        toLine = x + feedback * y * 0.9f;
        return (x + y) * 0.5f;
    });
}

// ---- Phaser -----------------------------------------------------------------------------------

CIFXPhaser::~CIFXPhaser() = default;

void CIFXPhaser::init() {
    if (!beginInit()) return;
    for (int ch = 0; ch < 2; ++ch) {
        std::fill_n(stageOut[ch], numStages, 0.0f);
        std::fill_n(stageIn[ch], numStages, 0.0f);
    }
}

void CIFXPhaser::setSampleRate(float newRate) {
    if (storeChanged(sampleRate, newRate)) calc();
}

void CIFXPhaser::setBPM(double newBPM) {
    if (storeSyncedBPM(newBPM)) calc();
}

void CIFXPhaser::setPPQ(double position) {
    if (storePPQ(position)) phaseFromPosition(position, rate.beats, phase[0]);
}

void CIFXPhaser::value2string(int index, float v, char* text) {
    if (index == 0)
        syncedRateText(text, phaseRateSig, v);
    else
        percentsText(index, v, text);
}

void CIFXPhaser::setParamValue(const float* values) {
    if (storeTargets(target, values) & 0b001u) calc();
}

void CIFXPhaser::calc() {
    rate.update(target[0], phaseRateSync, bpm, sampleRate);
}

void CIFXPhaser::process(float* left, float* right, int count) {
    phase[1] = phase[0];
    phase[1].step += 128;
    clean = false;
    // Nothing is processed for an empty block or without a sample rate.
    if (count <= 0 || !hasSampleRate(sampleRate)) return;

    // Converts a corner in hertz to radians per sample.
    const float radiansPerHz = 6.283185f / sampleRate;
    float* const io[2] = {left, right};
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < numParams; ++i)
            current[i] = slewPerSample(current[i], target[i]);
        // Below 1 the loop through the all-passes, whose gain is 1, always decays.
        const float feedback = 0.99f * current[2];
        for (int ch = 0; ch < 2; ++ch) {
            const float lfo = readLFO(phase[ch], rate.step);
            // (lfo + 1) spans 0..2, so the corner is 50 Hz up to 50 + 8000 x WIDTH: at WIDTH 0.5
            // and lfo 0 it is 2050 Hz, w about 0.268 at 48 kHz.
            const float w = ((lfo + 1.0f) * 4000.0f * current[1] + 50.0f) * radiansPerHz;
            // Gives the all-pass coefficient: w 0.268 gives a about 0.577.
            const float a = (1.0f - w) / (1.0f + w);
            const float x = io[ch][k];
            float* out = stageOut[ch];
            float* in = stageIn[ch];
            float u = x + (out[numStages - 1] + 1.1e-7f) * feedback;
            for (int s = 0; s < numStages; ++s) {
                // First-order all-pass: a times (input plus previous output) minus previous input.
                const float y = a * (u + out[s]) - in[s];
                in[s] = u;
                out[s] = y;
                u = y;
            }
            // Averaging with the dry input turns the phase shifts into notches.
            io[ch][k] = (u + x) * 0.5f;
        }
    }
}

// ---- Tremolo and auto pan ---------------------------------------------------------------------

CIFXVibratoPr::~CIFXVibratoPr() = default;

void CIFXVibratoPr::init() {
    if (!beginInit()) return;
    // 0.5 is both the centre of the auto pan and a half-level start for the tremolo.
    gain = 0.5f;
}

void CIFXVibratoPr::setSampleRate(float newRate) {
    if (storeChanged(sampleRate, newRate)) calc();
}

void CIFXVibratoPr::setBPM(double newBPM) {
    if (storeSyncedBPM(newBPM)) calc();
}

void CIFXVibratoPr::setPPQ(double position) {
    if (storePPQ(position)) phaseFromPosition(position, rate.beats, phase);
}

void CIFXVibratoPr::value2string(int index, float v, char* text) {
    switch (index) {
    case 0:
        efxText(text, "%s", vibWaveName[syncIndex(v, std::size(vibWaveName))]);
        break;
    case 1:
        syncedRateText(text, vibRateSig, v);
        break;
    case 2:
        percentText(text, v);
        break;
    default:
        break;
    }
}

void CIFXVibratoPr::setParamValue(const float* values) {
    // Here RATE is parameter 1, so bit 1 decides whether calc() runs.
    if (storeTargets(target, values) & 0b010u) calc();
}

void CIFXVibratoPr::calc() {
    rate.update(target[1], vibRateSync, bpm, sampleRate);
}

float CIFXVibratoPr::readWave(int count) {
    const float advance = static_cast<float>(count) * rate.step;
    // An unset WAVE gives -1, which reaches the default case and returns 0.
    const int wave = isTargetSet(target[0]) ? syncIndex(target[0], std::size(vibWaveName)) : -1;
    if (wave == 0) return readLFO(phase, advance);

    // The value is taken at the folded position before the advance is added, so a call reads where
    // the previous one left off.
    foldPhase(phase);
    const int i = phase.step;
    const float at = static_cast<float>(i) + phase.fraction; // position in steps, 0..256
    phase.fraction += advance;
    switch (wave) {
    case 1: { // triangle: rises from 0 to 1, falls to -1, rises back to 0
        const float p = at * 4.0f / 256.0f;
        // At 32 this gives 0.5, at 128 gives 0, at 224 gives -0.5.
        return i < 64 ? p : i < 192 ? 2.0f - p : p - 4.0f;
    }
    case 2: { // rising saw: 0 to 1, then -1 to 0
        const float p = 2.0f * at / 256.0f;
        // At 64 this gives 0.5, at 192 gives -0.5.
        return i >= 128 ? p - 2.0f : p;
    }
    case 3: // square: low for the first half
        // Steps 0..127 are low, 128..255 high.
        return i < 128 ? -1.0f : 1.0f;
    default:
        return 0.0f;
    }
}

CIFXTremolo::~CIFXTremolo() = default;

void CIFXTremolo::process(float* left, float* right, int count) {
    const float w = readWave(count);
    // DEPTH is the target when set, otherwise the current value.
    const float depth = targetOr(target[2], current[2]);
    // 1 at the wave's top, 1 - DEPTH at its bottom.
    const float to = std::max(0.0f, ((w + 1.0f) * 0.5f - 1.0f) * depth + 1.0f);
    for (int k = 0; k < count; ++k) {
        // The per-sample slew smooths the step between one call's wave value and the next.
        gain = slewPerSample(gain, to);
        left[k] *= gain;
        right[k] *= gain;
    }
    clean = false;
}

CIFXAutoPan::~CIFXAutoPan() = default;

void CIFXAutoPan::process(float* left, float* right, int count) {
    const float w = readWave(count);
    const float depth = targetOr(target[2], current[2]);
    // 0 is hard left, 1 hard right, 0.5 the centre.
    const float to = std::max(0.0f, ((w + 1.0f) * 0.5f - 0.5f) * depth + 0.5f);
    for (int k = 0; k < count; ++k) {
        gain = slewPerSample(gain, to);
        // The left channel takes the complement, so the two gains always sum to 1.
        left[k] *= 1.0f - gain;
        right[k] *= gain;
    }
    clean = false;
}
