// ondrix-listen: writes the songs of the listening page, which play one note of every program of
// the General MIDI factory set and every key of every kit, one at a time, and the list that tells
// where each note lies. scripts/listen renders them and cuts them into WAV files.
#include "tools/common/outFolderArgument.h"
#include "tools/common/smfTrack.h"
#include "tools/host/HostFiles.h"
#include "tools/soundset/gmSoundSet.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: ondrix-listen --out FOLDER\n"
    "Writes into FOLDER one Standard MIDI File per family of the General MIDI programs\n"
    "(programs-NN.mid: eight programs, note 60 at velocity 100 for 1.5 s each, 2 s apart) and per\n"
    "kit (kit-N.mid: keys 27 to 87 at velocity 100, 1.5 s apart); songs.tsv: per song its file\n"
    "and title; notes.tsv: per note its song, its start and length in seconds and a name.\n";

constexpr int kDrumChannel = 9;
constexpr int kTicks = 480;    // a quarter
constexpr double kBpm = 120.0; // a quarter is half a second
// The sixteen family titles, indexed by program / 8; each names one programs-NN.mid in songs.tsv.
constexpr const char* kFamilies[16] = {"piano",         "chromatic percussion",
                                       "organ",         "guitar",
                                       "bass",          "strings",
                                       "ensemble",      "brass",
                                       "reed",          "pipe",
                                       "synth lead",    "synth pad",
                                       "synth effects", "ethnic",
                                       "percussive",    "sound effects"};

// A name that a file can carry: letters and digits kept, everything else an underscore.
std::string fileNameOf(const std::string& text) {
    // Each byte goes through unsigned char before std::isalnum, because a negative char value is
    // undefined there. For example, "A-b c" becomes "A_b_c".
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// ticks is the song's full length, which smfFile receives. It is set only after all notes are
// added.
struct tListenSong {
    std::string file;
    tSmfTrack track{"notes"};
    int ticks = 0;
};

// Prints the error and returns false; main turns that into exit status 1.
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (writeFileSafely(path, bytes.data(), bytes.size(), error)) return true;
    std::cerr << "ondrix-listen: " << error << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    // A status of 0 or more means the argument reader has already settled the exit code, so main
    // returns it. A negative status means the folder was read and work goes on.
    if (const int status = readOutFolderArgument(argc, argv, "ondrix-listen", kUsage, folder); status >= 0)
        return status;
    std::error_code made;
    // The error_code overload keeps a failed create from throwing. Such a failure shows up at the
    // first write instead.
    std::filesystem::create_directories(folder, made);
    std::string list, songs;
    // Every song has two tracks: a conductor with the tempo and a GM System On at tick 0, then the
    // song's own notes.
    const auto songFile = [&](tListenSong& song) {
        tSmfTrack conductor{"listening page"};
        conductor.tempoAndMeter(kBpm);
        // A GM System On first: every channel at its General MIDI default.
        conductor.add(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        std::vector<tSmfTrack> tracks{conductor, song.track};
        return write(folder + "/" + song.file, smfFile(tracks, kTicks, song.ticks));
    };
    const auto listNote = [&](const std::string& song, int tick, int length, const std::string& name) {
        char line[256];
        // Ticks become seconds at 120 bpm, where a quarter of 480 ticks lasts 0.5 s. For example,
        // tick 2400 is 2.500.
        std::snprintf(line, sizeof line, "%s\t%.3f\t%.3f\t%s\n", song.c_str(), tick * 0.5 / kTicks,
                      length * 0.5 / kTicks, name.c_str());
        list += line;
    };

    for (int family = 0; family < 16; ++family) {
        char file[64];
        std::snprintf(file, sizeof file, "programs-%02d.mid", family);
        tListenSong song{file};
        for (int k = 0; k < 8; ++k) {
            const int program = 8 * family + k;
            // One quarter of lead-in, then a 4-quarter (2 s) slot per program. For k = 3 that is
            // 480 + 5760 = 6240 ticks, or 6.5 s. The program change comes 240 ticks before the
            // note, so it is in place when the note starts.
            const int start = kTicks + 4 * kTicks * k;
            song.track.program(start - kTicks / 2, 0, program);
            // The note holds for 3 quarters (1.5 s). The listed length is the whole 4-quarter
            // slot, so the release tail falls inside the cut.
            song.track.note(0, 60, 100, start, 3 * kTicks);
            char name[160];
            std::snprintf(name, sizeof name, "%03d-%s", program,
                          fileNameOf(kGmProgramNames[program]).c_str());
            listNote(file, start, 4 * kTicks, name);
        }
        // Lead-in, eight slots and two quarters of tail: 480 + 15360 + 960 = 16800 ticks, or 17.5
        // s.
        song.ticks = kTicks + 4 * kTicks * 8 + 2 * kTicks;
        songs += std::string(file) + "\t" + kFamilies[family] + "\n";
        if (!songFile(song)) return 1;
    }
    for (int kit = 0; kit < 8; ++kit) {
        char file[64];
        std::snprintf(file, sizeof file, "kit-%d.mid", kit);
        tListenSong song{file};
        // Program 8 × kit on the drum channel, at tick 240, ahead of the first key at tick 480.
        song.track.program(kTicks / 2, kDrumChannel, 8 * kit);
        for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
            // Keys are 3 quarters (1.5 s) apart and each is struck for a sixteenth (120 ticks).
            // The listed length is the full 1.5 s gap.
            const int start = kTicks + 3 * kTicks * (key - kGmFirstDrumKey);
            song.track.note(kDrumChannel, key, 100, start, kTicks / 4);
            char name[160];
            std::snprintf(name, sizeof name, "kit%d-%s-key%02d", kit, fileNameOf(kGmKitNames[kit]).c_str(),
                          key);
            listNote(file, start, 3 * kTicks, name);
        }
        // One 1440-tick slot per key, with the same lead-in and tail as the program songs.
        song.ticks = kTicks + 3 * kTicks * (kGmLastDrumKey - kGmFirstDrumKey + 1) + 2 * kTicks;
        songs += std::string(file) + "\t" + kGmKitNames[kit] + "\n";
        if (!songFile(song)) return 1;
    }
    // The two lists are written only after every MIDI file has been written; any failure ends the
    // run with 1.
    if (!write(folder + "/notes.tsv", {list.begin(), list.end()})) return 1;
    if (!write(folder + "/songs.tsv", {songs.begin(), songs.end()})) return 1;
    return 0;
}
