// Reads Standard MIDI Files (formats 0 and 1, metrical or time-code division) for the command-line
// host. Every count, length and offset is checked against the bytes that hold it: a damaged or
// hostile file is refused with a message, never read past its end.
#pragma once

#include "tools/host/MidiSong.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Files above this size are refused before they are read.
constexpr std::size_t kMaxMidiFileBytes = 8u << 20;

// song receives the file's events in playing order, its tempo map and its length. False, with
// error telling why, when the bytes are not a Standard MIDI File this reader plays.
bool readMidiFile(const uint8_t* data, std::size_t size, MidiSong& song, std::string& error);
bool loadMidiFile(const std::string& path, MidiSong& song, std::string& error);
