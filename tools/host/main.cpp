// ondrix-host: renders MIDI through a VST 2.4 plug-in library into WAV files.
#include "tools/host/CommandLineHost.h"
#include "tools/host/NoteList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <getopt.h>
#include <iostream>
#include <string>

namespace {

// Printed to stdout for -h, and after the message of every command-line fault.
const char* const kUsage =
    "usage: ondrix-host [options] PLUGIN.so\n"
    "Loads a VST 2.4 plug-in library, plays MIDI into it and writes each output pair to a WAV file.\n"
    "\n"
    "  -m, --midi FILE          play a Standard MIDI File\n"
    "  -n, --note START:LENGTH:NOTE[:VELOCITY[:CHANNEL]]\n"
    "                           play a note, times in seconds (velocity 1-127, default 100;\n"
    "                           channel 1-16, default 1); may be given more than once\n"
    "  -o, --out PREFIX         write PREFIX-out1-2.wav, PREFIX-out3-4.wav, ... (default \"out\")\n"
    "  -r, --rate HZ            sample rate, 8000 to 384000 (default 48000)\n"
    "  -b, --block FRAMES       block size, 1 to 8192 (default 512)\n"
    "  -t, --tempo BPM          tempo of the notes given with --note (default 120)\n"
    "      --tail SECONDS       time rendered after the last event (default 2)\n"
    "  -l, --length SECONDS     time rendered in all (default: the song and its tail, 4 s without one)\n"
    "      --max-length SECONDS refuse a longer render (default 3600)\n"
    "      --preroll SECONDS    silent time processed before the song, not written (default 0.1)\n"
    "      --load-chunk FILE    restore the plug-in's state from FILE before playing\n"
    "      --save-chunk FILE    save the plug-in's state to FILE after playing\n"
    "      --editor             open the plug-in's editor in a window and render in real time\n"
    "                           beside it; ends after the length or when the window is closed\n"
    "      --screenshot FILE    with --editor: write the window's pixels to FILE as PNG at the end\n"
    "  -q, --quiet              no progress bar\n"
    "  -h, --help               this text\n"
    "\n"
    "Exit status: 0 done; 1 failed; 2 wrong command line; 3 the display was lost under --editor:\n"
    "the editor was closed, the render and its files were completed without it.\n";

// Ties the text's status 3 to kExitDisplayLost, so a change to that value stops the build until
// the text follows.
static_assert(kExitDisplayLost == 3, "the usage text names the status");

// Every command-line fault ends the same way: its message and the usage on stderr, then status 2.
int usageError(const std::string& message) {
    std::cerr << "ondrix-host: " << message << "\n" << kUsage;
    return 2;
}

// Accepts only a whole text that is a finite number within [low, high]. The errno check refuses a
// value strtod reports out of range, such as "1e400".
bool parseNumber(const char* text, double low, double high, double& value) {
    char* stop = nullptr;
    errno = 0;
    value = std::strtod(text, &stop);
    return stop != text && *stop == '\0' && errno == 0 && std::isfinite(value) && value >= low &&
           value <= high;
}

} // namespace

int main(int argc, char** argv) {
    // Long options without a short letter get codes from 256 up, clear of every short option's
    // character.
    enum { kTail = 256, kMaxLength, kLoadChunk, kSaveChunk, kPreroll, kEditor, kScreenshot };
    const option longOptions[] = {
        {"midi", required_argument, nullptr, 'm'},
        {"note", required_argument, nullptr, 'n'},
        {"out", required_argument, nullptr, 'o'},
        {"rate", required_argument, nullptr, 'r'},
        {"block", required_argument, nullptr, 'b'},
        {"tempo", required_argument, nullptr, 't'},
        {"tail", required_argument, nullptr, kTail},
        {"length", required_argument, nullptr, 'l'},
        {"max-length", required_argument, nullptr, kMaxLength},
        {"preroll", required_argument, nullptr, kPreroll},
        {"load-chunk", required_argument, nullptr, kLoadChunk},
        {"save-chunk", required_argument, nullptr, kSaveChunk},
        {"editor", no_argument, nullptr, kEditor},
        {"screenshot", required_argument, nullptr, kScreenshot},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };

    RenderOptions options;
    // opterr 0 silences getopt_long's own messages. The leading ':' in the option string makes a
    // missing value return ':' instead of '?', so both faults reach usageError with a message of
    // this program.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":m:n:o:r:b:t:l:qh", longOptions, nullptr)) != -1;) {
        double number = 0.0;
        // The guard keeps the index inside argv. The name is used only in the messages for a
        // missing value and for an unknown option.
        const std::string name = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        switch (c) {
        case 'm':
            options.midiFile = optarg;
            break;
        case 'n': {
            // Checked here, so that a wrong note is a wrong command line like any other.
            MidiSong scratch;
            std::string error;
            if (!addNote(optarg, scratch, error)) return usageError(error);
            options.notes.emplace_back(optarg);
            break;
        }
        case 'o':
            if (!*optarg) return usageError("--out needs a file name prefix");
            options.outPrefix = optarg;
            break;
        case 'r':
            // Besides the range, the rate must be whole: 44100.5 is refused.
            if (!parseNumber(optarg, 8000, 384000, number) || number != std::floor(number))
                return usageError("not a sample rate: " + std::string(optarg));
            options.sampleRate = static_cast<int>(number);
            break;
        case 'b':
            // Besides the range, the block size must be whole.
            if (!parseNumber(optarg, 1, 8192, number) || number != std::floor(number))
                return usageError("not a block size: " + std::string(optarg));
            options.blockSize = static_cast<int32_t>(number);
            break;
        case 't':
            if (!parseNumber(optarg, 1, 999, number))
                return usageError("not a tempo: " + std::string(optarg));
            options.tempo = number;
            break;
        case kTail:
            if (!parseNumber(optarg, 0, 3600, number))
                return usageError("not a tail time: " + std::string(optarg));
            options.tailSeconds = number;
            break;
        case 'l':
            // 0 passes the range check, so it is refused apart: a length must be above zero.
            if (!parseNumber(optarg, 0, 1e7, number) || number <= 0)
                return usageError("not a length: " + std::string(optarg));
            options.lengthSeconds = number;
            break;
        case kMaxLength:
            // Also refuses 0, like --length.
            if (!parseNumber(optarg, 0, 1e7, number) || number <= 0)
                return usageError("not a length: " + std::string(optarg));
            options.maxSeconds = number;
            break;
        case kPreroll:
            // A pre-roll of 0 is allowed, unlike a length.
            if (!parseNumber(optarg, 0, 60, number))
                return usageError("not a pre-roll time: " + std::string(optarg));
            options.prerollSeconds = number;
            break;
        case kLoadChunk:
            options.loadChunk = optarg;
            break;
        case kSaveChunk:
            options.saveChunk = optarg;
            break;
        case kEditor:
            options.editor = true;
            break;
        case kScreenshot:
            if (!*optarg) return usageError("--screenshot needs a file name");
            options.screenshot = optarg;
            break;
        case 'q':
            options.progress = false;
            break;
        case 'h':
            std::cout << kUsage;
            // Help is not a fault: it goes to stdout with status 0.
            return 0;
        case ':':
            return usageError(name + " needs a value");
        default:
            return usageError("unknown option " + name);
        }
    }
    // Exactly one argument must be left after the options, the plug-in library. Nothing left and
    // more than one get different messages.
    if (optind != argc - 1)
        return usageError(optind >= argc ? "no plug-in library given"
                                         : "more than one plug-in library given");
    // A song comes either from a MIDI file or from notes, never both.
    if (!options.midiFile.empty() && !options.notes.empty())
        return usageError("--midi and --note exclude each other");
    // Checked after the loop, so the order in which --screenshot and --editor are given does not
    // matter.
    if (!options.screenshot.empty() && !options.editor) return usageError("--screenshot needs --editor");
    options.plugin = argv[optind];
    const int status = runHost(options, std::cout, std::cerr);
    // The drawing caches are released after runHost returns, whatever status it gave.
    releaseHostDrawingCaches();
    return status;
}
