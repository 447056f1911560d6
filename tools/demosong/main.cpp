// ondrix-demosong: writes the demo song, the Standard MIDI File kept as tools/demosong/demo.mid.
#include "tools/demosong/demoSong.h"
#include "tools/host/HostFiles.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const char* const usage = "usage: ondrix-demosong FILE.mid\n"
                              "Writes the demo song that the README's run command and the end-to-end "
                              "test play.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    const std::vector<uint8_t> bytes = demoSongFile();
    std::string error;
    if (!writeFileSafely(argv[1], bytes.data(), bytes.size(), error)) {
        std::cerr << "ondrix-demosong: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << bytes.size() << " bytes)\n";
    return 0;
}
