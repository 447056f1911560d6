// ondrix-gmsong: writes the General MIDI arrangement that the engine benchmark renders.
#include "tools/gmsong/gmSong.h"
#include "tools/host/HostFiles.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const char* const usage = "usage: ondrix-gmsong FILE.mid\n"
                              "Writes the General MIDI arrangement that the engine benchmark renders.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    const std::vector<uint8_t> bytes = gmSongFile();
    std::string error;
    if (!writeFileSafely(argv[1], bytes.data(), bytes.size(), error)) {
        std::cerr << "ondrix-gmsong: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << bytes.size() << " bytes)\n";
    return 0;
}
