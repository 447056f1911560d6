// Pop-up menus on X11: the menu presenter of the platform layer (platform/os/osMenu.h) that the
// first X11 frame registers; the kit's option menus and the framework's menus both come here.
//
// The menu is a stack of override-redirect windows (one per open submenu), drawn with the kit's
// draw context in its pinned font at the owner frame's zoom. It grabs the pointer and the keyboard
// and runs a loop of its own on the user-interface thread until the user chooses or cancels; the
// open editor windows are redrawn meanwhile and take no input. Items are chosen with a click or
// with the keys Up, Down, Left, Right and Return; Escape or a click outside cancels. A submenu
// opens when its item is pointed at or chosen with Right or Return. Columns start at the items'
// column breaks and wherever a column would reach below the monitor. A menu of an editor's frame
// also ends, with nothing chosen, when the frame's window or the host's window is unmapped or
// destroyed and when the frame closes: the host's thread never stays in the menu's loop past the
// editor's end.
#pragma once

#include "platform/os/osMenu.h"

#include <optional>

namespace VSTGUI {

// Shows the request and waits; the chosen item's path, or nothing when the user cancelled, no
// display could be reached or the pointer could not be grabbed. The owner view's connection is
// used when it is an open X11 frame (so the press that opened the menu can hand its grab over),
// else a connection of its own.
std::optional<OsMenuPath> x11ShowMenu(const OsMenuRequest& request);

} // namespace VSTGUI
