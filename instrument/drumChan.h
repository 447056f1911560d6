#pragma once

// Parameter fields of a channel in drum mode: the key range and one slot per drum note.

#include "instrument/state/paramSpace.h"
#include "instrument/wavetableID.h"

#include <cstdint>

// One slot per stored block of drum values: notes 24 to 88.
inline constexpr int numDrumSlots = prm::numDrumSlots;
inline constexpr int firstDrumNote = prm::firstDrumNote;

struct tDrumSlot {
    tWavetableID wave;
    int32_t semitone; // -48..48
    float finetone;
    bool reverse;
    float cutoff;
    float resonance;
    float filterVelAmount;
    float volume;
    float pan;
    bool hold;
    float attack;
    float release;
    float ampVelAmount;
    int32_t muteGroup; // 0 none, 1..2
    int32_t toIFX;     // 0 no insert, 1 insert 1, 2 insert 2
    float sendChorus;
    float sendReverb;
};

struct tDrumChan {
    int32_t keyLow;
    int32_t keyHigh;
    bool midiSelect;
    tDrumSlot slot[numDrumSlots];
};
