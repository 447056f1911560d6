// The operations the control dispatch calls in the pages. Until a page is built, its operations
// change nothing and answer as a cancelled menu would, so that a click on such a control is
// harmless; each page replaces its own.
#include "editor/Ondrix_Editor.h"

#include <algorithm>

void Ondrix_Editor::automationMenu(int, int, int) {}

float Ondrix_Editor::getPlayKeyboardVol(int, VSTGUI::CView*, float v) {
    // The height of the click within the key; a release stays 0.
    return v > 0.0f ? std::min(v, 1.0f) : v;
}
