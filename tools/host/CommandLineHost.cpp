/*
 * Renders a song offline through a loaded VST 2.4 plug-in into WAV files and reports their levels.
 * runHost builds the song, loads the plug-in and prints its identity, opens it and gives it rate
 * and block size, may restore a state chunk, switches it on, runs a silent pre-roll and then the
 * song's blocks. For each block, SongCursor fills the event list, the host dispatches it,
 * setTransport refreshes the `time` record that hostCall hands out for audioMasterGetTime, and
 * processReplacing fills the outputs. PairWriter instances store the outputs pair by pair and keep
 * peak and RMS. After the plug-in is switched off, the state may be saved, the files are
 * completed, and levels and warnings are printed.
 */
#include "tools/host/CommandLineHost.h"

#include "platform/vst24/VstEventList.h"
#include "platform/vst24/vstText.h"
#include "tools/host/HostFiles.h"
#include "tools/host/MidiFileReader.h"
#include "tools/host/NoteList.h"
#include "tools/host/SongCursor.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Counts beyond this are rejected before any buffer is sized from them.
constexpr int32_t kMaxPins = 64; // more is a damaged record, not a plug-in
// 256 MiB; it bounds both the state file read for --load and the chunk the plug-in returns for
// saving.
constexpr std::size_t kMaxChunkBytes = 256u << 20;

// One WAV file per output pair (a lone last output gets a mono file), written to a temporary name
// and renamed when complete, with the pair's peak and RMS.
class PairWriter {
public:
    PairWriter(std::string path, int channels) : path(std::move(path)), channels(channels) {}
    // When finish did not get as far as the rename, the ".part" file is removed, so a failed
    // render leaves neither a partial file nor one under the final name.
    ~PairWriter() {
        if (file) sf_close(file);
        if (!renamed) std::remove(partPath().c_str());
    }

    // The file holds 32-bit floats, so samples above 1.0 are kept as rendered. With a null handle,
    // sf_strerror reports why the last open failed.
    bool open(int sampleRate, std::string& error) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        file = sf_open(partPath().c_str(), SFM_WRITE, &info);
        if (!file) error = "cannot create " + path + ": " + sf_strerror(nullptr);
        pending.resize(kBufferFrames * static_cast<std::size_t>(channels));
        return file != nullptr;
    }

    // The frames gather in a buffer written when full: a write per block would cost a system call
    // each, many of them at small blocks.
    bool write(float* const* sources, int32_t frames, std::string& error) {
        // sources holds `channels` pointers that start at this pair's first output. The buffer is
        // flushed before a frame is added once it holds kBufferFrames, so a partly filled buffer
        // is left for finish.
        for (int32_t i = 0; i < frames; ++i) {
            if (pendingFrames == kBufferFrames && !flush(error)) return false;
            float* frame = &pending[pendingFrames++ * static_cast<std::size_t>(channels)];
            for (int c = 0; c < channels; ++c) {
                const float v = sources[c][i];
                frame[c] = v;
                // One peak covers both channels of the pair.
                peak = std::max(peak, static_cast<double>(std::fabs(v)));
                if (std::fabs(v) > 1.0f) ++overFullScale;
                sumSquares += static_cast<double>(v) * v;
            }
        }
        // Counts samples, not frames, so rms averages over frames times channels.
        samples += static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels);
        return true;
    }

    // Called once, after the last write: it writes what is still buffered, closes the file, and
    // only then gives it its final name.
    bool finish(std::string& error) {
        if (!flush(error)) return false;
        const int status = sf_close(file);
        file = nullptr;
        if (status != 0 || std::rename(partPath().c_str(), path.c_str()) != 0) {
            error = "cannot complete " + path;
            return false;
        }
        renamed = true;
        return true;
    }

    const std::string& name() const { return path; }
    double peakValue() const { return peak; }
    uint64_t samplesOverFullScale() const { return overFullScale; }
    // Zero when nothing was written, instead of dividing zero by zero.
    double rms() const { return samples ? std::sqrt(sumSquares / static_cast<double>(samples)) : 0.0; }

private:
    // 8192 frames × 2 channels × 4 bytes = 64 KiB.
    static constexpr std::size_t kBufferFrames = 8192; // 64 KiB of stereo frames

    // The count is reset before the write, so on a failed write the buffered frames are dropped;
    // callers stop the render on false.
    bool flush(std::string& error) {
        const auto frames = static_cast<sf_count_t>(pendingFrames);
        pendingFrames = 0;
        if (frames > 0 && sf_writef_float(file, pending.data(), frames) != frames) {
            error = "cannot write " + path + ": " + sf_strerror(file);
            return false;
        }
        return true;
    }

    std::string partPath() const { return path + ".part"; }

    std::string path;
    int channels;
    SNDFILE* file = nullptr;
    bool renamed = false;
    std::vector<float> pending; // interleaved frames not yet written
    std::size_t pendingFrames = 0;
    double peak = 0.0, sumSquares = 0.0;
    uint64_t samples = 0;
    uint64_t overFullScale = 0;
};

// For example, a peak of 0.5 gives 20·log10(0.5) = -6.02 dBFS. Zero, such as silence, gives "-inf"
// rather than the log of zero.
std::string decibels(double value) {
    if (value <= 0.0) return "-inf dBFS";
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << 20.0 * std::log10(value) << " dBFS";
    return text.str();
}

// ---- Progress -------------------------------------------------------------------------------------

class ProgressBar {
public:
    // Drawn only when asked for and stderr is a terminal, so a redirected log gets no
    // carriage-return lines.
    explicit ProgressBar(bool shown) : shown(shown && isatty(STDERR_FILENO)) {}
    ~ProgressBar() { clear(); }

    // It redraws only when the whole percent changes, at most 101 times. For example, 3 of 8 done
    // gives 37 %, which draws 37·40/100 = 14 hashes and 26 spaces.
    void show(uint64_t done, uint64_t total) {
        if (!shown || total == 0) return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == lastPercent) return;
        lastPercent = percent;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\rrendering [%.*s%*s] %3d%%", filled,
                     "########################################", kWidth - filled, "", percent);
        std::fflush(stderr);
    }
    void clear() {
        // The drawn line is at most 57 characters, so kWidth + 20 spaces cover it. Nothing is
        // printed when no bar was drawn.
        if (shown && lastPercent >= 0) std::fprintf(stderr, "\r%*s\r", kWidth + 20, "");
        lastPercent = -1;
    }

private:
    static constexpr int kWidth = 40;
    bool shown;
    int lastPercent = -1;
};

// ---- The song -------------------------------------------------------------------------------------

bool buildSong(const RenderOptions& options, MidiSong& song, std::string& error) {
    // A MIDI file takes precedence, and the tempo and note options are then not used.
    if (!options.midiFile.empty()) return loadMidiFile(options.midiFile, song, error);
    song.tempo = TempoMap(options.tempo);
    for (const std::string& note : options.notes)
        if (!addNote(note, song, error)) return false;
    // Sorting comes after all notes are added, because the options may give them in any order.
    sortNotes(song);
    return true;
}

// The four bytes of the ID, high byte first; any byte outside printable ASCII becomes '?'.
std::string fourCC(int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::string pluginText(VstHost& host, int32_t opcode) {
    char buffer[kVstTextScratchSize] = {};
    host.dispatch(opcode, 0, 0, buffer);
    // The scratch buffer starts zeroed, and the length is bounded, so text without a terminator,
    // or longer text, is cut to kVstVendorTextSize - 1 characters.
    return std::string(buffer, strnlen(buffer, kVstVendorTextSize - 1));
}

} // namespace

// ---- The host ---------------------------------------------------------------------------------------

CommandLineHost::CommandLineHost(double sampleRate, int32_t blockSize)
    : sampleRate(sampleRate), blockSize(blockSize) {}

CommandLineHost::~CommandLineHost() {
    unload();
}

// Gives the same position, tempo and meter as sample 0, but with the playing flag cleared, so the
// pre-roll runs under a stopped transport.
void CommandLineHost::setStopped(const TempoMap& tempo) {
    setTransport(0, tempo, false);
    time.flags &= ~kVstTransportPlaying;
}

// The record is rebuilt each block from the tempo map, at the block's start converted to seconds.
// For example, sample 96000 at 48000 Hz is looked up at 2 s. Only the song's first block carries
// kVstTransportChanged.
void CommandLineHost::setTransport(int64_t sample, const TempoMap& tempo, bool first) {
    const double seconds = static_cast<double>(sample) / sampleRate;
    time = {};
    time.samplePos = static_cast<double>(sample);
    time.sampleRate = sampleRate;
    time.ppqPos = tempo.ppqAt(seconds);
    time.tempo = tempo.tempoAt(seconds);
    time.timeSigNumerator = tempo.numeratorAt(seconds);
    time.timeSigDenominator = tempo.denominatorAt(seconds);
    time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid |
                 (first ? kVstTransportChanged : 0);
}

intptr_t CommandLineHost::hostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate: {
        // In the editor mode, blocks render on their own thread, so recordLock guards the record.
        // Each change is stamped with the start of the current block, not its exact sample.
        std::lock_guard guard(recordLock);
        automationRecord.push_back({static_cast<int64_t>(time.samplePos), index, opt});
        return 0;
    }
    case audioMasterWantMidi:
        ++wantMidi;
        return 1;
    case audioMasterGetTime:
        // A pointer to the member itself, so it stays valid while the host exists and shows the
        // block now being processed.
        return reinterpret_cast<intptr_t>(&time);
    case audioMasterPinConnected: {
        // Every pin of the record is connected: all inputs get silence, all outputs are written.
        const AEffect* e = effect();
        // A nonzero value asks about outputs and zero about inputs. This answers 0 for every index
        // within the plug-in's declared count and 1 for any other, including when no plug-in is
        // loaded.
        const int32_t pins = !e ? 0 : value ? e->numOutputs : e->numInputs;
        return index >= 0 && index < pins ? 0 : 1;
    }
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(sampleRate);
    case audioMasterGetBlockSize:
        return blockSize;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelOffline;
    case audioMasterGetVendorString:
        return ptr ? (vstCopyText(static_cast<char*>(ptr), "Kestrova", kVstVendorTextSize), 1) : 0;
    case audioMasterGetProductString:
        return ptr ? (vstCopyText(static_cast<char*>(ptr), "ondrix-host", kVstVendorTextSize), 1) : 0;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterCanDo: {
        // Only these three exact strings get 1; anything else, or a null string, gets 0.
        if (!ptr) return 0;
        const char* text = static_cast<const char*>(ptr);
        for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo"})
            if (std::strcmp(text, yes) == 0) return 1;
        return 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    case audioMasterSizeWindow:
        // 0 when there is no editor window or the window refuses the size.
        return editorWindow && editorWindow->resize(index, static_cast<int>(value)) ? 1 : 0;
    default:
        return 0;
    }
}

// ---- One render -------------------------------------------------------------------------------------

int runHost(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    const auto failed = [&](const std::string& message) {
        err << "error: " << message << "\n";
        return 1;
    };

    MidiSong song;
    std::string error;
    if (!buildSong(options, song, error)) return failed(error);
    // An explicit length wins. Otherwise a song without events renders 4 s, and any other song
    // renders its length plus the tail.
    const double seconds = options.lengthSeconds > 0.0 ? options.lengthSeconds
                           : song.events.empty()       ? 4.0
                                                       : song.lengthSeconds + options.tailSeconds;
    // Written as a negation so that a NaN length is rejected too.
    if (!(seconds <= options.maxSeconds)) {
        std::ostringstream text;
        text << "the render would last " << seconds << " s, longer than the limit of " << options.maxSeconds
             << " s (--max-length)";
        return failed(text.str());
    }
    // For example, 6.5 s at 44100 Hz gives 286650 frames.
    const auto totalFrames = static_cast<int64_t>(std::llround(seconds * options.sampleRate));

    CommandLineHost host(options.sampleRate, options.blockSize);
    if (!host.load(options.plugin)) return failed(host.error());
    AEffect* plugin = host.effect();
    // Every block is rendered with processReplacing, so a plug-in without it cannot be used.
    if (!(plugin->flags & effFlagsCanReplacing)) return failed(options.plugin + " cannot process replacing");
    if (plugin->numOutputs < 1 || plugin->numOutputs > kMaxPins || plugin->numInputs < 0 ||
        plugin->numInputs > kMaxPins)
        return failed(options.plugin + " declares " + std::to_string(plugin->numInputs) + " inputs and " +
                      std::to_string(plugin->numOutputs) + " outputs");

    out << "plug-in: " << options.plugin << "\n"
        << "  name \"" << pluginText(host, effGetEffectName) << "\", vendor \""
        << pluginText(host, effGetVendorString) << "\", product \"" << pluginText(host, effGetProductString)
        << "\", version " << host.dispatch(effGetVendorVersion) << ", id '" << fourCC(plugin->uniqueID)
        << "'\n"
        << "  " << plugin->numInputs << " inputs, " << plugin->numOutputs << " outputs, " << plugin->numParams
        << " parameters, " << plugin->numPrograms << " programs"
        << ((plugin->flags & effFlagsIsSynth) ? ", instrument" : "") << "\n";

    // Open, sample rate and block size come first, before the chunk is restored and before the
    // plug-in is switched on.
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.sampleRate));
    host.dispatch(effSetBlockSize, 0, options.blockSize);

    if (!options.loadChunk.empty()) {
        if (!(plugin->flags & effFlagsProgramChunks)) return failed(options.plugin + " keeps no state chunk");
        std::vector<uint8_t> chunk;
        if (!readWholeFile(options.loadChunk, kMaxChunkBytes, chunk, error)) return failed(error);
        if (chunk.empty()) return failed(options.loadChunk + " is empty");
        const intptr_t answer =
            host.dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data());
        // An answer of 0 is taken as a refusal; any other value is printed.
        if (answer == 0) return failed(options.plugin + " refused the state in " + options.loadChunk);
        out << "state restored from " << options.loadChunk << " (" << chunk.size() << " bytes, answer "
            << answer << ")\n";
    }

    // Switched on only after the state is in place; the pre-roll and the render run between this
    // call and the switch-off below.
    host.dispatch(effMainsChanged, 0, 1);

    // Output buffers, and silent inputs for a plug-in that has any.
    const auto block = static_cast<std::size_t>(options.blockSize);
    // One block-sized buffer per pin. Nothing writes to the inputs, so they stay at zero.
    std::vector<std::vector<float>> outputs(static_cast<std::size_t>(plugin->numOutputs),
                                            std::vector<float>(block));
    std::vector<std::vector<float>> inputs(static_cast<std::size_t>(plugin->numInputs),
                                           std::vector<float>(block));
    std::vector<float*> outputPointers, inputPointers;
    for (auto& buffer : outputs)
        outputPointers.push_back(buffer.data());
    for (auto& buffer : inputs)
        inputPointers.push_back(buffer.data());

    std::vector<std::unique_ptr<PairWriter>> writers;
    // For example, 5 outputs give out1-2, out3-4 and a mono out5.
    for (int32_t first = 0; first < plugin->numOutputs; first += 2) {
        const int channels = first + 1 < plugin->numOutputs ? 2 : 1;
        // Appended piece by piece: "-" + a temporary string trips a false overlap warning of GCC 12.
        std::string name = options.outPrefix;
        name += "-out";
        name += std::to_string(first + 1);
        if (channels == 2) {
            name += '-';
            name += std::to_string(first + 2);
        }
        name += ".wav";
        writers.push_back(std::make_unique<PairWriter>(name, channels));
        // When an open fails, the writers made so far are destroyed on return, which removes their
        // ".part" files.
        if (!writers.back()->open(options.sampleRate, error)) return failed(error);
    }

    VstEventList events;
    // The pre-roll: a running host has processed blocks before the song starts, so the plug-in's
    // start-up (its level ramp, voices coming to rest) is over by sample 0. Not written.
    const auto prerollFrames =
        static_cast<int64_t>(std::llround(options.prerollSeconds * options.sampleRate));
    host.setStopped(song.tempo);
    // The last pre-roll block may be short. Each block still gets an empty event list first.
    for (int64_t position = 0; position < prerollFrames; position += options.blockSize) {
        const auto frames =
            static_cast<int32_t>(std::min<int64_t>(options.blockSize, prerollFrames - position));
        events.clear();
        host.dispatch(effProcessEvents, 0, 0, events.list());
        plugin->processReplacing(plugin, inputPointers.data(), outputPointers.data(), frames);
    }

    SongCursor cursor(song, options.sampleRate);
    ProgressBar progress(options.progress && !options.editor);
    // Fewer than the total when the editor's window was closed before the end; read after the
    // render thread ended.
    int64_t renderedFrames = 0;
    // The blocks; in the editor mode on a thread of their own, paced to real time.
    const auto renderBlocks = [&](const EditorRenderControl& control, std::string& renderError) {
        const auto start = std::chrono::steady_clock::now();
        // control.stop is checked before each block, so a closed editor ends the render at a block
        // boundary.
        for (int64_t position = 0; position < totalFrames && !control.stop; position += options.blockSize) {
            const auto frames =
                static_cast<int32_t>(std::min<int64_t>(options.blockSize, totalFrames - position));
            // Sleeps until the block's start time measured from the render's start, so playback
            // follows real time even when rendering is faster.
            if (options.editor && control.paced)
                std::this_thread::sleep_until(
                    start +
                    std::chrono::duration<double>(static_cast<double>(position) / options.sampleRate));
            cursor.blockEvents(position, frames, events);
            // Hosts hand over a list before every block, an empty one too.
            host.dispatch(effProcessEvents, 0, 0, events.list());
            // Set after the events and before processing, so the plug-in reads the position of the
            // block it is about to fill.
            host.setTransport(position, song.tempo, position == 0);
            plugin->processReplacing(plugin, inputPointers.data(), outputPointers.data(), frames);

            std::size_t writer = 0;
            // The writers were made by the same pairing, so the writer index matches each pair's
            // first output.
            for (int32_t first = 0; first < plugin->numOutputs; first += 2, ++writer)
                if (!writers[writer]->write(&outputPointers[static_cast<std::size_t>(first)], frames,
                                            renderError))
                    return false;
            // Written only by the rendering thread; it is read once that thread has ended.
            renderedFrames = position + frames;
            progress.show(static_cast<uint64_t>(position + frames), static_cast<uint64_t>(totalFrames));
        }
        return true;
    };
    const EditorRunResult outcome =
        options.editor ? runWithEditor(host, pluginText(host, effGetEffectName), options.screenshot,
                                       host.editorWindow, renderBlocks, error)
        : renderBlocks(EditorRenderControl{}, error) ? EditorRunResult::rendered
                                                     : EditorRunResult::failed;
    if (outcome == EditorRunResult::failed) return failed(error);
    // Clears the bar before the summary lines follow on stdout.
    progress.clear();

    // Switched off before the state is read, and before the files are completed.
    host.dispatch(effMainsChanged, 0, 0);

    if (!options.saveChunk.empty()) {
        if (!(plugin->flags & effFlagsProgramChunks)) return failed(options.plugin + " keeps no state chunk");
        void* data = nullptr;
        // The plug-in returns the size and, in data, a pointer to memory it owns; the bytes are
        // written out before the next dispatch.
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || !data || static_cast<std::size_t>(size) > kMaxChunkBytes)
            return failed(options.plugin + " gave no state chunk");
        if (!writeFileSafely(options.saveChunk, data, static_cast<std::size_t>(size), error))
            return failed(error);
        out << "state saved to " << options.saveChunk << " (" << size << " bytes)\n";
    }

    // Completed only after the state is saved, so any failure up to here leaves no output file
    // under its final name.
    for (auto& writer : writers)
        if (!writer->finish(error)) return failed(error);

    out << "rendered " << renderedFrames << " frames ("
        << static_cast<double>(renderedFrames) / options.sampleRate << " s at " << options.sampleRate
        << " Hz)\n";
    // Labels count outputs from 1. A second number is printed only when the writer holds a pair,
    // so a lone last output prints one.
    int32_t first = 1;
    for (const auto& writer : writers) {
        out << "  outputs " << first;
        if (first < plugin->numOutputs) out << "-" << first + 1;
        out << ": peak " << std::fixed << std::setprecision(4) << writer->peakValue() << " ("
            << decibels(writer->peakValue()) << "), RMS " << writer->rms() << " (" << decibels(writer->rms())
            << ") -> " << writer->name() << "\n"
            << std::defaultfloat;
        first += 2;
    }
    if (!host.automation().empty())
        out << "automation: " << host.automation().size() << " changes recorded\n";
    // The files keep every value as rendered; a louder render is reported, not clipped.
    first = 1;
    for (const auto& writer : writers) {
        if (writer->samplesOverFullScale() > 0) {
            err << "warning: outputs " << first;
            if (first < plugin->numOutputs) err << "-" << first + 1;
            err << " exceed full scale: " << writer->samplesOverFullScale() << " samples above 1.0, peak "
                << std::fixed << std::setprecision(4) << writer->peakValue() << " ("
                << decibels(writer->peakValue()) << ")\n"
                << std::defaultfloat;
        }
        first += 2;
    }
    // Everything is complete, and the plug-in is closed when the host goes; the status still tells
    // a script that the editor did not last.
    if (outcome == EditorRunResult::displayLost) {
        err << "warning: the display was lost: the editor closed early, the render completed without it\n";
        // A distinct status, so a script can tell that the render finished but the editor window
        // did not last.
        return kExitDisplayLost;
    }
    return 0;
}
