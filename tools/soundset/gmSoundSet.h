#pragma once

// The factory sound set: a complete General MIDI set computed from formulas. Category 0 holds the
// 128 melody programs in General MIDI order under their General MIDI names, category 1 the eight
// drum kits at patches 0 to 7 (programs 0, 8, .. 56 of a rhythm part), and the start patch gives
// every channel the General MIDI default: piano on every channel but 10, the standard kit on 10.
//
// Nothing comes from recordings or other sound banks: the pitched tones come from the additive
// model of gmTones.h, the drums from the usual synthesis recipes (swept sines, tones under
// filtered noise, metallic partials), and the patches set envelopes, filter and vibrato on the
// instrument's default program. Every run gives the same bytes.
//
// The tests, the fuzz targets and the benchmarks keep the small fixture set of soundSet.h: this
// set is computed once by the build (ondrix-soundset) and read from there.

#include "tools/soundset/bankImage.h"
#include "tools/soundset/soundSet.h"

#include <cmath>
#include <string>
#include <vector>

// The General MIDI Level 1 program names, program 0 ("Acoustic Grand Piano") to 127 ("Gunshot").
extern const char* const kGmProgramNames[128];
// The kits at patches 0 to 7 of category 1.
extern const char* const kGmKitNames[8];

// The melody, drum and effect samples and their wavetables; the patch banks over them.
std::vector<tSoundSetFile> gmSoundSetFiles();

// Writes the set into the folder (made when missing): 0, or the error code of the first file that
// could not be written.
int writeGmSoundSet(const std::string& folder, std::string* failedFile = nullptr);

// Drum sounds and kits (gmDrums.cpp). The one-shots of the drum sample bank with their names, in
// the order of the drum wavetable category; kit k (0..7) as a drum channel over that category.
struct tDrumSound {
    std::string name;
    tSampleData sample;
};
std::vector<tDrumSound> gmDrumSounds();
tPatchData::tChan gmKitChan(int kit, int waveCategory);

// The room every program and kit leaves for songs: a General MIDI song sounds a dozen parts and
// more at once, so each plays this many dB under the loudness it would have alone (the programs'
// channel volume and the kits' channel volume carry it; the master stays at 0 dB).
inline constexpr double kGmSongHeadroomDb = -8.5;

// The velocity amount ("Amp.Env.Vel.Amount" of a melody channel, the same of a drum slot) that
// leaves a note at velocity 0 at floorDb against velocity 127. The engine's velocity factor is
// amount (u - 1) + 1 with u the cube of velocity / 127: it falls with the cube from 1 at velocity
// 127 and levels out at 1 - amount, so only the lowest velocities feel the floor.
inline float velocityAmountFor(double floorDb) {
    return static_cast<float>(1.0 - std::pow(10.0, floorDb / 20.0));
}

// The first and last key of the General MIDI percussion map with its extended keys: 27 (high Q)
// to 87 (open surdo).
inline constexpr int kGmFirstDrumKey = 27;
inline constexpr int kGmLastDrumKey = 87;
