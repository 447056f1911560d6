// The instrument's editor: the skinned editor of one Ondrix instance and the engine's link to it.
//
// One object per instance, made by the host's first open request (makeOndrixEditor, installed as
// the engine's editor factory) and deleted by the instance while the engine still stands; its
// window may open and close many times in between. The skin and the controls come with the
// window's first open: an instance whose editor is never shown reads no image. Its base registered it with
// the shell as the host's editor, so every report the engine sends and every value the engine re-sends in
// bulk reach the one queue of the editor base, and the user-interface thread shows them at its next idle call
// (applyParamChange).
//
// Tags and event numbers share one space (instrument/state/paramSpace.h and editorEvents.h):
// parameter indices below 28,641, editor controls that store nothing up to 28,965, events above.
// The controls of a page carry channel 1's tags; tag2index turns them into the index of the
// channel, drum slot and sequencer part being edited.
//
// Threads: everything runs on the host's user-interface thread, except what the engine calls
// through its link (the queue, suspend and resume), which any thread may call under the instance
// lock. The engine's accessors take the instance lock themselves; nothing here holds the queue's
// lock while it calls the engine.
#pragma once

#include "editor-framework/kavoVSTEditor.h"
#include "instrument/editorLink.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "platform/gui/guiTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class AudioEffect;
class Ondrix;
class kavoMenu;
class kavoWnd;
class vgcEnvAR;
struct tControlRow;
struct tCaptionBox;
struct tWavetableID;
class vgcTextEdit;
class vgcTextLabel;
class vgcLabelOverlay;

namespace VSTGUI {
class CControl;
class CView;
class CViewContainer;
} // namespace VSTGUI

class Ondrix_Editor : public kavoVSTEditor, public tEditorLink {
public:
    // The unscaled size of the editor, and the stored parameters it shows.
    static constexpr int kWidth = 745;
    static constexpr int kHeight = 595;
    static constexpr int kParamCount = prm::numParams;

    // The panels: the channel list and the keyboard strip, always shown while the window is open;
    // the pages right of the channel list, one at a time; the category list inside the browser.
    enum tPanel {
        panelChannels,
        panelKeyboard,
        panelMixer,
        panelBrowser,
        panelCategories,
        panelSeq,
        panelMelody,
        panelDrum,
        panelSetup,
        numPanels
    };
    // The patch colours (a patch stores their index 0..8), then the browser's two row colours.
    static constexpr int numPatchColours = 9;
    static constexpr int numPaletteColours = numPatchColours + 2;
    static constexpr int numScreenKeys = 88; // notes 21..108
    // The step grid's cursor and block selection.
    static constexpr int numSeqCursor = 6;

    explicit Ondrix_Editor(Ondrix* instrument);
    ~Ondrix_Editor() override;

    // ---- The engine's link (any thread, under the instance lock) --------------------------------
    // Drops the entries queued and not yet shown.
    void resetParamChanges() override;
    // Queues, with no payload, the tempo text, the tempo-sync button and channel 1's name, so that
    // the next idle shows them again.
    void updateGlobalParams() override;
    using kavoVSTEditorBase::addParamChange;
    // The float's bits in the low 32 bits of the entry, while the window is open.
    void addParamChange(int index, float value) override;
    // The host's suspend and resume: a request that the next idle carries out.
    void suspend() override;
    void resume() override;

    // ---- Tags and events -------------------------------------------------------------------------
    // The group of an index or tag, with its channel and local index (either pointer may be null);
    // the page buttons belong to the channel being edited.
    virtual int getParamInfo(int id, int* chan, int* local);
    // Rewrites a control's tag in place to the parameter index it edits for the channel, drum slot
    // and sequencer part being edited; returns the group of the tag as given. Every output starts
    // 0; any pointer may be null.
    virtual int tag2index(int* tag, int* chan, int* local, int* kind, int* drumSlot, int* lane, int* step);
    // Shows one queued entry (the idle drain calls it, oldest first): a parameter's value, or an
    // event decoded from its payload. Nothing while the kit frame does not exist.
    void applyParamChange(int id, void* payload) override;
    // Shows a value through the display routine, classified by getParamInfo.
    virtual void setParam(int id, float value);
    // The display routine: what the controls show for a value or an event.
    virtual void setParam(int id, int group, int chan, int local, float value);
    // A host parameter slot's value, shown for the parameter that the host automation map gives
    // the slot. The host's changes arrive as the engine's own reports, so nothing calls it.
    void doSetParameter(int slot, float value) override;

    // ---- The configuration ------------------------------------------------------------------------
    // Changes fields of the shared configuration through the engine, one edit of the record
    // itself, so that whatever another instance or the engine changed since this editor's copy was
    // read stays; the copy is read again afterwards. Never under an engine lock.
    void changeConfigValue(const std::function<void(tConfig&)>& edit);
    const tConfig& configValue() const { return configCopy; }

    // ---- Life ------------------------------------------------------------------------------------
    // The next idle call rebuilds the views.
    void requestRebuild();

    // ---- Shown by the pages ---------------------------------------------------------------------
    // An on-screen key goes down (v above 0) or up; fromUser: the mouse or the computer keys play
    // it on the channel being edited.
    virtual void playKeyboard(int chan, int note, float v, bool fromUser);
    // Every key of the channel up (negative: of all 16).
    virtual void resetKeyboards(int chan);
    // A drum pad's lamp goes on or off.
    virtual void playDrumSlot(int chan, int slot, bool on);
    // Every pad lamp of the channel dark (negative: of all 16).
    virtual void resetDrumSlotLED(int chan);

    // ---- Control dispatch (ondrixEditorDispatch.cpp) ---------------------------------------------
    // Every report of the editor's controls: resolves the tag to the parameter it edits (tag2index)
    // and acts on the value, which may carry an event code (editor/controlEvent.h). On return *tag
    // is the resolved tag and *value the value the control keeps.
    void doValueChanged(VSTGUI::CControl* control, int* tag, float* value) override;
    // Whether the parameter takes the assignment menu (editor/automationRules.h), for the mode of
    // the channel it belongs to.
    bool acceptsAutomationMenu(int index);

    // ---- What the dispatch calls in the pages ----------------------------------------------------
    // The assignment menu of parameter `index` (a tag already resolved by tag2index) at a point of
    // the window (zoom applied): its controller entry (learn, a code, forget, the range, reverse)
    // and, for a stored parameter, its host slot. Only while the window is open; a parameter that
    // acceptsAutomationMenu refuses, or one without an entry, shows nothing. The menu is built and
    // shown holding no lock; the chosen change is made under the engine's locks and saved after
    // them (learn is not saved); the overlay is refreshed afterwards, also after a cancel.
    virtual void automationMenu(int index, int x, int y);
    // The patch browser: selections (negative: the category or patch loaded in the channel),
    // stepping, the save menu, a channel's patch menu, a patch's colour menu.
    virtual void setCurCtg(int ctg, int chan);
    virtual void setCurPth(int pth, int chan, bool forceLoad, bool noLoad);
    virtual void navigatePatch(int delta, bool load);
    virtual void savePatch();
    virtual void loadPatch(int chan);
    virtual void patchColorMenu(int pth);
    // The keyboard strip and the drum pads: the velocity of a key played with the mouse, and the
    // drum slot being edited, played (v above 0), stopped (0) or only selected (below 0).
    virtual float getPlayKeyboardVol(int key, VSTGUI::CView* view, float v);
    // The value menus, each at the label that shows the value of parameter `index`; the wave
    // menu and the arrows of an oscillator (melody) or a drum slot (drum); the interface scale's
    // menu at a point of the window in unscaled units, as getMousePos gives it (null: at its
    // field); the manual. A menu shows only while the window is open; a cancelled one writes
    // nothing.
    virtual void globalVoiceMenu(VSTGUI::CControl* label, int index);
    virtual void voiceMenu(VSTGUI::CControl* label, int index, int chan);
    virtual void transposeMenu(VSTGUI::CControl* label, int index);
    virtual void semitoneMenu(VSTGUI::CControl* label, int index);
    virtual void keyRangeMenu(VSTGUI::CControl* label, int index);
    virtual void velRangeMenu(VSTGUI::CControl* label, int index);
    virtual void setOscWavetable(int osc);
    virtual void navigateWavetable(int osc, int delta);
    virtual void setOscSemitone(int osc, int delta);
    virtual void uiScaleMenu(VSTGUI::CPoint* at);
    // The skin menu, at a point as the scale menu's (null: at the setup page's skin field).
    virtual void skinMenu(VSTGUI::CPoint* at);
    virtual void showManual();
    // The setup page's controls (tags 29,209 .. 29,258), with the value as the control reported it.
    virtual void setupValueChanged(int tag, float value);
    // The sequencer page: the value menus of the length, the root and a lane's base, and the step
    // note's menu, which answers the chosen code (-48 .. 52) or kSeqNoteMenuCancelled; the
    // pattern and lane files.
    static constexpr int kSeqNoteMenuCancelled = -49;
    virtual void seqLengthMenu(VSTGUI::CControl* label, int index);
    virtual void seqRootMenu(VSTGUI::CControl* label, int index);
    virtual void seqBaseMenu(VSTGUI::CControl* label, int index);
    virtual int seqNoteMenu(VSTGUI::CControl* label, int index, int lane);
    virtual void seqLoad();
    virtual void seqSave();
    virtual void seqLaneLoad(int lane);
    virtual void seqLaneSave(int lane);
    // Read or write a pattern file (the channel's sequencer) or a lane file (one lane of it): 0,
    // 3 when the file cannot be opened or written, 6 when it is too short (nothing changed then).
    // The loaded values go through the engine's setParam as one bulk update; a pattern load also
    // sets the channel's "Seq.Part" to 0.
    virtual int seqLoadPTN(const kavoStr& path, int chan);
    virtual int seqSavePTN(const kavoStr& path, int chan);
    virtual int seqLoadLAN(const kavoStr& path, int chan, int lane);
    virtual int seqSaveLAN(const kavoStr& path, int chan, int lane);
    // The drum-slot menu at the pad of the slot.
    virtual void drumSlotMenu(VSTGUI::CControl* pad, int slot);
    // The tuning page's scale menu at its button: the 16 scales, and Scala files in and out.
    virtual void tuningScaleMenu();

    // ---- The host's size request -----------------------------------------------------------------
    // While the window is closed: the size at the scale its open will apply. A host makes its
    // window from this answer before the open, and a smaller window would crop the editor.
    bool getRect(ERect** rect) override;

    // ---- Read-outs ------------------------------------------------------------------------------
    Ondrix* instrument() const { return engine; }
    int getCurChan() const { return curChan; }
    bool isEditorWindowOpen() const { return windowIsOpen; }
    const VSTGUI::CColor& paletteColour(int i) const { return palette[i]; }

protected:
    bool doOpen(void* parent) override;
    void doClose() override;

    Ondrix* const engine;
    // Read from the engine at construction, at every open and at every idle after the record
    // changed; every change goes through changeConfigValue.
    tConfig configCopy{};
    // The record's change count (Ondrix::configChangeCount) read just before the last copy.
    uint32_t configCopiedAt = 0;
    void copyConfig();
    VSTGUI::CColor palette[numPaletteColours]{};
    // The transparent area under every panel (a right click on free space opens the scale menu).
    VSTGUI::CControl* rootArea = nullptr;
    // Above every panel: the overlay labels of the controls, drawn last so no neighbour covers them.
    vgcLabelOverlay* labelOverlay = nullptr;
    VSTGUI::CViewContainer* panels[numPanels]{};
    // Per panel, the first and the one-past-last registry index of the controls it shows.
    int panelControls[numPanels][2]{};
    bool windowIsOpen = false;
    bool panelOpen[numPanels]{};
    // The channel mode (0 melody, 1 drum) the edit page was last opened for.
    int editPageMode = 0;
    bool rebuildRequested = false;
    // A bulk update of many values is running: the read-out stays as it is.
    bool bulkUpdate = false;
    bool indicatorEnabled = true;
    bool indicatorCleared = false;
    int curChan = 0;
    int curCategory = -1;
    int curPatch = -1;
    int indicatedParam = -1;
    int heldScreenKey = -1;
    int peakVoices = 0;
    int seqPlayStep[prm::numChans]{};
    int seqCursor[numSeqCursor]{-1, -1, -1, -1, -1, -1};
    float chanLampTimers[prm::numChans]{};
    // Per channel: pitch bend (centred), modulation.
    float wheelValues[prm::numChans][2]{};
    // The keys and pads as the engine and the user last played them (ondrixEditorKeys.cpp,
    // ondrixEditorPads.cpp), guarded by the editor's lock.
    uint8_t keysDown[prm::numChans][numScreenKeys]{};
    // Pad-on reports minus pad-off reports; never clamped, and a count below 1 reads as not held.
    int32_t padHolds[prm::numChans][prm::numDrumSlots]{};
    float padFlashTimers[prm::numChans][prm::numDrumSlots]{};

    // ---- Controls the dispatch acts on besides the one that reported (the panels make them) ------
    // The read-out's value field (tag 29,191), which takes the focus for direct entry.
    vgcTextEdit* paramValueField = nullptr;
    // The clip lamps of the main and the sub outputs.
    VSTGUI::CControl* clipLamps[2]{};
    // The third voice counter, the peak.
    vgcTextLabel* peakVoicesLabel = nullptr;

private:
    friend class tControlDispatch;

    // The skin name of the configuration copy.
    kavoStr configSkinName() const;
    // The name of the loaded patch category at list position `category`, copied into `out`; false
    // (out empty) for a position outside the list.
    static bool categoryName(int category, char* out, std::size_t size);

    // ==== Life cycle, panels and pages =================================================================
    // Construction of the skin and every panel, the host's hooks, the rebuild after an open, the page
    // switches and the panels' bookkeeping (ondrixEditorLifecycle.cpp, ondrixEditorPanels.cpp), and
    // the pages' construction from one table of rows per panel (ondrixEditorPrepare.cpp).
    //
    // Every control exists from construction to destruction: a page switch attaches and detaches
    // ready containers and asks the engine to re-send that page's values, so it builds and destroys
    // no control. The editor owns one reference to each control and each panel; a container that
    // shows a view holds one of its own.
public:
    // The pages the engine's page parameter selects (global 6, `prmGetMode`).
    enum tPage { pageMixer, pagePreset, pageSeq, pageEdit, pageSetup, numPages };
    // The page parameter holds a page as page / (numPages - 1). The page keys and buttons write it
    // through these, and its report and the rebuild read the page back through them, so all agree.
    static float pageValue(int page);
    static tPage pageOf(float value);
    static constexpr int numCategoryRows = prm::browserPatches - prm::browserCategories;
    // The direct-input areas beside the send knobs and level faders, by tag 9 .. 16.
    static constexpr int numSendAreas = 2 * prm::sfxParams;

    // The controls the life cycle itself shows or attaches.
    struct tLifeControls {
        // Mixer, browser, sequencer, edit, setup.
        VSTGUI::CControl* pageButton[numPages];
        // Notes 21 .. 108.
        VSTGUI::CControl* key[numScreenKeys];
        VSTGUI::CControl* autoLoad;
        VSTGUI::CControl* follow;
        // The category list's rows: number and name of each loaded category.
        VSTGUI::CControl* ctgNumber[numCategoryRows];
        VSTGUI::CControl* ctgName[numCategoryRows];
        VSTGUI::CControl* sendArea[numSendAreas];
    };
    // The category list's scrolled container and its wheel step for n loaded categories.
    struct tCategoryListSize {
        double height;
        float wheelIncrement;
    };
    static tCategoryListSize categoryListSize(int numCategories);

    // What getInfo reports.
    struct tInfo {
        int curChan;
    };
    // The channel being edited, read under the editor's lock. Nothing calls it.
    void getInfo(tInfo* info);

    // The rebuild: the channel list and the keyboard strip, the page stored in the engine, every
    // stored value re-sent, the transient displays reset and the program name shown again.
    virtual void openView();
    // The page switches; the display calls them when the engine's page parameter changes.
    virtual void openMain();
    virtual void openMixer();
    virtual void openPreset();
    virtual void openSeq();
    // The melody or the drum page, by the current channel's mode; `update` asks the engine for
    // the channel's values.
    virtual void openEdit(bool update);
    virtual void openSetup();
    // The page's switch of those above (the edit page asking for the channel's values), for the
    // page parameter's report and the rebuild alike.
    void openPage(tPage page);
    // keep below 0: every panel closed; otherwise every page but `keep` (and the category list
    // inside the browser while keep is the browser).
    virtual void closePanels(int keep);
    // Detaches one panel from the window; its page button goes dark. The category list is closed
    // only with the browser.
    virtual void closePanel(int n);
    // Makes panel n (with its background image) and puts into it the controls its preparation
    // registered.
    virtual void attachPanel(int n, const char* image);
    // Puts the read-out and the send effects' block into a page.
    virtual void attachSFX(VSTGUI::CViewContainer* container);
    // Takes every view out of the panels and gives up the editor's panels.
    virtual void detachPanels();
    virtual void detachPanel(int n);
    // Gives up the controls the panels' preparations made.
    virtual void deletePanels();
    virtual void deletePanel(int n);
    VSTGUI::CControl* mkAKnob(int x, int y, const char* name, int tag, int n) override;

    // ---- Read-outs -----------------------------------------------------------------------------------
    VSTGUI::CViewContainer* panel(int n) const { return n >= 0 && n < numPanels ? panels[n] : nullptr; }
    bool isPanelOpen(int n) const { return n >= 0 && n < numPanels && panelOpen[n]; }
    int registeredControls() const { return controls.len(); }

protected:
    void doResume() override;
    void doSuspend() override;
    void doIdleBefore() override;
    void doIdleAfter(float elapsed) override;
    // After entries were lost: the page the engine holds, every stored value, the channel names,
    // the tempo and the program's name, read from the engine and shown as its reports would be.
    void refreshAfterLostChanges() override;

    // The pages' construction, in this order; each records the registry range of its panels.
    virtual void prepareMain();
    virtual void prepareMixer();
    virtual void preparePreset();
    virtual void prepareSeq();
    virtual void prepareEdit();
    virtual void prepareSetup();
    // Moves an overlay label that would meet an earlier label of its panel to a free place.
    void separateAssignLabels();
    // An edit page's common block (mode 0 melody, 1 drum); returns the registry size before it.
    int prepareEditCommon(int mode);
    // Makes one control per row, in order, and keeps each where its row says.
    void makeRows(const std::vector<tControlRow>& rows);
    // A caption's label: the panel's text colour, no background, no click.
    VSTGUI::CControl* makeCaption(const tCaptionBox& box);
    // makeRows, recording the registry range of the panel.
    void prepareRows(int panel, const std::vector<tControlRow>& rows);

public:
    // A control and the caption the editor wrote for it (shared by the controls of a group).
    struct tCaptionLink {
        VSTGUI::CControl* control;
        VSTGUI::CControl* caption;
    };
    const std::vector<tCaptionLink>& captionLinks() const { return captions; }

protected:
    tLifeControls life{};

public:
    // The direct-input areas: a transparent area next to the control made last, at its corner
    // plus (dx, dy), of w x h, whose click starts direct entry in the read-out. Each kind keeps
    // one area per slot; an area already in the slot is deleted first.
    // Slot and tag: the tag (a global parameter).
    void regDImain(int tag, int dx, int dy, int w, int h);
    // Slot and tag: the tag, 9 .. 16 (the send effects' parameters).
    void regDIsfx(int tag, int dx, int dy, int w, int h);
    // Slot: channel and local; tag: the channel's index of the local.
    void regDImixer(int chan, int local, int dx, int dy, int w, int h);
    // Slot: edit-page mode and local; tag: the local (channel 1's, retagged with the channel).
    void regDIglobal(int mode, int local, int dx, int dy, int w, int h);
    // Slot and tag: a melody or a drum parameter's local.
    void regDImelody(int tag, int dx, int dy, int w, int h);
    void regDIdrum(int tag, int dx, int dy, int w, int h);

    struct tDirectInputs {
        VSTGUI::CControl* main[prm::numGlobal];
        VSTGUI::CControl* mixer[prm::numChans][prm::numCommon];
        // By edit-page mode, melody and drum.
        VSTGUI::CControl* global[2][prm::numCommon];
        VSTGUI::CControl* melody[prm::numMelody];
        VSTGUI::CControl* drum[prm::drumSlotSize];
    };

    static constexpr int maxSampleBankLabels = 18;
    static constexpr int numInfoLines = 11;
    // The controls of the pages that only their own operations read.
    struct tPageControls {
        // The sequencer page: the lanes' file buttons (the grid's cells are seqGrid's).
        VSTGUI::CControl* laneLoad[prm::numLanes];
        VSTGUI::CControl* laneSave[prm::numLanes];
        // The setup page.
        VSTGUI::CControl* velocityCurve[numVelocityCurves];
        VSTGUI::CControl* subVoices;
        VSTGUI::CControl* skinLabel;
        VSTGUI::CControl* scaleLabel;
        VSTGUI::CControl* tuningScaleLabel;
        VSTGUI::CControl* cents[12];
        VSTGUI::CControl* sampleBank[maxSampleBankLabels];
        VSTGUI::CControl* versionLine;
        VSTGUI::CControl* infoLine[numInfoLines];
    };

protected:
    tDirectInputs directInput{};
    tPageControls pageCtl{};
    // Views of a panel that the registry does not hold (the envelope displays), put into the
    // panel before its controls; the editor owns one reference to each.
    std::vector<VSTGUI::CView*> panelViews[numPanels];
    // The registry range of the read-out and the send block, which belongs to no one panel.
    int sendBlockControls[2]{};
    // Every caption made, with its control; the captions are controls of their panel's range.
    std::vector<tCaptionLink> captions;
    // Set by the host's suspend and resume on any thread, under the editor's lock; the next idle
    // carries them out.
    bool suspendRequested = false;
    bool resumeRequested = false;

private:
    // The rest of the construction, at the first open once its skin is loaded: root area, pages,
    // panels, colours, registry.
    void build();
    // The page switches' shared steps: the page's panel attached alone, its button lit.
    void showPage(int panel);
    // The page's button on the keyboard strip; null for the channel list, the keyboard strip and
    // the category list.
    VSTGUI::CControl* pageButtonOf(int panel) const;
    void takeFocusAway();
    // The category list: a scroll view over the loaded categories' rows.
    VSTGUI::CViewContainer* makeCategoryList();
    // The page of the engine's page parameter (global 6), and the page open (-1: none).
    tPage storedPage();
    int shownPage() const;
    // The payload of the program name's report for channel 1's patch; null when it has none.
    void* programNameReport();
    // The hover read-out and the keyboard glissando.
    void followMouse();
    // A direct-input area in the slot (deleting the one there) beside the control made last.
    void placeDirectInput(VSTGUI::CControl*& slot, int tag, int dx, int dy, int w, int h);
    // Releases the controls of a registry range and forgets them in the registry.
    void releaseControls(int (&range)[2]);

    // ==== The parameter display ======================================================================
    // What the controls show for a value or an event (setParam with five arguments, above), the
    // parameter read-out of the send-effect block, the tempo and voice displays, and the refreshes
    // that other parts of the editor call (ondrixEditorDisplay.cpp). The display writes controls
    // only, and only those held in `ctl`, while the window is open and the kit frame exists.
public:
    // The read-out: the parameter's name on the name line, its value text with its unit in the
    // value field. direct false: `id` is a control's tag, resolved to the parameter it edits for the
    // channel being edited; a parameter already shown is left as it is. Only parameter indices,
    // and only while the read-out is enabled.
    virtual void updateParamIndicator(int id, bool direct);
    // Empties the read-out; the next idle call takes the keyboard focus away from its value field.
    virtual void resetParamIndicator();
    // Selects the channel being edited again, with its current drum slot.
    virtual void updateCurChan();
    // The mixer's tempo field shows the program's tempo (a tempo below 1 leaves it as it is).
    virtual void updateBPM();
    // The tempo-sync button shows the program's switch; the tempo field is greyed while it is on.
    virtual void updateBPMSync();
    // packed: sub-voices << 16 | voices. The voice counters, and the peak when the count exceeds it.
    virtual void setCurrentVoices(unsigned packed);

    // The controls of one channel's strip: a mixer row, or the edit pages' common block.
    struct tChanStrip {
        VSTGUI::CControl* volume;
        VSTGUI::CControl* volumeText;
        VSTGUI::CControl* pan;
        VSTGUI::CControl* panText;
        VSTGUI::CControl* voiceLimit;
        VSTGUI::CControl* transpose;
        VSTGUI::CControl* bus;
        VSTGUI::CControl* send[2]; // chorus, reverb
        VSTGUI::CControl* sendText[2];
    };
    // An edit page's common block: the channel's strip and its two inserts.
    struct tEditCommon {
        tChanStrip strip;
        VSTGUI::CControl* ifxOn[2];
        VSTGUI::CControl* ifxType[2];
        VSTGUI::CControl* ifxKnob[2][prm::ifxParams];
        VSTGUI::CControl* ifxKnobName[2][prm::ifxParams];
    };
    // The edit pages by the channel mode they show.
    static constexpr int numEditModes = 2;
    // The melody page's envelopes, and the two displays each one draws in.
    enum tEnvelope { envFilter, envAmp, numEnvelopes };
    static constexpr int numEnvDisplays = 2;
    static constexpr int numOutputMeters = 4;  // main left, main right, sub left, sub right
    static constexpr int numVoiceCounters = 3; // sub-voices, voices, peak
    static constexpr int numSeqParts = 4;
    // Every control the display writes. The pages' construction fills them; a control that does not
    // exist (null) is skipped.
    struct tShownControls {
        // The channel list (the first channel has no link button).
        VSTGUI::CControl* chanNumber[prm::numChans];
        VSTGUI::CControl* chanLamp[prm::numChans];
        VSTGUI::CControl* chanLink[prm::numChans];
        // Carries the channel's "Chan.Mode" tag and shows its "Seq.On".
        VSTGUI::CControl* chanSeq[prm::numChans];
        VSTGUI::CControl* chanMeter[prm::numChans];
        // The keyboard strip.
        VSTGUI::CControl* pitchWheel;
        VSTGUI::CControl* modWheel;
        VSTGUI::CControl* priority;
        VSTGUI::CControl* outputMeter[numOutputMeters];
        VSTGUI::CControl* clipLamp[2];
        VSTGUI::CControl* masterFader;
        // The panic button, which doubles as the tempo lamp.
        VSTGUI::CControl* panic;
        // The read-out and the send effects' block, shown on the mixer, melody and drum pages.
        VSTGUI::CControl* indicatorName;
        VSTGUI::CControl* indicatorValue;
        VSTGUI::CControl* sendOn[2];
        VSTGUI::CControl* sendKnob[2][3];
        VSTGUI::CControl* sendLevel[2];
        // The mixer.
        tChanStrip mixer[prm::numChans];
        VSTGUI::CControl* masterVoiceLimit;
        VSTGUI::CControl* voiceCounter[numVoiceCounters];
        VSTGUI::CControl* tempoField;
        VSTGUI::CControl* tempoSync;
        VSTGUI::CControl* masterTranspose;
        VSTGUI::CControl* tuningField;
        VSTGUI::CControl* insertsButton;
        // The sequencer page.
        VSTGUI::CControl* seqOn;
        VSTGUI::CControl* seqNoteOrder;
        VSTGUI::CControl* seqRate;
        VSTGUI::CControl* seqTriplet;
        VSTGUI::CControl* seqSwing;
        VSTGUI::CControl* seqLength;
        VSTGUI::CControl* seqPart[numSeqParts];
        VSTGUI::CControl* seqSync;
        VSTGUI::CControl* seqLatch;
        VSTGUI::CControl* seqRoot;
        VSTGUI::CControl* seqVelAmount;
        VSTGUI::CControl* laneOn[prm::numLanes];
        VSTGUI::CControl* laneBase[prm::numLanes];
        // The edit pages' common blocks, by mode (0 melody, 1 drum).
        tEditCommon edit[numEditModes];
        // The melody page: the control of each melody parameter at local - prm::modeFirst (the
        // envelope handles are moved through their displays), the LFO indicators and the envelope
        // displays.
        VSTGUI::CControl* melody[prm::numMelody];
        VSTGUI::CControl* lfoIndicator[2];
        vgcEnvAR* melodyEnv[numEnvelopes][numEnvDisplays];
        // The drum page: the control of each field of the current slot at field - prm::modeFirst
        // (the mute group and the insert choice have two buttons each, the envelope handles are
        // moved through the display), the channel's key range and MIDI select.
        VSTGUI::CControl* drumSlot[prm::drumSlotSize];
        VSTGUI::CControl* muteGroup[2];
        VSTGUI::CControl* toIFX[2];
        VSTGUI::CControl* drumKeyRange[2];
        VSTGUI::CControl* drumMIDISelect;
        vgcEnvAR* drumEnv;
    };

    // ---- Window-wide operations of the pages that the display and the life cycle call ----------
    // Resets every transient display (keys, pad lamps, the read-out, the peak voices, the play
    // marks, which move to step 0 without moving a part) and shows the setup page again; only
    // while the kit frame exists.
    virtual void resetGUI();
    // Every text control of the pages and the read-out in the skin's default pair, with the
    // keyboard strip's program and category glossy and the sub-voice counter disabled; then the
    // channel rows' and the tempo field's state colours again.
    virtual void applyColors();
    // The base's ten colours, then the palette's nine keys ("gray" .. "olive"), then applyColors.
    // False, and every colour as it was, when the file cannot be read.
    bool loadColors(const kavoStr& path) override;
    using kavoVSTEditor::loadColors;
    // Percent 11 makes the current scale (1 for the system scale) the configured default and
    // changes nothing else; otherwise as the base's, and a new size goes to the host.
    void setSkin(const kavoStr& name, int percent) override;
    // The setup page's skin and scale texts; on a new record the panel backgrounds and the
    // handles move to its images; then the base's.
    void applySkin(int percent) override;
    // The skin's colours font and back on a text control; nothing for any other control.
    void setTextPair(VSTGUI::CControl* control, int font, int back);
    // Reads the configuration again and shows it on the setup page, with the program's tuning
    // scale. It writes nothing: every setup action changes its own field (changeConfigValue), so
    // what another instance or the engine changed since the last idle stays.
    virtual void updateSetup();
    // The assignment overlay of the open pages: the attached label of every assignable control of
    // the keyboard strip, the send block and the open page (ondrixEditorAssign.cpp).
    virtual void updateAutomationMap(bool withMIDI);
    // Makes the label overlay the window's last view again after a panel came in.
    void raiseLabelOverlay();
    // One control's overlay label: line 0 the controller code of the parameter the control edits
    // ("%03d", the short name of the codes 128..131, or "---"), left as it is with withMIDI false;
    // line 1 its host slot ("%03d" or "---"). Empty while showAssignMap is 0; a label of a tag
    // that takes no menu stays as it is.
    virtual void setAutomationMap(bool withMIDI, vgcTextLabel* label);

    // ==== The patch browser (ondrixEditorBrowser.cpp) ===========================================
    // The selection is a category's list position and a patch index in it, -1 while none; it
    // follows the patch loaded into the channel being edited.
public:
    static constexpr int numPatchRows = maxPatches;
    // The category list shows this many rows at a time.
    static constexpr int numVisibleCategoryRows = 26;

    // setCurCtg, setCurPth, navigatePatch, savePatch, loadPatch (chan) and patchColorMenu are
    // declared with the dispatch's calls above. A category without patches shows the version
    // error box each time it is selected; navigatePatch does nothing without a selected patch of a
    // category that holds it, passes over the "<empty>" placeholders of unused user slots (and so
    // over categories without a filled patch), and stays where no filled patch lies further.
    // The browser follows the patch loaded into the channel, without loading; only for the channel
    // being edited (negative: it).
    virtual void updateCtgPth(int chan);
    // Loads patch pth of category ctg into chan, first resetting the channels beyond the new patch
    // that the previous combination loaded into chan occupied. Nothing for a patch the category
    // does not hold.
    virtual void loadPatch(int chan, int ctg, int pth);
    // Patch pth of the current category gets the colour (0..8); saved to the colour file when asked.
    virtual void setPatchColor(int pth, int colour, bool save);
    // The program-name field's text, cut at a character boundary to fit `size` bytes with its
    // terminating zero.
    virtual void getProgramName(char* out, std::size_t size);
    // The program-name field, and the keyboard strip's category line when categoryName is not null.
    virtual void setProgramName(const char* name, const char* categoryName);
    // The keyboard strip names the category and the patch loaded into the channel being edited
    // (empty lines for a channel without one). For channel 1 the patch line is the program's name,
    // which a load into channel 1 sets to the patch's and the host may change.
    void showChanPatch();
    // The channel list's name field of the channel.
    virtual void setChanName(int chan, const char* name);

    int currentCategory() const { return curCategory; }
    int currentPatch() const { return curPatch; }

    // The controls the browser writes and places its menus at. The pages' construction fills them;
    // a control that does not exist (null) is skipped.
    struct tBrowserControls {
        // The category list's rows (inside the scroll view of panelCategories), then the patch grid.
        VSTGUI::CControl* ctgNumber[maxPatchCategories];
        VSTGUI::CControl* ctgName[maxPatchCategories];
        VSTGUI::CControl* pthNumber[numPatchRows];
        VSTGUI::CControl* pthName[numPatchRows];
        // The keyboard strip.
        VSTGUI::CControl* categoryLine;
        VSTGUI::CControl* programName;
        VSTGUI::CControl* saveButton;
        // The channel list.
        VSTGUI::CControl* chanName[prm::numChans];
    };

protected:
    tBrowserControls browser{};

private:
    enum class tRowState { unselected, selected, empty };
    // The colours of a row of the category list or the patch grid: its number and name labels.
    void colourRow(VSTGUI::CControl* number, VSTGUI::CControl* name, int row, int colour, tRowState state);
    void colourCategoryRow(int ctg, tRowState state);
    // The patch's row; an empty row (beyond the category's patches) takes no mouse input.
    void showPatchRow(int row, const tPatchSummary* patch, tRowState state);
    // Scrolls the category list so that row ctg is visible.
    void keepCategoryInView(int ctg, int count);
    // The list position of the category that the program names for the channel: 0 for a number
    // that is not loaded, -1 when no category is loaded.
    int categoryOfChannel(int chan, int count);
    // A corner of the control in the window's own pixels (zoom applied); the window's corner when
    // there is no control.
    void menuPoint(const VSTGUI::CControl* control, bool right, bool bottom, int* x, int* y) const;
    // Where a menu opens: the point given in unscaled units, scaled to the window's own pixels, or
    // without one the field's bottom-left corner.
    void pointOrField(const VSTGUI::CPoint* at, const VSTGUI::CControl* field, int* x, int* y) const;

    // The pattern (lane -1) and lane file commands of the sequencer page
    // (ondrixEditorPatternFiles.cpp), and the import of a Standard MIDI File into the channel's
    // lanes (-1) or one lane, which restores the cleared steps when the engine refuses the file.
    void seqFileLoad(int lane);
    void seqFileSave(int lane);
    int seqImportSMF(kavoStr& path, int chan, int lane);
    // The first registered control of the tag, or null.
    VSTGUI::CControl* controlOfTag(int tag);

protected:
    tShownControls ctl{};

private:
    // The stages of the display routine: whatever page is open; the mixer; the sequencer page and
    // the edit pages for the channel being edited.
    void showAlways(int id, int group, int chan, int local, float value);
    void showEvent(int id, float value);
    void showGlobal(int local, float value);
    void showMixer(int group, int chan, int local, float value);
    void showSeqPage(int group, int chan, int local, float value);
    void showEditPage(int group, int chan, int local, float value);
    void showMelody(int local, float value);
    void showDrumSlot(int chan, int local, float value);
    void showCommon(tChanStrip& strip, int chan, int local, float value);
    void showInsertType(tEditCommon& common, int insert);
    // One stage (0 attack, 1 decay, 2 sustain, 3 release) of a melody envelope: its handle through
    // the displays, the sustain also on its fader; the drum slot's attack (0) or release (1).
    void showEnvelope(tEnvelope envelope, int stage, VSTGUI::CControl* sustainFader, float value);
    void showDrumEnvelope(int stage, float value);
    // The wave's name on the label; an empty text for no wave or one that is not loaded.
    void showWaveName(VSTGUI::CControl* label, const tWavetableID& wave);
    // Every pad's name from the channel's kit.
    void showPadNames(int chan);
    // The insert type selectors and their parameter names in the skin's default or disabled text
    // colour.
    void colourInserts(tEditCommon& common, bool enabled);
    // The skin's text colour (0 default .. 4 disabled) on a text control; nothing when the skin has
    // no colours.
    void setTextColour(VSTGUI::CControl* control, int colour);
    // The engine's text of the parameter's stored value.
    void showEngineText(VSTGUI::CControl* label, int index);

    // ==== The sequencer page (ondrixEditorSeq.cpp) ====================================================
    // The step grid of the current channel's part (16 columns of the 64 steps of each lane), the
    // play marks, the keyboard cursor with its block selection, the block edits on it, and the
    // value menus of the root, the length, a lane's base and a step's note (the menu functions
    // are declared with the dispatch's calls above). The cursor and the selection belong to the
    // editor, not to a channel: they keep their columns when the channel or the part changes.
public:
    static constexpr int numSeqColumns = prm::laneSteps / numSeqParts;

    // The text of step code n (-48..48) in a lane of base `base`: the note's name while the base
    // is a note and base + n lies in 0..128, else "0" ("&0" in a menu) or the signed offset.
    // Always true.
    virtual bool seqGetNoteStr(int n, int base, kavoStr* out, bool menuForm);
    // The engine's play-position report of a channel (its event): the play mark moves, and with
    // the configuration's part follow the channel's part follows the step.
    virtual void setSeqCurStep(int chan, int step);
    // The play mark alone moves with followPart false (a reset of the displays moves it so).
    void moveSeqPlayMark(int chan, int step, bool followPart);
    // The cursor (created at lane 0, column 0 by the first move) and, with extend, the selection
    // grown or shrunk from the cursor's side; without extend the selection is the cursor's cell.
    virtual void navigateSeqStep(int delta, bool extend);
    virtual void navigateSeqLane(int delta, bool extend);
    // Redraws note texts and/or volume faders (lane negative: all five; step negative: the 16 of
    // the shown part, with every cell image; a given step draws its column in the shown part).
    virtual void updateSeqStep(int lane, int step, bool note, bool volume);
    // The text colours of a lane's note cells (negative: all): the lane on or off, the cursor's.
    virtual void updateSeqLaneFontColor(int lane);
    // The cell images (lane negative: all; step negative: the shown part's 16): by beat group,
    // the selection, the current channel's play step.
    virtual void updateSeqStepBackColor(int lane, int step);
    // The step numbers under the grid's columns, for the part shown (1..16 for the first).
    void numberSeqSteps(int part);
    // The engine's block edits on the selection at the cursor; nothing without a cursor. Double
    // and half move the selection's end by the block's new length, kept on the grid.
    virtual void copySeqBlock();
    virtual void pasteSeqBlock(bool insert);
    virtual void deleteSeqBlock(bool closeGap);
    virtual void doubleSeqBlock(bool moveRest);
    virtual void halfSeqBlock(bool moveRest);

    // The grid's controls per lane and column. The page's construction fills them; a control
    // that does not exist (null) is skipped.
    struct tSeqGridControls {
        VSTGUI::CControl* note[prm::numLanes][numSeqColumns];
        VSTGUI::CControl* volume[prm::numLanes][numSeqColumns];
    };

protected:
    tSeqGridControls seqGrid{};

private:
    // The selection as the block edits and the images use it: within lanes 0..4 and columns
    // 0..15, the cursor's cell when it is empty; false without a cursor.
    bool seqSelection(int* firstLane, int* lastLane, int* firstStep, int* lastStep) const;
    // The arguments of a block edit: the cursor's cell as the target, and the selection.
    struct tSeqBlock {
        int targetLane = 0, targetStep = 0, firstLane = 0, lastLane = 0, firstStep = 0, lastStep = 0;
    };
    bool seqBlock(tSeqBlock* block) const;
    void navigateSeq(int delta, bool extend, int at, int first, int last, int count);
    // A cell's text colour: the cursor's highlight, else its lane's.
    void colourSeqCell(int lane, int column);
    // The menus of a note value: the octave submenus (ids note + 1, the ticked note's submenu
    // ticked), and the popup of the value menus.
    void appendSeqNoteSubmenus(kavoMenu& menu, int ticked);
    unsigned long long popupSeqMenu(kavoMenu& menu, VSTGUI::CControl* control, bool atTicked);

    // ==== Keyboards, drum pads and computer keys =====================================================
    // The on-screen keyboard and its wheels (ondrixEditorKeys.cpp), the drum pads with their lamps
    // (ondrixEditorPads.cpp) and the computer keyboard as note keys and shortcuts
    // (ondrixEditorComputerKeys.cpp). Notes always go to the channel being edited: a key over the
    // layer of channels linked to it, a pad on that channel alone. The state of keys, pads and
    // wheels is guarded by the editor's lock, which is let go before every call of the engine (the
    // engine's calls take the instance lock, which comes before the editor's).
public:
    // The computer's note keys play from this note with this value (velocity 97).
    static constexpr int computerKeyBaseNote = 48;
    static constexpr float computerKeyValue = 0.75f;
    // Seconds a pad's lamp flashes after each pad-on report.
    static constexpr float padFlashTime = 0.099f;
    // The lamp of a pad: flashing, held, in the mute group of the selected slot, dark.
    static constexpr float padLampFlash = 1.0f;
    static constexpr float padLampHeld = 0.67f;
    static constexpr float padLampGroup = 0.33f;
    // Positions in seqCursor: the cursor's column and lane, and the block selection's first and
    // last column and lane (-1: none).
    enum tSeqCursor {
        seqCursorStep,
        seqCursorLane,
        seqSelFirstStep,
        seqSelLastStep,
        seqSelFirstLane,
        seqSelLastLane
    };

    // Key `key` (0..87) of the channel being edited shown pressed or not; every key.
    virtual void updateKeyboard(int key);
    virtual void updateKeyboards();
    // Stores a wheel's position (0 pitch bend, 1 modulation) and, for the channel being edited,
    // queues it for the wheel's control. Nothing calls it.
    virtual void setKeyboardWheel(int chan, int wheel, float v);
    // The wheels show the stored positions of the channel being edited.
    virtual void updateKeyboardWheels();
    // A pad's lamp from its holds, its flash and the mute group of the selected slot (negative:
    // all 65).
    virtual void updateDrumSlotLED(int slot);
    // Selects a drum slot of the channel being edited and, with `play`, plays it (v above 0 gives
    // the velocity), stops it (v 0) or only selects it (v below 0).
    virtual void setCurDrumSlot(int slot, bool play, float v);
    // Every pad shown unselected.
    virtual void resetDrumSlots();

    // The controls of the keys and the pads. The keyboard strip's and the drum page's
    // construction fill them; a control that does not exist (null) is skipped.
    struct tPlayControls {
        VSTGUI::CControl* key[numScreenKeys];
        VSTGUI::CControl* drumPad[prm::numDrumSlots];
        VSTGUI::CControl* drumLamp[prm::numDrumSlots];
        // Each pad's slot name in the loaded kit, drawn on the pad.
        VSTGUI::CControl* padName[prm::numDrumSlots];
    };

protected:
    bool doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    bool doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;

    tPlayControls playCtl{};

private:
    // The layer of channels on which a key played by the user started its note (first -1: none).
    struct tHeldNote {
        int8_t first = -1;
        int8_t last = -1;
    };
    // Ends every note that the user started with key k, on the layer where it started, and shows
    // the key released there; false when the user held no note of the key.
    bool releaseHeldNote(int k);
    // The rules of the computer keys (ondrixEditorComputerKeys.cpp), each true when it used the key.
    bool browserKeyDown(const VstKeyCode& key);
    bool shortcutKeyDown(const VstKeyCode& key);
    bool pageKeyDown(const VstKeyCode& key, bool shift, bool alternate, bool control, bool anyModifier);
    bool mixerKeyDown(int character);
    bool browserPageKeyDown(int character, bool control, bool anyModifier);
    bool seqKeyDown(const VstKeyCode& key, bool shift, bool alternate, bool control, bool anyModifier);
    void resetSeqLanes();
    void transposeSeqSteps(int delta);
    bool enterSeqSteps(const VstKeyCode& key, bool alternate);
    // Calls `step` with the index in the lane of every selected step of the grid; false without a
    // cursor.
    bool forSelectedSteps(const std::function<void(int lane, int step)>& step);
    // The patch categories loaded.
    static int loadedCategories();

    // Per channel and key: the layer on which the user's key started its note.
    tHeldNote heldNotes[prm::numChans][numScreenKeys]{};
    // Per key: a computer note key started its note, so its release ends it whatever the modifiers
    // or Caps Lock then.
    bool computerKeyHeld[numScreenKeys]{};

    // ==== Controller-assignment commands (ondrixEditorAssign.cpp) ===================================
public:
    // The assignment overlay on or off: the configuration's showAssignMap, changed as one field of
    // the shared record (changeConfigValue) and saved; the overlay follows.
    virtual void toggleAutomationMap();
    // After the user's OK: the controller assignments reset to the factory set (secondSet: with
    // the set of the inserts, the sends and the velocity amounts after it), or all cleared; then
    // saved and the overlay refreshed. The host automation map stays as it is.
    virtual void MIDIassignReset(bool secondSet);
    virtual void MIDIassignClear();
    // Writes the report of every assignment and has it opened; a box only when it cannot be
    // written.
    virtual void MIDIassignReport();

private:
    // Every control of the tag: the setup page's, and the switches that the browser and the
    // sequencer page show as well.
    void showSetupValue(int tag, float value);
    void forEachSetupControl(int tag, const std::function<void(VSTGUI::CControl*)>& action);

    // ==== The channel strip and the channel menu ======================================================
    // The switch of the channel being edited, the colours of the channel rows and the mixer rows,
    // and the channel menu with its clipboard (ondrixEditorChannels.cpp). The clipboard belongs to
    // the process: a channel copied in one instance's editor pastes in another's. It is used from
    // the host's one user-interface thread only, so nothing guards it.
public:
    // The channel menu's items.
    static constexpr unsigned long long chanMenuCopy = 11;
    static constexpr unsigned long long chanMenuPaste = 12;
    static constexpr unsigned long long chanMenuSwap = 13;
    static constexpr int chanClipNameSize = 24;
    // The channel block's values from "Chan.Mode" on (locals 17 .. 1,805) and the channel's name;
    // empty (valid false) until the first copy, never emptied again.
    struct tChanClip {
        bool valid;
        float values[prm::chanBlockSize];
        char name[chanClipNameSize];
    };
    static tChanClip chanClip;

    // Makes chan the channel being edited, in the editor and in the engine (which lets go of what
    // priority mode held on the old channel's layer), and shows it on the open pages. The channel
    // already being edited keeps the browser's patch channel count and is shown again.
    virtual void setCurChan(int chan);
    // Recolours one channel's row and mixer row (negative: all 16); only while the window is open.
    virtual void updateChanColor(int chan);
    // The channel menu at the channel's number button: true after a paste or a swap (the channel's
    // values changed), false after a copy or when cancelled.
    virtual bool chanMenu(int chan);
    // The clipboard's actions. A paste or a swap keeps the channel's "Chan.Link" and the
    // clipboard's, and writes through the engine's value gate in ascending order; with an empty
    // clipboard they do nothing.
    virtual void chanCopy(int chan);
    virtual void chanPaste(int chan);
    virtual void chanSwap(int chan);

protected:
    // The edit pages' common blocks carry the tags of the channel being edited for locals
    // "Chan.Mode" .. "Send.Reverb"; the inserts after them keep channel 1's (tag2index adds the
    // channel). Their direct-input areas are directInput.global's first ones, by mode and
    // local - "Chan.Mode"; a slot without an area stays null.
    static constexpr int numCommonAreas = prm::ifxOn - prm::chanMode;
    static_assert(prm::chanMode == prm::commonFirst && numCommonAreas <= prm::numCommon);

private:
    // Gives the common blocks of both edit pages and their areas the current channel's tags.
    void retagEditCommon();
    // ==== Scala files and drum-slot files ==============================================================
    // The tuning menu's file items with the Scala reader and writer (ondrixEditorScala.cpp), and the
    // drum-slot menu with its clipboard and the ".pds" files (ondrixEditorDrumSlot.cpp); the file
    // formats themselves are editor/files'. The drum-slot clipboard belongs to the process like the
    // channel clipboard: a slot copied in one instance's editor pastes in another's, on the host's one
    // user-interface thread, so nothing guards it.
public:
    static constexpr unsigned long long tuningMenuLoad = 101;
    static constexpr unsigned long long tuningMenuSave = 102;
    static constexpr unsigned long long drumSlotMenuCopy = 11;
    static constexpr unsigned long long drumSlotMenuPaste = 12;
    static constexpr unsigned long long drumSlotMenuSwap = 13;
    static constexpr unsigned long long drumSlotMenuLoad = 21;
    static constexpr unsigned long long drumSlotMenuSave = 22;

    // Reads a Scala file into the selected user scale, in the program and in the configuration,
    // which is saved: 0; 1 while a preset is selected (the file is not opened); 3 when the file
    // cannot be opened.
    virtual int loadScalaScale(const kavoStr& path);
    // Writes the selected scale as a Scala file of 12 pitches: 0, or 3 (the old file stays).
    virtual int saveScalaScale(const kavoStr& path);

    // The 17 values of a drum slot; valid 0 until the first copy, never emptied again.
    struct tDrumSlotClip {
        int32_t valid;
        float values[prm::drumSlotSize];
    };
    static tDrumSlotClip drumSlotClip;

    // The clipboard's actions on a slot of the channel being edited, through the engine's value
    // gate; with an empty clipboard paste and swap do nothing.
    virtual void drumSlotCopy(int slot);
    virtual void drumSlotPaste(int slot);
    virtual void drumSlotSwap(int slot);
    // A ".pds" file into the slot, each value through the value gate: 0, 3 (cannot be opened) or 6
    // (shorter than a slot: the slot keeps its values). Out of the slot: 0 or 3.
    virtual int drumSlotLoad(int slot, const kavoStr& path);
    virtual int drumSlotSave(int slot, const kavoStr& path);

private:
    // The index of field k (0..16) of a drum slot of the channel being edited.
    int drumSlotIndex(int slot, int k) const;
    // The kinds of file the editor's dialogs open and save.
    enum class tFileKind { pattern, lane, scala, drumSlot, count };
    // The file dialog of a menu's file item. The name it proposes is `name`, or with an empty one
    // the name of the first path stored under keys (null-ended); it starts in the folder of the
    // kind's last file, else of that stored path. On confirmation the chosen path is stored under keys[0] and
    // true returned.
    bool chooseFile(tFileKind kind, bool save, const char* const* keys, const kavoStr& name, const char* ext,
                    const char* description, const char* subject, kavoStr* path);
    // The last file the kind's loads and saves chose while the instance lives (empty before the
    // first): where its next dialog starts, whichever way it goes.
    kavoStr lastFiles[int(tFileKind::count)];
    // The error box of a failed file operation: the path (editorText::shownPath), the result's
    // text, the instrument's title.
    void showFileError(const kavoStr& path, int result);
};

// ==== The patch browser ==================================================================================
// The browser page's category list and patch grid, the patch menu of each channel, the save menu of
// the keyboard strip, the patch colours, and the program-name and channel-name fields
// (ondrixEditorBrowser.cpp). The engine's patch list is read through copies taken under its lock
// (copyPatchCategory, instrument/files/patchList.h), never through pointers into it.

// The user categories' submenu tree of the save menu: per user category a submenu of its patches
// in blocks of 32, each patch with the id base x 128 + category x 128 + index + 1, patch pth of
// category ctg ticked. A bank that is not full offers its next index as "<empty>" too, and nothing
// beyond it. The caller attaches the menu as a submenu, which then owns it.
kavoMenu* _makePatchMenu(kavoWnd* wnd, int base, int ctg, int pth);

// ==== Controller-assignment and automation menus (ondrixEditorAssign.cpp) ==============================
// The controller-code chooser: the codes 0..127 in four submenus of 32 ("000~031" .. "096~127"),
// then "More..." with the four other sources; ids group x 1,000 + 1,000 + code, the group limited
// to 0..15. The codes a controller cannot sensibly drive from (bank select, the parameter-number
// controllers, the channel mode messages) are disabled; `code` (0: none) is ticked with its
// submenu. The host-slot chooser: the 128 slots in four submenus, titled by the plug-in's own
// parameter names; ids group x 1,000 + 1,000 + slot; `current` is the slot + 1 (0: none), ticked.
// The caller attaches either as a submenu, which then owns it.
kavoMenu* _makeMIDICCMenu(kavoWnd* wnd, int group, unsigned int code);
kavoMenu* _makeAutomationMenu(AudioEffect* plugin, kavoWnd* wnd, int group, unsigned int current);

// The engine's editor factory (instrument/editorLink.h): an Ondrix_Editor for the instance.
tEditorLink* makeOndrixEditor(Ondrix& instrument);

// The note offset (0..32) of a computer note key's character, from the base note; -1 for a
// character that plays no note. Characters are compared as the kit delivers them.
int getNoteFromKey(int c);
