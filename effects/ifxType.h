#pragma once

// The insert effect kinds by their type numbers. The numbers are stored in programs, patches and
// the host chunk ("IFX.1.Type", "IFX.2.Type"), so they never change; the numbers left out (1, 5,
// 8, 12, 15, 18, 22, 25, 29) are the "-" separators of the type lists, which the factory turns
// into the kind that follows them.

#include <cstdint>

enum tIFXType : int32_t {
    ifxOff = 0, // passes audio unchanged
    ifxSFilter12 = 2,
    ifxSFilter24 = 3,
    ifx3BandEQ = 4,
    ifxPeakCompressor = 6,
    ifxRMSCompressor = 7,
    ifxOverdrive = 9,
    ifxDistortion = 10,
    ifxAmpDistortion = 11,
    ifxCrusher = 13,
    ifxLPNoise = 14,
    ifxStereoImage = 16,
    ifxAutoWah = 17,
    ifxChorus = 19,
    ifxFlanger = 20,
    ifxPhaser = 21,
    ifxTremolo = 23,
    ifxAutoPan = 24,
    ifxDelay = 26,
    ifxStereoDelay = 27,
    ifxPingPongDelay = 28,
    ifxGateReverb = 30,
    ifxRoomReverb = 31,
    ifxHallReverb = 32,
    ifxSpringReverb = 33,
};

// Type numbers 0..33, separators included: the size of the name and label tables.
inline constexpr int numIFXTypes = ifxSpringReverb + 1;

// An insert's type is stored as its number over this scale, a value 0..1 as every parameter is.
// Programs, patches and host chunks hold the types in that form, so the scale stays 33 for good:
// with another one, every stored type would name a different kind. A kind numbered past it would
// store a value above 1, which the value gate clamps, so it needs a stored form of its own first.
inline constexpr int ifxTypeScale = 33;
static_assert(numIFXTypes - 1 == ifxTypeScale, "a new insert kind needs a stored form beyond 0..1");
