// The two exported symbols of a plug-in library. Hosts on Linux look for VSTPluginMain, then for
// main (which older hosts still use); both do the same. Nothing else of the library is exported.
#include "platform/vst24/vstEntry.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback) {
    return vstEnterPlugin(hostCallback);
}

// Exported under the symbol name "main"; a C++ function cannot carry that name itself.
extern "C" __attribute__((visibility("default"))) AEffect*
vstLegacyMain(audioMasterCallback hostCallback) __asm__("main");
extern "C" AEffect* vstLegacyMain(audioMasterCallback hostCallback) {
    return vstEnterPlugin(hostCallback);
}
