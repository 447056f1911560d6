// The command-line host: loads a VST 2.4 plug-in library as a host does, plays a MIDI song into
// it block by block with sample-accurate events and the song's tempo and position, and writes
// every output pair to a WAV file.
#pragma once

#include "platform/vst24/VstHost.h"
#include "tools/host/HostEditor.h"
#include "tools/host/MidiSong.h"

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

struct RenderOptions {
    std::string plugin;
    std::string midiFile;           // a Standard MIDI File to play, or
    std::vector<std::string> notes; // notes START:LENGTH:NOTE[:VELOCITY[:CHANNEL]]
    std::string outPrefix = "out";  // files <prefix>-out1-2.wav, <prefix>-out3-4.wav, ...
    int sampleRate = 48000;
    int32_t blockSize = 512;
    double tempo = 120.0;        // of a note list; a MIDI file brings its own
    double tailSeconds = 2.0;    // rendered after the song's end
    double lengthSeconds = 0.0;  // the whole render; 0 = the song and its tail
    double maxSeconds = 3600.0;  // longer renders are refused
    double prerollSeconds = 0.1; // silent blocks before the song, not written
    std::string loadChunk;       // state restored before playing
    std::string saveChunk;       // state saved after playing
    bool progress = true;        // a progress bar, when the error stream is a terminal
    bool editor = false;         // the plug-in's editor in a window while rendering in real time
    std::string screenshot;      // with editor: the window's pixels as PNG at the end
};

class CommandLineHost : public VstHost {
public:
    struct Automation {
        int64_t sample;
        int32_t index;
        float value;
    };

    CommandLineHost(double sampleRate, int32_t blockSize);
    ~CommandLineHost() override;

    // The time information the plug-in gets for the block that starts at sample.
    void setTransport(int64_t sample, const TempoMap& tempo, bool first);
    // The transport of the pre-roll: stopped at the song's start.
    void setStopped(const TempoMap& tempo);

    int wantMidiRequests() const { return wantMidi; }
    // Read once the render thread has ended (the editor mode records from two threads).
    const std::vector<Automation>& automation() const { return automationRecord; }
    // The editor's window while it lives: audioMasterSizeWindow resizes it.
    HostEditorWindow* editorWindow = nullptr;

protected:
    intptr_t hostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    double sampleRate;
    int32_t blockSize;
    VstTimeInfo time{};
    std::mutex recordLock; // the records, written by the audio and the editor's thread
    std::atomic<int> wantMidi{0};
    std::vector<Automation> automationRecord;
};

// The exit status of a render whose editor lost its display: the files are complete all the same.
constexpr int kExitDisplayLost = 3;

// Runs one render as the options say; reports to out and err. Returns the process's exit status:
// 0 done, 1 failed, kExitDisplayLost.
int runHost(const RenderOptions& options, std::ostream& out, std::ostream& err);
