// ondrix-soundset: computes the instrument's factory sound set (or the small fixture set of the
// tests) and writes its bank files.
#include "tools/soundset/gmSoundSet.h"
#include "tools/soundset/soundSet.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "usage: ondrix-soundset [--fixture] --out FOLDER\n"
    "Writes the General MIDI factory set's sample, wavetable and patch banks into FOLDER (made when\n"
    "missing); with --fixture the small set the tests play instead.\n";

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    bool fixture = false;
    for (int i = 1; i < argc; ++i) {
        if ((!std::strcmp(argv[i], "--out") || !std::strcmp(argv[i], "-o")) && i + 1 < argc && *argv[i + 1]) {
            folder = argv[++i];
        } else if (!std::strcmp(argv[i], "--fixture")) {
            fixture = true;
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "ondrix-soundset: unexpected argument \"" << argv[i] << "\"\n" << kUsage;
            return 2;
        }
    }
    if (folder.empty()) {
        std::cerr << "ondrix-soundset: --out is missing\n" << kUsage;
        return 2;
    }
    std::string failed;
    if (const int code = fixture ? writeSoundSet(folder, &failed) : writeGmSoundSet(folder, &failed)) {
        std::cerr << "ondrix-soundset: cannot write " << folder << "/" << failed << ": "
                  << std::strerror(code) << "\n";
        return 1;
    }
    return 0;
}
