// The plug-in side of the VST 2.4 interface: a C++ object behind the plug-in record. The host's
// requests arrive through the record's function slots and are sorted here onto virtual methods;
// a plug-in overrides the ones it answers. AudioEffectX adds the requests of version 2.
#pragma once

#include "platform/vst24/AEffect.h"

class AEffEditor;

class AudioEffect {
public:
    // hostCallback may be null: the object is then built but every host call answers 0.
    AudioEffect(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // One host request. Requests that carry a pointer the layer needs are refused (answer 0) when
    // the pointer is null; texts pass through a scratch buffer and reach the host cut to the
    // sizes of vstText.h. effClose is answered here, the object itself is deleted by the record's
    // dispatcher slot after this returns.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // ---- Host requests ---------------------------------------------------------------------------
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // Ignores a rate that is not finite and positive: the host's value would poison every
    // frequency derived from it.
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    // The host's buffers: one pointer per input and per output, sampleFrames values each.
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    // Adds to the outputs instead of replacing them; by default adds nothing.
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
    // Writes silence and ends the block as a refused one unless overridden; hosts call it only with
    // effFlagsCanDoubleReplacing.
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);
    // A block the layer refused (a missing buffer or a negative length) instead of passing it on:
    // nothing was processed, but the host's block is over, and with it whatever the host handed
    // over for that block. Nothing by default.
    virtual void blockRefused() {}

    virtual void setProgram(int32_t program);
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(const char* name);
    // text: at least kVstProgramNameSize bytes.
    virtual void getProgramName(char* text);
    virtual bool copyProgram(int32_t destination);

    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    // text: at least kVstParamTextSize bytes.
    virtual void getParameterLabel(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);

    // *data := the plug-in's own block of state; answers its size in bytes (0: none).
    virtual int32_t getChunk(void** data, bool isPreset);
    // data is the host's memory, read only.
    virtual int32_t setChunk(const void* data, int32_t byteSize, bool isPreset);

    // ---- The plug-in record ------------------------------------------------------------------------
    AEffect* getAeffect() { return &record; }
    AEffEditor* getEditor() const { return editor; }
    // Keeps the editor (owned from now on: the destructor deletes one still set) and shows the host
    // whether there is one. The one way the editor changes, so that a derived class that keeps
    // something of the editor beside it can follow every change; such a class calls this version.
    virtual void setEditor(AEffEditor* newEditor);
    void setUniqueID(int32_t id) { record.uniqueID = id; }
    void setNumInputs(int32_t count) { record.numInputs = count; }
    void setNumOutputs(int32_t count) { record.numOutputs = count; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setInitialDelay(int32_t delay) { record.initialDelay = delay; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

    // ---- Calls to the host --------------------------------------------------------------------------
    // The host's interface version (2400 for VST 2.4), 0 without a host.
    intptr_t getMasterVersion() { return callHost(audioMasterVersion); }
    // Sets the parameter as the host would, then tells the host so it can record the change.
    void setParameterAutomated(int32_t index, float value);

protected:
    // Answers 0 without a host callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    bool hasHost() const { return hostCallback != nullptr; }
    void setFlag(int32_t flag, bool state);
    int32_t flags() const { return record.flags; }

    // Runs fill on a zeroed scratch buffer and copies the result into the host's buffer, cut to
    // size bytes with the terminating zero. With a null ptr nothing is called and the answer is 0;
    // when fill answers false the host's buffer is left as it was.
    template <typename Fill> static intptr_t answerText(void* ptr, std::size_t size, Fill fill);

    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;

private:
    // Changed through setEditor alone.
    AEffEditor* editor = nullptr;
    audioMasterCallback hostCallback;
    AEffect record;
};

#include "platform/vst24/vstText.h"

template <typename Fill> intptr_t AudioEffect::answerText(void* ptr, std::size_t size, Fill fill) {
    if (!ptr) return 0;
    char scratch[kVstTextScratchSize] = {};
    const bool answered = fill(scratch);
    if (!answered) return 0;
    scratch[kVstTextScratchSize - 1] = '\0';
    vstCopyText(static_cast<char*>(ptr), scratch, size);
    return 1;
}
