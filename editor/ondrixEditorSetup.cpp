// The setup page: the shared configuration shown and edited (velocity curve, option and receive
// switches, sub-voices, tuning scale with its cent offsets, skin and interface scale), the
// controller-assignment buttons and the manual; and the reset of every transient display.
//
// The configuration belongs to the process and every instance's editor edits it. So the page never
// writes its copy back whole: each action changes its one field through changeConfigValue, and
// showing the page only reads the record again. A copy written back would undo what another
// instance, the engine or a Scala import changed since this editor's last idle.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "editor/displayForms.h"
#include "editor/typedText.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/state/tuningScale.h"
#include "platform/gui/CTextLabel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>

using VSTGUI::CControl;

namespace {

constexpr float kButtonPressed = 1.0f;
// The text fields report the end of an edit with a changed text as this value.
constexpr float kTextCommitted = 11.0f;
// The sub-voice list: "none", "2x", "4x", "8x", "16x" at 0, 0.25 .. 1.0 for 1 << (4 x value).
constexpr int subVoiceSteps = 4;
// The image a setup switch is made with, given back when the forced mix-down ends.
constexpr const char* switchImage = "button-minion";
const char* const manualName = "Ondrix.pdf";

float switchValue(uint8_t field) {
    return (field & 1) ? 1.0f : 0.0f;
}

uint8_t switchOf(float value) {
    return value >= 0.5f ? 1 : 0;
}

// The receive switches in the order of their tags.
uint8_t& receiveField(tConfig& config, int k) {
    uint8_t* const fields[numMIDIReceive] = {
        &config.rxProgramChange, &config.rxSpare,     &config.rxVolume, &config.rxPan, &config.rxExpression,
        &config.rxSustain,       &config.rxSostenuto, &config.rxNRPN,   &config.rxRPN, &config.rxOmni};
    return *fields[k];
}

// The simple switches by tag; null for a tag that is no such switch.
uint8_t* switchField(tConfig& config, int tag) {
    switch (tag) {
    case tagDrumMasterTranspose:
        return &config.drumMasterTranspose;
    case tagDrumMasterTune:
        return &config.drumMasterTune;
    case tagKeepTempo:
        return &config.keepTempo;
    case tagKeepBendRange:
        return &config.keepBendRange;
    case tagMixDown:
        return &config.mixDown;
    case tagAutoLoadPatch:
        return &config.autoLoadPatch;
    case tagSeqPartFollow:
        return &config.seqPartFollow;
    case tagComputerKeyboard:
        return &config.computerKeyboard;
    default:
        if (tag >= tagMIDIReceive && tag < tagMIDIReceive + numMIDIReceive)
            return &receiveField(config, tag - tagMIDIReceive);
        return nullptr;
    }
}

// A cent offset as its field shows it: "+5", "-12", and "00" for none.
std::string centText(int cents) {
    if (cents == 0) return "00";
    char text[8];
    std::snprintf(text, sizeof text, "%+02d", cents);
    return text;
}

// A cent offset typed into a field: a whole number -99 .. 99, else nothing.
std::optional<int> typedCents(CControl* field) {
    const auto* label = dynamic_cast<VSTGUI::CTextLabel*>(field);
    const std::optional<double> n = readTypedNumber(committedText(label ? label->getText() : nullptr));
    if (!n || *n != std::trunc(*n) || *n < -tuningCentsLimit || *n > tuningCentsLimit) return std::nullopt;
    return static_cast<int>(*n);
}

void showText(CControl* control, const char* text) {
    if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control)) label->setText(text);
}

} // namespace

// ---- The page ----------------------------------------------------------------------------------------

void Ondrix_Editor::updateSetup() {
    if (!engine) return;
    engine->getConfigValue(&configCopy);
    const tConfig& c = configCopy;
    for (int k = 0; k < numVelocityCurves; ++k) {
        if (pageCtl.velocityCurve[k]) pageCtl.velocityCurve[k]->setValue(k == c.velocityCurve ? 1.0f : 0.0f);
    }
    for (const int tag : {tagDrumMasterTranspose, tagDrumMasterTune, tagKeepTempo, tagAutoLoadPatch,
                          tagSeqPartFollow, tagComputerKeyboard})
        showSetupValue(tag, switchValue(*switchField(configCopy, tag)));
    for (int k = 0; k < numMIDIReceive; ++k)
        showSetupValue(tagMIDIReceive + k, switchValue(receiveField(configCopy, k)));
    // While the host forces the mix-down the switch is no button: it shows on, without its image.
    const bool forced = engine->getForcedStereoMixdown();
    forEachSetupControl(tagMixDown, [&](CControl* control) {
        control->setValue(forced ? 1.0f : switchValue(c.mixDown));
        if (forced)
            setControlImage(control, nullptr);
        else if (!control->getBackground())
            setControlImage(control, switchImage);
    });
    forEachSetupControl(tagRamsSwitch, [&](CControl* control) {
        control->setValue(switchValue(c.ramsSwitch));
        setControlImage(control, nullptr);
    });
    if (pageCtl.subVoices) {
        // log2 of the count; a record from a file may hold any byte here.
        const int steps =
            std::min(static_cast<int>(std::bit_width(static_cast<unsigned>(c.subVoices))) - 1, subVoiceSteps);
        pageCtl.subVoices->setValue(steps > 0 ? static_cast<float>(steps) / subVoiceSteps : 0.0f);
    }
    for (int k = 0; k < 2; ++k) {
        showSetupValue(tagParamHover + k, c.paramHover == k ? 1.0f : 0.0f);
        showSetupValue(tagShowAssignMap + k, c.showAssignMap == k ? 1.0f : 0.0f);
    }

    tTuningScale scale{};
    engine->getTuningScale(&scale);
    const int number = validTuningScale(scale.index);
    showText(pageCtl.tuningScaleLabel, tuningScalePresetName[number]);
    // Only a user scale is the user's to edit; a preset's offsets come from the table.
    const bool userScale = number >= numTuningPresets;
    for (int k = 0; k < numTuningCents; ++k) {
        CControl* field = pageCtl.cents[k];
        if (!field) continue;
        showText(field, centText(limitTuningCents(scale.cents[k])).c_str());
        field->setMouseEnabled(userScale);
    }
    if (panels[panelSetup]) panels[panelSetup]->invalid();
}

void Ondrix_Editor::showSetupValue(int tag, float value) {
    forEachSetupControl(tag, [value](CControl* control) { control->setValue(value); });
}

void Ondrix_Editor::forEachSetupControl(int tag, const std::function<void(CControl*)>& action) {
    // The registry sorted by tag holds every control of the tag side by side.
    const int found = findControl(tag);
    if (found < 0) return;
    int first = found;
    while (first > 0 && sortedControls.getItem(first - 1)->getIndex() == tag)
        --first;
    for (int i = first; i < sortedControls.len() && sortedControls.getItem(i)->getIndex() == tag; ++i) {
        if (CControl* control = sortedControls.getItem(i)->getControl()) action(control);
    }
}

void Ondrix_Editor::setupValueChanged(int tag, float value) {
    if (!engine) return;
    const bool pressed = value == kButtonPressed;
    if (switchField(configCopy, tag)) {
        const uint8_t on = switchOf(value);
        changeConfigValue([tag, on](tConfig& config) { *switchField(config, tag) = on; });
    } else if (tag >= tagVelocityCurves && tag < tagVelocityCurves + numVelocityCurves) {
        const int32_t curve = tag - tagVelocityCurves;
        changeConfigValue([curve](tConfig& config) { config.velocityCurve = curve; });
    } else if (tag >= tagTuningCents && tag < tagTuningCents + numTuningCents) {
        // Only the end of an edit counts; the click that opens the field leaves it as it is.
        if (value != kTextCommitted) return;
        if (const std::optional<int> cents = typedCents(pageCtl.cents[tag - tagTuningCents])) {
            engine->setTuningScaleCent(tag - tagTuningCents, *cents);
            // A user scale's offset went into the shared record, which is saved as it stands.
            engine->saveConfig();
        }
    } else {
        switch (tag) {
        case tagLoadDefaultConfig:
            if (pressed && kavoErrorBoxOC(kavoStr("Are you sure?"), kavoStr("Load Default Configurations"),
                                          kavoStr("Kestrova Ondrix"), nullptr)) {
                engine->loadDefaultConfig();
                engine->saveConfig();
            }
            break;
        case tagRamsSwitch:
            changeConfigValue([](tConfig& config) { config.ramsSwitch = 1; });
            break;
        case tagParamHover:
        case tagParamHover + 1: {
            const int32_t hover = tag - tagParamHover;
            changeConfigValue([hover](tConfig& config) { config.paramHover = hover; });
            break;
        }
        case tagShowAssignMap:
        case tagShowAssignMap + 1: {
            const int32_t shown = tag - tagShowAssignMap;
            changeConfigValue([shown](tConfig& config) { config.showAssignMap = shown; });
            updateSetup();
            updateAutomationMap(true);
            return;
        }
        case tagAssignFactory:
            if (pressed) MIDIassignReset(false);
            break;
        case tagAssignClear:
            if (pressed) MIDIassignClear();
            break;
        case tagAssignReport:
            if (pressed) MIDIassignReport();
            break;
        case tagSubVoices: {
            const uint8_t subVoices = static_cast<uint8_t>(1u << displayForm::scaled(value, subVoiceSteps));
            changeConfigValue([subVoices](tConfig& config) { config.subVoices = subVoices; });
            break;
        }
        case tagSkinMenu:
            skinMenu(nullptr);
            break;
        case tagScaleMenu:
            uiScaleMenu(nullptr);
            break;
        case tagTuningScaleMenu:
            tuningScaleMenu();
            break;
        default:
            return;
        }
    }
    updateSetup();
}

// ---- Transient displays and the manual ---------------------------------------------------------------

void Ondrix_Editor::resetGUI() {
    if (!frame) return;
    updateChanColor(-1);
    updateKeyboardWheels();
    resetKeyboards(-1);
    peakVoices = 0;
    if (peakVoicesLabel) peakVoicesLabel->setText("0");
    if (engine) engine->updateVoices(true);
    resetParamIndicator();
    resetDrumSlotLED(-1);
    // Only the marks move: with the part following the play position, a reset must not write
    // every channel's part back to the first, which would change the program the host keeps.
    for (int chan = 0; chan < prm::numChans; ++chan)
        moveSeqPlayMark(chan, 0, false);
    updateSetup();
    frame->invalid();
}

void Ondrix_Editor::showManual() {
    // The build lays the manual out into the factory data folder and the install puts it there;
    // opening a missing one is the system's failure to show, not this editor's.
    if (engine) kavoFileExecute(engine->getPathApp() + manualName);
}
