// One Ondrix instance for a host's callback, as the plug-in's factory builds it: null, after
// deleting what was built, when the instance could not be built. The plug-in library's entry
// (editor/ondrixPluginEntry.cpp) and the engine-only entry (engineEntry.cpp) both build through it.
#pragma once

#include "platform/vst24/AudioEffect.h"

AudioEffect* newOndrixInstance(audioMasterCallback hostCallback);
