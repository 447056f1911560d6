#pragma once

// The effect slots of the engine state, kept apart from the instrument class so that the effects
// build and test without it. A slot owns its effect object; only the live copy of the engine
// state holds effects (the smoothed copy keeps null pointers), so a slot is never copied whole
// from one copy into the other.

#include <cstdint>

class CIFX;
class CSFX;

// Insert-effect slot of a channel.
struct tIFX {
    bool on = false;
    int32_t type = 0; // 0..33, 0 = "OFF"
    float param[3] = {};
    CIFX* effect = nullptr; // null until the type is first set
};

// Send-effect slot (chorus or reverb).
struct tSFX {
    bool on = false;
    float param[4] = {};
    CSFX* effect = nullptr;
};
