/*
 * Lists a library's exported symbols by running nm through popen and keeping the third field of
 * each output line.
 */
#include "tests/support/libraryExports.h"

#include <cstdio>
#include <memory>
#include <sstream>

std::set<std::string> exportedSymbols(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> exported;
    if (!pipe) return exported;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe.get())) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Lines with fewer than three fields, such as headers, add nothing.
        if (fields >> address >> type >> name) exported.insert(name);
    }
    return exported;
}
