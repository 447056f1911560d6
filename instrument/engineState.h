#pragma once

// The engine state: every parameter converted to the form the engine uses, and all running
// state. The instance keeps it twice: the live copy that every update writes and that holds the
// running state and the effects, and the current copy of smoothed values that the renderers read.
// The current copy's effect slots stay null, and the two are never copied over each other whole
// (the slews copy single fields), so each effect has exactly one owner.

#include "effects/effectSlots.h"
#include "instrument/chanState.h"

#include <cstdint>
#include <type_traits>

struct tEngineState {
    float masterVolume;
    float masterTune;         // 0.5: no detune
    int32_t masterTranspose;  // -48..48
    int32_t masterVoiceLimit; // 1..prm::maxMasterVoices
    bool masterIFXOn;         // insert effects run only while on
    bool priorityMode;        // every MIDI channel's messages go to the channel being edited
    int32_t editorPage;       // 0..4; stored for the editor, changes no sound
    tSFX sfx[2];              // chorus, reverb
    tChanState chan[numChannels];
};

// Resetting writes zero bytes over the records, which must therefore hold nothing that needs
// construction.
static_assert(std::is_trivially_copyable_v<tEngineState>);

// The start-up state of both copies: everything zero, except that every channel of the live copy
// has a pitch-bend range of 2 and both oscillators following the key. Both copies must hold no
// effects yet: the pointers are cleared, not deleted.
void resetEngineStates(tEngineState& live, tEngineState& current);

// Sets every smoothed value of the current copy to its live value at once: the master volume, each
// channel's volume, pan and sends, and the fields of its mode (those the renderers smooth among
// them; the others are never read from the current copy). For an instance that has not sounded
// since, where a jump cannot click: otherwise a note in the first block would start while its
// volumes and envelope times still rose from zero, and keep for its whole length what its envelope
// did meanwhile.
void settleSmoothedState(const tEngineState& live, tEngineState& current);

// The sizes other parts of the system count on: the voice order covers every voice of every
// channel, the arpeggiator's order has room for the longest turning pattern.
static_assert(std::extent_v<decltype(tEngineState::chan)> == 16);
static_assert(std::extent_v<decltype(tChanState::poly)> == 128);
static_assert(std::extent_v<decltype(tChanState::heldKeys)> == 128);
static_assert(std::extent_v<decltype(tChanState::lane)> == 5);
static_assert(std::extent_v<decltype(tSeqLane::step)> == 64);
static_assert(std::extent_v<decltype(tDrumChan::slot)> == 65);
static_assert(std::extent_v<decltype(tMelodyChan::arpKeys)> == 128);
static_assert(std::extent_v<decltype(tMelodyChan::arpNotes)> == 768);
static_assert(std::extent_v<decltype(tMelodyChan::arpOrder)> == 1536);
static_assert(voiceOrderSize == 16 * 128);
