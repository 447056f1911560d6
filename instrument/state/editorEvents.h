#pragma once

// The editor events: numbers of the editor's parameter-change queue above the stored parameters
// (paramSpace.h) that carry a report of the engine, or of the editor itself, rather than a value.
// The engine sends them, the editor decodes them at its next idle call; both read the numbers
// from here. "+ ch" marks a range with one number per channel (0..15), "+ slot" one per drum slot.
// Payloads: a float in the low 32 bits unless said otherwise; "bytes" is b0 | b1 << 8 | b2 << 16.

#include "instrument/state/paramSpace.h"

// Every audio block: 1.0 on the beat, 0.67 or 0.0 between beats, 0.0 while stopped. It is also the
// tag of the panic button, which doubles as the tempo lamp.
inline constexpr int evBeatLamp = prm::editorFirst; // 28,641
// + ch, 1.0: show the channel's name again.
inline constexpr int evChanName = prm::chanList; // 28,902
// + ch, no payload: the channel received a MIDI message (its lamp lights).
inline constexpr int evChanLamp = prm::chanList + prm::numChans; // 28,918
// Payload a pointer to the configuration's skin name: the skin was changed.
inline constexpr int evSkin = 28967;
// Payload an integer percent above 0: the interface scale was chosen.
inline constexpr int evScale = 28968;
// + ch, every block: square root of the channel's level.
inline constexpr int evChanLevel = 28969;
// + 2 ch, every block, melody channels: the LFO output mapped from -1..1 to 0..1; + 2 ch + 1 the
// same after the LFO's depth.
inline constexpr int evChanLFO = 28985;
// + slot, bytes channel, on flag, action (0 play, 1 reset the lamps): a drum pad was played.
inline constexpr int evDrumPad = 29017;
// + note (notes 21..108), bytes channel, velocity (0 released), action: an on-screen key.
inline constexpr int evKey = 29063;
// Pitch bend of the channel being edited, 0..1 (14-bit bend / 16,384); also the tag of the
// editor's pitch wheel, whose end of edit centres the bend.
inline constexpr int evPitchWheel = 29082;
// Modulation controller of the channel being edited, 0..1 (controller / 127).
inline constexpr int evModWheel = 29083;
// Bytes channel, 0, 1: every key of the channel is released (the first key's number, action 1).
inline constexpr int evKeysReset = evKey + 21; // 29,084
// + 0..3, every block: square root of the peak of main left, main right, sub left, sub right.
inline constexpr int evMasterLevel = 29172;
// + 0 main, + 1 sub, every block: 1.0 while the output pair clipped.
inline constexpr int evMasterClip = 29176;
// Bytes patch index, category index, channel: a patch was loaded into the channel.
inline constexpr int evPatchLoaded = 29178;
// Integer category index + 1, or 0: show the program name again.
inline constexpr int evProgramName = 29179;
// -1.0: the tuning scale changed; the setup page reads the configuration again.
inline constexpr int evTuningChanged = 29185;
// No payload, sent by the editor itself: show the tempo and the tempo switch again.
inline constexpr int evBPM = 29187;
inline constexpr int evBPMSync = 29188;
// Integer sub-voices << 16 | voices: the number of voices sounding.
inline constexpr int evVoiceCount = 29189;
// 1.0 / 0.0: a bulk update of many values begins / ends; -1.0: clear the parameter read-out.
inline constexpr int evBulkUpdate = 29191;
// + ch, the sequencer's play position: pattern step / 63.
inline constexpr int evSeqStep = 29192;
// -1.0: the controller assignments changed (MIDI learn completed, a program loaded).
inline constexpr int evAssignMap = 29208;

static_assert(evChanLamp == 28918 && evSkin > prm::editorLast);
