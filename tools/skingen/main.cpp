// ondrix-skingen: draws the instrument's skins and writes them under a skins root.
#include "tools/common/outFolderArgument.h"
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
    // A non-negative status from the argument reader is the exit status to return at once; only a
    // negative one goes on to writing with the folder filled in.
    if (const int status = readOutFolderArgument(argc, argv, "ondrix-skingen", kUsage, folder); status >= 0)
        return status;
    std::string problem;
    const int code = writeSkin(folder, skinImages(), &problem);
    // Runs before the result is checked, so the drawing caches are released whether writing
    // succeeded or failed.
    releaseDrawingCaches();
    if (code) {
        std::cerr << "ondrix-skingen: cannot write " << problem << ": " << std::strerror(code) << "\n";
        return 1;
    }
    return 0;
}
