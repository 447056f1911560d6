// The sequencer page: the step grid of the current channel's part with its note texts, volume
// faders, text colours and cell images, the play marks the engine reports, the keyboard cursor
// and its block selection, the engine's block edits on that selection, and the value menus of the
// root, the length, a lane's base and a step's note.
//
// The grid shows columns 0..15, the steps 16 x part + column of each lane. The cursor and the
// selection are kept in columns, not steps, so that they stay where they are when the part or the
// channel changes; every step the engine is asked about lies in the part shown.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/kavoVGSkin.h"
#include "editor/editorText.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/paramNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using editorText::setLabelText;
using VSTGUI::CControl;

namespace {

constexpr int numColumns = Ondrix_Editor::numSeqColumns;
constexpr int lastColumn = numColumns - 1;
constexpr int lastLane = prm::numLanes - 1;
constexpr int lastPart = Ondrix_Editor::numSeqParts - 1;
constexpr int lastStep = prm::laneSteps - 1;

// The skin's text colours of the cells.
using enum kavo::tVGSkin::tColorIndex;

// Steps per beat group of the cell images: a beat of sixteenths, or of triplets.
constexpr int beatGroup = 4;
constexpr int tripletGroup = 3;
// The cell images: "back-seq01"/"back-seq02" by beat group, 03 selected, 04 playing; the volume
// faders' "cell-seq1"/"cell-seq2".
constexpr int imageEven = 1;
constexpr int imageOdd = 2;
constexpr int imageSelected = 3;
constexpr int imagePlaying = 4;

// The stored forms of the values the menus write: root r / 128 (128 OFF), length (n - 1) / 63,
// lane base b / 132 (128..132 the held keys), step note (n + 48) / 100. A menu item's id is the
// stored integer + 1, so that no item has the id 0 (a cancelled menu).
constexpr int rootScale = 128;
constexpr int lengthScale = prm::laneSteps - 1;
constexpr int baseScale = 132;
constexpr int noteScale = 100;
constexpr int highestNote = 127;
constexpr int numHeldKeys = 5;
// The note menu: ids n + 49 for codes -48..52.
constexpr int noteIdOffset = seqMaxNoteOffset + 1;
constexpr int notesPerOctave = 12;
// A note's octave as shown: note 60 is "C3".
constexpr int octaveOffset = 2;
// The length menu's separators come before these lengths.
constexpr int lengthGroup = 16;
// The menus that open with their ticked item over the control open this many points above its
// top edge.
constexpr double menuRaise = 5.0;

int nearest(float v, int scale) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(scale)));
}

kavoStr noteText(int note) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", noteName[note % notesPerOctave],
                  note / notesPerOctave - octaveOffset);
    return kavoStr(text);
}

bool validIndex(int index) {
    return index >= 0 && index < prm::numParams;
}

} // namespace

// ---- Texts ---------------------------------------------------------------------------------------

bool Ondrix_Editor::seqGetNoteStr(int n, int base, kavoStr* out, bool menuForm) {
    if (!out) return true;
    if (base < seqBaseFirstKey && base + n >= 0 && base + n <= seqBaseFirstKey) {
        *out = noteText(base + n);
    } else if (n == 0) {
        *out = kavoStr(menuForm ? "&0" : "0");
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%+2d", n);
        *out = kavoStr(text);
    }
    return true;
}

// ---- Play marks ----------------------------------------------------------------------------------

void Ondrix_Editor::setSeqCurStep(int chan, int step) {
    moveSeqPlayMark(chan, step, true);
}

void Ondrix_Editor::moveSeqPlayMark(int chan, int step, bool followPart) {
    if (chan < 0 || chan >= prm::numChans) return;
    step = std::clamp(step, -1, lastStep);
    const int old = seqPlayStep[chan];
    seqPlayStep[chan] = step;
    // Every channel reports its play position; only the current channel's is drawn.
    const bool shown = chan == curChan;
    if (shown && old != step) updateSeqStepBackColor(-1, old);
    if (followPart && configCopy.seqPartFollow) {
        const int part = step < 0 ? 0 : step / numColumns;
        if (part != engine->getSeqPart(chan)) {
            // A part that follows the play position is no edit of the user's: the write is framed
            // as a bulk update, and the flag the engine had comes back afterwards.
            const bool wasUpdating = engine->setUpdatingParams(true);
            engine->setParam(prm::chanIndex(chan, prm::seqPart), static_cast<float>(part) / lastPart);
            engine->setUpdatingParams(wasUpdating);
            // The part's report arrives inside that frame, which redraws no grid.
            if (shown) updateSeqStep(-1, -1, true, true);
        }
    }
    if (shown) updateSeqStepBackColor(-1, step);
}

// ---- The grid --------------------------------------------------------------------------------------

void Ondrix_Editor::numberSeqSteps(int part) {
    for (int column = 0; column < numColumns; ++column) {
        const std::string number = std::to_string(numColumns * part + column + 1);
        // Each lane has its own line of numbers.
        for (int lane = 0; lane < prm::numLanes; ++lane) {
            const auto link = std::find_if(captions.begin(), captions.end(), [&](const tCaptionLink& l) {
                return l.control && l.control == seqGrid.note[lane][column];
            });
            auto* label = link == captions.end() ? nullptr : dynamic_cast<VSTGUI::CTextLabel*>(link->caption);
            if (label && number != label->getText()) label->setText(number.c_str());
        }
    }
}

void Ondrix_Editor::updateSeqStep(int lane, int step, bool note, bool volume) {
    if (!windowIsOpen) return;
    if (lane > lastLane || step > lastStep) return;
    const int chan = curChan;
    const int shownFirst = numColumns * std::clamp(engine->getSeqPart(chan), 0, lastPart);
    if (lane < 0 && step < 0) {
        updateSeqStepBackColor(-1, -1);
        numberSeqSteps(shownFirst / numColumns);
    }
    const int firstLane = lane < 0 ? 0 : lane;
    const int endLane = lane < 0 ? prm::numLanes : lane + 1;
    const int firstColumn = step < 0 ? 0 : step % numColumns;
    const int endColumn = step < 0 ? numColumns : firstColumn + 1;
    for (int l = firstLane; l < endLane; ++l) {
        const int base = engine->getSeqLaneBase(chan, l);
        for (int column = firstColumn; column < endColumn; ++column) {
            // A cell shows the step of the part on screen, whichever step of its column was named.
            const int s = shownFirst + column;
            if (note) {
                const int code = engine->getSeqStepNote(chan, l, s);
                if (code >= firstTieCode && code <= seqCodeOff) {
                    setLabelText(seqGrid.note[l][column], stepTieName[code - firstTieCode]);
                } else if (code >= -seqMaxNoteOffset && code <= seqMaxNoteOffset) {
                    kavoStr text;
                    seqGetNoteStr(code, base, &text, false);
                    setLabelText(seqGrid.note[l][column], text.c());
                }
            }
            if (volume && seqGrid.volume[l][column]) {
                seqGrid.volume[l][column]->setValue(engine->getSeqStepVolume(chan, l, s));
                seqGrid.volume[l][column]->setDirty();
            }
        }
    }
}

void Ondrix_Editor::updateSeqLaneFontColor(int lane) {
    if (!windowIsOpen || lane > lastLane) return;
    const int firstLane = lane < 0 ? 0 : lane;
    const int endLane = lane < 0 ? prm::numLanes : lane + 1;
    for (int l = firstLane; l < endLane; ++l)
        for (int column = 0; column < numColumns; ++column)
            colourSeqCell(l, column);
}

void Ondrix_Editor::colourSeqCell(int lane, int column) {
    if (lane < 0 || lane > lastLane || column < 0 || column > lastColumn) return;
    const bool cursor = lane == seqCursor[seqCursorLane] && column == seqCursor[seqCursorStep];
    const int colour = cursor                                ? fontHighlight
                       : engine->getSeqLaneOn(curChan, lane) ? fontDefault
                                                             : fontDisabled;
    setTextColour(seqGrid.note[lane][column], colour);
}

void Ondrix_Editor::updateSeqStepBackColor(int lane, int step) {
    if (!windowIsOpen || lane > lastLane || step > lastStep) return;
    const int chan = curChan;
    const int shownFirst = numColumns * std::clamp(engine->getSeqPart(chan), 0, lastPart);
    // A step of another part has no cell on screen; a negative one names the part's 16.
    if (step >= 0 && (step < shownFirst || step >= shownFirst + numColumns)) return;
    const int group = engine->getSeqTriplet(chan) ? tripletGroup : beatGroup;
    const int playing = seqPlayStep[chan];
    int selFirstLane = 0, selLastLane = 0, selFirstStep = 0, selLastStep = 0;
    const bool selection = seqSelection(&selFirstLane, &selLastLane, &selFirstStep, &selLastStep);

    const int firstLane = lane < 0 ? 0 : lane;
    const int endLane = lane < 0 ? prm::numLanes : lane + 1;
    const int firstStep = step < 0 ? shownFirst : step;
    const int endStep = step < 0 ? shownFirst + numColumns : step + 1;
    char name[16];
    for (int s = firstStep; s < endStep; ++s) {
        const int column = s - shownFirst;
        // Beat groups count from the lane's first step, so triplet groups run on across parts.
        const int groupImage = (s / group) % 2 == 0 ? imageEven : imageOdd;
        for (int l = firstLane; l < endLane; ++l) {
            int image = groupImage;
            if (s == playing)
                image = imagePlaying;
            else if (selection && l >= selFirstLane && l <= selLastLane && column >= selFirstStep &&
                     column <= selLastStep)
                image = imageSelected;
            if (seqGrid.note[l][column]) {
                std::snprintf(name, sizeof name, "back-seq%02d", image);
                setControlImage(seqGrid.note[l][column], name);
            }
            if (seqGrid.volume[l][column]) {
                std::snprintf(name, sizeof name, "cell-seq%d", groupImage);
                setControlImage(seqGrid.volume[l][column], name);
            }
        }
    }
}

// ---- Cursor and selection --------------------------------------------------------------------------

bool Ondrix_Editor::seqSelection(int* fromLane, int* toLane, int* fromStep, int* toStep) const {
    const int cursorStep = seqCursor[seqCursorStep];
    const int cursorLane = seqCursor[seqCursorLane];
    if (cursorStep < 0 || cursorLane < 0) return false;
    if (seqCursor[seqSelFirstStep] < 0 || seqCursor[seqSelLastStep] < 0 || seqCursor[seqSelFirstLane] < 0 ||
        seqCursor[seqSelLastLane] < 0) {
        *fromLane = *toLane = std::min(cursorLane, lastLane);
        *fromStep = *toStep = std::min(cursorStep, lastColumn);
        return true;
    }
    *fromLane = std::min(seqCursor[seqSelFirstLane], lastLane);
    *toLane = std::clamp(seqCursor[seqSelLastLane], *fromLane, lastLane);
    *fromStep = std::min(seqCursor[seqSelFirstStep], lastColumn);
    *toStep = std::clamp(seqCursor[seqSelLastStep], *fromStep, lastColumn);
    return true;
}

void Ondrix_Editor::navigateSeqStep(int delta, bool extend) {
    navigateSeq(delta, extend, seqCursorStep, seqSelFirstStep, seqSelLastStep, numColumns);
}

void Ondrix_Editor::navigateSeqLane(int delta, bool extend) {
    navigateSeq(delta, extend, seqCursorLane, seqSelFirstLane, seqSelLastLane, prm::numLanes);
}

void Ondrix_Editor::navigateSeq(int delta, bool extend, int at, int first, int last, int count) {
    int* cursor = seqCursor;
    if (cursor[seqCursorStep] < 0 || cursor[seqCursorLane] < 0) {
        cursor[seqCursorStep] = 0;
        cursor[seqCursorLane] = 0;
    }
    cursor[seqCursorStep] = std::min(cursor[seqCursorStep], lastColumn);
    cursor[seqCursorLane] = std::min(cursor[seqCursorLane], lastLane);
    // A cursor always has a selection, at least its own cell: a first Shift+arrow grows it from
    // there, and a block edit right after the cursor appeared acts on that cell.
    if (cursor[seqSelFirstStep] < 0 || cursor[seqSelLastStep] < 0 || cursor[seqSelFirstLane] < 0 ||
        cursor[seqSelLastLane] < 0) {
        cursor[seqSelFirstStep] = cursor[seqSelLastStep] = cursor[seqCursorStep];
        cursor[seqSelFirstLane] = cursor[seqSelLastLane] = cursor[seqCursorLane];
    }
    const int s = cursor[at];
    const int t = std::clamp(s + delta, 0, count - 1);
    if (!extend) {
        cursor[seqSelFirstStep] = cursor[seqSelLastStep] = at == seqCursorStep ? t : cursor[seqCursorStep];
        cursor[seqSelFirstLane] = cursor[seqSelLastLane] = at == seqCursorLane ? t : cursor[seqCursorLane];
    } else if (cursor[first] == s && (cursor[last] != s || delta <= 0)) {
        // The cursor sits on the selection's first edge: that edge moves.
        cursor[first] = t;
    } else if (cursor[last] == s) {
        cursor[last] = t;
    }
    // An edge moved past the other one swaps them, so the selection stays a range.
    if (cursor[first] > cursor[last]) std::swap(cursor[first], cursor[last]);

    updateSeqStepBackColor(-1, -1);
    const int oldLane = cursor[seqCursorLane];
    const int oldColumn = cursor[seqCursorStep];
    cursor[at] = t;
    if (!windowIsOpen) return;
    colourSeqCell(oldLane, oldColumn);
    colourSeqCell(cursor[seqCursorLane], cursor[seqCursorStep]);
}

// ---- Block edits -----------------------------------------------------------------------------------

bool Ondrix_Editor::seqBlock(tSeqBlock* block) const {
    if (!seqSelection(&block->firstLane, &block->lastLane, &block->firstStep, &block->lastStep)) return false;
    block->targetLane = std::min(seqCursor[seqCursorLane], lastLane);
    block->targetStep = std::min(seqCursor[seqCursorStep], lastColumn);
    return true;
}

void Ondrix_Editor::copySeqBlock() {
    tSeqBlock b;
    if (!seqBlock(&b)) return;
    engine->copySeqBlock(b.targetLane, b.targetStep, b.firstLane, b.lastLane, b.firstStep, b.lastStep);
}

void Ondrix_Editor::pasteSeqBlock(bool insert) {
    tSeqBlock b;
    if (!seqBlock(&b)) return;
    engine->pasteSeqBlock(insert, b.targetLane, b.targetStep, b.firstLane, b.lastLane, b.firstStep,
                          b.lastStep);
}

void Ondrix_Editor::deleteSeqBlock(bool closeGap) {
    tSeqBlock b;
    if (!seqBlock(&b)) return;
    engine->deleteSeqBlock(closeGap, b.targetLane, b.targetStep, b.firstLane, b.lastLane, b.firstStep,
                           b.lastStep);
}

void Ondrix_Editor::doubleSeqBlock(bool moveRest) {
    tSeqBlock b;
    if (!seqBlock(&b)) return;
    const int length = engine->doubleSeqBlock(moveRest, b.targetLane, b.targetStep, b.firstLane, b.lastLane,
                                              b.firstStep, b.lastStep);
    // The doubled block may reach past the grid; the selection stays on it.
    seqCursor[seqSelFirstStep] = b.firstStep;
    seqCursor[seqSelLastStep] = std::clamp(b.lastStep + std::max(length, 0), b.firstStep, lastColumn);
    updateSeqStepBackColor(-1, -1);
}

void Ondrix_Editor::halfSeqBlock(bool moveRest) {
    tSeqBlock b;
    if (!seqBlock(&b)) return;
    const int length = engine->halfSeqBlock(moveRest, b.targetLane, b.targetStep, b.firstLane, b.lastLane,
                                            b.firstStep, b.lastStep);
    seqCursor[seqSelFirstStep] = b.firstStep;
    seqCursor[seqSelLastStep] = std::clamp(b.lastStep - std::max(length, 0) / 2, b.firstStep, lastColumn);
    updateSeqStepBackColor(-1, -1);
}

// ---- Menus -----------------------------------------------------------------------------------------

void Ondrix_Editor::appendSeqNoteSubmenus(kavoMenu& menu, int ticked) {
    // From the top octave (120..127) down to the lowest (0..11), high notes first in each.
    for (int low = highestNote / notesPerOctave * notesPerOctave; low >= 0; low -= notesPerOctave) {
        const int high = std::min(low + notesPerOctave - 1, highestNote);
        auto* octave = new kavoMenu(window, high - low + 1, 0);
        for (int note = high; note >= low; --note)
            octave->append(note == ticked ? kavoMenuTicked : 0, static_cast<unsigned long long>(note) + 1,
                           noteText(note));
        char title[24];
        std::snprintf(title, sizeof title, "%d octave", low / notesPerOctave - octaveOffset);
        const bool holdsTicked = ticked >= low && ticked <= high;
        menu.append(holdsTicked ? kavoMenuTicked : 0, *octave, kavoStr(title));
    }
}

unsigned long long Ondrix_Editor::popupSeqMenu(kavoMenu& menu, CControl* control, bool atTicked) {
    int x = 0, y = 0;
    // Bottom-left of the control, or its top-left raised a little with the ticked item there.
    menuPoint(control, false, !atTicked, &x, &y);
    if (atTicked) y -= static_cast<int>(std::lround(menuRaise * scale));
    return menu.popup(x, y, atTicked);
}

void Ondrix_Editor::seqRootMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const int current = nearest(engine->getParam(index), rootScale);
    kavoMenu menu(window, notesPerOctave + 2, 0);
    menu.append(current == seqRootOff ? kavoMenuTicked : 0, seqRootOff + 1ull, kavoStr("OFF"));
    menu.appendSeparator();
    appendSeqNoteSubmenus(menu, current);
    const unsigned long long id = popupSeqMenu(menu, label, false);
    if (id == 0 || id > seqRootOff + 1ull) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / rootScale);
}

void Ondrix_Editor::seqLengthMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const int ticked = nearest(engine->getParam(index), lengthScale) + 1;
    kavoMenu menu(window, prm::laneSteps + 4, 0);
    for (int length = 1; length <= prm::laneSteps; ++length) {
        if (length > 1 && (length - 1) % lengthGroup == 0) menu.appendSeparator();
        char text[8];
        std::snprintf(text, sizeof text, "%d", length);
        menu.append(length == ticked ? kavoMenuTicked : 0, static_cast<unsigned long long>(length),
                    kavoStr(text));
    }
    const unsigned long long id = popupSeqMenu(menu, label, true);
    if (id == 0 || id > static_cast<unsigned long long>(prm::laneSteps)) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / lengthScale);
}

void Ondrix_Editor::seqBaseMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const int current = nearest(engine->getParam(index), baseScale);
    kavoMenu menu(window, numHeldKeys + notesPerOctave + 2, 0);
    for (int key = 1; key <= numHeldKeys; ++key) {
        const int base = seqBaseFirstKey + key - 1;
        char text[16];
        std::snprintf(text, sizeof text, "IN &%d", key);
        menu.append(base == current ? kavoMenuTicked : 0, static_cast<unsigned long long>(base) + 1,
                    kavoStr(text));
    }
    menu.appendSeparator();
    appendSeqNoteSubmenus(menu, current);
    const unsigned long long id = popupSeqMenu(menu, label, false);
    if (id == 0 || id > static_cast<unsigned long long>(baseScale) + 1) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / baseScale);
}

int Ondrix_Editor::seqNoteMenu(CControl* label, int index, int lane) {
    if (!windowIsOpen || !validIndex(index) || lane < 0 || lane > lastLane) return kSeqNoteMenuCancelled;
    const int base = engine->getSeqLaneBase(curChan, lane);
    const unsigned long long ticked =
        static_cast<unsigned long long>(nearest(engine->getParam(index), noteScale)) + 1;
    kavoMenu menu(window, noteScale + 16, 0);
    const auto note = [&](int n) {
        kavoStr text;
        seqGetNoteStr(n, base, &text, true);
        const unsigned long long id = static_cast<unsigned long long>(n + noteIdOffset);
        menu.append(id == ticked ? kavoMenuTicked : 0, id, text);
    };
    const auto special = [&](int code, const char* title) {
        const unsigned long long id = static_cast<unsigned long long>(code + noteIdOffset);
        menu.append(id == ticked ? kavoMenuTicked : 0, id, kavoStr(title));
    };
    // The notes below the base in octaves, the base, the step codes, OFF, the notes above.
    for (int n = -seqMaxNoteOffset; n < 0; ++n) {
        if (n > -seqMaxNoteOffset && (n + seqMaxNoteOffset) % notesPerOctave == 0) menu.appendSeparator();
        note(n);
    }
    menu.appendSeparator();
    note(0);
    menu.appendSeparator();
    special(seqCodeContinue, "&===");
    special(seqCodeContinueEnd, "==&|");
    special(seqCodeRelease, "|&__");
    menu.appendSeparator();
    // The free step's mark as its cells draw it (setDotFor).
    special(seqCodeOff, "\xC2\xB7 &OFF");
    for (int n = 1; n <= seqMaxNoteOffset; ++n) {
        if ((n - 1) % notesPerOctave == 0) menu.appendSeparator();
        note(n);
    }
    const unsigned long long id = popupSeqMenu(menu, label, true);
    if (id == 0 || id > static_cast<unsigned long long>(seqCodeOff + noteIdOffset))
        return kSeqNoteMenuCancelled;
    return static_cast<int>(id) - noteIdOffset;
}
