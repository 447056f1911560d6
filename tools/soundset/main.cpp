// ondrix-soundset: computes the instrument's default sound set and writes its bank files.
#include "tools/common/outFolderArgument.h"
#include "tools/soundset/soundSet.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "usage: ondrix-soundset --out FOLDER\n"
    "Writes the default sample, wavetable and patch banks into FOLDER (made when missing).\n";

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (const int status = readOutFolderArgument(argc, argv, "ondrix-soundset", kUsage, folder); status >= 0)
        return status;
    std::string failed;
    if (const int code = writeSoundSet(folder, &failed)) {
        std::cerr << "ondrix-soundset: cannot write " << folder << "/" << failed << ": "
                  << std::strerror(code) << "\n";
        return 1;
    }
    return 0;
}
