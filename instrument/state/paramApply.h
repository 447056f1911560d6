#pragma once

// Applying a stored parameter value to the live engine state: the field its index writes and the
// side effects the change needs (notes stopped, a channel silenced, an effect reset or replaced, a
// wave looked up, a range put in order). The instrument calls it from setParam under its lock,
// after the value has passed the value gate and been stored in the program.

#include "instrument/engineState.h"

struct tProgram;
class tParamEnv;

// What applying a value needs of the instrument besides its live engine state.
class tParamApplyEnv {
public:
    // True while any voice of the instance sounds (the voice order is not empty).
    virtual bool anyVoiceSounding() const = 0;
    // Fades out every voice of the channel (-1: all channels) and clears its players' running state.
    virtual void allNotesOff(int chan, float meter) = 0;
    // Drops every voice of the channel at once.
    virtual void allSoundOff(int chan, bool keepInserts) = 0;
    // Lifts the sustain and sostenuto pedals of every channel.
    virtual void releasePedals() = 0;
    // Applies the program's stored values of the channel's mode fields under the channel's mode
    // as a bulk update does (no side effects; the editor already holds the values), then puts a
    // reversed key or velocity range in order: the live fields become what a reload gives.
    virtual void applyModeValues(int chan) = 0;
    // Points oscillator `index` of a melody channel, or drum slot `index` of a drum channel, at the
    // wavetable of the flat wave number; false when the number is not 0 and names no wavetable,
    // which leaves the target without a wave.
    virtual bool setOscWavetable(int chan, int index, int number) = 0;
    // Put a reversed key or velocity range back in order, through setParam.
    virtual void checkChanRange(int chan, tMelodyChan* fields) = 0;
    virtual void checkChanRange(int chan, tDrumChan* fields) = 0;
    // The instance's sample rate, which a new insert effect takes at once.
    virtual float sampleRate() const = 0;

protected:
    ~tParamApplyEnv() = default;
};

// The value that gets stored for index 0..28,640: a value that is not finite takes the parameter's
// value in `defaults`, any other is clamped to 0..1. Every value from outside passes here once.
float gateParamValue(const tProgram& defaults, int index, float value);

// Writes `value` (already gated) of parameter `index` (0..28,640) into `live`, converted through
// `forms`, and performs the side effects of the change. While `bulk` is set (a program, a patch or
// a re-send being applied) the side effects that only keep playing notes consistent are skipped,
// except for unlinking a playing layer, whose notes could otherwise never be released.
void applyParam(tEngineState& live, const tParamEnv& forms, tParamApplyEnv& instrument, bool bulk, int index,
                float value);

// The layer around channel `chan`: the channels before it while the channel at first is linked to
// its predecessor, and the channels after it that are linked. Either pointer may be null.
void linkedChans(const tEngineState& live, int chan, int* first, int* last);

// Writes the live global values back into `program` as normalised values: 0..6 always, the send
// slots' switches and parameters (7..16) with `withSFX`.
void preserveGlobalValues(const tEngineState& live, tProgram& program, bool withSFX);
