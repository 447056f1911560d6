// Builds Standard MIDI Files byte by byte for the tests: headers, chunks (with a true or a
// deliberately wrong length), tracks of delta-timed events with or without running status, and
// the file on disk.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A variable-length quantity.
inline Bytes vlq(uint32_t value) {
    Bytes out{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

inline Bytes big32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

inline Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
    return Bytes{'M', 'T', 'h', 'd'} + big32(6) +
           Bytes{static_cast<uint8_t>(format >> 8),   static_cast<uint8_t>(format),
                 static_cast<uint8_t>(tracks >> 8),   static_cast<uint8_t>(tracks),
                 static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

// A chunk whose length field claims `length` bytes, whatever the body holds.
inline Bytes chunk(const char (&kind)[5], const Bytes& body, uint32_t length) {
    return Bytes{static_cast<uint8_t>(kind[0]), static_cast<uint8_t>(kind[1]), static_cast<uint8_t>(kind[2]),
                 static_cast<uint8_t>(kind[3])} +
           big32(length) + body;
}

inline Bytes chunk(const char (&kind)[5], const Bytes& body) {
    return chunk(kind, body, static_cast<uint32_t>(body.size()));
}

// A track from its events (each a delta time followed by the event's bytes), closed by an
// end-of-track event.
inline Bytes track(const Bytes& events) {
    return chunk("MTrk", events + Bytes{0x00, 0xFF, 0x2F, 0x00});
}

inline Bytes tempoEvent(uint32_t delta, uint32_t microsPerQuarter) {
    return vlq(delta) + Bytes{0xFF,
                              0x51,
                              0x03,
                              static_cast<uint8_t>(microsPerQuarter >> 16),
                              static_cast<uint8_t>(microsPerQuarter >> 8),
                              static_cast<uint8_t>(microsPerQuarter)};
}

inline Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    return vlq(delta) + Bytes(bytes);
}

// The events of one track, written as a sequencer writes them: with `runningStatus` a channel
// message leaves out a status equal to the last channel status (meta and system-exclusive events
// in between keep it), and with `offAsZeroOn` a note ends with a note-on of velocity 0.
struct tSmfTrack {
    bool runningStatus = false;
    bool offAsZeroOn = false;
    Bytes events;
    uint8_t running = 0;

    tSmfTrack& message(uint32_t delta, uint8_t status, const Bytes& data) {
        events = events + vlq(delta);
        if (!runningStatus || status != running) events.push_back(status);
        running = status;
        events = events + data;
        return *this;
    }
    tSmfTrack& on(uint32_t delta, int ch, int key, int velocity) {
        return message(delta, static_cast<uint8_t>(0x90 | ch),
                       {static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
    }
    tSmfTrack& off(uint32_t delta, int ch, int key) {
        return offAsZeroOn ? on(delta, ch, key, 0)
                           : message(delta, static_cast<uint8_t>(0x80 | ch), {static_cast<uint8_t>(key), 64});
    }
    tSmfTrack& meta(uint32_t delta, uint8_t type, const Bytes& data) {
        events = events + vlq(delta) + Bytes{0xFF, type} + vlq(static_cast<uint32_t>(data.size())) + data;
        return *this;
    }
    tSmfTrack& sysex(uint32_t delta, const Bytes& data) {
        events = events + vlq(delta) + Bytes{0xF0} + vlq(static_cast<uint32_t>(data.size())) + data;
        return *this;
    }
    // Any bytes, for events cut short or otherwise broken.
    tSmfTrack& raw(const Bytes& bytes) {
        events = events + bytes;
        return *this;
    }
    Bytes chunk() const { return track(events); }
};

inline void saveSmf(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
