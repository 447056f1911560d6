#pragma once

// The General MIDI arrangement: this project's own piece for measuring the instrument as a General
// MIDI player. All 16 channels play (channel 10 the drums), each picking its General MIDI program
// with a program change; the keyboards play chords under the sustain pedal. At 112 beats per minute
// in 4/4 it runs 28 bars (about 60 s): an intro of 4 bars, a verse of 8, a chorus of 8, a bridge of
// 4 and an outro of 4 that ends on a held chord. The benchmark renders it; `ondrix-gmsong` writes it
// as a Standard MIDI File.

#include <cstdint>
#include <vector>

inline constexpr int kGmTicksPerQuarter = 480;
inline constexpr double kGmTempo = 112.0; // beats per minute
inline constexpr int kGmBars = 28;
inline constexpr int kGmTicksPerBar = 4 * kGmTicksPerQuarter;
inline constexpr int kGmDrumChannel = 9;

// The bytes of the file: format 1, a conductor track and one track per channel. The same bytes on
// every run and machine.
std::vector<uint8_t> gmSongFile();
