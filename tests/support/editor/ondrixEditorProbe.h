#pragma once

// The instrument editor as its tests see it: an Ondrix_Editor that records every call into the
// operations the pages fill in (the display routine, skin and scale, browser, program name, keys
// and pads, the page switches and the calls into the pages' operations), every change its controls
// report, every key and every idle, and then lets the editor do what it does with them. It also
// lets a test put controls of its own on the open window beside those the construction made,
// choose the channel being edited, and drive the idle's timers and the held screen key.
//
// The editor fixture (editorFixture.h) installs it as the engine's editor factory.

#include "editor/Ondrix_Editor.h"
#include "platform/gui/CFrame.h"
#include "tests/support/editor/callText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class tOndrixEditorProbe : public Ondrix_Editor {
public:
    struct Display {
        int id, group, chan, local;
        float value;
        bool operator==(const Display&) const = default;
    };
    struct Skin {
        std::string name;
        int percent;
        bool operator==(const Skin&) const = default;
    };
    struct ProgramName {
        std::string name;
        std::optional<std::string> category; // none: the category line is left as it is
        bool operator==(const ProgramName&) const = default;
    };
    struct KeyPlay {
        int chan, note;
        float v;
        bool fromUser;
        bool operator==(const KeyPlay&) const = default;
    };
    struct PadPlay {
        int chan, slot;
        bool on;
        bool operator==(const PadPlay&) const = default;
    };
    struct Change {
        int tag;
        float value;
    };
    struct Key {
        bool down;
        VstKeyCode code;
        bool shift, alternate, command, control;
        // The platform's modifier keys as the editor reads them (kavoCocoaGetKeyModifiers).
        unsigned modifiers;
    };

    explicit tOndrixEditorProbe(Ondrix* instrument);
    ~tOndrixEditorProbe() override;
    // Probes deleted in the process so far: a test compares the count before and after.
    static int deletions();

    // ---- Set by the test ------------------------------------------------------------------------
    // Puts the control into the open window's frame (or into `into`), which keeps it, and registers
    // it with the editor as the factories do; it goes when the window closes.
    template <class Control> Control* addControl(Control* control, VSTGUI::CViewContainer* into = nullptr) {
        (into ? into : static_cast<VSTGUI::CViewContainer*>(frame))->addView(control);
        control->forget();
        registerTestControl(control);
        return control;
    }
    void setCurrentChannel(int chan) { curChan = chan; }
    // Marks a page as open without attaching it, as its page switch does; with page switches that
    // are only recorded, the display's tests choose what counts as shown.
    void setPanelOpen(int panel, bool open) { panelOpen[panel] = open; }
    void setEditPageMode(int mode) { editPageMode = mode; }
    // The page switches and closePanel are recorded and then left out (true) or run (false).
    void recordPageSwitchesOnly(bool only) { pageSwitchesRecordedOnly = only; }
    // The browser's selection, stepping, saving and colour menu are recorded and then left out
    // (true) or run (false).
    void recordBrowserOnly(bool only) { browserRecordedOnly = only; }
    // The controls the display writes, as the pages' construction made them.
    tShownControls& shown() { return ctl; }
    tLifeControls& lifeControls() { return life; }
    // The screen key held with the mouse (-1 none), as the dispatch sets it on a click.
    void setHeldScreenKey(int key) { heldScreenKey = key; }
    void setChanLampTimer(int chan, float seconds) { chanLampTimers[chan] = seconds; }
    void setPadFlashTimer(int chan, int slot, float seconds) { padFlashTimers[chan][slot] = seconds; }
    // The hook of the host's open, called again on the open window.
    bool doOpenAgain(void* parent) { return doOpen(parent); }
    // The second half of an idle call with the given time since the last one.
    void idleAfterOnly(float elapsed) { doIdleAfter(elapsed); }
    // The host's close as it reaches an editor whose frame is already gone.
    void closeWithoutFrame() {
        VSTGUI::CFrame* held = frame;
        frame = nullptr;
        doClose();
        frame = held;
    }
    tBrowserControls& browserControls() { return browser; }
    // The control of registry entry i (null for an entry without one).
    VSTGUI::CControl* registeredControl(int i) const { return controls.getItem(i)->getControl(); }

    // ---- Read by the test -----------------------------------------------------------------------
    // A registered control of the tag, null for none; the test's own (addControl) before the
    // construction's.
    VSTGUI::CControl* controlOf(int tag);
    bool rebuildIsRequested() const { return rebuildRequested; }
    bool bulkUpdateIsSet() const { return bulkUpdate; }
    bool indicatorIsCleared() const { return indicatorCleared; }
    void setIndicatorEnabled(bool enabled) { indicatorEnabled = enabled; }
    int indicatedParameter() const { return indicatedParam; }
    // The read-out forgets which parameter it shows, and shows it as before.
    void forgetIndicatedParameter() { indicatedParam = -1; }
    float chanLampTimer(int chan) const { return chanLampTimers[chan]; }
    const tConfig& configCopyNow() const { return configCopy; }
    // Forgets what was recorded.
    void clearRecord();
    // The assignment overlay's label of the keyboard strip's master volume, which every refresh of
    // the overlay writes (empty while the overlay is off): marked with a text no refresh writes,
    // then whether a refresh has written it since.
    void markOverlayStale();
    bool overlayRefreshed();

    std::vector<Display> displays;
    std::vector<Skin> skins;
    std::vector<int> ctgPthUpdates;
    std::vector<ProgramName> programNames;
    std::vector<KeyPlay> keyPlays;
    std::vector<int> keyResets;
    std::vector<PadPlay> padPlays;
    std::vector<int> padResets;
    std::vector<Change> changes; // as doValueChanged received them
    std::vector<Key> keys;
    std::vector<float> idleAfter;
    // The calls into the pages' operations, in order, as "name(arguments)": "openEdit(false)",
    // "updateSeqStep(1, 4, true, false)".
    std::vector<std::string> pageCalls;
    // The thread of every resetGUI and resetDrumSlotLED, in order: they redraw controls.
    std::vector<std::thread::id> resetThreads;

    // ---- Recorded, then the editor's own --------------------------------------------------------
    void setParam(int id, int group, int chan, int local, float value) override;
    using Ondrix_Editor::setParam;
    void setSkin(const kavoStr& name, int percent) override;
    void updateCtgPth(int chan) override;
    void setProgramName(const char* name, const char* categoryName) override;
    void playKeyboard(int chan, int note, float v, bool fromUser) override;
    void resetKeyboards(int chan) override;
    void playDrumSlot(int chan, int slot, bool on) override;
    void resetDrumSlotLED(int chan) override;
    void resetGUI() override;
    void applyColors() override;
    float getPlayKeyboardVol(int key, VSTGUI::CView* view, float v) override;
    void openMixer() override;
    void openPreset() override;
    void openSeq() override;
    void openEdit(bool update) override;
    void openSetup() override;
    void closePanel(int n) override;
    void updateChanColor(int chan) override;
    void updateSeqStep(int lane, int step, bool note, bool volume) override;
    void updateSeqLaneFontColor(int lane) override;
    void updateSeqStepBackColor(int lane, int step) override;
    void setSeqCurStep(int chan, int step) override;
    void updateSetup() override;
    void updateAutomationMap(bool withMIDI) override;
    void updateDrumSlotLED(int slot) override;
    void resetDrumSlots() override;
    void setChanName(int chan, const char* name) override;

    // ---- The pages' operations that the control dispatch calls -----------------------------------
    // Recorded in order as call texts (callText.h), then the editor's own; the menus answer what
    // the test set.
    bool chanMenuAnswer = false;
    // The channel menu is the editor's own (true), answered through the harness's chooser.
    bool chanMenuRuns = false;
    int seqNoteMenuAnswer = kSeqNoteMenuCancelled;

    void automationMenu(int index, int x, int y) override;
    bool chanMenu(int chan) override;
    void setCurChan(int chan) override;
    void setCurCtg(int ctg, int chan) override;
    void setCurPth(int pth, int chan, bool forceLoad, bool noLoad) override;
    void navigatePatch(int delta, bool load) override;
    void savePatch() override;
    void loadPatch(int chan) override;
    void patchColorMenu(int pth) override;
    void setCurDrumSlot(int slot, bool play, float v) override;
    void globalVoiceMenu(VSTGUI::CControl* label, int index) override;
    void voiceMenu(VSTGUI::CControl* label, int index, int chan) override;
    void transposeMenu(VSTGUI::CControl* label, int index) override;
    void semitoneMenu(VSTGUI::CControl* label, int index) override;
    void keyRangeMenu(VSTGUI::CControl* label, int index) override;
    void velRangeMenu(VSTGUI::CControl* label, int index) override;
    void setOscWavetable(int osc) override;
    void navigateWavetable(int osc, int delta) override;
    void setOscSemitone(int osc, int delta) override;
    void uiScaleMenu(VSTGUI::CPoint* at) override;
    void showManual() override;
    void setupValueChanged(int tag, float value) override;
    void seqLengthMenu(VSTGUI::CControl* label, int index) override;
    void seqRootMenu(VSTGUI::CControl* label, int index) override;
    void seqBaseMenu(VSTGUI::CControl* label, int index) override;
    int seqNoteMenu(VSTGUI::CControl* label, int index, int lane) override;
    void seqLoad() override;
    void seqSave() override;
    void seqLaneLoad(int lane) override;
    void seqLaneSave(int lane) override;
    void drumSlotMenu(VSTGUI::CControl* pad, int slot) override;
    void updateBPM() override;
    void updateBPMSync() override;

    // ---- The pages' operations that the computer keys call ---------------------------------------
    // Recorded in pageCalls as above, then the editor's own.
    void loadPatch(int chan, int ctg, int pth) override;
    void setPatchColor(int pth, int colour, bool save) override;
    void navigateSeqStep(int delta, bool extend) override;
    void navigateSeqLane(int delta, bool extend) override;
    void copySeqBlock() override;
    void pasteSeqBlock(bool insert) override;
    void deleteSeqBlock(bool closeGap) override;
    void doubleSeqBlock(bool moveRest) override;
    void halfSeqBlock(bool moveRest) override;
    void toggleAutomationMap() override;
    void MIDIassignReset(bool secondSet) override;
    // The direct-input areas of the edit pages' common blocks, placed by the test.
    void placeCommonArea(int mode, int local, VSTGUI::CControl* area) {
        directInput.global[mode][local - prm::commonFirst] = area;
    }
    // The key and pad controls the keyboard strip and the drum page will make, placed by the test.
    tPlayControls& playControls() { return playCtl; }
    void setCurPatch(int ctg, int pth) {
        curCategory = ctg;
        curPatch = pth;
    }
    void setSeqCursor(int step, int lane, int firstStep, int lastStep, int firstLane, int lastLane) {
        const int at[numSeqCursor] = {step, lane, firstStep, lastStep, firstLane, lastLane};
        std::copy(at, at + numSeqCursor, seqCursor);
    }
    int seqCursorAt(tSeqCursor position) const { return seqCursor[position]; }
    // The step grid's cells, placed by the test until the sequencer page's construction makes them.
    tSeqGridControls& seqGridControls() { return seqGrid; }
    int seqPlayStepOf(int chan) const { return seqPlayStep[chan]; }
    float padFlash(int chan, int slot) const { return padFlashTimers[chan][slot]; }
    // As the idle routine's count-down does when the flash time is over.
    void endPadFlash(int chan, int slot) { padFlashTimers[chan][slot] = 0.0f; }
    int padHold(int chan, int slot) const { return padHolds[chan][slot]; }
    bool keyShownDown(int chan, int key) const { return keysDown[chan][key] != 0; }

    // ---- What the panels will set, set by the test until they exist -----------------------------
    void setIndicatedParam(int index) { indicatedParam = index; }
    int getIndicatedParam() const { return indicatedParam; }
    int getHeldScreenKey() const { return heldScreenKey; }
    int getPeakVoices() const { return peakVoices; }
    void setPeakVoices(int peak) { peakVoices = peak; }
    // Controls of the test (addControl) in the places of the panels' controls.
    void placeParamValueField(vgcTextEdit* field) { paramValueField = field; }
    void placeClipLamp(int pair, VSTGUI::CControl* lamp) { clipLamps[pair] = lamp; }
    void placePeakVoicesLabel(vgcTextLabel* label) { peakVoicesLabel = label; }

    // ---- The construction, for the panels' tests -------------------------------------------------
    // Every control of the registry in creation order (null: released).
    std::vector<VSTGUI::CControl*> registryControls() const;
    // The registry as onCreated sorted it, by tag.
    std::vector<int> sortedTags() const;
    tPageControls& pageControls() { return pageCtl; }
    tDirectInputs& directInputs() { return directInput; }
    VSTGUI::CControl* clipLamp(int pair) const { return clipLamps[pair]; }
    vgcTextLabel* peakLabel() const { return peakVoicesLabel; }
    vgcTextEdit* valueField() const { return paramValueField; }

protected:
    void doClose() override;
    void doIdleAfter(float elapsed) override;
    bool doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    bool doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    void doValueChanged(VSTGUI::CControl* control, int* tag, float* value) override;

private:
    void registerTestControl(VSTGUI::CControl* control);
    vgcTextLabel* keyboardOverlayLabel();
    template <class... Args> void record(const char* name, const Args&... args) {
        pageCalls.push_back(callText(name, args...));
    }

    // Registry entries from here on are the test's controls; -1 while there are none.
    int firstTestControl = -1;
    bool pageSwitchesRecordedOnly = false;
    bool browserRecordedOnly = false;
};
