/*
 * Reads, writes and prints MIDI byte streams. Every variable-length reader goes through
 * scanVarLen. Both readMessage forms go through readMessageIn: a null end and a negative capacity
 * switch off its bounds checks, and any other call is checked in full before a single output is
 * written. The running status belongs to the caller, who passes it in and gets it back each time.
 * The packed translateEvent splits its message into bytes for the per-byte form. That form formats
 * the channel messages itself and passes each 0xF? status to systemText, keyed by its low nibble.
 */
#include "framework/core/kavoMIDI.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "framework/core/kavoStr.h"

namespace kavo {
// clang-format off
const std::array<const char*, MIDICCCount> MIDICCName = {
    "Bank Select",   "Modulation",      "Breath",         "ctrl 3",         // 0
    "Foot",          "Portamento Time", "Data Entry",     "Volume",         // 4
    "Balance",       "ctrl 9",          "Pan",            "Expression",     // 8
    "Gen.Purp.1",    "Gen.Purp.2",      "Gen.Purp.3",     "Gen.Purp.4",     // 12
    "ctrl 16",       "ctrl 17",         "ctrl 18",        "ctrl 19",        // 16
    "ctrl 20",       "ctrl 21",         "ctrl 22",        "ctrl 23",        // 20
    "ctrl 24",       "ctrl 25",         "ctrl 26",        "ctrl 27",        // 24
    "ctrl 28",       "ctrl 29",         "ctrl 30",        "ctrl 31",        // 28
    "Bank Select LSB", "Modulation LSB", "Breath LSB",    "ctrl 35",        // 32
    "Foot LSB",      "Porta.Time LSB",  "Data Entry LSB", "Volume LSB",     // 36
    "Balance LSB",   "Pan LSB",         "Expression LSB", "ctrl 43",        // 40
    "ctrl 44",       "ctrl 45",         "ctrl 46",        "ctrl 47",        // 44
    "ctrl 48",       "ctrl 49",         "ctrl 50",        "ctrl 51",        // 48
    "ctrl 52",       "ctrl 53",         "ctrl 54",        "ctrl 55",        // 52
    "ctrl 56",       "ctrl 57",         "ctrl 58",        "ctrl 59",        // 56
    "ctrl 60",       "ctrl 61",         "ctrl 62",        "ctrl 63",        // 60
    "Sustain",       "Portamento",      "Sostenuto",      "Soft",           // 64
    "Legato",        "Hold 2",          "Sound Var.",     "Resonance",      // 68
    "Release Time",  "Attack Time",     "Cutoff",         "Decay Time",     // 72
    "Vibrato Rate",  "Vibrato Depth",   "Vibrato Delay",  "ctrl 79",        // 76
    "Gen.Purp.5",    "Gen.Purp.6",      "Gen.Purp.7",     "Gen.Purp.8",     // 80
    "Porta.Control", "ctrl 85",         "ctrl 86",        "ctrl 87",        // 84
    "ctrl 88",       "ctrl 89",         "ctrl 90",        "Reverb Depth",   // 88
    "ExtFx2 Depth",  "Chorus Depth",    "Delay Depth",    "ExtFx5 Depth",   // 92
    "Data Increase", "Data Decrease",   "NRPN LSB",       "NRPN MSB",       // 96
    "RPN LSB",       "RPN MSB",         "ctrl 102",       "ctrl 103",       // 100
    "ctrl 104",      "ctrl 105",        "ctrl 106",       "ctrl 107",       // 104
    "ctrl 108",      "ctrl 109",        "ctrl 110",       "ctrl 111",       // 108
    "ctrl 112",      "ctrl 113",        "ctrl 114",       "ctrl 115",       // 112
    "ctrl 116",      "ctrl 117",        "ctrl 118",       "ctrl 119",       // 116
    "All Sound Off", "Reset",           "Local",          "All Notes Off",  // 120
    "Omni On",       "Omni Off",        "Mono On",        "Poly On",        // 124
    "On Velocity",   "Off Velocity",    "Pitchbend",      "Aftertouch",     // 128
};
// clang-format on
} // namespace kavo

namespace {

// Indexed by note % 12, with the octave taken as note / 12, so note 60 prints as "C-5".
constexpr std::array<const char*, 12> noteName = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};

// Message sizes of the system statuses 0xF1..0xFE, the status included.
constexpr std::array<int, 14> systemSize = {1, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 0, 1};

// Bytes available from `at` to `end`; a null end stands for a stream whose caller vouches for it.
std::ptrdiff_t available(const unsigned char* at, const unsigned char* end) {
    // With a null end every room check below passes, so nothing stops a read at the data's real
    // end.
    return end ? end - at : std::numeric_limits<std::ptrdiff_t>::max();
}

// Reads a variable-length number at p, taking no byte at or past `end`. Returns the bytes taken,
// or 0 when the stream ends inside the number. Four bytes at most: beyond them a run of bytes
// with bit 7 set is damage, and the value still fits 28 bits.
int scanVarLen(const unsigned char* p, const unsigned char* end, std::uint32_t& value) {
    // Example: bytes 0x81 0x00 give v = 1 after the first byte (bit 7 set, so go on), then v = 128
    // after the second (bit 7 clear), and 2 is returned. With only 0x81 before end, the second
    // pass finds i >= room and returns 0 with value untouched.
    const std::ptrdiff_t room = available(p, end);
    std::uint32_t v = 0;
    for (int i = 0; i < kavoMIDIVarLenMaxBytes; ++i) {
        if (i >= room) return 0;
        v = (v << 7) | (p[i] & 0x7Fu);
        // The fourth byte ends the number whatever its bit 7 says, so 0xFF 0xFF 0xFF 0xFF reads as
        // 0x0FFFFFFF and takes four bytes.
        if (!(p[i] & 0x80) || i + 1 == kavoMIDIVarLenMaxBytes) {
            value = v;
            return i + 1;
        }
    }
    return 0; // not reached
}

// Both forms of readMessage: a null `end` and a negative `capacity` mean that the caller vouches
// for the stream and the buffer. Everything is checked before anything is written, so a refused
// message leaves the caller's state as it was.
int readMessageIn(unsigned char** pp, const unsigned char* end, unsigned char* running, unsigned char* status,
                  unsigned char* channel, unsigned char* buffer, std::int64_t capacity, bool copySysEx) {
    // Every pointer except the buffer must be set; -1 here leaves all outputs alone.
    if (!pp || !*pp || !running || !status || !channel) return -1;
    unsigned char* p = *pp;
    // At least one byte is needed, the status byte or the first data byte under running status.
    if (available(p, end) < 1) return -1;
    // The checked form converts its unsigned capacity, so it is never negative there; only the
    // trusting form passes -1.
    const bool checkCapacity = capacity >= 0;

    // Work on local copies of the running status: the caller's copy is written only once the whole
    // message has passed its checks.
    unsigned char run = *running;
    unsigned char st = run;
    // A first byte below 0x80 is data, so st stays the running status and p does not move. Channel
    // statuses become the new running status, 0xF0..0xF7 clear it, and real-time bytes 0xF8..0xFF
    // leave it as it was.
    if (*p & 0x80) {
        st = *p++;
        if (st < 0xF0) {
            run = st;
        } else if (st <= 0xF7) {
            run = 0;
        }
    }

    // Room counts from just past the status byte, if there was one.
    const std::ptrdiff_t room = available(p, end);
    int count = 0;
    // This stays 0 without a buffer, so a read that only measures leaves *p just past the status
    // byte.
    int advance = 0; // bytes after the status byte that the read consumes
    // Example: 0x90 has size 3, so 2 data bytes follow; 0xC0 has size 2, so 1 follows; a real-time
    // 0xF8 has size 1, so 0 follow and 0 is returned.
    if (const int size = kavoMIDI::sizeofMessage(st); size > 0) {
        const int n = size - 1;
        if (room < n) return -1;
        count = n;
        if (buffer) {
            // Capacity matters only when something is copied.
            if (checkCapacity && capacity < n) return -1;
            for (int i = 0; i < n; ++i) {
                // Data bytes are masked to 7 bits so that a stray status bit never reaches the
                // caller.
                buffer[i] = p[i] & 0x7F;
            }
            advance = n;
        }
    } else if (st == 0xFF) {
        if (room < 1) return -1;
        std::uint32_t length = 0;
        const int field = scanVarLen(p + 1, end, length);
        // room - 1 - field is the bytes left after the type byte and the length field; the data
        // must fit in them.
        if (field == 0 || room - 1 - field < static_cast<std::ptrdiff_t>(length)) return -1;
        if (buffer) {
            if (checkCapacity && capacity < 1 + static_cast<std::int64_t>(length)) return -1;
            buffer[0] = p[0];
            std::memcpy(buffer + 1, p + 1 + field, length);
            count = 1 + static_cast<int>(length);
            advance = 1 + field + static_cast<int>(length);
        } else {
            count = 1 + field + static_cast<int>(length);
        }
    } else {
        // Reached by 0xF0, 0xFD and, when the running status is not a status byte, by a data byte:
        // a variable-length length, then that many bytes.
        std::uint32_t length = 0;
        const int field = scanVarLen(p, end, length);
        if (field == 0 || room - field < static_cast<std::ptrdiff_t>(length)) return -1;
        if (buffer) {
            // Without copySysEx the data are skipped over, count stays 0, and *p still moves past
            // them.
            if (copySysEx) {
                if (checkCapacity && capacity < static_cast<std::int64_t>(length)) return -1;
                std::memcpy(buffer, p + field, length);
                count = static_cast<int>(length);
            }
            advance = field + static_cast<int>(length);
        } else {
            count = field + static_cast<int>(length);
        }
    }

    *pp = p + advance;
    *running = run;
    *status = st < 0xF0 ? (st & 0xF0) : st;
    *channel = st & 0x0F;
    // Reached only after every check has passed, so *p, the running status, *status and *channel
    // were all written together. For a system status *channel holds its low nibble, which
    // translateEvent uses to pick the system message.
    return count;
}

// kind is the low nibble of a 0xF? status, so case k stands for status 0xF0 + k. 13 (0xFD) has no
// case and prints "(unknown)".
void systemText(unsigned char kind, int data1, int data2, kavoStr* out) {
    switch (kind) {
    case 0:
        *out = "[SysEx]";
        break;
    case 1:
        *out = "[QTFlame]";
        break;
    // The song position comes least significant group first, like a pitch bend.
    case 2:
        // Example: data1 = 0x10 and data2 = 0x01 give position 1 * 128 + 16 = 144.
        out->format("[SongPos] %d", data2 * 128 + data1);
        break;
    case 3:
        out->format("[SongSel] %d", data1);
        break;
    case 4:
        *out = "[Undef.4]";
        break;
    case 5:
        out->format("[Rd.Port] %d", data1);
        break;
    case 6:
        *out = "[TuneReq]";
        break;
    case 7:
        *out = "[SysEx] END";
        break;
    case 8:
        *out = "[Clock]";
        break;
    case 9:
        *out = "[Undef.9]";
        break;
    case 10:
        *out = "[Transport] Start!";
        break;
    case 11:
        *out = "[Transport] Continue...";
        break;
    case 12:
        *out = "[Transport] Stop.";
        break;
    case 14:
        *out = "[ActiveSensing]";
        break;
    case 15:
        *out = "[Meta]";
        break;
    default:
        *out = "(unknown)";
        break;
    }
}

} // namespace

bool isChunk(const char* a, const char* b) {
    // Null on either side is false; both sides must have four readable bytes, because no
    // terminator is checked.
    return a && b && std::memcmp(a, b, 4) == 0;
}

// Groups are gathered least significant first, then written in reverse with bit 7 on all but the
// last. Example: 200 gives groups {0x48, 0x01} and writes 0x81 0x48. Zero writes a single 0x00,
// since the loop runs at least once. A null pointer writes nothing and still returns 0.
int writeVarLen(unsigned char** p, unsigned long value) {
    if (!p || !*p) return 0;
    // Clamping keeps the group count at four, the size of groups.
    if (value > kavoMIDIVarLenMax) value = kavoMIDIVarLenMax;
    unsigned char groups[kavoMIDIVarLenMaxBytes];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 0) {
        --n;
        *(*p)++ = groups[n] | (n > 0 ? 0x80 : 0x00);
    }
    return 0;
}

std::uint64_t readVarLen(unsigned char** p) {
    // Widens the 32-bit result of the member form; reads are not bounded.
    return kavoMIDI::readVarLen(p);
}

// 0x80..0xBF and 0xE0..0xEF give 3, 0xC0..0xDF give 2, 0xF1..0xFE come from the table (0xF2 is
// entry 1, so 3).
int kavoMIDI::sizeofMessage(unsigned char status) {
    if (status < 0x80) return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
    if (status < 0xE0) return 2;
    if (status == 0xF0 || status == 0xFF) return 0;
    // Safe only because status is 0xF1..0xFE here: 0xF0 and 0xFF have returned and every lower
    // byte was handled above.
    return systemSize[status - 0xF1];
}

bool kavoMIDI::runVarLen(unsigned char byte, unsigned int* value) {
    if (!value) return false;
    *value = *value * 128 + (byte & 0x7Fu);
    return (byte & 0x80) != 0;
}

unsigned int kavoMIDI::readVarLen(unsigned char** p) {
    // Reads with no end, trusting that a whole number is there; *p moves by the bytes taken.
    if (!p || !*p) return 0;
    std::uint32_t value = 0;
    *p += scanVarLen(*p, nullptr, value);
    return value;
}

bool kavoMIDI::readVarLen(unsigned char** p, const unsigned char* end, unsigned int* value) {
    // end is required; this is the form for outside data.
    if (!p || !*p || !end || !value) return false;
    std::uint32_t v = 0;
    const int taken = scanVarLen(*p, end, v);
    // A number cut short by end leaves *p and *value untouched.
    if (taken == 0) return false;
    *p += taken;
    *value = v;
    return true;
}

int kavoMIDI::readMessage(unsigned char** p, unsigned char* running, unsigned char* status,
                          unsigned char* channel, unsigned char* buffer, bool copySysEx) {
    // -1 turns off the capacity check along with the end check.
    return readMessageIn(p, nullptr, running, status, channel, buffer, -1, copySysEx);
}

int kavoMIDI::readMessage(unsigned char** p, const unsigned char* end, unsigned char* running,
                          unsigned char* status, unsigned char* channel, unsigned char* buffer,
                          unsigned int capacity, bool copySysEx) {
    // A null end is refused here so that outside data can never fall back to the unchecked path.
    if (!end) return -1;
    return readMessageIn(p, end, running, status, channel, buffer, capacity, copySysEx);
}

void kavoMIDI::translateEvent(unsigned int message, kavoStr* out) {
    // Example: 0x643C90 unpacks to status 0x90, channel 0, data1 60 and data2 100, and prints as
    // "[ 1] NO( 60=C-5)100".
    translateEvent(static_cast<unsigned char>(message & 0xF0), static_cast<unsigned char>(message & 0x0F),
                   static_cast<unsigned char>(message >> 8), static_cast<unsigned char>(message >> 16), out);
}

void kavoMIDI::translateEvent(unsigned char status, unsigned char channel, unsigned char data1,
                              unsigned char data2, kavoStr* out) {
    if (!out) return;
    // Channels print 1-based.
    const int ch = channel + 1;
    // Masking keeps d1 within 0..127, inside both noteName's range (through % 12) and MIDICCName's
    // 132 entries.
    const int d1 = data1 & 0x7F;
    const int d2 = data2 & 0x7F;
    switch (status) {
    case 0x80:
        out->format("[%2d] Nf(%3d=%s%d)%3d", ch, d1, noteName[d1 % 12], d1 / 12, d2);
        break;
    case 0x90:
        out->format("[%2d] NO(%3d=%s%d)%3d", ch, d1, noteName[d1 % 12], d1 / 12, d2);
        break;
    case 0xA0:
        // The hex field joins the two data bytes with d1 high: d1 = 1, d2 = 2 gives 0x82.
        out->format("[%2d] AT(%3d,%03d)%4X", ch, d1, d2, static_cast<unsigned>(d1 * 128 + d2));
        break;
    case 0xB0:
        out->format("[%2d] CC(%3d=%3d) %s", ch, d1, d2, kavo::MIDICCName[d1]);
        break;
    case 0xC0:
        out->format("[%2d] PC(%3d)", ch, d1);
        break;
    case 0xD0:
        out->format("[%2d] CP(%3d)", ch, d1);
        break;
    case 0xE0: {
        // Pitch bend comes least significant byte first; 8192 is the centre. Example: d1 = 0, d2 =
        // 64 gives 0x2000 and prints 0.
        const int bend = d2 * 128 + d1;
        out->format("[%2d] PB(%3d,%3d)%4X=%4d", ch, d1, d2, static_cast<unsigned>(bend), bend - 8192);
        break;
    }
    case 0xF0:
        systemText(channel, d1, d2, out);
        break;
    default:
        *out = "(unknown)";
        break;
    }
}

void kavoMIDI::translateEvent(unsigned char const* data, unsigned int count, kavoStr* out) {
    if (!out) return;
    static constexpr char hex[] = "0123456789ABCDEF";
    // Null data or a count of 0 leaves just the "[SysEx] " prefix.
    std::string text = "[SysEx] ";
    if (data) {
        // Each byte becomes two hex digits and a space.
        text.reserve(text.size() + 3 * static_cast<std::size_t>(count));
        for (unsigned int i = 0; i < count; ++i) {
            text += hex[data[i] >> 4];
            text += hex[data[i] & 0x0F];
            text += ' ';
        }
    }
    *out = text.c_str();
}
