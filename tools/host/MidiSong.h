// What the command-line host plays: timed MIDI messages and the tempo map reported with them.
#pragma once

#include "tools/host/TempoMap.h"

#include <cstdint>
#include <vector>

struct SongEvent {
    double seconds;
    uint8_t bytes[3]; // a channel message, unused bytes 0
    uint8_t size;     // 1 to 3, or 0 for a system-exclusive message
    int32_t sysex;    // index into MidiSong::sysex, or -1
};

struct MidiSong {
    std::vector<SongEvent> events;           // in playing order
    std::vector<std::vector<uint8_t>> sysex; // complete messages, 0xF0 first
    TempoMap tempo;
    double lengthSeconds = 0.0; // the end of the last track or event

    void addMessage(double seconds, const uint8_t* bytes, uint8_t size) {
        SongEvent event{seconds, {0, 0, 0}, size, -1};
        for (uint8_t i = 0; i < size && i < 3; ++i)
            event.bytes[i] = bytes[i];
        events.push_back(event);
        if (seconds > lengthSeconds) lengthSeconds = seconds;
    }
};
