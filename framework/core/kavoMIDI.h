#pragma once

// Helpers for MIDI byte streams in the Standard MIDI File layout: variable-length numbers, chunk
// identifiers, message sizes, reading one message with running status, and a readable line of
// text for one message.
//
// A variable-length number takes 1 to 4 bytes, most significant group of 7 bits first, with bit 7
// set on every byte but the last; the largest is 0x0FFFFFFF.
//
// The readers that take only a stream pointer trust their caller to hand them whole, well-formed
// data. Bytes from outside (files, hosts) go through the overloads that take the stream's end and
// the output's capacity: they never read at or past the end, never write past the capacity, and
// refuse a damaged message without moving anything.

#include <array>
#include <cstdint>

class kavoStr;

namespace kavo {
// Names of the controller codes: 0..127 the MIDI controllers, then note-on velocity, note-off
// velocity, pitch bend and aftertouch.
inline constexpr int MIDICCCount = 132;
extern const std::array<const char*, MIDICCCount> MIDICCName;
} // namespace kavo

// The longest variable-length number, in bytes.
inline constexpr int kavoMIDIVarLenMaxBytes = 4;
inline constexpr unsigned long kavoMIDIVarLenMax = 0x0FFFFFFF;

// True when the first four bytes of both are equal (a chunk identifier such as "MThd").
bool isChunk(const char* a, const char* b);

// Writes the value at *p as a variable-length number and moves *p past it; returns 0. A value
// above kavoMIDIVarLenMax is written as kavoMIDIVarLenMax, so that no more than four bytes are
// ever written and every number written reads back.
int writeVarLen(unsigned char** p, unsigned long value);

// Reads a variable-length number at *p and moves *p past it. Reading stops after a byte without
// bit 7, or after four bytes: a run of bytes that all say "more follows" ends there.
std::uint64_t readVarLen(unsigned char** p);

class kavoMIDI {
public:
    kavoMIDI() = delete;

    // Bytes of the message that the status byte starts, the status included; 0 for system
    // exclusive (0xF0), meta events (0xFF), 0xFD and any byte below 0x80, whose size the status
    // does not tell.
    static int sizeofMessage(unsigned char status);

    // One step of reading a variable-length number byte by byte: *value becomes
    // *value x 128 + (byte & 0x7F). Returns true while bit 7 of the byte says that more bytes
    // follow; the caller stops after kavoMIDIVarLenMaxBytes bytes whatever it says.
    static bool runVarLen(unsigned char byte, unsigned int* value);

    // As the free readVarLen, with a 32-bit value.
    static unsigned int readVarLen(unsigned char** p);
    // The same, reading nothing at or past `end`. False, with *p and *value untouched, when the
    // stream ends inside the number or a pointer is null.
    static bool readVarLen(unsigned char** p, const unsigned char* end, unsigned int* value);

    // Reads one message at *p with running status.
    //
    // A status byte at *p is taken and *p moves past it; otherwise the running status stands for
    // it. *status receives the high nibble of a channel status or the whole byte of a system
    // status, *channel the low nibble. A channel status becomes the running status, 0xF0..0xF7
    // clear it to 0, the real-time statuses 0xF8..0xFF leave it.
    //
    // Then, without a buffer, the count of the bytes that follow is returned and *p moves no
    // further; with a buffer:
    //   - a message whose size the status tells: its data bytes (masked to 7 bits) are copied,
    //     and their count returned;
    //   - a meta event (0xFF, then a type byte, a variable-length length and the data): the type
    //     byte and the data are copied, and 1 + the length returned;
    //   - any other status (system exclusive and the rest: a variable-length length, then the
    //     data): with copySysEx the data are copied and their count returned, otherwise they are
    //     skipped and 0 returned.
    // *p moves past what was read. Without a buffer the counts are: the data bytes of a sized
    // message; 1 + the length field's bytes + the length for a meta event; the length field's
    // bytes + the length for the rest. A null pointer other than the buffer returns -1.
    static int readMessage(unsigned char** p, unsigned char* running, unsigned char* status,
                           unsigned char* channel, unsigned char* buffer, bool copySysEx);
    // The same for outside data: the message must lie wholly before `end` and what is copied must
    // fit `capacity` bytes of the buffer. Anything else (a message cut short, a length beyond the
    // stream, a copy too large for the buffer, a null pointer other than the buffer) returns -1
    // and changes nothing: not *p, the running status, *status nor *channel.
    static int readMessage(unsigned char** p, const unsigned char* end, unsigned char* running,
                           unsigned char* status, unsigned char* channel, unsigned char* buffer,
                           unsigned int capacity, bool copySysEx);

    // A packed message (status byte in the low byte, then the first and the second data byte) as
    // a line of text, by the member below.
    static void translateEvent(unsigned int message, kavoStr* out);
    // out becomes the readable line of one message, for example "[ 1] NO( 60=C-5)100"; status is
    // the high nibble (0x80..0xF0), channel the low nibble (for 0xF0 the system message's own).
    // Data bytes are masked to 7 bits. Any other status gives "(unknown)".
    static void translateEvent(unsigned char status, unsigned char channel, unsigned char data1,
                               unsigned char data2, kavoStr* out);
    // out becomes "[SysEx] " and every one of the `count` bytes as "%02X ".
    static void translateEvent(unsigned char const* data, unsigned int count, kavoStr* out);
};
