// The instrument editor's construction (its first steps; ondrixEditorLifecycle.cpp builds the rest),
// its side of the engine's link, and the operations the pages fill in.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcControl.h"
#include "instrument/Ondrix.h"
#include "instrument/state/editorEvents.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The palette: the nine patch colours, then the browser's two row colours. Every patch colour is a
// dark tone of its hue that reads at 4.5 : 1 on both light rows, as a name on a row and as a
// selected row's background under the row's colour; a skin's colour file may set the nine. "Gray",
// which also writes every unselected row's number, and "Green", the user banks' colour, are darker
// than their pairs alone need: thin strokes at 100 % never reach their full colour, and drawn they
// must still read at 4.5 : 1.
constexpr VSTGUI::CColor kPalette[Ondrix_Editor::numPaletteColours] = {
    {0x3E, 0x46, 0x52, 0xFF}, // Gray
    {0x0A, 0x16, 0x47, 0xFF}, // Black
    {0x00, 0x33, 0xEE, 0xFF}, // Blue
    {0x04, 0x58, 0x04, 0xFF}, // Green
    {0xB8, 0x0D, 0x00, 0xFF}, // Red
    {0x9A, 0x42, 0x00, 0xFF}, // Orange
    {0x61, 0x11, 0xCB, 0xFF}, // Purple
    {0x08, 0x60, 0x8E, 0xFF}, // Cyan
    {0x5C, 0x5C, 0x00, 0xFF}, // Olive
    {0xE6, 0xEB, 0xF0, 0xFF}, // first row colour
    {0xD6, 0xDE, 0xE6, 0xFF}, // second row colour
};

// Where the pitch-bend wheel rests.
constexpr float kBendCentre = 0.5f;

// The payload of a key or pad event: channel, on flag, action.
void* packedBytes(int b0, int b1, int b2) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(b0 | b1 << 8 | b2 << 16));
}
// The action that releases every key or pad of the channel.
constexpr int actionReset = 1;

} // namespace

Ondrix_Editor::Ondrix_Editor(Ondrix* instrument)
    : kavoVSTEditor(kWidth, kHeight, instrument, kParamCount), engine(instrument) {
    vgcCustomInit();
    // The host's first open request makes the editor under the instance lock and kavoVSTSyncCS;
    // reading the configuration takes syncConfig inside them, the order the first instance's
    // start-up and the open hook's patch load keep as well.
    copyConfig();
    for (float(&wheels)[2] : wheelValues)
        wheels[0] = kBendCentre;
    // No channel's sequencer has reported a play position yet.
    std::fill(std::begin(seqPlayStep), std::end(seqPlayStep), -1);
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = kPalette[i];
    // The skin and the controls wait for the first open of the window (doOpen).
}

tEditorLink* makeOndrixEditor(Ondrix& instrument) {
    return new Ondrix_Editor(&instrument);
}

// ---- The engine's link ---------------------------------------------------------------------------

void Ondrix_Editor::resetParamChanges() {
    kavoVSTEditorBase::resetParamChanges();
    // The entries dropped may hold the releases of keys and pads (the engine drops the queue at a
    // program change, right after it silenced every channel): without them the keys and pads
    // would stay shown as held, and a pad's hold would never end. Every channel's keys and pads
    // are released at the next idle instead.
    for (int ch = 0; ch < prm::numChans; ++ch) {
        addParamChange(evKeysReset, packedBytes(ch, 0, actionReset));
        addParamChange(evDrumPad, packedBytes(ch, 0, actionReset));
    }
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

// ---- What the pages show -------------------------------------------------------------------------
// Without pages there is nothing to show: each of these leaves the window as it is.
