#include "instrument/state/paramApply.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "effects/ifxFactory.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramStore.h"
#include "instrument/state/paramText.h"
#include "instrument/state/program.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One value in its three forms, with what applying it needs.
struct tApply {
    tEngineState& live;
    tParamApplyEnv& instrument;
    bool bulk;
    int chan;
    int local;
    float f;
    int i;
    bool b;
};

void resetInsert(tIFX& slot) {
    if (slot.effect) slot.effect->init();
}

// Keys or voices on the channel: stopping its players must end their notes.
bool chanPlaying(const tChanState& ch) {
    return ch.heldKeyCount > 0 || ch.voiceCount > 0;
}

void notesOffIfPlaying(const tApply& a) {
    if (!a.bulk && chanPlaying(a.live.chan[a.chan])) a.instrument.allNotesOff(a.chan, 0.0f);
}

// The parameters whose change needs more than a store (paramStore.h stores the others).

void applyGlobal(const tApply& a) {
    tEngineState& s = a.live;
    switch (a.local) {
    case prm::masterTranspose:
    case prm::masterVoiceLimit:
        (a.local == prm::masterTranspose ? s.masterTranspose : s.masterVoiceLimit) = a.i;
        // Voices started under the old transpose or limit would not match their note-offs.
        if (!a.bulk && a.instrument.anyVoiceSounding()) a.instrument.allNotesOff(-1, 0.0f);
        break;
    case prm::masterIFXOn: {
        const bool switchedOn = a.b && !s.masterIFXOn;
        s.masterIFXOn = a.b;
        // The inserts did not run while the switch was off: whatever they hold is stale, in every
        // channel alike.
        if (switchedOn)
            for (tChanState& ch : s.chan)
                for (tIFX& slot : ch.ifx)
                    resetInsert(slot);
        break;
    }
    case prm::priorityMode:
        // The messages go to other channels from now on: the note-offs and pedal lifts of what is
        // held now would never reach the channels that play it.
        if (!a.bulk && a.b != s.priorityMode) {
            if (a.instrument.anyVoiceSounding()) a.instrument.allNotesOff(-1, 0.0f);
            a.instrument.releasePedals();
        }
        s.priorityMode = a.b;
        break;
    case prm::sfxOn:
    case prm::sfxOn + 1: {
        tSFX& slot = s.sfx[a.local - prm::sfxOn];
        const bool switchedOn = a.b && !slot.on;
        slot.on = a.b;
        if (switchedOn && slot.effect) slot.effect->init();
        break;
    }
    default:
        break;
    }
}

void unlink(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    if (!ch.link) return;
    int first = a.chan, last = a.chan;
    linkedChans(a.live, a.chan, &first, &last);
    // Note-offs reach a layer through the MIDI channel of its first channel; once the layer is
    // split, notes playing on it would never end. Also in bulk: a load cannot release them later.
    bool playing = false;
    for (int c = first; c <= last; ++c)
        playing = playing || chanPlaying(a.live.chan[c]);
    if (playing)
        for (int c = first; c <= last; ++c)
            a.instrument.allNotesOff(c, 0.0f);
    ch.link = false;
}

void applyCommon(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    switch (a.local) {
    case prm::chanMode:
        if (a.i == ch.mode) break;
        ch.mode = a.i;
        // The modes share the storage of their fields: the new mode would read the old one's
        // bytes. A bulk update applies the new mode's values itself.
        if (!a.bulk) {
            a.instrument.allSoundOff(a.chan, false);
            a.instrument.applyModeValues(a.chan);
        }
        break;
    case prm::chanOn:
        if (a.b == ch.on) break;
        ch.on = a.b;
        if (!a.b && !a.bulk) a.instrument.allSoundOff(a.chan, false);
        break;
    case prm::chanLink:
        if (a.b)
            ch.link = true;
        else
            unlink(a);
        break;
    case prm::chanVoiceLimit:
    case prm::chanTranspose:
        (a.local == prm::chanVoiceLimit ? ch.voiceLimit : ch.transpose) = a.i;
        if (!a.bulk && ch.voiceCount > 0) a.instrument.allNotesOff(a.chan, 0.0f);
        break;
    case prm::ifxOn:
    case prm::ifxOn + 1: {
        tIFX& slot = ch.ifx[a.local - prm::ifxOn];
        const bool switchedOn = a.b && !slot.on;
        slot.on = a.b;
        if (switchedOn) resetInsert(slot);
        break;
    }
    case prm::ifxType:
    case prm::ifxType + 1: {
        tIFX& slot = ch.ifx[a.local - prm::ifxType];
        _setIFX(&slot, a.i);
        // The new effect sizes its buffers for the rate now, on this thread, so that the audio
        // block that follows finds nothing to allocate.
        if (slot.effect) slot.effect->setSampleRate(a.instrument.sampleRate());
        break;
    }
    default:
        break;
    }
}

void applySeq(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    switch (a.local) {
    case prm::seqOn: {
        const bool switched = a.b != ch.seqOn;
        ch.seqOn = a.b;
        if (switched) notesOffIfPlaying(a);
        break;
    }
    case prm::seqLatch: {
        const bool switchedOff = !a.b && ch.seqLatch;
        ch.seqLatch = a.b;
        if (switchedOff) notesOffIfPlaying(a);
        break;
    }
    default:
        break;
    }
}

void applyMelody(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    tMelodyChan& m = ch.melody;
    switch (a.local) {
    case prm::keyLow:
    case prm::keyHigh:
    case prm::velLow:
    case prm::velHigh: {
        int32_t* const range[] = {&m.keyLow, &m.keyHigh, &m.velLow, &m.velHigh};
        *range[a.local - prm::keyLow] = a.i;
        if (!a.bulk) a.instrument.checkChanRange(a.chan, &m);
        break;
    }
    case prm::lfoWave:
        m.lfoWave = a.i;
        // The new wave starts from rest rather than from the old wave's last value.
        ch.lfoOut[0] = ch.lfoOut[1] = 0.0f;
        ch.lfoRandomValue = 0.0f;
        break;
    case prm::oscWave:
    case prm::oscWave + 1:
        // A wave that is not loaded leaves the oscillator silent but keeps the stored number, so a
        // project opened without one of its banks still names the wave when it is saved again.
        a.instrument.setOscWavetable(a.chan, a.local - prm::oscWave, a.i);
        break;
    case prm::arpActive: {
        const bool switched = a.b != sharedFlag(m.arpActive);
        m.arpActive = a.b;
        if (switched) notesOffIfPlaying(a);
        break;
    }
    case prm::arpLatch: {
        const bool switchedOff = !a.b && sharedFlag(m.arpLatch);
        m.arpLatch = a.b;
        if (switchedOff) notesOffIfPlaying(a);
        break;
    }
    case prm::arpPatternIndex:
    case prm::arpOctave:
        (a.local == prm::arpPatternIndex ? m.arpPatternIndex : m.arpOctave) = a.i;
        m.arpBuilt = 0;
        break;
    default: // 744..1,805: stored for the drum mode, unused by a melody channel
        break;
    }
}

void applyDrum(const tApply& a) {
    tDrumChan& d = a.live.chan[a.chan].drum;
    int slot = 0, field = 0;
    if (getParamInfoDrumSlot(a.local, &slot, &field) == prm::kindDrumSlot) {
        // As for a melody oscillator: silent, but the stored number stays.
        if (field == prm::drumWave) a.instrument.setOscWavetable(a.chan, slot, a.i);
        return;
    }
    switch (a.local) {
    case prm::drumKeyLow:
    case prm::drumKeyHigh:
        (a.local == prm::drumKeyLow ? d.keyLow : d.keyHigh) = a.i;
        // A load sets the low key before the high one, so checking between them would fold the new
        // range into the old one; bulk work checks each channel once it is complete.
        if (!a.bulk) a.instrument.checkChanRange(a.chan, &d);
        break;
    default:
        break;
    }
}

} // namespace

float gateParamValue(const tProgram& defaults, int index, float value) {
    if (!std::isfinite(value)) return defaults.paramValue(index);
    return std::clamp(value, 0.0f, 1.0f);
}

void applyParam(tEngineState& live, const tParamEnv& forms, tParamApplyEnv& instrument, bool bulk, int index,
                float value) {
    if (index < 0 || index > prm::lastParam) return;
    tApply a{live, instrument, bulk, 0, 0, 0.0f, 0, false};
    const int group = getParamInfo(index, &a.chan, &a.local);
    const int mode = live.chan[a.chan].mode;
    // In any mode but melody and drum, the mode's values are only stored.
    if (group == prm::groupMode && mode != chanModeMelody && mode != chanModeDrum) return;
    paramValue2param(forms, index, value, &a.f, &a.i, &a.b);
    if (const tParamStore store = paramStore(live, index)) {
        tParamTarget target{live, a.chan, 0, 0, 0};
        getParamInfoSeq(a.local, &target.lane, &target.step, nullptr);
        getParamInfoDrumSlot(a.local, &target.slot, nullptr);
        store(target, tParamForms{a.f, a.i, a.b});
        return;
    }
    switch (group) {
    case prm::groupGlobal:
        applyGlobal(a);
        break;
    case prm::groupCommon:
        applyCommon(a);
        break;
    case prm::groupSeq:
        applySeq(a);
        break;
    case prm::groupMode:
        if (mode == chanModeMelody)
            applyMelody(a);
        else
            applyDrum(a);
        break;
    default: // every lane value is a store
        break;
    }
}

void linkedChans(const tEngineState& live, int chan, int* first, int* last) {
    int f = chan, l = chan;
    while (f > 0 && live.chan[f].link)
        --f;
    while (l < prm::numChans - 1 && live.chan[l + 1].link)
        ++l;
    if (first) *first = f;
    if (last) *last = l;
}

void preserveGlobalValues(const tEngineState& live, tProgram& program, bool withSFX) {
    const auto flag = [](bool on) { return on ? 1.0f : 0.0f; };
    program.setParamValue(prm::masterVolume, live.masterVolume);
    program.setParamValue(prm::masterTune, live.masterTune);
    program.setParamValue(prm::masterTranspose, static_cast<float>(live.masterTranspose + 48) / 96.0f);
    program.setParamValue(prm::masterVoiceLimit, static_cast<float>(live.masterVoiceLimit - 1) /
                                                     static_cast<float>(prm::maxMasterVoices - 1));
    program.setParamValue(prm::masterIFXOn, flag(live.masterIFXOn));
    program.setParamValue(prm::priorityMode, flag(live.priorityMode));
    program.setParamValue(prm::editorPage, static_cast<float>(live.editorPage) * 0.25f);
    if (!withSFX) return;
    for (int k = 0; k < 2; ++k) {
        program.setParamValue(prm::sfxOn + k, flag(live.sfx[k].on));
        for (int p = 0; p < prm::sfxParams; ++p)
            program.setParamValue(prm::sfxParamIndex(k, p), live.sfx[k].param[p]);
    }
}
