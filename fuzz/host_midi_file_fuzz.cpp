// One input is a Standard MIDI File as the command-line host reads it (tools/host), from memory and
// from a file through the host's bounded read. Both ways give the same verdict. A refused file says
// why and leaves the song it was to fill as it was; a song taken plays its events in time order at
// finite times within its length, each a channel message of its own length with data bytes below
// 0x80 or a complete system-exclusive message, under a tempo map of finite, positive tempi and
// time signatures that exist.
#include "fuzz/support/fuzzProcess.h"
#include "tools/host/MidiFileReader.h"

#include <cmath>
#include <string>

namespace {

// The song a refused file must leave alone: one note at a time no file gives.
MidiSong marker() {
    MidiSong song;
    const uint8_t note[3] = {0x90, 60, 100};
    song.addMessage(-1.0, note, 3);
    return song;
}

bool isMarker(const MidiSong& song) {
    return song.events.size() == 1 && song.events[0].seconds == -1.0 && song.events[0].size == 3 &&
           song.sysex.empty();
}

uint8_t messageLength(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

void checkTempoAt(const TempoMap& tempo, double seconds) {
    const double bpm = tempo.tempoAt(seconds);
    fuzz::check(std::isfinite(bpm) && bpm > 0.0, "tempi are finite and positive");
    fuzz::check(std::isfinite(tempo.ppqAt(seconds)), "song positions are finite");
    const int numerator = tempo.numeratorAt(seconds), denominator = tempo.denominatorAt(seconds);
    fuzz::check(numerator >= 1 && numerator <= 255, "time signatures count 1..255 beats");
    fuzz::check(denominator >= 1 && denominator <= 64 && (denominator & (denominator - 1)) == 0,
                "time signature denominators are powers of two up to 64");
}

void checkSong(const MidiSong& song) {
    fuzz::check(std::isfinite(song.lengthSeconds) && song.lengthSeconds >= 0.0, "the length is finite");
    double previous = 0.0;
    for (const SongEvent& event : song.events) {
        fuzz::check(std::isfinite(event.seconds) && event.seconds >= previous, "events play in time order");
        fuzz::check(event.seconds <= song.lengthSeconds, "events lie within the song's length");
        previous = event.seconds;
        if (event.size == 0) {
            fuzz::check(event.sysex >= 0 && static_cast<std::size_t>(event.sysex) < song.sysex.size(),
                        "a system-exclusive event names a message of the song");
            const auto& message = song.sysex[static_cast<std::size_t>(event.sysex)];
            fuzz::check(!message.empty() && message[0] == 0xF0, "system-exclusive messages begin with 0xF0");
            continue;
        }
        fuzz::check(event.sysex == -1, "a channel message names no system-exclusive message");
        fuzz::check(event.bytes[0] >= 0x80 && event.bytes[0] < 0xF0,
                    "channel messages begin with their status");
        fuzz::check(event.size == messageLength(event.bytes[0]), "channel messages have their length");
        for (uint8_t i = 1; i < event.size; ++i)
            fuzz::check(event.bytes[i] < 0x80, "data bytes are below 0x80");
        checkTempoAt(song.tempo, event.seconds);
    }
    checkTempoAt(song.tempo, song.lengthSeconds);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiSong song = marker();
    std::string error;
    const bool taken = readMidiFile(data, size, song, error);
    if (taken) {
        checkSong(song);
    } else {
        fuzz::check(error.rfind("not a playable Standard MIDI File: ", 0) == 0 &&
                        error.size() > std::string("not a playable Standard MIDI File: ").size(),
                    "a refused file says why");
        fuzz::check(isMarker(song), "a refused file leaves the song as it was");
    }

    const std::string path = fuzz::userFolder() + "input.mid";
    fuzz::writeFile(path, data, size);
    MidiSong loaded = marker();
    std::string loadError;
    const bool loadedTaken = loadMidiFile(path, loaded, loadError);
    fuzz::check(loadedTaken == taken, "the file and its bytes give the same verdict");
    fuzz::check(taken ? loaded.events.size() == song.events.size() : loadError == path + ": " + error,
                "the file and its bytes give the same song or the same reason");
    fuzz::noteVerdict(taken);
    return 0;
}
