// Voices: starting, moving, releasing, stealing and deleting the notes of every channel, the voice
// order that keeps the instrument's voice limit, and the lamps and counters the editor shows.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "instrument/files/config.h"
#include "instrument/files/wavetableList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int firstLampKey = 21; // the keys the editor's keyboard shows
constexpr int lastLampKey = 108;

constexpr int maxNote = 127;
constexpr int maxVelocity = 127;
constexpr int maxVelocityCurve = 6;
constexpr int maxSemitoneIndex = 255;
constexpr int maxFineIndex = 8191;
constexpr int maxSeqTranspose = 48;
constexpr float pitchSteps = 8192.0f; // pitch units per semitone
constexpr int32_t lastSerial = std::numeric_limits<int32_t>::max();

bool fadingOrAsked(const tPoly& v) {
    return (v.flags & (tPoly::fadeRequest | tPoly::fading)) != 0;
}

// Asks the renderer for the 16-sample fade.
void fadeVoice(tPoly& v) {
    v.flags |= tPoly::fadeRequest;
    v.ampEnv.state = envRelease;
}

// A follower at the start of its attack. Step and release level start at 0 too: a reused record
// must not carry the previous voice's slope into the first samples of the new one.
void startFollower(tEnvFollower& f) {
    f = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
}

int voiceCount(const tChanState& c) {
    return std::clamp(c.voiceCount, 0, maxChanVoices);
}

// The voices of the channel that are not fading out: those a voice limit counts. A faded voice is
// on its way; counting it would let a chord played right after its notes were turned off fade
// its own first notes.
int soundingCount(const tChanState& c) {
    const int count = voiceCount(c);
    return static_cast<int>(
        std::count_if(c.poly, c.poly + count, [](const tPoly& v) { return !fadingOrAsked(v); }));
}

int heldKeyCount(const tChanState& c) {
    return std::clamp(c.heldKeyCount, 0, maxHeldKeys);
}

// Removes the first match. The last key released stays in entry 0 once the stack is empty, so that
// an automatic glide can start from it.
void removeHeldKey(tChanState& c, int key) {
    const int count = heldKeyCount(c);
    for (int i = 0; i < count; ++i)
        if (c.heldKeys[i] == key) {
            std::memmove(c.heldKeys + i, c.heldKeys + i + 1, sizeof(c.heldKeys[0]) * (count - 1 - i));
            c.heldKeyCount = count - 1;
            return;
        }
}

// The newest held key, or the last one released when none is held; below 0 for none.
int newestHeldKey(const tChanState& c) {
    const int count = heldKeyCount(c);
    return c.heldKeys[count > 0 ? count - 1 : 0];
}

// x multiplied by 2^(semitones / 12), semitones limited to the table.
float shiftSemitones(float x, int semitones) {
    const int s = std::clamp(semitones, -maxSemitoneIndex, maxSemitoneIndex);
    return s >= 0 ? x * semitoneTable[s] : x / semitoneTable[-s];
}

// x shifted by a 0..1 fine-tune value, 0.5 meaning no change: up to a semitone either way.
float shiftFine(float x, float value) {
    const int d = std::clamp(static_cast<int>(std::lround((value - 0.5f) * 2.0f * maxFineIndex)),
                             -maxFineIndex, maxFineIndex);
    if (value > 0.5f) return x * finetoneTable[d];
    if (value < 0.5f) return x / finetoneTable[-d];
    return x;
}

bool hasData(const tSample* sample) {
    return sample->data != nullptr && sample->numFrames > 0;
}

// Restarts the LFO's delay and fade-in, and with key sync also its phase and random value.
void restartLFO(tChanState& c, bool firstVoice) {
    tMelodyChan& m = c.melody;
    if (firstVoice || sharedFlag(m.lfoKeySync)) {
        m.lfoDelayPos = 0.0;
        m.lfoRateFade = 0.0;
        m.lfoDepthFade = 0.0;
    }
    if (sharedFlag(m.lfoKeySync)) {
        m.lfoPhase = 0;
        m.lfoFraction = 0.0f;
        c.lfoRandomValue = 0.0f;
    }
}

// The glide spans of a voice that starts or moves: the glide takes the same time whatever its
// distance.
void commonVoiceStart(tPoly& v) {
    v.sostenutoHeld = 0;
    v.incrementEpoch = 0;
    v.filterEpoch = 0;
    v.pitchGlideSpan = static_cast<float>(std::fabs(v.targetPitch - v.pitch));
    v.velGlideSpan = std::fabs(v.targetVelGain - v.velGain);
    if (v.pitchGlideSpan + v.velGlideSpan > 0.0f) v.flags |= tPoly::gliding;
}

} // namespace

// ---- noteOn ------------------------------------------------------------------------------------------

int32_t Ondrix::noteOn(int firstChan, int lastChan, int key, int velocity, bool fromArp, bool fromSeq,
                       int transpose, int velocityCurve) {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope configuration(syncConfig);
    return noteOnLocked(firstChan, lastChan, key, velocity, fromArp, fromSeq, transpose, velocityCurve);
}

int32_t Ondrix::noteOnLocked(int firstChan, int lastChan, int key, int velocity, bool fromArp, bool fromSeq,
                             int transpose, int velocityCurve) {
    const int curve =
        std::clamp(velocityCurve < 0 ? int32_t{config.velocityCurve} : velocityCurve, 0, maxVelocityCurve);
    tNoteStart start{};
    start.key = key;
    start.velocity = std::min(velocity, maxVelocity);
    start.velGain = start.velocity < 0 ? 0.0f : curveVelocity[curve][start.velocity] / 127.0f;
    start.serial = voiceSerial;
    start.fromArp = fromArp;
    start.fromSeq = fromSeq;
    start.transpose = transpose;

    const int first = std::clamp(firstChan, 0, numChannels - 1);
    for (int ch = std::clamp(lastChan, 0, numChannels - 1); ch >= first; --ch) {
        const tChanState& c = stateLive.chan[ch];
        if (!c.on) continue;
        if (c.mode == chanModeDrum)
            drumNote(ch, start);
        else if (c.mode == chanModeMelody)
            melodyNote(ch, start);
    }
    updateVoicesLocked(false);
    // Serials are never reused while a voice may still hold one: they run through every positive
    // number before they start again at 1.
    voiceSerial = voiceSerial >= lastSerial || voiceSerial < 0 ? 1 : voiceSerial + 1;
    return start.serial;
}

bool Ondrix::capturedBySeq(int ch, const tNoteStart& start) {
    if (!stateLive.chan[ch].seqOn || start.fromArp || start.fromSeq) return false;
    // A pitch move is no key press: nothing to capture.
    if (start.velocity >= 0) seqCapture(ch, start.key, start.velocity);
    return true;
}

void Ondrix::drumNote(int ch, const tNoteStart& start) {
    tChanState& c = stateLive.chan[ch];
    tDrumChan& drum = c.drum;
    const bool fromPlayer = start.fromArp || start.fromSeq;
    if (!fromPlayer && (start.key < drum.keyLow || start.key > drum.keyHigh)) return;
    if (capturedBySeq(ch, start)) return;
    // A pitch move means nothing to a drum.
    if (start.velocity < 0) return;
    const int note =
        start.key + c.transpose + ((config.drumMasterTranspose & 1) ? stateLive.masterTranspose : 0);
    const int slot = note - firstDrumNote;
    if (slot < 0 || slot >= numDrumSlots) return;
    const tDrumSlot& pad = drum.slot[slot];

    // A mute group chokes every earlier voice of the group, the same slot's included.
    if (pad.muteGroup != 0)
        for (int i = 0; i < voiceCount(c); ++i) {
            tPoly& v = c.poly[i];
            const int voiceSlot = std::clamp<int>(v.glideNote, 0, numDrumSlots - 1);
            if (!fadingOrAsked(v) && drum.slot[voiceSlot].muteGroup == pad.muteGroup) fadeVoice(v);
        }

    const tVoiceAlloc alloc = allocVoice(ch);
    if (alloc.stole) playDrumSlot(ch, alloc.stolenSlot, false);
    tPoly& v = c.poly[alloc.record];
    v.firstRender = 1;
    v.flags = tPoly::keyHeld;
    v.glideNote = static_cast<int16_t>(slot);
    v.serial = start.serial;
    v.note = static_cast<int16_t>(note);
    v.key = static_cast<int16_t>(start.key);
    v.targetVelGain = start.velGain;
    v.sostenutoHeld = 0;
    // A drum voice runs its oscillator once per sample; the record may have served a melody voice
    // with more steps, which the sub-voice total must not lose again when this voice ends.
    v.subVoices = 1;
    v.sample[0] = v.sample[1] = &dummySample;
    v.rootKey[0] = v.rootKey[1] = static_cast<int16_t>(note);
    if (const tSampleID* region = findRegionWave(&pad.wave, note)) {
        v.sample[0] = regionSample(region);
        v.rootKey[0] = static_cast<int16_t>(std::clamp<int>(region->rootKey, 0, maxNote));
    }

    float increment = 0.0f;
    if (hasData(v.sample[0])) {
        increment = static_cast<float>(v.sample[0]->rate) / getSampleRate();
        increment = shiftSemitones(increment, pad.semitone);
        increment = shiftFine(increment, pad.finetone);
        if (config.drumMasterTune & 1) increment = shiftFine(increment, stateLive.masterTune);
        if (start.fromSeq)
            increment =
                shiftSemitones(increment, std::clamp(start.transpose, -maxSeqTranspose, maxSeqTranspose));
    }
    v.increment[0] = increment;
    v.increment[1] = 0.0f;
    v.position[0] = {1, 0.0f};
    std::memset(v.filterState, 0, sizeof v.filterState);
    startFollower(v.ampEnv);

    if (!fromPlayer) playKeyboard(ch, start.key, true);
    playDrumSlot(ch, slot, true);
    addToVoiceOrder(ch, start.serial);
}

void Ondrix::melodyNote(int ch, const tNoteStart& start) {
    tChanState& c = stateLive.chan[ch];
    const tMelodyChan& m = c.melody;
    const bool fromPlayer = start.fromArp || start.fromSeq;
    if (!fromPlayer) {
        if (start.key < m.keyLow || start.key > m.keyHigh) return;
        if (start.velocity >= 0 && (start.velocity < m.velLow || start.velocity > m.velHigh)) return;
    }
    if (capturedBySeq(ch, start)) return;
    const int note = start.key + c.transpose + stateLive.masterTranspose;
    if (note < 0 || note > maxNote) return;
    if (sharedFlag(m.arpActive) && !fromPlayer) {
        if (start.velocity >= 0) arpCapture(ch, start.key, start.velocity);
        return;
    }
    if (c.voiceLimit >= 2) {
        // Only a monophonic voice can move its pitch without a new attack.
        if (start.velocity >= 0) polyNote(ch, note, start);
    } else {
        monoNote(ch, note, start);
    }
}

void Ondrix::polyNote(int ch, int note, const tNoteStart& start) {
    tChanState& c = stateLive.chan[ch];
    const tMelodyChan& m = c.melody;
    const bool fromPlayer = start.fromArp || start.fromSeq;
    const bool firstVoice = voiceCount(c) == 0;
    const tVoiceAlloc alloc = allocVoice(ch);
    if (alloc.stole) releaseStolenKey(ch, alloc.stolenKey);
    tPoly& v = c.poly[alloc.record];
    v.flags = tPoly::keyHeld;
    setupOscillators(ch, v, note);
    v.note = v.glideNote = static_cast<int16_t>(note);
    v.key = static_cast<int16_t>(start.key);
    if (sharedFlag(m.glideAuto) || (heldKeyCount(c) > 0 && !fromPlayer)) glideFromHeldKey(c, v);
    v.pitch = v.glideNote * pitchSteps;
    v.targetPitch = note * pitchSteps;
    v.velGain = v.targetVelGain = start.velGain;
    setSubVoices(c, v);
    startFollower(v.ampEnv);
    startFollower(v.filterEnv);
    restartLFO(c, firstVoice);
    v.firstRender = 1;
    v.serial = start.serial;
    if (!c.seqOn && !sharedFlag(m.arpActive)) {
        pushHeldKey(ch, start.key);
        playKeyboard(ch, start.key, true);
    }
    commonVoiceStart(v);
    addToVoiceOrder(ch, start.serial);
}

void Ondrix::monoNote(int ch, int note, const tNoteStart& start) {
    tChanState& c = stateLive.chan[ch];
    const tMelodyChan& m = c.melody;
    const int count = voiceCount(c);
    const bool keysHeld = heldKeyCount(c) > 0;
    const bool moveOnly = start.velocity < 0;
    const bool pushKey = !moveOnly && !c.seqOn && !sharedFlag(m.arpActive);
    const bool lastKeyHeld = count > 0 && (c.poly[count - 1].flags & tPoly::keyHeld) != 0;

    bool legato;
    // A voice fading out (over a voice limit) is past carrying on: its envelope is in its release.
    if (count == 0 || c.voiceLimit == 1 || fadingOrAsked(c.poly[count - 1]))
        legato = false;
    else if (start.fromArp && m.arpGateTime < 1.0f)
        legato = false;
    else if (start.fromSeq)
        legato = lastKeyHeld;
    else
        legato = moveOnly || keysHeld || start.fromArp;

    if (legato) {
        // The sounding voice takes the new note over and glides to it without a new attack.
        tPoly& v = c.poly[count - 1];
        removeVoice(ch, v.serial);
        c.voiceCount = count - 1;
        c.allocIndex = count - 1;
        v.flags = tPoly::keyHeld;
        v.note = static_cast<int16_t>(note);
        v.key = static_cast<int16_t>(start.key);
        v.targetPitch = note * pitchSteps;
        if (!moveOnly) v.targetVelGain = start.velGain;
        if (pushKey) {
            pushHeldKey(ch, start.key);
            playKeyboard(ch, start.key, true);
        }
        if (sharedFlag(m.lfoKeySync)) restartLFO(c, false);
        v.firstRender = 0;
        v.serial = start.serial;
        commonVoiceStart(v);
        addToVoiceOrder(ch, start.serial);
        return;
    }

    bool fresh;
    int record;
    if (count == 0) {
        // Record 0 still holds what the last voice left: an automatic glide continues from it.
        c.allocIndex = 0;
        record = 0;
        fresh = !(sharedFlag(m.glideAuto) && newestHeldKey(c) >= 0);
    } else {
        // Read before the allocation, which may reuse the last voice's record.
        const tPoly last = c.poly[count - 1];
        fresh = !lastKeyHeld && !sharedFlag(m.glideAuto);
        const tVoiceAlloc alloc = allocVoice(ch);
        if (alloc.stole) releaseStolenKey(ch, alloc.stolenKey);
        record = alloc.record;
        tPoly& v = c.poly[record];
        if (!fresh) {
            v.glideNote = last.glideNote;
            v.pitch = last.pitch;
            v.velGain = last.velGain;
            v.filterControl = last.filterControl;
        }
        // A pitch move that retriggers goes on at the level the key was played with.
        if (moveOnly) {
            v.velGain = last.velGain;
            v.targetVelGain = last.targetVelGain;
        }
    }

    tPoly& v = c.poly[record];
    v.flags = tPoly::keyHeld;
    setupOscillators(ch, v, note);
    v.note = static_cast<int16_t>(note);
    v.key = static_cast<int16_t>(start.key);
    v.targetPitch = note * pitchSteps;
    if (moveOnly) {
        if (fresh) {
            v.glideNote = static_cast<int16_t>(note);
            v.pitch = v.targetPitch;
        }
    } else {
        if (fresh) {
            v.glideNote = static_cast<int16_t>(note);
            if (sharedFlag(m.glideAuto) || (keysHeld && !start.fromArp && !start.fromSeq))
                glideFromHeldKey(c, v);
            v.velGain = v.targetVelGain = start.velGain;
            v.pitch = v.glideNote * pitchSteps;
        } else {
            v.targetVelGain = start.velGain;
        }
        if (pushKey) {
            pushHeldKey(ch, start.key);
            playKeyboard(ch, start.key, true);
        }
    }
    setSubVoices(c, v);
    startFollower(v.ampEnv);
    startFollower(v.filterEnv);
    if ((fresh && count == 0) || sharedFlag(m.lfoKeySync)) restartLFO(c, fresh && count == 0);
    v.firstRender = fresh ? 1 : 0;
    v.serial = start.serial;
    commonVoiceStart(v);
    addToVoiceOrder(ch, start.serial);
}

void Ondrix::glideFromHeldKey(const tChanState& c, tPoly& v) {
    // A key, not a note: it takes the same transposes the new note took.
    const int key = newestHeldKey(c);
    if (key >= 0)
        v.glideNote =
            static_cast<int16_t>(std::clamp(key + c.transpose + stateLive.masterTranspose, 0, maxNote));
}

void Ondrix::setupOscillators(int ch, tPoly& v, int note) {
    tMelodyChan& m = stateLive.chan[ch].melody;
    const float rate = getSampleRate();
    for (int i = 0; i < 2; ++i) {
        v.sample[i] = &dummySample;
        v.rootKey[i] = static_cast<int16_t>(note);
        if (const tSampleID* region = findRegionWave(&m.osc[i].wave, note)) {
            v.sample[i] = regionSample(region);
            v.rootKey[i] = static_cast<int16_t>(std::clamp<int>(region->rootKey, 0, maxNote));
            m.oscKeyFollow[i] = findWavetable(&m.osc[i].wave)->keyFollow ? 1 : 0;
        }
        v.baseIncrement[i] = static_cast<float>(v.sample[i]->rate) / noteFreqTable[v.rootKey[i]] / rate;
        v.increment[i] = hasData(v.sample[i]) ? 1.0f : 0.0f;
        v.position[i] = {1, 0.0f};
    }
    std::memset(v.filterState, 0, sizeof v.filterState);
}

void Ondrix::setSubVoices(tChanState& c, tPoly& v) {
    const int most = config.subVoices;
    int n = 1;
    if (most > 1) {
        const int top = std::clamp<int>(std::max(v.note, v.glideNote), 0, maxNote);
        // Source samples per output sample at the highest pitch of the note: one step each.
        const double span =
            std::max(v.baseIncrement[0], v.baseIncrement[1]) * static_cast<double>(noteFreqTable[top]);
        n = static_cast<int>(std::clamp(std::ceil(span), 1.0, static_cast<double>(most)));
    }
    v.subVoices = n;
    if (n > 1) {
        v.baseIncrement[0] /= static_cast<float>(n);
        v.baseIncrement[1] /= static_cast<float>(n);
        c.subVoiceTotal += n - 1;
    }
}

// ---- Allocation, stealing and fading -----------------------------------------------------------------

Ondrix::tVoiceAlloc Ondrix::allocVoice(int ch) {
    tChanState& c = stateLive.chan[ch];
    const int count = voiceCount(c);
    if (count < maxChanVoices) {
        // The channel may hold more voices than its limit while the faded ones die out.
        c.allocIndex = count;
        if (soundingCount(c) >= c.voiceLimit) fadeOldestPoly(ch);
        return {count, false, 0, 0};
    }
    overridePoly(ch);
    const tPoly& stolen = c.poly[c.allocIndex];
    return {c.allocIndex, true, stolen.key, stolen.glideNote};
}

void Ondrix::pushHeldKey(int ch, int key) {
    tChanState& c = stateLive.chan[ch];
    int count = heldKeyCount(c);
    if (count == maxHeldKeys) {
        std::memmove(c.heldKeys, c.heldKeys + 1, sizeof(c.heldKeys[0]) * (maxHeldKeys - 1));
        --count;
    }
    c.heldKeys[count] = key;
    c.heldKeyCount = count + 1;
}

void Ondrix::releaseStolenKey(int ch, int key) {
    removeHeldKey(stateLive.chan[ch], key);
    playKeyboard(ch, key, false);
}

void Ondrix::overridePoly(int ch) {
    if (ch < 0 || ch >= numChannels) return;
    tChanState& c = stateLive.chan[ch];
    if (c.voiceCount <= 0) return;
    --c.voiceCount;
    c.allocIndex = c.allocIndex >= maxChanVoices - 1 || c.allocIndex < 0 ? 0 : c.allocIndex + 1;
    const tPoly& stolen = c.poly[c.allocIndex];
    if (stolen.subVoices > 1) c.subVoiceTotal -= stolen.subVoices - 1;
    removeVoice(ch, stolen.serial);
}

bool Ondrix::fadeOldestPoly(int ch) {
    if (ch < 0 || ch >= numChannels) return false;
    tChanState& c = stateLive.chan[ch];
    for (int i = 0; i < voiceCount(c); ++i)
        if (!fadingOrAsked(c.poly[i])) {
            fadeVoice(c.poly[i]);
            return true;
        }
    return false;
}

// ---- The voice order ---------------------------------------------------------------------------------

void Ondrix::addToVoiceOrder(int ch, int32_t serial) {
    ++stateLive.chan[ch].voiceCount;
    const int before = voiceOrderCount;
    // Every voice has one entry and there are never more voices than entries, so the list cannot
    // overflow; the bound keeps it so should that ever fail.
    if (voiceOrderCount < voiceOrderSize) voiceOrder[voiceOrderCount++] = {ch, serial};
    if (before < stateLive.masterVoiceLimit) return;
    int sounding = 0;
    for (const tChanState& c : stateLive.chan)
        sounding += soundingCount(c);
    // Over the limit: the oldest voice that is not fading yet fades.
    int i = 0;
    while (i < voiceOrderCount) {
        const tVoiceOrderEntry entry = voiceOrder[i];
        const int index = findPoly(entry.channel, entry.serial);
        if (index < 0) {
            removeOrderEntry(i);
            continue;
        }
        tPoly& v = stateLive.chan[entry.channel].poly[index];
        if (!fadingOrAsked(v)) {
            if (sounding > stateLive.masterVoiceLimit) fadeVoice(v);
            return;
        }
        ++i;
    }
}

void Ondrix::removeOrderEntry(int i) {
    std::memmove(voiceOrder + i, voiceOrder + i + 1, sizeof(voiceOrder[0]) * (voiceOrderCount - 1 - i));
    --voiceOrderCount;
}

bool Ondrix::removeVoice(int ch, int32_t serial) {
    for (int i = 0; i < voiceOrderCount; ++i)
        if (voiceOrder[i].channel == ch && voiceOrder[i].serial == serial) {
            removeOrderEntry(i);
            return true;
        }
    return false;
}

int Ondrix::findPoly(int ch, int32_t serial) {
    if (ch < 0 || ch >= numChannels) return -1;
    const tChanState& c = stateLive.chan[ch];
    for (int i = 0; i < voiceCount(c); ++i)
        if (c.poly[i].serial == serial) return i;
    return -1;
}

void Ondrix::polyRelease(int ch, int32_t serial) {
    const int index = findPoly(ch, serial);
    if (index >= 0) stateLive.chan[ch].poly[index].flags &= static_cast<uint8_t>(~tPoly::keyHeld);
}

void Ondrix::polyDelete(int ch, int voice) {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope configuration(syncConfig);
    polyDeleteLocked(ch, voice);
}

void Ondrix::polyDeleteLocked(int ch, int voice) {
    if (ch < 0 || ch >= numChannels) return;
    tChanState& c = stateLive.chan[ch];
    const int count = voiceCount(c);
    if (count == 0 || voice < 0 || voice >= count) return;
    tPoly& v = c.poly[voice];
    if (c.mode == chanModeDrum) playDrumSlot(ch, v.glideNote, false);
    // A voice without its entry is not the one the caller saw finish.
    if (!removeVoice(ch, v.serial)) return;
    if (v.subVoices > 1) c.subVoiceTotal -= v.subVoices - 1;
    std::memmove(c.poly + voice, c.poly + voice + 1, sizeof(tPoly) * (count - 1 - voice));
    c.voiceCount = count - 1;
    updateVoicesLocked(false);
}

void Ondrix::updateVoices(bool rebuild) {
    kavoSyncScope instance(instanceLock);
    updateVoicesLocked(rebuild);
}

void Ondrix::updateVoicesLocked(bool rebuild) {
    if (rebuild) {
        // Keeps the entries of sounding voices of channels that are on, in their order: the list
        // then holds exactly the voices the channels hold.
        int kept = 0;
        for (int i = 0; i < voiceOrderCount; ++i) {
            const tVoiceOrderEntry entry = voiceOrder[i];
            if (entry.channel >= 0 && entry.channel < numChannels && stateLive.chan[entry.channel].on &&
                findPoly(entry.channel, entry.serial) >= 0)
                voiceOrder[kept++] = entry;
        }
        voiceOrderCount = kept;
    }
    unsigned voices = 0;
    unsigned subVoices = 0;
    for (const tChanState& c : stateLive.chan) {
        if (!c.on) continue;
        voices += static_cast<unsigned>(std::min(voiceCount(c), std::max(c.voiceLimit, 1)));
        subVoices += static_cast<unsigned>(std::max(c.subVoiceTotal, 0));
    }
    sendParamChange(evVoiceCount, (subVoices << 16) | voices);
}

void Ondrix::updateProgressing() {
    kavoSyncScope instance(instanceLock);
    updateProgressingLocked();
}

void Ondrix::updateProgressingLocked() {
    bool progressing = false;
    for (const tChanState& c : stateLive.chan)
        if (c.on &&
            ((c.seqOn && c.seqKeyCount > 0) ||
             (c.mode == chanModeMelody && sharedFlag(c.melody.arpActive) && c.melody.arpKeyCount > 0)))
            progressing = true;
    timeProgressing = progressing;
}

// ---- noteOff -------------------------------------------------------------------------------------------

void Ondrix::noteOff(int firstChan, int lastChan, int key, bool fromSeqOrArp) {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope configuration(syncConfig);
    noteOffLocked(firstChan, lastChan, key, fromSeqOrArp);
}

void Ondrix::noteOffLocked(int firstChan, int lastChan, int key, bool fromSeqOrArp) {
    const int last = std::clamp(lastChan, 0, numChannels - 1);
    for (int ch = std::clamp(firstChan, 0, numChannels - 1); ch <= last; ++ch) {
        tChanState& c = stateLive.chan[ch];
        if (!fromSeqOrArp) {
            if (key >= 0) {
                removeHeldKey(c, key);
                playKeyboard(ch, key, false);
            }
            if (c.seqOn) {
                seqRelease(ch, key);
                continue;
            }
        }
        const bool drum = c.mode == chanModeDrum;
        int note = key + c.transpose;
        if (!drum || (config.drumMasterTranspose & 1)) note += stateLive.masterTranspose;
        if (note < 0 || note > maxNote) continue;
        if (drum) {
            playKeyboard(ch, key, false);
            releaseFirst(c, note, tPoly::keyHeld | tPoly::fadeRequest | tPoly::fading);
        } else if (c.mode == chanModeMelody && !sharedFlag(c.melody.arpActive)) {
            // A monophonic channel goes back to the newest key still held, once the key that sounds
            // is released: an earlier key, or one the channel did not play, leaves the note alone.
            if (releaseFirst(c, note, tPoly::keyHeld | tPoly::fadeRequest) && c.voiceLimit < 2 &&
                heldKeyCount(c) > 0)
                noteOnLocked(ch, ch, newestHeldKey(c), -1, false, false, 0, -1);
        } else if (c.mode == chanModeMelody) {
            arpRelease(ch, key);
        }
    }
}

bool Ondrix::releaseFirst(tChanState& c, int note, uint8_t mask) {
    for (int i = 0; i < voiceCount(c); ++i) {
        tPoly& v = c.poly[i];
        if (v.note == note && (v.flags & mask) == tPoly::keyHeld) {
            v.flags &= static_cast<uint8_t>(~tPoly::keyHeld);
            return true;
        }
    }
    return false;
}

// ---- Silencing -----------------------------------------------------------------------------------------

void Ondrix::allNotesOff(int ch, float meterValue) {
    kavoSyncScope instance(instanceLock);
    allNotesOffLocked(ch, meterValue);
}

void Ondrix::allNotesOffLocked(int ch, float meterValue) {
    if (ch >= numChannels) return;
    for (int n = ch < 0 ? 0 : ch, last = ch < 0 ? numChannels - 1 : ch; n <= last; ++n) {
        tChanState& c = stateLive.chan[n];
        chanLevel[n] = meterValue;
        sendParamChange(evChanLamp + n, static_cast<void*>(nullptr));
        sendParamChange(evKeysReset, static_cast<char>(n), 0, 1, 0);

        c.allocIndex = 0;
        for (int i = 0; i < voiceCount(c); ++i)
            fadeVoice(c.poly[i]);
        c.heldKeyCount = 0;
        c.heldKeys[0] = -1;

        c.seqKeyCount = 0;
        c.seqStep = -1;
        c.seqPlayStep = -1;
        c.seqStartStep = 0;
        for (tSeqLane& lane : c.lane) {
            lane.tie = 0;
            lane.lastNote = -1;
            lane.laneSerial = -1;
        }

        if (c.mode == chanModeMelody) {
            tMelodyChan& m = c.melody;
            c.lfoOut[0] = c.lfoOut[1] = 0.0f;
            c.lfoRandomValue = 0.0f;
            m.lfoPhase = 0;
            m.lfoFraction = 0.0f;
            m.lfoDelayPos = 0.0;
            m.lfoRateFade = 0.0;
            m.lfoDepthFade = 0.0;
            m.arpPlayStep = -1;
            m.arpStep = -1;
            m.arpStartStep = 0;
            m.arpKeyCount = 0;
            m.arpLength = 0;
            m.arpBuilt = 0;
        }
    }
    updateVoicesLocked(true);
    updateProgressingLocked();
    std::fill(std::begin(masterLevel), std::end(masterLevel), 0.0f);
    std::fill(std::begin(masterClip), std::end(masterClip), false);
}

void Ondrix::allSoundOff(int ch, bool keepInserts) {
    kavoSyncScope instance(instanceLock);
    allSoundOffLocked(ch, keepInserts);
}

void Ondrix::allSoundOffLocked(int ch, bool keepInserts) {
    if (ch >= numChannels) return;
    for (int n = ch < 0 ? 0 : ch, last = ch < 0 ? numChannels - 1 : ch; n <= last; ++n) {
        tChanState& c = stateLive.chan[n];
        // The voices vanish: so do their entries, or they would hold places in the voice order
        // that no voice can ever give back.
        int kept = 0;
        for (int i = 0; i < voiceOrderCount; ++i)
            if (voiceOrder[i].channel != n) voiceOrder[kept++] = voiceOrder[i];
        voiceOrderCount = kept;
        c.voiceCount = 0;
        c.subVoiceTotal = 0;
        if (!keepInserts)
            for (tIFX& slot : c.ifx)
                if (slot.effect) slot.effect->init();
        allNotesOffLocked(n, 0.0f);
        // The drum voices went without their pad-off reports: the editor lets go of the pads of
        // each channel silenced, or they would show as held from now on.
        sendParamChange(evDrumPad, static_cast<char>(n), 0, 1, 0);
    }
    for (tSFX& slot : stateLive.sfx)
        if (slot.effect) slot.effect->init();
    // Serials restart only when no voice anywhere can still hold one.
    if (ch < 0) voiceSerial = 0;
    updateVoicesLocked(true);
    timeProgressing = false;
}

void Ondrix::panic() {
    kavoSyncScope instance(instanceLock);
    allNotesOff(-1, 1.0f);
    releasePedals();
}

// ---- Lamps -----------------------------------------------------------------------------------------------

void Ondrix::playKeyboard(int ch, int note, bool on) {
    if (note < firstLampKey || note > lastLampKey) return;
    sendParamChange(evKey + note, static_cast<char>(ch), on ? 1 : 0, 0, 0);
}

void Ondrix::playDrumSlot(int ch, int slot, bool on) {
    if (slot < 0 || slot >= numDrumSlots) return;
    sendParamChange(evDrumPad + slot, static_cast<char>(ch), on ? 1 : 0, 0, 0);
}
