/*
 * Parses a Standard MIDI File of format 0 or 1 from memory into a MidiSong. Reader checks the
 * header and its division, then reads each MTrk chunk into TrackEvents with absolute ticks, all
 * tracks into one vector. It stable-sorts that vector by tick and walks it once, turning ticks
 * into seconds under the tempo in force and adding messages, system-exclusive data, tempos and
 * signatures to the song. loadMidiFile reads the file under kMaxMidiFileBytes and prefixes any
 * error with the path.
 */
#include "tools/host/MidiFileReader.h"

#include "tools/host/HostFiles.h"

#include <algorithm>

namespace {

// One event of one track, before the tracks are merged and ticks become seconds.
struct TrackEvent {
    // This is the absolute tick from the track's start, the sum of its deltas. A 64-bit total
    // cannot overflow from many 28-bit deltas.
    uint64_t tick;
    enum Kind : uint8_t { Message, Sysex, Tempo, Signature, End } kind;
    // For a Message, bytes holds the status and up to two data bytes, and size says how many are
    // used (2 or 3).
    uint8_t bytes[3];
    uint8_t size;
    uint32_t value; // microseconds per quarter for Tempo; numerator << 8 | denominator power for Signature
    std::size_t sysexOffset, sysexSize; // in the file's bytes, after the length
};

// Reader collects every track's events in one vector before converting them. fail stores the
// reason and returns false, so helpers can `return fail(...)`, and read hands message on.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data(data), end(size) {}

    bool read(MidiSong& song, std::string& error);

private:
    bool fail(const std::string& why) {
        message = why;
        return false;
    }
    bool readTrack(std::size_t from, std::size_t to);
    // A variable-length quantity: at most four bytes, all before limit.
    bool readVarLength(std::size_t& pos, std::size_t limit, uint32_t& value);
    uint32_t big32(std::size_t pos) const {
        return uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 | uint32_t(data[pos + 2]) << 8 |
               data[pos + 3];
    }
    uint16_t big16(std::size_t pos) const { return static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]); }

    const uint8_t* data;
    std::size_t end;
    std::vector<TrackEvent> events;
    std::string message;
};

// Each byte gives 7 bits, high bit first, and a set top bit means another byte follows. For
// example, 0x81 0x00 gives 128. Four bytes cap the value at 28 bits.
bool Reader::readVarLength(std::size_t& pos, std::size_t limit, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= limit) return fail("a track ends inside a length or time value");
        const uint8_t byte = data[pos++];
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return fail("a length or time value runs over four bytes");
}

// running holds the last channel status, so a message may omit its status byte.
bool Reader::readTrack(std::size_t pos, std::size_t limit) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (pos < limit) {
        uint32_t delta = 0;
        if (!readVarLength(pos, limit, delta)) return false;
        tick += delta;
        if (pos >= limit) return fail("a track ends after a time value");
        uint8_t status = data[pos];
        // Under running status pos is not advanced, so the byte is read as the first data byte.
        // For example, 90 3C 40 followed by 3E 40 gives a second note-on.
        if (status & 0x80)
            ++pos;
        else if (running)
            status = running;
        else
            return fail("a track holds a data byte where a status byte belongs");

        TrackEvent event{tick, TrackEvent::Message, {0, 0, 0}, 0, 0, 0, 0};
        if (status == 0xFF) {
            if (pos >= limit) return fail("a track ends inside a meta event");
            const uint8_t type = data[pos++];
            uint32_t length = 0;
            if (!readVarLength(pos, limit, length)) return false;
            // This is compared as length against the bytes left, so pos + length cannot overflow.
            if (length > limit - pos) return fail("a meta event runs past the end of its track");
            // The track ends here even if its chunk holds more bytes. The End event still counts
            // toward the song's length.
            if (type == 0x2F) { // end of track: anything after it is not played
                event.kind = TrackEvent::End;
                events.push_back(event);
                return true;
            }
            if (type == 0x51) {
                if (length != 3) return fail("a tempo event is not 3 bytes long");
                // This is a 24-bit count of microseconds per quarter note: 500000 is 120 beats a
                // minute.
                event.value = uint32_t(data[pos]) << 16 | uint32_t(data[pos + 1]) << 8 | data[pos + 2];
                if (event.value == 0) return fail("a tempo event gives a tempo of 0");
                event.kind = TrackEvent::Tempo;
                events.push_back(event);
            } else if (type == 0x58) {
                if (length < 2) return fail("a time signature event is shorter than 2 bytes");
                // power is the denominator's exponent. 6/8 is stored as 6 << 8 | 3 and turned back
                // into 1 << 3 = 8 below.
                const uint8_t numerator = data[pos], power = data[pos + 1];
                if (numerator == 0 || power > 6)
                    return fail("a time signature event is not a time signature");
                event.value = uint32_t(numerator) << 8 | power;
                event.kind = TrackEvent::Signature;
                events.push_back(event);
            }
            pos += length;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!readVarLength(pos, limit, length)) return false;
            if (length > limit - pos) return fail("a system-exclusive event runs past the end of its track");
            // 0xF7 escapes carry bytes to send as they are; only complete 0xF0 messages are played.
            if (status == 0xF0) {
                event.kind = TrackEvent::Sysex;
                // The offset points past the length, at the bytes after 0xF0. The 0xF0 is added
                // back when the song is built.
                event.sysexOffset = pos;
                event.sysexSize = length;
                events.push_back(event);
            }
            pos += length;
        } else if (status > 0xF0) {
            return fail("a track holds a system message that a file cannot hold");
        } else {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change (C0) and channel pressure (D0) carry one data byte, and every other
            // channel message carries two.
            const uint8_t dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            if (dataBytes > limit - pos) return fail("a track ends inside a MIDI message");
            event.bytes[0] = status;
            for (uint8_t i = 0; i < dataBytes; ++i) {
                if (data[pos] & 0x80)
                    return fail("a MIDI message holds a status byte where a data byte belongs");
                event.bytes[1 + i] = data[pos++];
            }
            event.size = static_cast<uint8_t>(1 + dataBytes);
            events.push_back(event);
        }
    }
    return true; // a track without its end event still plays
}

bool Reader::read(MidiSong& song, std::string& error) {
    const auto refuse = [&](const std::string& why) {
        error = "not a playable Standard MIDI File: " + why;
        return false;
    };
    // At least 14 bytes are needed: "MThd", a 4-byte length and the 6 header bytes read below.
    if (end < 14 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
        return refuse("it does not begin with a MIDI file header");
    const uint32_t headerLength = big32(4);
    // A longer header is allowed, and its extra bytes are skipped when pos starts after it.
    if (headerLength < 6 || headerLength > end - 8) return refuse("its header has a wrong length");
    const uint16_t format = big16(8);
    const uint16_t trackCount = big16(10);
    const uint16_t division = big16(12);
    if (format > 1) return refuse("format " + std::to_string(format) + " is not played (only 0 and 1)");
    if (trackCount == 0) return refuse("it holds no tracks");

    double secondsPerTick = 0.0; // for time-code division
    uint32_t ticksPerQuarter = 0;
    // With the top bit set, the high byte is minus the frames per second and the low byte gives
    // ticks per frame. For example, 0xE728 means 25 fps with 40 ticks per frame, so secondsPerTick
    // is 1/1000. 29 stands for 30000/1001 frames.
    if (division & 0x8000) {
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
             framesPerSecond != 30) ||
            ticksPerFrame == 0)
            return refuse("its time-code division is not one");
        const double frames = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
        secondsPerTick = 1.0 / (frames * ticksPerFrame);
    } else {
        if (division == 0) return refuse("its division is 0");
        ticksPerQuarter = division;
    }

    std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
    int tracksRead = 0;
    while (tracksRead < trackCount) {
        // Trailing bytes too short for a chunk header end the search, and the count check below
        // then refuses a missing track.
        if (end - pos < 8) break;
        const uint32_t length = big32(pos + 4);
        // pos + 8 <= end holds here, so end - pos - 8 cannot wrap.
        if (length > end - pos - 8) return refuse("a chunk runs past the end of the file");
        const bool isTrack = std::string(reinterpret_cast<const char*>(data + pos), 4) == "MTrk";
        pos += 8;
        if (isTrack) {
            if (!readTrack(pos, pos + length)) return refuse(message);
            ++tracksRead;
        }
        pos += length; // chunks of other kinds are skipped
    }
    if (tracksRead < trackCount)
        return refuse("it declares " + std::to_string(trackCount) + " tracks and holds " +
                      std::to_string(tracksRead));

    // Tracks play together; at equal ticks the first track and the earlier event go first.
    std::stable_sort(events.begin(), events.end(),
                     [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });

    MidiSong result;
    uint64_t lastTick = 0;
    double lastSeconds = 0.0;
    double microsPerQuarter = 500000.0;
    for (const TrackEvent& event : events) {
        // Seconds grow piecewise from the previous event under the tempo in force. At 480 ticks
        // per quarter and 500000 µs, 480 ticks are 0.5 s.
        const double seconds =
            lastSeconds + double(event.tick - lastTick) *
                              (ticksPerQuarter ? microsPerQuarter / 1e6 / ticksPerQuarter : secondsPerTick);
        lastTick = event.tick;
        lastSeconds = seconds;
        switch (event.kind) {
        case TrackEvent::Message:
            result.addMessage(seconds, event.bytes, event.size);
            break;
        case TrackEvent::Sysex: {
            std::vector<uint8_t> message{0xF0};
            message.insert(message.end(), data + event.sysexOffset,
                           data + event.sysexOffset + event.sysexSize);
            result.sysex.push_back(std::move(message));
            // This is an event of size 0 that refers to the new message by its index in
            // result.sysex.
            result.events.push_back({seconds, {0, 0, 0}, 0, static_cast<int32_t>(result.sysex.size() - 1)});
            break;
        }
        case TrackEvent::Tempo:
            // Time-code ticks have a fixed length, so a tempo changes the conversion only with
            // quarter-note division. It still enters the song's tempo map.
            if (ticksPerQuarter) microsPerQuarter = event.value;
            // Beats per minute come from microseconds per quarter: 60e6 / 500000 = 120.
            result.tempo.setTempo(seconds, 60e6 / event.value);
            break;
        case TrackEvent::Signature:
            result.tempo.setTimeSignature(seconds, static_cast<int>(event.value >> 8),
                                          1 << (event.value & 0xFF));
            break;
        case TrackEvent::End:
            break;
        }
        // Every kind of event counts, so a late end of track lengthens the song.
        result.lengthSeconds = std::max(result.lengthSeconds, seconds);
    }
    // song changes only after the whole file parsed, and on any failure it keeps what it held.
    song = std::move(result);
    return true;
}

} // namespace

bool readMidiFile(const uint8_t* data, std::size_t size, MidiSong& song, std::string& error) {
    // Null data is read as an empty file, which the header check refuses.
    if (!data) size = 0;
    Reader reader(data, size);
    return reader.read(song, error);
}

bool loadMidiFile(const std::string& path, MidiSong& song, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, kMaxMidiFileBytes, bytes, error)) return false;
    if (!readMidiFile(bytes.data(), bytes.size(), song, error)) {
        // The message then names the file, as "path: not a playable Standard MIDI File: ...".
        error = path + ": " + error;
        return false;
    }
    return true;
}
