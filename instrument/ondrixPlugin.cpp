// The factory of the plug-in library that hosts load. Until the instrument's engine is built on it,
// each instance is the shell with the instrument's host-visible record: a host can load it, scan
// it, open it and play it, and hears silence.
#include "framework/shell/kavoVSTInstrument.h"
#include "platform/vst24/vstEntry.h"

#include <cstring>

namespace {

constexpr const char* kVendorName = "Kestrova";
constexpr const char* kProductName = "Ondrix";
constexpr uint32_t kVersion = 0x01040700; // 1.4.7.0
constexpr int32_t kUniqueId = vstFourCC('Z', 'M', 'K', 'T');
constexpr int32_t kPrograms = 1;
constexpr int32_t kHostParams = 128;
constexpr int32_t kInputs = 0;
constexpr int32_t kOutputs = 4; // the main and the sub stereo pair

class OndrixShell : public kavoVSTInstrument {
public:
    explicit OndrixShell(audioMasterCallback hostCallback)
        : kavoVSTInstrument(hostCallback, kPrograms, kHostParams, kInputs, kOutputs, kVendorName,
                            kProductName, kVersion, kUniqueId) {}

protected:
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override {
        (void)inputs;
        for (int32_t i = 0; i < kOutputs; ++i)
            std::memset(outputs[i], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
    }
};

} // namespace

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    auto* instance = new OndrixShell(hostCallback);
    if (instance->constructorFailed) {
        delete instance;
        return nullptr;
    }
    return instance;
}
