#pragma once

// A fresh folder for one test, removed with everything in it when the object goes (permissions
// that a test took away are given back first). While it lives, every folder root the system may
// read from the environment points inside it - the data-root overrides, the XDG folders, HOME and
// TMPDIR - so nothing a test runs can reach the real user or application folders; the old values
// come back afterwards. One object at a time.
//
// Inside the folder: "app", "user", "xdg/data", "xdg/data-dirs" (the machine-wide data),
// "xdg/config", "xdg/config-dirs" (the machine-wide configuration), "xdg/cache" are where those
// roots point and are not created; "home" and "tmp"
// are created. Tests put their own files beside them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class tTempFolder {
public:
    tTempFolder();
    ~tTempFolder();
    tTempFolder(const tTempFolder&) = delete;
    tTempFolder& operator=(const tTempFolder&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return root; }
    // path() + "/" + name.
    std::string file(std::string_view name) const;

private:
    std::string root;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
};
