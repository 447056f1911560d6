// The pages' construction: one table of rows per panel (editor/panelRows.h), turned into controls
// once, in the constructor. Each preparation records the registry range of its panel, from which
// attachPanel fills the panel's container.
//
// The tables hold the rows the life cycle itself uses so far: the channels' MIDI lamps, the
// read-out, the panic button, the page buttons, the 88 keys, the browser's auto-load button and its
// category rows, the sequencer page's follow button.
#include "editor/Ondrix_Editor.h"

#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor/panelRows.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using VSTGUI::CControl;

namespace {

using tRows = std::vector<tControlRow>;

// The channel list's rows are 26 pixels apart.
constexpr int kChanRowPitch = 26;
// The keyboard strip: the page buttons 30 pixels apart, the keys' top.
constexpr int kPageButtonPitch = 30;
constexpr int kKeysTop = 78;
// White keys 11 pixels apart from the lowest note; the black keys after the first follow at the
// gap that the black key before them leaves (77 pixels an octave, as the white keys).
constexpr int kFirstWhiteKeyX = 149;
constexpr int kWhiteKeyPitch = 11;
constexpr int kFirstBlackKeyX = 158;
// The category list's rows.
constexpr int kCategoryRowPitch = 14;

bool isBlackKey(int note) {
    switch (note % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// The distance from a black key to the next one, by the pitch class of the first.
int blackKeyGap(int note) {
    switch (note % 12) {
    case 1:
        return 13;
    case 3:
        return 20;
    case 6:
    case 8:
        return 12;
    default:
        return 20;
    }
}

// A white key's image: the two ends of the keyboard have their own, the others go by pitch class.
const char* whiteKeyImage(int note) {
    if (note == firstKeyNote) return "keys-1-leftA";
    if (note == lastKeyNote) return "keys-7-rightC";
    switch (note % 12) {
    case 0:
    case 5:
        return "keys-2-CnF";
    case 2:
        return "keys-3-D";
    case 7:
        return "keys-5-G";
    case 9:
        return "keys-6-A";
    default:
        return "keys-4-EnB";
    }
}

tRows channelListRows(Ondrix_Editor::tShownControls& shown) {
    tRows rows;
    for (int ch = 0; ch < prm::numChans; ++ch) {
        const int y0 = kChanRowPitch * ch;
        rows.push_back({.kind = tControlKind::kick,
                        .image = "channel-indicator",
                        .tag = evChanLamp + ch,
                        .x = 47,
                        .y = 36 + y0,
                        .keep = &shown.chanLamp[ch]});
    }
    return rows;
}

// In the coordinates of the pages that show the block.
tRows sendBlockRows(Ondrix_Editor::tShownControls& shown) {
    return {
        {.kind = tControlKind::label,
         .image = "back-indicator",
         .tag = -1,
         .x = 399,
         .y = 260,
         .w = 154,
         .h = 11,
         .text = {.align = tTextStyle::alignLeft},
         .keep = &shown.indicatorName},
        // The dispatch gives it the focus for direct entry; a click on it does nothing.
        {.kind = tControlKind::edit,
         .image = "back-LCDinput",
         .tag = evBulkUpdate,
         .x = 398,
         .y = 272,
         .w = 142,
         .h = 11,
         .text = {.align = tTextStyle::alignRight},
         .takesMouse = false,
         .keep = &shown.indicatorValue},
    };
}

tRows keyboardRows(Ondrix_Editor::tShownControls& shown, Ondrix_Editor::tLifeControls& life) {
    tRows rows{{.kind = tControlKind::onoff4,
                .image = "keyboard-button",
                .tag = evBeatLamp,
                .x = 265,
                .y = 45,
                .keep = &shown.panic}};
    for (int k = 0; k < Ondrix_Editor::numPages; ++k)
        rows.push_back({.kind = tControlKind::onoff4,
                        .image = "keyboard-button",
                        .tag = tagPageButtons + k,
                        .x = 447 + kPageButtonPitch * k,
                        .y = 45,
                        .keep = &life.pageButton[k]});
    // The white keys first, so that the black keys lie on top of them.
    int x = kFirstWhiteKeyX;
    for (int note = firstKeyNote; note <= lastKeyNote; ++note) {
        if (isBlackKey(note)) continue;
        rows.push_back({.kind = tControlKind::playKey,
                        .image = whiteKeyImage(note),
                        .tag = evKey + note,
                        .x = x,
                        .y = kKeysTop,
                        .keep = &life.key[note - firstKeyNote]});
        x += kWhiteKeyPitch;
    }
    x = kFirstBlackKeyX;
    for (int note = firstKeyNote; note <= lastKeyNote; ++note) {
        if (!isBlackKey(note)) continue;
        rows.push_back({.kind = tControlKind::playKey,
                        .image = "keys-8-black",
                        .tag = evKey + note,
                        .x = x,
                        .y = kKeysTop,
                        .keep = &life.key[note - firstKeyNote]});
        x += blackKeyGap(note);
    }
    return rows;
}

tRows browserRows(Ondrix_Editor::tLifeControls& life) {
    return {{.kind = tControlKind::onoff2,
             .image = "button-minion",
             .tag = tagAutoLoadPatch,
             .x = 452,
             .y = 430,
             .keep = &life.autoLoad}};
}

// One row of number and name per loaded category, in the scroll view's own coordinates.
tRows categoryRows(Ondrix_Editor::tLifeControls& life) {
    tRows rows;
    // A stored patch swaps the list's arrays under syncConfig.
    kavoSyncScope hold(syncConfig);
    const int count = std::clamp(patchList.numCategories, 0, Ondrix_Editor::numCategoryRows);
    for (int k = 0; k < count; ++k) {
        const tPatchCategory& category = patchList.categories[k];
        char number[8];
        std::snprintf(number, sizeof number, "%03d", static_cast<int>(category.number));
        rows.push_back({.kind = tControlKind::label,
                        .tag = prm::browserCategories + k,
                        .x = 0,
                        .y = kCategoryRowPitch * k,
                        .w = 19,
                        .h = 13,
                        .text = {.font = tTextStyle::fontSmall},
                        .caption = number,
                        .keep = &life.ctgNumber[k]});
        rows.push_back({.kind = tControlKind::label,
                        .tag = prm::browserCategories + k,
                        .x = 20,
                        .y = kCategoryRowPitch * k,
                        .w = 76,
                        .h = 13,
                        .text = {.align = tTextStyle::alignLeft},
                        .caption = std::string(category.name, strnlen(category.name, sizeof category.name)),
                        .keep = &life.ctgName[k]});
    }
    return rows;
}

tRows seqRows(Ondrix_Editor::tLifeControls& life) {
    return {{.kind = tControlKind::onoff2,
             .image = "button-minion",
             .tag = tagSeqPartFollow,
             .x = 454,
             .y = 72,
             .keep = &life.follow}};
}

VSTGUI::CFontDesc* fontOf(tTextStyle::tFont font) {
    switch (font) {
    case tTextStyle::fontSmall:
        return kavo::kFontSmall;
    case tTextStyle::fontVerySmall:
        return kavo::kFontVerySmall;
    default:
        return nullptr;
    }
}

template <class Text> bool setRightMargin(CControl* control, long pixels) {
    auto* text = dynamic_cast<Text*>(control);
    if (text) text->setMargin(0, 0, pixels, 0, true);
    return text != nullptr;
}

void applyText(CControl* control, const tControlRow& row) {
    auto* display = dynamic_cast<VSTGUI::CParamDisplay*>(control);
    if (!display) return;
    if (VSTGUI::CFontDesc* font = fontOf(row.text.font)) display->setFont(font);
    switch (row.text.align) {
    case tTextStyle::alignLeft:
        display->setHoriAlign(VSTGUI::kLeftText);
        break;
    case tTextStyle::alignCentre:
        display->setHoriAlign(VSTGUI::kCenterText);
        break;
    case tTextStyle::alignRight:
        display->setHoriAlign(VSTGUI::kRightText);
        break;
    default:
        break;
    }
    if (row.text.marginRight > 0 && !setRightMargin<vgcTextLabel>(control, row.text.marginRight))
        setRightMargin<vgcTextEdit>(control, row.text.marginRight);
    if (!row.caption.empty())
        if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control)) label->setText(row.caption.c_str());
}

} // namespace

void Ondrix_Editor::makeRows(const std::vector<tControlRow>& rows) {
    for (const tControlRow& row : rows) {
        CControl* control = nullptr;
        switch (row.kind) {
        case tControlKind::onoff2:
            control = mkOnoff2(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::onoff4:
            control = mkOnoff4(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::kick:
            control = mkKick(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::playKey:
            control = mkPlayKey(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::playOnoff2:
            control = mkPlayOnoff2(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::label:
            control = mkLabel(row.x, row.y, row.w, row.h, row.image, row.tag);
            break;
        case tControlKind::edit:
            control = mkEdit(row.x, row.y, row.w, row.h, row.image, row.tag, true);
            break;
        case tControlKind::drop:
            control = mkDrop(row.x, row.y, row.w, row.h, row.image, row.tag);
            break;
        case tControlKind::aKnob:
            control = mkAKnob(row.x, row.y, row.image, row.tag, row.frames);
            break;
        case tControlKind::hFader:
            control = mkHFader(row.x, row.y, row.image, row.handle, row.tag, row.frames);
            break;
        case tControlKind::vFader:
            control = mkVFader(row.x, row.y, row.image, row.handle, row.tag, row.frames);
            break;
        case tControlKind::hMeter:
            control = mkHMeter(row.x, row.y, row.image, row.tag);
            break;
        case tControlKind::envComp:
            control = mkEnvComp(row.x, row.y, row.w, row.h, row.image, row.tag);
            break;
        }
        if (!control) continue;
        if (row.defaultValue) control->setDefaultValue(*row.defaultValue);
        applyText(control, row);
        if (!row.takesMouse) control->setMouseEnabled(false);
        if (row.keep) *row.keep = control;
    }
}

void Ondrix_Editor::prepareRows(int panel, const std::vector<tControlRow>& rows) {
    panelControls[panel][0] = controls.len();
    makeRows(rows);
    panelControls[panel][1] = controls.len();
}

void Ondrix_Editor::prepareMain() {
    prepareRows(panelChannels, channelListRows(ctl));
    // The read-out and the send block lie outside the channel list: the mixer, melody and drum
    // pages hold them (attachSFX).
    sendBlockControls[0] = controls.len();
    makeRows(sendBlockRows(ctl));
    sendBlockControls[1] = controls.len();
    prepareRows(panelKeyboard, keyboardRows(ctl, life));
}

void Ondrix_Editor::prepareMixer() {
    prepareRows(panelMixer, {});
}

void Ondrix_Editor::preparePreset() {
    prepareRows(panelBrowser, browserRows(life));
    prepareRows(panelCategories, categoryRows(life));
}

void Ondrix_Editor::prepareSeq() {
    prepareRows(panelSeq, seqRows(life));
}

void Ondrix_Editor::prepareEdit() {
    prepareRows(panelMelody, {});
    prepareRows(panelDrum, {});
}

void Ondrix_Editor::prepareSetup() {
    prepareRows(panelSetup, {});
}
