// The factory every plug-in library defines; the library's exported entry points (vstEntry.cpp,
// linked into each plug-in) call it for every instance the host asks for. It answers null when
// building the instance failed, after deleting what it built.
#pragma once

#include "platform/vst24/AudioEffect.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback);
