// The factory of the plug-in library that hosts load: every instance is an Ondrix.
#include "instrument/Ondrix.h"
#include "platform/vst24/vstEntry.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    auto* instance = new Ondrix(hostCallback);
    if (instance->constructorFailed) {
        delete instance;
        return nullptr;
    }
    return instance;
}
