/*
 * Checks the Standard MIDI File reader on files built byte by byte: running status and timing at
 * the default tempo, merging of tracks under a tempo and time-signature map, time-code division
 * with sysex and an unknown chunk, and a table of damaged files it must refuse. Each test passes
 * raw bytes to readMidiFile with a MidiSong to fill and an error string. The helper read serves
 * files that must parse; the refusal test calls readMidiFile directly so it can check the error
 * text and that the song is left untouched.
 */
#include "tools/host/MidiFileReader.h"

#include "tests/support/smfWriter.h"

#include <gtest/gtest.h>

namespace {

// A failed read is reported with its error, but the test goes on with whatever the song holds.
MidiSong read(const Bytes& file) {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(readMidiFile(file.data(), file.size(), song, error)) << error;
    return song;
}

// Copies the event's size bytes into a Bytes, so gtest can compare and print whole messages.
Bytes message(const SongEvent& e) {
    return Bytes(e.bytes, e.bytes + e.size);
}

TEST(MidiFileReader, PlaysRunningStatusAtTheFilesTempo) {
    // 96 ticks a quarter at the default 120 quarters a minute: 96 ticks are half a second.
    const MidiSong song = read(header(0, 1, 96) + track(event(0, {0x90, 60, 100}) + event(96, {60, 0}) +
                                                        event(0, {0xC1, 5}) + event(48, {0x91, 62, 90})));
    // The second event carries no status byte, so the reader reuses 0x90 from the one before; the
    // program change then sets a new status. The last note is at 96 + 48 = 144 ticks, and 144 / 96
    // quarters × 0.5 s = 0.75 s.
    ASSERT_EQ(song.events.size(), 4u);
    EXPECT_EQ(message(song.events[0]), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(message(song.events[1]), (Bytes{0x90, 60, 0}));
    EXPECT_EQ(message(song.events[2]), (Bytes{0xC1, 5}));
    EXPECT_DOUBLE_EQ(song.events[1].seconds, 0.5);
    EXPECT_DOUBLE_EQ(song.events[3].seconds, 0.75);
    // The song's length is the time of its last event, because the closing end-of-track event has
    // a delta of 0.
    EXPECT_DOUBLE_EQ(song.lengthSeconds, 0.75);
}

TEST(MidiFileReader, MergesTracksAndFollowsTheTempoMap) {
    // Track 0: 60 quarters a minute from beat 1, 3/8 from the start. Track 1: notes on beats 0, 2.
    const Bytes conductor = track(vlq(0) + Bytes{0xFF, 0x58, 0x04, 3, 3, 24, 8} + tempoEvent(96, 1000000));
    // The note-off lands at tick 192, which is quarter 2.
    const Bytes notes = track(event(0, {0x90, 60, 100}) + event(192, {0x80, 60, 0}));
    const MidiSong song = read(header(1, 2, 96) + conductor + notes);
    ASSERT_EQ(song.events.size(), 2u);
    EXPECT_DOUBLE_EQ(song.events[1].seconds, 1.5); // half a second to beat 1, then one second a beat
    // The tempo changes at quarter 1 (tick 96). ppqAt(1.5) is 2.0 because half a second reaches
    // quarter 1 and one more second at 60 a minute reaches quarter 2.
    EXPECT_DOUBLE_EQ(song.tempo.tempoAt(0.25), 120.0);
    EXPECT_DOUBLE_EQ(song.tempo.tempoAt(1.0), 60.0);
    EXPECT_DOUBLE_EQ(song.tempo.ppqAt(1.5), 2.0);
    EXPECT_EQ(song.tempo.numeratorAt(1.0), 3);
    // The signature's second byte is a power of two: 3 gives 2^3 = 8.
    EXPECT_EQ(song.tempo.denominatorAt(1.0), 8);
}

TEST(MidiFileReader, ReadsTimeCodeDivisionSysexAndSkipsUnknownChunks) {
    // 25 frames of 40 ticks: 1000 ticks a second.
    const uint16_t division = static_cast<uint16_t>((0x100 - 25) << 8 | 40);
    // The 0x05 after F0 is the sysex length. The reader stores the message with F0 in front and
    // without that length, and the event refers to it by its index into song.sysex.
    const Bytes sysex = vlq(0) + Bytes{0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const MidiSong song =
        read(header(0, 1, division) + chunk("XFIH", {1, 2, 3}) + track(sysex + event(500, {0x90, 64, 1})));
    // The first byte 0xE7 is -25 (frames a second), and 25 × 40 = 1000 ticks a second, so delta
    // 500 lands at 0.5 s. The XFIH chunk is skipped and does not count as a track.
    ASSERT_EQ(song.events.size(), 2u);
    ASSERT_EQ(song.events[0].sysex, 0);
    EXPECT_EQ(song.sysex[0], (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_DOUBLE_EQ(song.events[1].seconds, 0.5);
}

TEST(MidiFileReader, RefusesDamagedAndHostileFiles) {
    const Bytes one = header(0, 1, 96);
    const Bytes note = event(0, {0x90, 60, 100});
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"header only", Bytes{'M', 'T', 'h', 'd'}},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96} + track(note)},
        {"header too short", Bytes{'M', 'T', 'h', 'd'} + big32(2) + Bytes{0, 0, 0, 1, 0, 96} + track(note)},
        {"header longer than the file",
         Bytes{'M', 'T', 'h', 'd'} + big32(0xFFFFFFF0) + Bytes{0, 0, 0, 1, 0, 96}},
        {"format 2", header(2, 1, 96) + track(note)},
        {"no tracks", header(0, 0, 96)},
        {"division 0", header(0, 1, 0) + track(note)},
        {"time code of 23 frames", header(0, 1, static_cast<uint16_t>((0x100 - 23) << 8 | 40)) + track(note)},
        {"fewer tracks than declared", header(1, 2, 96) + track(note)},
        {"chunk past the end", one + Bytes{'M', 'T', 'r', 'k'} + big32(1000) + note},
        {"time value of five bytes", one + chunk("MTrk", Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})},
        {"time value cut off", one + chunk("MTrk", Bytes{0x00, 0x90, 60, 100, 0x81})},
        {"data byte without status", one + chunk("MTrk", Bytes{0x00, 60, 100})},
        {"message cut off", one + chunk("MTrk", Bytes{0x00, 0x90, 60})},
        {"status where data belongs", one + chunk("MTrk", Bytes{0x00, 0x90, 60, 0x80})},
        {"meta cut off", one + chunk("MTrk", Bytes{0x00, 0xFF})},
        {"meta past its track", one + chunk("MTrk", Bytes{0x00, 0xFF, 0x01, 0x7F, 'a'})},
        {"meta length of five bytes",
         one + chunk("MTrk", Bytes{0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"sysex past its track", one + chunk("MTrk", Bytes{0x00, 0xF0, 0x7F, 0x01})},
        {"tempo of two bytes", one + chunk("MTrk", Bytes{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})},
        {"tempo 0", one + chunk("MTrk", Bytes{0x00, 0xFF, 0x51, 0x03, 0, 0, 0})},
        {"time signature over 2^6", one + chunk("MTrk", Bytes{0x00, 0xFF, 0x58, 0x04, 4, 7, 24, 8})},
        {"time signature of 0 beats", one + chunk("MTrk", Bytes{0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8})},
        {"system message in a track", one + chunk("MTrk", Bytes{0x00, 0xF2, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        // 7.0 is a marker: if it survives, a refused read did not write into the song.
        song.lengthSeconds = 7.0;
        std::string error;
        EXPECT_FALSE(readMidiFile(c.file.data(), c.file.size(), song, error));
        // Each refusal carries this same phrase, whatever the damage.
        EXPECT_NE(error.find("not a playable Standard MIDI File"), std::string::npos) << error;
        EXPECT_EQ(song.lengthSeconds, 7.0); // the song given is left as it was
    }
}

} // namespace
