#pragma once

// One channel block of the engine state.

#include "effects/effectSlots.h"
#include "instrument/drumChan.h"
#include "instrument/melodyChan.h"
#include "instrument/sequencer/seqLane.h"
#include "instrument/voices/poly.h"

#include <cstdint>
#include <cstring>

inline constexpr int maxHeldKeys = 128;

// After a change of mode, until the new mode's values are applied, a flag of the storage the two
// modes share holds whatever byte the other mode left there: read it as a byte, never as a bool.
inline bool sharedFlag(const bool& flag) {
    uint8_t byte;
    std::memcpy(&byte, &flag, sizeof byte);
    return byte != 0;
}

// What a channel plays, the value of tChanState::mode: melody voices or a drum kit. Programs and
// patches store it as a number, and other numbers stand for no mode.
enum tChanMode : int32_t { chanModeMelody = 0, chanModeDrum = 1 };

struct tChanState {
    struct tSeqKey {
        int16_t key;
        int16_t velocity;
    };

    int32_t mode; // a tChanMode
    bool on;
    bool link; // joined to the channel before it, forming a layer
    float volume;
    float pan;
    int32_t voiceLimit; // 0 mono legato, 1 mono retrigger, 2..64 voices
    int32_t transpose;  // -48..48
    int32_t outputBus;  // 0 main pair with sends, otherwise the sub pair without sends
    float sendChorus;
    float sendReverb;
    tIFX ifx[2];
    // A channel keeps the fields of one mode at a time; switching the mode reinterprets them.
    union {
        tMelodyChan melody;
        tDrumChan drum;
    };
    float lfoOut[2]; // the LFO value -1..1 and the value after its depth
    float lfoRandomValue;
    int32_t lfoRandomPhase;
    bool seqOn;
    int32_t seqNoteOrder; // 0..2
    int32_t seqRate;      // 0..7
    bool seqTriplet;
    float seqSwing;
    int32_t seqLength; // 1..64 steps
    int32_t seqPart;   // 0..3, the 16-step page being edited
    int32_t seqSync;   // 0..2
    bool seqLatch;
    int32_t seqRootPitch; // 0..127, 128 off
    float seqVelAmount;
    tSeqLane lane[numSeqLanes];
    // Sequencer running state.
    int32_t seqKeyCount;             // 0..5
    tSeqKey seqKeys[maxSeqKeys];     // captured keys, oldest first
    int32_t seqKeyOrder[maxSeqKeys]; // indexes into seqKeys in the order of seqNoteOrder
    int32_t seqKeysSorted;           // 1 once seqKeyOrder is up to date
    int32_t seqLastKey;
    int32_t seqLastVelocity;
    int32_t seqPlayStep;           // step of the song position, -1 idle
    int32_t seqStep;               // step last handled, -1: the current step is due
    int32_t seqStartStep;          // step that counts as pattern step 0
    double seqPhase;               // position within the current step
    tPoly poly[maxChanVoices];     // in start order
    int32_t allocIndex;            // the voice being set up, and the steal position
    int32_t voiceCount;            // 0..128
    int32_t subVoiceTotal;         // sum over the voices of subVoices - 1
    int32_t heldKeys[maxHeldKeys]; // keys held down, oldest first
    int32_t heldKeyCount;
};
