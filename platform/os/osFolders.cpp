/*
 * Finds the user's standard folders and the machine's application data root, reading every
 * variable through osEnvironment(). User folders come from an override or XDG variable, else from
 * home plus a suffix, and are created when missing; the temporary folder and the data root are
 * only checked. osFindApplicationData gathers candidate roots in order without duplicates and
 * returns the first whose product folder holds factory data, else the first candidate.
 */
#include "platform/os/osFolders.h"

#include "platform/os/osEnvironment.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

// An empty value counts as unset; on false *value keeps what it held.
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
    // Strips every trailing slash but keeps a lone "/": "/home/u//" gives "/home/u", and "/" stays
    // "/".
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
    // Success is judged by the folder existing afterwards, so one that already existed, or that
    // another process made meanwhile, counts.
    return isFolder(path);
}

// The first of the override variable, the XDG variable and home + homeSuffix; created when missing.
bool userFolder(const char* overrideName, const char* xdgName, const char* homeSuffix, std::string* path) {
    std::string folder;
    // The override only needs to be non-empty, while the XDG variable must also be absolute. With
    // neither, home and "/.cache" give "/home/u/.cache".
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
    // A $TMPDIR that names no existing folder falls back on "/tmp", which must exist too; neither
    // is ever created.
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

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The product's folder below root holds its data: with extensions, at least one file of one of
// them (in any case); without, the folder alone.
bool holdsProductData(const std::string& folder, const std::vector<std::string>& extensions) {
    if (!isFolder(folder)) return false;
    if (extensions.empty()) return true;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        // extension() keeps the dot, so a factory extension matches only when given with it, as
        // ".bnk"; both sides are lowered, so "X.BNK" matches.
        const std::string extension = lowerCase(it->path().extension().string());
        for (const std::string& wanted : extensions)
            if (extension == lowerCase(wanted)) return true;
    }
    return false;
}

// <prefix>/share for a library at <prefix>/lib/vst/<file>; empty for a library anywhere else.
std::string prefixDataFolder(const std::filesystem::path& library) {
    const std::filesystem::path folder = library.parent_path();
    // "/opt/p/lib/vst/x.so" gives "/opt/p/share"; "/opt/p/lib/x.so" gives empty, which add() later
    // drops.
    if (folder.filename() != "vst" || folder.parent_path().filename() != "lib") return {};
    return withoutTrailingSlash((folder.parent_path().parent_path() / "share").string());
}

// The folders of $XDG_DATA_DIRS, absolute ones only; its default when none is left.
std::vector<std::string> xdgDataDirs() {
    std::vector<std::string> folders;
    std::string text;
    if (setVariable("XDG_DATA_DIRS", &text)) {
        std::size_t from = 0;
        // Splits on colons, including the field after the last one: "/a::b:/c/" gives "/a" and
        // "/c", skipping the empty and the relative field. The loop ends once from passes the end.
        for (std::size_t colon; from <= text.size(); from = colon + 1) {
            colon = text.find(':', from);
            if (colon == std::string::npos) colon = text.size();
            const std::string folder = text.substr(from, colon - from);
            if (!folder.empty() && folder.front() == '/') folders.push_back(withoutTrailingSlash(folder));
        }
    }
    // The XDG default, used also when every listed folder was dropped.
    if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
    return folders;
}

} // namespace

std::string osLibraryPath() {
    Dl_info info{};
    // Asks the loader which loaded file contains this function's address, so the answer names the
    // shared library when the code is linked into one.
    if (dladdr(reinterpret_cast<void*>(&osLibraryPath), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

OsApplicationData osFindApplicationData(const std::string& productFolder,
                                        const std::vector<std::string>& factoryExtensions,
                                        const std::string& libraryPath) {
    OsApplicationData data;
    const auto holds = [&](const std::string& root) {
        return holdsProductData(root + "/" + productFolder, factoryExtensions);
    };
#if defined(__APPLE__)
    (void)libraryPath;
    data.root = "/Library/Application Support";
    data.searched = {data.root};
    data.found = holds(data.root);
    return data;
#else
    std::string root;
    // The override root wins outright and is the only one searched, whether or not it holds the
    // data.
    if (setVariable("KAVO_APP_DATA_ROOT", &root)) {
        data.root = withoutTrailingSlash(root);
        data.searched = {data.root};
        data.found = holds(data.root);
        return data;
    }
    // The prefix the library was installed into, by the path it was loaded from and by the file
    // that path leads to (a link in a host's plug-in folder), then the machine's data folders.
    std::vector<std::string> candidates;
    const auto add = [&](const std::string& folder) {
        if (!folder.empty() && std::find(candidates.begin(), candidates.end(), folder) == candidates.end())
            candidates.push_back(folder);
    };
    if (!libraryPath.empty()) {
        std::error_code error;
        // lexically_normal removes "." and ".." parts without following links, so a linked library
        // is judged by where the link itself lies.
        const std::filesystem::path loaded = std::filesystem::absolute(libraryPath, error).lexically_normal();
        if (!error) add(prefixDataFolder(loaded));
        // canonical follows links to the real file, giving the installed prefix; add() drops it
        // when it equals the first.
        const std::filesystem::path file = std::filesystem::canonical(libraryPath, error);
        if (!error) add(prefixDataFolder(file));
    }
    for (const std::string& folder : xdgDataDirs())
        add(folder);
    data.searched = candidates;
    for (const std::string& candidate : candidates) {
        if (holds(candidate)) {
            data.root = candidate;
            data.found = true;
            return data;
        }
    }
    // candidates is never empty here: xdgDataDirs always returns at least one absolute folder, and
    // add() keeps every non-empty one.
    data.root = candidates.front();
    return data;
#endif
}

std::string osApplicationDataRoot(const std::string& productFolder,
                                  const std::vector<std::string>& factoryExtensions) {
    return osFindApplicationData(productFolder, factoryExtensions, osLibraryPath()).root;
}
