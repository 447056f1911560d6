// The computer keyboard: note keys while Caps Lock is on, and shortcuts for the patch browser, the
// pages, the mixer's volumes and the sequencer's step grid. The rules are tried in order and the
// first that applies decides; a key that no rule uses goes back to the host (false).
//
// Characters are compared as the kit delivers them (letters in lower case); Shift lower-cases the
// key record's character itself before the shortcuts look at it. The keypad's digits never act:
// the host may want them.
#include "editor/Ondrix_Editor.h"

#include "framework/platform/kavoCocoa.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <string_view>

namespace {

// The note keys: a character's position in the first text is its offset from the base note, in
// the second text its position + 12 (the second row of a keyboard repeats the octave above).
constexpr std::string_view noteKeys = "zsxdcvgbhnjmq2w3er5t6y7ui9o0p[=]_";
constexpr std::string_view upperNoteKeys = ",l.;/";
constexpr int upperNoteOffset = 12;

// The browser's arrow keys: a row of the patch grid is 32 patches.
constexpr int patchRow = 32;

// The mixer's '9' and '0' keys scale the volumes by this.
constexpr float volumeStep = 0.995f;

// Step codes of the sequencer's grid, stored as code / 100: the notes -48..48 around 48, the
// specials, and the base of every lane after a reset (the first held key).
constexpr int lowestStepNote = -48;
constexpr int highestStepNote = 48;
constexpr int stepNoteZero = 48;
constexpr int codeContinue = 97;    // "==="
constexpr int codeContinueEnd = 98; // "==|"
constexpr int codeRelease = 99;     // "|__"
constexpr int codeOff = 100;        // OFF
constexpr int stepOff = codeOff - stepNoteZero;
constexpr float stepCodeScale = 100.0f;
constexpr float laneBaseFirstHeldKey = 128.0f / 132.0f;
// A grid of 16 columns shows one of the four parts of a lane's 64 steps.
constexpr int gridColumns = prm::laneSteps / Ondrix_Editor::numSeqParts;
constexpr float lastSeqPart = Ondrix_Editor::numSeqParts - 1;
// The octave that Alt adds to a transposition.
constexpr int octave = 12;

constexpr const char* confirmText = "Are you sure?";

bool isKeypad(uint8_t virt) {
    return virt >= VKEY_NUMPAD0 && virt <= VKEY_NUMPAD9;
}

bool capsLockOn() {
    return (kavoCocoaGetKeyModifiers() & kavoKeyModCapsLock) != 0;
}

int lowerCase(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool confirmed(const char* detail) {
    return kavoErrorBoxOC(kavoStr(confirmText), kavoStr(detail), kavoStr(kOndrixErrorTitle));
}

} // namespace

int getNoteFromKey(int c) {
    // The texts hold ASCII only; the terminating zero is no key.
    if (c <= 0 || c > 0x7F) return -1;
    const char character = static_cast<char>(c);
    if (const std::size_t at = noteKeys.find(character); at != std::string_view::npos)
        return static_cast<int>(at);
    if (const std::size_t at = upperNoteKeys.find(character); at != std::string_view::npos)
        return upperNoteOffset + static_cast<int>(at);
    return -1;
}

int Ondrix_Editor::loadedCategories() {
    kavoSyncScope hold(syncConfig);
    return patchList.numCategories;
}

bool Ondrix_Editor::doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) {
    const bool anyModifier = shift || alternate || command || control;
    if (panelOpen[panelBrowser] && !anyModifier && browserKeyDown(key)) return true;
    if (!configCopy.computerKeyboard || isKeypad(key.virt)) return false;
    if (shift) {
        key.character = lowerCase(key.character);
        if (key.character == 'm') {
            if (confirmed("RESET ALL MIDI ASSIGNS!!!")) MIDIassignReset(true);
            return true;
        }
    }
    if (anyModifier) {
        if (control && key.virt == VKEY_DOWN) {
            setCurChan(std::min(curChan + 1, prm::numChans - 1));
            return true;
        }
        if (control && key.virt == VKEY_UP) {
            setCurChan(std::max(curChan - 1, 0));
            return true;
        }
        return pageKeyDown(key, shift, alternate, control, anyModifier);
    }
    if (capsLockOn()) {
        if (const int offset = getNoteFromKey(key.character); offset >= 0) {
            const int note = computerKeyBaseNote + offset;
            {
                kavoSyncScope hold(lock);
                computerKeyHeld[note - firstKeyNote] = true;
            }
            playKeyboard(curChan, note, computerKeyValue, true);
            return true;
        }
    }
    if (shortcutKeyDown(key)) return true;
    return pageKeyDown(key, shift, alternate, control, anyModifier);
}

bool Ondrix_Editor::doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) {
    const bool anyModifier = shift || alternate || command || control;
    if (panelOpen[panelBrowser] && !anyModifier && key.virt >= VKEY_LEFT && key.virt <= VKEY_PAGEDOWN) {
        // The arrows step through the patches without loading; the key's release loads.
        if (configCopy.autoLoadPatch) loadPatch(curChan, curCategory, curPatch);
        return true;
    }
    if (isKeypad(key.virt)) return false;
    // The release of a key that started a note ends it whatever is held or locked by now: a
    // modifier pressed or Caps Lock turned off meanwhile must not leave the note sounding.
    if (const int offset = getNoteFromKey(shift ? lowerCase(key.character) : key.character); offset >= 0) {
        const int note = computerKeyBaseNote + offset;
        bool started = false;
        {
            kavoSyncScope hold(lock);
            started = computerKeyHeld[note - firstKeyNote];
            computerKeyHeld[note - firstKeyNote] = false;
        }
        if (started) {
            playKeyboard(curChan, note, 0.0f, true);
            return true;
        }
    }
    if (!configCopy.computerKeyboard || !windowIsOpen || anyModifier || !capsLockOn()) return false;
    const int offset = getNoteFromKey(key.character);
    if (offset < 0) return false;
    playKeyboard(curChan, computerKeyBaseNote + offset, 0.0f, true);
    return true;
}

bool Ondrix_Editor::browserKeyDown(const VstKeyCode& key) {
    const bool autoLoad = configCopy.autoLoadPatch != 0;
    switch (key.virt) {
    case VKEY_RETURN:
        // With automatic loading the selection is loaded already.
        if (autoLoad) return false;
        loadPatch(curChan, curCategory, curPatch);
        return true;
    case VKEY_LEFT:
    case VKEY_RIGHT:
        navigatePatch(key.virt == VKEY_LEFT ? -patchRow : patchRow, autoLoad);
        return true;
    case VKEY_UP:
    case VKEY_DOWN:
        navigatePatch(key.virt == VKEY_UP ? -1 : 1, autoLoad);
        return true;
    case VKEY_PAGEUP:
        if (curCategory > 0) {
            setCurCtg(curCategory - 1, -1);
            setCurPth(-1, -1, false, false);
        }
        return true;
    case VKEY_PAGEDOWN:
        if (curCategory < loadedCategories() - 1) {
            setCurCtg(curCategory + 1, -1);
            setCurPth(-1, -1, false, false);
        }
        return true;
    default:
        return false;
    }
}

bool Ondrix_Editor::shortcutKeyDown(const VstKeyCode& key) {
    const bool autoLoad = configCopy.autoLoadPatch != 0;
    switch (key.virt) {
    case VKEY_ESCAPE:
        engine->panic();
        return true;
    case VKEY_END:
        navigatePatch(1, autoLoad);
        return true;
    case VKEY_HOME:
        navigatePatch(-1, autoLoad);
        return true;
    case VKEY_F1:
        showManual();
        return true;
    default:
        break;
    }
    const int seqOn = prm::chanIndex(curChan, prm::seqOn);
    switch (key.character) {
    case 'a':
        engine->setParam(prm::priorityMode, 1.0f - engine->getParam(prm::priorityMode));
        return true;
    case 'e':
        engine->setParam(prm::editorPage, pageValue(pageEdit));
        return true;
    case 'i':
        toggleAutomationMap();
        updateSetup();
        return true;
    case 'm':
        engine->setParam(prm::editorPage, pageValue(pageMixer));
        return true;
    case 'p':
        engine->setParam(prm::editorPage, pageValue(pagePreset));
        return true;
    case 'q':
        engine->setParam(seqOn, 1.0f - engine->getParam(seqOn));
        return true;
    case 's':
        engine->setParam(prm::editorPage, pageValue(pageSeq));
        return true;
    case 't':
        engine->setParam(prm::masterIFXOn, engine->getMasterIFXOn() ? 0.0f : 1.0f);
        return true;
    case 'u':
        engine->setParam(prm::editorPage, pageValue(pageSetup));
        return true;
    case 'v':
        savePatch();
        return true;
    case 'z':
        engine->panic();
        return true;
    default:
        return false;
    }
}

bool Ondrix_Editor::pageKeyDown(const VstKeyCode& key, bool shift, bool alternate, bool control,
                                bool anyModifier) {
    if (panelOpen[panelMixer]) return !anyModifier && mixerKeyDown(key.character);
    if (panelOpen[panelBrowser]) return browserPageKeyDown(key.character, control, anyModifier);
    if (panelOpen[panelSeq]) return seqKeyDown(key, shift, alternate, control, anyModifier);
    return false;
}

bool Ondrix_Editor::mixerKeyDown(int character) {
    if (character != '9' && character != '0') return false;
    for (int ch = 0; ch < prm::numChans; ++ch) {
        if (!engine->getChanOn(ch)) continue;
        const int volume = prm::chanIndex(ch, prm::chanVolume);
        const float v = engine->getParam(volume);
        engine->setParam(volume, std::clamp(character == '9' ? v * volumeStep : v / volumeStep, 0.0f, 1.0f));
    }
    return true;
}

bool Ondrix_Editor::browserPageKeyDown(int character, bool control, bool anyModifier) {
    if (!anyModifier && character == 'f') {
        // The switch the user sees turned around; whatever else changed in the shared record
        // since this editor read it stays.
        const uint8_t autoLoad = configCopy.autoLoadPatch ? 0 : 1;
        changeConfigValue([autoLoad](tConfig& record) { record.autoLoadPatch = autoLoad; });
        updateSetup();
        return true;
    }
    if (!anyModifier && character >= '1' && character <= '9') {
        setPatchColor(curPatch, character - '1', true);
        return true;
    }
    if (control && character == 'i') {
        if (confirmed("Set as Initial Preset")) engine->setInitialPreset(curCategory, curPatch);
        return true;
    }
    return false;
}

bool Ondrix_Editor::seqKeyDown(const VstKeyCode& key, bool shift, bool alternate, bool control,
                               bool anyModifier) {
    const int character = key.character;
    if (!anyModifier && character == 'r') {
        if (confirmed("Reset the Sequencer setting of this channel")) resetSeqLanes();
        return true;
    }
    if (control) {
        switch (key.virt) {
        case VKEY_DELETE:
            deleteSeqBlock(true);
            return true;
        case VKEY_INSERT:
            copySeqBlock();
            pasteSeqBlock(true);
            return true;
        default:
            break;
        }
        switch (character) {
        case 'b':
            doubleSeqBlock(alternate);
            return true;
        case 'c':
            copySeqBlock();
            return true;
        case 'd':
            deleteSeqBlock(true);
            return true;
        case 'e':
            deleteSeqBlock(false);
            return true;
        case 'h':
            halfSeqBlock(alternate);
            return true;
        case 'i':
            copySeqBlock();
            pasteSeqBlock(true);
            return true;
        case 'p':
            pasteSeqBlock(false);
            return true;
        case 'v':
            pasteSeqBlock(true);
            return true;
        default:
            break; // the keys below act with Control as without it
        }
    }
    switch (key.virt) {
    case VKEY_LEFT:
    case VKEY_RIGHT:
        navigateSeqStep(key.virt == VKEY_LEFT ? -1 : 1, shift);
        return true;
    case VKEY_UP:
    case VKEY_DOWN:
        navigateSeqLane(key.virt == VKEY_UP ? -1 : 1, shift);
        return true;
    case VKEY_PAGEUP:
    case VKEY_PAGEDOWN:
        transposeSeqSteps((key.virt == VKEY_PAGEUP ? 1 : -1) * (alternate ? octave : 1));
        return true;
    case VKEY_TAB: {
        // The parts that the sequence's length reaches, 1..4.
        const int parts =
            std::clamp((engine->getSeqLen(curChan) + gridColumns - 1) / gridColumns, 1, numSeqParts);
        const int part = std::clamp(engine->getSeqPart(curChan), 0, numSeqParts - 1);
        const int next = (part + parts + (shift ? -1 : 1)) % parts;
        engine->setParam(prm::chanIndex(curChan, prm::seqPart), static_cast<float>(next) / lastSeqPart);
        return true;
    }
    default:
        return enterSeqSteps(key, alternate);
    }
}

bool Ondrix_Editor::forSelectedSteps(const std::function<void(int lane, int step)>& step) {
    if (seqCursor[seqCursorStep] < 0 || seqCursor[seqCursorLane] < 0) return false;
    const int first = std::max(seqCursor[seqSelFirstStep], 0);
    const int last = std::min(seqCursor[seqSelLastStep], gridColumns - 1);
    const int firstLane = std::max(seqCursor[seqSelFirstLane], 0);
    const int lastLane = std::min(seqCursor[seqSelLastLane], prm::numLanes - 1);
    // The grid's columns are the steps of the part it shows.
    const int shown = gridColumns * std::clamp(engine->getSeqPart(curChan), 0, numSeqParts - 1);
    for (int lane = firstLane; lane <= lastLane; ++lane)
        for (int column = first; column <= last; ++column)
            step(lane, shown + column);
    return true;
}

void Ondrix_Editor::transposeSeqSteps(int delta) {
    const int chan = curChan;
    forSelectedSteps([&](int lane, int step) {
        const int n = engine->getSeqStepNote(chan, lane, step);
        // Only notes move; the specials and OFF stay.
        if (n < lowestStepNote || n > highestStepNote) return;
        const int moved = std::clamp(n + delta, lowestStepNote, highestStepNote);
        engine->setParam(prm::chanIndex(chan, prm::laneStepCode(lane, step)),
                         static_cast<float>(moved + stepNoteZero) / stepCodeScale);
    });
}

bool Ondrix_Editor::enterSeqSteps(const VstKeyCode& key, bool alternate) {
    const int character = key.character;
    const bool erase = key.virt == VKEY_DELETE;
    const bool digit = character >= '0' && character <= '9';
    int code = 0;
    if (erase) {
        code = codeOff;
    } else if (digit) {
        code = stepNoteZero + (alternate ? -(character - '0') : character - '0');
    } else if (character == '=') {
        code = codeContinue;
    } else if (character == '\\') {
        code = codeContinueEnd;
    } else if (character == '-') {
        code = codeRelease;
    } else if (character == '`' || character == 'o') {
        code = codeOff;
    } else {
        return false;
    }
    const int chan = curChan;
    return forSelectedSteps([&](int lane, int step) {
        const int codeIndex = prm::chanIndex(chan, prm::laneStepCode(lane, step));
        const int volumeIndex = prm::chanIndex(chan, prm::laneStepVolume(lane, step));
        if (erase) {
            engine->setParam(volumeIndex, 0.0f);
        } else if (digit && engine->getSeqStepNote(chan, lane, step) == stepOff) {
            // A note entered on an OFF step makes it heard.
            engine->setParam(volumeIndex, 1.0f);
        }
        engine->setParam(codeIndex, static_cast<float>(code) / stepCodeScale);
    });
}

void Ondrix_Editor::resetSeqLanes() {
    const int chan = curChan;
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        engine->setParam(prm::chanIndex(chan, prm::laneOn(lane)), 1.0f);
        engine->setParam(prm::chanIndex(chan, prm::laneBase(lane)), laneBaseFirstHeldKey);
        for (int step = 0; step < prm::laneSteps; ++step) {
            engine->setParam(prm::chanIndex(chan, prm::laneStepCode(lane, step)),
                             static_cast<float>(codeOff) / stepCodeScale);
            engine->setParam(prm::chanIndex(chan, prm::laneStepVolume(lane, step)), 0.0f);
        }
    }
    engine->updateChanSeqParams(chan, true);
    if (frame) frame->invalid();
}
