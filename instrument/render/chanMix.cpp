/*
 * Computes a channel's MIDI volume, expression and pan at the two edges of a sub-block, and runs
 * one insert effect in place.
 */
#include "instrument/render/chanMix.h"

#include "effects/CIFX.h"
#include "instrument/files/config.h"

tMidiMix midiMix(const tChanMIDI& midi, const tConfig& config, float step) {
    // The step is a fraction of the whole 0..127 range: a step of 0.01 moves a value by at most
    // 1.27 per sub-block.
    const float midiStep = 127.0f * step;
    // Only bit 0 of each receive setting is tested.
    const auto pair = [midiStep](bool received, const float(&value)[2], float neutral, float(&out)[2]) {
        out[0] = received ? value[0] : neutral;
        out[1] = received ? moveToward(value[0], value[1], midiStep) : neutral;
    };
    tMidiMix mix{};
    pair(config.rxVolume & 1, midi.midiVolume, 100.0f, mix.volume);
    pair(config.rxExpression & 1, midi.midiExpression, 127.0f, mix.expression);
    pair(config.rxPan & 1, midi.midiPan, 64.0f, mix.pan);
    return mix;
}

void runInsertEffect(tIFX& slot, float* left, float* right, int count, float sampleRate, double bpm,
                     double ppq) {
    slot.effect->setSampleRate(sampleRate);
    slot.effect->setBPM(bpm);
    slot.effect->setPPQ(ppq);
    slot.effect->setParamValue(slot.param);
    slot.effect->process(left, right, count);
}
