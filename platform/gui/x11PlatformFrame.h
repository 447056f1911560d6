// The kit on X11: a frame's window as a child of the host's window, on a connection of its own.
//
// The host passes its window's X11 id as the parent. Events are taken at the editor's idle (no
// thread of the kit's own), and drawing copies the frame's back buffer to the window. The first
// frame that opens also puts X11 behind the platform layer's seams: the screens (registered at
// every open), the modifier keys, and, each unless a test registered its own, the clipboard
// reader and publisher (a copy makes the frame the user copied in the owner of CLIPBOARD, which it
// serves while it is open), the menu presenter (x11Menu.h) and the programs behind the file
// dialog, alerts and the launcher (childRunner.h). Before that, the seams keep answering as they
// do without a window system. Each idle also reaps the programs the launcher started.
#pragma once

#include "platform/gui/IPlatformFrame.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osScreens.h"

#include <vector>

typedef struct _XDisplay Display;

namespace VSTGUI {

// The factory: null without a display (DISPLAY unset or unreachable) or when the parent is no
// window, with nothing left behind.
IPlatformFrame* createX11PlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                       const CRect& devicePixels);

// The screens of the display, each with its current mode only: every active output of the
// resize-and-rotate extension, the primary one first; without it one screen of the display's size.
std::vector<OsScreen> x11Screens(Display* display);

// Reads the CLIPBOARD selection as UTF-8 text on a connection of its own: waits at most 500 ms for
// each answer of the owner and takes at most 1 MiB, in one piece or incrementally. Without an owner,
// or while one of our frames owns it, it gives false: the process's store is newer. Another
// program's selection gives true, with its text or, when it has none for us, with no items.
bool x11ReadClipboard(std::vector<OsClipboardItem>* items);

} // namespace VSTGUI
