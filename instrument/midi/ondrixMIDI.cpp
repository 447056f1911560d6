// The instrument's side of the MIDI interpreter: the locks, the host's bytes, the General MIDI
// resets, the pedals, and the controller assignments as members of the instance.
#include "instrument/Ondrix.h"

#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/midi/midiInterpreter.h"
#include "instrument/state/paramApply.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"

// The interpreter's view of one instance. It lives for one message, while the instance lock and
// syncConfig are held, so the voice operations run in their forms that take neither again.
class Ondrix::tMIDIEnvOfInstance final : public tMIDIEnv {
public:
    // Holds a reference only, so the instance must outlive this view; each message builds a new
    // one on the stack.
    explicit tMIDIEnvOfInstance(Ondrix& o) : o(o) {}

    tChanMIDI* midiState() override { return o.chanMIDI; }
    tEngineState& liveState() override { return o.stateLive; }
    // Not taken from o: this is the configuration all instances read, kept steady for the whole
    // message by the syncConfig the caller holds.
    const tConfig& configuration() override { return config; }
    int editedChan() override { return o.editedChan(); }
    // The interpreter's channel is always one of the 16.
    void linkedChans(int ch, int* first, int* last) override { ::linkedChans(o.stateLive, ch, first, last); }
    void noteOn(int first, int last, int key, int velocity) override {
        o.noteOnLocked(first, last, key, velocity, false, false, 0, -1);
    }
    void noteOff(int first, int last, int key) override { o.noteOffLocked(first, last, key, false); }
    void allSoundOff(int ch) override { o.allSoundOffLocked(ch, false); }
    void allNotesOff(int ch) override { o.allNotesOffLocked(ch, 0.0f); }
    void resetControls(int ch) override { o.resetMIDIControls(ch, true); }
    void setParam(int index, float value) override { o.setParam(index, value); }
    void setParamAutomated(int index, float value) override { o.setParamAutomated(index, value); }
    // A number outside the table gives -1, the same answer as a category that is not loaded, so
    // the interpreter needs only one test.
    int patchCategory(int number) override {
        return number >= 0 && number < numCategoryNumbers ? seqnPatch[number] : -1;
    }
    // The position is checked against both the loaded count and the table's capacity; 0 for
    // anything outside them means a program change finds no patch to load.
    int patchCount(int category) override {
        if (category < 0 || category >= patchList.numCategories || category >= maxPatchCategories) return 0;
        return patchList.categories[category].numPatches;
    }
    void loadPatch(int ch, int category, int patch) override { o.loadPatch(ch, category, patch); }
    void GMReset() override { o.GMReset(); }
    void notify(int event, float value) override { o.sendParamChange(event, value); }
    // The null pointer cast to void* picks the sendParamChange overload that takes a pointer, not
    // the float one, so the event goes out without a value.
    void notify(int event) override { o.sendParamChange(event, static_cast<void*>(nullptr)); }

private:
    Ondrix& o;
};

// The char bytes are read unsigned with data cut to 7 bits, then limited again by the int form;
// the result is the same as for the numeric entry.
void Ondrix::executeEvent(char* midi) {
    if (!midi) return;
    const tMIDIMessage m = midiMessageFromBytes(midi);
    executeEvent(m.chan, m.type, m.data1, m.data2);
}

// Sent with learn on, so a controller message from here can complete a pending MIDI learn.
void Ondrix::executeEvent(int ch, int type, int data1, int data2) {
    executeMessage(midiMessageLimited(ch, type, data1, data2), true);
}

// Bend LSB 0 and MSB 64 give 64 × 128 = 8192, the centre of the 14-bit range 0..16383. Learn is
// off, so a reset never completes a pending learn.
void Ondrix::centreBend(int ch) {
    executeMessage(midiMessageLimited(ch, 0xE0, 0, 64), false);
}

// The instance lock comes first and syncConfig second, the same order doVendorSpecific takes them
// in.
void Ondrix::executeMessage(const tMIDIMessage& message, bool learn) {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope configuration(syncConfig);
    executeMessageLocked(message, learn);
}

void Ondrix::executeMessageLocked(const tMIDIMessage& message, bool learn) {
    // The hook sees every message before it is interpreted, including messages that end up
    // changing nothing.
    if (tEngineCallHook* hook = engineCallHook())
        hook->midi(*this, message.chan, message.type, message.data1, message.data2);
    tMIDIEnvOfInstance env(*this);
    executeMIDIMessage(env, message, learn);
}

void Ondrix::executeSysEx(const uint8_t* data, int32_t length) {
    // Checked before the locks are taken, so an empty or null message costs no locking.
    if (!data || length <= 0) return;
    kavoSyncScope instance(instanceLock);
    kavoSyncScope configuration(syncConfig);
    executeSysExLocked(data, length);
}

void Ondrix::executeSysExLocked(const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return;
    // The length is positive after the check above, so the conversion cannot wrap.
    const auto size = static_cast<std::size_t>(length);
    if (tEngineCallHook* hook = engineCallHook()) hook->sysEx(*this, data, size);
    tMIDIEnvOfInstance env(*this);
    executeMIDISysEx(env, data, size);
}

// The order matters: the controllers are cleared first, then parameters are reset while global
// ones are kept, and only values the reset changed are applied before any patch is loaded.
void Ondrix::GMReset() {
    kavoSyncScope instance(instanceLock);
    resetMIDIControls(-1, false);
    // Most of what the live state was made from stays: the update applies what the reset moved.
    keepAppliedValues(-1);
    resetParams(-1);
    preserveGlobalParams(-1, false);
    {
        tAppliedValuesScope changedOnly(*this);
        updateParams(true);
    }
    // The rhythm channel gets the second loaded category and the others get the first, each at
    // patch 0, with its rhythm flag set to match.
    for (int ch = 0; ch < numChannels; ++ch) {
        chanMIDI[ch].rhythmPart = ch == rhythmChan ? 1 : 0;
        loadPatch(ch, ch == rhythmChan ? 1 : 0, 0);
    }
    setProgramName("GM Default");
}

void Ondrix::GSReset() {
    kavoSyncScope instance(instanceLock);
    const float volume = getParam(prm::masterVolume);
    GMReset();
    setParam(prm::masterVolume, volume);
}

// Only the pedal flags are cleared; no note-off is sent, so doSuspend silences the voices itself
// afterwards.
void Ondrix::releasePedals() {
    for (tChanMIDI& c : chanMIDI) {
        c.sustain = 0;
        c.sostenuto = 0;
    }
}

// Taking the mark clears it before the save, so a change marked during the save is still there for
// the next call. The result is 0 when nothing had changed.
int Ondrix::saveAutomationIfChanged() {
    if (!takeMIDIassignChanged()) return 0;
    const int result = saveAutomation();
    // A failed save keeps the mark, so that the next chance tries again.
    if (result != 0) markMIDIassignChanged();
    return result;
}

// Each of these forwards to the global function of the same row; the bool it returns is dropped.
void Ondrix::regMIDIassignGL(short code, int index, float minimum, float maximum, bool reversed) {
    ::regMIDIassignGL(code, index, minimum, maximum, reversed);
}

void Ondrix::regMIDIassignCH(short code, int index, float minimum, float maximum, bool reversed) {
    ::regMIDIassignCH(code, index, minimum, maximum, reversed);
}

void Ondrix::regMIDIassignSQ(short code, int index, float minimum, float maximum, bool reversed) {
    ::regMIDIassignSQ(code, index, minimum, maximum, reversed);
}

void Ondrix::regMIDIassignMD(int row, short code, int index, float minimum, float maximum, bool reversed) {
    ::regMIDIassignMD(row, code, index, minimum, maximum, reversed);
}

void Ondrix::regMIDIassignCT(short code, int index, float minimum, float maximum, bool reversed) {
    ::regMIDIassignCT(code, index, minimum, maximum, reversed);
}
