// ondrix-soundset: computes the instrument's factory sound set (or the small fixture set of the
// tests) and writes its bank files.
#include "tools/common/outFolderArgument.h"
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
    if (const int status =
            readOutFolderArgument(argc, argv, "ondrix-soundset", kUsage, folder, "--fixture", &fixture);
        status >= 0)
        return status;
    std::string failed;
    if (const int code = fixture ? writeSoundSet(folder, &failed) : writeGmSoundSet(folder, &failed)) {
        std::cerr << "ondrix-soundset: cannot write " << folder << "/" << failed << ": "
                  << std::strerror(code) << "\n";
        return 1;
    }
    return 0;
}
