// The two exported symbols of a plug-in library. Hosts on Linux look for VSTPluginMain, then for
// main (which older hosts still use); both do the same. Nothing else of the library is exported.
#include "platform/vst24/vstEntry.h"

namespace {

AEffect* enterPlugin(audioMasterCallback hostCallback) noexcept {
    // A host that answers no interface version is not one this plug-in can talk to.
    if (!hostCallback || hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    try {
        AudioEffect* effect = createEffectInstance(hostCallback);
        return effect ? effect->getAeffect() : nullptr;
    } catch (...) {
        // An exception must not unwind into the host; a failed build gives the host nothing.
        return nullptr;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback) {
    return enterPlugin(hostCallback);
}

// Exported under the symbol name "main"; a C++ function cannot carry that name itself.
extern "C" __attribute__((visibility("default"))) AEffect*
vstLegacyMain(audioMasterCallback hostCallback) __asm__("main");
extern "C" AEffect* vstLegacyMain(audioMasterCallback hostCallback) {
    return enterPlugin(hostCallback);
}
