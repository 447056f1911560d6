// The panels of the instrument editor and the page switches. Every panel is a container made once
// at construction with its controls in it; the channel list and the keyboard strip are always shown
// while the window is open, and one page at a time right of the channel list: a switch takes the
// shown page out of the window and puts the other in. The category list is a scroll view inside
// the browser page. The read-out and the send effects' block is one set of controls held by the
// mixer, melody and drum pages at once; only the page shown draws it.
#include "editor/Ondrix_Editor.h"

#include "editor/displayForms.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/syncConfig.h"
#include "platform/gui/CScrollView.h"

#include <algorithm>

using VSTGUI::CControl;
using VSTGUI::CRect;
using VSTGUI::CViewContainer;

namespace {

// Where each panel lies in the window (the category list: inside the browser page, below).
struct tPanelPlace {
    int x, y;
};
constexpr tPanelPlace kPanelPlaces[Ondrix_Editor::numPanels] = {
    {0, 0}, {0, 446}, {157, 0}, {157, 0}, {0, 0}, {157, 0}, {157, 0}, {157, 0}, {157, 0},
};

// The category list's view inside the browser page, and its rows.
const CRect kCategoryView(452, 41, 554, 404);
constexpr double kCategoryWidth = 102.0;
constexpr double kCategoryMinHeight = 363.0;
constexpr double kCategoryRowPitch = 14.0;
// The list scrolls from this many categories on; fewer scroll by the same step.
constexpr int kCategoryWheelBase = 28;
constexpr int kCategoryRowsShown = 26;
constexpr double kScrollbarWidth = 3.0;
// The kit's style bits for a vertical scrollbar (and the horizontal one, which draws nothing).
constexpr int32_t kCategoryListStyle =
    VSTGUI::CScrollView::kVerticalScrollbar | VSTGUI::CScrollView::kHorizontalScrollbar;
// The skin's colour of the scroller: the tenth, "back-disabled".
constexpr int kScrollerColour = 9;

void setShown(CControl* control, float value) {
    if (!control) return;
    control->setValue(value);
    control->invalid();
}

} // namespace

// ---- The category list ---------------------------------------------------------------------------------

Ondrix_Editor::tCategoryListSize Ondrix_Editor::categoryListSize(int numCategories) {
    const int n = std::max(numCategories, 0);
    return {std::max(kCategoryMinHeight, kCategoryRowPitch * n - 1.0),
            2.0f / static_cast<float>(std::max(n, kCategoryWheelBase) - kCategoryRowsShown)};
}

CViewContainer* Ondrix_Editor::makeCategoryList() {
    int categories = 0;
    {
        // A stored patch swaps the list's arrays under syncConfig.
        kavoSyncScope hold(syncConfig);
        categories = patchList.numCategories;
    }
    const tCategoryListSize listSize = categoryListSize(categories);
    auto* list = new VSTGUI::CScrollView(kCategoryView, CRect(0, 0, kCategoryWidth, listSize.height),
                                         kCategoryListStyle, kScrollbarWidth, nullptr);
    list->setTransparency(true);
    if (VSTGUI::CScrollbar* bar = list->getVerticalScrollbar()) {
        if (skin && skin->colors && skin->colorCount > kScrollerColour)
            bar->setScrollerColor(skin->colors[kScrollerColour]);
        bar->setBackgroundColor(VSTGUI::kTransparentCColor);
        bar->setFrameColor(VSTGUI::kTransparentCColor);
        bar->setWheelInc(listSize.wheelIncrement);
        CRect barSize = bar->getViewSize();
        barSize.top -= 1.0;
        bar->setViewSize(barSize);
    }
    return list;
}

// ---- Panels --------------------------------------------------------------------------------------------

VSTGUI::CControl* Ondrix_Editor::mkAKnob(int x, int y, const char* name, int tag, int n) {
    return kavoVSTEditor::mkAKnob(x, y, name, tag, n);
}

void Ondrix_Editor::attachPanel(int n, const char* image) {
    if (n < 0 || n >= numPanels || panels[n]) return;
    if (n == panelCategories) {
        panels[n] = makeCategoryList();
    } else {
        panels[n] = mkContainer(kPanelPlaces[n].x, kPanelPlaces[n].y, image);
        panels[n]->setTransparency(true);
    }
    for (VSTGUI::CView* view : panelViews[n])
        panels[n]->addView(view);
    for (int i = panelControls[n][0]; i < panelControls[n][1]; ++i)
        panels[n]->addView(controls.getItem(i)->getControl());
    if (n == panelMixer || n == panelMelody || n == panelDrum) attachSFX(panels[n]);
}

void Ondrix_Editor::attachSFX(CViewContainer* container) {
    if (!container) return;
    // addView passes over a control not made (yet).
    container->addView(ctl.indicatorName);
    container->addView(ctl.indicatorValue);
    for (int e = 0; e < 2; ++e) {
        container->addView(ctl.sendOn[e]);
        for (CControl* knob : ctl.sendKnob[e])
            container->addView(knob);
        container->addView(ctl.sendLevel[e]);
    }
    for (CControl* area : life.sendArea)
        container->addView(area);
    for (int i = sendBlockControls[0]; i < sendBlockControls[1] && i < controls.len(); ++i) {
        CControl* control = controls.getItem(i)->getControl();
        if (std::any_of(captions.begin(), captions.end(),
                        [control](const tCaptionLink& link) { return control && link.caption == control; }))
            container->addView(control);
    }
}

void Ondrix_Editor::detachPanels() {
    for (int n = 0; n < numPanels; ++n)
        detachPanel(n);
}

void Ondrix_Editor::detachPanel(int n) {
    if (n < 0 || n >= numPanels || !panels[n]) return;
    // The controls stay the editor's; only the panel's references to them go.
    panels[n]->removeAll(true);
    panels[n]->forget();
    panels[n] = nullptr;
    panelOpen[n] = false;
}

void Ondrix_Editor::deletePanels() {
    for (int n = 0; n < numPanels; ++n)
        deletePanel(n);
    // The read-out and the send block belong to three panels and to none of their ranges.
    releaseControls(sendBlockControls);
}

void Ondrix_Editor::deletePanel(int n) {
    if (n < 0 || n >= numPanels) return;
    for (VSTGUI::CView* view : panelViews[n])
        view->forget();
    panelViews[n].clear();
    releaseControls(panelControls[n]);
}

void Ondrix_Editor::releaseControls(int (&range)[2]) {
    for (int i = range[0]; i < range[1] && i < controls.len(); ++i) {
        kavoVGControl* record = controls.getItem(i);
        // A caption's link goes with its control or its words.
        std::erase_if(captions, [record](const tCaptionLink& link) {
            return link.caption == record->getControl() || link.control == record->getControl();
        });
        if (CControl* control = record->getControl()) control->forget();
        // Nothing may find a control that is gone by its tag.
        *record = kavoVGControl();
    }
    range[0] = range[1] = 0;
    onCreated();
}

// ---- Opening and closing pages ---------------------------------------------------------------------------

float Ondrix_Editor::pageValue(int page) {
    return static_cast<float>(std::clamp(page, 0, numPages - 1)) / (numPages - 1);
}

Ondrix_Editor::tPage Ondrix_Editor::pageOf(float value) {
    return static_cast<tPage>(displayForm::scaled(value, numPages - 1));
}

VSTGUI::CControl* Ondrix_Editor::pageButtonOf(int n) const {
    switch (n) {
    case panelMixer:
        return life.pageButton[pageMixer];
    case panelBrowser:
        return life.pageButton[pagePreset];
    case panelSeq:
        return life.pageButton[pageSeq];
    case panelMelody:
    case panelDrum:
        return life.pageButton[pageEdit];
    case panelSetup:
        return life.pageButton[pageSetup];
    default:
        return nullptr;
    }
}

void Ondrix_Editor::takeFocusAway() {
    if (frame && frame->getFocusView()) frame->setFocusView(nullptr);
}

void Ondrix_Editor::closePanels(int keep) {
    if (keep < 0) {
        for (int n = 0; n < numPanels; ++n)
            closePanel(n);
        return;
    }
    for (int n = panelMixer; n < numPanels; ++n) {
        if (n == keep || (n == panelCategories && keep == panelBrowser)) continue;
        closePanel(n);
    }
}

void Ondrix_Editor::closePanel(int n) {
    if (n < 0 || n >= numPanels) return;
    // A field being typed into ends before its page goes.
    takeFocusAway();
    setShown(pageButtonOf(n), 0.0f);
    if (n == panelCategories || !panelOpen[n]) return;
    if (n == panelBrowser && panels[panelCategories]) {
        panels[n]->removeView(panels[panelCategories], true);
        panelOpen[panelCategories] = false;
    }
    if (frame && panels[n]) frame->removeView(panels[n], true);
    panelOpen[n] = false;
    if (n == panelBrowser) patchChannelCount = 0;
}

void Ondrix_Editor::showPage(int n) {
    if (panelOpen[n]) closePanel(n);
    closePanels(n);
    // The category list goes into the browser before the browser goes into the window.
    if (n == panelBrowser && panels[n] && panels[panelCategories]) {
        panels[n]->addView(panels[panelCategories]);
        panelOpen[panelCategories] = true;
    }
    if (frame && panels[n]) frame->addView(panels[n]);
    raiseLabelOverlay();
    setShown(pageButtonOf(n), 1.0f);
    panelOpen[n] = true;
}

void Ondrix_Editor::openMain() {
    for (const int n : {panelChannels, panelKeyboard}) {
        if (frame && panels[n]) frame->addView(panels[n]);
        panelOpen[n] = true;
    }
    raiseLabelOverlay();
    if (engine) engine->getCurPatch(curChan, &curCategory, &curPatch);
}

void Ondrix_Editor::openPage(tPage page) {
    switch (page) {
    case pagePreset:
        openPreset();
        break;
    case pageSeq:
        openSeq();
        break;
    case pageEdit:
        openEdit(true);
        break;
    case pageSetup:
        openSetup();
        break;
    default:
        openMixer();
        break;
    }
}

void Ondrix_Editor::openMixer() {
    showPage(panelMixer);
    indicatorEnabled = false;
    if (engine) engine->updateChanCommonParams(-1, false);
    indicatorEnabled = true;
    updateAutomationMap(true);
}

void Ondrix_Editor::openPreset() {
    showPage(panelBrowser);
    setShown(life.autoLoad, configCopy.autoLoadPatch ? 1.0f : 0.0f);
    curCategory = -1;
    updateCtgPth(-1);
    updateAutomationMap(true);
}

void Ondrix_Editor::openSeq() {
    showPage(panelSeq);
    setShown(life.follow, configCopy.seqPartFollow ? 1.0f : 0.0f);
    if (!bulkUpdate && engine) engine->updateChanSeqParams(curChan, false);
    updateAutomationMap(true);
}

void Ondrix_Editor::openEdit(bool update) {
    const int mode = engine ? engine->getChanMode(curChan) : chanModeMelody;
    const int n = mode == chanModeDrum ? panelDrum : panelMelody;
    if (panelOpen[n]) closePanel(n);
    if (mode == chanModeMelody || mode == chanModeDrum) closePanels(n);
    indicatorEnabled = false;
    if (frame && panels[n]) frame->addView(panels[n]);
    raiseLabelOverlay();
    setShown(pageButtonOf(n), 1.0f);
    panelOpen[n] = true;
    editPageMode = mode;
    // The blocks may have been made, or the channel chosen, since the last switch retagged them.
    retagEditCommon();
    if (update && engine) {
        engine->updateChanCommonParams(curChan, false);
        if (mode == chanModeDrum) {
            resetDrumSlots();
        } else {
            // The display greys the arpeggiator's selectors while the sequencer plays the channel;
            // the read-out is off here, so only those controls follow.
            setParam(prm::chanIndex(curChan, prm::seqOn), engine->getSeqOn(curChan) ? 1.0f : 0.0f);
        }
        engine->updateChanMDParams(curChan, false, false);
        resetParamIndicator();
    }
    indicatorEnabled = true;
    updateAutomationMap(true);
}

void Ondrix_Editor::openSetup() {
    showPage(panelSetup);
    updateSetup();
    updateAutomationMap(true);
}
