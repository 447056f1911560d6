#include "instrument/sequencer/arpeggiator.h"

#include "dsp/lookupTables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int32_t numRates = static_cast<int32_t>(std::size(arpRateTime));
constexpr int32_t numPatterns = static_cast<int32_t>(std::size(lenArpPattern));

// Turn kinds of lenArpPattern: back without the end notes, or back with them.
constexpr int32_t turnWithoutEnds = 1;
constexpr int32_t turnWithEnds = 2;

int32_t patternOf(const tMelodyChan& m) {
    return std::clamp(m.arpPatternIndex, 0, numPatterns - 1);
}

int32_t octavesOf(const tMelodyChan& m) {
    return std::clamp(m.arpOctave, 1, maxArpOctaves);
}

int32_t keyCountOf(const tMelodyChan& m) {
    return std::clamp(m.arpKeyCount, 0, maxArpKeys);
}

int32_t lengthOf(const tMelodyChan& m) {
    return arpPatternLength(keyCountOf(m), octavesOf(m), patternOf(m));
}

// Sorts order[0..count) by note, equal notes in the order of their entries, so the pattern does
// not depend on the sort. std::sort neither allocates nor throws here.
void sortByNote(tMelodyChan& m, int32_t count, bool up) {
    const tMelodyChan::tArpNote* notes = m.arpNotes;
    std::sort(m.arpOrder, m.arpOrder + count, [notes, up](int32_t a, int32_t b) {
        if (notes[a].note != notes[b].note)
            return up ? notes[a].note < notes[b].note : notes[a].note > notes[b].note;
        return a < b;
    });
}

} // namespace

int32_t arpPatternLength(int32_t keyCount, int32_t octaves, int32_t pattern) {
    const int32_t n = std::clamp(keyCount, 0, maxArpKeys) * std::clamp(octaves, 1, maxArpOctaves);
    if (n < 2) return n;
    switch (lenArpPattern[std::clamp(pattern, 0, numPatterns - 1)]) {
    case turnWithoutEnds:
        return 2 * n - 2;
    case turnWithEnds:
        return 2 * n;
    default:
        return n;
    }
}

double arpStepBeats(const tMelodyChan& m) {
    return arpRateTime[std::clamp(m.arpRate, 0, numRates - 1)];
}

bool arpChanRunning(const tChanState& ch) {
    if (!ch.on || ch.mode != chanModeMelody) return false;
    const tMelodyChan& m = ch.melody;
    return sharedFlag(m.arpActive) && m.arpKeyCount > 0 && m.arpStep != -1 &&
           (sharedFlag(m.arpLatch) || ch.heldKeyCount > 0);
}

void arpCaptureKey(tChanState& ch, int key, int velocity) {
    tMelodyChan& m = ch.melody;
    if (ch.heldKeyCount <= 0) m.arpKeyCount = 0;
    m.arpKeyCount = keyCountOf(m);
    if (m.arpKeyCount == maxArpKeys) {
        std::copy(m.arpKeys + 1, m.arpKeys + maxArpKeys, m.arpKeys);
        --m.arpKeyCount;
    }
    m.arpKeys[m.arpKeyCount++] = {key, velocity};
    m.arpBuilt = 0;
    m.arpLength = lengthOf(m);
}

void arpSyncStart(tMelodyChan& m, double ppq, bool hostPlaying, bool running) {
    const int32_t length = m.arpLength;
    if (length < 1) return;
    const tGridPosition at = gridPosition(ppq, arpStepBeats(m), length);
    const int32_t next = (at.now + 1) % length;
    m.arpStep = at.now;
    // A key that lands exactly on a step, or while the host stands still, plays that step now.
    const bool dueNow = !hostPlaying || at.onStep;
    if (!sharedFlag(m.arpKeySync)) {
        m.arpStartStep = 0;
        if (!running && dueNow) m.arpStep = -1;
    } else if (!running) {
        // The pattern starts at its first step: on the step the key lands on, else on the next.
        m.arpStartStep = dueNow ? at.now : next;
        if (dueNow) m.arpStep = -1;
    } else {
        m.arpStartStep = next;
    }
}

void arpReleaseKey(tMelodyChan& m, int key, double ppq) {
    const int32_t count = keyCountOf(m);
    const auto end = m.arpKeys + count;
    const auto found =
        std::find_if(m.arpKeys, end, [key](const tMelodyChan::tArpKey& k) { return k.key == key; });
    m.arpKeyCount = count;
    if (found != end) {
        std::copy(found + 1, end, found);
        --m.arpKeyCount;
    }
    m.arpLength = lengthOf(m);
    m.arpBuilt = 0;
    if (m.arpLength > 0) m.arpStep = gridPosition(ppq, arpStepBeats(m), m.arpLength).now;
}

void arpBuild(tMelodyChan& m) {
    const int32_t keys = keyCountOf(m);
    const int32_t octaves = octavesOf(m);
    const int32_t pattern = patternOf(m);
    const int32_t n = keys * octaves;
    for (int32_t o = 0; o < octaves; ++o)
        for (int32_t i = 0; i < keys; ++i)
            m.arpNotes[o * keys + i] = {m.arpKeys[i].key + 12 * o, m.arpKeys[i].velocity};
    const int32_t length = arpPatternLength(keys, octaves, pattern);
    m.arpLength = length;
    for (int32_t i = 0; i < length; ++i)
        m.arpOrder[i] = i;

    switch (pattern) {
    case arpPatternUp:
    case arpPatternUpDown:
    case arpPatternUpDown2:
        sortByNote(m, n, true);
        break;
    case arpPatternDown:
    case arpPatternDownUp:
    case arpPatternDownUp2:
        sortByNote(m, n, false);
        break;
    default: // "As Played" and "Random" keep the order the keys came in, octave after octave
        break;
    }
    // The way back mirrors the way out.
    if (lenArpPattern[pattern] == turnWithoutEnds)
        for (int32_t i = n; i < length; ++i)
            m.arpOrder[i] = m.arpOrder[length - i];
    else if (lenArpPattern[pattern] == turnWithEnds)
        for (int32_t i = n; i < length; ++i)
            m.arpOrder[i] = m.arpOrder[length - 1 - i];
    m.arpBuilt = 1;
}

void arpTick(tChanState& ch, int chan, const tPlayClock& clock, int count, tArpVoices& voices) {
    tMelodyChan& m = ch.melody;
    if (!arpTicks(ch)) return;
    if (!m.arpBuilt) arpBuild(m);

    const double beats = arpStepBeats(m);
    const int32_t length = std::min(m.arpLength, maxArpOrder);
    const double x = clock.ppq / beats;
    double phase = x - std::floor(x) + count * clock.beatsPerSample / beats;

    // The gate: the newest note's key goes up once the step has run for its gate time.
    const int32_t sounding = std::min(ch.voiceCount, maxChanVoices);
    if (phase >= m.arpGateTime && sounding > 0) ch.poly[sounding - 1].flags &= ~tPoly::keyHeld;

    if (length < 1) {
        m.arpPlayStep = -1;
        m.arpStep = -1;
        m.arpPhase = phase - std::floor(phase);
        return;
    }
    int32_t p = wrapStep(std::floor(x), length);
    m.arpPlayStep = p;
    if (phase >= 1.0) {
        // The end of this sub-block reaches the next step: handle it now.
        const double whole = std::floor(phase);
        m.arpStep = -1;
        phase -= whole;
        p = wrapStep(p + whole, length);
        m.arpPlayStep = p;
    }
    m.arpPhase = phase;

    if (m.arpStep == p) return;
    m.arpStep = p;
    voices.stepPlayed(chan);
    if (!sharedFlag(m.arpLatch) && ch.heldKeyCount <= 0) return;
    if (patternOf(m) == arpPatternRandom) p = std::max(voices.random(), 0) % length;
    if (sharedFlag(m.arpKeySync)) p = wrapStep(static_cast<double>(p) - m.arpStartStep, length);
    const tMelodyChan::tArpNote& note = m.arpNotes[std::clamp(m.arpOrder[p], 0, maxArpNotes - 1)];
    // The step's note ends where the next one starts. The gate has normally ended it already, but
    // not when the song position jumped (a loop) before its gate: only the newest note has a gate,
    // so it would sound on for as long as the pattern plays.
    if (sounding > 0) ch.poly[sounding - 1].flags &= ~tPoly::keyHeld;
    voices.noteOn(chan, note.note, note.velocity);
}
