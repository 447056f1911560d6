// The system clipboard: a list of items, each offering its data in one or more types.
//
// The clipboard lives in the process. A window-system layer may register a reader of the real one:
// reads ask it first and fall back on the process's store only when no other program holds the
// system's clipboard (nobody does, or the process itself does); writes fill the store and tell the
// registered publisher, which makes the process the owner of the system's clipboard. Safe to use
// from any thread.
#pragma once

#include <functional>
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

// A reader of the system's clipboard, with the contract of osClipboardRead; false when no other
// program holds it (the store is the newest then). What another program holds is the whole answer:
// no items when it has nothing the reader takes, never the process's older copy.
using OsClipboardReader = std::function<bool(std::vector<OsClipboardItem>* items)>;

// Registers the reader (an empty one brings back the process's store) and returns the one
// registered before.
OsClipboardReader osSetClipboardReader(OsClipboardReader reader);
// Whether a reader is registered.
bool osHasClipboardReader();

// Told of every write, after the store took it, on the writing thread, with what was written.
using OsClipboardPublisher = std::function<void(const std::vector<OsClipboardItem>& items)>;

// Registers the publisher (an empty one: writes stay in the process) and returns the one
// registered before.
OsClipboardPublisher osSetClipboardPublisher(OsClipboardPublisher publisher);
bool osHasClipboardPublisher();

// Replaces the clipboard's contents; an empty list clears it.
void osClipboardWrite(std::vector<OsClipboardItem> items);

// Empties the process's store without telling the publisher: another program copied since, so what
// the process copied last is no longer the clipboard's contents.
void osClipboardForget();

// The UTF-8 plain text of the first item that offers it with data; false when none does.
bool osClipboardText(const std::vector<OsClipboardItem>& items, std::string* text);
