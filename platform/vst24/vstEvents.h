// Reading the host's event list. The list and its events are the host's memory: they are read
// through these checks and never written.
#pragma once

#include "platform/vst24/AEffect.h"

// Number of events in the list; 0 for no list or a negative count.
inline int32_t vstEventCount(const VstEvents* events) {
    return events && events->numEvents > 0 ? events->numEvents : 0;
}

// Event i of the list, or null when i is outside the list or the host left the slot empty.
inline const VstEvent* vstEventAt(const VstEvents* events, int32_t i) {
    if (i < 0 || i >= vstEventCount(events)) return nullptr;
    return events->events[i];
}

// The event as a MIDI event, or null when it is none.
inline const VstMidiEvent* vstMidiEvent(const VstEvent* event) {
    if (!event || event->type != kVstMidiType) return nullptr;
    return reinterpret_cast<const VstMidiEvent*>(event);
}

// The event as a system-exclusive event with data, or null when it is none or holds no bytes.
inline const VstMidiSysexEvent* vstSysexEvent(const VstEvent* event) {
    if (!event || event->type != kVstSysExType) return nullptr;
    const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
    if (sysex->dumpBytes <= 0 || !sysex->sysexDump) return nullptr;
    return sysex;
}
