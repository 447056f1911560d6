/*
 * Answers the version-2 host requests and wraps the version-2 calls to the host. dispatcher
 * handles its own opcodes and passes every other one to AudioEffect::dispatcher, so both layers
 * share one entry. The default answers here say no, report nothing, or derive from state the base
 * already keeps. Texts passing between host and plug-in go through zeroed scratch buffers and are
 * cut before they reach the other side, and pin records go through a local copy.
 */
#include "platform/vst24/AudioEffectX.h"

#include "platform/vst24/AEffEditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount)
    : AudioEffect(hostCallback, programCount, paramCount) {}

int32_t AudioEffectX::processEvents(const VstEvents* events) {
    (void)events;
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int32_t index) {
    // Example with numParams 4: index 3 answers true, while 4 and -1 answer false.
    return index >= 0 && index < numParams;
}

bool AudioEffectX::string2parameter(int32_t index, const char* text) {
    (void)index;
    (void)text;
    return false;
}

bool AudioEffectX::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    (void)index;
    (void)text;
    return false;
}

bool AudioEffectX::getInputProperties(int32_t index, VstPinProperties* properties) {
    (void)index;
    (void)properties;
    return false;
}

bool AudioEffectX::getOutputProperties(int32_t index, VstPinProperties* properties) {
    (void)index;
    (void)properties;
    return false;
}

VstPlugCategory AudioEffectX::getPlugCategory() {
    // The answer comes from the record's effFlagsIsSynth bit, so a derived class that sets that
    // bit through setFlag reports itself as a synth without overriding this.
    return (flags() & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategEffect;
}

bool AudioEffectX::getEffectName(char* name) {
    (void)name;
    return false;
}

bool AudioEffectX::getVendorString(char* text) {
    (void)text;
    return false;
}

bool AudioEffectX::getProductString(char* text) {
    (void)text;
    return false;
}

intptr_t AudioEffectX::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;
    return 0;
}

int32_t AudioEffectX::canDo(const char* text) {
    (void)text;
    return 0;
}

int32_t AudioEffectX::beginLoadBank(const VstPatchChunkInfo* info) {
    (void)info;
    return 0;
}

int32_t AudioEffectX::beginLoadProgram(const VstPatchChunkInfo* info) {
    (void)info;
    return 0;
}

bool AudioEffectX::beginEdit(int32_t index) {
    // Without a host, callHost answers 0, so beginEdit and endEdit then answer false.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::wantEvents(int32_t filter) {
    // The filter travels in the value slot.
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

const VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    // The host's answer is reinterpreted as a pointer; 0, which is also the answer without a host,
    // gives nullptr.
    return reinterpret_cast<const VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::isInputConnected(int32_t index) {
    // The host answers 0 for a connected pin, so without a host every pin reads as connected.
    return callHost(audioMasterPinConnected, index, 0) == 0;
}

bool AudioEffectX::isOutputConnected(int32_t index) {
    return callHost(audioMasterPinConnected, index, 1) == 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// The host writes as much as it likes; it gets a scratch buffer and the caller the cut copy.
bool AudioEffectX::askHostText(int32_t opcode, char* text) {
    // A null destination is refused before the host is asked.
    if (!text) return false;
    char scratch[kVstTextScratchSize] = {};
    const bool answered = callHost(opcode, 0, 0, scratch) != 0;
    // A terminator is forced even if the host filled the whole scratch buffer. On a refused
    // request the caller receives empty text rather than whatever the host may have written.
    scratch[kVstTextScratchSize - 1] = '\0';
    vstCopyText(text, answered ? scratch : "", kVstVendorTextSize);
    return answered;
}

bool AudioEffectX::getHostVendorString(char* text) {
    return askHostText(audioMasterGetVendorString, text);
}

bool AudioEffectX::getHostProductString(char* text) {
    return askHostText(audioMasterGetProductString, text);
}

int32_t AudioEffectX::getHostVendorVersion() {
    // The host's pointer-sized answer is cut to 32 bits.
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

int32_t AudioEffectX::canHostDo(const char* text) {
    if (!text) return 0;
    // The const_cast only fits the void* slot. Null text answers 0 without calling the host.
    return static_cast<int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

namespace {

// Pin labels go to the host through a copy of its record, with both labels terminated.
intptr_t answerPin(void* ptr, bool (AudioEffectX::*query)(int32_t, VstPinProperties*), AudioEffectX* self,
                   int32_t index) {
    if (!ptr) return 0;
    // Because the record is a zeroed local one, the host's record is written only when the query
    // answers true, and then written whole, with future bytes zero unless the query set them.
    VstPinProperties pin{};
    if (!(self->*query)(index, &pin)) return 0;
    pin.label[sizeof(pin.label) - 1] = '\0';
    pin.shortLabel[sizeof(pin.shortLabel) - 1] = '\0';
    *static_cast<VstPinProperties*>(ptr) = pin;
    return 1;
}

} // namespace

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case effProcessEvents:
        // A null event list answers 0 without reaching processEvents.
        if (!ptr) return 0;
        return processEvents(static_cast<const VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        if (!ptr) return 0;
        return string2parameter(index, static_cast<const char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        return answerText(ptr, kVstProgramNameSize, [&](char* text) {
            // The category comes from the value slot and the program number from index.
            return getProgramNameIndexed(static_cast<int32_t>(value), index, text);
        });
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return answerPin(ptr, &AudioEffectX::getInputProperties, this, index);
    case effGetOutputProperties:
        return answerPin(ptr, &AudioEffectX::getOutputProperties, this, index);
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return answerText(ptr, kVstEffectNameSize, [&](char* text) { return getEffectName(text); });
    case effGetVendorString:
        return answerText(ptr, kVstVendorTextSize, [&](char* text) { return getVendorString(text); });
    case effGetProductString:
        return answerText(ptr, kVstVendorTextSize, [&](char* text) { return getProductString(text); });
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        if (!ptr) return 0;
        return canDo(static_cast<const char*>(ptr));
    case effKeysRequired:
        // Inverted: a plug-in that does not know the request answers 0, which hosts read as
        // "needs keys".
        return keysRequired() ? 0 : 1;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        AEffEditor* editor = getEditor();
        if (!editor) return 0;
        // index becomes the character, while value and opt are narrowed to the virtual-key and
        // modifier bytes.
        VstKeyCode key{index, static_cast<uint8_t>(value), static_cast<uint8_t>(opt)};
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        if (!getEditor()) return 0;
        return getEditor()->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effBeginLoadBank:
        // A missing info answers -1, the value that means not loadable.
        if (!ptr) return -1;
        return beginLoadBank(static_cast<const VstPatchChunkInfo*>(ptr));
    case effBeginLoadProgram:
        if (!ptr) return -1;
        return beginLoadProgram(static_cast<const VstPatchChunkInfo*>(ptr));
    default:
        // Every other opcode, the version-1 ones included, goes to the base dispatcher.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
