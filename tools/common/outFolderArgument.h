#pragma once

// The command line of the generators that write a tree of files: "--out FOLDER" (or "-o FOLDER"),
// "--help" (or "-h") and at most one switch of the generator's own, nothing else.

#include <cstring>
#include <iostream>
#include <string>

// Reads the command line into folder. -1 when the program goes on; otherwise the status to exit
// with: 0 after the help, 2 for a wrong command line (the complaint and the usage are written).
// A generator with a switch of its own names it in flag; flagSet tells whether it was given.
inline int readOutFolderArgument(int argc, char** argv, const char* program, const char* usage,
                                 std::string& folder, const char* flag = nullptr, bool* flagSet = nullptr) {
    folder.clear();
    if (flagSet) *flagSet = false;
    for (int i = 1; i < argc; ++i) {
        if ((!std::strcmp(argv[i], "--out") || !std::strcmp(argv[i], "-o")) && i + 1 < argc && *argv[i + 1]) {
            folder = argv[++i];
        } else if (flag && flagSet && !std::strcmp(argv[i], flag)) {
            *flagSet = true;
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
