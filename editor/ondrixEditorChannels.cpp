// The channel strip: the switch of the channel being edited, the colours of the channel rows and of
// the mixer rows, and the channel menu with its clipboard (copy, paste and swap of a whole channel).
//
// The edit pages have one common block each for all 16 channels: its volume, pan, voice limit,
// transpose, bus and send controls and their direct-input areas carry the tags of the channel being
// edited, and every switch (and every opening of an edit page) gives them the tags again, so that a
// drag always writes the channel the page shows. The insert controls keep channel 1's tags for
// good: tag2index adds the channel being edited to them.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/kavoVGSkin.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/state/program.h"

#include <cstring>
#include <string>

using VSTGUI::CControl;

namespace {

// The skin's text colours used for the rows.
using enum kavo::tVGSkin::tColorIndex;
// "Chan.Link": a paste or a swap leaves it where it is, on the channel and in the clipboard.
constexpr int linkValue = prm::chanLink - prm::chanMode;
// The channel's output bus 1 is the sub output, which has no send effects.
constexpr int subOutput = 1;

static_assert(Ondrix_Editor::chanClipNameSize == tProgram::nameSize);

void copyName(char (&out)[Ondrix_Editor::chanClipNameSize], const char* name) {
    const std::size_t length = name ? strnlen(name, sizeof out - 1) : 0;
    if (length > 0) std::memcpy(out, name, length);
    out[length] = '\0';
}

} // namespace

Ondrix_Editor::tChanClip Ondrix_Editor::chanClip{};

// ---- The channel being edited ----------------------------------------------------------------------

void Ondrix_Editor::setCurChan(int chan) {
    if (chan < 0 || chan >= prm::numChans) return;
    // A patch loaded from the browser spoke for a range of channels from the old one on; the
    // engine lets go of what priority mode routed to the old channel's layer.
    if (chan != curChan) patchChannelCount = 0;
    const int mode = engine->getChanMode(chan);
    {
        // The keys and wheels read it under the editor's lock.
        kavoSyncScope hold(lock);
        curChan = chan;
    }
    retagEditCommon();
    engine->prmSetCurChan(chan);
    if (!windowIsOpen) return;

    indicatorEnabled = false;
    if (panelOpen[panelBrowser]) {
        updateCtgPth(-1);
    } else if (panelOpen[panelSeq] || panelOpen[panelMelody] || panelOpen[panelDrum]) {
        engine->updateChanParams(chan, false, false);
        if (panelOpen[panelMelody] || panelOpen[panelDrum]) {
            if (mode == chanModeDrum) {
                resetDrumSlots();
                setCurDrumSlot(engine->prmGetCurDrumSlot(chan), false, 0.0f);
            } else if (mode == chanModeMelody) {
                // The arpeggiator stands aside while the sequencer plays the channel.
                const int colour = engine->getSeqOn(chan) ? fontDisabled : fontDefault;
                for (const int arp : {prm::arpPatternIndex, prm::arpRate, prm::arpOctave})
                    setTextColour(ctl.melody[arp - prm::modeFirst], colour);
            }
        }
    }
    updateAutomationMap(false);
    updateKeyboardWheels();
    updateKeyboards();
    updateChanColor(-1);
    showChanPatch();
    resetParamIndicator();
    indicatorEnabled = true;
}

void Ondrix_Editor::retagEditCommon() {
    bool changed = false;
    const auto retag = [&](CControl* control, int local) {
        const int tag = prm::chanIndex(curChan, local);
        if (!control || control->getTag() == tag) return;
        control->setTag(tag);
        changed = true;
    };
    for (int mode = 0; mode < numEditModes; ++mode) {
        const tChanStrip& strip = ctl.edit[mode].strip;
        retag(strip.volume, prm::chanVolume);
        retag(strip.pan, prm::chanPan);
        retag(strip.voiceLimit, prm::chanVoiceLimit);
        retag(strip.transpose, prm::chanTranspose);
        retag(strip.bus, prm::chanOutputBus);
        for (int k = 0; k < 2; ++k)
            retag(strip.send[k], prm::chanSendChorus + k);
        for (int k = 0; k < numCommonAreas; ++k)
            retag(directInput.global[mode][k], prm::chanMode + k);
    }
    // The registry finds controls by their tags.
    if (changed) onCreated();
}

// ---- Row colours ---------------------------------------------------------------------------------

void Ondrix_Editor::updateChanColor(int chan) {
    if (!windowIsOpen || chan >= prm::numChans) return;
    const int first = chan < 0 ? 0 : chan;
    const int last = chan < 0 ? prm::numChans - 1 : chan;

    // The channels after the current one that the patch selected in the browser would fill.
    int browsed = 0;
    if (panelOpen[panelBrowser] && curCategory >= 0 && curPatch >= 0) {
        tPatchCategorySummary category;
        if (copyPatchCategory(curCategory, &category) && curPatch < category.numPatches)
            browsed = category.patches[curPatch].numChs;
    }
    const bool priority = engine->getPriority();

    for (int k = first; k <= last; ++k) {
        const bool current = k == curChan;
        const bool on = engine->getChanOn(k);
        const bool combi = k > curChan && k < curChan + browsed;
        std::string row = engine->getChanMode(k) == chanModeDrum ? "channel-drum" : "channel-melody";
        row += current ? "-selected" : on ? "-normal" : "-off";
        if (combi) row += "-combi";
        setControlImage(ctl.chanSeq[k], row.c_str());
        if (ctl.chanSeq[k]) ctl.chanSeq[k]->setDirty();
        CControl* name = browser.chanName[k];
        setControlImage(name, current ? "channel-name-selected"
                              : combi ? "channel-name-selected-combi"
                                      : "channel-name");
        if (name) name->setDirty();

        const int colour = current ? fontHighlight : on ? fontDefault : fontDisabled;
        setTextColour(name, current && priority ? fontSecond : colour);

        const tChanStrip& mixer = ctl.mixer[k];
        for (CControl* control :
             {mixer.volumeText, mixer.panText, mixer.voiceLimit, mixer.transpose, mixer.bus})
            setTextColour(control, colour);
        const int sendColour = engine->getChanBus(k) == subOutput ? fontDisabled : colour;
        for (CControl* send : mixer.sendText)
            setTextColour(send, sendColour);
    }
}

// ---- The channel menu and its clipboard ------------------------------------------------------------

bool Ondrix_Editor::chanMenu(int chan) {
    if (!windowIsOpen || chan < 0 || chan >= prm::numChans) return false;
    kavoMenu menu(window, 3, 0);
    // Nothing to paste or swap with before the first copy of the process.
    const unsigned needsClip = chanClip.valid ? 0 : kavoMenuDisabled;
    menu.append(0, chanMenuCopy, kavoStr("&Copy Channel"));
    menu.append(needsClip, chanMenuPaste, kavoStr("&Paste Channel"));
    menu.append(needsClip, chanMenuSwap, kavoStr("S&wap Channel"));
    int x = 0, y = 0;
    menuPoint(ctl.chanNumber[chan], false, true, &x, &y);
    switch (menu.popup(x, y, false)) {
    case chanMenuCopy:
        chanCopy(chan);
        return false;
    case chanMenuPaste:
        chanPaste(chan);
        return true;
    case chanMenuSwap:
        chanSwap(chan);
        return true;
    default:
        return false;
    }
}

void Ondrix_Editor::chanCopy(int chan) {
    if (chan < 0 || chan >= prm::numChans) return;
    copyName(chanClip.name, engine->getChanName(chan));
    for (int k = 0; k < prm::chanBlockSize; ++k)
        chanClip.values[k] = engine->getParam(prm::chanIndex(chan, prm::chanMode + k));
    chanClip.valid = true;
}

void Ondrix_Editor::chanPaste(int chan) {
    // The disabled menu items keep an empty clipboard from here; a direct call changes nothing.
    if (!chanClip.valid || chan < 0 || chan >= prm::numChans) return;
    engine->setChanName(chan, chanClip.name);
    // Through the value gate and with every side effect, in ascending order: a pasted mode comes
    // first and applies the new mode's values before they are written.
    for (int k = 0; k < prm::chanBlockSize; ++k)
        if (k != linkValue) engine->setParam(prm::chanIndex(chan, prm::chanMode + k), chanClip.values[k]);
}

void Ondrix_Editor::chanSwap(int chan) {
    if (!chanClip.valid || chan < 0 || chan >= prm::numChans) return;
    char former[chanClipNameSize];
    copyName(former, engine->getChanName(chan));
    engine->setChanName(chan, chanClip.name);
    copyName(chanClip.name, former);
    for (int k = 0; k < prm::chanBlockSize; ++k) {
        if (k == linkValue) continue;
        const int index = prm::chanIndex(chan, prm::chanMode + k);
        const float own = engine->getParam(index);
        engine->setParam(index, chanClip.values[k]);
        chanClip.values[k] = own;
    }
}
