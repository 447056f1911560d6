#pragma once

// The default sound set that ships with the instrument, computed from formulas: one sample bank
// of basic waves and drum sounds, two wavetable banks that name them, and three patch banks over
// those. Every run gives the same bytes: the noise comes from a fixed-seed generator of our own,
// never from the C library; the patches are the instrument's own default program with a few
// values changed.

#include "instrument/state/program.h"
#include "tools/soundset/bankImage.h"

#include <string>
#include <vector>

// Every sample peaks at this level, about -1 dBFS.
inline constexpr int kSoundSetPeak = 29000;

// xorshift32 with a fixed seed: the same sequence on every machine and library.
class tNoise {
public:
    explicit tNoise(uint32_t seed = 0x4F6E6472u) : state(seed) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [-1, 1).
    double bipolar() { return static_cast<int32_t>(next()) / 2147483648.0; }

private:
    uint32_t state;
};

// The samples of "000 Basic.smp", in bank order: sine, saw, square, triangle (one cycle of 100
// frames at 44,000 Hz: exactly 440 Hz at their root key 69), white noise, then the one-shots
// kick, snare, closed hat, open hat and clap.
std::vector<tSampleData> basicSamples();
// "000 Basic Waves.wvt" (melody) and "001 Drums.wvt" (drums), naming those samples.
std::vector<tWavetableData> basicWaves();
std::vector<tWavetableData> drumWaves();

// The instrument's default program, which every patch of the set starts from.
const tProgram& patchBaseProgram();
// The locals that the patches of the sets set on top of the default program.
inline constexpr int localMode = 17;
inline constexpr int localOn = 18;
inline constexpr int localOsc1Wave = 712;
inline constexpr int localOsc2Wave = 713;
// The value counts of a melody and of a drum channel in a patch.
inline constexpr int kMelodyValues = 727;
inline constexpr int kDrumValues = 1789;

// The stored value of a wave number: wavetable w (from 1) of wavetable category c.
float waveValue(int category, int wavetable);
// The first count values of channel ch of the default program, under a channel name.
tPatchData::tChan chanOf(int ch, int count, std::string name = {});
// Sets one local (17 ..) of a patch channel.
void setLocal(tPatchData::tChan& chan, int local, float value);
// The send-effect values of the default program; tempo 0: the patch follows the host.
std::vector<float> patchGlobals();

// "000 Melody.pth": one melody single per basic wave, named after it ("Sine", "Saw", ...).
std::vector<tPatchData> melodyPatches();
// "001 Drum Kits.pth": "Standard Kit", one drum channel with the drum waves on kick (36), snare
// (38), clap (39), closed hat (42) and open hat (46).
std::vector<tPatchData> drumKitPatches();
// "050 Start.pth": "Start", what a new instance plays: channel 1 the saw, channels 2 to 9 off,
// channel 10 the standard kit.
std::vector<tPatchData> startPatches();

struct tSoundSetFile {
    std::string name;
    tBankImage image;
};
// The files of the set with their names.
std::vector<tSoundSetFile> soundSetFiles();

// Writes the files into the folder (made when missing): 0, or the error code of the first file that
// could not be written, whose old content stays.
int writeSoundSetFiles(const std::string& folder, const std::vector<tSoundSetFile>& files,
                       std::string* failedFile = nullptr);

// Writes every file of the set into the folder (made when missing). 0, or the error code of the
// first file that could not be written; its old content stays then.
int writeSoundSet(const std::string& folder, std::string* failedFile = nullptr);
