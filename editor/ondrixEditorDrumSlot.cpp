// The drum-slot menu of a drum pad: the slot's 17 values copied to the process-wide clipboard,
// pasted from it or swapped with it, and loaded from or saved to a drum-slot file (".pds",
// editor/files/drumSlotFile.h). Every change goes through the engine's setParam, so that it is
// applied to the sound and passes the value gate; the engine re-sends the slot to the controls
// after every chosen item.
#include "editor/Ondrix_Editor.h"

#include "editor/files/drumSlotFile.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"
#include "platform/gui/CFrame.h"

namespace {

constexpr const char* drumSlotLoadKey = "Path - Drum Slot Load";
constexpr const char* drumSlotSaveKey = "Path - Drum Slot Save";

bool validSlot(int slot) {
    return slot >= 0 && slot < prm::numDrumSlots;
}

} // namespace

Ondrix_Editor::tDrumSlotClip Ondrix_Editor::drumSlotClip{};

int Ondrix_Editor::drumSlotIndex(int slot, int k) const {
    return prm::chanIndex(curChan, prm::drumSlotLocal(slot, prm::drumWave + k));
}

void Ondrix_Editor::drumSlotMenu(VSTGUI::CControl* pad, int slot) {
    if (!windowIsOpen || !frame || !validSlot(slot)) return;
    kavoMenu menu(window, 6, 0);
    // Nothing to paste or swap with before the first copy of the process.
    const unsigned needsClip = drumSlotClip.valid ? 0 : kavoMenuDisabled;
    menu.append(0, drumSlotMenuCopy, kavoStr("&Copy Drum Slot"));
    menu.append(needsClip, drumSlotMenuPaste, kavoStr("&Paste Drum Slot"));
    menu.append(needsClip, drumSlotMenuSwap, kavoStr("S&wap Drum Slot"));
    menu.appendSeparator();
    menu.append(0, drumSlotMenuLoad, kavoStr("&Load Drum Slot"));
    menu.append(0, drumSlotMenuSave, kavoStr("&Save Drum Slot"));

    int x = 0, y = 0;
    menuPoint(pad, false, true, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id == 0) return;
    if (id == drumSlotMenuCopy) {
        drumSlotCopy(slot);
    } else if (id == drumSlotMenuPaste) {
        drumSlotPaste(slot);
    } else if (id == drumSlotMenuSwap) {
        drumSlotSwap(slot);
    } else if (id == drumSlotMenuLoad || id == drumSlotMenuSave) {
        const bool save = id == drumSlotMenuSave;
        const char* const keys[] = {save ? drumSlotSaveKey : drumSlotLoadKey, nullptr};
        kavoStr path;
        if (chooseFile(tFileKind::drumSlot, save, keys, kavoStr(), ".pds", "Drum Slot", "Ondrix", &path)) {
            const int result = save ? drumSlotSave(slot, path) : drumSlotLoad(slot, path);
            if (result != fileOK) showFileError(path, result);
        }
    }
    // Also after a cancelled dialog: the controls show what the slot holds.
    engine->updateChanDrumSlotParams(slot, false);
    if (frame) frame->invalid();
}

void Ondrix_Editor::drumSlotCopy(int slot) {
    if (!validSlot(slot)) return;
    for (int k = 0; k < prm::drumSlotSize; ++k)
        drumSlotClip.values[k] = engine->getParam(drumSlotIndex(slot, k));
    drumSlotClip.valid = 1;
}

void Ondrix_Editor::drumSlotPaste(int slot) {
    if (!drumSlotClip.valid || !validSlot(slot)) return;
    for (int k = 0; k < prm::drumSlotSize; ++k)
        engine->setParam(drumSlotIndex(slot, k), drumSlotClip.values[k]);
}

void Ondrix_Editor::drumSlotSwap(int slot) {
    if (!drumSlotClip.valid || !validSlot(slot)) return;
    for (int k = 0; k < prm::drumSlotSize; ++k) {
        const int index = drumSlotIndex(slot, k);
        const float own = engine->getParam(index);
        engine->setParam(index, drumSlotClip.values[k]);
        drumSlotClip.values[k] = own;
    }
}

int Ondrix_Editor::drumSlotLoad(int slot, const kavoStr& path) {
    if (!validSlot(slot)) return fileUnknownError;
    tDrumSlotValues values{};
    if (const int result = readDrumSlot(path, &values)) return result;
    // The file's values are raw: the value gate gives a value that is not finite its default and
    // limits the others, so that no slot routes to an output pair the drum renderer lacks.
    for (int k = 0; k < prm::drumSlotSize; ++k)
        engine->setParam(drumSlotIndex(slot, k), values[k]);
    return fileOK;
}

int Ondrix_Editor::drumSlotSave(int slot, const kavoStr& path) {
    if (!validSlot(slot)) return fileUnknownError;
    tDrumSlotValues values{};
    for (int k = 0; k < prm::drumSlotSize; ++k)
        values[k] = engine->getParam(drumSlotIndex(slot, k));
    return writeDrumSlot(path, values);
}
