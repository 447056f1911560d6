#pragma once

// The command line of the tools that write one of the project's songs: "FILE.mid", or "--help"
// (or "-h"). The file is written through the safe writer.

#include "tools/host/HostFiles.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// The program's exit status: 0 once written or after the help, 1 when the file cannot be written,
// 2 for a wrong command line.
inline int writeSongMain(int argc, char** argv, const char* program, const char* usage,
                         const std::vector<uint8_t>& bytes) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    std::string error;
    if (!writeFileSafely(argv[1], bytes.data(), bytes.size(), error)) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << bytes.size() << " bytes)\n";
    return 0;
}
