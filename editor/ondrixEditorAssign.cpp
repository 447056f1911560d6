// The controller-assignment and automation menus of a parameter, the commands on the controller
// tables as a whole (reset, clear, report) and the overlay that shows each assignable control's
// controller code and host slot beside it.
//
// The tables and the host map belong to the process and are read by the audio thread of every
// instance, which holds syncConfig for a whole MIDI message. So the menu copies what it shows
// under syncConfig and is shown holding no lock at all: the audio keeps running however long the
// user looks. The choice is then made under the instance lock and syncConfig (the engine's
// changeMIDIassign), against the entry as it is by then, and saved once both are let go.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor/automationRules.h"
#include "editor/editorText.h"
#include "framework/core/kavoMIDI.h"
#include "framework/platform/kavoMenu.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/syncConfig.h"
#include "platform/gui/CFrame.h"

#include <algorithm>
#include <string>
#include <utility>

using editorText::fileResultText;
using editorText::textf;

namespace {

using VSTGUI::CControl;

// The menu's own items; the two choosers' items come as 2,000 + code and 3,000 + slot.
constexpr unsigned long long idLearn = 11;
constexpr unsigned long long idForget = 12;
constexpr unsigned long long idSetMin = 13;
constexpr unsigned long long idSetMax = 14;
constexpr unsigned long long idReverse = 15;
constexpr unsigned long long idForgetSlot = 22;
constexpr int codeChooserGroup = 1;
constexpr int slotChooserGroup = 2;
constexpr unsigned long long idCodes = 2000;
constexpr unsigned long long idSlots = 3000;

constexpr int maxChooserGroup = 15;
constexpr int chooserBlock = 32;
constexpr int separatorStep = 8;
constexpr int numCodeBlocks = 4; // 0..127; the four other sources follow under "More..."
// A group break that opens a submenu for the items after it.
constexpr unsigned groupItem = kavoMenuBreak | kavoMenuDisabled | kavoMenuDisabled2;

// The panic and audition buttons are the last tags that take the menu.
constexpr int tagAssignLimit = prm::editorFirst + 3;

const char* const boxTitle = "Kestrova Ondrix";

unsigned long long chooserBase(int group) {
    return static_cast<unsigned long long>(group) * 1000ull + 1000ull;
}

// Bank select and its fine part, the parameter-number controllers and the channel mode messages
// mean something of their own to every receiver: nothing may be driven by them.
bool reservedCode(int code) {
    return code == 0 || code == 32 || (code >= 98 && code <= 101) || (code >= 120 && code <= 127);
}

// Sets the entry through the engine's registration of its table (which recounts), keeping it
// armed for learn when it was: only learn, a cancel or a chosen code end the waiting.
void registerEntry(Ondrix& engine, const tAssignEntry& at, int code, float minimum, float maximum,
                   bool reversed) {
    tMIDIAssign& live = assignTable(at.table)[at.entry];
    const bool armed = (live.state & tMIDIAssign::armed) != 0;
    const auto source = static_cast<short>(code);
    switch (at.table) {
    case learnGL:
        engine.regMIDIassignGL(source, at.index, minimum, maximum, reversed);
        break;
    case learnCH:
        engine.regMIDIassignCH(source, at.index, minimum, maximum, reversed);
        break;
    case learnSQ:
        engine.regMIDIassignSQ(source, at.index, minimum, maximum, reversed);
        break;
    case learnMelody:
        engine.regMIDIassignMD(chanModeMelody, source, at.index, minimum, maximum, reversed);
        break;
    case learnDrum:
        engine.regMIDIassignMD(chanModeDrum, source, at.index, minimum, maximum, reversed);
        break;
    case learnCT:
        engine.regMIDIassignCT(source, at.index, minimum, maximum, reversed);
        break;
    }
    if (armed) {
        live.state |= tMIDIAssign::armed;
        countMIDIassign();
    }
}

// Gives host slot `slot` (-1: none) to parameter `index`: the parameter's former slot and the
// slot's former parameter are let go, and the inverse map is rebuilt from the slots, so the two
// maps stay each other's exact inverse. The caller holds syncConfig.
void assignHostSlot(int index, int slot) {
    const int former = AUTOMATION_IDX[index] - 1;
    if (former >= 0 && former < numHostParams) AUTOMATION_PRM[former] = 0;
    if (slot >= 0) AUTOMATION_PRM[slot] = index + 1;
    rebuildAutomationIDX();
}

// The choice of the menu, made on the entry as it is now. `shown` is the entry as the menu showed
// it: learn and cancel do what the item said, even when a message completed the learn meanwhile.
// True when the maps changed in a way that is saved (learn is not).
bool applyChoice(Ondrix& engine, unsigned long long id, int index, const tAssignEntry& at,
                 const tMIDIAssign& shown, float value) {
    tMIDIAssign& live = assignTable(at.table)[at.entry];
    const bool reversed = (live.reversed & 1) != 0;
    switch (id) {
    case idLearn:
        if (shown.state & tMIDIAssign::armed)
            live.state &= static_cast<uint8_t>(~tMIDIAssign::armed);
        else
            live.state |= tMIDIAssign::armed;
        countMIDIassign();
        return false;
    case idForget:
        registerEntry(engine, at, midiCodeNone, live.minimum, live.maximum, reversed);
        return true;
    case idSetMin:
    case idSetMax: {
        float minimum = id == idSetMin ? value : live.minimum;
        float maximum = id == idSetMax ? value : live.maximum;
        if (minimum > maximum) std::swap(minimum, maximum);
        registerEntry(engine, at, live.code, minimum, maximum, reversed);
        return true;
    }
    case idReverse:
        registerEntry(engine, at, live.code, live.minimum, live.maximum, !reversed);
        return true;
    case idForgetSlot:
        if (index < 0 || index >= prm::numParams || AUTOMATION_IDX[index] == 0) return false;
        assignHostSlot(index, -1);
        return true;
    default:
        break;
    }
    if (id >= idCodes && id <= idCodes + midiCodeLast) {
        // A chosen code ends the waiting for learn.
        live.state &= static_cast<uint8_t>(~tMIDIAssign::armed);
        registerEntry(engine, at, static_cast<int>(id - idCodes), 0.0f, 1.0f, false);
        return true;
    }
    if (id >= idSlots && id < idSlots + numHostParams && index >= 0 && index < prm::numParams) {
        assignHostSlot(index, static_cast<int>(id - idSlots));
        return true;
    }
    return false;
}

} // namespace

// ---- The choosers -------------------------------------------------------------------------------

kavoMenu* _makeMIDICCMenu(kavoWnd* wnd, int group, unsigned int code) {
    const unsigned long long base = chooserBase(std::clamp(group, 0, maxChooserGroup));
    auto* top = new kavoMenu(wnd, numCodeBlocks + 2, 0);
    kavoMenu* blocks[numCodeBlocks + 1] = {};
    for (int b = 0; b <= numCodeBlocks; ++b) {
        const int first = b * chooserBlock;
        const int last = b < numCodeBlocks ? first + chooserBlock - 1 : midiCodeLast;
        auto* block = new kavoMenu(wnd, chooserBlock + chooserBlock / separatorStep, 0);
        for (int c = first; c <= last; ++c) {
            // The separator before a block's first code falls away by itself.
            if (c % separatorStep == 0) block->appendSeparator();
            const unsigned flags = reservedCode(c) ? kavoMenuDisabled : 0;
            const char* name = kavo::MIDICCName[static_cast<std::size_t>(c)];
            block->append(flags, base + static_cast<unsigned long long>(c),
                          c < midiCodeNoteOnVelocity ? textf("%03d %s", c, name) : kavoStr(name));
        }
        blocks[b] = block;
    }
    for (int b = 0; b < numCodeBlocks; ++b)
        top->append(0, *blocks[b], textf("%03d~%03d", b * chooserBlock, b * chooserBlock + chooserBlock - 1));
    top->appendSeparator();
    top->append(0, *blocks[numCodeBlocks], kavoStr("More..."));
    if (code != midiCodeNone && code <= static_cast<unsigned>(midiCodeLast)) {
        kavoMenu* holder = blocks[code / chooserBlock];
        top->highlight(holder);
        holder->highlight(base + code);
    }
    return top;
}

kavoMenu* _makeAutomationMenu(AudioEffect* plugin, kavoWnd* wnd, int group, unsigned int current) {
    const unsigned long long base = chooserBase(group);
    constexpr int numBlocks = numHostParams / chooserBlock;
    auto* top = new kavoMenu(wnd, numBlocks, 0);
    kavoMenu* blocks[numBlocks] = {};
    for (int b = 0; b < numBlocks; ++b) {
        auto* block = new kavoMenu(wnd, chooserBlock + chooserBlock / separatorStep, 0);
        for (int s = b * chooserBlock; s < (b + 1) * chooserBlock; ++s) {
            if (s % separatorStep == 0) block->appendSeparator();
            // The plug-in writes at most its parameter-name size; the rest stays terminated.
            char name[256] = {};
            if (plugin) plugin->getParameterName(s, name);
            block->append(0, base + static_cast<unsigned long long>(s), kavoStr(name));
        }
        blocks[b] = block;
        top->append(0, *block, textf("%03d~%03d", b * chooserBlock, b * chooserBlock + chooserBlock - 1));
    }
    if (current != 0 && current <= static_cast<unsigned>(numHostParams)) {
        const unsigned slot = current - 1;
        kavoMenu* holder = blocks[slot / chooserBlock];
        top->highlight(holder);
        holder->highlight(base + slot);
    }
    return top;
}

// ---- The menu of a parameter --------------------------------------------------------------------

void Ondrix_Editor::automationMenu(int index, int x, int y) {
    if (!frame || !windowIsOpen || !engine) return;
    if (!acceptsAutomationMenu(index)) return;
    int chan = 0;
    const int group = getParamInfo(index, &chan, nullptr);
    const int mode = group == prm::groupMode ? engine->getChanMode(chan) : chanModeMelody;
    tAssignEntry at;
    if (!assignEntryOf(index, mode, &at)) return;
    const bool hostable = index >= 0 && index < prm::numParams;

    tMIDIAssign shown{};
    int slot = -1;
    {
        kavoSyncScope hold(syncConfig);
        shown = assignTable(at.table)[at.entry];
        if (hostable) slot = AUTOMATION_IDX[index] - 1;
    }
    const int code = shown.code <= midiCodeLast ? shown.code : midiCodeNone;
    const bool armed = (shown.state & tMIDIAssign::armed) != 0;

    kavoMenu menu(window, 16, 0);
    menu.append(groupItem | (code != midiCodeNone ? kavoMenuTicked : 0), kavoStr("MIDI"));
    menu.append(0, *_makeMIDICCMenu(window, codeChooserGroup, static_cast<unsigned>(code)),
                kavoStr("&Assign"));
    if (code == midiCodeNone) {
        menu.append(0, idLearn, kavoStr(armed ? "&Cancel" : "&Learn"));
    } else {
        std::string learn = armed ? "&Cancel (" : "&Learn (";
        if (code < midiCodeNoteOnVelocity) learn += textf("%03d:", code).c();
        learn += kavo::MIDICCName[static_cast<std::size_t>(code)];
        learn += ")";
        menu.append(0, idLearn, kavoStr(learn.c_str()));
        menu.append(0, idForget, kavoStr("&Forget"));
        menu.appendSeparator();
        menu.append(0, idSetMin, textf("Set &Min (%f)", static_cast<double>(shown.minimum)));
        menu.append(0, idSetMax, textf("Set Ma&x (%f)", static_cast<double>(shown.maximum)));
        menu.appendSeparator();
        menu.append((shown.reversed & 1) ? kavoMenuTicked : 0, idReverse, kavoStr("&Reverse"));
    }
    if (hostable) {
        menu.append(groupItem | (slot >= 0 ? kavoMenuTicked : 0), kavoStr("Automation"));
        menu.append(0,
                    *_makeAutomationMenu(engine, window, slotChooserGroup, static_cast<unsigned>(slot + 1)),
                    kavoStr("A&ssign"));
        if (slot >= 0) menu.append(0, idForgetSlot, textf("F&orget (%03d)", slot));
    }

    const unsigned long long chosen = menu.popup(x, y, false);
    if (chosen != 0) {
        // Taken before the locks: the engine's read takes the instance lock itself.
        const float value = engine->getParam(index);
        bool save = false;
        engine->changeMIDIassign([&] { save = applyChoice(*engine, chosen, index, at, shown, value); });
        if (save) engine->saveAutomation();
    }
    updateAutomationMap(true);
}

// ---- The commands on the tables as a whole ------------------------------------------------------

void Ondrix_Editor::MIDIassignReset(bool secondSet) {
    const char* detail = secondSet ? "Reset MIDI Assignments to Corvell Default Setting"
                                   : "Reset MIDI Assignments to Factory Default Setting";
    if (!kavoErrorBoxOC(kavoStr("Are you sure?"), kavoStr(detail), kavoStr(boxTitle), nullptr)) return;
    engine->resetMIDIassign(true, secondSet);
    engine->saveAutomation();
    updateAutomationMap(true);
}

void Ondrix_Editor::MIDIassignClear() {
    if (!kavoErrorBoxOC(kavoStr("Are you sure?"), kavoStr("Clear All MIDI Assignments"), kavoStr(boxTitle),
                        nullptr))
        return;
    engine->resetMIDIassign(false, false);
    engine->saveAutomation();
    updateAutomationMap(true);
}

void Ondrix_Editor::MIDIassignReport() {
    const int result = engine->reportMIDIassign();
    if (result == 0) return;
    kavoErrorBox(kavoStr("MIDI Assign Report"), kavoStr(fileResultText(result)), kavoStr(boxTitle), window);
}

// ---- The overlay --------------------------------------------------------------------------------

void Ondrix_Editor::toggleAutomationMap() {
    // The opposite of what the controls show, as one field: whatever else changed in the shared
    // record since this editor's copy was taken stays.
    const int32_t on = configCopy.showAssignMap ? 0 : 1;
    changeConfigValue([on](tConfig& config) { config.showAssignMap = on; });
    updateAutomationMap(true);
}

void Ondrix_Editor::setAutomationMap(bool withMIDI, vgcTextLabel* label) {
    if (!label) return;
    if (!configCopy.showAssignMap) {
        label->reset();
        return;
    }
    int index = label->getTag();
    if (index < 0 || index >= tagAssignLimit) return;
    int chan = 0;
    const int group = tag2index(&index, &chan, nullptr, nullptr, nullptr, nullptr, nullptr);
    const int mode = group == prm::groupMode ? engine->getChanMode(chan) : chanModeMelody;
    tAssignEntry at;
    const bool hasEntry = assignEntryOf(index, mode, &at);
    const bool hostable = index >= 0 && index < prm::numParams;

    int code = midiCodeNone;
    int slot = -1;
    {
        kavoSyncScope hold(syncConfig);
        if (hasEntry) code = assignTable(at.table)[at.entry].code;
        if (hostable) slot = AUTOMATION_IDX[index] - 1;
    }
    if (withMIDI) {
        kavoStr line("---");
        if (code > midiCodeNone && code < midiCodeNoteOnVelocity)
            line = textf("%03d", code);
        else if (code >= midiCodeNoteOnVelocity && code <= midiCodeLast)
            line = kavoStr(mscName(code));
        label->setText(line.c(), 0);
    }
    label->setText(slot >= 0 ? textf("%03d", slot).c() : "---", 1);
}

void Ondrix_Editor::raiseLabelOverlay() {
    if (!frame || !labelOverlay) return;
    const int32_t count = frame->getNbViews();
    if (count > 0 && frame->getView(count - 1) == labelOverlay) return;
    // The frame's reference moves with the view; the editor keeps its own.
    frame->removeView(labelOverlay, true);
    frame->addView(labelOverlay);
}

void Ondrix_Editor::updateAutomationMap(bool withMIDI) {
    if (!frame || !windowIsOpen) return;
    const auto refresh = [&](const int(&range)[2]) {
        for (int i = range[0]; i < range[1] && i < controls.len(); ++i) {
            CControl* control = controls.getItem(i)->getControl();
            vgcTextLabel* label = vgcAttachedLabel(control);
            if (!label) continue;
            // The edit pages' strips take the tags of the channel being edited; their labels
            // were made with channel 1's and follow.
            if (label->getTag() != control->getTag()) label->setTag(control->getTag());
            setAutomationMap(withMIDI, label);
        }
    };
    refresh(panelControls[panelKeyboard]);
    if (panelOpen[panelMixer] || panelOpen[panelMelody] || panelOpen[panelDrum]) refresh(sendBlockControls);
    for (const int page : {panelMixer, panelSeq, panelMelody, panelDrum})
        if (panelOpen[page]) refresh(panelControls[page]);
    frame->invalid();
}
