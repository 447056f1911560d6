// The system clipboard: a list of items, each offering its data in one or more types.
//
// Here the clipboard lives in the process; a window-system layer may put the real one behind the
// same calls. Safe to use from any thread.
#pragma once

#include <string>
#include <vector>

// The type of UTF-8 plain text, as the platform's pasteboard names it.
inline constexpr const char* kOsClipboardTypeUtf8Text = "public.utf8-plain-text";

struct OsClipboardFlavor {
    std::string type;
    std::string data; // raw bytes
};

struct OsClipboardItem {
    std::vector<OsClipboardFlavor> flavors;
};

// Opens the clipboard, brings it up to date and copies its items, in order, into *items.
// False when the clipboard cannot be opened (items then untouched).
bool osClipboardRead(std::vector<OsClipboardItem>* items);

// Replaces the clipboard's contents; an empty list clears it.
void osClipboardWrite(std::vector<OsClipboardItem> items);
