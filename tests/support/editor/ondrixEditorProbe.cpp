/*
 * Each override records its call, either in a typed list (displays, skins, keyPlays, changes, keys
 * and so on) or as a call text in pageCalls, and then usually runs the Ondrix_Editor version. The
 * page switches and closePanel can be left at the record by recordPageSwitchesOnly, and the
 * browser operations by recordBrowserOnly. chanMenu answers chanMenuAnswer unless chanMenuRuns is
 * set, and seqNoteMenu only answers seqNoteMenuAnswer. Controls a test adds are appended to the
 * registry after the construction's, from firstTestControl on. They are reindexed with onCreated
 * and cut off again in doClose. The destructor closes through this class and then counts the
 * deletion.
 */
#include "tests/support/editor/ondrixEditorProbe.h"

#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "framework/platform/kavoCocoa.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Shared by every probe in the process; being atomic, increments made from different threads are
// not lost.
std::atomic<int> probesDeleted{0};

} // namespace

tOndrixEditorProbe::tOndrixEditorProbe(Ondrix* instrument) : Ondrix_Editor(instrument) {}

tOndrixEditorProbe::~tOndrixEditorProbe() {
    // This class's close must see the last close, while its records still stand.
    tOndrixEditorProbe::close();
    // Counted only after close has returned, so a test that sees the count rise knows the close
    // ran first.
    ++probesDeleted;
}

int tOndrixEditorProbe::deletions() {
    return probesDeleted;
}

void tOndrixEditorProbe::registerTestControl(VSTGUI::CControl* control) {
    // Only the first registration sets the start, so with 40 entries from the construction, every
    // later test control lies at index 40 or above.
    if (firstTestControl < 0) firstTestControl = controls.len();
    controls.addItem(kavoVGControl(control));
    // Indexed again, so that the drivers find the control by its tag.
    onCreated();
}

VSTGUI::CControl* tOndrixEditorProbe::controlOf(int tag) {
    // A test's own control of the tag stands in front of the construction's: the latest one.
    if (firstTestControl >= 0)
        for (int i = controls.len() - 1; i >= firstTestControl; --i)
            if (VSTGUI::CControl* control = controls.getItem(i)->getControl();
                control && control->getTag() == tag)
                return control;
    // Only when no test control has the tag does the lookup fall back to the sorted registry; a
    // negative index from findControl means none.
    const int found = findControl(tag);
    return found < 0 ? nullptr : sortedControls.getItem(found)->getControl();
}

std::vector<VSTGUI::CControl*> tOndrixEditorProbe::registryControls() const {
    std::vector<VSTGUI::CControl*> all;
    for (int i = 0; i < controls.len(); ++i)
        all.push_back(controls.getItem(i)->getControl());
    return all;
}

std::vector<int> tOndrixEditorProbe::sortedTags() const {
    std::vector<int> tags;
    for (int i = 0; i < sortedControls.len(); ++i)
        tags.push_back(sortedControls.getItem(i)->getIndex());
    return tags;
}

namespace {

// Compared by content with strcmp, so the match does not depend on whether the label keeps this
// very pointer.
constexpr const char* staleOverlayText = "stale";

} // namespace

vgcTextLabel* tOndrixEditorProbe::keyboardOverlayLabel() {
    // Scans only the keyboard panel's range of the registry, and stops at the registry's end if
    // that range reaches past it.
    for (int i = panelControls[panelKeyboard][0]; i < panelControls[panelKeyboard][1] && i < controls.len();
         ++i) {
        VSTGUI::CControl* control = controls.getItem(i)->getControl();
        // Returns the first masterVolume control in the range that has an attached label; one
        // without a label is skipped.
        if (control && control->getTag() == prm::masterVolume)
            if (vgcTextLabel* label = vgcAttachedLabel(control)) return label;
    }
    return nullptr;
}

void tOndrixEditorProbe::markOverlayStale() {
    // Does nothing when there is no such label, and overlayRefreshed then reports false.
    if (vgcTextLabel* label = keyboardOverlayLabel()) label->setText(staleOverlayText, 0);
}

bool tOndrixEditorProbe::overlayRefreshed() {
    const vgcTextLabel* label = keyboardOverlayLabel();
    const char* text = label ? label->getText(0) : nullptr;
    // A missing label counts as not refreshed, while a null text counts as refreshed: only the
    // exact stale text means no refresh has written it since.
    return label && !(text && std::strcmp(text, staleOverlayText) == 0);
}

void tOndrixEditorProbe::clearRecord() {
    // Only the recorded lists are emptied; the flags, menu answers and test controls stay as the
    // test set them.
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
    resetThreads.clear();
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
    // A null category becomes nullopt rather than an empty string, so a test can tell "left as it
    // is" from an empty category.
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
    // resetGUI pushes to the same list, so resetThreads interleaves both callers in call order.
    resetThreads.push_back(std::this_thread::get_id());
    Ondrix_Editor::resetDrumSlotLED(chan);
}

void tOndrixEditorProbe::resetGUI() {
    record("resetGUI");
    resetThreads.push_back(std::this_thread::get_id());
    Ondrix_Editor::resetGUI();
}

void tOndrixEditorProbe::applyColors() {
    record("applyColors");
    Ondrix_Editor::applyColors();
}

float tOndrixEditorProbe::getPlayKeyboardVol(int key, VSTGUI::CView* view, float v) {
    // The view pointer is passed on but not recorded; the base's returned volume goes back
    // unchanged.
    record("getPlayKeyboardVol", key, v);
    return Ondrix_Editor::getPlayKeyboardVol(key, view, v);
}

void tOndrixEditorProbe::doClose() {
    // The test's controls go with the frame that close gives up; the construction's stay.
    if (firstTestControl >= 0) {
        // onCreated reindexes the registry after it is cut back, and the start returns to -1, so
        // the next addControl begins a fresh range.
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
    // The platform's modifiers are read at the moment of the call and kept next to the flags the
    // caller passed, so a test can compare the two.
    keys.push_back({true, key, shift, alternate, command, control, kavoCocoaGetKeyModifiers()});
    // The base's answer is returned as is, so the caller still learns whether the editor handled
    // the key.
    return Ondrix_Editor::doOnKeyDown(key, shift, alternate, command, control);
}

bool tOndrixEditorProbe::doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) {
    keys.push_back({false, key, shift, alternate, command, control, kavoCocoaGetKeyModifiers()});
    return Ondrix_Editor::doOnKeyUp(key, shift, alternate, command, control);
}

void tOndrixEditorProbe::doValueChanged(VSTGUI::CControl* control, int* tag, float* value) {
    // Both pointers are dereferenced, so they must be non-null; the values are recorded as they
    // arrive, before the base receives the pointers.
    changes.push_back({*tag, *value});
    Ondrix_Editor::doValueChanged(control, tag, value);
}

void tOndrixEditorProbe::openMixer() {
    record("openMixer");
    // When only recorded, no page is opened or closed, and a test marks what is shown with
    // setPanelOpen.
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::openMixer();
}

void tOndrixEditorProbe::openPreset() {
    record("openPreset");
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::openPreset();
}

void tOndrixEditorProbe::openSeq() {
    record("openSeq");
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::openSeq();
}

void tOndrixEditorProbe::openEdit(bool update) {
    record("openEdit", update);
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::openEdit(update);
}

void tOndrixEditorProbe::openSetup() {
    record("openSetup");
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::openSetup();
}

void tOndrixEditorProbe::closePanel(int n) {
    record("closePanel", n);
    if (!pageSwitchesRecordedOnly) Ondrix_Editor::closePanel(n);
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
    // A null name is recorded as an empty string; the base still receives the original pointer.
    record("setChanName", chan, name ? name : "");
    Ondrix_Editor::setChanName(chan, name);
}

// ---- The pages' operations that the control dispatch calls -------------------------------------

void tOndrixEditorProbe::automationMenu(int index, int x, int y) {
    // Same as record(), written out for the dispatch's operations.
    pageCalls.push_back(callText("automationMenu", index, x, y));
    Ondrix_Editor::automationMenu(index, x, y);
}

bool tOndrixEditorProbe::chanMenu(int chan) {
    pageCalls.push_back(callText("chanMenu", chan));
    // By default chanMenuRuns is false and the editor's menu never runs; the call answers
    // chanMenuAnswer, which starts as false.
    return chanMenuRuns ? Ondrix_Editor::chanMenu(chan) : chanMenuAnswer;
}

void tOndrixEditorProbe::setCurChan(int chan) {
    pageCalls.push_back(callText("setCurChan", chan));
    Ondrix_Editor::setCurChan(chan);
}

void tOndrixEditorProbe::setCurCtg(int ctg, int chan) {
    pageCalls.push_back(callText("setCurCtg", ctg, chan));
    // setCurCtg, setCurPth, navigatePatch, savePatch and patchColorMenu are the operations
    // recordBrowserOnly can leave out.
    if (!browserRecordedOnly) Ondrix_Editor::setCurCtg(ctg, chan);
}

void tOndrixEditorProbe::setCurPth(int pth, int chan, bool forceLoad, bool noLoad) {
    pageCalls.push_back(callText("setCurPth", pth, chan, forceLoad, noLoad));
    if (!browserRecordedOnly) Ondrix_Editor::setCurPth(pth, chan, forceLoad, noLoad);
}

void tOndrixEditorProbe::navigatePatch(int delta, bool load) {
    pageCalls.push_back(callText("navigatePatch", delta, load));
    if (!browserRecordedOnly) Ondrix_Editor::navigatePatch(delta, load);
}

void tOndrixEditorProbe::savePatch() {
    pageCalls.push_back(callText("savePatch"));
    if (!browserRecordedOnly) Ondrix_Editor::savePatch();
}

void tOndrixEditorProbe::loadPatch(int chan) {
    pageCalls.push_back(callText("loadPatch", chan));
    // Not under recordBrowserOnly: loading a channel's patch always runs the editor's own.
    Ondrix_Editor::loadPatch(chan);
}

void tOndrixEditorProbe::patchColorMenu(int pth) {
    pageCalls.push_back(callText("patchColorMenu", pth));
    if (!browserRecordedOnly) Ondrix_Editor::patchColorMenu(pth);
}

void tOndrixEditorProbe::setCurDrumSlot(int slot, bool play, float v) {
    pageCalls.push_back(callText("setCurDrumSlot", slot, play, v));
    Ondrix_Editor::setCurDrumSlot(slot, play, v);
}

void tOndrixEditorProbe::globalVoiceMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("globalVoiceMenu", label, index));
    Ondrix_Editor::globalVoiceMenu(label, index);
}

void tOndrixEditorProbe::voiceMenu(VSTGUI::CControl* label, int index, int chan) {
    pageCalls.push_back(callText("voiceMenu", label, index, chan));
    Ondrix_Editor::voiceMenu(label, index, chan);
}

void tOndrixEditorProbe::transposeMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("transposeMenu", label, index));
    Ondrix_Editor::transposeMenu(label, index);
}

void tOndrixEditorProbe::semitoneMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("semitoneMenu", label, index));
    Ondrix_Editor::semitoneMenu(label, index);
}

void tOndrixEditorProbe::keyRangeMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("keyRangeMenu", label, index));
    Ondrix_Editor::keyRangeMenu(label, index);
}

void tOndrixEditorProbe::velRangeMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("velRangeMenu", label, index));
    Ondrix_Editor::velRangeMenu(label, index);
}

void tOndrixEditorProbe::setOscWavetable(int osc) {
    pageCalls.push_back(callText("setOscWavetable", osc));
    Ondrix_Editor::setOscWavetable(osc);
}

void tOndrixEditorProbe::navigateWavetable(int osc, int delta) {
    pageCalls.push_back(callText("navigateWavetable", osc, delta));
    Ondrix_Editor::navigateWavetable(osc, delta);
}

void tOndrixEditorProbe::setOscSemitone(int osc, int delta) {
    pageCalls.push_back(callText("setOscSemitone", osc, delta));
    Ondrix_Editor::setOscSemitone(osc, delta);
}

void tOndrixEditorProbe::uiScaleMenu(VSTGUI::CPoint* at) {
    // With a null point, the text has no arguments; otherwise it carries the point's x and y. The
    // base gets the pointer either way.
    pageCalls.push_back(at ? callText("uiScaleMenu", at->x, at->y) : callText("uiScaleMenu"));
    Ondrix_Editor::uiScaleMenu(at);
}

void tOndrixEditorProbe::showManual() {
    pageCalls.push_back(callText("showManual"));
    Ondrix_Editor::showManual();
}

void tOndrixEditorProbe::setupValueChanged(int tag, float value) {
    pageCalls.push_back(callText("setupValueChanged", tag, value));
    Ondrix_Editor::setupValueChanged(tag, value);
}

void tOndrixEditorProbe::seqLengthMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("seqLengthMenu", label, index));
    Ondrix_Editor::seqLengthMenu(label, index);
}

void tOndrixEditorProbe::seqRootMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("seqRootMenu", label, index));
    Ondrix_Editor::seqRootMenu(label, index);
}

void tOndrixEditorProbe::seqBaseMenu(VSTGUI::CControl* label, int index) {
    pageCalls.push_back(callText("seqBaseMenu", label, index));
    Ondrix_Editor::seqBaseMenu(label, index);
}

int tOndrixEditorProbe::seqNoteMenu(VSTGUI::CControl* label, int index, int lane) {
    pageCalls.push_back(callText("seqNoteMenu", label, index, lane));
    // The editor's menu never runs; the answer is whatever the test set, kSeqNoteMenuCancelled
    // unless changed.
    return seqNoteMenuAnswer;
}

void tOndrixEditorProbe::seqLoad() {
    pageCalls.push_back(callText("seqLoad"));
    Ondrix_Editor::seqLoad();
}

void tOndrixEditorProbe::seqSave() {
    pageCalls.push_back(callText("seqSave"));
    Ondrix_Editor::seqSave();
}

void tOndrixEditorProbe::seqLaneLoad(int lane) {
    pageCalls.push_back(callText("seqLaneLoad", lane));
    Ondrix_Editor::seqLaneLoad(lane);
}

void tOndrixEditorProbe::seqLaneSave(int lane) {
    pageCalls.push_back(callText("seqLaneSave", lane));
    Ondrix_Editor::seqLaneSave(lane);
}

void tOndrixEditorProbe::drumSlotMenu(VSTGUI::CControl* pad, int slot) {
    pageCalls.push_back(callText("drumSlotMenu", pad, slot));
    Ondrix_Editor::drumSlotMenu(pad, slot);
}

void tOndrixEditorProbe::updateBPM() {
    pageCalls.push_back(callText("updateBPM"));
    Ondrix_Editor::updateBPM();
}

void tOndrixEditorProbe::updateBPMSync() {
    pageCalls.push_back(callText("updateBPMSync"));
    Ondrix_Editor::updateBPMSync();
}

// ---- The pages' operations that the computer keys call -----------------------------------------

void tOndrixEditorProbe::loadPatch(int chan, int ctg, int pth) {
    // The three-argument loadPatch always runs, even when recordBrowserOnly is set; its text
    // differs from the dispatch's one-argument loadPatch only by its argument count.
    record("loadPatch", chan, ctg, pth);
    Ondrix_Editor::loadPatch(chan, ctg, pth);
}

void tOndrixEditorProbe::setPatchColor(int pth, int colour, bool save) {
    record("setPatchColor", pth, colour, save);
    Ondrix_Editor::setPatchColor(pth, colour, save);
}

void tOndrixEditorProbe::navigateSeqStep(int delta, bool extend) {
    record("navigateSeqStep", delta, extend);
    Ondrix_Editor::navigateSeqStep(delta, extend);
}

void tOndrixEditorProbe::navigateSeqLane(int delta, bool extend) {
    record("navigateSeqLane", delta, extend);
    Ondrix_Editor::navigateSeqLane(delta, extend);
}

void tOndrixEditorProbe::copySeqBlock() {
    // None of the computer keys' operations can be skipped by a flag: each is recorded and then
    // always run.
    record("copySeqBlock");
    Ondrix_Editor::copySeqBlock();
}

void tOndrixEditorProbe::pasteSeqBlock(bool insert) {
    record("pasteSeqBlock", insert);
    Ondrix_Editor::pasteSeqBlock(insert);
}

void tOndrixEditorProbe::deleteSeqBlock(bool closeGap) {
    record("deleteSeqBlock", closeGap);
    Ondrix_Editor::deleteSeqBlock(closeGap);
}

void tOndrixEditorProbe::doubleSeqBlock(bool moveRest) {
    record("doubleSeqBlock", moveRest);
    Ondrix_Editor::doubleSeqBlock(moveRest);
}

void tOndrixEditorProbe::halfSeqBlock(bool moveRest) {
    record("halfSeqBlock", moveRest);
    Ondrix_Editor::halfSeqBlock(moveRest);
}

void tOndrixEditorProbe::toggleAutomationMap() {
    record("toggleAutomationMap");
    Ondrix_Editor::toggleAutomationMap();
}

void tOndrixEditorProbe::MIDIassignReset(bool secondSet) {
    // The flag is recorded, so a test can tell which assignment set the key asked to reset.
    record("MIDIassignReset", secondSet);
    Ondrix_Editor::MIDIassignReset(secondSet);
}
