// A host's event list for one block: MIDI and system-exclusive events in the records the interface
// defines, with the pointer list that effProcessEvents carries. The list stays valid until the
// next clear() or add.
#pragma once

#include "platform/vst24/AEffect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VstEventList {
public:
    void clear();
    // status and up to two data bytes; size 1 to 3.
    void addMidi(int32_t deltaFrames, const uint8_t* bytes, std::size_t size);
    // The bytes stay the caller's and must outlive the block.
    void addSysex(int32_t deltaFrames, const uint8_t* bytes, std::size_t size);
    int32_t size() const { return static_cast<int32_t>(order.size()); }
    // The list in the order of the adds.
    VstEvents* list();

private:
    struct Entry {
        bool sysex;
        std::size_t slot;
    };
    std::vector<VstMidiEvent> midi;
    std::vector<VstMidiSysexEvent> sysex;
    std::vector<Entry> order;
    std::vector<unsigned char> storage; // a VstEvents head with room for every pointer
};
