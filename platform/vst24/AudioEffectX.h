// The requests and host calls of version 2 of the interface, on top of AudioEffect.
#pragma once

#include "platform/vst24/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // ---- Host requests ---------------------------------------------------------------------------
    // The list and its events are the host's memory, valid until the next block is processed.
    virtual int32_t processEvents(const VstEvents* events);
    // By default every parameter of the record can be automated.
    virtual bool canParameterBeAutomated(int32_t index);
    virtual bool string2parameter(int32_t index, const char* text);
    // text: at least kVstProgramNameSize bytes.
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties);
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties);
    // A synthesizer by its flag, otherwise an effect.
    virtual VstPlugCategory getPlugCategory();
    // name: at least kVstEffectNameSize bytes; text: at least kVstVendorTextSize bytes.
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion() { return 0; }
    // Every slot is passed as the host gave it: what the pointer means is the vendor's business.
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // 1 yes, -1 no, 0 unknown.
    virtual int32_t canDo(const char* text);
    virtual bool keysRequired() { return false; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    // 1 loadable, -1 not, 0 not answered. The info is the host's memory, read only.
    virtual int32_t beginLoadBank(const VstPatchChunkInfo* info);
    virtual int32_t beginLoadProgram(const VstPatchChunkInfo* info);

    // ---- The plug-in record ------------------------------------------------------------------------
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // ---- Calls to the host --------------------------------------------------------------------------
    // The user starts and ends a gesture on a parameter; true when the host handled it.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    // Asks the host to deliver MIDI through processEvents.
    bool wantEvents(int32_t filter = 1);
    // The host's time information for the coming block, or null when it gives none. filter names
    // the VstTimeInfoFlags fields wanted. The record is the host's memory, read only.
    const VstTimeInfo* getTimeInfo(int32_t filter);
    // The interface's answer 0 means connected, and so does a missing host.
    bool isInputConnected(int32_t index);
    bool isOutputConnected(int32_t index);
    // Asks the host to resize the editor's window; true when it did.
    bool sizeWindow(int32_t width, int32_t height);
    // text: at least kVstVendorTextSize bytes; it gets the host's text cut to that size, or the
    // empty text when the host does not answer.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t getHostVendorVersion();
    int32_t canHostDo(const char* text);

private:
    bool askHostText(int32_t opcode, char* text);
};
