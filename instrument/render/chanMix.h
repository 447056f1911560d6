#pragma once

// What the two renderers share at the end of a channel's sub-block: the channel's MIDI volume,
// expression and pan at the start and the end of the sub-block, the channel gain, and one insert
// effect's run over a stereo pair.

#include "effects/effectSlots.h"
#include "instrument/midi/chanMIDI.h"
#include "instrument/render/slew.h"

struct tConfig;

// The channel's MIDI values at the start ([0]) and the end ([1]) of a sub-block, on the 0..127
// scale: the smoothed value, and the same moved toward the latest message by at most 127 x `step`.
// A value whose reception the configuration switches off stays at its neutral value (volume 100,
// expression 127, pan 64).
struct tMidiMix {
    float volume[2];
    float expression[2];
    float pan[2];
};
tMidiMix midiMix(const tChanMIDI& midi, const tConfig& config, float step);

// The channel gain: 2 x volume^2, scaled by the MIDI volume (100 is unity) and expression.
inline float chanGain(float expression, float midiVolume, float volume) {
    return expression / 127.0f * (midiVolume / 100.0f) * 2.0f * volume * volume;
}

// Runs the slot's insert over a stereo pair, in place, after handing it the output rate, the tempo,
// the song position and the slot's values. Only for a slot that is on and has an effect.
void runInsertEffect(tIFX& slot, float* left, float* right, int count, float sampleRate, double bpm,
                     double ppq);

// runInsertEffect for a slot that is on; a slot that is off or has no effect leaves the pair as it
// is. In line, so that a slot that is off, as most are, costs its test alone.
inline void runInsert(tIFX& slot, float* left, float* right, int count, float sampleRate, double bpm,
                      double ppq) {
    if (slot.on && slot.effect) runInsertEffect(slot, left, right, count, sampleRate, bpm, ppq);
}
