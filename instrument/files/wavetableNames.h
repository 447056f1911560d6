#pragma once

#include "instrument/wavetableID.h"

// Name of a loaded wavetable; null when the id names none. The wavetable banks are not loaded
// yet, so no name is known.
const char* wavetableName(const tWavetableID& id);
