// The drum pads: the slot being edited, the notes a pad plays, and each pad's lamp, which shows
// whether the engine plays the slot (a flash at each start, lit while notes of it are held) and
// whether it shares the selected slot's mute group.
//
// The engine reports every start and end of a drum voice, on any channel; the editor counts them
// per channel and slot and shows the counts of the channel being edited.
#include "editor/Ondrix_Editor.h"

#include "instrument/Ondrix.h"

using VSTGUI::CControl;

namespace {

bool isChannel(int chan) {
    return chan >= 0 && chan < prm::numChans;
}

bool isSlot(int slot) {
    return slot >= 0 && slot < prm::numDrumSlots;
}

// The MIDI velocity of a pad played with value v: 0 < v <= 1 gives 15..127.
int padVelocity(float v) {
    return static_cast<int>(v * 112.0f + 0.5f) + 15;
}

// Slot 0 sounds on this note, before the channel's transposition.
constexpr int firstPadNote = 24;

void setValue(CControl* control, float v) {
    if (control) control->setValue(v);
}

} // namespace

void Ondrix_Editor::playDrumSlot(int chan, int slot, bool on) {
    if (!isChannel(chan) || !isSlot(slot)) return;
    {
        kavoSyncScope hold(lock);
        if (on) {
            ++padHolds[chan][slot];
            padFlashTimers[chan][slot] = padFlashTime;
        } else {
            --padHolds[chan][slot];
        }
    }
    if (chan != curChan) return;
    // "MIDI Select": a slot that the engine plays becomes the one being edited.
    if (on && engine->getChanDrumMIDISelect(chan)) setCurDrumSlot(slot, false, 0.0f);
    updateDrumSlotLED(slot);
}

void Ondrix_Editor::updateDrumSlotLED(int slot) {
    if (slot >= prm::numDrumSlots) return;
    const int chan = curChan;
    const int selectedGroup = engine->getChanDrumMuteGroup(chan, engine->prmGetCurDrumSlot(chan));
    const int first = slot < 0 ? 0 : slot;
    const int last = slot < 0 ? prm::numDrumSlots - 1 : slot;
    for (int s = first; s <= last; ++s) {
        const int group = engine->getChanDrumMuteGroup(chan, s);
        float level = group != 0 && group == selectedGroup ? padLampGroup : 0.0f;
        {
            kavoSyncScope hold(lock);
            if (padHolds[chan][s] >= 1) level = padLampHeld;
            if (padFlashTimers[chan][s] > 0.0f) level = padLampFlash;
        }
        setValue(playCtl.drumLamp[s], level);
    }
}

void Ondrix_Editor::resetDrumSlotLED(int chan) {
    if (chan >= prm::numChans) return;
    const int first = chan < 0 ? 0 : chan;
    const int last = chan < 0 ? prm::numChans - 1 : chan;
    {
        kavoSyncScope hold(lock);
        for (int ch = first; ch <= last; ++ch)
            for (int s = 0; s < prm::numDrumSlots; ++s) {
                padHolds[ch][s] = 0;
                padFlashTimers[ch][s] = 0.0f;
            }
    }
    for (CControl* lamp : playCtl.drumLamp)
        setValue(lamp, 0.0f);
}

void Ondrix_Editor::setCurDrumSlot(int slot, bool play, float v) {
    if (!isSlot(slot)) return;
    const int chan = curChan;
    if (windowIsOpen) {
        setValue(playCtl.drumPad[engine->prmGetCurDrumSlot(chan)], 0.0f);
        setValue(playCtl.drumPad[slot], 1.0f);
    }
    engine->prmSetCurDrumSlot(chan, slot);
    if (panelOpen[panelDrum]) {
        // The slot's values replace the previous slot's on the page; the read-out, cleared, waits
        // for the next parameter the user touches.
        indicatorEnabled = false;
        engine->updateChanDrumSlotParams(slot, false);
        resetParamIndicator();
        indicatorEnabled = true;
        updateDrumSlotLED(-1);
        updateAutomationMap(true);
    }
    if (!play) return;
    const int note = slot - engine->getChanTranspose(chan) + firstPadNote;
    if (v > 0.0f)
        engine->noteOn(chan, chan, note, padVelocity(v), false, true, 0, -1);
    else if (v == 0.0f)
        engine->noteOff(chan, chan, note, true);
}

void Ondrix_Editor::resetDrumSlots() {
    for (CControl* pad : playCtl.drumPad)
        setValue(pad, 0.0f);
}
