// The framework's glue to the desktop platform: standard folders, screens and display numbers,
// view rectangles, keyboard modifiers and the system log.
//
// A view handle (void* view, void* window) is an OsView* of the platform layer; a screen handle
// is an OsScreen*. Everything but the folder functions runs on the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "framework/core/kavoStr.h"

// A rectangle in whole pixels; width = right - left, height = bottom - top.
struct kavoCocoaRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct kavoCocoaPoint {
    int x = 0;
    int y = 0;
};

// Keyboard modifier bits of kavoCocoaGetKeyModifiers.
inline constexpr unsigned kavoKeyModShift = 0x10;
inline constexpr unsigned kavoKeyModCommand = 0x20;
inline constexpr unsigned kavoKeyModOption = 0x40;
inline constexpr unsigned kavoKeyModControl = 0x80;
inline constexpr unsigned kavoKeyModCapsLock = 0x10000; // the lock is on

// Standard folder numbers of kavoCocoaGetPath.
inline constexpr int kavoCocoaFolderCaches = 13;
inline constexpr int kavoCocoaFolderAppSupport = 14;

// The current user's standard folder of that number, created when missing, without a trailing
// "/". False when the platform gives none; out is then untouched. The third argument is not used.
bool kavoCocoaGetPath(kavoStr* out, int folder, int unused = 0);
bool kavoCocoaGetPathUserAppSupport(kavoStr* out);
bool kavoCocoaGetPathUserCache(kavoStr* out);
// The user's temporary folder; false when there is none (out untouched).
bool kavoCocoaGetPathTemp(kavoStr* out);
// The user's home folder; false when it cannot be found (out untouched).
bool kavoCocoaGetPathHome(kavoStr* out);
// The root of the machine's application data under which the product's folder (relative, such as
// "Maker/Product") is looked for: the override variable, else the first of the installation's
// prefix and the machine's data folders whose product folder holds a file with one of the factory
// extensions (any file, none given), else the first of them (platform/os/osFolders.h). Without a
// trailing "/"; never created. searched: every root looked at; found: the root holds the data.
kavoStr kavoCocoaGetPathAppData(const kavoStr& productFolder,
                                const std::vector<std::string>& factoryExtensions = {},
                                std::vector<std::string>* searched = nullptr, bool* found = nullptr);

// The screen whose frame overlaps the window's frame the most (a null window has a zero frame);
// null when no screen overlaps it.
void* kavoCocoaGetNSScreenOfWindow(void* window);
// The display number of the screen, or of the window's screen when screen is null; 0 for none.
unsigned kavoCocoaGetDisplayID(void* screen, void* window);

// The view's frame in whole pixels; all 0 for a null view.
void kavoCocoaGetSizeNSView(void* view, kavoCocoaRect* r);
// Sets the view's frame; the view's own resizing is switched off during the change.
void kavoCocoaSetSizeNSView(void* view, const kavoCocoaRect& r);
// Marks the rectangle of the view for redrawing.
void kavoCocoaInvalidNSViewRect(void* view, const kavoCocoaRect& r);

// The modifier keys held now, as the bits above.
unsigned kavoCocoaGetKeyModifiers();

// Writes the UTF-8 text as one line to the system log.
void kavoCocoaNSLog(const char* text);

// Reads the first clipboard item that offers UTF-8 plain text (empty text included) into out,
// when out is not null. False when the clipboard cannot be opened or holds no such item.
bool kavoClipboardGetStr(kavoStr* out);
