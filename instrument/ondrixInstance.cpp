// One Ondrix instance for a host's callback.
#include "instrument/ondrixInstance.h"

#include "instrument/Ondrix.h"

KestrovaVSTInstrument* newOndrixInstance(audioMasterCallback hostCallback) {
    auto* instance = new Ondrix(hostCallback);
    if (instance->constructorFailed) {
        delete instance;
        return nullptr;
    }
    return instance;
}
