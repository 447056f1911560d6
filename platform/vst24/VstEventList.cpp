/*
 * Stores each add in a MIDI or a sysex vector and notes, in add order, which vector and index it
 * went to. list() builds the VstEvents head and its pointer array in a reused byte buffer from
 * that order. clear() leaves the buffer's capacity for the next block.
 */
#include "platform/vst24/VstEventList.h"

#include <cstring>

void VstEventList::clear() {
    midi.clear();
    sysex.clear();
    order.clear();
}

void VstEventList::addMidi(int32_t deltaFrames, const uint8_t* bytes, std::size_t size) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent) - 2 * sizeof(int32_t));
    event.deltaFrames = deltaFrames;
    // At most three bytes are taken; a shorter message leaves the remaining bytes zero from the
    // value-initialised record.
    for (std::size_t i = 0; i < size && i < 3; ++i)
        event.midiData[i] = static_cast<char>(bytes[i]);
    order.push_back({false, midi.size()});
    midi.push_back(event);
}

void VstEventList::addSysex(int32_t deltaFrames, const uint8_t* bytes, std::size_t size) {
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = static_cast<int32_t>(sizeof(VstMidiSysexEvent) - 2 * sizeof(int32_t));
    event.deltaFrames = deltaFrames;
    event.dumpBytes = static_cast<int32_t>(size);
    // The interface's field is not const; plug-ins never write the host's events.
    event.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
    order.push_back({true, sysex.size()});
    sysex.push_back(event);
}

VstEvents* VstEventList::list() {
    // Two pointer slots beyond the events: for 3 events this is the head's offset plus 5 pointers,
    // and zeroing leaves the unused slots null.
    const std::size_t needed = offsetof(VstEvents, events) + (order.size() + 2) * sizeof(VstEvent*);
    if (storage.size() < needed) storage.resize(needed);
    std::memset(storage.data(), 0, needed);
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = size();
    // The pointer array runs past the declared two entries into the storage behind it.
    auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Entry& entry = order[i];
        // Pointers go into the vectors themselves, so a later add that grows either vector leaves
        // the list pointing at freed records.
        pointers[i] = entry.sysex ? reinterpret_cast<VstEvent*>(&sysex[entry.slot])
                                  : reinterpret_cast<VstEvent*>(&midi[entry.slot]);
    }
    return events;
}
