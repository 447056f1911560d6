// Builds Standard MIDI Files byte by byte for the tests of the reader and the command-line host.
#pragma once

#include <cstdint>
#include <initializer_list>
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

inline Bytes chunk(const char (&kind)[5], const Bytes& body) {
    return Bytes{static_cast<uint8_t>(kind[0]), static_cast<uint8_t>(kind[1]), static_cast<uint8_t>(kind[2]),
                 static_cast<uint8_t>(kind[3])} +
           big32(static_cast<uint32_t>(body.size())) + body;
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
