// The instrument editor's life: the rest of its construction at the first open (skin, root area,
// pages, panels), its destruction, the host's hooks (open, close, suspend, resume, the two halves
// of idle) and the rebuild that the first idle after an open performs.
//
// Everything here runs on the host's user-interface thread, except suspend and resume: the host
// switches the instance on whatever thread it likes, under the instance lock, so these two only
// leave a request that the next idle carries out here, where the controls live.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "instrument/Ondrix.h"
#include "instrument/state/editorEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using VSTGUI::CControl;
using VSTGUI::CPoint;

namespace {

// The panels' background images; the category list is a scroll view without one.
constexpr const char* kPanelImages[Ondrix_Editor::numPanels] = {
    "02-back-channel", "01-back-keyboard", "03-back-mixer", "04-back-browser", nullptr,
    "05-back-seq",     "06-back-melody",   "07-back-drum",  "08-back-setup",
};
// The keyboard strip lies this far down the window; its keys measure the mouse from its top.
constexpr double kKeyboardTop = 446.0;
// Seconds between two idle calls when the host's clock went backwards.
constexpr float kIdleStep = 0.033f;
constexpr int firstKeyTag = evKey + firstKeyNote;
constexpr int lastKeyTag = evKey + lastKeyNote;

// The control under a point of the window, as the frame finds it but passing over the label
// overlay: it lies above every panel only to draw.
CControl* controlAt(const VSTGUI::CFrame& frame, const VSTGUI::CView* overlay, const CPoint& where) {
    const CPoint local = where - frame.childOrigin();
    for (int32_t i = frame.getNbViews() - 1; i >= 0; --i) {
        VSTGUI::CView* view = frame.getView(i);
        if (view == overlay || !view->isVisible() || !view->getViewSize().pointInside(local)) continue;
        if (auto* container = dynamic_cast<VSTGUI::CViewContainer*>(view))
            if (VSTGUI::CView* inner = container->getViewAt(local, true)) view = inner;
        return dynamic_cast<CControl*>(view);
    }
    return nullptr;
}

} // namespace

// ---- Construction and destruction ------------------------------------------------------------------

void Ondrix_Editor::build() {
    // Made from the images the first open loaded just before.
    rootArea = mkArea(0, 0, kWidth, kHeight, tagRootArea, VSTGUI::kTransparentCColor);
    labelOverlay = new vgcLabelOverlay(VSTGUI::CRect(0, 0, kWidth, kHeight));

    prepareMain();
    prepareMixer();
    preparePreset();
    prepareSeq();
    prepareEdit();
    prepareSetup();
    // The dispatch gives the read-out's value field the focus for direct entry.
    paramValueField = dynamic_cast<vgcTextEdit*>(ctl.indicatorValue);
    for (int n = 0; n < numPanels; ++n)
        attachPanel(n, kPanelImages[n]);
    separateAssignLabels();

    applyColors();
    onCreated();
}

Ondrix_Editor::~Ondrix_Editor() {
    // This class's close, not the base's, must see the window go: the panels leave the frame
    // before the frame goes. Then the panels, the controls and the root area, and only then the
    // controls' shared fonts.
    Ondrix_Editor::close();
    detachPanels();
    deletePanels();
    paramValueField = nullptr;
    if (rootArea) {
        for (int i = 0; i < controls.len(); ++i)
            if (controls.getItem(i)->getControl() == rootArea) *controls.getItem(i) = kavoVGControl();
        rootArea->forget();
        rootArea = nullptr;
    }
    if (labelOverlay) labelOverlay->forget();
    labelOverlay = nullptr;
    onCreated();
    vgcCustomClose();
}

// ---- Open and close ----------------------------------------------------------------------------------

void Ondrix_Editor::requestRebuild() {
    kavoSyncScope hold(lock);
    rebuildRequested = true;
}

bool Ondrix_Editor::doOpen(void*) {
    if (!frame || windowIsOpen) return false;
    windowIsOpen = true;
    copyConfig();
    // The skin is read here, once per open and never for an instance whose window stays shut; the
    // controls are made at the first open, from the images it loads.
    const bool first = !rootArea;
    if (first) {
        // The skins lie in the application's data folder (which ends in a separator), whatever
        // the host's working folder is.
        if (engine) skinsRoot = engine->getPathApp() + "skins/";
        scalePercent = static_cast<int>(configCopy.uiScale);
        loadImageList();
    }
    setSkin(configSkinName(), scalePercent);
    if (first) {
        build();
        // The scale and skin labels exist only now.
        applySkin(static_cast<int>(std::lround(scale * 100.0)));
    }
    // Under every panel; the panels come with the first idle.
    if (rootArea) frame->addView(rootArea);
    requestRebuild();
    return true;
}

void Ondrix_Editor::doClose() {
    kavoVSTEditor::doClose();
    if (frame) {
        closePanels(-1);
        // The frame's reference goes; the editor keeps its own for the next open.
        if (rootArea) frame->removeView(rootArea, true);
        if (labelOverlay) frame->removeView(labelOverlay, true);
    }
    windowIsOpen = false;
}

// ---- Suspend and resume ------------------------------------------------------------------------------
// Any thread, under the instance lock: the pads' lamps and the transient displays are views of the
// user-interface thread, which may be drawing them right now. The next idle resets them there.

void Ondrix_Editor::doSuspend() {
    kavoSyncScope hold(lock);
    suspendRequested = true;
}

void Ondrix_Editor::doResume() {
    kavoSyncScope hold(lock);
    resumeRequested = true;
}

// ---- Idle --------------------------------------------------------------------------------------------

void Ondrix_Editor::copyConfig() {
    if (!engine) return;
    // Read before the copy: a change that lands in between is copied again at the next idle.
    configCopiedAt = Ondrix::configChangeCount();
    engine->getConfigValue(&configCopy);
}

void Ondrix_Editor::doIdleBefore() {
    kavoVSTEditor::doIdleBefore();
    if (engine) {
        // The copy takes the instance lock and syncConfig: only when the record changed.
        if (Ondrix::configChangeCount() != configCopiedAt) copyConfig();
        // MIDI learn runs on the audio thread, which writes no file: the map it changed is saved
        // here rather than only when the host suspends or closes the instance.
        engine->saveAutomationIfChanged();
    }

    bool suspended = false;
    bool resumed = false;
    bool rebuild = false;
    {
        kavoSyncScope hold(lock);
        suspended = suspendRequested;
        resumed = resumeRequested;
        rebuild = rebuildRequested;
        suspendRequested = false;
        resumeRequested = false;
        rebuildRequested = false;
    }
    if (suspended) resetDrumSlotLED(-1);
    if (resumed) resetGUI();
    if (rebuild) {
        if (windowIsOpen) {
            closePanels(-1);
            openView();
        } else {
            if (engine) engine->updateParams(false);
            resetGUI();
        }
        if (frame) frame->invalid();
    }

    if (indicatorCleared) {
        indicatorCleared = false;
        takeFocusAway();
    }
    followMouse();
}

void Ondrix_Editor::followMouse() {
    // Nothing lies under a mouse that never came over the window.
    CPoint where;
    if (!frame || !frame->getCurrentMouseLocation(where)) return;
    getMousePos(where);
    auto* control = controlAt(*frame, labelOverlay, where);
    const int tag = control ? control->getTag() : -1;

    if (heldScreenKey < 0) {
        // The read-out follows the mouse, but not while a control is dragged or the read-out's own
        // field is being typed into. Off a control with a parameter it names nothing: the last
        // name left standing would belong to a control the mouse is no longer on.
        if (configCopy.paramHover == 1 && getEditDepth() == 0 &&
            frame->getFocusView() != ctl.indicatorValue) {
            if (tag >= 0 && tag < prm::numParams)
                updateParamIndicator(tag, false);
            else if (indicatedParam >= 0)
                resetParamIndicator();
        }
        return;
    }
    if (!control) return;

    // A held screen key slides onto the key under the mouse: the new one sounds first, with the
    // velocity of the point within it, then the old one ends.
    if (tag < firstKeyTag || tag > lastKeyTag) return;
    const int key = tag - firstKeyTag;
    if (key == heldScreenKey) return;
    auto* playKey = dynamic_cast<vgcPlayKeyboard*>(control);
    if (!playKey) return;
    const int previous = heldScreenKey;
    heldScreenKey = key;
    CPoint onStrip(where.x, where.y - kKeyboardTop);
    const float velocity = getPlayKeyboardVol(key, control, playKey->getVelocity(onStrip));
    playKeyboard(curChan, key + firstKeyNote, velocity, true);
    playKeyboard(curChan, previous + firstKeyNote, 0.0f, true);
}

void Ondrix_Editor::doIdleAfter(float elapsed) {
    // The audio clock stands still while nothing is processed; a clock that went back counts as
    // one idle step (so does a value that is no number).
    if (elapsed == 0.0f) return;
    if (!(elapsed > 0.0f)) elapsed = kIdleStep;

    for (int ch = 0; ch < prm::numChans; ++ch) {
        float& timer = chanLampTimers[ch];
        if (timer <= 0.0f) continue;
        timer -= elapsed;
        if (timer > 0.0f) continue;
        timer = 0.0f;
        if (CControl* lamp = ctl.chanLamp[ch]) {
            lamp->setValue(0.0f);
            lamp->invalid();
        }
    }

    // The pads flash only where they are seen.
    if (!engine || !(panelOpen[panelMelody] || panelOpen[panelDrum])) return;
    if (engine->getChanMode(curChan) != chanModeDrum) return;
    for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
        float& timer = padFlashTimers[curChan][slot];
        if (timer <= 0.0f) continue;
        timer -= elapsed;
        if (timer > 0.0f) continue;
        timer = 0.0f;
        updateDrumSlotLED(slot);
    }
}

// ---- The rebuild ---------------------------------------------------------------------------------------

Ondrix_Editor::tPage Ondrix_Editor::storedPage() {
    // The page buttons write global parameter 6 and its report switches the page, so the page the
    // user chose last is the one it holds (the program record's separate page number is written by
    // nothing the editor does).
    if (!engine) return pageMixer;
    return pageOf(engine->getParam(prm::editorPage));
}

void Ondrix_Editor::openView() {
    openMain();
    openPage(storedPage());
    if (!engine) return;
    engine->updateParams(false);
    resetGUI();
    if (void* report = programNameReport()) addParamChange(evProgramName, report);
}

void* Ondrix_Editor::programNameReport() {
    int category = -1;
    int patch = -1;
    if (!engine || !engine->getCurPatch(0, &category, &patch)) return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(category + 1));
}

int Ondrix_Editor::shownPage() const {
    if (panelOpen[panelBrowser]) return pagePreset;
    if (panelOpen[panelSeq]) return pageSeq;
    if (panelOpen[panelMelody] || panelOpen[panelDrum]) return pageEdit;
    if (panelOpen[panelSetup]) return pageSetup;
    return panelOpen[panelMixer] ? pageMixer : -1;
}

void Ondrix_Editor::refreshAfterLostChanges() {
    if (!engine || !frame || !windowIsOpen) return;
    // A lost page change first: opening the page asks the engine for its values as well.
    if (storedPage() != shownPage()) setParam(prm::editorPage, engine->getParam(prm::editorPage));
    // As a bulk update: the read-out keeps the parameter the user touched, and the step grid is
    // drawn once, after the values, rather than once per lane base and part.
    const bool wasBulk = bulkUpdate;
    bulkUpdate = true;
    for (int index = 0; index < prm::numParams; ++index)
        if (index != prm::editorPage) setParam(index, engine->getParam(index));
    bulkUpdate = wasBulk;
    if (panelOpen[panelSeq]) updateSeqStep(-1, -1, true, true);
    // The reports that show something lasting; the meters, lamps and keys report again anyway.
    for (int chan = 0; chan < prm::numChans; ++chan)
        setChanName(chan, engine->getChanName(chan));
    updateBPM();
    updateBPMSync();
    if (void* report = programNameReport()) applyParamChange(evProgramName, report);
}

void Ondrix_Editor::getInfo(tInfo* info) {
    if (!info) return;
    kavoSyncScope hold(lock);
    info->curChan = curChan;
}
