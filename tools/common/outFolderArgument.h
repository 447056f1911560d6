#pragma once

// The command line of the generators that write a tree of files: "--out FOLDER" (or "-o FOLDER")
// and "--help" (or "-h"), nothing else.

#include <cstring>
#include <iostream>
#include <string>

// Reads the command line into folder. -1 when the program goes on; otherwise the status to exit
// with: 0 after the help, 2 for a wrong command line (the complaint and the usage are written).
inline int readOutFolderArgument(int argc, char** argv, const char* program, const char* usage,
                                 std::string& folder) {
    folder.clear();
    for (int i = 1; i < argc; ++i) {
        if ((!std::strcmp(argv[i], "--out") || !std::strcmp(argv[i], "-o")) && i + 1 < argc && *argv[i + 1]) {
            folder = argv[++i];
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::cout << usage;
            return 0;
        } else {
            std::cerr << program << ": unexpected argument \"" << argv[i] << "\"\n" << usage;
            return 2;
        }
    }
    if (folder.empty()) {
        std::cerr << program << ": --out is missing\n" << usage;
        return 2;
    }
    return -1;
}
