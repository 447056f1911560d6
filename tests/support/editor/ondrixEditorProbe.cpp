#include "tests/support/editor/ondrixEditorProbe.h"

#include "framework/platform/kavoCocoa.h"

#include <atomic>

namespace {

std::atomic<int> probesDeleted{0};

} // namespace

tOndrixEditorProbe::tOndrixEditorProbe(Ondrix* instrument) : Ondrix_Editor(instrument) {}

tOndrixEditorProbe::~tOndrixEditorProbe() {
    // This class's close must see the last close, while its records still stand.
    tOndrixEditorProbe::close();
    ++probesDeleted;
}

int tOndrixEditorProbe::deletions() {
    return probesDeleted;
}

void tOndrixEditorProbe::registerTestControl(VSTGUI::CControl* control) {
    if (firstTestControl < 0) firstTestControl = controls.len();
    controls.addItem(kavoVGControl(control));
    // Indexed again, so that the drivers find the control by its tag.
    onCreated();
}

VSTGUI::CControl* tOndrixEditorProbe::controlOf(int tag) {
    const int found = findControl(tag);
    return found < 0 ? nullptr : sortedControls.getItem(found)->getControl();
}

void tOndrixEditorProbe::clearRecord() {
    displays.clear();
    skins.clear();
    ctgPthUpdates.clear();
    programNames.clear();
    keyPlays.clear();
    keyResets.clear();
    padPlays.clear();
    padResets.clear();
    changes.clear();
    keys.clear();
    idleAfter.clear();
    pageCalls.clear();
}

void tOndrixEditorProbe::setParam(int id, int group, int chan, int local, float value) {
    displays.push_back({id, group, chan, local, value});
    Ondrix_Editor::setParam(id, group, chan, local, value);
}

void tOndrixEditorProbe::setSkin(const kavoStr& name, int percent) {
    skins.push_back({name.c(), percent});
    Ondrix_Editor::setSkin(name, percent);
}

void tOndrixEditorProbe::updateCtgPth(int chan) {
    ctgPthUpdates.push_back(chan);
    Ondrix_Editor::updateCtgPth(chan);
}

void tOndrixEditorProbe::setProgramName(const char* name, const char* categoryName) {
    programNames.push_back({name, categoryName ? std::optional<std::string>(categoryName) : std::nullopt});
    Ondrix_Editor::setProgramName(name, categoryName);
}

void tOndrixEditorProbe::playKeyboard(int chan, int note, float v, bool fromUser) {
    keyPlays.push_back({chan, note, v, fromUser});
    Ondrix_Editor::playKeyboard(chan, note, v, fromUser);
}

void tOndrixEditorProbe::resetKeyboards(int chan) {
    keyResets.push_back(chan);
    Ondrix_Editor::resetKeyboards(chan);
}

void tOndrixEditorProbe::playDrumSlot(int chan, int slot, bool on) {
    padPlays.push_back({chan, slot, on});
    Ondrix_Editor::playDrumSlot(chan, slot, on);
}

void tOndrixEditorProbe::resetDrumSlotLED(int chan) {
    padResets.push_back(chan);
    Ondrix_Editor::resetDrumSlotLED(chan);
}

void tOndrixEditorProbe::doClose() {
    // The test's controls go with the frame that close gives up.
    ctl = {};
    browser = {};
    if (placedCategoryList) panels[panelCategories] = nullptr;
    placedCategoryList = false;
    if (firstTestControl >= 0) {
        controls.alloc(firstTestControl);
        onCreated();
        firstTestControl = -1;
    }
    Ondrix_Editor::doClose();
}

void tOndrixEditorProbe::doIdleAfter(float elapsed) {
    idleAfter.push_back(elapsed);
    Ondrix_Editor::doIdleAfter(elapsed);
}

bool tOndrixEditorProbe::doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command,
                                     bool control) {
    keys.push_back({true, key, shift, alternate, command, control, kavoCocoaGetKeyModifiers()});
    return Ondrix_Editor::doOnKeyDown(key, shift, alternate, command, control);
}

bool tOndrixEditorProbe::doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) {
    keys.push_back({false, key, shift, alternate, command, control, kavoCocoaGetKeyModifiers()});
    return Ondrix_Editor::doOnKeyUp(key, shift, alternate, command, control);
}

void tOndrixEditorProbe::doValueChanged(VSTGUI::CControl* control, int* tag, float* value) {
    changes.push_back({*tag, *value});
    Ondrix_Editor::doValueChanged(control, tag, value);
}

void tOndrixEditorProbe::openMixer() {
    record("openMixer");
    Ondrix_Editor::openMixer();
}

void tOndrixEditorProbe::openPreset() {
    record("openPreset");
    Ondrix_Editor::openPreset();
}

void tOndrixEditorProbe::openSeq() {
    record("openSeq");
    Ondrix_Editor::openSeq();
}

void tOndrixEditorProbe::openEdit(bool update) {
    record("openEdit", update);
    Ondrix_Editor::openEdit(update);
}

void tOndrixEditorProbe::openSetup() {
    record("openSetup");
    Ondrix_Editor::openSetup();
}

void tOndrixEditorProbe::closePanel(int n) {
    record("closePanel", n);
    Ondrix_Editor::closePanel(n);
}

void tOndrixEditorProbe::updateChanColor(int chan) {
    record("updateChanColor", chan);
    Ondrix_Editor::updateChanColor(chan);
}

void tOndrixEditorProbe::updateSeqStep(int lane, int step, bool note, bool volume) {
    record("updateSeqStep", lane, step, note, volume);
    Ondrix_Editor::updateSeqStep(lane, step, note, volume);
}

void tOndrixEditorProbe::updateSeqLaneFontColor(int lane) {
    record("updateSeqLaneFontColor", lane);
    Ondrix_Editor::updateSeqLaneFontColor(lane);
}

void tOndrixEditorProbe::updateSeqStepBackColor(int lane, int step) {
    record("updateSeqStepBackColor", lane, step);
    Ondrix_Editor::updateSeqStepBackColor(lane, step);
}

void tOndrixEditorProbe::setSeqCurStep(int chan, int step) {
    record("setSeqCurStep", chan, step);
    Ondrix_Editor::setSeqCurStep(chan, step);
}

void tOndrixEditorProbe::updateSetup() {
    record("updateSetup");
    Ondrix_Editor::updateSetup();
}

void tOndrixEditorProbe::updateAutomationMap(bool withMIDI) {
    record("updateAutomationMap", withMIDI);
    Ondrix_Editor::updateAutomationMap(withMIDI);
}

void tOndrixEditorProbe::updateDrumSlotLED(int slot) {
    record("updateDrumSlotLED", slot);
    Ondrix_Editor::updateDrumSlotLED(slot);
}

void tOndrixEditorProbe::resetDrumSlots() {
    record("resetDrumSlots");
    Ondrix_Editor::resetDrumSlots();
}

void tOndrixEditorProbe::setChanName(int chan, const char* name) {
    record("setChanName", chan, std::string("\"") + (name ? name : "") + "\"");
    Ondrix_Editor::setChanName(chan, name);
}

void tOndrixEditorProbe::setCurChan(int chan) {
    record("setCurChan", chan);
    Ondrix_Editor::setCurChan(chan);
}

void tOndrixEditorProbe::setCurDrumSlot(int slot, bool play, float v) {
    record("setCurDrumSlot", slot, play, v);
    Ondrix_Editor::setCurDrumSlot(slot, play, v);
}
