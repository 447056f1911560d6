// A small sine synthesizer built only for the tests of the interface layer, the in-process host
// and the command-line host. It answers like a real instrument (MIDI in, four outputs, one
// program, two parameters, a chunk) and makes what it saw audible, so a test can check it in the
// rendered sound:
// - outputs 1 and 2: one cosine per held note, velocity / 127 x gain, starting and stopping on the
//   event's exact sample;
// - output 3: the host's tempo / 1000 when the host gives one, 0 when its time information has no
//   tempo, -1 when the host gives no time information;
// - output 4: the host's song position in quarter notes / 1000 at the start of the block, 0 when
//   it gives none.
// Controller 1 sets the tone parameter through the host's automation, as a learned controller
// would.
#pragma once

#include "platform/vst24/AudioEffectX.h"

#include <array>

class TestSynth : public AudioEffectX {
public:
    static constexpr int32_t kUniqueId = vstFourCC('O', 't', 's', 'y');
    static constexpr int32_t kParamGain = 0;
    static constexpr int32_t kParamTone = 1;
    static constexpr int32_t kParamCount = 2;
    static constexpr int32_t kOutputs = 4;

    explicit TestSynth(audioMasterCallback hostCallback);

    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    int32_t processEvents(const VstEvents* events) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getProgramName(char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 1000; }
    int32_t canDo(const char* text) override;

private:
    struct PendingEvent {
        int32_t delta;
        uint8_t status, data1, data2;
    };
    struct Voice {
        int note = -1;
        double phase = 0.0;
        double step = 0.0;
        float level = 0.0f;
    };

    void execute(const PendingEvent& event);
    void renderVoices(float* left, float* right, int32_t from, int32_t to);

    std::array<float, kParamCount> params{0.5f, 0.0f};
    std::array<PendingEvent, 512> pending{};
    int32_t pendingCount = 0;
    std::array<Voice, 16> voices{};
    bool suspended = true;
};
