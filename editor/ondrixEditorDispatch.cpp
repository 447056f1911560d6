// The control dispatch: where a user action on any control of the instrument editor becomes an
// effect. The skinned editor's listener hands over every report of a control with its tag and
// value; the value is decoded once (editor/controlEvent.h), the tag resolved to the parameter being
// edited, and then a menu opens, typed text is taken, a page, browser or file action runs, notes
// play, or the engine's setParamAutomated stores the value. The listener then takes any code
// still left off the value written back, sets the control to it and tells the host.
//
// A wheel turn or a drop changes nothing anywhere: knobs and faders turn their wheel into a plain
// value change themselves, and nothing of this editor takes dropped data. So no event code ever
// reaches the engine as a value. The dispatch holds no lock while it calls the engine; each engine
// call takes the instance lock itself.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor/automationRules.h"
#include "editor/controlEvent.h"
#include "editor/typedText.h"
#include "effects/ifxType.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoCocoa.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace VSTGUI;

namespace {

// The editor's groups of controls that store nothing (getParamInfo).
constexpr int groupStrip = 11;         // panic, audition, root area
constexpr int groupBrowser = 12;       // category and patch rows
constexpr int groupChanList = 13;      // channel names and lamps
constexpr int groupSeqButtons = 15;    // pattern files, parts, lane files
constexpr int groupMelodyButtons = 16; // wave and semitone arrows of the oscillators
constexpr int groupDrumButtons = 17;   // the drum slot's arrows, mute group, insert choice

// The keyboard strip's controls.
constexpr int tagPanic = evBeatLamp;                  // 28,641
constexpr int tagAuditionLeft = prm::editorFirst + 1; // 28,642
constexpr int tagAuditionRight = prm::editorFirst + 2;
// Tags below this one are parameters or strip buttons that may have an assignment.
constexpr int tagAssignLimit = prm::editorFirst + 3; // 28,644

// The channel list's lamps follow its 16 name fields.
constexpr int chanLamps = prm::chanList + prm::numChans;

// The sequencer page's buttons.
constexpr int tagPatternLoad = prm::seqPageButtons; // 28,934
constexpr int tagPatternSave = prm::seqPageButtons + 1;
constexpr int tagSeqParts = prm::seqPageButtons + 2;                   // + part 0..3
constexpr int tagLaneLoads = tagSeqParts + Ondrix_Editor::numSeqParts; // + lane
constexpr int tagLaneSaves = tagLaneLoads + prm::numLanes;
// The melody page's arrows, two of each kind, one per oscillator.
constexpr int tagWaveLeft = prm::melodyPageButtons; // 28,950
constexpr int tagWaveRight = tagWaveLeft + 2;
constexpr int tagSemitoneDown = tagWaveLeft + 4;
constexpr int tagSemitoneUp = tagWaveLeft + 6;
// The drum page's buttons for the drum slot being edited.
constexpr int tagDrumWaveLeft = prm::drumPageButtons; // 28,958
constexpr int tagDrumWaveRight = tagDrumWaveLeft + 1;
constexpr int tagDrumSemitoneDown = tagDrumWaveLeft + 2;
constexpr int tagDrumSemitoneUp = tagDrumWaveLeft + 3;
constexpr int tagMuteGroupA = tagDrumWaveLeft + 4;
constexpr int tagMuteGroupB = tagDrumWaveLeft + 5;
constexpr int tagToInsert1 = tagDrumWaveLeft + 6;
constexpr int tagToInsert2 = tagDrumWaveLeft + 7;

// Group 0: the keyboard strip's keys and meters, the mixer's buttons and fields, the setup page.
constexpr int lastDrumPad = evDrumPad + numDrumPads - 1;
constexpr int firstScreenKey = evKeysReset; // key 0 is note 21
constexpr int lastScreenKey = evKey + lastKeyNote;
constexpr int lastMeterOrLamp = evMasterClip + 1;
constexpr int tagParamValueField = evBulkUpdate; // 29,191
constexpr int firstSetupTag = tagLoadDefaultConfig;
constexpr int lastSetupTag = tagTuningCents + numTuningCents - 1; // 29,258

// The insert-effect parameters, which take no direct entry.
constexpr int firstInsertParam = prm::ifxParam;
constexpr int lastInsertParam = prm::ifxParamLocal(1, prm::ifxParams - 1);

// Step notes: a code -48 .. 48 is a note offset, 49 .. 52 the special steps; a step stores
// (code + 48) / 100.
constexpr int lowestStepNote = -seqMaxNoteOffset;
constexpr float stepNoteValue(int code) {
    return static_cast<float>(code + seqMaxNoteOffset) / 100.0f;
}
// A drag on a note label reports 1.0 upward and 0.5 downward.
constexpr float kDragUpAbove = 0.75f;

constexpr float kButtonPressed = 1.0f;

// The value 0..1 (NaN as 0) times n, rounded to the nearest whole number.
int nearestStep(float value, int n) {
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<int>(v * static_cast<float>(n) + 0.5f);
}

// The text of a reporting text control, cut as every commit is.
std::string textOf(CControl* control) {
    const auto* label = dynamic_cast<CTextLabel*>(control);
    return committedText(label ? label->getText() : nullptr);
}

} // namespace

// The steps of one report; made afresh for each, it keeps nothing between reports.
class tControlDispatch {
public:
    tControlDispatch(Ondrix_Editor& editor, CControl* control, int tag, float value)
        : ed(editor), engine(*editor.engine), control(control), index(tag), value(value),
          event(decodeControlValue(value)) {
        group = ed.tag2index(&index, &chan, &local, &kind, &drumSlot, &lane, &step);
    }

    // Acts on the report; the resolved tag goes to *tag, the value to keep to *value.
    void run(int* tag, float* kept) {
        float keep = value;
        switch (event.action) {
        case tControlAction::rightClick:
            keep = rightClick();
            break;
        case tControlAction::areaClick:
        case tControlAction::doubleClick:
            areaOrDoubleClick();
            break;
        case tControlAction::wheel:
            // The control takes its own value back after the report; the host hears the stored
            // value, never the code.
            if (isStoredParam()) keep = engine.getParam(index);
            break;
        case tControlAction::drop:
            keep = event.value;
            break;
        case tControlAction::textCommit:
        case tControlAction::value:
            keep = byGroup();
            break;
        }
        *tag = index;
        *kept = keep;
    }

private:
    bool isStoredParam() const { return index >= 0 && index <= prm::lastParam; }
    bool isButtonPress() const { return event.action == tControlAction::value && value == kButtonPressed; }
    bool isTextCommit() const { return event.action == tControlAction::textCommit; }
    bool editPageOrMixerOpen() const {
        return ed.panelOpen[Ondrix_Editor::panelMixer] || ed.panelOpen[Ondrix_Editor::panelMelody] ||
               ed.panelOpen[Ondrix_Editor::panelDrum];
    }

    // ---- Right click ----------------------------------------------------------------------------
    float rightClick() {
        const float own = event.value;
        control->setValue(own);
        if (index < tagAssignLimit && ed.acceptsAutomationMenu(index)) {
            // At the control's lower-left corner, in the window's pixels.
            CPoint corner(control->getViewSize().left, control->getViewSize().bottom);
            control->localToFrame(corner);
            const double scale = ed.getScale();
            ed.automationMenu(index, static_cast<int>(std::lround(corner.x * scale)),
                              static_cast<int>(std::lround(corner.y * scale)));
            return own;
        }
        if (group == groupBrowser && local == prm::browserPatches) {
            ed.setCurPth(chan, -1, false, false);
            ed.patchColorMenu(ed.curPatch);
            return own;
        }
        if (group == prm::groupCommon && local == prm::chanOn) {
            // A paste or a swap changed the channel: its button shows the channel's state.
            return ed.chanMenu(chan) ? engine.getParam(index) : own;
        }
        if (group == groupChanList && local == prm::chanList) {
            ed.loadPatch(chan);
        } else if (index == tagRootArea) {
            CPoint mouse;
            ed.getMousePos(mouse);
            ed.uiScaleMenu(&mouse);
        } else if (index >= evDrumPad && index <= lastDrumPad) {
            // Selected without sounding, and shown selected.
            control->setValue(kButtonPressed);
            ed.setCurDrumSlot(index - evDrumPad, true, -1.0f);
            ed.drumSlotMenu(control, index - evDrumPad);
            return kButtonPressed;
        }
        return own;
    }

    // ---- Direct entry: a click on an area or a double click --------------------------------------
    void areaOrDoubleClick() {
        if (editPageOrMixerOpen()) {
            const bool insertParam =
                group == prm::groupCommon && local >= firstInsertParam && local <= lastInsertParam;
            if (group < prm::groupGlobal || group > prm::groupMode || insertParam) return;
            // The stored value shown again, and the read-out's field ready for the typed value.
            ed.setParam(index, engine.getParam(index));
            if (ed.paramValueField) ed.paramValueField->takeFocus();
        } else if (group == groupBrowser && local == prm::browserPatches) {
            // Only a double click loads the patch of a row.
            ed.setCurPth(chan, -1, event.action == tControlAction::doubleClick, false);
        }
    }

    // ---- Everything else, by group ---------------------------------------------------------------
    float byGroup() {
        switch (group) {
        case prm::groupEvent:
            return editorEvent();
        case prm::groupGlobal:
            return global();
        case prm::groupCommon:
            return common();
        case prm::groupSeq:
            if (local == prm::seqLength)
                ed.seqLengthMenu(control, index);
            else if (local == prm::seqRootPitch)
                ed.seqRootMenu(control, index);
            else
                defaultPath();
            return value;
        case prm::groupLane:
            return laneValue();
        case prm::groupMode:
            modeValue();
            return value;
        case groupStrip:
            stripButton();
            return value;
        case groupBrowser:
            if (local == prm::browserPatches) {
                ed.setCurPth(chan, -1, false, false);
            } else {
                ed.setCurCtg(chan, -1);
                ed.setCurPth(ed.curPatch, -1, false, false);
            }
            return value;
        case groupChanList:
            return chanListControl();
        case groupSeqButtons:
            seqPageButton();
            return value;
        case groupMelodyButtons:
            melodyPageButton();
            return value;
        case groupDrumButtons:
            drumPageButton();
            return value;
        default:
            return value;
        }
    }

    // Every ordinary parameter: through the host slot that owns it, if any. A text commit is no
    // value of a parameter.
    void defaultPath() {
        if (!isTextCommit()) engine.setParamAutomated(index, value);
    }

    float global() {
        switch (local) {
        case prm::masterVoiceLimit:
            ed.globalVoiceMenu(control, index);
            return value;
        case prm::masterTranspose:
            ed.transposeMenu(control, index);
            return value;
        case prm::masterTune:
            return isTextCommit() ? typedTuning() : value;
        default:
            defaultPath();
            return value;
        }
    }

    // The tuning field takes hertz. What does not read as a positive number shows the stored
    // tuning again, and the field keeps the stored value rather than the text's number.
    float typedTuning() {
        constexpr double lowestHz = 415.3;
        constexpr double highestHz = 466.2;
        constexpr double concertA = 440.0;
        // ln 2 / (12 x 8,192): the value counts 1/8,192 semitones on either side of 0.5.
        constexpr double logStep = 7.05105774495387e-06;
        const std::optional<double> hz = readTypedNumber(textOf(control));
        if (!hz || *hz <= 0.0) {
            const float stored = engine.getParam(prm::masterTune);
            engine.setParam(prm::masterTune, stored);
            return stored;
        }
        const double f = std::clamp(*hz, lowestHz, highestHz);
        double v = 0.5;
        if (f != concertA) v = std::clamp(0.5 + 0.5 * (std::log(f / concertA) / logStep) / 8192.0, 0.0, 1.0);
        engine.setParam(prm::masterTune, static_cast<float>(v));
        return static_cast<float>(v);
    }

    float common() {
        switch (local) {
        case prm::chanMode:
            // The channel list's sequencer button carries the mode's tag but switches the
            // channel's sequencer.
            engine.setParamAutomated(prm::chanIndex(chan, prm::seqOn), value);
            break;
        case prm::chanVoiceLimit:
            ed.voiceMenu(control, index, chan);
            break;
        case prm::chanTranspose:
            ed.transposeMenu(control, index);
            break;
        case prm::ifxType:
        case prm::ifxType + 1: {
            // "OFF" (type 0) switches the insert off, any effect on.
            const int type = nearestStep(value, ifxTypeScale);
            const int on = prm::chanIndex(chan, prm::ifxOn + (local - prm::ifxType));
            engine.setParamAutomated(on, type == 0 ? 0.0f : 1.0f);
            engine.setParamAutomated(index, static_cast<float>(type) / ifxTypeScale);
            break;
        }
        default:
            defaultPath();
            break;
        }
        return value;
    }

    // ---- The sequencer lanes ---------------------------------------------------------------------
    float laneValue() {
        if (kind == prm::kindStep && local == prm::fieldStepCode) {
            stepNote();
        } else if (kind == prm::kindStep && local == prm::fieldStepVolume) {
            // A volume on an "OFF" step brings the lane's base note back first.
            if (!isTextCommit() && engine.getSeqStepNote(chan, lane, step) == seqCodeOff)
                engine.setParamAutomated(index - 1, stepNoteValue(0));
            defaultPath();
        } else if (kind == prm::kindLane && local == prm::fieldLaneBase) {
            ed.seqBaseMenu(control, index);
        } else {
            defaultPath();
        }
        return value;
    }

    void stepNote() {
        if (isTextCommit()) return;
        const int code = engine.getSeqStepNote(chan, lane, step);
        int next = 0;
        if (value == 0.0f)
            next = ed.seqNoteMenu(control, index, lane); // a plain click
        else if (code >= seqCodeContinue && code <= seqCodeOff)
            next = 0; // a drag on a special step starts from the base note
        else
            next = value > kDragUpAbove ? code + 1 : code - 1;
        if (next < lowestStepNote) return; // a cancelled menu, or a step down from the lowest note
        engine.setParamAutomated(index, stepNoteValue(next));
        // "OFF" silences the step; leaving it makes the step heard again.
        const int volume = index + 1;
        if (code != seqCodeOff && next == seqCodeOff)
            engine.setParamAutomated(volume, 0.0f);
        else if (code == seqCodeOff && next != seqCodeOff)
            engine.setParamAutomated(volume, 1.0f);
    }

    // ---- Melody and drum parameters --------------------------------------------------------------
    void modeValue() {
        const int mode = engine.getChanMode(chan);
        if (mode == chanModeMelody) {
            switch (local) {
            case prm::keyLow:
            case prm::keyHigh:
                ed.keyRangeMenu(control, index);
                break;
            case prm::velLow:
            case prm::velHigh:
                ed.velRangeMenu(control, index);
                break;
            case prm::oscWave:
            case prm::oscWave + 1:
                ed.setOscWavetable(local - prm::oscWave);
                break;
            case prm::oscSemitone:
            case prm::oscSemitone + 1:
                ed.semitoneMenu(control, index);
                break;
            default:
                defaultPath();
                break;
            }
        } else if (mode == chanModeDrum) {
            // The local index is the field of the drum slot, or the drum channel's common value.
            if (kind == prm::kindDrumSlot && local == prm::drumWave)
                ed.setOscWavetable(drumSlot);
            else if (kind == prm::kindDrumSlot && local == prm::drumSemitone)
                ed.semitoneMenu(control, index);
            else if (kind == prm::kindDrumCommon && (local == prm::drumKeyLow || local == prm::drumKeyHigh))
                ed.keyRangeMenu(control, index);
            else if (kind == prm::kindDrumSlot || kind == prm::kindDrumCommon)
                defaultPath();
        }
    }

    // ---- The editor's own controls ---------------------------------------------------------------
    void stripButton() {
        if (!isButtonPress()) return;
        if (index == tagAuditionRight) {
            ed.navigatePatch(+1, true);
        } else if (index == tagAuditionLeft) {
            ed.navigatePatch(-1, true);
        } else if (index == tagPanic) {
            engine.panic();
            control->setValue(0.0f);
        }
    }

    float chanListControl() {
        if (local == chanLamps) {
            engine.allNotesOff(chan, 1.0f);
            return value;
        }
        if (isTextCommit()) engine.setChanName(chan, textOf(control).c_str());
        ed.setCurChan(chan);
        return value;
    }

    void seqPageButton() {
        if (index >= tagSeqParts && index < tagSeqParts + Ondrix_Editor::numSeqParts) {
            engine.setParam(prm::chanIndex(ed.curChan, prm::seqPart),
                            static_cast<float>(index - tagSeqParts) / (Ondrix_Editor::numSeqParts - 1));
            return;
        }
        if (!isButtonPress()) return;
        if (index == tagPatternLoad)
            ed.seqLoad();
        else if (index == tagPatternSave)
            ed.seqSave();
        else if (index >= tagLaneLoads && index < tagLaneLoads + prm::numLanes)
            ed.seqLaneLoad(index - tagLaneLoads);
        else if (index >= tagLaneSaves && index < tagLaneSaves + prm::numLanes)
            ed.seqLaneSave(index - tagLaneSaves);
    }

    void melodyPageButton() {
        if (!isButtonPress()) return;
        // Two of each kind: oscillator 1, then oscillator 2.
        const int osc = (index - tagWaveLeft) % 2;
        const int first = index - osc;
        if (first == tagWaveLeft)
            ed.navigateWavetable(osc, -1);
        else if (first == tagWaveRight)
            ed.navigateWavetable(osc, +1);
        else if (first == tagSemitoneDown)
            ed.setOscSemitone(osc, -1);
        else if (first == tagSemitoneUp)
            ed.setOscSemitone(osc, +1);
    }

    void drumPageButton() {
        const int slot = engine.prmGetCurDrumSlot(ed.curChan);
        const int slotValue = prm::chanIndex(ed.curChan, prm::drumSlotLocal(slot, 0));
        switch (index) {
        case tagMuteGroupA:
        case tagMuteGroupB:
            engine.setParamAutomated(slotValue + prm::drumMuteGroup,
                                     isButtonPress() ? (index == tagMuteGroupA ? 0.5f : 1.0f) : 0.0f);
            return;
        case tagToInsert1:
        case tagToInsert2:
            engine.setParamAutomated(slotValue + prm::drumToIFX,
                                     isButtonPress() ? (index == tagToInsert1 ? 0.5f : 1.0f) : 0.0f);
            return;
        default:
            break;
        }
        if (!isButtonPress()) return;
        if (index == tagDrumWaveLeft)
            ed.navigateWavetable(slot, -1);
        else if (index == tagDrumWaveRight)
            ed.navigateWavetable(slot, +1);
        else if (index == tagDrumSemitoneDown)
            ed.setOscSemitone(slot, -1);
        else if (index == tagDrumSemitoneUp)
            ed.setOscSemitone(slot, +1);
    }

    // ---- Group 0: keys, pads, wheels, meters, the mixer's buttons and fields, the setup page -----
    float editorEvent() {
        if (index >= evDrumPad && index <= lastDrumPad) return drumPad();
        if (index >= firstScreenKey && index <= lastScreenKey) {
            screenKey();
            return value;
        }
        if (index >= evMasterLevel && index <= lastMeterOrLamp) {
            engine.resetMasterLevels();
            for (CControl* lamp : ed.clipLamps)
                if (lamp) lamp->setValue(0.0f);
            return value;
        }
        if (index >= tagPageButtons && index < tagPageButtons + numPageButtons) {
            // The engine's report of the page parameter opens the page.
            engine.setParam(prm::editorPage, Ondrix_Editor::pageValue(index - tagPageButtons));
            return kButtonPressed;
        }
        if (index >= firstSetupTag && index <= lastSetupTag) {
            ed.setupValueChanged(index, value);
            return value;
        }
        switch (index) {
        case evPitchWheel: {
            const int bend = nearestStep(value, 16383);
            engine.executeEvent(ed.curChan, 0xE0, bend & 0x7F, (bend >> 7) & 0x7F);
            break;
        }
        case evModWheel:
            engine.executeEvent(ed.curChan, 0xB0, 1, nearestStep(value, 127) & 0x7F);
            break;
        case evProgramName:
            if (isTextCommit()) static_cast<kavoVST&>(engine).setProgramName(textOf(control).c_str());
            break;
        case tagSavePatch:
            if (isButtonPress()) ed.savePatch();
            break;
        case evBPM:
            if (isTextCommit()) {
                // A text that is no number leaves the tempo as it was; the field shows it again.
                if (const std::optional<double> bpm = readTypedNumber(textOf(control)))
                    engine.prmSetBPM(static_cast<float>(*bpm));
                ed.updateBPM();
            }
            break;
        case evBPMSync:
            engine.prmSetBPMSync(value >= 0.5f);
            ed.updateBPMSync();
            break;
        case evVoiceCount:
            ed.peakVoices = 0;
            if (ed.peakVoicesLabel) ed.peakVoicesLabel->setText("0");
            engine.updateVoices(true);
            break;
        case tagGMReset:
            if (isButtonPress() &&
                kavoErrorBoxOC(kavoStr("Are you sure?"), kavoStr("Reset all channels to GM default setting?"),
                               kavoStr("Kestrova Ondrix"), nullptr))
                engine.GMReset();
            break;
        case tagParamValueField:
            if (isTextCommit() && ed.indicatedParam >= 0 && ed.indicatedParam <= prm::lastParam)
                engine.setParamDirectInput(ed.indicatedParam, asciiUpperCase(textOf(control)).c_str());
            break;
        case tagManual:
            if (isButtonPress()) ed.showManual();
            break;
        case tagUserFolder:
            // An empty path means the instance has no user folder at all.
            if (isButtonPress() && !engine.getPathUser().isEmpty()) kavoFileExecute(engine.getPathUser());
            break;
        default:
            break;
        }
        return value;
    }

    float drumPad() {
        // Shift selects the slot without sounding it.
        const float v = (kavoCocoaGetKeyModifiers() & kavoKeyModShift) ? -1.0f : value;
        control->setValue(kButtonPressed);
        ed.setCurDrumSlot(index - evDrumPad, true, v);
        return v;
    }

    // A click on a key plays it (its height is the velocity), a release stops it; a key held before
    // is let go first.
    void screenKey() {
        const int key = index - firstScreenKey;
        if (ed.heldScreenKey >= 0) ed.playKeyboard(ed.curChan, ed.heldScreenKey + firstKeyNote, 0.0f, true);
        ed.heldScreenKey = value > 0.0f ? key : -1;
        ed.playKeyboard(ed.curChan, index - evKey, ed.getPlayKeyboardVol(key, control, value), true);
    }

    Ondrix_Editor& ed;
    Ondrix& engine;
    CControl* const control;
    int index;
    const float value;
    const tControlEvent event;
    int group = 0;
    int chan = 0;
    int local = 0;
    int kind = 0;
    int drumSlot = 0;
    int lane = 0;
    int step = 0;
};

void Ondrix_Editor::doValueChanged(CControl* control, int* tag, float* value) {
    if (!control || !tag || !value || !engine) return;
    tControlDispatch(*this, control, *tag, *value).run(tag, value);
}

bool Ondrix_Editor::acceptsAutomationMenu(int index) {
    int chan = 0;
    const int group = getParamInfo(index, &chan, nullptr);
    // The mode matters only for the melody and drum parameters, which belong to a channel.
    const int mode = group == prm::groupMode ? engine->getChanMode(chan) : 0;
    return ::acceptsAutomationMenu(index, mode);
}
