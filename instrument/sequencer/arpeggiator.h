#pragma once

// The arpeggiator of one melody channel: the keys it captures instead of sounding them, the
// pattern it builds from them over its octave range, and the steps it plays in time with the song
// position. Like the sequencer it works on the channel's state alone; what a step needs of the
// voices comes through tArpVoices.

#include "instrument/chanState.h"
#include "instrument/sequencer/playClock.h"

#include <cstdint>

// "Arp.Pattern".
inline constexpr int32_t arpPatternUp = 0;
inline constexpr int32_t arpPatternDown = 1;
inline constexpr int32_t arpPatternUpDown = 2;
inline constexpr int32_t arpPatternUpDown2 = 3;
inline constexpr int32_t arpPatternDownUp = 4;
inline constexpr int32_t arpPatternDownUp2 = 5;
inline constexpr int32_t arpPatternAsPlayed = 6;
inline constexpr int32_t arpPatternRandom = 7;

// Steps of the pattern that `keyCount` keys over `octaves` octaves give: one per note, and a
// turning pattern also walks back down (or up).
int32_t arpPatternLength(int32_t keyCount, int32_t octaves, int32_t pattern);
// Beats per step of the channel's rate.
double arpStepBeats(const tMelodyChan& m);

// The channel's part of the running test: an on melody channel with its arpeggiator on, keys
// captured, a step handled, and latched or keys held.
bool arpChanRunning(const tChanState& ch);

// A key played on a melody channel whose arpeggiator is on. The first key after every key was
// released starts a new chord; the 129th drops the oldest.
void arpCaptureKey(tChanState& ch, int key, int velocity);
// Where the pattern starts after a capture, by "Arp.KeySync".
void arpSyncStart(tMelodyChan& m, double ppq, bool hostPlaying, bool running);
// A key released (latch off): the pattern loses it and carries on from the song position.
void arpReleaseKey(tMelodyChan& m, int key, double ppq);

// Builds the notes of every octave and the pattern's order of them.
void arpBuild(tMelodyChan& m);

// What playing a step needs of the voices.
class tArpVoices {
public:
    // Starts `note` on the channel as the arpeggiator's (configured velocity curve).
    virtual void noteOn(int chan, int note, int velocity) = 0;
    // 0 or more: the engine's random source, for the "Random" pattern.
    virtual int32_t random() = 0;
    // A pattern is running on the channel.
    virtual void stepPlayed(int chan) = 0;

protected:
    ~tArpVoices() = default;
};

// True when arpTick has anything to do on the channel: its sequencer off and its arpeggiator on. In
// line, so that the callers of every sub-block leave at once on the usual channel, which has none.
inline bool arpTicks(const tChanState& ch) {
    return !ch.seqOn && sharedFlag(ch.melody.arpActive);
}

// One sub-block of `count` samples from `clock` on: the gate of the sounding note, and the steps
// whose time the end of the sub-block reaches. Nothing unless arpTicks.
void arpTick(tChanState& ch, int chan, const tPlayClock& clock, int count, tArpVoices& voices);
