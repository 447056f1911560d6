#pragma once

// Process-wide tables of the effects: insert type names and parameter labels, the drive shaping
// curves and the tempo-synchronised note values.

#include "dsp/lookupTables.h"
#include "effects/ifxType.h"

#include <cstddef>

// ---- Insert types -----------------------------------------------------------------------------

// Indexed by type number (ifxType.h). A "-" entry separates two groups of kinds in type lists;
// the factory turns it into the kind that follows it.
inline constexpr const char* ifxName[numIFXTypes] = {
    "OFF",
    "-",
    "S'FILTER 12",
    "S'FILTER 24",
    "3-BAND EQ",
    "-",
    "PEAK COMPRESSOR",
    "RMS COMPRESSOR",
    "-",
    "OVERDRIVE",
    "DISTORTION",
    "AMP DISTORTION",
    "-",
    "CRUSHER",
    "LP NOISE",
    "-",
    "STEREO IMAGE",
    "AUTO WAH",
    "-",
    "CHORUS",
    "FLANGER",
    "PHASER",
    "-",
    "TREMOLO",
    "AUTO PAN",
    "-",
    "DELAY",
    "STEREO DELAY",
    "PING-PONG DELAY",
    "-",
    "GATE REVERB",
    "ROOM REVERB",
    "HALL REVERB",
    "SPRING REVERB",
};

// Labels of parameters 0, 1 and 2 of each type number; empty for "OFF" and the separators.
inline constexpr const char* ifxPrmName[numIFXTypes][3] = {
    {"", "", ""},               // OFF
    {"", "", ""},               // -
    {"CUT", "RES", "MIX"},      // S'FILTER 12
    {"CUT", "RES", "MIX"},      // S'FILTER 24
    {"LOW", "MID", "HIGH"},     // 3-BAND EQ
    {"", "", ""},               // -
    {"THRSH", "RATIO", "REL"},  // PEAK COMPRESSOR
    {"THRSH", "RATIO", "REL"},  // RMS COMPRESSOR
    {"", "", ""},               // -
    {"DRIVE", "TONE", "LEVEL"}, // OVERDRIVE
    {"DRIVE", "TONE", "LEVEL"}, // DISTORTION
    {"DRIVE", "TONE", "LEVEL"}, // AMP DISTORTION
    {"", "", ""},               // -
    {"RATE", "BITS", "TONE"},   // CRUSHER
    {"CRCKL", "DIRTY", "YEAR"}, // LP NOISE
    {"", "", ""},               // -
    {"TIME", "BAL", "WIDE"},    // STEREO IMAGE
    {"RATE", "WIDTH", "CENTR"}, // AUTO WAH
    {"", "", ""},               // -
    {"RATE", "WIDTH", "DEPTH"}, // CHORUS
    {"RATE", "WIDTH", "FBK"},   // FLANGER
    {"RATE", "WIDTH", "FBK"},   // PHASER
    {"", "", ""},               // -
    {"WAVE", "RATE", "DEPTH"},  // TREMOLO
    {"WAVE", "RATE", "DEPTH"},  // AUTO PAN
    {"", "", ""},               // -
    {"TIME", "FBK", "LEVEL"},   // DELAY
    {"TIME", "FBK", "LEVEL"},   // STEREO DELAY
    {"TIME", "FBK", "LEVEL"},   // PING-PONG DELAY
    {"", "", ""},               // -
    {"TIME", "TONE", "LEVEL"},  // GATE REVERB
    {"TIME", "TONE", "LEVEL"},  // ROOM REVERB
    {"TIME", "TONE", "LEVEL"},  // HALL REVERB
    {"TIME", "TONE", "LEVEL"},  // SPRING REVERB
};

// ---- Drive curves -----------------------------------------------------------------------------

// Two shaping curves, one after the other: entry i of a curve is the shaped value, on a 16-bit
// scale, of the sample value i - 32768. Curve 0 drives the overdrive, curve 1 the distortions.
inline constexpr int driveCurveSize = 65536;
extern const float (&driveGainTable)[2 * driveCurveSize];

inline const float* driveCurve(int curve) {
    return driveGainTable + curve * driveCurveSize;
}

// Builds driveGainTable. Called once per process, after the lookup tables (the curves carry the
// anti-denormal noise) and before any effect exists.
void efxInit();

// ---- Tempo-synchronised note values -----------------------------------------------------------

// Names of the 27 LFO rates of the synced modulation kinds, from "8/1" (32 beats per cycle) to
// "1/32T" (1/12 beat); every kind shows the same list.
inline constexpr const char* phaseRateSig[27] = {"8/1",  "4/1D",  "8/1T",  "4/1",  "2/1D",  "4/1T",  "2/1",
                                                 "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                                                 "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                                                 "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T"};
inline constexpr const auto& wahRateSig = phaseRateSig;
inline constexpr const auto& vibRateSig = phaseRateSig;
inline constexpr const auto& combRateSig = phaseRateSig;

// Beats per LFO cycle of those rates: the note values of the engine's own LFO.
inline constexpr const auto& phaseRateSync = lfoRateTime;
inline constexpr const auto& wahRateSync = lfoRateTime;
inline constexpr const auto& vibRateSync = lfoRateTime;
inline constexpr const auto& combRateSync = lfoRateTime;

// Delay times: the rates from "1/1" on, continued by three shorter values.
inline constexpr const char* delayTimeSig[21] = {
    "1/1",  "1/2D", "1/1T",  "1/2",   "1/4D", "1/2T",  "1/4",   "1/8D", "1/4T",   "1/8",  "1/16D",
    "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/128D", "1/64T"};
inline constexpr double delayTimeSync[21] = {
    4,       3,    8.0 / 3, 2,       1.5,   4.0 / 3, 1,        0.75,   2.0 / 3,  0.5,     0.375,
    1.0 / 3, 0.25, 0.1875,  1.0 / 6, 0.125, 0.09375, 1.0 / 12, 0.0625, 0.046875, 1.0 / 24};
