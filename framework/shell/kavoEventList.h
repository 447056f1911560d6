// The engine's own form of the host's event list for one block. The shell fills it from the
// host's list before the block, so the engine reads sample offsets and message bytes and never
// the host's records.
#pragma once

#include <cstdint>
#include <vector>

struct VstEvents;

struct kavoEvent {
    enum class tKind : uint8_t {
        other, // an event the engine does not run; its offset still splits the block
        midi,  // a short message in `bytes`
        sysEx, // a system-exclusive message at `sysEx`
    };

    int32_t offset = 0; // samples into the block, as the host gave it (checked by the block loop)
    tKind kind = tKind::other;
    uint8_t bytes[3] = {}; // the host's three bytes, as they came
    // The host's bytes, which stay valid until the block ends, and their count (at least 1).
    const uint8_t* sysEx = nullptr;
    int32_t sysExLength = 0;
};

// A fixed number of events, set aside when the list is made: filling it on the audio thread
// never allocates. Events past the capacity are dropped, as a hardware port drops what overflows
// its buffer.
class kavoEventList {
public:
    static constexpr int32_t capacity = 8192;

    kavoEventList() : events(capacity) {}

    // The host's list in the engine's form: every event in the host's order. An empty slot, which
    // carries neither an offset nor a message, and a system-exclusive event without bytes (run as
    // no message) are taken as the host means them: the slot is skipped, the empty message keeps
    // its offset only. No list, or a negative count, gives an empty list.
    void assign(const VstEvents* hostEvents);
    void clear() { size = 0; }

    int32_t count() const { return size; }
    // Event i, 0 <= i < count().
    const kavoEvent& operator[](int32_t i) const { return events[static_cast<std::size_t>(i)]; }

private:
    std::vector<kavoEvent> events;
    int32_t size = 0;
};
