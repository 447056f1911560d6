// The screens attached to the machine and the display behind each.
//
// The window-system layer fills the registry; until then it holds one 1,920 x 1,080 screen whose
// only display mode is the current one. Used on the user-interface thread only; replacing the
// screens invalidates every pointer handed out before.
#pragma once

#include "platform/os/osView.h"

#include <vector>

// One mode of a display, in pixels, with the platform's usability flags.
struct OsDisplayMode {
    int width = 0;
    int height = 0;
    bool valid = false; // the display can show it
    bool safe = false;  // the display can show it without risk
};

struct OsScreen {
    OsRect frame;               // in screen coordinates
    unsigned displayNumber = 0; // 0 names no display
    int pixelWidth = 0;         // of the current mode
    int pixelHeight = 0;
    std::vector<OsDisplayMode> modes; // every mode, low-resolution duplicates included
};

int osScreenCount();
// The screen at index (0 is the main screen); null out of range.
OsScreen* osScreenAt(int index);
// Replaces every screen; an empty list means no screen at all.
void osSetScreens(std::vector<OsScreen> screens);
// Back to the single default screen.
void osResetScreens();
// Replaces every screen by one of that size in pixels on display 1, its one mode the current one:
// for programs that open windows offscreen at scales the default screen is too small for.
void osSetSingleScreen(int pixelWidth, int pixelHeight);
