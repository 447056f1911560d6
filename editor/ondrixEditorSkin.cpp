// The instrument editor's side of skins: the browser palette read with a skin's colours, the
// colours of every text control, the scale default, and the panel backgrounds and handles that the
// base's registry does not track.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVGSkin.h"
#include "framework/files/kavoFileCFG.h"
#include "instrument/Ondrix.h"
#include "platform/gui/CScrollView.h"

#include <cstdio>
#include <iterator>

namespace {

// The colour-file keys of the palette's first nine colours; the two row colours have none.
constexpr const char* kPaletteKeys[] = {"gray",   "black",  "blue", "green", "red",
                                        "orange", "purple", "cyan", "olive"};
static_assert(std::size(kPaletteKeys) < Ondrix_Editor::numPaletteColours);

// Indices of the skin's colours.
using enum kavo::tVGSkin::tColorIndex;

// The scale menu's last item: the current scale becomes the configured default.
constexpr int scaleDefaultCode = 11;

void showLabel(VSTGUI::CControl* control, const char* text) {
    if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control)) label->setText(text);
}

} // namespace

bool Ondrix_Editor::loadColors(const kavoStr& path) {
    if (!kavoVSTEditor::loadColors(path)) return false;
    kavoFileCFG file(path, kavoFile::kRead | kavoFile::kText);
    if (file.getError() != 0 || !file.isOpened() || !file.load()) return false;
    kavoStr value;
    for (std::size_t i = 0; i < std::size(kPaletteKeys); ++i) {
        // A skin without the key keeps what the start or an earlier skin set.
        if (file.getValue(kavoStr(kPaletteKeys[i]), &value) && !value.isEmpty())
            palette[i] = kavo::colorFromHex(value);
    }
    file.close();
    applyColors();
    return true;
}

void Ondrix_Editor::setTextPair(VSTGUI::CControl* control, int font, int back) {
    auto* text = dynamic_cast<VSTGUI::CParamDisplay*>(control);
    if (!text || !skin || !skin->colors || back >= skin->colorCount) return;
    // A label's first line carries the kit's own text colour.
    if (auto* label = dynamic_cast<vgcTextLabel*>(control))
        label->setFontColor(skin->colors[font], 0);
    else
        text->setFontColor(skin->colors[font]);
    text->setBackColor(skin->colors[back]);
    text->setDirty();
}

void Ondrix_Editor::applyColors() {
    if (!skin || !skin->colors || skin->colorCount < kavo::tVGSkin::kColorCount) return;
    for (VSTGUI::CControl* name : browser.chanName)
        setTextPair(name, fontDefault, backDefault);
    // Every other text control of the pages and of the read-out, in the order of construction. The
    // browser's rows take the palette's colours from the browser itself.
    const auto colourRange = [this](const int(&range)[2]) {
        for (int i = range[0]; i < range[1] && i < controls.len(); ++i)
            setTextPair(controls.getItem(i)->getControl(), fontDefault, backDefault);
    };
    for (int n = 0; n < numPanels; ++n) {
        if (n != panelBrowser && n != panelCategories) colourRange(panelControls[n]);
    }
    colourRange(sendBlockControls);
    // The captions of every panel, the browser's too, in the text colour of the pages.
    for (const tCaptionLink& link : captions)
        setTextPair(link.caption, fontDefault, backDefault);
    setTextPair(browser.programName, fontGlossy, backGlossy);
    setTextPair(browser.categoryLine, fontGlossy, backGlossy);
    setTextPair(ctl.voiceCounter[0], fontDisabled, backDisabled);
    // The envelope displays draw their curves in the pages' text colour, which every skin sets
    // to read on its own fields.
    for (const auto& displays : ctl.melodyEnv)
        for (vgcEnvAR* display : displays)
            if (display) display->setLineColour(skin->colors[fontDefault]);
    if (ctl.drumEnv) ctl.drumEnv->setLineColour(skin->colors[fontDefault]);
    if (auto* tune = dynamic_cast<VSTGUI::CParamDisplay*>(ctl.tuningField))
        tune->setShadowColor(skin->colors[backDefault]);
    if (auto* list = dynamic_cast<VSTGUI::CScrollView*>(panels[panelCategories])) {
        if (VSTGUI::CScrollbar* bar = list->getVerticalScrollbar())
            bar->setScrollerColor(skin->colors[backDisabled]);
    }
    // The channel rows, the tempo field and the step grid's note cells show their state in their
    // text colour: they come after the plain pass, which would otherwise undo them.
    updateChanColor(-1);
    updateBPMSync();
    updateSeqLaneFontColor(-1);
}

void Ondrix_Editor::setSkin(const kavoStr& name, int percent) {
    if (percent != scaleDefaultCode) {
        kavoVSTEditor::setSkin(name, percent);
        // The host sizes its window only when asked; the window wrapper alone would leave the
        // grown editor cropped by it. An unchanged size asks nothing.
        updateWindowSize();
        return;
    }
    // One field through the engine: a whole copy would undo what other instances changed since
    // the last idle.
    const int stored = scalePercent >= 2 ? scalePercent : 1;
    configCopy.uiScale = stored;
    if (engine) engine->changeConfigValue([stored](tConfig& config) { config.uiScale = stored; });
}

bool Ondrix_Editor::getRect(ERect** out) {
    // Without a window the limits are the ones the open starts from (no monitor yet); the open
    // then tells the host of any other size its monitor allows.
    if (!frame) {
        // Before the first open the scale is still the stored default's, which that open applies.
        if (!rootArea) {
            copyConfig();
            scalePercent = static_cast<int>(configCopy.uiScale);
        }
        setScale(scalePercent, 0, 0, nullptr);
    }
    return kavoVSTEditor::getRect(out);
}

void Ondrix_Editor::applySkin(int percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%d%%", scalePercent < 2 ? "System : " : "", percent);
    showLabel(pageCtl.scaleLabel, text);
    showLabel(pageCtl.skinLabel, skin->name.c());
    if (skin != appliedSkin && skin->images) {
        for (VSTGUI::CViewContainer* container : panels) {
            // The category list is a scroll view without a background of its own.
            if (!container) continue;
            const int at = findImageIndex(container->getBackground(), appliedSkin);
            if (at >= 0) container->setBackground(skin->images[at]);
        }
        // The base moves backgrounds only; every fader's handle is an image of the list too (the
        // faders of the strips, the wheels, the envelope points and the step-volume cells).
        for (int i = 0; i < controls.len(); ++i) {
            auto* fader = dynamic_cast<vgcFader*>(controls.getItem(i)->getControl());
            if (!fader) continue;
            const int at = findImageIndex(fader->getHandle(), appliedSkin);
            if (at >= 0) setFaderHandleImage(fader, *kavo::vgFnameImages().getItem(at));
        }
    }
    kavoVSTEditor::applySkin(percent);
}
