#pragma once

// A tuning scale: one cent offset from equal temperament per pitch class. Eight presets are built
// in (tuningScalePresets, dsp/lookupTables.h), eight user scales live in the configuration. The
// program holds the selected scale's number and its own copy of the offsets, which is what the
// melody voices are tuned by.

#include <algorithm>
#include <cstdint>

struct tTuningScale {
    int32_t index;     // 0..7 the presets, 8..15 user scales 1..8
    int32_t cents[12]; // pitch classes C, C#, D, ... B
};

inline constexpr int numTuningScales = 16;
inline constexpr int numTuningPresets = 8;
inline constexpr int numPitchClasses = 12;
// The cent table of the voices covers -99..99; every offset that reaches a program stays inside.
inline constexpr int32_t tuningCentsLimit = 99;

inline constexpr const char* tuningScalePresetName[numTuningScales] = {
    "Equal Temperament",
    "Well Temperament Vallotti-Young",
    "Well Temperament Werckmeister III",
    "Meantone Scale",
    "Pure Temperament C Major",
    "Pure Temperament C Minor",
    "Arabic Scale",
    "Pythagorean Tuning",
    "User Tuning Scale 1",
    "User Tuning Scale 2",
    "User Tuning Scale 3",
    "User Tuning Scale 4",
    "User Tuning Scale 5",
    "User Tuning Scale 6",
    "User Tuning Scale 7",
    "User Tuning Scale 8",
};

// A scale number that names no scale selects the first one.
inline int32_t validTuningScale(int64_t number) {
    return number >= 0 && number < numTuningScales ? static_cast<int32_t>(number) : 0;
}

inline int32_t limitTuningCents(int32_t cents) {
    return std::clamp(cents, -tuningCentsLimit, tuningCentsLimit);
}
