#pragma once

// The demo song: three bars that this project writes as a Standard MIDI File and keeps in the
// repository as tools/demosong/demo.mid. The README's run command renders it, the end-to-end test
// checks the sound it makes through the plug-in, and a benchmark renders it as a host would.
//
// It plays on what a new instance holds and picks its sounds by program change, so that it plays
// the factory set and the small fixture set of the tests alike: at 120 beats per minute in 4/4, a
// bar lasts 2 s.
//   bar 1 (0-2 s)  channel 1 alone: program 81 ("Lead 2 (sawtooth)" in the factory set; the
//                  fixture set has no such patch, and its start patch has a saw there already),
//                  a phrase with a filter sweep and a pitch bend that returns to the centre
//                  before the last note ends;
//   bar 2 (2-4 s)  channel 10 alone: the kit on kick, snare, clap, closed and open hi-hat;
//   bar 3 (4-6 s)  channel 2 alone: bank select and a program change pick the first melody
//                  patch ("Sine" in the fixture set, the piano in the factory set), the
//                  modulation wheel goes to 0, and it holds A4 for 1.5 s.
// The melody channels send nothing to the chorus and the reverb (controllers 91 and 93 at 0), so
// that nothing sounds on after their notes have been released.

#include <cstdint>
#include <vector>

inline constexpr int kDemoTicksPerQuarter = 480;
inline constexpr double kDemoTempo = 120.0; // beats per minute
inline constexpr int kDemoBars = 3;
inline constexpr int kDemoTicksPerBar = 4 * kDemoTicksPerQuarter;
inline constexpr double kDemoLengthSeconds = 6.0;

// The program the saw channel asks for: "Lead 2 (sawtooth)" in General MIDI order.
inline constexpr uint8_t kDemoSawProgram = 81;

// MIDI channels, counted from 0.
inline constexpr int kDemoSawChannel = 0;
inline constexpr int kDemoSineChannel = 1;
inline constexpr int kDemoDrumChannel = 9;

// Where the sustained A4 sounds: the pitch check measures it.
inline constexpr int kDemoSineKey = 69;
inline constexpr int kDemoSineStartTick = 2 * kDemoTicksPerBar;
inline constexpr int kDemoSineLengthTicks = 3 * kDemoTicksPerQuarter;

struct tDemoNote {
    int channel; // 0..15
    int key;
    int velocity;
    int startTick;
    int lengthTicks;
};

// Every note of the song in time order.
std::vector<tDemoNote> demoSongNotes();

// The seconds from the start of the song to a tick.
constexpr double demoSeconds(int tick) {
    return tick * 60.0 / (kDemoTempo * kDemoTicksPerQuarter);
}

// The bytes of the Standard MIDI File: format 1, a conductor track and one track per channel.
// The same bytes on every run and machine.
std::vector<uint8_t> demoSongFile();
