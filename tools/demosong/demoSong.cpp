#include "tools/demosong/demoSong.h"
#include "tools/common/smfTrack.h"

#include <algorithm>

namespace {

constexpr int kEighth = kDemoTicksPerQuarter / 2;
constexpr int kSixteenth = kDemoTicksPerQuarter / 4;
constexpr int kCentre = 8192; // pitch bend

using tTrack = tSmfTrack;

void addNote(tTrack& track, const tDemoNote& n) {
    track.note(n.channel, n.key, n.velocity, n.startTick, n.lengthTicks);
}

std::vector<tDemoNote> notesOf(int channel) {
    std::vector<tDemoNote> all = demoSongNotes();
    std::erase_if(all, [channel](const tDemoNote& n) { return n.channel != channel; });
    return all;
}

// The last note of the phrase bends up a semitone (the default bend range is two) and back.
constexpr int kBendStart = 2 * kDemoTicksPerQuarter + 40;
constexpr int kBendSteps = 8;
constexpr int kBendStepTicks = 25;

tTrack sawTrack() {
    constexpr int ch = kDemoSawChannel;
    tTrack track("Saw");
    track.add(0, {static_cast<uint8_t>(0xC0 | ch), kDemoSawProgram});
    track.control(0, ch, 7, 100);  // volume
    track.control(0, ch, 10, 52);  // pan, a little to the left
    track.control(0, ch, 11, 127); // expression
    track.control(0, ch, 91, 0);   // reverb send
    track.control(0, ch, 93, 0);   // chorus send
    // The filter opens over the first two beats.
    for (int step = 0; step <= 8; ++step)
        track.control(step * kSixteenth, ch, 74, std::min(127, 96 + 4 * step));
    for (const tDemoNote& n : notesOf(ch))
        addNote(track, n);
    for (int step = 1; step <= kBendSteps; ++step)
        track.bend(kBendStart + step * kBendStepTicks, ch, kCentre + step * 4096 / kBendSteps);
    for (int step = 1; step <= kBendSteps; ++step)
        track.bend(kBendStart + (kBendSteps + step) * kBendStepTicks, ch,
                   kCentre + 4096 - step * 4096 / kBendSteps);
    return track;
}

tTrack sineTrack() {
    constexpr int ch = kDemoSineChannel;
    tTrack track("Sine");
    track.control(0, ch, 0, 0);                         // bank select: category 0,
    track.control(0, ch, 32, 0);                        // "000 Melody"
    track.add(0, {static_cast<uint8_t>(0xC0 | ch), 0}); // its first patch, "Sine"
    track.control(0, ch, 1, 0);                         // no vibrato
    track.control(0, ch, 91, 0);                        // reverb send
    track.control(0, ch, 93, 0);                        // chorus send
    track.control(0, ch, 7, 100);                       // volume
    for (const tDemoNote& n : notesOf(ch))
        addNote(track, n);
    return track;
}

tTrack drumTrack() {
    tTrack track("Drums");
    track.control(0, kDemoDrumChannel, 7, 110);
    for (const tDemoNote& n : notesOf(kDemoDrumChannel))
        addNote(track, n);
    return track;
}

tTrack conductorTrack() {
    tTrack track("Ondrix demo");
    track.tempoAndMeter(kDemoTempo);
    return track;
}

} // namespace

std::vector<tDemoNote> demoSongNotes() {
    std::vector<tDemoNote> notes;
    // Bar 1: the saw, eighths up a C major seventh, then C5 held for the bend.
    constexpr int phrase[4][2] = {{60, 100}, {64, 84}, {67, 92}, {71, 84}};
    for (int i = 0; i < 4; ++i)
        notes.push_back({kDemoSawChannel, phrase[i][0], phrase[i][1], i * kEighth, kEighth - 20});
    notes.push_back({kDemoSawChannel, 72, 110, 2 * kDemoTicksPerQuarter, kDemoTicksPerQuarter - 10});

    // Bar 2: the kit in eighths. Kick 36, snare 38, clap 39, closed hat 42, open hat 46.
    const int bar2 = kDemoTicksPerBar;
    for (int i = 0; i < 8; ++i) {
        const int tick = bar2 + i * kEighth;
        if (i % 4 == 0) notes.push_back({kDemoDrumChannel, 36, 120, tick, kSixteenth});
        if (i % 4 == 2) notes.push_back({kDemoDrumChannel, 38, 110, tick, kSixteenth});
        if (i == 6) notes.push_back({kDemoDrumChannel, 39, 100, tick, kSixteenth});
        if (i < 7) notes.push_back({kDemoDrumChannel, 42, i % 2 ? 70 : 96, tick, kSixteenth});
        if (i == 7) notes.push_back({kDemoDrumChannel, 46, 90, tick, kSixteenth});
    }

    // Bar 3: A4 on the sine.
    notes.push_back({kDemoSineChannel, kDemoSineKey, 100, kDemoSineStartTick, kDemoSineLengthTicks});
    return notes;
}

std::vector<uint8_t> demoSongFile() {
    std::vector<tTrack> tracks{conductorTrack(), sawTrack(), drumTrack(), sineTrack()};
    // The conductor track runs to the end of the last bar: the song's length.
    return smfFile(tracks, kDemoTicksPerQuarter, kDemoBars * kDemoTicksPerBar);
}
