// The instrument's parameter application: setParam and its routes from the host and the editor,
// the bulk re-sending of stored values, the write-back of the live globals, and the accessors the
// editor reads through.

#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/hostParamText.h"
#include "instrument/state/ondrixParamEnv.h"
#include "instrument/state/paramApply.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int numInserts = 2;
constexpr int pitchBend = 0xE0;
// A centred bend's second data byte: the upper seven bits of the 14-bit centre.
constexpr int pitchBendCentreMSB = pitchBendCentre >> 7;
constexpr int maxPage = 4;

bool validChan(int ch) {
    return ch >= 0 && ch < prm::numChans;
}

// The channel values whose applying does more than store them, also when they stay as they were:
// an insert's type makes its effect anew, the LFO's wave restarts the LFO, the arpeggiator's pattern
// and octave make it build its order again, and a wave is looked up again (stopping the voices that
// read the old one). A bulk update applies them even when they did not change.
bool appliesMoreThanStore(int local, int mode) {
    if (local == prm::ifxType || local == prm::ifxType + 1) return true;
    if (local < prm::modeFirst) return false;
    if (mode == chanModeMelody)
        return local == prm::lfoWave || local == prm::oscWave || local == prm::oscWave + 1 ||
               local == prm::arpPatternIndex || local == prm::arpOctave;
    if (mode == chanModeDrum)
        return local <= prm::drumSlotLast &&
               (local - prm::modeFirst) % prm::drumSlotSize == prm::drumWave - prm::modeFirst;
    return false;
}

// The channels a family call covers: one, or all for -1.
struct tChanRange {
    int first;
    int last;
};
tChanRange chanRange(int ch) {
    if (ch == -1) return {0, prm::numChans - 1};
    if (validChan(ch)) return {ch, ch};
    return {0, -1};
}

// What applying a value needs of the instance.
class tOndrixApplyEnv final : public tParamApplyEnv {
public:
    explicit tOndrixApplyEnv(Ondrix& engine) : engine(engine) {}

    bool anyVoiceSounding() const override { return engine.voiceOrderCount > 0; }
    void allNotesOff(int chan, float meter) override { engine.allNotesOff(chan, meter); }
    void allSoundOff(int chan, bool keepInserts) override { engine.allSoundOff(chan, keepInserts); }
    void releasePedals() override { engine.releasePedals(); }
    void applyModeValues(int chan) override {
        const tOndrixParamEnv forms(engine);
        for (int i = prm::chanIndex(chan, prm::modeFirst); i <= prm::chanIndex(chan, prm::lastChanLocal); ++i)
            applyParam(engine.stateLive, forms, *this, true, i,
                       gateParamValue(defaultProgram, i, engine.program.paramValue(i)));
        tChanState& c = engine.stateLive.chan[chan];
        if (c.mode == chanModeMelody)
            engine.checkChanRange(chan, &c.melody);
        else if (c.mode == chanModeDrum)
            engine.checkChanRange(chan, &c.drum);
    }
    bool setOscWavetable(int chan, int index, int number) override {
        return engine.setOscWavetable(chan, index, number);
    }
    void checkChanRange(int chan, tMelodyChan* fields) override { engine.checkChanRange(chan, fields); }
    void checkChanRange(int chan, tDrumChan* fields) override { engine.checkChanRange(chan, fields); }
    float sampleRate() const override { return engine.getSampleRate(); }

private:
    Ondrix& engine;
};

} // namespace

// ---- setParam and its routes ---------------------------------------------------------------------

float Ondrix::getParam(int index) {
    if (index < 0 || index > prm::lastParam) return 0.0f;
    kavoSyncScope hold(instanceLock);
    return program.paramValue(index);
}

void Ondrix::setParam(int index, float value) {
    if (index < 0) return;
    if (index <= prm::lastParam) {
        kavoSyncScope hold(instanceLock);
        value = gateParamValue(defaultProgram, index, value);
        program.setParamValue(index, value);
        tOndrixApplyEnv env(*this);
        applyParam(stateLive, tOndrixParamEnv(*this), env, updatingParams, index, value);
    }
    // After the lock, so that the editor's queue lock is never taken inside it from here.
    sendParamChange(index, value);
}

void Ondrix::setParamAutomated(int index, float value) {
    // An editor index is only reported: it owns no host parameter and needs no lock.
    if (index < 0 || index > prm::lastParam) {
        setParam(index, value);
        return;
    }
    int slot = -1;
    {
        kavoSyncScope instance(instanceLock);
        {
            // The map is held from the look-up to the host parameter's write, so the value lands on
            // this parameter even while another instance changes the map.
            kavoSyncScope hold(syncConfig);
            slot = paramHostSlot(index);
            if (slot >= 0) {
                // The host records what it is told; tell it the value the engine will store.
                value = gateParamValue(defaultProgram, index, value);
                setParameter(slot, value);
            }
        }
        if (slot < 0) setParam(index, value);
    }
    // With no lock held: the host may call back into any instance.
    if (slot >= 0) automateToHost(slot, value);
}

void Ondrix::doSetParameter(int32_t slot, float value) {
    const int index = hostSlotParam(slot);
    if (index <= prm::lastParam) setParam(index, value);
}

float Ondrix::doGetParameter(int32_t slot) {
    const int index = hostSlotParam(slot);
    if (index >= 0 && index <= prm::lastParam) return getParam(index);
    return paramValues[static_cast<std::size_t>(slot)];
}

void Ondrix::doEndEdit(int32_t index) {
    if (index == evPitchWheel) executeEvent(prmGetCurChan(), pitchBend, 0, pitchBendCentreMSB);
}

// ---- Bulk updates ----------------------------------------------------------------------------------

bool Ondrix::setUpdatingParams(bool on) {
    bool old;
    {
        kavoSyncScope hold(instanceLock);
        old = updatingParams;
        updatingParams = on;
    }
    sendParamChange(evBulkUpdate, on ? 1.0f : 0.0f);
    return old;
}

void Ondrix::resendParams(int first, int last, bool toEngine) {
    if (toEngine && appliedValues != nullptr) {
        // A value that equals the one the live state was made from is there already: applying it
        // again would store the same field, and the editor shows it.
        const int chan =
            first < prm::firstChanLocal ? -1 : (first - prm::firstChanLocal) / prm::chanBlockSize;
        const int base = chan < 0 ? 0 : prm::chanIndex(chan, 0);
        for (int i = first; i <= last; ++i) {
            const std::size_t at = 4 * static_cast<std::size_t>(i);
            if (std::memcmp(program.values + at, appliedValues + at, 4) == 0 &&
                (chan < 0 || !appliesMoreThanStore(i - base, stateLive.chan[chan].mode)))
                continue;
            setParam(i, program.paramValue(i));
        }
        return;
    }
    for (int i = first; i <= last; ++i) {
        if (toEngine)
            setParam(i, program.paramValue(i));
        else if (editor)
            editor->addParamChange(i, program.paramValue(i));
    }
}

void Ondrix::keepAppliedValues(int ch) {
    kavoSyncScope hold(instanceLock);
    const tChanRange range = chanRange(ch);
    if (ch < 0) {
        std::memcpy(appliedCopy, program.values, sizeof appliedCopy);
    } else if (range.first <= range.last) {
        const std::size_t first = 4 * static_cast<std::size_t>(prm::chanIndex(ch, prm::firstChanLocal));
        std::memcpy(appliedCopy + first, program.values + first, 4 * prm::chanBlockSize);
    }
    for (int c = range.first; c <= range.last; ++c)
        appliedModes[c] = stateLive.chan[c].mode;
}

void Ondrix::updateParams(bool toEngine) {
    kavoSyncScope hold(instanceLock);
    updateGlobalParams(toEngine);
    updateChanParams(-1, toEngine, false);
}

void Ondrix::updateGlobalParams(bool toEngine) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    const bool old = setUpdatingParams(true);
    if (editor) editor->updateGlobalParams();
    resendParams(0, prm::numGlobal - 1, toEngine);
    setUpdatingParams(old);
}

void Ondrix::updateSFXParams(bool toEngine) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    const bool old = setUpdatingParams(true);
    resendParams(9, prm::numGlobal - 1, toEngine);
    setUpdatingParams(old);
}

// updateParams and updateChanParams only gather the others, which frame their own bulk updates: a
// frame around them would make each one see a bulk update running and send nothing to the editor.
void Ondrix::updateChanParams(int ch, bool toEngine, bool keepDrumView) {
    kavoSyncScope hold(instanceLock);
    updateChanCommonParams(ch, toEngine);
    updateChanSeqParams(ch, toEngine);
    updateChanMDParams(ch, toEngine, keepDrumView);
}

void Ondrix::updateChanCommonParams(int ch, bool toEngine) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    const bool old = setUpdatingParams(true);
    const tChanRange range = chanRange(ch);
    for (int c = range.first; c <= range.last; ++c) {
        sendParamChange(evChanName + c, 1.0f);
        resendParams(prm::chanIndex(c, prm::commonFirst), prm::chanIndex(c, prm::seqFirst - 1), toEngine);
    }
    setUpdatingParams(old);
}

void Ondrix::updateChanSeqParams(int ch, bool toEngine) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    const bool old = setUpdatingParams(true);
    const tChanRange range = chanRange(ch);
    for (int c = range.first; c <= range.last; ++c)
        resendParams(prm::chanIndex(c, prm::seqFirst), prm::chanIndex(c, prm::laneLast), toEngine);
    setUpdatingParams(old);
}

void Ondrix::updateChanMDParams(int ch, bool toEngine, bool keepDrumView) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    const tChanRange range = chanRange(ch);
    for (int c = range.first; c <= range.last; ++c) {
        const bool old = setUpdatingParams(true);
        tChanState& chan = stateLive.chan[c];
        // The modes share their fields: after a change of mode every value of the new one is
        // applied.
        const uint8_t* const applied = appliedValues;
        if (appliedModes[c] != chan.mode) appliedValues = nullptr;
        if (chan.mode == chanModeMelody) {
            resendParams(prm::chanIndex(c, prm::modeFirst), prm::chanIndex(c, prm::melodyLast), toEngine);
        } else if (c == prmGetCurChan() && !keepDrumView) {
            const int slot = prmGetCurDrumSlot(c);
            sendParamChange(evDrumPad + slot, static_cast<char>(c), 0, 1, 0);
            const int slotFirst = prm::chanIndex(c, prm::modeFirst + prm::drumSlotSize * slot);
            if (toEngine) {
                // The editor shows one slot, but the engine must get every slot: values it did
                // not get would keep playing while the program holds others.
                resendParams(prm::chanIndex(c, prm::modeFirst), prm::chanIndex(c, prm::lastChanLocal), true);
            } else {
                resendParams(slotFirst, slotFirst + prm::drumSlotSize - 1, false);
                resendParams(prm::chanIndex(c, prm::drumCommonFirst), prm::chanIndex(c, prm::lastChanLocal),
                             false);
            }
        } else {
            resendParams(prm::chanIndex(c, prm::modeFirst), prm::chanIndex(c, prm::lastChanLocal), toEngine);
        }
        appliedValues = applied;
        setUpdatingParams(old);
        if (chan.mode == chanModeMelody)
            checkChanRange(c, &chan.melody);
        else if (chan.mode == chanModeDrum)
            checkChanRange(c, &chan.drum);
    }
}

void Ondrix::updateChanDrumSlotParams(int slot, bool toEngine) {
    kavoSyncScope hold(instanceLock);
    if (updatingParams && !toEngine) return;
    if (slot < -1 || slot >= prm::numDrumSlots) return;
    const bool old = setUpdatingParams(true);
    const int ch = prmGetCurChan();
    const int first = slot < 0 ? 0 : slot;
    const int last = slot < 0 ? prm::numDrumSlots - 1 : slot;
    resendParams(prm::chanIndex(ch, prm::modeFirst + prm::drumSlotSize * first),
                 prm::chanIndex(ch, prm::modeFirst + prm::drumSlotSize * (last + 1) - 1), toEngine);
    setUpdatingParams(old);
}

void Ondrix::preserveGlobalParams(int n, bool withSFX) {
    // The instance has one program: every valid number names it, and its tempo, page and
    // selections are already the current program's.
    if (n != -1 && (n < 0 || n >= numPrograms)) return;
    kavoSyncScope hold(instanceLock);
    preserveGlobalValues(stateLive, program, withSFX);
}

void Ondrix::getLinkedChans(int ch, int* first, int* last) {
    if (!validChan(ch)) {
        if (first) *first = 0;
        if (last) *last = -1;
        return;
    }
    kavoSyncScope hold(instanceLock);
    linkedChans(stateLive, ch, first, last);
}

// ---- Accessors -------------------------------------------------------------------------------------

float Ondrix::prmGetBPM() {
    kavoSyncScope hold(instanceLock);
    return program.tempo;
}

void Ondrix::prmSetBPM(float bpm) {
    // A tempo of 0 or below would stop or reverse the own clock.
    if (!std::isfinite(bpm)) return;
    kavoSyncScope hold(instanceLock);
    program.tempo = std::clamp(bpm, tempoMin, tempoMax);
}

bool Ondrix::prmGetBPMSync() {
    kavoSyncScope hold(instanceLock);
    return (program.tempoSync & 1) != 0;
}

void Ondrix::prmSetBPMSync(bool on) {
    kavoSyncScope hold(instanceLock);
    program.tempoSync = on ? 1 : 0;
}

int Ondrix::prmGetMode() {
    kavoSyncScope hold(instanceLock);
    return static_cast<int>(std::min(uint32_t{program.page}, uint32_t{maxPage}));
}

void Ondrix::prmSetMode(int mode) {
    if (mode < 0 || mode > maxPage) return;
    kavoSyncScope hold(instanceLock);
    program.page = static_cast<uint32_t>(mode);
}

int Ondrix::prmGetCurChan() {
    kavoSyncScope hold(instanceLock);
    return static_cast<int>(std::min(uint32_t{program.curChan}, uint32_t{prm::numChans - 1}));
}

void Ondrix::prmSetCurChan(int ch) {
    if (!validChan(ch)) return;
    kavoSyncScope hold(instanceLock);
    const int old = prmGetCurChan();
    program.curChan = static_cast<uint32_t>(ch);
    if (!stateLive.priorityMode) return;
    // In priority mode the messages follow the channel being edited: the note-offs and pedal lifts
    // of what the old channel's layer holds would reach the new one and never end it there.
    int first = ch, last = ch;
    getLinkedChans(ch, &first, &last);
    if (old >= first && old <= last) return;
    getLinkedChans(old, &first, &last);
    // Only what waits for such a message is let go: notes already in their release ring on.
    for (int c = first; c <= last; ++c) {
        tChanMIDI& pedals = chanMIDI[c];
        if (stateLive.chan[c].heldKeyCount > 0 || pedals.sustain != 0 || pedals.sostenuto != 0)
            allNotesOff(c, 0.0f);
        pedals.sustain = 0;
        pedals.sostenuto = 0;
    }
}

int Ondrix::prmGetCurDrumSlot(int ch) {
    if (!validChan(ch)) return 0;
    kavoSyncScope hold(instanceLock);
    return static_cast<int>(std::min(uint32_t{program.curDrumSlot[ch]}, uint32_t{prm::numDrumSlots - 1}));
}

void Ondrix::prmSetCurDrumSlot(int ch, int slot) {
    if (!validChan(ch) || slot < 0 || slot >= prm::numDrumSlots) return;
    kavoSyncScope hold(instanceLock);
    program.curDrumSlot[ch] = static_cast<uint32_t>(slot);
}

bool Ondrix::getPriority() {
    kavoSyncScope hold(instanceLock);
    return stateLive.priorityMode;
}

bool Ondrix::getMasterIFXOn() {
    kavoSyncScope hold(instanceLock);
    return stateLive.masterIFXOn;
}

namespace {

bool validLane(int l) {
    return l >= 0 && l < numSeqLanes;
}

bool validStep(int i) {
    return i >= 0 && i < numSeqSteps;
}

} // namespace

template <class T, class Read> T Ondrix::readChan(int ch, bool inside, T outside, Read read) {
    if (!inside || !validChan(ch)) return outside;
    kavoSyncScope hold(instanceLock);
    return read(stateLive.chan[ch]);
}

bool Ondrix::getChanOn(int ch) {
    return readChan(ch, true, false, [](const tChanState& c) { return c.on; });
}

int Ondrix::getChanMode(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.mode; });
}

int Ondrix::getChanBus(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.outputBus; });
}

int Ondrix::getChanTranspose(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.transpose; });
}

int Ondrix::getChanPoly(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.voiceCount; });
}

int Ondrix::getChanIFXType(int ch, int k) {
    return readChan(ch, k >= 0 && k < numInserts, 0, [k](const tChanState& c) { return c.ifx[k].type; });
}

int Ondrix::getChanDrumMuteGroup(int ch, int s) {
    return readChan(ch, s >= 0 && s < prm::numDrumSlots, 0,
                    [s](const tChanState& c) { return c.drum.slot[s].muteGroup; });
}

bool Ondrix::getChanDrumMIDISelect(int ch) {
    return readChan(ch, true, false, [](const tChanState& c) { return sharedFlag(c.drum.midiSelect); });
}

bool Ondrix::getSeqOn(int ch) {
    return readChan(ch, true, false, [](const tChanState& c) { return c.seqOn; });
}

int Ondrix::getSeqPart(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.seqPart; });
}

bool Ondrix::getSeqTriplet(int ch) {
    return readChan(ch, true, false, [](const tChanState& c) { return c.seqTriplet; });
}

int Ondrix::getSeqLen(int ch) {
    return readChan(ch, true, 0, [](const tChanState& c) { return c.seqLength; });
}

bool Ondrix::getSeqLaneOn(int ch, int l) {
    return readChan(ch, validLane(l), false, [l](const tChanState& c) { return c.lane[l].on; });
}

int Ondrix::getSeqLaneBase(int ch, int l) {
    return readChan(ch, validLane(l), 0, [l](const tChanState& c) { return c.lane[l].base; });
}

int Ondrix::getSeqStepNote(int ch, int l, int i) {
    return readChan(ch, validLane(l) && validStep(i), 0,
                    [l, i](const tChanState& c) { return c.lane[l].step[i].code; });
}

float Ondrix::getSeqStepVolume(int ch, int l, int i) {
    return readChan(ch, validLane(l) && validStep(i), 0.0f,
                    [l, i](const tChanState& c) { return c.lane[l].step[i].volume; });
}

bool Ondrix::getTimeProgressing() {
    kavoSyncScope hold(instanceLock);
    return timeProgressing;
}

bool Ondrix::getForcedStereoMixdown() {
    kavoSyncScope hold(instanceLock);
    return forcedStereoMixdown;
}

Ondrix::tProgram* Ondrix::getCurProgram() {
    return &program;
}
