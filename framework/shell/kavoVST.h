// The host-facing base of every plug-in of the framework. Each host request is answered here with
// the bookkeeping every product shares (instance registry, the instance's lock, the suspended
// state, the event list handed over for the next block, the host's time information, the clock
// of processed audio, the cache of host-parameter values, the framework's vendor commands) and
// then passed to a virtual hook whose name begins with "do", which the product overrides.
#pragma once

#include "framework/core/kavoSyncCritical.h"
#include "framework/shell/kavoEventList.h"
#include "platform/vst24/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Guards the instance count and the work that the first and the last instance of the process do.
// Taken outside any instance lock while an instance is built or destroyed, and inside the
// instance lock by a product's open hook. Never destroyed: an instance may still be built or
// closed on another thread while the process exits.
extern kavoProcessLock kavoVSTSyncCS;
// Live instances of the process; changed only under kavoVSTSyncCS.
extern int32_t kavoVSTNumInstances;
// kavoVSTNumInstances read under kavoVSTSyncCS.
int32_t kavoVSTGetNumInstances();

// A product's process-wide data: built by the first live instance of the process and released by
// the last one. The shell runs both inside kavoVSTSyncCS, in the same section in which it changes
// the instance count, so no other instance can be counted in or out between the decision and the
// work: an instance that is counted always finds the data built, and the data is released only
// when no instance is left. The work touches only the process-wide data: the instance that is
// counted is not built yet, the one counted out is already taken apart.
class kavoVSTProcessWork {
public:
    // The count has just gone from 0 to 1.
    virtual void firstInstance() = 0;
    // The count has just gone from 1 to 0. constructorFailed: the departing instance was never
    // built completely, so nothing it holds should be saved.
    virtual void lastInstance(bool constructorFailed) = 0;

protected:
    ~kavoVSTProcessWork() = default;
};

// Function a host registers with the vendor command "pSPr": receives every parameter change the
// editor makes, with the context registered by "pHst".
using kavoVSTHostSetParam = void (*)(void* context, int index, float value);

class kavoVSTParamQueue;

class kavoVST : public AudioEffectX {
public:
    // Bytes a value text may take, terminating zero included (value2string, the command "cV2S").
    static constexpr std::size_t kValueTextSize = 64;

    // version: four bytes, most significant first (1.4.7.0 is 0x01040700). uniqueId: four
    // characters packed with vstFourCC. processWork, when given, lives as long as the process.
    // Without a host callback the instance is still counted, but constructorFailed is set.
    kavoVST(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount, int32_t inputCount,
            int32_t outputCount, const char* vendor, const char* product, uint32_t version, int32_t uniqueId,
            kavoVSTProcessWork* processWork = nullptr);
    ~kavoVST() override;

    // Set when building this instance failed; the factory then deletes it and gives the host
    // nothing. Kept per instance: another instance built meanwhile is not affected.
    bool constructorFailed = false;

    // ---- Host requests ---------------------------------------------------------------------------
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void blockRefused() override;
    int32_t processEvents(const VstEvents* events) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset) override;
    void setProgram(int32_t program) override;
    bool copyProgram(int32_t destination) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    bool keysRequired() override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(const char* text) override;
    bool beginSetProgram() override { return true; }
    bool endSetProgram() override { return true; }
    int32_t beginLoadBank(const VstPatchChunkInfo* info) override;
    int32_t beginLoadProgram(const VstPatchChunkInfo* info) override;

    virtual int32_t getNumParams() { return numParams; }
    // text: at least kValueTextSize bytes. Run without the instance lock.
    virtual bool value2string(int index, float value, char* text);
    virtual bool string2value(int index, const char* text, float& value);

    // ---- Services for the product and the editor ----------------------------------------------------
    // Hands an editor change on to the function the host registered with "pSPr"; nothing otherwise.
    virtual void setParameterToHost(int index, float value);
    // Tells the host that host parameter `index` took `value`, so that it records the move: the
    // second half of setParameterAutomated, for a product that sets the parameter under locks of
    // its own and lets them go before the host is called.
    void automateToHost(int32_t index, float value);
    // Seconds of audio processed since this instance was built. Takes no lock: the editor's idle
    // reads it at every call, and must not wait for a block.
    virtual double getTimeInfoSec();
    double getTimeInfoBPM();
    double getTimeInfoPPQ();
    bool getTimeInfoIsPlaying();
    void getTimeInfoSig(int32_t& numerator, int32_t& denominator);

    // True when the editor the shell holds is the object whose most derived address is `object`
    // (what dynamic_cast<const void*> gives). An owner that reaches its editor through another of
    // the editor's bases takes it back with setEditor(nullptr) before deleting it, or the shell
    // would delete it a second time.
    bool holdsEditor(const void* object) const;
    // Keeps the editor, and beside it the editor's queue of parameter changes when it has one: the
    // queue is looked up here once, not at each of the many changes a block sends. An editor that
    // makes itself the editor while it is being built does it in the constructor of a class that
    // already has the queue among its bases, or the queue is not found.
    void setEditor(AEffEditor* newEditor) override;

    // Queue a change for the editor to show, when the instance has an editor that shows changes;
    // nothing otherwise. Any thread; no lock of the shell is taken.
    void sendParamChange(int id, void* value);
    // The float's bit pattern in the low 32 bits, the upper half 0.
    void sendParamChange(int id, float value);
    // Zero-extended.
    void sendParamChange(int id, unsigned int value);
    // b0 | b1 << 8 | b2 << 16 | b3 << 24, each byte taken unsigned.
    void sendParamChange(int id, char b0, char b1, char b2, char b3);

    // Reads the host's time information for the coming block (done by the audio requests).
    void makeTimeInfo();

protected:
    // ---- Hooks ---------------------------------------------------------------------------------------
    // Every hook but the text and vendor ones runs under the instance lock.
    virtual void doOpen() {}
    virtual void doClose() {}
    // The index "host" of the vendor commands that the shell and the product answer.
    static constexpr int32_t hostCommandIndex = vstFourCC('h', 'o', 's', 't');
    // Runs without the instance lock; its non-zero answer replaces the shell's own.
    virtual intptr_t doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt);
    virtual void doSuspend() {}
    virtual void doResume() {}
    // The list stays the host's, valid until the next block; it is never written.
    virtual int32_t doProcessEvents(const VstEvents* events);
    virtual void doProcess(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual int32_t doGetChunk(void** data, bool isPreset);
    virtual int32_t doSetChunk(const void* data, int32_t byteSize, bool isPreset);
    virtual void doSetProgram(int32_t program);
    virtual void doSetProgramName(const char* name);
    // text: at least kVstProgramNameSize bytes.
    virtual void doGetProgramName(char* text);
    virtual bool doGetProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool doCopyProgram(int32_t destination);
    virtual void doSetParameter(int32_t index, float value);
    virtual float doGetParameter(int32_t index);
    // text: at least kVstParamTextSize bytes. Run without the instance lock.
    virtual void doGetParameterDisplay(int32_t index, char* text);
    virtual void doGetParameterLabel(int32_t index, char* text);
    virtual void doGetParameterName(int32_t index, char* text);
    virtual void doSetSampleRate(float rate);
    virtual void doSetBlockSize(int32_t size);
    virtual void doBeginEdit(int32_t index);
    virtual void doEndEdit(int32_t index);
    // text: at least kValueTextSize bytes.
    virtual bool doValue2string(int index, float value, char* text);
    virtual bool doString2value(int index, const char* text, float& value);

    // The instance count right after this instance was counted (1 for the first).
    int32_t instanceNumber = 0;
    // The one lock of the instance, re-entrant: every request that reaches the product's state
    // takes it, and so does every product operation that the editor calls.
    kavoSyncCritical instanceLock;
    // The host's event list for the coming block in the engine's form, made when the host hands
    // the list over; empty outside a block and after a refused one.
    kavoEventList blockEvents;
    // The host's time of the current block; the product may move them on inside the block.
    double timeBPM = 0.0;
    double timePPQ = 0.0;
    bool timePlaying = false;
    int32_t timeSigNum = 0;
    int32_t timeSigDen = 0;
    // Last value set through setParameter for each host parameter.
    std::vector<float> paramValues;

private:
    bool isSuspended() const { return suspended.load(std::memory_order_acquire); }
    // Writes silence to every output; a suspended instance gives the host no stale samples.
    void silence(float** outputs, int32_t sampleFrames);
    // Runs one block under the instance lock: time information, the hook, then the bookkeeping.
    template <typename Hook> void runBlock(int32_t sampleFrames, Hook hook);
    bool parameterInRange(int32_t index) const { return index >= 0 && index < numParams; }
    intptr_t hostCommand(int32_t command, void* ptr, float opt);

    std::atomic<void*> hostContext{nullptr};
    std::atomic<kavoVSTHostSetParam> hostSetParam{nullptr};
    // The queue of the editor that the shell holds, null when it holds none or one without a queue;
    // changed with the editor by setEditor alone.
    kavoVSTParamQueue* editorQueue = nullptr;
    const std::string vendor;
    const std::string product;
    const uint32_t version;
    kavoVSTProcessWork* const processWork;
    // Tested outside the lock by the audio requests, so that a suspended instance never waits.
    std::atomic<bool> suspended{true};
    // The rate of the processed-time clock. The clock counts samples in 64 bits since the last
    // change of rate and keeps the seconds before it apart, so it neither stalls after hours of
    // audio nor jumps when the rate changes.
    float processSampleRate = 44100.0f;
    int64_t samplesAtRate = 0;
    double secondsBeforeRate = 0.0;
    // The clock's seconds, stored under the instance lock wherever the two above change.
    std::atomic<double> processedSeconds{0.0};
    void storeProcessedSeconds();
};
