#pragma once

// The arithmetic of a melody voice, apart from the instrument so that each piece can be checked on
// its own: the pitch law that turns the pitch terms into an oscillator's step, the oscillator's
// four-point read over a sample, the resonant low-pass in one or two stages, the mix curve and the
// pan law. The renderer evaluates the pitch and the filter design once per voice and sub-block;
// the read and the filter stage run once per oscillator step.

#include "dsp/lookupTables.h"
#include "instrument/files/sampleList.h"
#include "instrument/melodyChan.h"
#include "instrument/midi/chanMIDI.h"
#include "instrument/voices/envelopes.h"
#include "instrument/voices/poly.h"

#include <algorithm>
#include <cstdint>

// Pitch is counted in 1/8,192 of a semitone.
inline constexpr int32_t pitchUnit = 8192;
// The highest pitch the tables cover: the top note and its finest step below the next one.
inline constexpr int32_t maxOscPitch = 127 * pitchUnit + pitchUnit - 1;

// The mix curve: slow at both ends, so that the first and the last part of a mix control's
// travel change the balance gently.
inline float sCurve(float m) {
    if (m < 0.5f) {
        const float x = 2.0f * m;
        return 0.5f * x * x * x;
    }
    const float x = 2.0f * (1.0f - m);
    return 1.0f - 0.5f * x * x * x;
}

// The bend of a 14-bit pitch-bend value (centre 8,192) over a range of semitones, both limited to
// their ranges (0..16,383 and 0..24): the full wheel moves the range down or just short of it up.
// These four run once per melody channel and sub-block: in line.
inline int32_t bendPitch(int32_t pitchBend, int32_t bendRange) {
    // (b R / 8,192 - R) semitones, which is exactly (b - 8,192) R in pitch units.
    return (std::clamp(pitchBend, 0, maxPitchBend) - pitchBendCentre) *
           std::clamp(bendRange, 0, maxBendRange);
}
// The master tune 0..1 as a detune of -1..+1 semitone.
inline float tunePitch(float masterTune) {
    return (masterTune - 0.5f) * 2.0f * pitchUnit;
}
// An oscillator's own detune: its semitones and its finetone 0..1 as -1..+1 semitone.
inline float detunePitch(int32_t semitone, float finetone) {
    return ((finetone - 0.5f) * 2.0f + static_cast<float>(semitone)) * pitchUnit;
}
// The LFO's pitch: its output after depth times the oscillator's LFO amount squared, up to 32
// semitones.
inline float lfoPitch(float lfoOutput, float lfoAmount) {
    constexpr float lfoPitchRange = 32.0f; // semitones at full depth and amount
    return lfoOutput * lfoAmount * lfoAmount * lfoPitchRange * pitchUnit;
}

// What decides the pitch of one oscillator of one voice, each in 1/8,192 semitone.
struct tOscPitchTerms {
    float lfo = 0.0f;
    float tune = 0.0f;
    float detune = 0.0f;
    bool keyFollow = true; // off: the oscillator sounds at its root key, whatever the note and the bend
    float pitch = 0.0f;    // the voice's pitch
    int32_t bend = 0;
    int32_t rootKey = 0; // the oscillator's root key (a MIDI note)
};

// The oscillator's step per oscillator step: baseIncrement (the wave's rate over its root key's
// frequency and the output rate) times the frequency of the summed pitch, retuned by `cents` of
// the tuning scale. The pitch is limited to 0..maxOscPitch and the cents to -99..99 before they
// index the tables, so every sum of terms gives a finite step.
float oscIncrement(float baseIncrement, const tOscPitchTerms& terms, int32_t cents);

// The cents of the tuning scale as two factors of a step, one of them 1: the step times `up` over
// `down` is the step raised or lowered by the cents, rounded as oscIncrement rounds it.
struct tCentsFactor {
    float up = 1.0f;
    float down = 1.0f;
};
inline tCentsFactor centsFactor(int32_t cents) {
    const int32_t c = std::clamp(cents, -99, 99);
    if (c > 0) return {finetoneTable100[c], 1.0f};
    if (c < 0) return {1.0f, finetoneTable100[-c]};
    return {};
}

// What oscIncrement does once the terms are summed (in double precision, in the order its terms
// are listed): the renderers sum the channel's terms once per sub-block and add each voice's key.
inline float oscIncrementAt(float baseIncrement, double sum, tCentsFactor cents) {
    // Limited before it is split into the note and the fine step, so that neither index leaves its
    // table; a sum that is not a number sounds at the bottom rather than reading anywhere.
    const auto p = static_cast<uint32_t>(sum > 0.0 ? std::min(sum, double{maxOscPitch}) : 0.0);
    return baseIncrement * noteFreqTable[p / pitchUnit] * finetoneTable[p % pitchUnit] * cents.up /
           cents.down;
}

// True when the sample can be read: it has data and at least one frame.
inline bool sampleHasData(const tSample* sample) {
    return sample && sample->data && sample->numFrames > 0;
}

// The Catmull-Rom cubic through four 16-bit values at t (0: q[1], 1: q[2]). The combinations of
// the values are whole numbers below 2^24, so they are formed exactly in integers first.
inline float catmullRom16(const int16_t* q, float t) {
    const int32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    const auto c1 = static_cast<float>(q2 - q0);
    const auto c2 = static_cast<float>(2 * q0 - 5 * q1 + 4 * q2 - q3);
    const auto c3 = static_cast<float>(3 * (q1 - q2) + q3 - q0);
    return static_cast<float>(q1) + 0.5f * t * (c1 + t * (c2 + t * c3));
}

// Brings a step that went past the last frame (idx above the frame count) back inside: a looped
// sample goes on from its loop, a one-shot stops on its last frame, where its increment becomes 0
// and the fraction t 0. The one-voice read and the lanes' read share it.
inline void oscWrap(const tSample& sample, int32_t& idx, double& t, float& increment) {
    const int32_t frames = sample.numFrames;
    if (sample.loopStart < 1) {
        increment = 0.0f;
        t = 0.0;
        idx = frames;
        return;
    }
    // Back by whole frame counts until inside, at least once: loop start + (idx - frames - 1) for a
    // step past the end, and still inside 1..frames for a step of many lengths. The division is left
    // for the steps that pass the end by more than a whole length.
    idx += sample.loopStart - 1;
    if (idx > frames) idx -= frames;
    if (idx > frames) idx = (idx - 1) % frames + 1;
}

// One step of an oscillator over a sample that has data: the value on the 16-bit scale at the
// position, read through the four data values around it, then the position moved on by the
// increment. The position counts frames from 1 with its fraction (a voice keeps it as a whole index
// and a fraction); frames run from 1 to the frame count. Past the end a looped sample goes on from
// its loop, and a one-shot stops on its last frame: its increment becomes 0 there. Nothing outside
// data[0 .. numFrames + 2] is read.
inline float oscRead(const tSample& sample, double& position, float& increment) {
    int32_t idx = static_cast<int32_t>(position);
    double t = position - idx;
    if (idx > sample.numFrames) {
        oscWrap(sample, idx, t, increment);
        position = idx + t;
    }
    // The next position depends on the last one only by this addition, so successive steps do not
    // wait for the conversions above.
    position += increment;
    return catmullRom16(sample.data + (idx - 1), static_cast<float>(t));
}

// A voice's stored position as one number for oscRead, and back.
inline double oscPosition(const tPoly::tPosition& p) {
    return static_cast<double>(p.index) + p.fraction;
}
inline tPoly::tPosition oscPosition(double position) {
    const auto index = static_cast<int32_t>(position);
    return {index, static_cast<float>(position - index)};
}

// Coefficients of the filter: stage 1 {a1, a2, b0}, stage 2 {a1, a2, b0}. Memories: stage 1
// {w1, w2}, stage 2 {w1, w2}. Both are kept in double precision: at a low cutoff and a high
// oscillator rate the poles sit within 1e-7 of 1, where single precision would put them on or
// past the unit circle and the memories would drown the signal in rounding noise.
inline constexpr int numFilterCoefs = 6;
inline constexpr int numFilterStates = 4;

// The cutoff of a filter control 0..1 in Hz: about 20 Hz to 20 kHz on an exponential scale.
double filterCutoffHz(float control);
// Designs the low-pass for a control 0..1 and a resonance 0..1 at the oscillator rate (the output
// rate times the voice's sub-voices): one stage of 12 dB per octave for slope 1, two stages of a
// 24 dB Butterworth pair for any other slope. The cutoff is limited to 0.46 of the oscillator rate
// and the resonance only narrows the damping, so every design is stable. Slope 1 leaves stage 2
// at 0.
void filterDesign(float control, float resonance, int32_t slope, double oscRate,
                  double (&coef)[numFilterCoefs]);

// One filter stage: w = x - a1 w1 - a2 w2, y = b0 (w + 2 w1 + w2). The terms of the memories are
// formed first, so that only one product and one addition or subtraction wait for the newest value.
inline double filterStage(double x, const double* coef, double* state) {
    const double w = (x - coef[1] * state[1]) - coef[0] * state[0];
    const double y = coef[2] * w + coef[2] * (2.0 * state[0] + state[1]);
    state[1] = state[0];
    state[0] = w;
    return y;
}

// The channel pan 0..1 shifted by a MIDI pan 0..127 (64 leaves it): toward either side by the
// share of the way that the MIDI pan goes, limited to 0..1.
inline float shiftPan(float pan, float midiPan) {
    if (midiPan > 64.0f) pan += (midiPan / 128.0f - 0.5f) * 2.0f * (1.0f - pan);
    if (midiPan < 64.0f) pan -= (0.5f - midiPan / 128.0f) * 2.0f * pan;
    return std::clamp(pan, 0.0f, 1.0f);
}
