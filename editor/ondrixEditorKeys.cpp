// The on-screen keyboard and its wheels: which keys are down on each channel, the notes that the
// user plays with the mouse and the computer's note keys, and what the keys and wheels show.
//
// Keys go down and up by two roads: the user's (a key under the mouse, a computer note key), whose
// notes sound on the layer of channels linked to the channel being edited, and the engine's key
// reports, which only show what plays, on whichever channel. A key that the user holds remembers
// the layer its note started on, so that its release ends the note there even when another channel
// is edited by then (the engine would otherwise keep it sounding).
#include "editor/Ondrix_Editor.h"

#include "instrument/Ondrix.h"
#include "instrument/state/editorEvents.h"

#include <algorithm>
#include <cstdint>

using VSTGUI::CControl;

namespace {

bool isChannel(int chan) {
    return chan >= 0 && chan < prm::numChans;
}

// The MIDI velocity of a key played with value v: 0 < v <= 1 gives 7..127.
int keyVelocity(float v) {
    return static_cast<int>(v * 120.0f + 0.5f) + 7;
}

// The wheels by number, and the reports that show them.
constexpr int wheelBend = 0;
constexpr int wheelModulation = 1;
constexpr int numWheels = 2;

// The channels that a channel argument names: itself, or all 16 when it is negative.
struct tChanSpan {
    int first, last;
};
tChanSpan chanSpan(int chan) {
    return chan < 0 ? tChanSpan{0, prm::numChans - 1} : tChanSpan{chan, chan};
}

} // namespace

void Ondrix_Editor::playKeyboard(int chan, int note, float v, bool fromUser) {
    if (note < firstKeyNote || note > lastKeyNote || !isChannel(chan)) return;
    const int k = note - firstKeyNote;
    const bool down = v > 0.0f;
    if (fromUser && !down && releaseHeldNote(k)) return;
    {
        kavoSyncScope hold(lock);
        // A repeated press or release changes nothing.
        if ((keysDown[chan][k] != 0) == down) return;
        keysDown[chan][k] = down ? 1 : 0;
    }
    // A channel that is not edited shows its keys once it is.
    if (chan != curChan) return;
    if (fromUser) {
        int first = chan, last = chan;
        engine->getLinkedChans(chan, &first, &last);
        if (down) {
            engine->noteOn(first, last, note, keyVelocity(v), false, false, 0, -1);
            kavoSyncScope hold(lock);
            heldNotes[chan][k] = {static_cast<int8_t>(first), static_cast<int8_t>(last)};
        } else {
            engine->noteOff(first, last, note, false);
        }
    }
    updateKeyboard(k);
}

bool Ondrix_Editor::releaseHeldNote(int k) {
    tHeldNote held[prm::numChans];
    bool released = false;
    bool shown = false;
    {
        kavoSyncScope hold(lock);
        for (int ch = 0; ch < prm::numChans; ++ch) {
            held[ch] = heldNotes[ch][k];
            if (held[ch].first < 0) continue;
            heldNotes[ch][k] = {};
            keysDown[ch][k] = 0;
            released = true;
            shown = shown || ch == curChan;
        }
    }
    for (const tHeldNote& note : held)
        if (note.first >= 0) engine->noteOff(note.first, note.last, k + firstKeyNote, false);
    if (shown) updateKeyboard(k);
    return released;
}

void Ondrix_Editor::updateKeyboard(int key) {
    if (key < 0 || key >= numScreenKeys) return;
    CControl* control = playCtl.key[key];
    if (!control) return;
    bool down = false;
    {
        kavoSyncScope hold(lock);
        down = keysDown[curChan][key] != 0;
    }
    control->setValue(down ? 1.0f : 0.0f);
}

void Ondrix_Editor::updateKeyboards() {
    for (int k = 0; k < numScreenKeys; ++k)
        updateKeyboard(k);
}

void Ondrix_Editor::resetKeyboards(int chan) {
    if (chan >= prm::numChans) return;
    const tChanSpan span = chanSpan(chan);
    {
        kavoSyncScope hold(lock);
        for (int ch = span.first; ch <= span.last; ++ch)
            std::fill(std::begin(keysDown[ch]), std::end(keysDown[ch]), uint8_t{0});
    }
    if (curChan >= span.first && curChan <= span.last) updateKeyboards();
}

void Ondrix_Editor::setKeyboardWheel(int chan, int wheel, float v) {
    // Only two wheels are kept: another number would write past them.
    if (!isChannel(chan) || wheel < 0 || wheel >= numWheels) return;
    {
        kavoSyncScope hold(lock);
        wheelValues[chan][wheel] = v;
    }
    if (chan == curChan) addParamChange(wheel == wheelBend ? evPitchWheel : evModWheel, v);
}

void Ondrix_Editor::updateKeyboardWheels() {
    float bend = 0.0f, modulation = 0.0f;
    {
        kavoSyncScope hold(lock);
        bend = wheelValues[curChan][wheelBend];
        modulation = wheelValues[curChan][wheelModulation];
    }
    if (ctl.pitchWheel) ctl.pitchWheel->setValue(bend);
    if (ctl.modWheel) ctl.modWheel->setValue(modulation);
}

float Ondrix_Editor::getPlayKeyboardVol(int, VSTGUI::CView*, float v) {
    // The height of the click within the key; a release stays 0.
    return v > 0.0f ? std::min(v, 1.0f) : v;
}
