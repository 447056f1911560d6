// The instrument editor's construction, its side of the engine's link, the window's open and close
// as far as the editor itself goes, and the operations the pages fill in.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcControl.h"
#include "instrument/Ondrix.h"
#include "instrument/state/editorEvents.h"

#include <cstring>

namespace {

// The palette: the nine patch colours, then the browser's two row colours.
constexpr VSTGUI::CColor kPalette[Ondrix_Editor::numPaletteColours] = {
    {0x77, 0x88, 0xAA, 0xFF}, // Gray
    {0x0A, 0x16, 0x47, 0xFF}, // Black
    {0x00, 0x33, 0xEE, 0xFF}, // Blue
    {0x05, 0x77, 0x05, 0xFF}, // Green
    {0xEE, 0x11, 0x00, 0xFF}, // Red
    {0xCC, 0x60, 0x10, 0xFF}, // Orange
    {0x61, 0x11, 0xCB, 0xFF}, // Purple
    {0x11, 0x77, 0xBB, 0xFF}, // Cyan
    {0x70, 0x70, 0x10, 0xFF}, // Olive
    {0x77, 0x88, 0xAA, 0xFF}, // first row colour
    {0x99, 0x99, 0xBB, 0xFF}, // second row colour
};

// Where the pitch-bend wheel rests.
constexpr float kBendCentre = 0.5f;

} // namespace

Ondrix_Editor::Ondrix_Editor(Ondrix* instrument)
    : kavoVSTEditor(kWidth, kHeight, instrument, kParamCount), engine(instrument) {
    vgcCustomInit();
    // The host's first open request makes the editor under the instance lock and kavoVSTSyncCS;
    // reading the configuration takes syncConfig inside them, the order the first instance's
    // start-up and the open hook's patch load keep as well.
    if (engine) engine->getConfigValue(&configCopy);
    for (float(&wheels)[2] : wheelValues)
        wheels[0] = kBendCentre;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = kPalette[i];
    // The skins lie in the application's data folder, whatever the host's working folder is.
    if (engine) skinsRoot = engine->getPathApp() + "skins/";
}

Ondrix_Editor::~Ondrix_Editor() {
    // This class's close, not the base's, must see the window go; the views go with the frame,
    // and only then the controls' shared fonts.
    Ondrix_Editor::close();
    vgcCustomClose();
}

tEditorLink* makeOndrixEditor(Ondrix& instrument) {
    return new Ondrix_Editor(&instrument);
}

// ---- The engine's link ---------------------------------------------------------------------------

void Ondrix_Editor::resetParamChanges() {
    kavoVSTEditorBase::resetParamChanges();
}

void Ondrix_Editor::updateGlobalParams() {
    addParamChange(evBPM, nullptr);
    addParamChange(evBPMSync, nullptr);
    addParamChange(evChanName, nullptr);
}

void Ondrix_Editor::addParamChange(int index, float value) {
    kavoVSTEditorBase::addParamChange(index, value);
}

void Ondrix_Editor::suspend() {
    kavoVSTEditor::suspend();
}

void Ondrix_Editor::resume() {
    kavoVSTEditor::resume();
}

// ---- The configuration ---------------------------------------------------------------------------

void Ondrix_Editor::changeConfigValue(const std::function<void(tConfig&)>& edit) {
    if (!engine) return;
    engine->changeConfigValue(edit);
    engine->getConfigValue(&configCopy);
}

kavoStr Ondrix_Editor::configSkinName() const {
    // A name that fills the field without its terminating zero ends there.
    char name[sizeof configCopy.skinName + 1] = {};
    std::memcpy(name, configCopy.skinName, strnlen(configCopy.skinName, sizeof configCopy.skinName));
    return kavoStr(name);
}

// ---- Open and close ------------------------------------------------------------------------------

void Ondrix_Editor::requestRebuild() {
    kavoSyncScope hold(lock);
    rebuildRequested = true;
}

bool Ondrix_Editor::doOpen(void*) {
    if (!frame || windowIsOpen) return false;
    windowIsOpen = true;
    if (engine) engine->getConfigValue(&configCopy);
    setSkin(configSkinName(), scalePercent);
    requestRebuild();
    return true;
}

void Ondrix_Editor::doClose() {
    kavoVSTEditor::doClose();
    windowIsOpen = false;
}

// ---- What the pages show -------------------------------------------------------------------------
// Without pages there is nothing to show: each of these leaves the window as it is.

void Ondrix_Editor::playKeyboard(int, int, float, bool) {}

void Ondrix_Editor::resetKeyboards(int) {}

void Ondrix_Editor::playDrumSlot(int, int, bool) {}

void Ondrix_Editor::resetDrumSlotLED(int) {}
