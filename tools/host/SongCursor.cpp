/*
 * Feeds a song's events to consecutive blocks through the index next, which persists between
 * calls, so each event is handed out once until rewind.
 */
#include "tools/host/SongCursor.h"

#include <algorithm>
#include <cmath>

void SongCursor::blockEvents(int64_t position, int32_t frames, VstEventList& list) {
    list.clear();
    for (; next < song.events.size(); ++next) {
        const SongEvent& event = song.events[next];
        // The event's sample: for example, 0.5 s at 48000 Hz is sample 24000.
        const int64_t at = std::llround(event.seconds * sampleRate);
        if (at >= position + frames) break;
        // An event whose sample lies before position goes at offset 0 rather than being dropped.
        const auto delta = static_cast<int32_t>(std::max<int64_t>(0, at - position));
        if (event.sysex >= 0) {
            const std::vector<uint8_t>& message = song.sysex[static_cast<std::size_t>(event.sysex)];
            list.addSysex(delta, message.data(), message.size());
        } else {
            list.addMidi(delta, event.bytes, event.size);
        }
    }
}
