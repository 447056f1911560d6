/*
 * Gives each test its own temporary folder and fences the environment around it. The constructor
 * makes a unique folder with mkdtemp, creates "home" and "tmp" in it, then saves each listed
 * variable and points it inside the folder. The destructor restores the saved variables, gives
 * owner permissions back to every directory, and removes the tree using error codes, so teardown
 * never throws.
 */
#include "tests/support/tempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// TMPDIR is used only when it is set, non-empty and a directory. The error_code overload keeps a
// bad value from throwing.
std::string systemTemporaryFolder() {
    const char* const tmp = std::getenv("TMPDIR");
    std::error_code error;
    if (tmp && *tmp && fs::is_directory(tmp, error)) return tmp;
    return "/tmp";
}

} // namespace

tTempFolder::tTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable, which data()
    // allows.
    std::string pattern = systemTemporaryFolder() + "/ondrix-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root = pattern;
    fs::create_directories(root + "/home");
    fs::create_directories(root + "/tmp");

    const std::pair<const char*, const char*> roots[] = {
        {"KAVO_APP_DATA_ROOT", "/app"},
        {"KAVO_USER_DATA_ROOT", "/user"},
        {"XDG_DATA_HOME", "/xdg/data"},
        {"XDG_DATA_DIRS", "/xdg/data-dirs"},
        {"XDG_CONFIG_HOME", "/xdg/config"},
        {"XDG_CONFIG_DIRS", "/xdg/config-dirs"},
        {"XDG_CACHE_HOME", "/xdg/cache"},
        {"HOME", "/home"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& [name, sub] : roots) {
        const char* const old = std::getenv(name);
        // An unset variable is saved as nullopt, so the destructor unsets it instead of setting it
        // to an empty string.
        savedEnvironment.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, (root + sub).c_str(), 1);
    }
}

tTempFolder::~tTempFolder() {
    for (const auto& [name, old] : savedEnvironment) {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::error_code error;
    // A folder a test made unwritable or unreadable could not be emptied otherwise.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    // Advancing with increment(error) makes an unreadable entry end the walk instead of throwing.
    // Symlinked directories are skipped so that permissions outside the folder are never changed.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root, error);
}

std::string tTempFolder::file(std::string_view name) const {
    std::string path = root;
    path += '/';
    path += name;
    return path;
}
