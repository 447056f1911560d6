// The demo song: the checked-in file is what the writer writes, and it plays what the render
// test and the README rely on when the host's own reader reads it.
#include "tools/demosong/demoSong.h"
#include "tools/host/HostFiles.h"
#include "tools/host/MidiFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

MidiSong readDemoFile() {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(loadMidiFile(ONDRIX_DEMO_SONG, song, error)) << error;
    return song;
}

int channelOf(const SongEvent& e) {
    return e.bytes[0] & 0x0F;
}
int typeOf(const SongEvent& e) {
    return e.bytes[0] & 0xF0;
}

// A stale demo.mid would let the README and the tests play something else than the writer says.
TEST(DemoSong, CheckedInFileIsWhatTheWriterWrites) {
    std::vector<uint8_t> checkedIn;
    std::string error;
    ASSERT_TRUE(readWholeFile(ONDRIX_DEMO_SONG, 1 << 20, checkedIn, error)) << error;
    EXPECT_EQ(checkedIn, demoSongFile()) << "regenerate it: ondrix-demosong tools/demosong/demo.mid";
}

TEST(DemoSong, EveryNotePlaysFromItsStartToItsEnd) {
    const MidiSong song = readDemoFile();
    EXPECT_DOUBLE_EQ(song.lengthSeconds, kDemoLengthSeconds);
    EXPECT_DOUBLE_EQ(song.tempo.tempoAt(1.0), kDemoTempo);
    EXPECT_EQ(song.tempo.numeratorAt(1.0), 4);

    std::vector<const SongEvent*> ons, offs;
    for (const SongEvent& e : song.events) {
        if (typeOf(e) == 0x90 && e.bytes[2] > 0) ons.push_back(&e);
        if (typeOf(e) == 0x80) offs.push_back(&e);
    }
    const std::vector<tDemoNote> notes = demoSongNotes();
    ASSERT_EQ(ons.size(), notes.size());
    ASSERT_EQ(offs.size(), notes.size());
    for (const tDemoNote& n : notes) {
        SCOPED_TRACE(testing::Message()
                     << "channel " << n.channel << " key " << n.key << " at " << n.startTick);
        const auto match = [&](double seconds) {
            return [&, seconds](const SongEvent* e) {
                return channelOf(*e) == n.channel && e->bytes[1] == n.key &&
                       std::fabs(e->seconds - seconds) < 1e-9;
            };
        };
        EXPECT_EQ(std::count_if(ons.begin(), ons.end(), match(demoSeconds(n.startTick))), 1);
        EXPECT_EQ(std::count_if(offs.begin(), offs.end(), match(demoSeconds(n.startTick + n.lengthTicks))),
                  1);
    }
    // The sine holds A4 where the pitch check listens.
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const tDemoNote& n) {
        return n.channel == kDemoSineChannel && n.key == kDemoSineKey && n.startTick == kDemoSineStartTick &&
               n.lengthTicks == kDemoSineLengthTicks;
    }));
}

// The render test tells the channels apart by time: each plays alone in its own bar, and the
// melody channels send nothing to the effects, whose tails would reach into the next bar.
TEST(DemoSong, EachChannelPlaysAloneInItsBar) {
    const struct {
        int channel;
        int bar;
    } bars[] = {{kDemoSawChannel, 0}, {kDemoDrumChannel, 1}, {kDemoSineChannel, 2}};
    for (const tDemoNote& n : demoSongNotes()) {
        const auto* row =
            std::find_if(std::begin(bars), std::end(bars), [&](auto& b) { return b.channel == n.channel; });
        ASSERT_NE(row, std::end(bars)) << "a note on channel " << n.channel;
        EXPECT_GE(n.startTick, row->bar * kDemoTicksPerBar);
        EXPECT_LT(n.startTick + n.lengthTicks, (row->bar + 1) * kDemoTicksPerBar);
    }

    const MidiSong song = readDemoFile();
    for (const int ch : {kDemoSawChannel, kDemoSineChannel})
        for (const int cc : {91, 93}) {
            const auto send = std::find_if(song.events.begin(), song.events.end(), [&](const SongEvent& e) {
                return typeOf(e) == 0xB0 && channelOf(e) == ch && e.bytes[1] == cc;
            });
            ASSERT_NE(send, song.events.end()) << "channel " << ch << " controller " << cc;
            EXPECT_EQ(send->bytes[2], 0);
            EXPECT_EQ(send->seconds, 0.0);
        }
}

// What the file sets beside the notes: the sine comes in by bank select and program change, the
// saw's bend is back at the centre while its last note still sounds.
TEST(DemoSong, ProgramChangeAndPitchBendAreWhereTheSongNeedsThem) {
    const MidiSong song = readDemoFile();
    std::vector<uint8_t> sineSetup;
    for (const SongEvent& e : song.events)
        if (e.seconds == 0.0 && channelOf(e) == kDemoSineChannel) sineSetup.push_back(e.bytes[0]);
    const std::vector<uint8_t> bankThenProgram{0xB1, 0xB1, 0xC1};
    EXPECT_TRUE(std::search(sineSetup.begin(), sineSetup.end(), bankThenProgram.begin(),
                            bankThenProgram.end()) == sineSetup.begin());

    const SongEvent* lastBend = nullptr;
    double lastSawOff = 0.0;
    int bends = 0;
    for (const SongEvent& e : song.events) {
        if (channelOf(e) != kDemoSawChannel) continue;
        if (typeOf(e) == 0xE0) {
            lastBend = &e;
            ++bends;
        }
        if (typeOf(e) == 0x80) lastSawOff = std::max(lastSawOff, e.seconds);
    }
    ASSERT_NE(lastBend, nullptr);
    EXPECT_GT(bends, 2);
    EXPECT_EQ(lastBend->bytes[2] * 128 + lastBend->bytes[1], 8192);
    EXPECT_LT(lastBend->seconds, lastSawOff);
}

} // namespace
