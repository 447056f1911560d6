// The modal dialog that asks the user for a file to open or a name to save under.
//
// The window-system layer (or a test) registers the one handler; with none registered every
// dialog is cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct OsFileType {
    std::string description;
    std::string extension; // without its dot: "ptn"
};

struct OsFileDialogRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    std::string title;
    std::string initialFolder;
    std::string defaultName;       // the name a save dialog proposes
    std::vector<OsFileType> types; // the first one is the default
    bool allFilesType = false;     // also offer a type that shows every file (open dialogs)
};

// Fills *chosen with the chosen paths (UTF-8) and returns true when the user confirmed; false
// when the user cancelled.
using OsFileDialog = std::function<bool(const OsFileDialogRequest&, std::vector<std::string>* chosen)>;

// Registers the handler (an empty one removes it) and returns the one registered before.
OsFileDialog osSetFileDialog(OsFileDialog dialog);
bool osHasFileDialog();

// Runs the dialog; false when it was cancelled or no handler is registered (chosen untouched).
bool osRunFileDialog(const OsFileDialogRequest& request, std::vector<std::string>* chosen);
