// The factory every plug-in library defines; the library's exported entry points (vstEntry.cpp,
// linked into each plug-in) call it for every instance the host asks for. It answers null when
// building the instance failed, after deleting what it built.
#pragma once

#include "platform/vst24/AudioEffect.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback);

// What both exported entry points do: asks the host for its interface version, builds one instance
// through the factory and answers its record, or null when the host answers no version or nothing
// was built. No exception leaves it. A program that links a plug-in's code in (a test) builds its
// instances through this, as a host does through the library's entry points.
// Inline, so that it binds to the factory of whatever links it.
inline AEffect* vstEnterPlugin(audioMasterCallback hostCallback) noexcept {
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
