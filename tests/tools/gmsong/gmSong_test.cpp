// The General MIDI arrangement as the host's own reader reads it: what the benchmark relies on to
// load every channel and keep voices sounding for about a minute.
#include "tools/gmsong/gmSong.h"
#include "tools/host/MidiFileReader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

MidiSong readSong() {
    const std::vector<uint8_t> bytes = gmSongFile();
    MidiSong song;
    std::string error;
    EXPECT_TRUE(readMidiFile(bytes.data(), bytes.size(), song, error)) << error;
    return song;
}

TEST(GeneralMidiSong, EveryChannelPicksItsProgramAndPlaysForAboutAMinute) {
    const MidiSong song = readSong();
    EXPECT_NEAR(song.lengthSeconds, 60.0, 1.0);
    EXPECT_NEAR(song.tempo.tempoAt(10.0), kGmTempo, 0.001); // whole microseconds per beat
    EXPECT_EQ(song.tempo.numeratorAt(10.0), 4);

    std::set<int> programmed, playing;
    for (const SongEvent& e : song.events) {
        const int ch = e.bytes[0] & 0x0F;
        if ((e.bytes[0] & 0xF0) == 0xC0 && e.seconds == 0.0) programmed.insert(ch);
        if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) playing.insert(ch);
    }
    EXPECT_EQ(programmed.size(), 16u);
    EXPECT_EQ(playing.size(), 16u);
}

// Every note ends, also under the pedal, and the pedal is lifted as often as it is pressed, so the
// tail after the last bar is the reverb's and the releases' alone.
TEST(GeneralMidiSong, NotesEndAndThePedalIsLiftedAfterEveryChord) {
    const MidiSong song = readSong();
    std::map<std::pair<int, int>, int> sounding;
    std::map<int, int> pedal;
    int pedalPresses = 0;
    int drumHits = 0;
    for (const SongEvent& e : song.events) {
        const int ch = e.bytes[0] & 0x0F;
        const int type = e.bytes[0] & 0xF0;
        if (type == 0x90 && e.bytes[2] > 0) {
            ++sounding[{ch, e.bytes[1]}];
            if (ch == kGmDrumChannel) ++drumHits;
        }
        if (type == 0x80 || (type == 0x90 && e.bytes[2] == 0)) --sounding[{ch, e.bytes[1]}];
        if (type == 0xB0 && e.bytes[1] == 64) {
            const bool down = e.bytes[2] >= 64;
            EXPECT_NE(pedal[ch], down ? 1 : 0) << "channel " << ch << " at " << e.seconds;
            pedal[ch] = down ? 1 : 0;
            pedalPresses += down ? 1 : 0;
        }
    }
    for (const auto& [key, count] : sounding)
        EXPECT_EQ(count, 0) << "channel " << key.first << " key " << key.second;
    for (const auto& [ch, down] : pedal)
        EXPECT_EQ(down, 0) << "channel " << ch;
    EXPECT_GT(pedalPresses, 20);
    EXPECT_GT(drumHits, 100);
}

} // namespace
