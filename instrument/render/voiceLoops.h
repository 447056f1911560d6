#pragma once

// The per-sample loops of the two renderers: what one voice does at every output sample of a
// sub-block once its envelopes, pitch and filter for the sub-block are known. They are apart from
// the renderers so that a test can run them against a reference copy on made-up voices.

#include "instrument/render/melodyDsp.h"
#include "instrument/voices/poly.h"

// What the per-sample loop of one melody voice reads.
struct tMelodyVoiceRun {
    tPoly* voice;
    const tSample* samples[2]; // the oscillators that play: one, or both to be mixed
    int oscillators[2];        // and which oscillator each of them is
    int subVoices;
    double coef[numFilterCoefs]; // the start set
    double coefStep[numFilterCoefs];
    float velFactor;
    float velFactorStep;
    const float* oscMix;    // per output sample
    const float* filterMix; // per output sample
};

// Adds the voice into `out` (count samples): both oscillators mixed or the first alone, one filter
// stage or two, coefficients ramping by coefStep per oscillator step or steady. False when a
// one-shot ended on the way and no oscillator of the voice moves any more: the voice is killed.
bool renderMelodyVoiceLoop(const tMelodyVoiceRun& run, bool both, int stages, bool ramp, float* out,
                           int count);

// What the per-sample loop of one drum voice reads and moves; each ramp holds its value before the
// sub-block's first sample and the step that reaches its end value on the last.
struct tDrumVoiceRun {
    double coef[numFilterCoefs];
    double coefStep[numFilterCoefs];
    float gain, gainStep;
    float pan, panStep;
    float send[2], sendStep[2]; // chorus, reverb
    float* pair[2];             // left, right of the slot's pair
    float* sendBus[2][2];       // chorus, reverb; left, right
};

// Adds one drum voice into its pair (and the send buses with `sends`), read backwards with
// `reverse`, its filter sweeping by coefStep per sample with `sweep`. The voice is killed when its
// sample has been played through: silent from that sample on.
void renderDrumVoiceLoop(tPoly& v, tDrumVoiceRun& run, bool reverse, bool sends, bool sweep, int count);
