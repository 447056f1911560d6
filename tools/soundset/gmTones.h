#pragma once

// The pitched sounds of the General MIDI set, computed from a small additive model: a tone is a
// set of partials, either a harmonic series shaped by a few laws (spectral slope, odd and even
// balance, where a string is struck or plucked, formants, stiffness) or a list of modes with
// their own ratios (bars, bells, membranes). Each partial has its own decay. A key region's
// sample holds the tone's first moments as computed (the attack, where partials that are not
// harmonic ring and die away) and then one loop of the tone's harmonic remainder, so that a held
// note can sound for as long as the patch's envelope lets it.

#include "tools/soundset/bankImage.h"
#include "tools/soundset/soundSet.h"

#include <vector>

struct tMode {
    double ratio; // frequency over the fundamental
    double amp;   // relative amplitude
    double decay; // seconds to fall by 1/e at middle C; 0 = does not decay
};

struct tFormant {
    double hz;
    double gainDb;
    double widthOctaves;
};

// A tone as the model computes it. The fields keep this order: the tables give them by name.
struct tTone {
    double slope = 1.0;     // harmonic n has the amplitude n^-slope
    double even = 1.0;      // weight of the even harmonics (a clarinet has few)
    double pluck = 0.0;     // where the string is excited, as a fraction of its length; 0 = nowhere
    double stiffness = 0.0; // inharmonicity B: partial n at n sqrt(1 + B n^2)
    double decay = 0.0;     // seconds for the fundamental to fall by 1/e at middle C; 0 = sustained
    double decayFall = 0.0; // partial n decays (1 + decayFall (n - 1)) times faster
    double decayKey = 0.5;  // decays shorten by (f / middle C)^decayKey up the keyboard
    double brightHz = 0.0;  // partials above fall by 12 dB an octave; 0 = no roll-off
    std::vector<tFormant> formants{};
    std::vector<tMode> modes{}; // when given: these partials instead of the harmonic series
    int harmonics = 64;         // at most this many harmonics
    double click = 0.0;         // a burst of noise at the onset (hammer, pick, mallet), relative
    double clickHz = 3000.0;    // its low-pass corner
    double breath = 0.0;        // noise in the loop (blown and bowed tones), relative to its RMS
    double breathHz = 2000.0;   // its band centre
    double detune = 0.0;        // strings of a course this far apart (a fraction of the pitch), each side
    double chorus = 0.0;        // weight of two copies of each overtone, 1% apart (ensembles)
    double attack = 0.0;        // seconds of computed onset before the loop; 0 = the loop only
};

// The key regions every pitched wavetable has: roots A0, A1 .. A8 (21 + 12 i), each region up to
// its root + 5, the last to 127.
inline constexpr int kToneRegions = 9;
int toneRegionRoot(int region);
int toneRegionTop(int region);

// The samples of the regions in order: each one's fundamental exactly at its root key's pitch (the
// sample's rate is chosen so that one cycle of the loop is a whole number of frames), all scaled
// alike so that the loudest peaks at kSoundSetPeak.
std::vector<tSampleData> toneSamples(const tTone& tone, tNoise& noise);
