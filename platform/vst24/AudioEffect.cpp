/*
 * Binds a C++ object to the plug-in record the host holds. The constructor fills the record's
 * function slots with the free functions below and stores `this` in `object`. Each slot finds the
 * object again through ownerOf and passes the call to a virtual method, so a derived class answers
 * the host by overriding. The audio slots check the host's buffers first and send a refused block
 * to blockRefused instead. effClose reaches dispatcher like any other request, and the dispatcher
 * slot deletes the object only after dispatcher has returned.
 */
#include "platform/vst24/AudioEffect.h"

#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/vstAudioCall.h"

#include <cmath>
#include <cstring>

namespace {

// The record's function slots. Each finds its object through `object` and refuses a record that
// is not one of ours (a null pointer, or a record that is no longer alive enough to carry the
// magic number).
AudioEffect* ownerOf(AEffect* effect) {
    // The destructor sets magic to 0, so a record whose object was destroyed is refused here along
    // with a null one; each slot then answers 0 or does nothing.
    if (!effect || effect->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

intptr_t dispatchRequest(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                         float opt) {
    AudioEffect* self = ownerOf(effect);
    if (!self) return 0;
    // The virtual dispatcher runs first, so on effClose the object's close() has already run
    // before the object is deleted.
    const intptr_t answer = self->dispatcher(opcode, index, value, ptr, opt);
    if (opcode == effClose) {
        // The delete happens here rather than inside dispatcher, because the object cannot free
        // itself while one of its own methods is still running; the host gets 1 whatever
        // dispatcher answered.
        delete self;
        return 1;
    }
    return answer;
}

// The host owes one buffer per pin; a block with a missing buffer is refused as a whole rather
// than written through a null pointer.
template <typename Sample>
bool buffersPresent(const AEffect* effect, Sample** inputs, Sample** outputs, int32_t sampleFrames) {
    // A length of 0 passes and reaches the plug-in as an empty block; only a negative length is
    // refused.
    if (sampleFrames < 0) return false;
    // With no pins of a kind, that array may be null. Example: numInputs 2 with inputs[1] null
    // refuses the block, and blockRefused is called instead of the process method.
    if (effect->numInputs > 0) {
        if (!inputs) return false;
        for (int32_t i = 0; i < effect->numInputs; ++i)
            if (!inputs[i]) return false;
    }
    if (effect->numOutputs > 0) {
        if (!outputs) return false;
        for (int32_t i = 0; i < effect->numOutputs; ++i)
            if (!outputs[i]) return false;
    }
    return true;
}

void processReplacingRequest(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    // The scope is held for the whole call, the ownerless and refused paths included.
    const vstAudioCallScope audioCall;
    AudioEffect* self = ownerOf(effect);
    if (!self) return;
    if (buffersPresent(effect, inputs, outputs, sampleFrames))
        self->processReplacing(inputs, outputs, sampleFrames);
    else
        self->blockRefused();
}

void processAccumulatingRequest(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    const vstAudioCallScope audioCall;
    AudioEffect* self = ownerOf(effect);
    if (!self) return;
    if (buffersPresent(effect, inputs, outputs, sampleFrames))
        self->process(inputs, outputs, sampleFrames);
    else
        self->blockRefused();
}

void processDoubleRequest(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames) {
    const vstAudioCallScope audioCall;
    AudioEffect* self = ownerOf(effect);
    if (!self) return;
    if (buffersPresent(effect, inputs, outputs, sampleFrames))
        self->processDoubleReplacing(inputs, outputs, sampleFrames);
    else
        self->blockRefused();
}

void setParameterRequest(AEffect* effect, int32_t index, float value) {
    const vstAudioCallScope audioCall;
    if (AudioEffect* self = ownerOf(effect)) self->setParameter(index, value);
}

float getParameterRequest(AEffect* effect, int32_t index) {
    // Unlike setParameterRequest, this slot opens no vstAudioCallScope; a record without an object
    // reads as 0.
    AudioEffect* self = ownerOf(effect);
    return self ? self->getParameter(index) : 0.0f;
}

} // namespace

// Negative counts become 0, e.g. programCount -3 gives numPrograms 0, and the record carries the
// same clamped values. record{} zeroes every field first, so pins, uniqueID, initialDelay and both
// reserved host fields stay 0 until something sets them.
AudioEffect::AudioEffect(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount)
    : numPrograms(programCount > 0 ? programCount : 0), numParams(paramCount > 0 ? paramCount : 0),
      hostCallback(hostCallback), record{} {
    record.magic = kEffectMagic;
    record.dispatcher = dispatchRequest;
    record.process = processAccumulatingRequest;
    record.setParameter = setParameterRequest;
    record.getParameter = getParameterRequest;
    record.numPrograms = numPrograms;
    record.numParams = numParams;
    record.flags = effFlagsCanReplacing; // every object of this layer implements processReplacing
    record.ioRatio = 1.0f;
    // ownerOf reads this back. The record lives inside the object, so the pointer from getAeffect
    // is good only as long as the object is.
    record.object = this;
    record.version = 1;
    record.processReplacing = processReplacingRequest;
    record.processDoubleReplacing = processDoubleRequest;
}

AudioEffect::~AudioEffect() {
    delete editor;
    editor = nullptr;
    // A host that still holds the record after effClose finds no object behind it.
    record.magic = 0;
    record.object = nullptr;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return hostCallback ? hostCallback(&record, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    // Example: flags 0x10 with setFlag(effFlagsHasEditor, true) becomes 0x11; with false, bit 0 is
    // cleared and the flags stay 0x10.
    if (state)
        record.flags |= flag;
    else
        record.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setSampleRate(float rate) {
    // NaN, infinities, 0 and negative rates leave the previous rate, which is 44100 until a valid
    // one arrives.
    if (std::isfinite(rate) && rate > 0.0f) sampleRate = rate;
}

void AudioEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

void AudioEffect::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    (void)inputs;
    // Reached from processDoubleRequest only after buffersPresent, so each of the numOutputs
    // pointers is non-null and sampleFrames is not negative; each output gets sampleFrames zeros.
    for (int32_t i = 0; i < record.numOutputs; ++i)
        std::memset(outputs[i], 0, sizeof(double) * static_cast<std::size_t>(sampleFrames));
    // Nothing of what the host handed over for this block was used, and the host's event list
    // ends with the block all the same.
    blockRefused();
}

void AudioEffect::setProgram(int32_t program) {
    // An index outside 0..numPrograms-1 is ignored. With numPrograms 0 every request is ignored,
    // and curProgram stays 0.
    if (program >= 0 && program < numPrograms) curProgram = program;
}

void AudioEffect::setProgramName(const char* name) {
    (void)name;
}

void AudioEffect::getProgramName(char* text) {
    text[0] = '\0';
}

bool AudioEffect::copyProgram(int32_t destination) {
    (void)destination;
    return false;
}

void AudioEffect::setParameter(int32_t index, float value) {
    (void)index;
    (void)value;
}

float AudioEffect::getParameter(int32_t index) {
    (void)index;
    return 0.0f;
}

void AudioEffect::getParameterLabel(int32_t index, char* text) {
    (void)index;
    text[0] = '\0';
}

void AudioEffect::getParameterDisplay(int32_t index, char* text) {
    (void)index;
    text[0] = '\0';
}

void AudioEffect::getParameterName(int32_t index, char* text) {
    (void)index;
    text[0] = '\0';
}

int32_t AudioEffect::getChunk(void** data, bool isPreset) {
    (void)isPreset;
    *data = nullptr;
    return 0;
}

int32_t AudioEffect::setChunk(const void* data, int32_t byteSize, bool isPreset) {
    (void)data;
    (void)byteSize;
    (void)isPreset;
    return 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    // The value is set locally first, so the value the host records is already in effect; it
    // travels in the opt slot, and the value slot stays 0.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (!ptr) return 0;
        setProgramName(static_cast<const char*>(ptr));
        return 1;
    case effGetProgramName:
        // These fills always answer true, so the host gets 1 for any non-null buffer, even when
        // the text is empty.
        return answerText(ptr, kVstProgramNameSize, [&](char* text) {
            getProgramName(text);
            return true;
        });
    case effGetParamLabel:
        return answerText(ptr, kVstParamTextSize, [&](char* text) {
            getParameterLabel(index, text);
            return true;
        });
    case effGetParamDisplay:
        return answerText(ptr, kVstParamTextSize, [&](char* text) {
            getParameterDisplay(index, text);
            return true;
        });
    case effGetParamName:
        return answerText(ptr, kVstParamTextSize, [&](char* text) {
            getParameterName(index, text);
            return true;
        });
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect: {
        if (!editor || !ptr) return 0;
        auto** rect = static_cast<ERect**>(ptr);
        *rect = nullptr;
        // *rect is nulled before the editor is asked, so an editor that answers true without
        // setting a rectangle still gives 0.
        return editor->getRect(rect) && *rect ? 1 : 0;
    }
    case effEditOpen:
        if (!editor || !ptr) return 0;
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (!editor) return 0;
        editor->close();
        return 1;
    case effEditIdle:
        if (!editor) return 0;
        editor->idle();
        return 1;
    case effGetChunk: {
        if (!ptr) return 0;
        auto** data = static_cast<void**>(ptr);
        *data = nullptr;
        const int32_t size = getChunk(data, index != 0);
        // A size of 0 or less, or a null block, both answer 0 with *data null, so the host never
        // receives a size without data.
        if (size <= 0 || !*data) {
            *data = nullptr;
            return 0;
        }
        return size;
    }
    case effSetChunk:
        // value is pointer-sized. The range 1..INT32_MAX keeps the cast lossless, so 0x100000000,
        // for example, is refused rather than cut to 0.
        if (!ptr || value <= 0 || value > INT32_MAX) return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}
