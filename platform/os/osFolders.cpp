#include "platform/os/osFolders.h"

#include "platform/os/osEnvironment.h"

#include <filesystem>
#include <system_error>

namespace {

bool setVariable(const char* name, std::string* value) {
    std::string text;
    if (!osEnvironment().variable(name, &text) || text.empty()) return false;
    *value = std::move(text);
    return true;
}

// The XDG rules tell programs to ignore a relative path in these variables.
bool absoluteVariable(const char* name, std::string* value) {
    std::string text;
    if (!setVariable(name, &text) || text.front() != '/') return false;
    *value = std::move(text);
    return true;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool madeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return isFolder(path);
}

std::string xdgDataHome() {
    std::string folder;
    if (absoluteVariable("XDG_DATA_HOME", &folder)) return withoutTrailingSlash(folder);
    if (!osHomeFolder(&folder)) return {};
    return withoutTrailingSlash(folder) + "/.local/share";
}

// The first of the override variable, the XDG variable and home + homeSuffix; created when missing.
bool userFolder(const char* overrideName, const char* xdgName, const char* homeSuffix, std::string* path) {
    std::string folder;
    if (!(overrideName && setVariable(overrideName, &folder)) && !absoluteVariable(xdgName, &folder)) {
        if (!osHomeFolder(&folder)) return false;
        folder = withoutTrailingSlash(folder) + homeSuffix;
    }
    folder = withoutTrailingSlash(folder);
    if (!madeFolder(folder)) return false;
    if (path) *path = std::move(folder);
    return true;
}

} // namespace

bool osStandardFolder(int folderNumber, std::string* path) {
    switch (folderNumber) {
    case kOsFolderApplicationSupport:
        return userFolder("KAVO_USER_DATA_ROOT", "XDG_DATA_HOME", "/.local/share", path);
    case kOsFolderCaches:
        return userFolder(nullptr, "XDG_CACHE_HOME", "/.cache", path);
    default:
        return false;
    }
}

bool osTemporaryFolder(std::string* path) {
    std::string folder;
    if (!setVariable("TMPDIR", &folder) || !isFolder(folder)) {
        folder = "/tmp";
        if (!isFolder(folder)) return false;
    }
    if (path) *path = withoutTrailingSlash(std::move(folder));
    return true;
}

bool osHomeFolder(std::string* path) {
    std::string folder;
    if (!setVariable("HOME", &folder) && !osEnvironment().accountHome(&folder)) return false;
    if (folder.empty()) return false;
    if (path) *path = withoutTrailingSlash(std::move(folder));
    return true;
}

std::string osApplicationDataRoot(const std::string& productFolder) {
#if defined(__APPLE__)
    (void)productFolder;
    return "/Library/Application Support";
#else
    std::string root;
    if (setVariable("KAVO_APP_DATA_ROOT", &root)) return withoutTrailingSlash(root);
    for (std::string candidate : {xdgDataHome(), std::string("/usr/local/share")}) {
        if (!candidate.empty() && isFolder(candidate + "/" + productFolder)) return candidate;
    }
    return "/usr/share";
#endif
}
