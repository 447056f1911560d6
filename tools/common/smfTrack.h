#pragma once

// One track of a Standard MIDI File that the project's song writers build: events at absolute
// ticks, written out in time order; events of one tick keep the order they were added in, which
// the instrument sees too.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class tSmfTrack {
public:
    explicit tSmfTrack(const std::string& name) { meta(0, 0x03, {name.begin(), name.end()}); }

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
    void program(int tick, int channel, int number) {
        add(tick, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(number)});
    }
    void bend(int tick, int channel, int value) {
        add(tick, {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F),
                   static_cast<uint8_t>(value >> 7)});
    }
    // A note-on and its note-off (release velocity 64) lengthTicks later.
    void note(int channel, int key, int velocity, int startTick, int lengthTicks) {
        const auto status = static_cast<uint8_t>(channel);
        add(startTick,
            {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
        add(startTick + lengthTicks, {static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(key), 64});
    }
    // The tempo and a 4/4 time signature, for a conductor track.
    void tempoAndMeter(double bpm) {
        const auto microsPerQuarter = static_cast<uint32_t>(60000000.0 / bpm);
        meta(0, 0x51,
             {static_cast<uint8_t>(microsPerQuarter >> 16), static_cast<uint8_t>(microsPerQuarter >> 8),
              static_cast<uint8_t>(microsPerQuarter)});
        meta(0, 0x58, {4, 2, 24, 8});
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

// A format-1 file of the given tracks (the first the conductor track, which runs to endTick).
inline std::vector<uint8_t> smfFile(std::vector<tSmfTrack>& tracks, int ticksPerQuarter, int endTick) {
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
                              static_cast<uint8_t>(ticksPerQuarter >> 8),
                              static_cast<uint8_t>(ticksPerQuarter & 0xFF)};
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::vector<uint8_t> chunk = tracks[t].chunk(t == 0 ? endTick : 0);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}
