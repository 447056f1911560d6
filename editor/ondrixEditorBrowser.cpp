// The patch browser: the category list and the patch grid of the browser page, the selection that
// follows the channel being edited, stepping through patches, loading, the patch menu of a
// channel's name field, the save menu, the patch colours, and the program-name and channel-name
// fields.
//
// The patch list belongs to the process and changes under the engine's configuration lock when a
// patch is stored (by this editor or another instance's); every reading here goes through a copy
// taken under that lock, so nothing keeps a pointer into the list's arrays.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/kavoVGSkin.h"
#include "editor/editorText.h"
#include "framework/platform/kavoMenu.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/files/userBanks.h"
#include "instrument/ondrixIdentity.h"
#include "platform/gui/CScrollView.h"
#include "platform/gui/CTextEdit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using editorText::setLabelText;
using editorText::textf;
using VSTGUI::CColor;
using VSTGUI::CControl;

namespace {

// Menu ids: a patch of the channel patch menu is category x 128 + index + 2 ("<empty>" is 1); a
// slot of the save menu category x 128 + index + 1, plus saveAsPatch for a single channel.
constexpr unsigned long long emptyPatchId = 1;
constexpr int patchIdBase = 2;
constexpr int slotIdBase = 1;
constexpr unsigned long long saveAsPatch = 128ull * maxPatches;
// Patches per submenu block of the save menu, and the separator step inside menus of patches.
constexpr int patchBlock = 32;
constexpr int separatorStep = 8;

// The colour menu: "Reset colors" and "Set as initial preset" after the nine colours (ids 1..9).
constexpr unsigned long long resetColoursId = 10;
constexpr unsigned long long initialPresetId = 11;
constexpr const char* kColourNames[Ondrix_Editor::numPatchColours] = {
    "Gray", "Black", "Blue", "Green", "Red", "Orange", "Purple", "Cyan", "Olive"};

// The palette's background colours of even and odd rows, and the colour of an unselected row's
// number (the patch colour "Gray").
constexpr int firstRowColour = Ondrix_Editor::numPatchColours;
constexpr int rowNumberColour = 0;

// A colour read from the patch list, kept within the palette's patch colours.
int paletteIndex(int colour) {
    return colour >= 0 && colour < Ondrix_Editor::numPatchColours ? colour : 0;
}

bool isUserCategory(const tPatchCategorySummary& ctg) {
    return ctg.number >= firstUserNumber;
}

// The patch of the category nearest to `from` that is no placeholder of an unused user slot (a
// load of one resets the channel), searching in the direction of `step` (+1 or -1) and `from`
// included; -1 when there is none.
int filledPatchFrom(const tPatchCategorySummary& ctg, int from, int step) {
    for (int p = from; p >= 0 && p < ctg.numPatches; p += step)
        if (std::strcmp(ctg.patches[p].name, emptyPatchName) != 0) return p;
    return -1;
}

void setLabelColours(CControl* control, const CColor& text, const CColor& back) {
    if (auto* label = dynamic_cast<vgcTextLabel*>(control))
        label->setFontColor(text, 0);
    else if (auto* display = dynamic_cast<VSTGUI::CParamDisplay*>(control))
        display->setFontColor(text);
    else
        return;
    static_cast<VSTGUI::CParamDisplay*>(control)->setBackColor(back);
    control->setDirty();
}

// The first bytes of text that fit `size` with a terminating zero, never ending inside a UTF-8
// character.
void copyWholeCharacters(char* out, std::size_t size, const char* text) {
    if (out == nullptr || size == 0) return;
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= size) {
        length = size - 1;
        // Back to the start of the character that the cut falls into.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0) std::memcpy(out, text, length);
    out[length] = '\0';
}

} // namespace

// ---- Rows ------------------------------------------------------------------------------------------

void Ondrix_Editor::colourRow(CControl* number, CControl* name, int row, int colour, tRowState state) {
    // The rows are light whatever the skin's fields are: a patch colour names a hue, and only on a
    // light row can every hue, "Black" among them, be read (a selected row turns the pair round).
    const CColor& back = palette[firstRowColour + row % 2];
    const CColor& patch = palette[paletteIndex(colour)];
    switch (state) {
    case tRowState::unselected:
        setLabelColours(name, patch, back);
        setLabelColours(number, palette[rowNumberColour], back);
        break;
    case tRowState::selected:
        setLabelColours(name, back, patch);
        setLabelColours(number, back, patch);
        break;
    case tRowState::empty:
        setLabelText(name, nullptr);
        setLabelColours(name, back, back);
        setLabelColours(number, back, back);
        break;
    }
    // Only rows that show something take clicks.
    for (CControl* label : {number, name})
        if (label) label->setMouseEnabled(state != tRowState::empty);
}

void Ondrix_Editor::colourCategoryRow(int ctg, tRowState state) {
    if (ctg < 0 || ctg >= maxPatchCategories) return;
    tPatchCategorySummary category;
    if (!copyPatchCategory(ctg, &category, false)) return;
    colourRow(browser.ctgNumber[ctg], browser.ctgName[ctg], ctg, category.colour, state);
}

void Ondrix_Editor::showPatchRow(int row, const tPatchSummary* patch, tRowState state) {
    if (row < 0 || row >= numPatchRows) return;
    if (patch == nullptr)
        state = tRowState::empty;
    else if (state != tRowState::empty)
        setLabelText(browser.pthName[row], patch->name);
    colourRow(browser.pthNumber[row], browser.pthName[row], row, patch ? patch->colour : 0, state);
}

void Ondrix_Editor::keepCategoryInView(int ctg, int count) {
    auto* list = dynamic_cast<VSTGUI::CScrollView*>(panels[panelCategories]);
    VSTGUI::CScrollbar* bar = list ? list->getVerticalScrollbar() : nullptr;
    if (count <= numVisibleCategoryRows || !bar) return;
    const int hidden = count - numVisibleCategoryRows;
    // The row at the top of the view; a value set from a row number reads back as that row,
    // whatever the float's rounding.
    int top = static_cast<int>(bar->getValueNormalized() * hidden + 1e-4);
    top = std::min(std::max(top, ctg - (numVisibleCategoryRows - 1)), ctg);
    bar->setValueNormalized(static_cast<double>(top) / hidden);
    bar->invalid();
    // The scroll view follows its bar's reports.
    bar->valueChanged();
}

int Ondrix_Editor::categoryOfChannel(int chan, int count) {
    if (count <= 0) return -1;
    int number = -1;
    engine->getChanPatchRecord(chan, &number, nullptr);
    // A number that names no loaded category selects the first, as no number does.
    const int position = number >= 0 && number < numCategoryNumbers ? seqnPatch[number] : -1;
    return position >= 0 && position < count ? position : 0;
}

void Ondrix_Editor::menuPoint(const CControl* control, bool right, bool bottom, int* x, int* y) const {
    VSTGUI::CPoint corner;
    if (control) {
        const VSTGUI::CRect& r = control->getViewSize();
        corner = VSTGUI::CPoint(right ? r.right : r.left, bottom ? r.bottom : r.top);
        control->localToFrame(corner);
    }
    *x = static_cast<int>(std::lround(corner.x * scale));
    *y = static_cast<int>(std::lround(corner.y * scale));
}

// ---- Selection -------------------------------------------------------------------------------------

void Ondrix_Editor::setCurCtg(int ctg, int chan) {
    if (chan < 0 || chan >= prm::numChans) chan = curChan;
    const int count = numPatchCategories();
    if (ctg < 0) {
        for (int k = 0; k < count; ++k)
            colourCategoryRow(k, tRowState::unselected);
        ctg = categoryOfChannel(chan, count);
    }
    // Nothing loaded, or a position the list does not hold: nothing to select.
    if (ctg < 0 || ctg >= count) return;
    tPatchCategorySummary category;
    if (!copyPatchCategory(ctg, &category)) return;

    if (ctg != curCategory) {
        if (curCategory >= 0) colourCategoryRow(curCategory, tRowState::unselected);
        curCategory = ctg;
        for (int p = 0; p < numPatchRows; ++p)
            showPatchRow(p, p < category.numPatches ? &category.patches[p] : nullptr, tRowState::unselected);
    }
    colourRow(browser.ctgNumber[ctg], browser.ctgName[ctg], ctg, category.colour, tRowState::selected);
    keepCategoryInView(ctg, count);

    // Only a bank of a format version this build does not read loads as a category without
    // patches.
    if (category.numPatches == 0)
        kavoErrorBox(kavoStr("Patch bank version is not supported."),
                     kavoStr("Please update Ondrix to the latest version."), kavoStr(kOndrixErrorTitle),
                     window);
}

void Ondrix_Editor::setCurPth(int pth, int chan, bool forceLoad, bool noLoad) {
    if (chan < 0 || chan >= prm::numChans) chan = curChan;
    if (curCategory < 0) setCurCtg(-1, -1);
    if (curCategory < 0) return;
    tPatchCategorySummary category;
    if (!copyPatchCategory(curCategory, &category)) return;

    if (pth < 0) {
        int stored = -1;
        engine->getChanPatchRecord(chan, nullptr, &stored);
        pth = std::max(stored, 0);
    }
    pth = std::min(pth, category.numPatches - 1);
    if (pth < 0) return; // a category without patches

    if (pth != curPatch) {
        if (curPatch >= 0 && curPatch < category.numPatches)
            showPatchRow(curPatch, &category.patches[curPatch], tRowState::unselected);
        curPatch = pth;
    }
    showPatchRow(pth, &category.patches[pth], tRowState::selected);

    if ((configCopy.autoLoadPatch != 0 || forceLoad) && !noLoad) loadPatch(chan, curCategory, curPatch);
    if (panelOpen[panelBrowser]) updateChanColor(-1);
}

void Ondrix_Editor::updateCtgPth(int chan) {
    if (chan >= 0 && chan != curChan) return;
    setCurCtg(-1, curChan);
    setCurPth(-1, curChan, false, true);
}

void Ondrix_Editor::navigatePatch(int delta, bool load) {
    const int k = curCategory, p = curPatch;
    const int count = numPatchCategories();
    // Only a patch that the selected category holds is a place to step from.
    if (k < 0 || k >= count || p < 0) return;
    // A full copy: the patches' names tell the placeholders of unused user slots.
    tPatchCategorySummary here;
    if (!copyPatchCategory(k, &here) || p >= here.numPatches) return;

    const auto select = [&](int category, int target) {
        if (category != k) setCurCtg(category, -1);
        setCurPth(target, -1, load, !load);
    };
    if (delta == 0) {
        select(k, p);
        return;
    }
    // Steps pass over the placeholders as if they were not there: the category's ends are its
    // first and last filled patches, and a step beyond the end that the selection already stands
    // on goes to the nearest filled patch of the neighbouring categories. Where none lies further
    // the selection stays, rather than land on a placeholder whose load would silence the channel.
    const int step = delta > 0 ? 1 : -1;
    const int end = filledPatchFrom(here, step > 0 ? here.numPatches - 1 : 0, -step);
    const long long t = static_cast<long long>(p) + delta;
    if (end >= 0 && (step > 0 ? t <= end : t >= end)) {
        select(k, filledPatchFrom(here, static_cast<int>(t), step));
        return;
    }
    if (end >= 0 && (step > 0 ? p < end : p > end)) {
        select(k, end);
        return;
    }
    tPatchCategorySummary other;
    for (int c = k + step; c >= 0 && c < count; c += step) {
        if (!copyPatchCategory(c, &other)) continue;
        const int target = filledPatchFrom(other, step > 0 ? 0 : other.numPatches - 1, step);
        if (target >= 0) {
            select(c, target);
            return;
        }
    }
}

// ---- Loading ---------------------------------------------------------------------------------------

void Ondrix_Editor::loadPatch(int chan, int ctg, int pth) {
    if (chan < 0 || chan >= prm::numChans) return;
    tPatchCategorySummary category;
    // The engine would take the last patch for an index beyond the count; nothing is selected
    // there.
    if (!copyPatchCategory(ctg, &category) || pth < 0 || pth >= category.numPatches) return;
    const int n = std::max<int>(category.patches[pth].numChs, 1);
    const int m = patchChannelCount;
    // The channels that the previous combination occupied beyond the new patch are cleared.
    if (n < m && chan + n < prm::numChans) {
        for (int k = chan + n; k < chan + m && k < prm::numChans; ++k) {
            engine->resetChanParams(k, -1);
            engine->updateChanParams(k, true, false);
            updateChanColor(k);
        }
    }
    engine->loadPatch(chan, ctg, pth);
}

void Ondrix_Editor::loadPatch(int chan) {
    if (!windowIsOpen || chan < 0 || chan >= prm::numChans) return;
    const int count = numPatchCategories();
    kavoMenu menu(window, count + 2, 0);
    menu.append(0, emptyPatchId, kavoStr("<&empty>"));
    menu.appendSeparator();

    int chosenCategory = -1, chosenPatch = -1;
    const bool loaded = engine->getCurPatch(chan, &chosenCategory, &chosenPatch);
    kavoMenu* loadedMenu = nullptr;
    tPatchCategorySummary category;
    int previousNumber = -1;
    for (int k = 0; k < count; ++k) {
        if (!copyPatchCategory(k, &category)) break;
        // A gap in the numbering separates groups of categories.
        if (k > 0 && category.number > previousNumber + 1) menu.appendSeparator();
        previousNumber = category.number;
        auto* patches = new kavoMenu(window, category.numPatches, 0);
        for (int p = 0; p < category.numPatches; ++p) {
            if (p > 0 && p % separatorStep == 0) patches->appendSeparator();
            const tPatchSummary& patch = category.patches[p];
            patches->append(0, static_cast<unsigned long long>(k) * maxPatches + p + patchIdBase,
                            textf("%03d %d %s", p, patch.numChs, patch.name));
        }
        if (loaded && k == chosenCategory) loadedMenu = patches;
        menu.append(0, *patches, textf("%03d %s", category.number, category.name));
    }
    if (loadedMenu) {
        menu.highlight(loadedMenu);
        loadedMenu->highlight(static_cast<unsigned long long>(chosenCategory) * maxPatches + chosenPatch +
                              patchIdBase);
    } else {
        menu.highlight(emptyPatchId);
    }

    int x = 0, y = 0;
    menuPoint(browser.chanName[chan], true, false, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id == 0) return;

    // The values the action re-sends must not take over the read-out.
    const bool indicatorWasEnabled = indicatorEnabled;
    indicatorEnabled = false;
    if (id == emptyPatchId) {
        engine->resetChanParams(chan, -1);
        engine->updateChanParams(chan, true, false);
        updateChanColor(chan);
        if (chan == curChan) showChanPatch();
    } else {
        const int k = static_cast<int>((id - patchIdBase) / maxPatches);
        const int p = static_cast<int>((id - patchIdBase) % maxPatches);
        if (engine->loadPatch(chan, k, p) == 0) {
            setCurCtg(k, chan);
            setCurPth(p, chan, false, true);
        }
    }
    resetParamIndicator();
    indicatorEnabled = indicatorWasEnabled;
}

// ---- Saving ----------------------------------------------------------------------------------------

kavoMenu* _makePatchMenu(kavoWnd* wnd, int base, int ctg, int pth) {
    const int count = numPatchCategories();
    auto* top = new kavoMenu(wnd, count, 8);
    tPatchCategorySummary category;
    for (int k = 0; k < count; ++k) {
        if (!copyPatchCategory(k, &category) || !isUserCategory(category)) continue;
        auto* bank = new kavoMenu(wnd, maxPatches / patchBlock, 0);
        // The bank's patches by name and, while it has room, the slot a new patch is appended at.
        const int offered = std::min(category.numPatches + 1, maxPatches);
        for (int first = 0; first < offered; first += patchBlock) {
            auto* block = new kavoMenu(wnd, patchBlock, 0);
            for (int p = first; p < std::min(first + patchBlock, offered); ++p) {
                if (p > first && p % separatorStep == 0) block->appendSeparator();
                const char* name = p < category.numPatches ? category.patches[p].name : emptyPatchName;
                const unsigned long long id = static_cast<unsigned long long>(base) * maxPatches +
                                              static_cast<unsigned long long>(k) * maxPatches + p +
                                              slotIdBase;
                block->append(k == ctg && p == pth ? kavoMenuTicked : 0, id, textf("%03d %s", p, name));
            }
            bank->append(0, *block, textf("%03d~%03d", first, first + patchBlock - 1));
        }
        top->append(k == ctg ? kavoMenuTicked : 0, *bank, textf("%03d %s", category.number, category.name));
    }
    return top;
}

void Ondrix_Editor::savePatch() {
    if (!windowIsOpen) return;
    int ctg = -1, pth = -1;
    if (!engine->getCurPatch(curChan, &ctg, &pth)) return;
    curCategory = ctg;
    curPatch = pth;
    tPatchCategorySummary current;
    if (!copyPatchCategory(ctg, &current, false)) return;

    kavoMenu menu(window, 5, 0);
    if (isUserCategory(current)) {
        char programName[Ondrix::tProgram::nameSize] = {};
        engine->getProgramName(programName);
        const unsigned long long slot = static_cast<unsigned long long>(ctg) * maxPatches + pth + slotIdBase;
        menu.append(
            0, slot,
            textf("Save to &Combi [%03d %s] %03d %s", current.number, current.name, pth, programName));
        menu.append(0, saveAsPatch + slot,
                    textf("Save to &Patch [%03d %s] %03d %s", current.number, current.name, pth,
                          engine->getChanName(curChan)));
        menu.appendSeparator();
    }
    menu.append(0, *_makePatchMenu(window, 0, ctg, pth), kavoStr("Save as Combi..."));
    menu.append(0, *_makePatchMenu(window, maxPatches, ctg, pth), kavoStr("Save as Patch..."));

    int x = 0, y = 0;
    menuPoint(browser.saveButton, false, true, &x, &y);
    const unsigned long long r = menu.popup(x, y, false);
    if (r == 0) return;
    const int p = static_cast<int>((r - 1) % maxPatches);
    const unsigned long long g = (r - 1) / maxPatches;
    const int k = static_cast<int>(g % maxPatchCategories);
    const bool combination = g < maxPatchCategories;

    tPatchCategorySummary target;
    // Patches are stored into user banks only.
    if (!copyPatchCategory(k, &target) || !isUserCategory(target)) return;
    if (k != curCategory || p != curPatch) {
        // A slot beyond the bank's patches is where the new patch is appended.
        const char* name = p < target.numPatches ? target.patches[p].name : emptyPatchName;
        const kavoStr text = textf("Save as %s to [%03d %s] %03d %s", combination ? "Combi" : "Patch",
                                   target.number, target.name, p, name);
        // Return alone must not write over another slot: "CANCEL" is the default.
        if (!kavoErrorBoxOCReplace(kavoStr("Are you sure?"), text, kavoStr(kOndrixErrorTitle), nullptr))
            return;
    }

    const int first = engine->savePatch(k, p, combination);
    if (first >= 0) {
        engine->saveUser(k);
        setCurChan(first);
    }
    curCategory = -1;
    setCurCtg(-1, -1);
    setCurPth(-1, -1, true, false);
}

// ---- Colours ---------------------------------------------------------------------------------------

void Ondrix_Editor::patchColorMenu(int pth) {
    if (!windowIsOpen || curCategory < 0) return;
    tPatchCategorySummary category;
    if (!copyPatchCategory(curCategory, &category) || pth < 0 || pth >= category.numPatches) return;

    kavoMenu menu(window, numPatchColours + 4, 0);
    for (int id = numPatchColours; id >= 1; --id)
        menu.append(0, static_cast<unsigned long long>(id), textf("%-6s\t&%d", kColourNames[id - 1], id));
    menu.highlight(static_cast<unsigned long long>(paletteIndex(category.patches[pth].colour) + 1));
    menu.appendSeparator();
    menu.append(0, resetColoursId, kavoStr("Reset colors"));
    menu.appendSeparator();
    menu.append(0, initialPresetId, kavoStr("Set as initial preset"));

    int x = 0, y = 0;
    menuPoint(browser.pthNumber[pth], false, true, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id >= 1 && id <= numPatchColours) {
        setPatchColor(pth, static_cast<int>(id) - 1, true);
    } else if (id == initialPresetId) {
        engine->setInitialPreset(curCategory, pth);
    } else if (id == resetColoursId) {
        if (!kavoErrorBoxOC(kavoStr("Are you sure?"), kavoStr("Reset Colors in This Category Only"),
                            kavoStr(kOndrixErrorTitle), nullptr))
            return;
        // The colours a category's patches start with: user patches all alike; factory patches by
        // single or combination, and by whether they run the sequencer.
        const bool user = isUserCategory(category);
        for (int p = 0; p < category.numPatches; ++p) {
            const tPatchSummary& patch = category.patches[p];
            const int colour = user ? 1 : (patch.numChs > 1 ? 2 : 1) + (patch.sequenced ? 2 : 0);
            setPatchColour(curCategory, p, colour);
        }
        engine->savePatchColor();
        curCategory = -1;
        setCurCtg(-1, -1);
        setCurPth(-1, -1, false, false);
    }
}

void Ondrix_Editor::setPatchColor(int pth, int colour, bool save) {
    if (curCategory < 0 || !setPatchColour(curCategory, pth, colour)) return;
    if (pth != curPatch) {
        tPatchCategorySummary category;
        if (copyPatchCategory(curCategory, &category))
            showPatchRow(pth, &category.patches[pth], tRowState::unselected);
    }
    // The selected row shows its colour anew.
    const int former = curPatch;
    curPatch = -1;
    setCurPth(former, -1, false, false);
    if (save) engine->savePatchColor();
}

// ---- Names -----------------------------------------------------------------------------------------

void Ondrix_Editor::getProgramName(char* out, std::size_t size) {
    const auto* field = dynamic_cast<const VSTGUI::CTextLabel*>(browser.programName);
    copyWholeCharacters(out, size, field ? field->getText() : "");
}

void Ondrix_Editor::setProgramName(const char* name, const char* categoryName) {
    setLabelText(browser.programName, name ? name : "");
    if (categoryName) setLabelText(browser.categoryLine, categoryName);
}

void Ondrix_Editor::showChanPatch() {
    if (!engine) return;
    int ctg = -1, pth = -1;
    const bool loaded = engine->getCurPatch(curChan, &ctg, &pth);
    char ctgName[bankNameSize] = {};
    if (loaded) categoryName(ctg, ctgName, sizeof ctgName);
    if (curChan == 0) {
        char name[Ondrix::tProgram::nameSize] = {};
        engine->getProgramName(name);
        setProgramName(name, ctgName);
        return;
    }
    tPatchCategorySummary category;
    const bool named = loaded && copyPatchCategory(ctg, &category) && pth < category.numPatches;
    setProgramName(named ? category.patches[pth].name : "", ctgName);
}

void Ondrix_Editor::setChanName(int chan, const char* name) {
    if (chan < 0 || chan >= prm::numChans) return;
    setLabelText(browser.chanName[chan], name ? name : "");
}
