#include "tools/demosong/demoSong.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

constexpr int kEighth = kDemoTicksPerQuarter / 2;
constexpr int kSixteenth = kDemoTicksPerQuarter / 4;
constexpr int kCentre = 8192; // pitch bend

// One track's events at absolute ticks, written out in time order; events of one tick keep the
// order they were added in, which the instrument sees too.
class tTrack {
public:
    explicit tTrack(const std::string& name) { meta(0, 0x03, {name.begin(), name.end()}); }

    void add(int tick, std::initializer_list<uint8_t> bytes) { events.push_back({tick, bytes}); }
    void meta(int tick, uint8_t type, std::vector<uint8_t> data) {
        std::vector<uint8_t> bytes{0xFF, type, static_cast<uint8_t>(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        events.push_back({tick, std::move(bytes)});
    }
    void control(int tick, int channel, int controller, int value) {
        add(tick, {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
                   static_cast<uint8_t>(value)});
    }
    void bend(int tick, int channel, int value) {
        add(tick, {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F),
                   static_cast<uint8_t>(value >> 7)});
    }
    void note(const tDemoNote& n) {
        const auto status = static_cast<uint8_t>(n.channel);
        add(n.startTick, {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(n.key),
                          static_cast<uint8_t>(n.velocity)});
        add(n.startTick + n.lengthTicks,
            {static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(n.key), 64});
    }

    // The "MTrk" chunk, closed by an end-of-track event at the last event or at endTick.
    std::vector<uint8_t> chunk(int endTick = 0) {
        std::stable_sort(events.begin(), events.end(),
                         [](const tEvent& a, const tEvent& b) { return a.tick < b.tick; });
        std::vector<uint8_t> body;
        int tick = 0;
        for (const tEvent& e : events) {
            variableLength(body, e.tick - tick);
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            tick = e.tick;
        }
        variableLength(body, std::max(endTick, tick) - tick);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});

        std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
        const auto size = static_cast<uint32_t>(body.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(size >> shift));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    struct tEvent {
        int tick;
        std::vector<uint8_t> bytes;
    };

    static void variableLength(std::vector<uint8_t>& out, int value) {
        auto v = static_cast<uint32_t>(value);
        uint8_t groups[4];
        int count = 0;
        do {
            groups[count++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v && count < 4);
        while (count-- > 0)
            out.push_back(static_cast<uint8_t>(groups[count] | (count ? 0x80 : 0)));
    }

    std::vector<tEvent> events;
};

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
        track.note(n);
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
        track.note(n);
    return track;
}

tTrack drumTrack() {
    tTrack track("Drums");
    track.control(0, kDemoDrumChannel, 7, 110);
    for (const tDemoNote& n : notesOf(kDemoDrumChannel))
        track.note(n);
    return track;
}

tTrack conductorTrack() {
    tTrack track("Ondrix demo");
    constexpr uint32_t microsPerQuarter = 60000000 / static_cast<uint32_t>(kDemoTempo);
    track.meta(0, 0x51,
               {static_cast<uint8_t>(microsPerQuarter >> 16), static_cast<uint8_t>(microsPerQuarter >> 8),
                static_cast<uint8_t>(microsPerQuarter)});
    track.meta(0, 0x58, {4, 2, 24, 8}); // 4/4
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
    std::vector<uint8_t> file{'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              1,
                              0,
                              static_cast<uint8_t>(tracks.size()),
                              static_cast<uint8_t>(kDemoTicksPerQuarter >> 8),
                              static_cast<uint8_t>(kDemoTicksPerQuarter & 0xFF)};
    for (size_t t = 0; t < tracks.size(); ++t) {
        // The conductor track runs to the end of the last bar: the song's length.
        const std::vector<uint8_t> chunk = tracks[t].chunk(t == 0 ? kDemoBars * kDemoTicksPerBar : 0);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}
