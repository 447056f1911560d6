#pragma once

// The step sequencer of one channel: the keys it captures instead of sounding them, where its
// pattern starts, and the steps it plays in time with the song position. These work on the
// channel's state alone; what a step needs of the voices comes through tSeqVoices, so the
// instrument and the tests each bring their own.

#include "instrument/chanState.h"
#include "instrument/sequencer/playClock.h"

#include <cstdint>

// Step codes beyond the note offsets.
inline constexpr int32_t seqCodeContinue = 49;    // "===": the lane's note goes on, maybe at a new level
inline constexpr int32_t seqCodeContinueEnd = 50; // "==|": the same, and it ends at the next step
inline constexpr int32_t seqCodeRelease = 51;     // 51 and 52 end the lane's note
inline constexpr int32_t seqCodeOff = 52;
inline constexpr int32_t seqMaxNoteOffset = 48;

// "Seq.Sync".
inline constexpr int32_t seqSyncBPM = 0;
inline constexpr int32_t seqSyncFirst = 1;
inline constexpr int32_t seqSyncRetrig = 2;

// Lane bases from this one on play the captured keys rather than a fixed note.
inline constexpr int32_t seqBaseFirstKey = 128;
inline constexpr int32_t seqRootOff = 128;

// Beats per step of the channel's rate, and its pattern length 1..64. The stored integer forms
// are limited here, where they index and divide.
double seqStepBeats(const tChanState& ch);
int32_t seqPatternLength(const tChanState& ch);

// The channel's part of the running test: on, sequencer on, keys captured, a step handled, and
// latched or keys held.
bool seqChanRunning(const tChanState& ch);

// A key played on a channel whose sequencer is on. The first key after every key was released
// starts a new chord; the sixth drops the oldest.
void seqCaptureKey(tChanState& ch, int key, int velocity);
// Where the pattern starts after a capture, by "Seq.Sync": the song position `ppq`, the host's
// transport and whether any sequencer was running before this key.
void seqSyncStart(tChanState& ch, double ppq, bool hostPlaying, bool running);
// A key released on the channel (latch off, the key already gone from the held keys). When the
// last captured key goes while other keys are still held, the newest of those takes its place and
// the answer is false; otherwise true: whether a pattern runs may have changed.
bool seqReleaseKey(tChanState& ch, int key);

// What playing a step needs of the voices.
class tSeqVoices {
public:
    // Starts `note` on the channel as the sequencer's (linear velocity curve); its serial.
    virtual int32_t noteOn(int chan, int note, int velocity, int transpose) = 0;
    // The key of the voice of this serial goes up.
    virtual void polyRelease(int chan, int32_t serial) = 0;
    // The record of the channel's voice of this serial, -1 when none.
    virtual int findPoly(int chan, int32_t serial) = 0;
    // The configured velocity curve.
    virtual int velocityCurve() = 0;
    // The channel played pattern step `rel`.
    virtual void stepPlayed(int chan, int rel) = 0;

protected:
    ~tSeqVoices() = default;
};

// One sub-block of `count` samples from `clock` on: the channel's steps whose time the end of the
// sub-block reaches.
void seqTick(tChanState& ch, int chan, const tPlayClock& clock, int count, tSeqVoices& voices);
