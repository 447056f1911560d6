// The interface scales the editor offers, and what a scale that fits the monitor leaves free.
#pragma once

// In percent, as the Size menu lists them: a scale fitted to the monitor is one of them too.
inline constexpr int kUIScales[] = {100, 125, 150, 175, 200, 225, 250, 275, 300};
// The monitor's height kept free of the editor: a host's frame and title bar around its window.
inline constexpr int kHostFrameRoom = 64;
