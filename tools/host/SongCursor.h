// Hands a song's events to a plug-in block by block, the way the command-line host plays a song:
// every event goes into the list of the block that holds its sample, at its offset there.
#pragma once

#include "platform/vst24/VstEventList.h"
#include "tools/host/MidiSong.h"

#include <cstddef>
#include <cstdint>

class SongCursor {
public:
    // The song must outlive the cursor.
    SongCursor(const MidiSong& song, double sampleRate) : song(song), sampleRate(sampleRate) {}

    // Clears list and fills it with the events of the block of frames samples from position on.
    // Blocks are asked for in order from the start of the song or the last rewind.
    void blockEvents(int64_t position, int32_t frames, VstEventList& list);
    // From the start of the song again.
    void rewind() { next = 0; }

private:
    const MidiSong& song;
    double sampleRate;
    std::size_t next = 0;
};
