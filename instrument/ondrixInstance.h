// One Ondrix instance for a host's callback, as the plug-in's factory builds it: null, after
// deleting what was built, when the instance could not be built. The plug-in library's entry
// (editor/ondrixPluginEntry.cpp) and the engine-only entry (engineEntry.cpp) both build through it;
// they alone meet the host interface, to which the shell's instrument converts.
#pragma once

#include "framework/shell/KestrovaVSTInstrument.h"

KestrovaVSTInstrument* newOndrixInstance(audioMasterCallback hostCallback);
