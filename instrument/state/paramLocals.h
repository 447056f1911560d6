#pragma once

// The parameters by name: global indices and the local indices of a channel block (paramSpace.h),
// to be placed with prm::chanIndex(channel, local). The numbers are the layout of the program
// record, the host chunk and every file that stores values, so they never change. "+ k" marks a
// run of one value per insert, send or oscillator.

#include "instrument/state/paramSpace.h"

namespace prm {

// ---- Global parameters ----------------------------------------------------------------------
inline constexpr int masterVolume = 0;
inline constexpr int masterTune = 1;
inline constexpr int masterTranspose = 2;
inline constexpr int masterVoiceLimit = 3;
// "Master.Voice Limit" allows 1..maxMasterVoices voices and stores n voices as
// (n - 1) / (maxMasterVoices - 1).
inline constexpr int maxMasterVoices = 1024;
inline constexpr int masterIFXOn = 4;
inline constexpr int priorityMode = 5;
inline constexpr int editorPage = 6; // the editor's page; no name, no text
inline constexpr int sfxOn = 7;      // + send: 0 chorus, 1 reverb
inline constexpr int sfxParam = 9;   // + 4 x send + parameter 0..3
inline constexpr int sfxParams = 4;
inline constexpr int sfxParamIndex(int send, int param) {
    return sfxParam + sfxParams * send + param;
}

// ---- Channel common (locals 17..36) ---------------------------------------------------------
inline constexpr int chanMode = 17;
inline constexpr int chanOn = 18;
inline constexpr int chanLink = 19;
inline constexpr int chanVolume = 20;
inline constexpr int chanPan = 21;
inline constexpr int chanVoiceLimit = 22;
inline constexpr int chanTranspose = 23;
inline constexpr int chanOutputBus = 24;
inline constexpr int chanSendChorus = 25;
inline constexpr int chanSendReverb = 26;
inline constexpr int ifxOn = 27;    // + insert 0, 1
inline constexpr int ifxType = 29;  // + insert 0, 1
inline constexpr int ifxParam = 31; // + 3 x insert + parameter 0..2
inline constexpr int ifxParams = 3;
inline constexpr int ifxParamLocal(int insert, int param) {
    return ifxParam + ifxParams * insert + param;
}

// ---- Sequencer settings (locals 37..47) -----------------------------------------------------
inline constexpr int seqOn = 37;
inline constexpr int seqNoteOrder = 38;
inline constexpr int seqRate = 39;
inline constexpr int seqTriplet = 40;
inline constexpr int seqSwing = 41;
inline constexpr int seqLength = 42;
inline constexpr int seqPart = 43;
inline constexpr int seqSync = 44;
inline constexpr int seqLatch = 45;
inline constexpr int seqRootPitch = 46;
inline constexpr int seqVelAmount = 47;

// ---- Sequencer lanes (locals 48..697) -------------------------------------------------------
inline constexpr int laneStepCode(int lane, int step) {
    return laneFirst + laneSize * lane + 2 * step;
}
inline constexpr int laneStepVolume(int lane, int step) {
    return laneStepCode(lane, step) + 1;
}
inline constexpr int laneOn(int lane) {
    return laneFirst + laneSize * lane + 2 * laneSteps;
}
inline constexpr int laneBase(int lane) {
    return laneOn(lane) + 1;
}

// ---- Melody channel (locals 698..743) -------------------------------------------------------
inline constexpr int keyLow = 698;
inline constexpr int keyHigh = 699;
inline constexpr int velLow = 700;
inline constexpr int velHigh = 701;
inline constexpr int glideTime = 702;
inline constexpr int glideAuto = 703;
inline constexpr int bendRange = 704;
inline constexpr int lfoWave = 705;
inline constexpr int lfoRate = 706;
inline constexpr int lfoKeySync = 707;
inline constexpr int lfoBPMSync = 708;
inline constexpr int lfoLevel = 709;
inline constexpr int lfoDelayTime = 710;
inline constexpr int lfoAttackTime = 711;
inline constexpr int oscWave = 712;     // + oscillator 0, 1
inline constexpr int oscSemitone = 714; // + oscillator 0, 1
inline constexpr int oscFinetone = 716; // + oscillator 0, 1
inline constexpr int oscMix = 718;
inline constexpr int oscLFOAmount = 719;
inline constexpr int filterSlope = 720;
inline constexpr int filterCutoff = 721;
inline constexpr int filterResonance = 722;
inline constexpr int filterMix = 723;
inline constexpr int filterEnvAttack = 724;
inline constexpr int filterEnvDecay = 725;
inline constexpr int filterEnvSustain = 726;
inline constexpr int filterEnvRelease = 727;
inline constexpr int filterEnvAmount = 728;
inline constexpr int filterEnvVelAmount = 729;
inline constexpr int filterLFOAmount = 730;
inline constexpr int filterKbdTracking = 731;
inline constexpr int ampEnvAttack = 732;
inline constexpr int ampEnvDecay = 733;
inline constexpr int ampEnvSustain = 734;
inline constexpr int ampEnvRelease = 735;
inline constexpr int ampEnvVelAmount = 736;
inline constexpr int arpActive = 737;
inline constexpr int arpKeySync = 738;
inline constexpr int arpGateTime = 739;
inline constexpr int arpLatch = 740;
inline constexpr int arpPatternIndex = 741;
inline constexpr int arpRate = 742;
inline constexpr int arpOctave = 743;

// ---- Drum channel: the fields of slot 0 (locals 698..714), then the common values -------------
inline constexpr int drumWave = 698;
inline constexpr int drumReverse = 699;
inline constexpr int drumSemitone = 700;
inline constexpr int drumFinetone = 701;
inline constexpr int drumCutoff = 702;
inline constexpr int drumResonance = 703;
inline constexpr int drumFilterVelAmount = 704;
inline constexpr int drumVolume = 705;
inline constexpr int drumPan = 706;
inline constexpr int drumAttack = 707;
inline constexpr int drumRelease = 708;
inline constexpr int drumHold = 709;
inline constexpr int drumAmpVelAmount = 710;
inline constexpr int drumMuteGroup = 711;
inline constexpr int drumToIFX = 712;
inline constexpr int drumSendChorus = 713;
inline constexpr int drumSendReverb = 714;
// A field of drum slot `slot`.
inline constexpr int drumSlotLocal(int slot, int field) {
    return field + drumSlotSize * slot;
}
inline constexpr int drumKeyLow = 1803;
inline constexpr int drumKeyHigh = 1804;
inline constexpr int drumMIDISelect = 1805;

} // namespace prm

static_assert(prm::ifxParam + 2 * prm::ifxParams == prm::seqFirst && prm::seqVelAmount + 1 == prm::laneFirst);
static_assert(prm::laneBase(prm::numLanes - 1) == prm::laneLast && prm::arpOctave == prm::melodyLast);
static_assert(prm::drumSendReverb + 1 == prm::modeFirst + prm::drumSlotSize &&
              prm::drumKeyLow == prm::drumCommonFirst);
static_assert(prm::sfxParam + 2 * prm::sfxParams == prm::numGlobal);
