/*
 * Copies the host's events for one block into the list's preallocated slots, keeping offsets, MIDI
 * bytes and pointers to system-exclusive data.
 */
#include "framework/shell/kavoEventList.h"

#include "platform/vst24/vstEvents.h"

#include <algorithm>

void kavoEventList::assign(const VstEvents* hostEvents) {
    // Each call replaces the previous block's events rather than appending.
    size = 0;
    const int32_t n = vstEventCount(hostEvents);
    // With 9000 host events, only the first 8192 are kept.
    for (int32_t k = 0; k < n && size < capacity; ++k) {
        const VstEvent* event = vstEventAt(hostEvents, k);
        if (!event) continue;
        kavoEvent& own = events[static_cast<std::size_t>(size++)];
        // Clears what an earlier block left in this reused slot.
        own = kavoEvent{};
        own.offset = event->deltaFrames;
        if (const VstMidiEvent* midi = vstMidiEvent(event)) {
            own.kind = kavoEvent::tKind::midi;
            std::copy_n(reinterpret_cast<const uint8_t*>(midi->midiData), 3, own.bytes);
        } else if (const VstMidiSysexEvent* sysEx = vstSysexEvent(event)) {
            own.kind = kavoEvent::tKind::sysEx;
            own.sysEx = reinterpret_cast<const uint8_t*>(sysEx->sysexDump);
            own.sysExLength = sysEx->dumpBytes;
        }
    }
}
