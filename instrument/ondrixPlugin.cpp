// The factory of the plug-in library that hosts load. Until the instrument's engine is built on it,
// each instance is the maker's instrument shell with the instrument's identity: a host can load
// it, scan it, open it and play it, and hears silence; its data folders and log file are set.
#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/ondrixIdentity.h"
#include "platform/vst24/vstEntry.h"

#include <cstring>

namespace {

class OndrixShell : public KestrovaVSTInstrument {
public:
    explicit OndrixShell(audioMasterCallback hostCallback)
        : KestrovaVSTInstrument(hostCallback, kOndrixPrograms, kOndrixHostParams, kOndrixInputs,
                                kOndrixOutputs, kOndrixWrapperId, kOndrixProduct, kOndrixVersion,
                                kOndrixUniqueId, kOndrixBundleId, kOndrixFolderName) {}

protected:
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override {
        (void)inputs;
        for (int32_t i = 0; i < kOndrixOutputs; ++i)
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
