/*
 * Implements the test host's half of the conversation. hostCall answers the plug-in's callbacks
 * from what the test set up and records what was asked: counts and the time filter go into
 * atomics, and the lists go under the mutex, because those calls can arrive from the plug-in's own
 * threads. The driving methods send opcodes through dispatch or call the record's function slots
 * directly. Text queries pass through askText's guard-filled buffer. Event sends rebuild a member
 * list, and each block first sizes the host-owned channel buffers from the record's counts.
 */
#include "tests/support/InProcessHost.h"

#include "platform/vst24/vstText.h"

#include <cstring>

// Each path is a string macro fixed when the tests are built, not looked up at run time.
std::string testSynthPath() {
    return ONDRIX_TEST_SYNTH_PATH;
}

std::string testSynthEditorPath() {
    return ONDRIX_TEST_SYNTH_EDITOR_PATH;
}

std::string testSynthSkinnedPath() {
    return ONDRIX_TEST_SYNTH_SKINNED_PATH;
}

std::string shellProbePath() {
    return ONDRIX_SHELL_PROBE_PATH;
}

std::string ondrixPluginPath() {
    return ONDRIX_PLUGIN_PATH;
}

// Unloads before the member buffers, records and event list are destroyed, which the language does
// only after this body.
InProcessHost::~InProcessHost() {
    unload();
}

void InProcessHost::setTimeInfo(std::optional<VstTimeInfo> info) {
    std::lock_guard guard(lock);
    timeAnswer = info;
}

// Negative indexes are ignored. The record grows on demand with new slots left connected, so
// setOutputConnected(3, false) on an empty record gives four slots with only slot 3 marked.
void InProcessHost::setOutputConnected(int32_t index, bool connected) {
    std::lock_guard guard(lock);
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= disconnectedOutputs.size())
        disconnectedOutputs.resize(static_cast<std::size_t>(index) + 1, false);
    disconnectedOutputs[static_cast<std::size_t>(index)] = !connected;
}

// Opcodes outside 0..kOpcodeSlots-1 are never counted, so they always read 0; the atomic load
// needs no lock.
int InProcessHost::calls(int32_t opcode) const {
    return opcode >= 0 && static_cast<std::size_t>(opcode) < kOpcodeSlots
               ? callCounts[static_cast<std::size_t>(opcode)].load()
               : 0;
}

std::vector<InProcessHost::Automation> InProcessHost::automation() const {
    std::lock_guard guard(lock);
    return automationRecord;
}

// Any opcode other than audioMasterBeginEdit returns the end-edit list.
std::vector<int32_t> InProcessHost::edits(int32_t opcode) const {
    std::lock_guard guard(lock);
    return opcode == audioMasterBeginEdit ? beginEdits : endEdits;
}

std::vector<std::pair<int32_t, int32_t>> InProcessHost::windowSizes() const {
    std::lock_guard guard(lock);
    return windowSizeRecord;
}

// The counters and the time filter are atomics reset outside the lock; the lists are cleared under
// it.
void InProcessHost::clearRecord() {
    for (auto& count : callCounts)
        count = 0;
    timeFilter = 0;
    std::lock_guard guard(lock);
    automationRecord.clear();
    beginEdits.clear();
    endEdits.clear();
    windowSizeRecord.clear();
}

// Each callback with an opcode below kOpcodeSlots is counted before it is answered, including
// those that fall to the default answer of 0.
intptr_t InProcessHost::hostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (opcode >= 0 && static_cast<std::size_t>(opcode) < kOpcodeSlots)
        ++callCounts[static_cast<std::size_t>(opcode)];
    switch (opcode) {
    case audioMasterVersion:
        return hostVersion;
    case audioMasterAutomate: {
        std::lock_guard guard(lock);
        automationRecord.push_back({index, opt});
        return 0;
    }
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime: {
        // Keeps the flags mask the plug-in asked with, for lastTimeFilter.
        timeFilter = static_cast<int32_t>(value);
        std::lock_guard guard(lock);
        // With no answer set, a null pointer tells the plug-in there is no time information.
        if (!timeAnswer) return 0;
        // The answer is copied into a member so the returned pointer stays valid after the lock is
        // released, until the next time request overwrites it.
        timeGiven = *timeAnswer;
        return reinterpret_cast<intptr_t>(&timeGiven);
    }
    case audioMasterPinConnected: {
        std::lock_guard guard(lock);
        // Only output pins (value nonzero) recorded as disconnected answer 1; inputs and outputs
        // beyond the record answer 0.
        const bool output = value != 0;
        const bool disconnected = output && index >= 0 &&
                                  static_cast<std::size_t>(index) < disconnectedOutputs.size() &&
                                  disconnectedOutputs[static_cast<std::size_t>(index)];
        return disconnected ? 1 : 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
        std::lock_guard guard(lock);
        (opcode == audioMasterBeginEdit ? beginEdits : endEdits).push_back(index);
        return editAnswer;
    }
    case audioMasterSizeWindow: {
        std::lock_guard guard(lock);
        // index carries the width and value the height, stored in that order for windowSizes.
        windowSizeRecord.emplace_back(index, static_cast<int32_t>(value));
        return editAnswer;
    }
    case audioMasterGetVendorString:
        // Both strings are copied with the vendor text size as their limit.
        vstCopyText(static_cast<char*>(ptr), "Kestrova", kVstVendorTextSize);
        return 1;
    case audioMasterGetProductString:
        vstCopyText(static_cast<char*>(ptr), "In-process test host", kVstVendorTextSize);
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    default:
        return 0;
    }
}

// The sample rate travels in the float argument and the block size in value; resume then sends
// effMainsChanged with 1.
void InProcessHost::start(float sampleRate, int32_t blockSize) {
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    resume();
}

// The host's buffer is larger than the layer may fill, with a guard byte pattern behind the
// limit the caller names, so an overlong write shows up in the returned text.
std::string InProcessHost::askText(int32_t opcode, int32_t index, std::size_t bufferSize) {
    // The first byte is zeroed so a plug-in that writes nothing yields an empty string.
    std::vector<char> buffer(bufferSize + 64, '\x7F');
    buffer[0] = '\0';
    dispatch(opcode, index, 0, buffer.data());
    // strnlen is bounded by the whole buffer, so a missing terminator returns the text plus guard
    // bytes instead of reading past the end.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::string InProcessHost::effectName() {
    return askText(effGetEffectName, 0, kVstEffectNameSize);
}
std::string InProcessHost::vendorString() {
    return askText(effGetVendorString, 0, kVstVendorTextSize);
}
std::string InProcessHost::productString() {
    return askText(effGetProductString, 0, kVstVendorTextSize);
}
std::string InProcessHost::programName() {
    return askText(effGetProgramName, 0, kVstProgramNameSize);
}
std::string InProcessHost::parameterName(int32_t index) {
    return askText(effGetParamName, index, kVstParamTextSize);
}
std::string InProcessHost::parameterLabel(int32_t index) {
    return askText(effGetParamLabel, index, kVstParamTextSize);
}
std::string InProcessHost::parameterDisplay(int32_t index) {
    return askText(effGetParamDisplay, index, kVstParamTextSize);
}

int32_t InProcessHost::canDo(const std::string& text) {
    // A non-const copy is needed because dispatch takes a writable pointer; it also keeps the
    // caller's string out of the plug-in's reach.
    std::string copy = text;
    return static_cast<int32_t>(dispatch(effCanDo, 0, 0, copy.data()));
}

void InProcessHost::setParameter(int32_t index, float value) {
    // Without a loaded effect, setting does nothing and reading returns 0.
    if (AEffect* e = effect()) e->setParameter(e, index, value);
}

float InProcessHost::getParameter(int32_t index) {
    AEffect* e = effect();
    return e ? e->getParameter(e, index) : 0.0f;
}

std::vector<uint8_t> InProcessHost::getChunk(bool isPreset) {
    void* data = nullptr;
    // The plug-in writes a pointer to its data into data and returns the size. The bytes are
    // copied at once into a vector the test owns, and a size of zero or less or a null pointer
    // gives an empty vector.
    const intptr_t size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t InProcessHost::setChunk(const std::vector<uint8_t>& data, bool isPreset) {
    std::vector<uint8_t> copy = data; // the host's memory, as a host would hand it over
    // The size goes in value and the pointer in ptr; index 1 means a preset and 0 a bank.
    return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data());
}

intptr_t InProcessHost::sendMidi(const std::vector<MidiMessage>& messages) {
    // The list is a member, so what dispatch hands over stays alive after this returns, until the
    // next send clears it; each message becomes three bytes at its delta.
    events.clear();
    for (const MidiMessage& message : messages) {
        const uint8_t bytes[3] = {message.status, message.data1, message.data2};
        events.addMidi(message.delta, bytes, 3);
    }
    return dispatch(effProcessEvents, 0, 0, events.list());
}

intptr_t InProcessHost::sendSysex(int32_t delta, const std::vector<uint8_t>& bytes) {
    // Held in a member so the bytes passed to addSysex stay alive until the next sysex send.
    sysexBytes = bytes;
    events.clear();
    events.addSysex(delta, sysexBytes.data(), sysexBytes.size());
    return dispatch(effProcessEvents, 0, 0, events.list());
}

void InProcessHost::prepareBuffers(int32_t frames) {
    AEffect* e = effect();
    // A negative frame count sizes buffers to zero.
    const auto size = static_cast<std::size_t>(frames > 0 ? frames : 0);
    // Buffers only grow and keep their content, while the pointer arrays are rebuilt every time
    // because a resize can move the data; for the test synth that means four output buffers of at
    // least 512 samples.
    const auto grow = [size](std::vector<std::vector<float>>& buffers, std::vector<float*>& pointers,
                             int32_t count) {
        buffers.resize(static_cast<std::size_t>(count > 0 ? count : 0));
        pointers.clear();
        for (auto& buffer : buffers) {
            if (buffer.size() < size) buffer.resize(size, 0.0f);
            pointers.push_back(buffer.data());
        }
    };
    grow(inputs, inputPointers, e ? e->numInputs : 0);
    grow(outputs, outputPointers, e ? e->numOutputs : 0);
}

void InProcessHost::processReplacing(int32_t frames) {
    AEffect* e = effect();
    if (!e) return;
    prepareBuffers(frames);
    e->processReplacing(e, inputPointers.data(), outputPointers.data(), frames);
}

void InProcessHost::process(int32_t frames) {
    AEffect* e = effect();
    if (!e) return;
    prepareBuffers(frames);
    e->process(e, inputPointers.data(), outputPointers.data(), frames);
}

void InProcessHost::fillOutputs(float value, int32_t frames) {
    // Fills every sample of each output buffer, including those beyond frames, so a later block
    // shows which samples the plug-in actually wrote.
    prepareBuffers(frames);
    for (auto& buffer : outputs)
        std::fill(buffer.begin(), buffer.end(), value);
}
