// A host for tests: loads a built plug-in library in this process through its entry point, drives
// it through its record as a host would, answers its calls as the test sets them up and records
// what it asked for. Safe to use from two threads at once (one processing, one setting
// parameters), as hosts do.
#pragma once

#include "platform/vst24/VstEventList.h"
#include "platform/vst24/VstHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The built test synthesizer (tests/support/testSynth).
std::string testSynthPath();
// The test synthesizer with its bare editor (tests/support/testSynth/TestSynthEditor.h).
std::string testSynthEditorPath();
// The test synthesizer's skinned variant (tests/support/testSynth/SkinnedTestSynth.h).
std::string testSynthSkinnedPath();
// The built shell probe (tests/support/shellProbe).
std::string shellProbePath();
// The built instrument plug-in, Ondrix.so.
std::string ondrixPluginPath();

class InProcessHost : public VstHost {
public:
    struct MidiMessage {
        int32_t delta;
        uint8_t status, data1, data2;
    };
    struct Automation {
        int32_t index;
        float value;
    };

    InProcessHost() = default;
    ~InProcessHost() override;

    // ---- What the host answers ----------------------------------------------------------------------
    void setHostVersion(intptr_t version) { hostVersion = version; } // 2400 unless set
    // The time information answered from now on; std::nullopt answers none.
    void setTimeInfo(std::optional<VstTimeInfo> info);
    void setOutputConnected(int32_t index, bool connected);
    void setEditAnswer(intptr_t answer) { editAnswer = answer; } // begin/end edit and window size; 1

    // ---- What the plug-in asked -------------------------------------------------------------------
    int calls(int32_t opcode) const; // number of calls of a host opcode since load or clearRecord
    int32_t lastTimeFilter() const { return timeFilter; }
    std::vector<Automation> automation() const;
    std::vector<int32_t> edits(int32_t opcode) const; // parameter indexes of begin-edit or end-edit calls
    // Width and height of every window-size request, in order.
    std::vector<std::pair<int32_t, int32_t>> windowSizes() const;
    void clearRecord();

    // ---- Driving the plug-in ----------------------------------------------------------------------
    // Loads the library and builds one instance; fails the calling test's expectations with the
    // error when the caller checks the result.
    using VstHost::load;
    bool loadTestSynth() { return load(testSynthPath()); }
    bool loadShellProbe() { return load(shellProbePath()); }
    bool loadOndrix() { return load(ondrixPluginPath()); }
    // effOpen, sample rate, block size and resume: what hosts do before the first block.
    void start(float sampleRate = 48000.0f, int32_t blockSize = 512);
    void suspend() { dispatch(effMainsChanged, 0, 0); }
    void resume() { dispatch(effMainsChanged, 0, 1); }

    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string programName();
    std::string parameterName(int32_t index);
    std::string parameterLabel(int32_t index);
    std::string parameterDisplay(int32_t index);
    int32_t canDo(const std::string& text);

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);
    std::vector<uint8_t> getChunk(bool isPreset = false);
    intptr_t setChunk(const std::vector<uint8_t>& data, bool isPreset = false);

    // Hands the plug-in an event list for the next block; the list stays valid until the next
    // call. Returns the plug-in's answer.
    intptr_t sendMidi(const std::vector<MidiMessage>& messages);
    intptr_t sendSysex(int32_t delta, const std::vector<uint8_t>& bytes);

    // One block through the record's replacing or accumulating slot into the host's own buffers,
    // which keep what they held before the call (see fillOutputs).
    void processReplacing(int32_t frames);
    void process(int32_t frames);
    void fillOutputs(float value, int32_t frames);
    const std::vector<float>& output(int32_t channel) const {
        return outputs.at(static_cast<std::size_t>(channel));
    }

protected:
    intptr_t hostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    std::string askText(int32_t opcode, int32_t index, std::size_t bufferSize);
    void prepareBuffers(int32_t frames);

    static constexpr std::size_t kOpcodeSlots = 64;

    std::atomic<intptr_t> hostVersion{kVstVersion};
    std::atomic<intptr_t> editAnswer{1};
    std::array<std::atomic<int>, kOpcodeSlots> callCounts{};
    std::atomic<int32_t> timeFilter{0};

    mutable std::mutex lock; // guards everything below that the plug-in's threads reach
    std::optional<VstTimeInfo> timeAnswer;
    VstTimeInfo timeGiven{};
    std::vector<bool> disconnectedOutputs;
    std::vector<Automation> automationRecord;
    std::vector<int32_t> beginEdits, endEdits;
    std::vector<std::pair<int32_t, int32_t>> windowSizeRecord;

    VstEventList events;
    std::vector<uint8_t> sysexBytes;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
};
