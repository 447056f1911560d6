// The parameter display: what the editor's controls show for each value the engine reports and for
// each event of the editor's queue, the parameter read-out, and the tempo and voice displays.
//
// One call of setParam runs in stages: what shows whatever page is open (the channel list, the
// keyboard strip, the send effects), then the mixer, the sequencer page and the edit pages when
// they are open, then the read-out. A value may come from the engine's value gate, but also from
// the editor itself and from event payloads, so every value that becomes an index or a count goes
// through displayForm's range first; controls take the value as it is (they limit it when they
// draw).
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/kavoVGSkin.h"
#include "editor/displayForms.h"
#include "effects/efxTables.h"
#include "instrument/Ondrix.h"
#include "instrument/drumChan.h"
#include "instrument/files/wavetableNames.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramText.h"
#include "instrument/wavetableID.h"
#include "platform/gui/CTextLabel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

using VSTGUI::CControl;

namespace {

// The skin's text colours that the display uses.
using enum kavo::tVGSkin::tColorIndex;
// Seconds a channel's MIDI lamp stays lit; the idle call counts it down.
constexpr float kChanLampTime = 0.099f;
// The stages of a melody envelope, in the order of their parameters.
constexpr int stageAttack = 0;
constexpr int stageDecay = 1;
constexpr int stageSustain = 2;
// Steps of a lane shown at once: the sequencer part chooses which 16 of the 64.
constexpr int stepsPerPart = prm::laneSteps / Ondrix_Editor::numSeqParts;
// The send effects' parameters: three knobs, then the level fader.
constexpr int sfxKnobs = 3;
// The sequencer's play position arrives as step / 63.
constexpr int lastSeqStep = prm::laneSteps - 1;

// What a drum pad without a sound shows in place of a name.
constexpr const char* kEmptyPadName = "(empty)";

void setValue(CControl* control, float v) {
    if (control) control->setValue(v);
}

void showText(CControl* control, const char* text) {
    if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control)) label->setText(text);
}

void showText(CControl* control, const std::string& text) {
    showText(control, text.c_str());
}

// The button of a group that lights for n: every button dark, then button n when it exists.
template <std::size_t N> void lightOne(CControl* const (&buttons)[N], int n) {
    for (CControl* button : buttons)
        setValue(button, 0.0f);
    if (n >= 0 && n < static_cast<int>(N)) setValue(buttons[n], 1.0f);
}

// A drum slot's wave on its pad or in the wave field: a slot without a sound says so (blank, it
// would read as a name that failed to show); a wave whose bank is not loaded names nothing.
void showSlotWaveName(CControl* label, const tWavetableID& wave) {
    const char* name = wave.wavetable != 0 ? wavetableName(wave) : kEmptyPadName;
    showText(label, name ? name : "");
}

bool editMode(int mode) {
    return mode == chanModeMelody || mode == chanModeDrum;
}

} // namespace

// ---- The display routine -------------------------------------------------------------------------

void Ondrix_Editor::setParam(int id, int group, int chan, int local, float value) {
    // The classification gives every id a channel 0..15; the controls are indexed by it.
    if (!windowIsOpen || !frame || chan < 0 || chan >= prm::numChans) return;
    showAlways(id, group, chan, local, value);
    if (panelOpen[panelMixer]) showMixer(group, chan, local, value);
    if (chan == curChan) {
        if (panelOpen[panelSeq]) showSeqPage(group, chan, local, value);
        if (panelOpen[panelMelody] || panelOpen[panelDrum]) showEditPage(group, chan, local, value);
    }
    // The read-out keeps the parameter the user touched while a bulk update re-sends everything.
    if (!bulkUpdate && (panelOpen[panelMixer] || panelOpen[panelMelody] || panelOpen[panelDrum]))
        updateParamIndicator(id, true);
}

void Ondrix_Editor::showAlways(int id, int group, int chan, int local, float value) {
    switch (group) {
    case prm::groupEvent:
        showEvent(id, value);
        break;
    case prm::groupGlobal:
        showGlobal(local, value);
        break;
    case prm::groupCommon:
        if (local == prm::chanMode) {
            updateChanColor(chan);
        } else if (local == prm::chanOn) {
            setValue(ctl.chanNumber[chan], displayForm::onOff(value));
            updateChanColor(chan);
        } else if (local == prm::chanLink && chan > 0) {
            setValue(ctl.chanLink[chan], displayForm::onOff(value));
        }
        break;
    case prm::groupSeq:
        // The channel list's sequencer button carries "Chan.Mode"'s tag but shows "Seq.On".
        if (local == prm::seqOn) setValue(ctl.chanSeq[chan], displayForm::onOff(value));
        break;
    default:
        if (id == evBeatLamp) {
            setValue(ctl.panic, value);
        } else if (local == evChanName) {
            setChanName(chan, engine->getChanName(chan));
        } else if (local == evChanLamp) {
            setValue(ctl.chanLamp[chan], 1.0f);
            chanLampTimers[chan] = kChanLampTime;
        }
        break;
    }
}

void Ondrix_Editor::showEvent(int id, float value) {
    if (id >= evChanLevel && id < evChanLevel + prm::numChans) {
        setValue(ctl.chanMeter[id - evChanLevel], value);
    } else if (id >= evChanLFO && id < evChanLFO + 2 * prm::numChans) {
        // Two reports per channel: the LFO's output, then the same after its depth.
        if ((id - evChanLFO) / 2 == curChan) setValue(ctl.lfoIndicator[(id - evChanLFO) % 2], value);
    } else if (id >= evMasterLevel && id < evMasterLevel + numOutputMeters) {
        setValue(ctl.outputMeter[id - evMasterLevel], value);
    } else if (id >= evMasterClip && id < evMasterClip + 2) {
        setValue(ctl.clipLamp[id - evMasterClip], value);
    } else if (id >= evSeqStep && id < evSeqStep + prm::numChans) {
        setSeqCurStep(id - evSeqStep, displayForm::scaled(value, lastSeqStep));
    } else {
        switch (id) {
        case evPitchWheel:
            setValue(ctl.pitchWheel, value);
            break;
        case evModWheel:
            setValue(ctl.modWheel, value);
            break;
        case evTuningChanged:
            if (value < 0.0f) {
                engine->getConfigValue(&configCopy);
                updateSetup();
            }
            break;
        case evBPM:
            updateBPM();
            break;
        case evBPMSync:
            updateBPMSync();
            break;
        case evVoiceCount:
            // The payload is an integer: its bits came through as the float's.
            setCurrentVoices(std::bit_cast<uint32_t>(value));
            break;
        case evBulkUpdate:
            if (value < 0.0f)
                resetParamIndicator();
            else
                bulkUpdate = value > 0.5f;
            break;
        case evAssignMap:
            if (value < 0.0f) updateAutomationMap(true);
            break;
        default:
            // Nothing to show for the others: evNone; evScale and evPatchLoaded (applyParamChange
            // has acted on them already); the tags of controls that show no report and that nothing
            // queues: tagCategoryLine, tagPageButtons + 0 .. 3 (the last page button's number is
            // evTuningChanged), tagSavePatch, tagGMReset, and the setup page's and browser's tags
            // from tagLoadDefaultConfig to tagUserFolder. evSkin, evProgramName, evKey with
            // evKeysReset, and evDrumPad never come here: applyParamChange decodes them. evBeatLamp,
            // evChanName and evChanLamp belong to the editor's control groups (showAlways).
            break;
        }
    }
}

void Ondrix_Editor::showGlobal(int local, float value) {
    switch (local) {
    case prm::masterVolume:
        setValue(ctl.masterFader, value);
        break;
    case prm::masterIFXOn: {
        const int mode = engine->getChanMode(curChan);
        if (editMode(mode)) colourInserts(ctl.edit[mode], value >= 0.5f);
        break;
    }
    case prm::priorityMode:
        setValue(ctl.priority, value);
        updateChanColor(-1);
        break;
    case prm::editorPage:
        openPage(pageOf(value));
        updateChanColor(-1);
        frame->invalid();
        break;
    case prm::sfxOn:
    case prm::sfxOn + 1:
        setValue(ctl.sendOn[local - prm::sfxOn], displayForm::onOff(value));
        break;
    default:
        if (local >= prm::sfxParam && local < prm::numGlobal) {
            const int send = (local - prm::sfxParam) / prm::sfxParams;
            const int param = (local - prm::sfxParam) % prm::sfxParams;
            setValue(param < sfxKnobs ? ctl.sendKnob[send][param] : ctl.sendLevel[send], value);
        }
        // Tuning, transpose and voice limit show on the mixer alone.
        break;
    }
}

void Ondrix_Editor::showMixer(int group, int chan, int local, float value) {
    if (group == prm::groupGlobal) {
        switch (local) {
        case prm::masterTune:
            showText(ctl.tuningField, displayForm::tuneHz(value));
            break;
        case prm::masterTranspose:
            showText(ctl.masterTranspose, displayForm::semitones(value));
            break;
        case prm::masterVoiceLimit:
            showText(ctl.masterVoiceLimit, displayForm::masterVoiceLimit(value));
            break;
        case prm::masterIFXOn:
            setValue(ctl.insertsButton, displayForm::onOff(value));
            break;
        default:
            break;
        }
    } else if (group == prm::groupCommon) {
        showCommon(ctl.mixer[chan], chan, local, value);
        if (local == prm::chanTranspose && chan == curChan) showPadNames(chan);
        if (local == prm::chanOutputBus) updateChanColor(chan);
    }
}

void Ondrix_Editor::showCommon(tChanStrip& strip, int chan, int local, float value) {
    const int index = prm::chanIndex(chan, local);
    switch (local) {
    case prm::chanVolume:
        setValue(strip.volume, value);
        showEngineText(strip.volumeText, index);
        break;
    case prm::chanPan:
        setValue(strip.pan, value);
        showEngineText(strip.panText, index);
        break;
    case prm::chanVoiceLimit:
        showText(strip.voiceLimit, displayForm::voiceLimit(value));
        break;
    case prm::chanTranspose:
        showText(strip.transpose, displayForm::semitones(value));
        break;
    case prm::chanOutputBus:
        setValue(strip.bus, value);
        break;
    case prm::chanSendChorus:
    case prm::chanSendReverb:
        setValue(strip.send[local - prm::chanSendChorus], value);
        showEngineText(strip.sendText[local - prm::chanSendChorus], index);
        break;
    default:
        break;
    }
}

void Ondrix_Editor::showSeqPage(int group, int chan, int local, float value) {
    if (group == prm::groupLane) {
        int lane = 0, step = 0, field = 0;
        const int kind = engine->getParamInfoSeq(local, &lane, &step, &field);
        if (kind == prm::kindStep) {
            // The grid shows the 16 steps of the channel's part; a step of another part waits.
            if (step / stepsPerPart != engine->getSeqPart(chan)) return;
            const bool note = field == prm::fieldStepCode;
            updateSeqStep(lane, step % stepsPerPart, note, !note);
        } else if (field == prm::fieldLaneBase) {
            showText(ctl.laneBase[lane], displayForm::laneBase(value));
            if (!bulkUpdate) updateSeqStep(-1, -1, true, true);
        } else if (field == prm::fieldLaneOn) {
            setValue(ctl.laneOn[lane], displayForm::onOff(value));
            updateSeqLaneFontColor(lane);
        }
        return;
    }
    if (group != prm::groupSeq) return;
    switch (local) {
    case prm::seqOn:
        setValue(ctl.seqOn, displayForm::onOff(value));
        break;
    case prm::seqNoteOrder:
        setValue(ctl.seqNoteOrder, value);
        break;
    case prm::seqRate:
        setValue(ctl.seqRate, value);
        break;
    case prm::seqSync:
        setValue(ctl.seqSync, value);
        break;
    case prm::seqTriplet:
        setValue(ctl.seqTriplet, value);
        updateSeqStepBackColor(-1, -1);
        break;
    case prm::seqSwing:
        setValue(ctl.seqSwing, value);
        break;
    case prm::seqVelAmount:
        setValue(ctl.seqVelAmount, value);
        break;
    case prm::seqLength:
        showText(ctl.seqLength, displayForm::seqLength(value));
        break;
    case prm::seqPart:
        lightOne(ctl.seqPart, displayForm::scaled(value, numSeqParts - 1));
        if (!bulkUpdate) updateSeqStep(-1, -1, true, true);
        break;
    case prm::seqLatch:
        setValue(ctl.seqLatch, value);
        break;
    case prm::seqRootPitch:
        showText(ctl.seqRoot, displayForm::rootPitch(value));
        break;
    default:
        break;
    }
}

void Ondrix_Editor::showEditPage(int group, int chan, int local, float value) {
    const int mode = engine->getChanMode(curChan);
    if (group == prm::groupSeq && local == prm::seqOn) {
        // The arpeggiator stands aside while the sequencer plays the channel.
        const int colour = value >= 0.5f ? fontDisabled : fontDefault;
        for (const int arp : {prm::arpPatternIndex, prm::arpRate, prm::arpOctave})
            setTextColour(ctl.melody[arp - prm::modeFirst], colour);
        return;
    }
    if (!editMode(mode)) return;
    if (group == prm::groupCommon) {
        tEditCommon& common = ctl.edit[mode];
        if (local == prm::chanMode) {
            if (mode != editPageMode) {
                // The other mode's page takes the place of the one shown.
                const int panel = mode == chanModeDrum ? panelDrum : panelMelody;
                if (panelOpen[panel]) closePanel(panel);
                openEdit(false);
            }
        } else if (local == prm::ifxOn || local == prm::ifxOn + 1) {
            setValue(common.ifxOn[local - prm::ifxOn], displayForm::onOff(value));
        } else if (local == prm::ifxType || local == prm::ifxType + 1) {
            showInsertType(common, local - prm::ifxType);
        } else if (local >= prm::ifxParam && local < prm::seqFirst) {
            const int k = local - prm::ifxParam;
            setValue(common.ifxKnob[k / prm::ifxParams][k % prm::ifxParams], value);
        } else {
            showCommon(common.strip, chan, local, value);
        }
    } else if (group == prm::groupMode) {
        if (mode == chanModeDrum)
            showDrumSlot(chan, local, value);
        else
            showMelody(local, value);
    }
}

void Ondrix_Editor::showInsertType(tEditCommon& common, int insert) {
    const int type = std::clamp(engine->getChanIFXType(curChan, insert), 0, numIFXTypes - 1);
    setValue(common.ifxType[insert], static_cast<float>(type) / static_cast<float>(ifxTypeScale));
    for (int j = 0; j < prm::ifxParams; ++j)
        showText(common.ifxKnobName[insert][j], ifxPrmName[type][j]);
}

void Ondrix_Editor::showMelody(int local, float value) {
    if (local < prm::modeFirst || local > prm::melodyLast) return;
    CControl* control = ctl.melody[local - prm::modeFirst];
    switch (local) {
    case prm::keyLow:
    case prm::keyHigh:
        showText(control, displayForm::note(value));
        break;
    case prm::velLow:
    case prm::velHigh:
        showText(control, displayForm::number(value));
        break;
    case prm::glideAuto:
    case prm::lfoKeySync:
    case prm::lfoBPMSync:
    case prm::arpActive:
    case prm::arpKeySync:
    case prm::arpLatch:
        setValue(control, displayForm::onOff(value));
        break;
    case prm::oscWave:
    case prm::oscWave + 1: {
        tWavetableID wave{};
        engine->getOscWavetableM(curChan, local - prm::oscWave, &wave);
        showWaveName(control, wave);
        break;
    }
    case prm::oscSemitone:
    case prm::oscSemitone + 1:
        showText(control, displayForm::semitones(value));
        break;
    case prm::filterEnvAttack:
    case prm::filterEnvDecay:
    case prm::filterEnvSustain:
    case prm::filterEnvRelease:
        showEnvelope(envFilter, local - prm::filterEnvAttack, control, value);
        break;
    case prm::ampEnvAttack:
    case prm::ampEnvDecay:
    case prm::ampEnvSustain:
    case prm::ampEnvRelease:
        showEnvelope(envAmp, local - prm::ampEnvAttack, control, value);
        break;
    default:
        // The knobs and selectors take the value as it is.
        setValue(control, value);
        break;
    }
}

void Ondrix_Editor::showDrumSlot(int chan, int local, float value) {
    int slot = 0, field = 0;
    const int kind = engine->getParamInfoDrumSlot(local, &slot, &field);
    if (kind == prm::kindDrumCommon) {
        if (field == prm::drumKeyLow || field == prm::drumKeyHigh)
            showText(ctl.drumKeyRange[field - prm::drumKeyLow], displayForm::note(value));
        else if (field == prm::drumMIDISelect)
            setValue(ctl.drumMIDISelect, value);
        return;
    }
    // The current slot's wave comes with every kit the channel loads: the pads follow the kit.
    if (kind == prm::kindDrumSlot && field == prm::drumWave) showPadNames(chan);
    // The page shows one slot: the current one.
    if (kind != prm::kindDrumSlot || slot != engine->prmGetCurDrumSlot(chan)) return;
    CControl* control = ctl.drumSlot[field - prm::modeFirst];
    switch (field) {
    case prm::drumWave: {
        tWavetableID wave{};
        engine->getOscWavetableD(curChan, slot, &wave);
        showSlotWaveName(control, wave);
        break;
    }
    case prm::drumSemitone:
        showText(control, displayForm::semitones(value));
        break;
    case prm::drumAttack:
    case prm::drumRelease:
        showDrumEnvelope(field - prm::drumAttack, value);
        break;
    case prm::drumHold:
        setValue(control, displayForm::onOff(value));
        break;
    case prm::drumMuteGroup:
        // 0 no group, 1 group A, 2 group B.
        lightOne(ctl.muteGroup, displayForm::scaled(value, 2) - 1);
        updateDrumSlotLED(-1);
        break;
    case prm::drumToIFX:
        // 0 neither insert, 1 the first, 2 the second.
        lightOne(ctl.toIFX, displayForm::scaled(value, 2) - 1);
        break;
    default:
        // The reverse button, the knobs and the sends take the value as it is.
        setValue(control, value);
        break;
    }
}

void Ondrix_Editor::showWaveName(CControl* label, const tWavetableID& wave) {
    // A wave whose bank is not loaded is stored as it is: it names nothing here.
    const char* name = wave.wavetable != 0 ? wavetableName(wave) : nullptr;
    showText(label, name ? name : "");
}

void Ondrix_Editor::showPadNames(int chan) {
    // The key that plays each pad on this channel, beside its name where the name leaves room.
    const int firstKey = firstDrumNote - engine->getChanTranspose(chan);
    for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
        if (!playCtl.padName[slot]) continue;
        tWavetableID wave{};
        engine->getOscWavetableD(chan, slot, &wave);
        showSlotWaveName(playCtl.padName[slot], wave);
        if (auto* label = dynamic_cast<vgcTextLabel*>(playCtl.padName[slot])) {
            const int key = firstKey + slot;
            label->setSideText(key >= 0 && key <= 127 ? std::to_string(key).c_str() : "");
        }
    }
}

// ---- Envelopes -----------------------------------------------------------------------------------

void Ondrix_Editor::showEnvelope(tEnvelope envelope, int stage, CControl* sustainFader, float value) {
    // The first display holds the attack and decay points and ends at the sustain level; the
    // second starts at that level and holds the release point.
    vgcEnvAR* const first = ctl.melodyEnv[envelope][0];
    vgcEnvAR* const second = ctl.melodyEnv[envelope][1];
    switch (stage) {
    case stageAttack:
        if (first) first->setComponentValue(vgcEnvAR::kAttack, value);
        break;
    case stageDecay:
        if (first) first->setComponentValue(vgcEnvAR::kRelease, value);
        break;
    case stageSustain:
        setValue(sustainFader, value);
        if (first) first->setComponentY(vgcEnvAR::kRelease, value);
        if (second) second->setComponentY(vgcEnvAR::kAttack, value);
        break;
    default:
        if (second) second->setComponentValue(vgcEnvAR::kRelease, value);
        break;
    }
}

void Ondrix_Editor::showDrumEnvelope(int stage, float value) {
    if (ctl.drumEnv)
        ctl.drumEnv->setComponentValue(stage == 0 ? vgcEnvAR::kAttack : vgcEnvAR::kRelease, value);
}

// ---- Colours -------------------------------------------------------------------------------------

void Ondrix_Editor::colourInserts(tEditCommon& common, bool enabled) {
    const int colour = enabled ? fontDefault : fontDisabled;
    for (int insert = 0; insert < 2; ++insert) {
        setTextColour(common.ifxType[insert], colour);
        for (CControl* name : common.ifxKnobName[insert])
            setTextColour(name, colour);
    }
}

void Ondrix_Editor::setTextColour(CControl* control, int colour) {
    if (!control || !skin || !skin->colors || colour >= skin->colorCount) return;
    const VSTGUI::CColor& c = skin->colors[colour];
    // A label draws each line in its own colour; the first line's is the one to change.
    if (auto* label = dynamic_cast<vgcTextLabel*>(control))
        label->setFontColor(c, 0);
    else if (auto* text = dynamic_cast<VSTGUI::CParamDisplay*>(control))
        text->setFontColor(c);
    else
        return;
    control->setDirty();
}

void Ondrix_Editor::showEngineText(CControl* label, int index) {
    if (!label) return;
    char text[kParamTextSize] = {};
    engine->getParamDisplay(index, text);
    showText(label, text);
}

// ---- The read-out --------------------------------------------------------------------------------

void Ondrix_Editor::updateParamIndicator(int id, bool direct) {
    if (!indicatorEnabled || id < 0 || id >= prm::numParams) return;
    if (!direct) {
        tag2index(&id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (id == indicatedParam) return;
    }
    indicatedParam = id;
    char name[kParamTextSize] = {};
    engine->getParamName(id, name, false);
    showText(ctl.indicatorName, name);
    char display[kParamTextSize] = {};
    char label[kParamTextSize] = {};
    engine->getParamDisplay(id, display);
    engine->getParamLabel(id, label);
    std::string shown = display;
    if (label[0] != '\0') shown += std::string(" ") + label;
    showText(ctl.indicatorValue, shown);
}

void Ondrix_Editor::resetParamIndicator() {
    indicatorCleared = true;
    indicatedParam = -1;
    showText(ctl.indicatorName, "");
    showText(ctl.indicatorValue, "");
}

// ---- Tempo, voices, the current channel ----------------------------------------------------------

void Ondrix_Editor::updateBPM() {
    const float bpm = engine->prmGetBPM();
    if (!(bpm >= 1.0f)) return;
    char text[kParamTextSize];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(bpm));
    showText(ctl.tempoField, text);
}

void Ondrix_Editor::updateBPMSync() {
    if (!ctl.tempoSync) return;
    const bool sync = engine->prmGetBPMSync();
    ctl.tempoSync->setValue(sync ? 1.0f : 0.0f);
    // The host's tempo rules while the switch is on: the typed one is greyed.
    setTextColour(ctl.tempoField, sync ? fontDisabled : fontDefault);
}

void Ondrix_Editor::setCurrentVoices(unsigned packed) {
    const int subVoices = static_cast<int>(packed >> 16);
    const int voices = static_cast<int>(packed & 0xFFFFu);
    char text[kParamTextSize] = {};
    if (subVoices > 0) std::snprintf(text, sizeof text, "%d", subVoices);
    showText(ctl.voiceCounter[0], text);
    std::snprintf(text, sizeof text, "%d", voices);
    showText(ctl.voiceCounter[1], text);
    if (voices > peakVoices) {
        peakVoices = voices;
        showText(ctl.voiceCounter[2], text);
    }
}

void Ondrix_Editor::updateCurChan() {
    setCurChan(curChan);
    resetDrumSlots();
    setCurDrumSlot(engine->prmGetCurDrumSlot(curChan), false, 0.0f);
}
