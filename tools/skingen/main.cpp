// ondrix-skingen: draws the instrument's default skin and writes it under a skins root.
#include "tools/skingen/skinWriter.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "usage: ondrix-skingen --out FOLDER\n"
    "Writes the image list into FOLDER and the skin \"Default\" (images at every scale and its\n"
    "colours) into FOLDER/Default (made when missing).\n";

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if ((!std::strcmp(argv[i], "--out") || !std::strcmp(argv[i], "-o")) && i + 1 < argc && *argv[i + 1]) {
            folder = argv[++i];
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "ondrix-skingen: unexpected argument \"" << argv[i] << "\"\n" << kUsage;
            return 2;
        }
    }
    if (folder.empty()) {
        std::cerr << "ondrix-skingen: --out is missing\n" << kUsage;
        return 2;
    }
    std::string problem;
    const int code = writeSkin(folder, skinImages(), &problem);
    releaseDrawingCaches();
    if (code) {
        std::cerr << "ondrix-skingen: cannot write " << problem << ": " << std::strerror(code) << "\n";
        return 1;
    }
    return 0;
}
