#include "instrument/sequencer/sequencer.h"

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int numRates = static_cast<int>(std::size(seqRateTime));
constexpr int numVelocityCurves = 7; // rows of curveVelocity
constexpr int maxVelocity = 127;

// "Seq.Note Order".
constexpr int32_t orderUp = 1;
constexpr int32_t orderDown = 2;

// Mono legato and mono retrigger: one voice, which noteOn itself moves or replaces.
constexpr int32_t voiceLimitLegato = 0;
constexpr int32_t voiceLimitMono = 1;

void sortKeys(tChanState& ch) {
    ch.seqKeysSorted = 1;
    const int count = std::clamp(ch.seqKeyCount, 0, maxSeqKeys);
    for (int i = 0; i < count; ++i)
        ch.seqKeyOrder[i] = i;
    if (ch.seqNoteOrder != orderUp && ch.seqNoteOrder != orderDown) return;
    const bool up = ch.seqNoteOrder == orderUp;
    // Five keys at most; equal keys keep the order they were played in.
    for (int i = 1; i < count; ++i) {
        const int32_t moving = ch.seqKeyOrder[i];
        const int key = ch.seqKeys[moving].key;
        int j = i;
        for (; j > 0; --j) {
            const int other = ch.seqKeys[ch.seqKeyOrder[j - 1]].key;
            if (up ? other <= key : other >= key) break;
            ch.seqKeyOrder[j] = ch.seqKeyOrder[j - 1];
        }
        ch.seqKeyOrder[j] = moving;
    }
}

void releaseLane(tSeqLane& lane, int chan, tSeqVoices& voices) {
    lane.lastNote = -1;
    if (lane.laneSerial >= 0) voices.polyRelease(chan, lane.laneSerial);
    lane.laneSerial = -1;
}

float stepVolume(const tSeqStep& step) {
    return std::clamp(step.volume, 0.0f, 1.0f);
}

int stepVelocity(const tSeqStep& step, float velocity) {
    const auto v = static_cast<int>(std::sqrt(stepVolume(step)) * velocity + 0.5f);
    return std::clamp(v, 0, maxVelocity);
}

// "===": the lane's sounding note glides to the level of this step.
void relevelLane(tChanState& ch, const tSeqLane& lane, const tSeqStep& step, int chan, tSeqVoices& voices) {
    if (lane.laneSerial < 0) return;
    const int index = voices.findPoly(chan, lane.laneSerial);
    if (index < 0 || index >= std::min(ch.voiceCount, maxChanVoices)) return;
    tPoly& voice = ch.poly[index];
    const int curve = std::clamp(voices.velocityCurve(), 0, numVelocityCurves - 1);
    voice.targetVelGain = curveVelocity[curve][stepVelocity(step, lane.laneVelocity)] / 127.0f;
    voice.velGlideSpan = std::fabs(voice.targetVelGain - voice.velGain);
    if (voice.pitchGlideSpan + voice.velGlideSpan > 0.0f) voice.flags |= tPoly::gliding;
}

void playLaneNote(tChanState& ch, tSeqLane& lane, const tSeqStep& step, int chan, tSeqVoices& voices) {
    const int base = std::clamp(lane.base, 0, seqBaseFirstKey + maxSeqKeys - 1);
    int note;
    float velocity;
    int transpose = 0;
    if (base < seqBaseFirstKey) {
        note = base + step.code;
        velocity = (ch.seqLastVelocity - 127) * ch.seqVelAmount + 127.0f;
        const int root = std::clamp(ch.seqRootPitch, 0, seqRootOff);
        if (root < seqRootOff) transpose = ch.seqLastKey - root;
    } else {
        const int k = base - seqBaseFirstKey;
        if (k >= ch.seqKeyCount) return; // no such key: the step plays nothing
        const tChanState::tSeqKey& key = ch.seqKeys[std::clamp(ch.seqKeyOrder[k], 0, maxSeqKeys - 1)];
        note = key.key + step.code;
        velocity = (key.velocity - 127) * ch.seqVelAmount + 127.0f;
    }
    // The step's own velocity decides: a step without volume plays nothing and leaves the lane's
    // note alone.
    const int played = stepVelocity(step, velocity);
    if (played <= 0) return;
    if (ch.voiceLimit == voiceLimitLegato && note == lane.lastNote) return;
    if (ch.mode == chanModeDrum && ch.voiceLimit == voiceLimitMono && lane.laneSerial >= 0)
        voices.polyRelease(chan, lane.laneSerial);
    const int32_t serial = voices.noteOn(chan, note, played, transpose);
    // A polyphonic channel lets the old note ring until the new one has started. On a monophonic
    // channel the new note has taken the old voice over or faded it, unless it could not start at
    // all (beyond the highest note): then the old one still holds its key and must end here.
    if (lane.laneSerial >= 0 &&
        (ch.voiceLimit > voiceLimitMono || voices.findPoly(chan, lane.laneSerial) >= 0))
        voices.polyRelease(chan, lane.laneSerial);
    lane.lastNote = note;
    lane.laneVelocity = velocity;
    lane.laneSerial = serial;
}

void playStep(tChanState& ch, int rel, int chan, tSeqVoices& voices) {
    for (tSeqLane& lane : ch.lane) {
        if (!lane.on) {
            releaseLane(lane, chan, voices);
            continue;
        }
        if (lane.tie) {
            lane.tie = 0;
            releaseLane(lane, chan, voices);
        }
        const tSeqStep& step = lane.step[rel];
        if (step.code >= -seqMaxNoteOffset && step.code <= seqMaxNoteOffset) {
            playLaneNote(ch, lane, step, chan, voices);
        } else if (step.code == seqCodeContinue || step.code == seqCodeContinueEnd) {
            if (step.code == seqCodeContinueEnd) lane.tie = 1;
            relevelLane(ch, lane, step, chan, voices);
        } else if (step.code == seqCodeRelease || step.code == seqCodeOff) {
            releaseLane(lane, chan, voices);
        }
        // Any other code is an empty step: the note keeps sounding.
    }
}

} // namespace

double seqStepBeats(const tChanState& ch) {
    const int index = std::clamp(ch.seqRate + (ch.seqTriplet ? 8 : 0), 0, numRates - 1);
    return seqRateTime[index];
}

int32_t seqPatternLength(const tChanState& ch) {
    return std::clamp(ch.seqLength, 1, numSeqSteps);
}

bool seqChanRunning(const tChanState& ch) {
    return ch.on && ch.seqOn && ch.seqKeyCount > 0 && ch.seqStep != -1 &&
           (ch.seqLatch || ch.heldKeyCount > 0);
}

void seqCaptureKey(tChanState& ch, int key, int velocity) {
    if (ch.heldKeyCount <= 0) ch.seqKeyCount = 0;
    ch.seqKeyCount = std::clamp(ch.seqKeyCount, 0, maxSeqKeys);
    if (ch.seqKeyCount == maxSeqKeys) {
        std::copy(ch.seqKeys + 1, ch.seqKeys + maxSeqKeys, ch.seqKeys);
        --ch.seqKeyCount;
    }
    ch.seqKeys[ch.seqKeyCount++] = {static_cast<int16_t>(key), static_cast<int16_t>(velocity)};
    ch.seqKeysSorted = 0;
    ch.seqLastKey = key;
    ch.seqLastVelocity = velocity;
}

void seqSyncStart(tChanState& ch, double ppq, bool hostPlaying, bool running) {
    const int32_t length = seqPatternLength(ch);
    const tGridPosition at = gridPosition(ppq, seqStepBeats(ch), length);
    const int32_t next = (at.now + 1) % length;
    ch.seqStep = at.now;
    // A key that lands exactly on a step, or while the host stands still, plays that step now.
    const bool dueNow = !hostPlaying || at.onStep;
    switch (ch.seqSync) {
    case seqSyncFirst:
    case seqSyncRetrig:
        if (!running) {
            // The pattern starts at its first step: on the step the key lands on, else on the next.
            ch.seqStartStep = dueNow ? at.now : next;
            if (dueNow) ch.seqStep = -1;
        } else if (ch.seqSync == seqSyncRetrig) {
            ch.seqStartStep = next;
        }
        break;
    default: // "BPM": the pattern stays on the song's grid
        ch.seqStartStep = 0;
        if (!running && dueNow) ch.seqStep = -1;
        break;
    }
}

bool seqReleaseKey(tChanState& ch, int key) {
    const int count = std::clamp(ch.seqKeyCount, 0, maxSeqKeys);
    const auto end = ch.seqKeys + count;
    const auto found =
        std::find_if(ch.seqKeys, end, [key](const tChanState::tSeqKey& k) { return k.key == key; });
    // The order refers to positions in the list, which are about to move.
    ch.seqKeysSorted = 0;
    if (found == end) return true;
    std::copy(found + 1, end, found);
    ch.seqKeyCount = count - 1;
    if (ch.seqKeyCount > 0 || ch.heldKeyCount <= 0) return true;
    // Still playing: the newest held key carries on alone, with the velocity the entry had.
    ch.seqKeys[0].key = static_cast<int16_t>(ch.heldKeys[std::min(ch.heldKeyCount, maxHeldKeys) - 1]);
    ch.seqKeyCount = 1;
    return false;
}

void seqTick(tChanState& ch, int chan, const tPlayClock& clock, int count, tSeqVoices& voices) {
    if (!ch.seqOn) return;
    if (ch.seqKeysSorted == 0) sortKeys(ch);

    const double beats = seqStepBeats(ch);
    const int32_t length = seqPatternLength(ch);
    const tGridPosition at = gridPosition(clock.ppq, beats, length);
    double phase = at.x - std::floor(at.x) + count * clock.beatsPerSample / beats;
    int32_t p = at.now;
    ch.seqPlayStep = p;
    if (phase >= 1.0) {
        // The end of this sub-block reaches the next step: handle it now.
        const double whole = std::floor(phase);
        phase -= whole;
        p = wrapStep(p + whole, length);
        ch.seqPlayStep = p;
        ch.seqStep = -1;
    }
    ch.seqPhase = phase;

    const int32_t rel = wrapStep(static_cast<double>(p) - ch.seqStartStep, length);
    // Swing holds every second step back by up to two thirds of a step.
    if (rel % 2 == 1 && phase < 2.0 * ch.seqSwing / 3.0) return;

    if (ch.seqKeyCount <= 0) {
        if (ch.seqStep == p) return;
        ch.seqStep = -1;
        ch.seqPlayStep = -1;
        for (tSeqLane& lane : ch.lane)
            releaseLane(lane, chan, voices);
        return;
    }
    if (ch.seqStep == p) return;
    ch.seqStep = p;
    if (!ch.seqLatch && ch.heldKeyCount <= 0) return;
    voices.stepPlayed(chan, rel);
    playStep(ch, rel, chan, voices);
}
