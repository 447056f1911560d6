#pragma once

// The editor events: numbers of the editor's parameter-change queue above the stored parameters
// (paramSpace.h) that carry a report of the engine, or of the editor itself, rather than a value,
// and the tags of the editor's controls that share that number space. The engine sends the
// reports, the editor decodes them at its next idle call; both read the numbers from here, and no
// number is defined anywhere else. A number that is both a report and the tag of the control that
// shows it has one name, the report's (ev...); a number that only tags a control is tag....
// "+ ch" marks a range with one number per channel (0..15), "+ slot" one per drum slot.
// Payloads: a float in the low 32 bits unless said otherwise; "bytes" is b0 | b1 << 8 | b2 << 16.

#include "instrument/state/paramSpace.h"

// ---- Numbers of the editor control groups that the engine reports with ---------------------------

// Every audio block: 1.0 on the beat, 0.67 or 0.0 between beats, 0.0 while stopped. It is also the
// tag of the panic button, which doubles as the tempo lamp.
inline constexpr int evBeatLamp = prm::editorFirst; // 28,641
// The transparent area under every panel of the editor (a right click on free space).
inline constexpr int tagRootArea = prm::editorFirst + 4; // 28,645
// + ch, 1.0: show the channel's name again.
inline constexpr int evChanName = prm::chanList; // 28,902
// + ch, no payload: the channel received a MIDI message (its lamp lights).
inline constexpr int evChanLamp = prm::chanList + prm::numChans; // 28,918

// ---- Editor events, 28,966 and above -------------------------------------------------------------

// The first event number; nothing sends it and it changes nothing.
inline constexpr int evNone = prm::editorLast + 1; // 28,966
// The skin was changed. The payload points at the name in the shared configuration record, where
// another instance may be writing: it is never read through. The editor takes the name from a
// copy of the record (Ondrix::getConfigValue) when it applies the entry.
inline constexpr int evSkin = 28967;
// Payload an integer percent above 0: the interface scale was chosen.
inline constexpr int evScale = 28968;
// + ch, every block: square root of the channel's level.
inline constexpr int evChanLevel = 28969;
// + 2 ch, every block, melody channels: the LFO output mapped from -1..1 to 0..1; + 2 ch + 1 the
// same after the LFO's depth.
inline constexpr int evChanLFO = 28985;
// + slot, bytes channel, on flag, action (0 play, 1 reset the lamps): a drum pad was played. Also
// the tags of the drum pads.
inline constexpr int evDrumPad = 29017;
inline constexpr int numDrumPads = prm::numDrumSlots;
// Pitch bend of the channel being edited, 0..1 (14-bit bend / 16,384); also the tag of the
// editor's pitch wheel, whose end of edit centres the bend.
inline constexpr int evPitchWheel = 29082;
// Modulation controller of the channel being edited, 0..1 (controller / 127); also the tag of the
// modulation wheel.
inline constexpr int evModWheel = 29083;
// + note (notes 21..108), bytes channel, velocity (0 released), action (1: release every key of
// the channel): an on-screen key. Also the tags of the on-screen keys.
inline constexpr int evKey = 29063;
inline constexpr int firstKeyNote = 21;
inline constexpr int lastKeyNote = 108;
// Bytes channel, 0, 1: every key of the channel is released (the first key's number, action 1).
inline constexpr int evKeysReset = evKey + firstKeyNote; // 29,084
// + 0..3, every block: square root of the peak of main left, main right, sub left, sub right. Also
// the tags of the output meters.
inline constexpr int evMasterLevel = 29172;
// + 0 main, + 1 sub, every block: 1.0 while the output pair clipped. Also the tags of the clip
// lamps.
inline constexpr int evMasterClip = 29176;
// Bytes patch index, category index, channel: a patch was loaded into the channel.
inline constexpr int evPatchLoaded = 29178;
// Integer category index + 1, or 0: show the program name again. Also the tag of the program-name
// field.
inline constexpr int evProgramName = 29179;
// The keyboard strip's category line.
inline constexpr int tagCategoryLine = 29180;
// + page (0 mixer .. 4 setup): the page buttons; a click selects the editor page.
inline constexpr int tagPageButtons = 29181;
inline constexpr int numPageButtons = 5;
// -1.0: the tuning scale changed; the setup page reads the configuration again. Also the tag of
// the last page button (the setup page).
inline constexpr int evTuningChanged = 29185;
// The keyboard strip's save button.
inline constexpr int tagSavePatch = 29186;
// No payload, sent by the editor itself: show the tempo and the tempo switch again. Also the tags
// of the tempo field and the tempo-sync button.
inline constexpr int evBPM = 29187;
inline constexpr int evBPMSync = 29188;
// Integer sub-voices << 16 | voices: the number of voices sounding. Also the tag of the voice
// counters, whose click clears the peak.
inline constexpr int evVoiceCount = 29189;
// The GM-reset button.
inline constexpr int tagGMReset = 29190;
// 1.0 / 0.0: a bulk update of many values begins / ends; -1.0: clear the parameter read-out. Also
// the tag of the read-out's value field.
inline constexpr int evBulkUpdate = 29191;
// + ch, the sequencer's play position: pattern step / 63.
inline constexpr int evSeqStep = 29192;
// -1.0: the controller assignments changed (MIDI learn completed, a program loaded).
inline constexpr int evAssignMap = 29208;

// ---- Tags of the setup page's controls and the buttons beside the browser ------------------------
// Each sets one field of the configuration (config.h) or runs one action.

inline constexpr int tagLoadDefaultConfig = 29209;
// + curve (0..6): velocityCurve.
inline constexpr int tagVelocityCurves = 29210;
inline constexpr int numVelocityCurves = 7;
inline constexpr int tagDrumMasterTranspose = 29217;
inline constexpr int tagDrumMasterTune = 29218;
inline constexpr int tagKeepTempo = 29219;
// No control carries it: the field has none.
inline constexpr int tagKeepBendRange = 29220;
inline constexpr int tagMixDown = 29221;
inline constexpr int tagRamsSwitch = 29222;
// The browser's automatic-loading switch.
inline constexpr int tagAutoLoadPatch = 29223;
// The sequencer page's part-follow switch.
inline constexpr int tagSeqPartFollow = 29224;
inline constexpr int tagComputerKeyboard = 29225;
// + 0..1: paramHover.
inline constexpr int tagParamHover = 29226;
// + 0..1: showAssignMap.
inline constexpr int tagShowAssignMap = 29228;
// + k: the MIDI receive switches rxProgramChange, rxSpare, rxVolume, rxPan, rxExpression,
// rxSustain, rxSostenuto, rxNRPN, rxRPN, rxOmni.
inline constexpr int tagMIDIReceive = 29230;
inline constexpr int numMIDIReceive = 10;
// The controller-assignment buttons: factory set, clear, report.
inline constexpr int tagAssignFactory = 29240;
inline constexpr int tagAssignClear = 29241;
inline constexpr int tagAssignReport = 29242;
inline constexpr int tagSubVoices = 29243;
// The labels that open the skin, interface-scale and tuning-scale menus.
inline constexpr int tagSkinMenu = 29244;
inline constexpr int tagScaleMenu = 29245;
inline constexpr int tagTuningScaleMenu = 29246;
// + pitch class (0 C .. 11 B): the cent fields of the tuning scale.
inline constexpr int tagTuningCents = 29247;
inline constexpr int numTuningCents = 12;
// 29,259 .. 29,263 and 29,265 carry no control.
inline constexpr int tagVersionLine = 29264;
inline constexpr int tagManual = 29266;
// Opens the user data folder.
inline constexpr int tagUserFolder = 29267;
inline constexpr int editorEventLast = tagUserFolder;

// The ranges follow each other without overlap, as the tables of the editor lay them out.
static_assert(evChanLamp == 28918 && evNone == 28966);
static_assert(evChanLevel == evScale + 1 && evChanLFO == evChanLevel + prm::numChans);
static_assert(evDrumPad == evChanLFO + 2 * prm::numChans);
static_assert(evPitchWheel == evDrumPad + numDrumPads && evModWheel == evPitchWheel + 1);
static_assert(evKeysReset == evModWheel + 1 && evKey + lastKeyNote + 1 == evMasterLevel);
static_assert(evMasterClip == evMasterLevel + 4 && evPatchLoaded == evMasterClip + 2);
static_assert(tagPageButtons == tagCategoryLine + 1 &&
              tagPageButtons + numPageButtons - 1 == evTuningChanged);
static_assert(evSeqStep == evBulkUpdate + 1 && evAssignMap == evSeqStep + prm::numChans);
static_assert(tagVelocityCurves + numVelocityCurves == tagDrumMasterTranspose);
static_assert(tagMIDIReceive == tagShowAssignMap + 2 && tagMIDIReceive + numMIDIReceive == tagAssignFactory);
static_assert(tagTuningCents == tagTuningScaleMenu + 1 && tagTuningCents + numTuningCents == 29259);
static_assert(editorEventLast == 29267);
