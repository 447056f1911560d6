#pragma once

// The instrument editor as its tests see it: an Ondrix_Editor that records every call into the
// operations the pages fill in (the display routine, skin and scale, browser, program name, keys
// and pads), every change its controls report, every key and every idle, and then lets the editor
// do what it does with them. It also lets a test put controls of its own on the open window, as
// the pages' construction does, and choose the channel being edited.
//
// The editor fixture (editorFixture.h) installs it as the engine's editor factory.

#include "editor/Ondrix_Editor.h"
#include "platform/gui/CFrame.h"
#include "tests/support/editor/callText.h"

#include <optional>
#include <string>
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
    // Marks a page as attached to the window, as its page switch does.
    void setPanelOpen(int panel, bool open) { panelOpen[panel] = open; }
    void setEditPageMode(int mode) { editPageMode = mode; }
    // The controls the display writes: a test puts its own there (made with addControl, so they go
    // with the window; closing it forgets them all).
    tShownControls& shown() { return ctl; }
    // Every control the display writes, made by the factories over the skin and placed as the
    // pages' construction will place them (pageControls.cpp).
    void placePageControls();
    // The browser's controls, made and placed the same way (browserControls.cpp): the channels'
    // name fields, the keyboard strip's category line, program-name field and save button, the
    // patch grid, and the category list as a scroll view over one row per loaded category.
    void placeBrowserControls();
    tBrowserControls& browserControls() { return browser; }
    // The category list's scroll view; null until placed.
    VSTGUI::CViewContainer* categoryList() const { return panels[panelCategories]; }

    // ---- Read by the test -----------------------------------------------------------------------
    // A registered control of the tag, null for none.
    VSTGUI::CControl* controlOf(int tag);
    bool rebuildIsRequested() const { return rebuildRequested; }
    bool bulkUpdateIsSet() const { return bulkUpdate; }
    bool indicatorIsCleared() const { return indicatorCleared; }
    void setIndicatorEnabled(bool enabled) { indicatorEnabled = enabled; }
    int indicatedParameter() const { return indicatedParam; }
    float chanLampTimer(int chan) const { return chanLampTimers[chan]; }
    const tConfig& configCopyNow() const { return configCopy; }
    // Forgets what was recorded.
    void clearRecord();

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
    // The calls into the pages built later, in order, as "name(arguments)": "openEdit(false)",
    // "updateSeqStep(1, 4, true, false)".
    std::vector<std::string> pageCalls;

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

    // ---- What the panels will set, set by the test until they exist -----------------------------
    void setPanelOpen(tPanel panel, bool open) { panelOpen[panel] = open; }
    void setIndicatedParam(int index) { indicatedParam = index; }
    int getIndicatedParam() const { return indicatedParam; }
    int getHeldScreenKey() const { return heldScreenKey; }
    int getPeakVoices() const { return peakVoices; }
    void setPeakVoices(int peak) { peakVoices = peak; }
    // Controls of the test (addControl) in the places of the panels' controls.
    void placeParamValueField(vgcTextEdit* field) { paramValueField = field; }
    void placeClipLamp(int pair, VSTGUI::CControl* lamp) { clipLamps[pair] = lamp; }
    void placePeakVoicesLabel(vgcTextLabel* label) { peakVoicesLabel = label; }

protected:
    void doClose() override;
    void doIdleAfter(float elapsed) override;
    bool doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    bool doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    void doValueChanged(VSTGUI::CControl* control, int* tag, float* value) override;

private:
    void registerTestControl(VSTGUI::CControl* control);
    template <class... Args> void record(const char* name, const Args&... args) {
        pageCalls.push_back(callText(name, args...));
    }

    // Registry entries from here on are the test's controls; -1 while there are none.
    int firstTestControl = -1;
    // placeBrowserControls made the category list, which goes with the window.
    bool placedCategoryList = false;
};
