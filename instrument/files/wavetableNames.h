#pragma once

#include "instrument/wavetableID.h"

// Name of a loaded wavetable; null when the id names no category that is loaded or no
// wavetable inside it.
const char* wavetableName(const tWavetableID& id);
