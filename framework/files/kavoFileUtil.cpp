#include "framework/files/kavoFileUtil.h"

#include <string>
#include <sys/stat.h>

namespace {

bool isSeparator(char ch) {
    return ch == '/' || ch == ':';
}

bool makeOne(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

} // namespace

bool kavoDirectoryMake(const kavoStr& path, bool recursive) {
    const std::string text(path.c(), static_cast<std::size_t>(path.clen()));
    if (text.empty()) return false;
    if (recursive) {
        // Every separator that follows a name ends one parent; they are made from the top down,
        // each whatever became of the one above it. The whole path is used, however long.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (isSeparator(text[i]) && !isSeparator(text[i - 1])) makeOne(text.substr(0, i));
        }
    }
    return makeOne(text);
}

bool kavoFileExist(const kavoStr& path) {
    struct stat status;
    return stat(path.c(), &status) == 0;
}
