#include "instrument/state/paramApply.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "effects/ifxFactory.h"
#include "instrument/state/paramSpace.h"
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

void applyGlobal(const tApply& a) {
    tEngineState& s = a.live;
    switch (a.local) {
    case 0:
        s.masterVolume = a.f;
        break;
    case 1:
        s.masterTune = a.f;
        break;
    case 2:
    case 3:
        (a.local == 2 ? s.masterTranspose : s.masterVoiceLimit) = a.i;
        // Voices started under the old transpose or limit would not match their note-offs.
        if (!a.bulk && a.instrument.anyVoiceSounding()) a.instrument.allNotesOff(-1, 0.0f);
        break;
    case 4: {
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
    case 5:
        // The messages go to other channels from now on: the note-offs and pedal lifts of what is
        // held now would never reach the channels that play it.
        if (!a.bulk && a.b != s.priorityMode) {
            if (a.instrument.anyVoiceSounding()) a.instrument.allNotesOff(-1, 0.0f);
            a.instrument.releasePedals();
        }
        s.priorityMode = a.b;
        break;
    case 6:
        s.editorPage = a.i;
        break;
    case 7:
    case 8: {
        tSFX& slot = s.sfx[a.local - 7];
        const bool switchedOn = a.b && !slot.on;
        slot.on = a.b;
        if (switchedOn && slot.effect) slot.effect->init();
        break;
    }
    default: // 9..16: the chorus's and then the reverb's four parameters
        s.sfx[(a.local - 9) / 4].param[(a.local - 9) % 4] = a.f;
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
    case 17:
        if (a.i == ch.mode) break;
        ch.mode = a.i;
        // The modes share the storage of their fields: the new mode would read the old one's
        // bytes. A bulk update applies the new mode's values itself.
        if (!a.bulk) {
            a.instrument.allSoundOff(a.chan, false);
            a.instrument.applyModeValues(a.chan);
        }
        break;
    case 18:
        if (a.b == ch.on) break;
        ch.on = a.b;
        if (!a.b && !a.bulk) a.instrument.allSoundOff(a.chan, false);
        break;
    case 19:
        if (a.b)
            ch.link = true;
        else
            unlink(a);
        break;
    case 20:
        ch.volume = a.f;
        break;
    case 21:
        ch.pan = a.f;
        break;
    case 22:
    case 23:
        (a.local == 22 ? ch.voiceLimit : ch.transpose) = a.i;
        if (!a.bulk && ch.voiceCount > 0) a.instrument.allNotesOff(a.chan, 0.0f);
        break;
    case 24:
        ch.outputBus = a.i;
        break;
    case 25:
        ch.sendChorus = a.f;
        break;
    case 26:
        ch.sendReverb = a.f;
        break;
    case 27:
    case 28: {
        tIFX& slot = ch.ifx[a.local - 27];
        const bool switchedOn = a.b && !slot.on;
        slot.on = a.b;
        if (switchedOn) resetInsert(slot);
        break;
    }
    case 29:
    case 30: {
        tIFX& slot = ch.ifx[a.local - 29];
        _setIFX(&slot, a.i);
        // The new effect sizes its buffers for the rate now, on this thread, so that the audio
        // block that follows finds nothing to allocate.
        if (slot.effect) slot.effect->setSampleRate(a.instrument.sampleRate());
        break;
    }
    default: // 31..33, 34..36: the parameters of insert 1 and 2
        ch.ifx[(a.local - 31) / 3].param[(a.local - 31) % 3] = a.f;
        break;
    }
}

void applySeq(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    switch (a.local) {
    case 37: {
        const bool switched = a.b != ch.seqOn;
        ch.seqOn = a.b;
        if (switched) notesOffIfPlaying(a);
        break;
    }
    case 38:
        ch.seqNoteOrder = a.i;
        break;
    case 39:
        ch.seqRate = a.i;
        break;
    case 40:
        ch.seqTriplet = a.b;
        break;
    case 41:
        ch.seqSwing = a.f;
        break;
    case 42:
        ch.seqLength = a.i;
        break;
    case 43:
        ch.seqPart = a.i;
        break;
    case 44:
        ch.seqSync = a.i;
        break;
    case 45: {
        const bool switchedOff = !a.b && ch.seqLatch;
        ch.seqLatch = a.b;
        if (switchedOff) notesOffIfPlaying(a);
        break;
    }
    case 46:
        ch.seqRootPitch = a.i;
        break;
    default: // 47
        ch.seqVelAmount = a.f;
        break;
    }
}

void applyLane(const tApply& a) {
    int lane = 0, step = 0, field = 0;
    getParamInfoSeq(a.local, &lane, &step, &field);
    tSeqLane& l = a.live.chan[a.chan].lane[lane];
    switch (field) {
    case prm::fieldStepCode:
        l.step[step].code = a.i;
        break;
    case prm::fieldStepVolume:
        l.step[step].volume = a.f;
        break;
    case prm::fieldLaneOn:
        l.on = a.b;
        break;
    default: // prm::fieldLaneBase
        l.base = a.i;
        break;
    }
}

void applyMelody(const tApply& a) {
    tChanState& ch = a.live.chan[a.chan];
    tMelodyChan& m = ch.melody;
    switch (a.local) {
    case 698:
    case 699:
    case 700:
    case 701: {
        int32_t* const range[] = {&m.keyLow, &m.keyHigh, &m.velLow, &m.velHigh};
        *range[a.local - 698] = a.i;
        if (!a.bulk) a.instrument.checkChanRange(a.chan, &m);
        break;
    }
    case 702:
        m.glideTime = a.f;
        break;
    case 703:
        m.glideAuto = a.b;
        break;
    case 704:
        m.bendRange = a.i;
        break;
    case 705:
        m.lfoWave = a.i;
        // The new wave starts from rest rather than from the old wave's last value.
        ch.lfoOut[0] = ch.lfoOut[1] = 0.0f;
        ch.lfoRandomValue = 0.0f;
        break;
    case 706:
        m.lfoRate = a.f;
        break;
    case 707:
        m.lfoKeySync = a.b;
        break;
    case 708:
        m.lfoBPMSync = a.b;
        break;
    case 709:
        m.lfoLevel = a.f;
        break;
    case 710:
        m.lfoDelayTime = a.f;
        break;
    case 711:
        m.lfoAttackTime = a.f;
        break;
    case 712:
    case 713:
        // A wave that is not loaded leaves the oscillator silent but keeps the stored number, so a
        // project opened without one of its banks still names the wave when it is saved again.
        a.instrument.setOscWavetable(a.chan, a.local - 712, a.i);
        break;
    case 714:
    case 715:
        m.osc[a.local - 714].semitone = a.i;
        break;
    case 716:
    case 717:
        m.osc[a.local - 716].finetone = a.f;
        break;
    case 718:
        m.oscMix = a.f;
        break;
    case 719:
        m.oscLFOAmount = a.f;
        break;
    case 720:
        m.filterSlope = a.i;
        break;
    case 721:
        m.filterCutoff = a.f;
        break;
    case 722:
        m.filterResonance = a.f;
        break;
    case 723:
        m.filterMix = a.f;
        break;
    case 724:
        m.filterEnv.attack = a.f;
        break;
    case 725:
        m.filterEnv.decay = a.f;
        break;
    case 726:
        m.filterEnv.sustain = a.f;
        break;
    case 727:
        m.filterEnv.release = a.f;
        break;
    case 728:
        m.filterEnvAmount = a.f;
        break;
    case 729:
        m.filterEnvVelAmount = a.f;
        break;
    case 730:
        m.filterLFOAmount = a.f;
        break;
    case 731:
        m.filterKbdTracking = a.f;
        break;
    case 732:
        m.ampEnv.attack = a.f;
        break;
    case 733:
        m.ampEnv.decay = a.f;
        break;
    case 734:
        m.ampEnv.sustain = a.f;
        break;
    case 735:
        m.ampEnv.release = a.f;
        break;
    case 736:
        m.ampEnvVelAmount = a.f;
        break;
    case 737: {
        const bool switched = a.b != sharedFlag(m.arpActive);
        m.arpActive = a.b;
        if (switched) notesOffIfPlaying(a);
        break;
    }
    case 738:
        m.arpKeySync = a.b;
        break;
    case 739:
        m.arpGateTime = a.f;
        break;
    case 740: {
        const bool switchedOff = !a.b && sharedFlag(m.arpLatch);
        m.arpLatch = a.b;
        if (switchedOff) notesOffIfPlaying(a);
        break;
    }
    case 741:
        m.arpPatternIndex = a.i;
        m.arpBuilt = 0;
        break;
    case 742:
        m.arpRate = a.i;
        break;
    case 743:
        m.arpOctave = a.i;
        m.arpBuilt = 0;
        break;
    default: // 744..1,805: stored for the drum mode, unused by a melody channel
        break;
    }
}

void applyDrumSlot(const tApply& a, int slotIndex, int field) {
    tDrumSlot& slot = a.live.chan[a.chan].drum.slot[slotIndex];
    switch (field) {
    case 698:
        // As for a melody oscillator: silent, but the stored number stays.
        a.instrument.setOscWavetable(a.chan, slotIndex, a.i);
        break;
    case 699:
        slot.reverse = a.b;
        break;
    case 700:
        slot.semitone = a.i;
        break;
    case 701:
        slot.finetone = a.f;
        break;
    case 702:
        slot.cutoff = a.f;
        break;
    case 703:
        slot.resonance = a.f;
        break;
    case 704:
        slot.filterVelAmount = a.f;
        break;
    case 705:
        slot.volume = a.f;
        break;
    case 706:
        slot.pan = a.f;
        break;
    case 707:
        slot.attack = a.f;
        break;
    case 708:
        slot.release = a.f;
        break;
    case 709:
        slot.hold = a.b;
        break;
    case 710:
        slot.ampVelAmount = a.f;
        break;
    case 711:
        slot.muteGroup = a.i;
        break;
    case 712:
        slot.toIFX = a.i;
        break;
    case 713:
        slot.sendChorus = a.f;
        break;
    default: // 714
        slot.sendReverb = a.f;
        break;
    }
}

void applyDrum(const tApply& a) {
    tDrumChan& d = a.live.chan[a.chan].drum;
    int slot = 0, field = 0;
    if (getParamInfoDrumSlot(a.local, &slot, &field) == prm::kindDrumSlot) {
        applyDrumSlot(a, slot, field);
        return;
    }
    switch (a.local) {
    case 1803:
    case 1804:
        (a.local == 1803 ? d.keyLow : d.keyHigh) = a.i;
        // A load sets the low key before the high one, so checking between them would fold the new
        // range into the old one; bulk work checks each channel once it is complete.
        if (!a.bulk) a.instrument.checkChanRange(a.chan, &d);
        break;
    default: // 1805
        d.midiSelect = a.b;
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
    paramValue2param(forms, index, value, &a.f, &a.i, &a.b);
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
    case prm::groupLane:
        applyLane(a);
        break;
    default: // prm::groupMode
        if (live.chan[a.chan].mode == 0)
            applyMelody(a);
        else if (live.chan[a.chan].mode == 1)
            applyDrum(a);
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
    program.setParamValue(0, live.masterVolume);
    program.setParamValue(1, live.masterTune);
    program.setParamValue(2, static_cast<float>(live.masterTranspose + 48) / 96.0f);
    program.setParamValue(3, static_cast<float>(live.masterVoiceLimit - 1) / 1023.0f);
    program.setParamValue(4, flag(live.masterIFXOn));
    program.setParamValue(5, flag(live.priorityMode));
    program.setParamValue(6, static_cast<float>(live.editorPage) * 0.25f);
    if (!withSFX) return;
    for (int k = 0; k < 2; ++k) {
        program.setParamValue(7 + k, flag(live.sfx[k].on));
        for (int p = 0; p < 4; ++p)
            program.setParamValue(9 + 4 * k + p, live.sfx[k].param[p]);
    }
}
