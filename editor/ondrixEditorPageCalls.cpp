// The operations the control dispatch calls in the pages. Until a page is built, its operations
// change nothing and answer as a cancelled menu would, so that a click on such a control is
// harmless; each page replaces its own.
#include "editor/Ondrix_Editor.h"

#include <algorithm>

float Ondrix_Editor::getPlayKeyboardVol(int, VSTGUI::CView*, float v) {
    // The height of the click within the key; a release stays 0.
    return v > 0.0f ? std::min(v, 1.0f) : v;
}

void Ondrix_Editor::globalVoiceMenu(VSTGUI::CControl*, int) {}

void Ondrix_Editor::voiceMenu(VSTGUI::CControl*, int, int) {}

void Ondrix_Editor::transposeMenu(VSTGUI::CControl*, int) {}

void Ondrix_Editor::semitoneMenu(VSTGUI::CControl*, int) {}

void Ondrix_Editor::keyRangeMenu(VSTGUI::CControl*, int) {}

void Ondrix_Editor::velRangeMenu(VSTGUI::CControl*, int) {}

void Ondrix_Editor::setOscWavetable(int) {}

void Ondrix_Editor::navigateWavetable(int, int) {}

void Ondrix_Editor::setOscSemitone(int, int) {}

void Ondrix_Editor::uiScaleMenu(VSTGUI::CPoint*) {}

void Ondrix_Editor::showManual() {}

void Ondrix_Editor::setupValueChanged(int, float) {}

void Ondrix_Editor::seqLoad() {}

void Ondrix_Editor::seqSave() {}

void Ondrix_Editor::seqLaneLoad(int) {}

void Ondrix_Editor::seqLaneSave(int) {}

void Ondrix_Editor::drumSlotMenu(VSTGUI::CControl*, int) {}
