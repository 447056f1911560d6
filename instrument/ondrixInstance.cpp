// One Ondrix instance for a host's callback.
#include "instrument/ondrixInstance.h"

#include "instrument/Ondrix.h"
#include "instrument/ondrixIdentity.h"
#include "platform/vst24/vstEntry.h"

// The identity says its four characters as a number, without the host's header.
static_assert(kOndrixUniqueId == vstFourCC('Z', 'M', 'K', 'T'));

AudioEffect* newOndrixInstance(audioMasterCallback hostCallback) {
    auto* instance = new Ondrix(hostCallback);
    if (instance->constructorFailed) {
        delete instance;
        return nullptr;
    }
    return instance;
}
