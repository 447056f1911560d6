#pragma once

// MIDI controller state of one channel, as the interpreter leaves it for the renderers.

#include <cstdint>

// Channel 10 (9 counted from 0): General MIDI's drum channel. A full reset makes it the rhythm part
// with a drum kit, and the default program sets it to drum mode.
inline constexpr int rhythmChan = 9;

// The 14-bit pitch-bend value: 0..16,383, 8,192 leaving the pitch alone.
inline constexpr int32_t pitchBendCentre = 8192;
inline constexpr int32_t maxPitchBend = 16383;

struct tChanMIDI {
    uint8_t rhythmPart; // program changes select drum kits
    int32_t bankMSB;    // last CC 0
    int32_t bankLSB;    // last CC 32
    int32_t pitchBend;  // 0..maxPitchBend
    int32_t modulation; // CC 1; kept for the editor, not read by the sound engine
    // [0] current, [1] target, 0..127. Messages write the target; the block loop slews the
    // current value toward it so that volume changes do not click.
    float midiVolume[2];
    float midiPan[2];
    float midiExpression[2];
    int32_t sostenuto; // last CC 66
    int32_t sustain;   // 1 when the last CC 64 was above 63
    int32_t nrpn;      // (MSB << 8) + LSB, 0x7F7F none
    int32_t rpn;       // (MSB << 8) + LSB, 0x7F7F none
    int32_t dataEntry; // last data-entry MSB
    uint8_t polyMode;  // controllers act on the addressed channel only
};
