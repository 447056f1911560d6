// The pages' construction: one table of rows per panel (editor/panelRows.h), turned into controls
// once, in the constructor. Each preparation records the registry range of its panel, from which
// attachPanel fills the panel's container. Repeated groups (channel rows, keys, pads, patch rows,
// the step grid) are generated from their rules here, not listed.
#include "editor/Ondrix_Editor.h"

#include "dsp/lookupTables.h"
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor/panelRows.h"
#include "effects/efxTables.h"
#include "framework/core/kavoTime.h"
#include "instrument/chanState.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramNames.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

using VSTGUI::CControl;

namespace {

using tRows = std::vector<tControlRow>;

// The channel list's rows are 26 pixels apart.
constexpr int kChanRowPitch = 26;
// The keyboard strip: the page buttons 30 pixels apart, the keys' top.
constexpr int kPageButtonPitch = 30;
// The top edge shared by the white and the black keys; only their x positions differ, so the two
// loops in keyboardRows differ only in how x advances.
constexpr int kKeysTop = 78;
// White keys 11 pixels apart from the lowest note; the black keys after the first follow at the
// gap that the black key before them leaves (77 pixels an octave, as the white keys).
constexpr int kFirstWhiteKeyX = 149;
// Each white key moves x on by this much. Seven white keys an octave give 77 pixels, which
// blackKeyGap's five gaps (13 + 20 + 12 + 12 + 20) also add up to, so the two rows stay aligned
// from octave to octave.
constexpr int kWhiteKeyPitch = 11;
// Nine pixels right of the first white key at 149. The black-key loop starts here at the lowest
// black note and adds blackKeyGap after each key.
constexpr int kFirstBlackKeyX = 158;
// The category list's rows.
constexpr int kCategoryRowPitch = 14;

// ---- Rows -------------------------------------------------------------------------------------------

constexpr int kKnobFrames = 228;
// The size of each of the two overlay lines that giveAssignLabels asks of a control through
// setNumLabels(2, 20, 9).
constexpr int kAssignLabelWidth = 20;
constexpr int kAssignLabelHeight = 9;
// The envelope displays read this many points of the release curve.
constexpr unsigned kEnvelopeCurvePoints = 256;
// The frame count passed to most faders and to the two wheels; the master volume fader passes 1
// instead.
constexpr int kFaderFrames = 2;
// The default value given to the level controls through withDefault: the master fader, the channel
// level faders, the chorus send level and the drum slot's level knob.
constexpr float kUnityGain = 0.7071068f;
// Tags of the Prev and Next buttons on the keyboard strip. They are made without a kept pointer,
// and prepareMain's overlay test lists both among the keyboard controls that carry assignment
// labels.
constexpr int kAuditionLeft = prm::editorFirst + 1;
constexpr int kAuditionRight = prm::editorFirst + 2;
// The sequencer page's buttons: pattern files, parts, lane files.
constexpr int kPatternLoad = prm::seqPageButtons;
constexpr int kPatternSave = prm::seqPageButtons + 1;
// Four part tags, +2 to +5, one for each of the numSeqParts buttons.
constexpr int kSeqPartButtons = prm::seqPageButtons + 2;
// Lane loads take +6 onwards, one tag per lane, and lane saves start five tags later, so the two
// ranges stay apart only while there are at most five lanes.
constexpr int kLaneLoad = prm::seqPageButtons + 6;
constexpr int kLaneSave = prm::seqPageButtons + 11;
// The melody page's arrows: waves left and right, semitones left and right, two oscillators each.
constexpr int kWaveLeft = prm::melodyPageButtons;
constexpr int kWaveRight = prm::melodyPageButtons + 2;
constexpr int kSemitoneLeft = prm::melodyPageButtons + 4;
constexpr int kSemitoneRight = prm::melodyPageButtons + 6;
// The drum page's arrows, mute groups and insert choices.
constexpr int kDrumWaveLeft = prm::drumPageButtons;
constexpr int kDrumSemitoneLeft = prm::drumPageButtons + 2;
constexpr int kMuteGroups = prm::drumPageButtons + 4;
constexpr int kToIFX = prm::drumPageButtons + 6;
// The step grid: lanes 74 pixels apart, columns 32.
constexpr int kLanePitch = 74;
constexpr int kColumnPitch = 32;
// The drum pads: columns of 24 from the bottom up.
constexpr int kPadsPerColumn = 24;
constexpr int kPadColumnPitch = 55;
constexpr int kPadRowPitch = 14;
// The setup page's information lines, and the sample-bank labels 19 pixels apart.
constexpr int kInfoTop = 195;
constexpr int kInfoPitch = 13;
constexpr int kBankPitch = 19;

// The selector lists' entries that are the editor's own.
constexpr const char* kBusItems[] = {"main", "sub"};
// Bend range entries 0 to 24; melodyRows asks for 12 of them per column, which gives three
// columns.
constexpr const char* kBendRangeItems[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                           "9",  "10", "11", "12", "13", "14", "15", "16", "17",
                                           "18", "19", "20", "21", "22", "23", "24"};
constexpr const char* kOctaveItems[] = {"1", "2", "3", "4", "5", "6"};
// The spaces around each slope entry are part of its text.
constexpr const char* kSlopeItems[] = {" -12 ", " -24 "};
// Sub-voice choices for the setup page's selector tagged tagSubVoices.
constexpr const char* kSubVoiceItems[] = {"none", "2x", "4x", "8x", "16x"};

// The information lines of the setup page: the computer keyboard's shortcuts.
constexpr const char* kInfoLines[Ondrix_Editor::numInfoLines] = {
    "Computer keys, when switched on:",
    "M mixer, P patches, S sequencer,",
    "E edit page, U setup page",
    "Esc or Z: all notes off",
    "Caps Lock on: the letters play notes",
    "from C3, Z to M and Q to P upwards",
    "Ctrl+Up / Ctrl+Down: channel",
    "Home / End: previous / next patch",
    "I: assignment overlay on or off",
    "A priority, T inserts, Q sequencer",
    "V: save the patch, F1: the manual",
};

// Copies at most N pointers. A smaller count takes only the first entries, so itemsOf(seqRateSig,
// 8) takes eight; a larger count is cut to N by the min.
template <std::size_t N>
std::vector<const char*> itemsOf(const char* const (&items)[N], std::size_t count = N) {
    return {items, items + std::min(count, N)};
}

// The base of all the row builders below; fields that are not named here keep tControlRow's own
// defaults.
tControlRow make(tControlKind kind, std::string image, int tag, int x, int y, CControl** keep) {
    return {.kind = kind, .image = std::move(image), .tag = tag, .x = x, .y = y, .keep = keep};
}
// For the kinds that need an explicit size: labels, edit fields, selectors and envelope components
// receive w and h.
tControlRow sized(tControlKind kind, std::string image, int tag, int x, int y, int w, int h,
                  CControl** keep) {
    tControlRow row = make(kind, std::move(image), tag, x, y, keep);
    row.w = w;
    row.h = h;
    return row;
}
// Knobs made through this builder all pass kKnobFrames to mkAKnob as their frame count.
tControlRow knob(const char* image, int tag, int x, int y, CControl** keep) {
    tControlRow row = make(tControlKind::aKnob, image, tag, x, y, keep);
    row.frames = kKnobFrames;
    return row;
}
// The back image goes into image and the handle into handle; makeRows hands both to mkHFader or
// mkVFader, according to the kind.
tControlRow fader(tControlKind kind, const char* back, const char* handle, int frames, int tag, int x, int y,
                  CControl** keep) {
    tControlRow row = make(kind, back, tag, x, y, keep);
    row.handle = handle;
    row.frames = frames;
    return row;
}
// defaultValue is optional. makeRows sets a control's default only when one was given, so
// withDefault(row, 0.0f) does set zero, while a row without it keeps the control's own default.
tControlRow withDefault(tControlRow row, float value) {
    row.defaultValue = value;
    return row;
}
// Sets only font and alignment. applyText later skips fonts that fontOf does not map and the kit
// alignment, so those leave the control's own settings.
tControlRow withText(tControlRow row, tTextStyle::tFont font, tTextStyle::tAlign align) {
    row.text.font = font;
    row.text.align = align;
    return row;
}
// With perColumn 0 the menu keeps its own column layout; makeRows applies a positive count through
// setNbItemsPerColumn.
tControlRow withItems(tControlRow row, std::vector<const char*> items, int perColumn = 0) {
    row.items = std::move(items);
    row.itemsPerColumn = perColumn;
    return row;
}
// kind picks which regDI method makeRows calls, and key and local are its arguments. dx and dy are
// offsets from the control made just before the area, and w and h give the area's size.
tControlRow withDirect(tControlRow row, tDirectInput::tKind kind, int key, int local, int dx, int dy, int w,
                       int h) {
    row.direct = {.kind = kind, .key = key, .local = local, .dx = dx, .dy = dy, .w = w, .h = h};
    return row;
}
// The caption in the box; most are a line of 10 pixels.
constexpr int kCaptionHeight = 10;
// The caption box is in the panel's own coordinates, not relative to the control. Rows that pass
// equal boxes in one table end up sharing a single caption label.
tControlRow named(tControlRow row, const char* text, int x, int y, int w, int h = kCaptionHeight) {
    row.name = {.text = text, .x = x, .y = y, .w = w, .h = h};
    return row;
}
// Lets several rows pass one prepared box, so that makeRows makes a single caption for all of them
// and links it to each.
tControlRow withName(tControlRow row, const tCaptionBox& box) {
    row.name = box;
    return row;
}
// The caption over the row's direct-input area: the words name the control, a click on them
// starts direct entry as before.
tControlRow namedOnArea(tControlRow row, const char* text) {
    // Reads the direct-input box already set on the row, so withDirect has to be applied first.
    // The master fader at (164, 46) with area (20, 13, 45, 9) gets its caption at (184, 59), 45 by
    // 9.
    const tDirectInput& d = row.direct;
    const int x = row.x + d.dx;
    const int y = row.y + d.dy;
    return named(std::move(row), text, x, y, d.w, d.h);
}
// The direct input of a tag-keyed kind.
tControlRow withDirect(tControlRow row, tDirectInput::tKind kind, int dx, int dy, int w, int h) {
    // For the tag-keyed kinds (main, sfx, melody, drum), whose registration takes a single tag:
    // both key and local carry the row's tag.
    const int tag = row.tag;
    return withDirect(std::move(row), kind, tag, tag, dx, dy, w, h);
}

// The controls that show the assignment overlay: every row of the tags that `takes` accepts.
template <class Test> tRows withAssignLabels(tRows rows, Test takes) {
    // Rows with a tag below zero, such as captionless read-outs, lamps and name lines made with
    // -1, never get overlay labels, whatever the test says.
    for (tControlRow& row : rows)
        if (row.tag >= 0 && takes(row.tag)) row.assignLabels = true;
    return rows;
}
bool isOneOf(int tag, std::initializer_list<int> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Short names for the text styles used in the row tables below.
constexpr auto kSmall = tTextStyle::fontSmall;
constexpr auto kVerySmall = tTextStyle::fontVerySmall;
constexpr auto kKitFont = tTextStyle::fontKit;
constexpr auto kLeft = tTextStyle::alignLeft;
constexpr auto kRight = tTextStyle::alignRight;
constexpr auto kCentre = tTextStyle::alignCentre;
constexpr auto kKitAlign = tTextStyle::alignKit;
using K = tControlKind;
using D = tDirectInput;

// Pitch classes 1, 3, 6, 8 and 10 count as black. The drum pads and the tuning cents also pass
// their index here, so slot 13 is a black pad, just as note 13 would be a black key.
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
    // Within an octave the gaps are 13, 12 and 12; the wider 20 spans the place where no black key
    // lies between E and F or between B and C. Pitch class 10 falls through to the default of 20.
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
    // The two ends of the keyboard are checked before the pitch-class switch. Pitch classes 4 and
    // 11 share the default image.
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

// Formats n with a printf-style format into 48 characters; snprintf cuts off any longer text.
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Each channel's controls lie kChanRowPitch lower than the previous channel's, so the third
// channel (ch 2) is offset by 52. The created controls reach shown and browser through their keep
// pointers.
tRows channelListRows(Ondrix_Editor::tShownControls& shown, Ondrix_Editor::tBrowserControls& browser) {
    tRows rows;
    for (int ch = 0; ch < prm::numChans; ++ch) {
        const int y0 = kChanRowPitch * ch;
        // Image names count from 1 with two digits: ch 0 uses button-channelNumber01.
        rows.push_back(make(K::onoff2, numbered("button-channelNumber%02d", ch + 1),
                            prm::chanIndex(ch, prm::chanOn), 31, 26 + y0, &shown.chanNumber[ch]));
        // The lamp's tag is an event id, evChanLamp plus the channel, not a channel parameter.
        rows.push_back(make(K::kick, "channel-indicator", evChanLamp + ch, 47, 36 + y0, &shown.chanLamp[ch]));
        // The first channel has no link switch, so makeRows never writes shown.chanLink[0].
        if (ch > 0)
            rows.push_back(make(K::onoff2, "channel-link", prm::chanIndex(ch, prm::chanLink), 46, 15 + y0,
                                &shown.chanLink[ch]));
        rows.push_back(make(K::onoff2, "channel-melody-normal", prm::chanIndex(ch, prm::chanMode), 57,
                            29 + y0, &shown.chanSeq[ch]));
        rows.push_back(withText(
            sized(K::edit, "channel-name", evChanName + ch, 69, 29 + y0, 83, 13, &browser.chanName[ch]),
            kSmall, kLeft));
        rows.push_back(make(K::hMeter, "channel-meter", evChanLevel + ch, 57, 45 + y0, &shown.chanMeter[ch]));
    }
    return rows;
}

// In the coordinates of the pages that show the block.
tRows sendBlockRows(Ondrix_Editor::tShownControls& shown) {
    // The indicator's name label has tag -1, so it cannot be found by tag; the value field carries
    // evBulkUpdate.
    tRows rows{
        withText(sized(K::label, "back-indicator", -1, 399, 260, 154, 11, &shown.indicatorName), kKitFont,
                 kLeft),
        withText(sized(K::edit, "back-LCDinput", evBulkUpdate, 398, 272, 142, 11, &shown.indicatorValue),
                 kKitFont, kRight),
    };
    // The dispatch gives it the focus for direct entry; a click on it does nothing.
    rows.back().takesMouse = false;
    const char* const buttons[2] = {"button-send-chorus", "button-send-reverb"};
    // Chorus rate, width, spread; reverb pre-delay, time, tone; then the two levels.
    const float knobDefaults[2][3] = {{0.0f, 1.0f, 1.0f}, {0.0f, 0.25f, 0.5f}};
    const float levelDefaults[2] = {kUnityGain, 0.5f};
    const char* const knobNames[2][3] = {{"Rate", "Width", "Spread"}, {"Delay", "Time", "Tone"}};
    // Chorus (e = 0) and reverb (e = 1) lie 65 pixels apart. Their parameters are sfxParamIndex(e,
    // 0) to sfxParamIndex(e, 2) for the knobs and sfxParamIndex(e, 3) for the level.
    for (int e = 0; e < 2; ++e) {
        const int y = 65 * e;
        rows.push_back(named(make(K::onoff2, buttons[e], prm::sfxOn + e, 398, 310 + y, &shown.sendOn[e]),
                             e == 0 ? "Chorus" : "Reverb", 398, 302 + y, 42, 8));
        for (int i = 0; i < 3; ++i)
            rows.push_back(
                namedOnArea(withDirect(withDefault(knob("knob1-big-left", prm::sfxParamIndex(e, i),
                                                        416 + 47 * i, 329 + y, &shown.sendKnob[e][i]),
                                                   knobDefaults[e][i]),
                                       D::sfx, -7, 29, 39, 9),
                            knobNames[e][i]));
        // The level's direct input lies 83 pixels right of the fader, and its tag passes
        // regDIsfx's range check like the knobs' tags do.
        rows.push_back(
            withDirect(withDefault(fader(K::hFader, "send-level", "send-level-handle", kFaderFrames,
                                         prm::sfxParamIndex(e, 3), 444, 311 + y, &shown.sendLevel[e]),
                                   levelDefaults[e]),
                       D::sfx, 83, 0, 25, 9));
        // Right of the level's value area, at the page's edge.
        rows.back().name = {.text = "Level", .x = 555, .y = 311 + y, .w = 30, .h = kCaptionHeight};
    }
    return rows;
}

tRows keyboardRows(Ondrix_Editor::tShownControls& shown, Ondrix_Editor::tLifeControls& life,
                   Ondrix_Editor::tBrowserControls& browser) {
    // The priority switch is named below it, in the line where the page buttons' captions also lie
    // (y 67).
    tRows rows{named(make(K::onoff4, "keyboard-button", prm::priorityMode, 20, 45, &shown.priority),
                     "Priority", 14, 67, 38)};
    // The output meters and their clip lamps under one heading.
    const tCaptionBox output{.text = "Output main / sub", .x = 58, .y = 58, .w = 100, .h = kCaptionHeight};
    // Four meters in two pairs: the index 2p + s picks both the event tag and the kept slot, and y
    // = 48 + 4p + 2s, so the second meter of the second pair sits at y 54. These meters and the
    // clip lamps all pass one box, so a single caption serves the six.
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s)
            rows.push_back(withName(
                make(K::hMeter, p == 0 ? "keyboard-levelmeter-red" : "keyboard-levelmeter-green",
                     evMasterLevel + 2 * p + s, 58, 48 + 4 * p + 2 * s, &shown.outputMeter[2 * p + s]),
                output));
    // One clip lamp per pair, at that pair's height (y 47 or 51).
    for (int p = 0; p < 2; ++p)
        rows.push_back(withName(
            make(K::kick, "keyboard-levelmeter-peak", evMasterClip + p, 147, 47 + 4 * p, &shown.clipLamp[p]),
            output));
    // Frame count 1, unlike the other faders. Its direct input is of the main kind, keyed by
    // prm::masterVolume, and the caption lies on that area.
    rows.push_back(
        namedOnArea(withDirect(withDefault(fader(K::hFader, "keyboard-faderback", "keyboard-fader", 1,
                                                 prm::masterVolume, 164, 46, &shown.masterFader),
                                           kUnityGain),
                               D::main, 20, 13, 45, 9),
                    "Volume"));
    // The Panic button carries the evBeatLamp tag, which prepareMain's overlay test also names.
    rows.push_back(
        named(make(K::onoff4, "keyboard-button", evBeatLamp, 265, 45, &shown.panic), "Panic", 263, 67, 30));
    rows.push_back(withText(
        sized(K::label, "keyboard-LCDback1", tagCategoryLine, 326, 43, 89, 11, &browser.categoryLine),
        kKitFont, kLeft));
    rows.push_back(
        withText(sized(K::edit, "keyboard-LCDback2", evProgramName, 326, 54, 89, 12, &browser.programName),
                 kSmall, kLeft));
    // Neither audition button keeps a pointer; they are reached only through their tags.
    rows.push_back(
        named(make(K::kick, "keyboard-auditionL", kAuditionLeft, 305, 43, nullptr), "Prev", 301, 67, 24));
    rows.push_back(
        named(make(K::kick, "keyboard-auditionR", kAuditionRight, 423, 43, nullptr), "Next", 419, 67, 24));
    const char* const pageNames[Ondrix_Editor::numPages] = {"Mixer", "Patches", "Seq", "Edit", "Setup"};
    // Page buttons lie 30 pixels apart from x 447, each captioned 2 pixels further left: Setup (k
    // = 4) at x 567 with its caption at 565.
    for (int k = 0; k < Ondrix_Editor::numPages; ++k) {
        const int x = 447 + kPageButtonPitch * k;
        rows.push_back(
            named(make(K::onoff4, "keyboard-button", tagPageButtons + k, x, 45, &life.pageButton[k]),
                  pageNames[k], x - 2, 67, kPageButtonPitch));
    }
    rows.push_back(named(make(K::kick, "keyboard-button-save", tagSavePatch, 612, 45, &browser.saveButton),
                         "Save", 610, 67, 30));
    // The wheels are named above them, left of the keys.
    rows.push_back(named(fader(K::vFader, "keyboard-wheel", "keyboard-wheel-handle", kFaderFrames,
                               evPitchWheel, 106, 94, &shown.pitchWheel),
                         "Bend", 101, 83, 21));
    // Only the mod wheel receives a default (0); the bend wheel keeps the default the fader gives
    // itself.
    rows.push_back(named(withDefault(fader(K::vFader, "keyboard-wheel", "keyboard-wheel-handle", kFaderFrames,
                                           evModWheel, 123, 94, &shown.modWheel),
                                     0.0f),
                         "Mod", 123, 83, 21));
    // The white keys first, so that the black keys lie on top of them.
    int x = kFirstWhiteKeyX;
    // x advances only on white notes, so neighbouring white keys stay 11 pixels apart whatever
    // black keys lie between them.
    for (int note = firstKeyNote; note <= lastKeyNote; ++note) {
        if (isBlackKey(note)) continue;
        rows.push_back(
            make(K::playKey, whiteKeyImage(note), evKey + note, x, kKeysTop, &life.key[note - firstKeyNote]));
        x += kWhiteKeyPitch;
    }
    // Restarted for the black keys; after each black key, the gap to the next one is added.
    x = kFirstBlackKeyX;
    for (int note = firstKeyNote; note <= lastKeyNote; ++note) {
        if (!isBlackKey(note)) continue;
        rows.push_back(
            make(K::playKey, "keys-8-black", evKey + note, x, kKeysTop, &life.key[note - firstKeyNote]));
        x += blackKeyGap(note);
    }
    return rows;
}

// One channel's strip at row y: a mixer row (direct kind mixer, key the channel) or an edit page's
// common block (kind global, key the mode, channel 1's tags).
// The strip's column headings lie in the line above headingY + 12.
tRows stripRows(Ondrix_Editor::tChanStrip& strip, int chan, int y, D::tKind direct, int key, int headingY) {
    // Maps a channel-local parameter to that channel's tag. The edit page passes chan 0, so it
    // uses the first channel's tags.
    const auto tag = [chan](int local) { return prm::chanIndex(chan, local); };
    // Binds the strip's direct kind and key, so each control below only names its local parameter
    // and its area.
    const auto area = [&](tControlRow row, int local, int dx, int dy, int w, int h) {
        return withDirect(std::move(row), direct, key, local, dx, dy, w, h);
    };
    // Headings lie 12 pixels above headingY. The mixer passes 29 for every channel, so all its
    // strips produce equal boxes and makeRows makes one caption per column, linked to each strip's
    // control.
    const int hy = headingY - 12;
    // The read-outs with tag -1 (volumeText, panText, sendText) are reached only through their
    // kept pointers.
    tRows rows{
        named(area(withDefault(fader(K::hFader, "channel-level", "channel-level-handle", kFaderFrames,
                                     tag(prm::chanVolume), 8, y, &strip.volume),
                               kUnityGain),
                   prm::chanVolume, 59, 12, 27, 9),
              "Level", 8, hy, 88),
        withText(sized(K::label, "back-LCDinput", -1, 8, y + 9, 34, 9, &strip.volumeText), kKitFont, kRight),
        named(area(fader(K::hFader, "channel-pan", "channel-level-handle", kFaderFrames, tag(prm::chanPan),
                         100, y, &strip.pan),
                   prm::chanPan, 31, 12, 19, 9),
              "Pan", 100, hy, 54),
        sized(K::label, "back-LCDinput", -1, 100, y + 9, 27, 9, &strip.panText),
        named(
            area(sized(K::label, "back-LCDinput", tag(prm::chanVoiceLimit), 157, y, 31, 9, &strip.voiceLimit),
                 prm::chanVoiceLimit, 0, 12, 31, 9),
            "Voices", 157, hy, 38),
        named(area(sized(K::label, "back-LCDinput", tag(prm::chanTranspose), 197, y, 31, 9, &strip.transpose),
                   prm::chanTranspose, 0, 12, 31, 9),
              "Transp.", 197, hy, 38),
        named(withItems(sized(K::drop, "back-LCDinput", tag(prm::chanOutputBus), 237, y, 31, 9, &strip.bus),
                        itemsOf(kBusItems)),
              "Output", 237, hy, 37),
    };
    // The chorus and reverb sends lie 58 pixels apart; each knob's value label sits 24 pixels
    // right of the knob.
    for (int s = 0; s < 2; ++s) {
        rows.push_back(named(
            area(knob("knob2-small-left", tag(prm::chanSendChorus + s), 276 + 58 * s, y - 2, &strip.send[s]),
                 prm::chanSendChorus + s, 22, 14, 32, 9),
            s == 0 ? "Chorus" : "Reverb", 276 + 58 * s, hy, 54));
        rows.push_back(
            withText(sized(K::label, "back-LCDinput", -1, 300 + 58 * s, y, 27, 9, &strip.sendText[s]),
                     kKitFont, kRight));
    }
    // Returned by value so that callers can append it, or edit rows before they are made.
    return rows;
}

// Moves the rows, so their strings and vectors are not copied.
void append(tRows& rows, tRows more) {
    std::move(more.begin(), more.end(), std::back_inserter(rows));
}

tRows mixerRows(Ondrix_Editor::tShownControls& shown) {
    tRows rows;
    // Strip ch lies at y = 29 + 26 * ch, on the same pitch as the channel list's rows.
    for (int ch = 0; ch < prm::numChans; ++ch)
        append(rows, stripRows(shown.mixer[ch], ch, 29 + kChanRowPitch * ch, D::mixer, ch, 29));
    // The global section's captions stand left of its fields, between them and the strips.
    rows.push_back(named(
        sized(K::label, "back-LCDinput", prm::masterVoiceLimit, 432, 168, 34, 11, &shown.masterVoiceLimit),
        "Voices", 392, 168, 38, 11));
    // The three counters share the evVoiceCount tag and one caption; prepareMixer keeps the last
    // of them as the peak read-out.
    const int counterX[Ondrix_Editor::numVoiceCounters] = {482, 498, 528};
    const int counterW[Ondrix_Editor::numVoiceCounters] = {16, 24, 24};
    for (int k = 0; k < Ondrix_Editor::numVoiceCounters; ++k)
        rows.push_back(named(sized(K::label, "back-LCDinput", evVoiceCount, counterX[k], 168, counterW[k], 11,
                                   &shown.voiceCounter[k]),
                             "Playing / peak", 482, 157, 70));
    // The tempo field is an edit field, unlike the transpose and voice read-outs, which are
    // labels; its caption lies left of it.
    rows.push_back(named(withText(sized(K::edit, "back-LCDinput", evBPM, 432, 186, 51, 11, &shown.tempoField),
                                  kKitFont, kRight),
                         "Tempo", 392, 186, 38, 11));
    // The buttons' words right of them, at the page's edge.
    rows.push_back(named(make(K::onoff2, "button-sync", evBPMSync, 509, 186, &shown.tempoSync), "Sync", 555,
                         187, 32, 11));
    rows.push_back(named(
        sized(K::label, "back-LCDinput", prm::masterTranspose, 432, 204, 62, 11, &shown.masterTranspose),
        "Transp.", 392, 204, 38, 11));
    rows.push_back(
        named(sized(K::edit, "back-LCDinput", prm::masterTune, 432, 222, 51, 11, &shown.tuningField), "Tune",
              392, 222, 38, 11));
    rows.push_back(named(make(K::onoff2, "button-IFXs", prm::masterIFXOn, 509, 204, &shown.insertsButton),
                         "Inserts", 555, 205, 32, 11));
    rows.push_back(
        named(make(K::kick, "button-GMreset", tagGMReset, 509, 222, nullptr), "GM reset", 555, 223, 32, 11));
    return rows;
}

// Patches fill columns of 32 rows: row r lies at x = 4 + 110 * (r / 32), y = 25 + 13 * (r % 32),
// so r = 40 sits at (114, 129).
tRows browserRows(Ondrix_Editor::tLifeControls& life, Ondrix_Editor::tBrowserControls& browser) {
    tRows rows;
    for (int r = 0; r < Ondrix_Editor::numPatchRows; ++r) {
        const int x = 4 + 110 * (r / 32);
        const int y = 25 + 13 * (r % 32);
        // The number and the name share the patch's tag. The number shows r with three digits,
        // starting at 000.
        tControlRow number =
            sized(K::label, "", prm::browserPatches + r, x, y, 19, 12, &browser.pthNumber[r]);
        number.caption = numbered("%03d", r);
        rows.push_back(std::move(number));
        rows.push_back(
            withText(sized(K::label, "", prm::browserPatches + r, x + 20, y, 89, 12, &browser.pthName[r]),
                     kKitFont, kLeft));
    }
    // The user folder button is a kick button with no kept pointer, while the auto-load switch
    // keeps one in life.
    rows.push_back(named(make(K::kick, "button-miniadd", tagUserFolder, 452, 414, nullptr), "User folder",
                         466, 414, 88, 11));
    rows.push_back(named(make(K::onoff2, "button-minion", tagAutoLoadPatch, 452, 430, &life.autoLoad),
                         "Load on select", 466, 430, 88, 11));
    return rows;
}

// One row of number and name per loaded category, in the scroll view's own coordinates.
tRows categoryRows(Ondrix_Editor::tLifeControls& life) {
    tRows rows;
    // A stored patch swaps the list's arrays under syncConfig.
    kavoSyncScope hold(syncConfig);
    // The clamp keeps a count larger than the row slots, or a negative one, from indexing past the
    // kept arrays.
    const int count = std::clamp(patchList.numCategories, 0, Ondrix_Editor::numCategoryRows);
    for (int k = 0; k < count; ++k) {
        const tPatchCategory& category = patchList.categories[k];
        tControlRow number = withText(sized(K::label, "", prm::browserCategories + k, 0,
                                            kCategoryRowPitch * k, 19, 13, &life.ctgNumber[k]),
                                      kSmall, kKitAlign);
        // Shows the category's own number, not the index of its row.
        number.caption = numbered("%03d", static_cast<int>(category.number));
        rows.push_back(std::move(number));
        tControlRow name = withText(sized(K::label, "", prm::browserCategories + k, 20, kCategoryRowPitch * k,
                                          76, 13, &life.ctgName[k]),
                                    kKitFont, kLeft);
        // strnlen limits the copy to the array, so a name that fills the whole array with no
        // terminating zero is still read only within it.
        name.caption = std::string(category.name, strnlen(category.name, sizeof category.name));
        rows.push_back(std::move(name));
    }
    return rows;
}

tRows seqRows(Ondrix_Editor::tShownControls& shown, Ondrix_Editor::tLifeControls& life,
              Ondrix_Editor::tPageControls& page, Ondrix_Editor::tSeqGridControls& grid) {
    // The sequencer's global switches and selectors come first, before the part buttons and lanes.
    tRows rows{
        // The top row's buttons are named in the line above them.
        named(make(K::onoff2, "button-seq", prm::seqOn, 10, 30, &shown.seqOn), "Sequencer", 10, 20, 46),
        named(make(K::kick, "button-load", kPatternLoad, 61, 30, nullptr), "Load pattern", 61, 20, 50),
        named(make(K::kick, "button-save", kPatternSave, 112, 30, nullptr), "Save pattern", 112, 20, 50),
        named(
            withItems(sized(K::drop, "back-LCDinput", prm::seqNoteOrder, 10, 50, 60, 11, &shown.seqNoteOrder),
                      itemsOf(seqOrderSig)),
            "Order", 10, 62, 60),
        named(withItems(sized(K::drop, "back-LCDinput", prm::seqRate, 118, 50, 38, 11, &shown.seqRate),
                        itemsOf(seqRateSig, 8)),
              "Rate", 74, 50, 42, 11),
        named(make(K::onoff2, "button-triplet", prm::seqTriplet, 161, 50, &shown.seqTriplet), "Triplet", 161,
              62, 40),
        named(knob("knob1-big-left", prm::seqSwing, 214, 32, &shown.seqSwing), "Swing", 210, 58, 31),
        named(sized(K::label, "back-LCDinput", prm::seqLength, 289, 50, 38, 11, &shown.seqLength), "Length",
              243, 50, 44, 11),
    };
    // Part k lies at x 332 + 45k, so the fourth part (k = 3) sits at 467.
    const char* const partImages[Ondrix_Editor::numSeqParts] = {"button-0116", "button-1732", "button-3348",
                                                                "button-4964"};
    const char* const partNames[Ondrix_Editor::numSeqParts] = {"Steps 1-16", "17-32", "33-48", "49-64"};
    for (int k = 0; k < Ondrix_Editor::numSeqParts; ++k)
        rows.push_back(
            named(make(K::onoff2, partImages[k], kSeqPartButtons + k, 332 + 45 * k, 50, &shown.seqPart[k]),
                  partNames[k], 332 + 45 * k, 62, 42));
    append(rows,
           {
               named(withItems(sized(K::drop, "back-LCDinput", prm::seqSync, 282, 30, 53, 11, &shown.seqSync),
                               itemsOf(seqSyncSig)),
                     "Sync", 244, 30, 36, 11),
               named(make(K::onoff2, "button-latch", prm::seqLatch, 341, 30, &shown.seqLatch), "Latch", 341,
                     20, 44),
               named(sized(K::label, "back-LCDinput", prm::seqRootPitch, 434, 30, 37, 11, &shown.seqRoot),
                     "Root", 395, 30, 37, 11),
               named(knob("knob1-big-left", prm::seqVelAmount, 526, 32, &shown.seqVelAmount), "Velocity", 516,
                     58, 44),
               named(make(K::onoff2, "button-minion", tagSeqPartFollow, 454, 72, &life.follow), "Follow part",
                     467, 72, 60, 11),
           });
    // Lanes lie kLanePitch apart; each one repeats the switch, file buttons, base and step grid at
    // y0.
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        const int y0 = kLanePitch * lane;
        // The lane's name over its switch, beside its file buttons; their words right of them.
        rows.push_back(
            named(make(K::onoff2, "button-laneON", prm::laneOn(lane), 10, 89 + y0, &shown.laneOn[lane]),
                  numbered("Lane %d", lane + 1).c_str(), 10, 77 + y0, 58));
        // Load and save pass this box, so one caption names both buttons.
        const tCaptionBox files{
            .text = "Load / save lane", .x = 137, .y = 77 + y0, .w = 70, .h = kCaptionHeight};
        rows.push_back(withName(
            make(K::kick, "button-miniload", kLaneLoad + lane, 70, 76 + y0, &page.laneLoad[lane]), files));
        rows.push_back(withName(
            make(K::kick, "button-minisave", kLaneSave + lane, 104, 76 + y0, &page.laneSave[lane]), files));
        rows.push_back(named(withText(sized(K::label, "back-LCDinput", prm::laneBase(lane), 10, 128 + y0, 27,
                                            11, &shown.laneBase[lane]),
                                      kVerySmall, kKitAlign),
                             "Base", 10, 140 + y0, 30, 9));
        for (int s = 0; s < Ondrix_Editor::numSeqColumns; ++s) {
            const int x = 46 + kColumnPitch * s;
            // The step's number under its cells, in the line of the base's caption; the part shown
            // renumbers it (numberSeqSteps).
            const tCaptionBox step{.text = std::to_string(s + 1), .x = x, .y = 140 + y0, .w = 27, .h = 9};
            // Each step's note label and volume fader pass equal boxes, so each step column gets
            // one caption.
            rows.push_back(withName(sized(K::label, "back-seq01", prm::laneStepCode(lane, s), x, 128 + y0, 27,
                                          11, &grid.note[lane][s]),
                                    step));
            rows.push_back(withName(fader(K::vFader, "cell-seq1", "cell-seq-handle", kFaderFrames,
                                          prm::laneStepVolume(lane, s), x, 89 + y0, &grid.volume[lane][s]),
                                    step));
        }
    }
    return rows;
}

tRows editCommonRows(Ondrix_Editor::tEditCommon& common, int mode) {
    // The first channel's tags with direct input of the global kind keyed by the mode; the
    // headings come out at y 407.
    tRows rows = stripRows(common.strip, 0, 419, D::global, mode, 419);
    // Inserts 1 and 2 lie 68 pixels apart, on tags ifxOn + i and ifxType + i.
    for (int i = 0; i < 2; ++i) {
        const int y = 68 * i;
        rows.push_back(named(make(K::onoff2, i == 0 ? "button-IFX1" : "button-IFX2", prm::ifxOn + i, 386,
                                  88 + y, &common.ifxOn[i]),
                             i == 0 ? "Insert 1" : "Insert 2", 386, 78 + y, 45));
        // numIFXTypes / 2 per column, which lays the type menu out in two columns.
        rows.push_back(named(withItems(withText(sized(K::drop, "back-LCDinput", prm::ifxType + i, 433, 89 + y,
                                                      105, 9, &common.ifxType[i]),
                                                kVerySmall, kKitAlign),
                                       itemsOf(ifxName), numIFXTypes / 2),
                             "Type", 433, 79 + y, 105));
        for (int j = 0; j < prm::ifxParams; ++j) {
            rows.push_back(knob("knob1-big-left", prm::ifxParamLocal(i, j), 404 + 47 * j, 107 + y,
                                &common.ifxKnob[i][j]));
            rows.push_back(withText(
                sized(K::label, "back-LCDinput", -1, 400 + 47 * j, 137 + y, 33, 9, &common.ifxKnobName[i][j]),
                kVerySmall, kKitAlign));
        }
    }
    return rows;
}

tRows melodyRows(Ondrix_Editor::tShownControls& shown) {
    // shown.melody is indexed by local - prm::modeFirst, the same index prepareEdit uses to find
    // the envelope handles.
    const auto keep = [&shown](int local) { return &shown.melody[local - prm::modeFirst]; };
    const auto label = [&](int local, int x, int y, int w) {
        return sized(K::label, "back-LCDinput", local, x, y, w, 11, keep(local));
    };
    const auto selector = [&](int local, int x, int y, int w, int h) {
        return sized(K::drop, "back-LCDinput", local, x, y, w, h, keep(local));
    };
    // Most knobs take direct input below them.
    const auto knobBelow = [&](const char* image, int local, int x, int y) {
        // The area is 33 by 9, starting 4 pixels left of and 27 below the point the knob is placed
        // at.
        return withDirect(knob(image, local, x, y, keep(local)), D::melody, -4, 27, 33, 9);
    };
    const auto button = [&](const char* image, int local, int x, int y) {
        return make(K::onoff2, image, local, x, y, keep(local));
    };
    // Knobs with their direct input below them are named there.
    const auto namedKnob = [&](const char* image, int local, int x, int y, const char* name) {
        return namedOnArea(knobBelow(image, local, x, y), name);
    };
    // The two key fields pass equal caption boxes, as do the two velocity fields, so each pair
    // shows one caption.
    tRows rows{
        named(label(prm::keyLow, 468, 52, 30), "Keys", 468, 41, 70),
        named(label(prm::keyHigh, 508, 52, 30), "Keys", 468, 41, 70),
        named(label(prm::velLow, 328, 52, 30), "Velocity", 328, 41, 70),
        named(label(prm::velHigh, 368, 52, 30), "Velocity", 328, 41, 70),
        named(withItems(selector(prm::bendRange, 235, 52, 22, 11), itemsOf(kBendRangeItems), 12), "Bend", 235,
              41, 30),
        named(withDirect(
                  withDefault(knob("knob1-big-left", prm::glideTime, 35, 371, keep(prm::glideTime)), 0.0f),
                  D::melody, 32, 16, 32, 10),
              "Glide", 31, 360, 33),
        named(button("button-auto", prm::glideAuto, 69, 369), "Auto", 69, 358, 30),
        named(withItems(selector(prm::lfoWave, 58, 88, 62, 11), itemsOf(lfoWaveName)), "LFO", 24, 88, 32, 11),
        make(K::hMeter, "back-LFOshow-1", -1, 24, 104, &shown.lfoIndicator[0]),
        make(K::hMeter, "back-LFOshow-2", -1, 24, 110, &shown.lfoIndicator[1]),
        named(button("button-keysync", prm::lfoKeySync, 24, 202), "Key sync", 24, 217, 48),
        named(button("button-BPMsync", prm::lfoBPMSync, 78, 202), "Tempo sync", 78, 217, 48),
        withDefault(namedKnob("knob1-big-left", prm::lfoRate, 37, 160, "Rate"), 0.36817f),
        namedKnob("knob1-big-left", prm::lfoLevel, 37, 122, "Depth"),
        withDefault(namedKnob("knob1-big-left", prm::lfoDelayTime, 84, 122, "Delay"), 0.0f),
        withDefault(namedKnob("knob1-big-left", prm::lfoAttackTime, 84, 160, "Fade in"), 0.0f),
    };
    for (int o = 0; o < 2; ++o) {
        // The second oscillator (o = 1) lies 48 pixels lower, and its arrow tags add o to the
        // bases.
        const int y = 48 * o;
        // The wave's arrows share its caption, the semitone's theirs (on the semitone's area).
        const tCaptionBox wave{.text = o == 0 ? "Wave 1" : "Wave 2", .x = 124, .y = 88 + y, .w = 48, .h = 11};
        const tCaptionBox semi{.text = "Semi", .x = 175, .y = 106 + y, .w = 31, .h = 12};
        rows.push_back(
            withName(withText(label(prm::oscWave + o, 182, 88 + y, 88), kVerySmall, kKitAlign), wave));
        rows.push_back(withName(make(K::kick, "back-arrow-left", kWaveLeft + o, 174, 89 + y, nullptr), wave));
        rows.push_back(
            withName(make(K::kick, "back-arrow-right", kWaveRight + o, 270, 89 + y, nullptr), wave));
        // The semitone's direct area starts 42 pixels left of its label and covers the caption
        // box's place.
        rows.push_back(withName(
            withDirect(label(prm::oscSemitone + o, 217, 106 + y, 24), D::melody, -42, 0, 31, 12), semi));
        rows.push_back(
            withName(make(K::kick, "back-arrow-left", kSemitoneLeft + o, 209, 107 + y, nullptr), semi));
        rows.push_back(
            withName(make(K::kick, "back-arrow-right", kSemitoneRight + o, 241, 107 + y, nullptr), semi));
        rows.push_back(namedOnArea(withDirect(knob("knob1-big-center", prm::oscFinetone + o, 290, 90 + y,
                                                   keep(prm::oscFinetone + o)),
                                              D::melody, -32, 16, 31, 12),
                                   "Fine"));
    }
    append(rows, {
                     namedKnob("knob1-big-center", prm::oscMix, 335, 90, "Osc mix"),
                     namedOnArea(withDefault(withDirect(knob("knob1-big-left", prm::oscLFOAmount, 335, 138,
                                                             keep(prm::oscLFOAmount)),
                                                        D::melody, -4, -10, 33, 9),
                                             0.125f),
                                 "LFO"),
                     named(withItems(selector(prm::filterSlope, 157, 232, 30, 9), itemsOf(kSlopeItems)),
                           "Slope", 122, 232, 33, 9),
                     withDefault(namedKnob("knob1-big-left", prm::filterCutoff, 153, 192, "Cutoff"), 1.0f),
                     withDefault(namedKnob("knob1-big-left", prm::filterResonance, 197, 192, "Reso"), 0.0f),
                     withDefault(namedKnob("knob1-big-left", prm::filterMix, 241, 192, "Mix"), 0.0f),
                     namedKnob("knob1-big-center", prm::filterEnvAmount, 285, 192, "Env"),
                     namedKnob("knob1-big-center", prm::filterKbdTracking, 329, 192, "Key trk"),
                     withDefault(namedKnob("knob1-big-left", prm::filterLFOAmount, 329, 232, "LFO"), 0.0f),
                     withDefault(namedKnob("knob1-big-left", prm::filterEnvVelAmount, 329, 272, "Vel"), 0.0f),
                 });
    for (int env = 0; env < Ondrix_Editor::numEnvelopes; ++env) {
        // first is the attack; decay, sustain and release follow at first + 1 to first + 3, the
        // order prepareEdit's envelope displays rely on.
        const int first = env == Ondrix_Editor::envFilter ? prm::filterEnvAttack : prm::ampEnvAttack;
        const int dy = env == Ondrix_Editor::envFilter ? 0 : 94;
        // Above the display: the filter's beside its slope, the amplifier's under the filter's.
        const tCaptionBox name = env == Ondrix_Editor::envFilter
                                     ? tCaptionBox{.text = "Filter env", .x = 190, .y = 233, .w = 60, .h = 10}
                                     : tCaptionBox{.text = "Amp env", .x = 156, .y = 326, .w = 60, .h = 10};
        tRows handles{
            withDefault(sized(K::envComp, "env-1-a", first, 156, 292 + dy, 32, 11, keep(first)), 0.0f),
            withDefault(sized(K::envComp, "env-2-d", first + 1, 188, 292 + dy, 64, 11, keep(first + 1)),
                        1.0f),
            withDefault(sized(K::envComp, "env-4-r", first + 3, 265, 292 + dy, 41, 11, keep(first + 3)),
                        0.0f),
            withDefault(fader(K::vFader, "env-back-s", "env-3-s", kFaderFrames, first + 2, 254, 245 + dy,
                              keep(first + 2)),
                        1.0f),
        };
        // All four handles carry the envelope's name box, so one caption covers them.
        for (tControlRow& handle : handles)
            handle.name = name;
        append(rows, std::move(handles));
    }
    // The amplifier's velocity knob defaults to 0.9; the arpeggiator's rate selector lays out six
    // entries per column.
    append(
        rows,
        {
            withDefault(namedKnob("knob1-big-left", prm::ampEnvVelAmount, 329, 366, "Vel"), 0.9f),
            // The arpeggiator's switches are named in the margin left of them.
            named(button("button-arpON", prm::arpActive, 24, 238), "Arp", 1, 240, 22),
            named(button("button-keysync", prm::arpKeySync, 24, 256), "Sync", 1, 258, 22),
            named(button("button-latch", prm::arpLatch, 24, 274), "Latch", 1, 276, 22),
            namedKnob("knob1-big-left", prm::arpGateTime, 87, 246, "Gate"),
            named(withItems(selector(prm::arpPatternIndex, 58, 292, 62, 11), itemsOf(arpPattern)), "Pattern",
                  24, 292, 32, 11),
            namedOnArea(withDirect(withItems(selector(prm::arpRate, 58, 310, 62, 11), itemsOf(arpRateSig), 6),
                                   D::melody, -33, 0, 31, 12),
                        "Rate"),
            namedOnArea(
                withDirect(withItems(selector(prm::arpOctave, 58, 328, 62, 11), itemsOf(kOctaveItems)),
                           D::melody, -33, 0, 31, 12),
                "Octave"),
        });
    return rows;
}

tRows drumRows(Ondrix_Editor::tShownControls& shown, Ondrix_Editor::tPlayControls& play) {
    tRows rows;
    for (int k = 0; k < prm::numDrumSlots; ++k) {
        const int x = kPadColumnPitch * (k / kPadsPerColumn);
        const int y = -kPadRowPitch * (k % kPadsPerColumn);
        // Pad colours follow isBlackKey(k), so the pads repeat the keyboard's pattern every 12
        // slots.
        rows.push_back(make(K::playOnoff2, isBlackKey(k) ? "cell-drum-black" : "cell-drum-white",
                            evDrumPad + k, 26 + x, 392 + y, &play.drumPad[k]));
        // The lamp lies over the pad and takes no mouse input, so a click on it reaches the pad.
        tControlRow lamp = make(K::onoff4, "cell-drum-LED", -1, 29 + x, 394 + y, &play.drumLamp[k]);
        lamp.takesMouse = false;
        rows.push_back(std::move(lamp));
        // The slot's name right of the lamp; the pad under it takes the click.
        tControlRow name =
            withText(sized(K::label, "", -1, 38 + x, 392 + y, 37, 13, &play.padName[k]), kVerySmall, kLeft);
        name.takesMouse = false;
        rows.push_back(std::move(name));
    }
    // Maps a slot parameter to shown.drumSlot by field - prm::modeFirst, the index prepareEdit
    // uses for the drum envelope.
    const auto keep = [&shown](int field) { return &shown.drumSlot[field - prm::modeFirst]; };
    // Knobs with their direct input below them are named there.
    const auto knobBelow = [&](const char* image, int field, int x, int y, const char* name) {
        return namedOnArea(withDirect(knob(image, field, x, y, keep(field)), D::drum, -4, 27, 33, 9), name);
    };
    // Both key range fields pass this box, so the pair shows one caption.
    const tCaptionBox keys{.text = "Keys", .x = 468, .y = 41, .w = 70, .h = kCaptionHeight};
    const tCaptionBox wave{.text = "Wave", .x = 220, .y = 156, .w = 30, .h = 11};
    const tCaptionBox semi{.text = "Semi", .x = 218, .y = 174, .w = 31, .h = 12};
    const tCaptionBox envelope{.text = "Envelope", .x = 272, .y = 336, .w = 60, .h = kCaptionHeight};
    append(
        rows,
        {
            named(make(K::onoff2, "button-MIDIsel", prm::drumMIDISelect, 137, 150, &shown.drumMIDISelect),
                  "MIDI sel.", 187, 152, 31),
            withName(
                sized(K::label, "back-LCDinput", prm::drumKeyLow, 468, 52, 30, 11, &shown.drumKeyRange[0]),
                keys),
            withName(
                sized(K::label, "back-LCDinput", prm::drumKeyHigh, 508, 52, 30, 11, &shown.drumKeyRange[1]),
                keys),
            withName(withText(sized(K::label, "back-LCDinput", prm::drumWave, 260, 156, 88, 11,
                                    keep(prm::drumWave)),
                              kVerySmall, kKitAlign),
                     wave),
            withName(make(K::kick, "back-arrow-left", kDrumWaveLeft, 252, 157, nullptr), wave),
            withName(make(K::kick, "back-arrow-right", kDrumWaveLeft + 1, 348, 157, nullptr), wave),
            named(make(K::onoff2, "button-reverse", prm::drumReverse, 217, 192, keep(prm::drumReverse)),
                  "Reverse", 267, 194, 40),
            withName(withDirect(sized(K::label, "back-LCDinput", prm::drumSemitone, 260, 174, 24, 11,
                                      keep(prm::drumSemitone)),
                                D::drum, -42, 0, 31, 12),
                     semi),
            withName(make(K::kick, "back-arrow-left", kDrumSemitoneLeft, 252, 175, nullptr), semi),
            withName(make(K::kick, "back-arrow-right", kDrumSemitoneLeft + 1, 284, 175, nullptr), semi),
            // On the direct input's area short of the knob, which the area reaches into.
            named(withDirect(knob("knob1-big-center", prm::drumFinetone, 330, 176, keep(prm::drumFinetone)),
                             D::drum, -30, -2, 31, 12),
                  "Fine", 300, 174, 29, 12),
            withDefault(knobBelow("knob1-big-left", prm::drumCutoff, 227, 231, "Cutoff"), 1.0f),
            withDefault(knobBelow("knob1-big-left", prm::drumResonance, 274, 231, "Reso"), 0.0f),
            withDefault(knobBelow("knob1-big-left", prm::drumFilterVelAmount, 321, 231, "Vel"), 0.0f),
            withDefault(knobBelow("knob1-big-left", prm::drumVolume, 227, 295, "Level"), kUnityGain),
            knobBelow("knob1-big-left", prm::drumPan, 274, 295, "Pan"),
            withName(withDefault(sized(K::envComp, "env-1-a", prm::drumAttack, 222, 382, 44, 11,
                                       keep(prm::drumAttack)),
                                 0.0f),
                     envelope),
            withName(withDefault(sized(K::envComp, "env-4-r", prm::drumRelease, 266, 382, 85, 7,
                                       keep(prm::drumRelease)),
                                 0.0f),
                     envelope),
            named(make(K::onoff2, "button-hold", prm::drumHold, 221, 334, keep(prm::drumHold)), "Hold", 188,
                  336, 32),
            withDefault(knobBelow("knob1-big-left", prm::drumAmpVelAmount, 321, 295, "Vel"), 0.95f),
            // The pairs are named over the first and under the second.
            named(make(K::onoff2, "button-groupA", kMuteGroups, 150, 102, &shown.muteGroup[0]),
                  "Mute group A", 150, 91, 48),
            named(make(K::onoff2, "button-groupB", kMuteGroups + 1, 150, 120, &shown.muteGroup[1]),
                  "Mute group B", 150, 135, 48),
            named(make(K::onoff2, "button-toIFX1", kToIFX, 321, 102, &shown.toIFX[0]), "To insert 1", 321, 91,
                  48),
            named(make(K::onoff2, "button-toIFX2", kToIFX + 1, 321, 120, &shown.toIFX[1]), "To insert 2", 321,
                  135, 48),
            withDefault(namedOnArea(withDirect(knob("knob1-big-left", prm::drumSendChorus, 211, 104,
                                                    keep(prm::drumSendChorus)),
                                               D::drum, 26, -1, 32, 10),
                                    "Chorus"),
                        0.0f),
            namedOnArea(
                withDirect(knob("knob1-big-left", prm::drumSendReverb, 279, 104, keep(prm::drumSendReverb)),
                           D::drum, -32, 17, 32, 10),
                "Reverb"),
        });
    return rows;
}

// The version line: the program's version, the build day and the word size of the build.
std::string versionLine() {
#if defined(__aarch64__) || defined(_M_ARM64)
    // The wording is chosen by the target architecture at compile time. The bit count comes from
    // the pointer size: 8 * 8 = 64 on a 64-bit build.
    constexpr const char* format = "Version %s (%s) Apple %u-bit";
#else
    constexpr const char* format = "Version %s (%s) Intel %u-bit";
#endif
    // 96 characters; snprintf cuts off a longer version or build date.
    char text[96];
    std::snprintf(text, sizeof text, format, kavoVersionString(kOndrixVersion, 3, true), ONDRIX_BUILD_DATE,
                  static_cast<unsigned>(8 * sizeof(void*)));
    return text;
}

tRows setupRows(Ondrix_Editor::tPageControls& page) {
    tRows rows;
    // The velocity curve buttons lie 13 pixels apart from x 31 and share one caption.
    for (int k = 0; k < numVelocityCurves; ++k)
        rows.push_back(named(make(K::onoff2, numbered("setup-vc%d", k + 1), tagVelocityCurves + k,
                                  31 + 13 * k, 65, &page.velocityCurve[k]),
                             "Velocity curve", 31, 54, 91));
    // Each switch says what it turns on, on its left.
    const int switches[] = {tagDrumMasterTune, tagDrumMasterTranspose, tagKeepTempo, tagMixDown};
    const char* const switchNames[] = {"Drums follow tune", "Drums follow transpose", "Keep tempo on load",
                                       "Mix sub into main"};
    // Switch k sits at y 84 + 12k, with its caption on the same line from x 31; the RAM flag takes
    // the following line (k = 4).
    for (int k = 0; k < static_cast<int>(std::size(switches)); ++k)
        rows.push_back(named(make(K::onoff2, "button-minion", switches[k], 144, 84 + 12 * k, nullptr),
                             switchNames[k], 31, 84 + 12 * k, 110, 11));
    // The configuration's RAM flag keeps its place below them but shows no image (updateSetup) and
    // changes nothing a musician hears: it gets no caption, which would name an empty spot.
    rows.push_back(make(K::onoff2, "button-minion", tagRamsSwitch, 144, 84 + 12 * 4, nullptr));
    // The sub-voice selector keeps a pointer in page, unlike the switches around it.
    rows.push_back(
        named(withItems(sized(K::drop, "back-LCDinput", tagSubVoices, 129, 148, 40, 9, &page.subVoices),
                        itemsOf(kSubVoiceItems)),
              "Sub-voices", 31, 148, 94, 9));
    rows.push_back(named(make(K::onoff2, "button-minion", tagComputerKeyboard, 144, 194, nullptr),
                         "Computer keys", 31, 194, 110, 11));
    const char* const hoverNames[2] = {"Hover off", "Hover on"};
    const char* const mapNames[2] = {"Map off", "Map on"};
    // Each pair lies side by side 66 pixels apart, with its words 13 pixels right of each box.
    for (int k = 0; k < 2; ++k) {
        rows.push_back(
            named(make(K::onoff2, "button-minicheck", tagParamHover + k, 31 + 66 * k, 221, nullptr),
                  hoverNames[k], 44 + 66 * k, 221, 50, 11));
        rows.push_back(
            named(make(K::onoff2, "button-minicheck", tagShowAssignMap + k, 31 + 66 * k, 249, nullptr),
                  mapNames[k], 44 + 66 * k, 249, 50, 11));
    }
    const char* const receiveNames[numMIDIReceive] = {
        "Receive program", "Receive spare",     "Receive volume", "Receive pan", "Receive expression",
        "Receive sustain", "Receive sostenuto", "Receive NRPN",   "Receive RPN", "Omni"};
    // Receive switch k sits at y 296 + 12k, one line per numMIDIReceive entry.
    for (int k = 0; k < numMIDIReceive; ++k)
        rows.push_back(named(make(K::onoff2, "button-minion", tagMIDIReceive + k, 144, 296 + 12 * k, nullptr),
                             receiveNames[k], 31, 296 + 12 * k, 110, 11));
    // The skin, size and tuning-scale labels carry menu tags; their kept pointers let the page
    // change their text.
    append(rows, {
                     // The assignment buttons are named under them, the two on the right beside them.
                     named(make(K::kick, "button-factory", tagAssignFactory, 21, 419, nullptr),
                           "Factory assign", 21, 434, 52),
                     named(make(K::kick, "button-clear", tagAssignClear, 74, 419, nullptr), "Clear assign",
                           74, 434, 52),
                     named(make(K::kick, "button-report", tagAssignReport, 127, 419, nullptr),
                           "Report assign", 127, 434, 52),
                     named(make(K::kick, "button-ManualOpen", tagManual, 258, 400, nullptr), "Manual", 321,
                           403, 60),
                     named(make(K::kick, "button-defaults", tagLoadDefaultConfig, 258, 419, nullptr),
                           "Load defaults", 321, 422, 60),
                     named(sized(K::label, "back-LCDinput", tagSkinMenu, 203, 66, 97, 11, &page.skinLabel),
                           "Skin", 302, 66, 32, 11),
                     named(sized(K::label, "back-LCDinput", tagScaleMenu, 203, 85, 97, 11, &page.scaleLabel),
                           "Size", 302, 85, 32, 11),
                     named(sized(K::label, "back-LCDinput", tagTuningScaleMenu, 366, 54, 174, 11,
                                 &page.tuningScaleLabel),
                           "Tuning", 328, 54, 36, 11),
                 });
    const int centX[numTuningCents] = {337, 348, 367, 386, 397, 427, 435, 457, 472, 487, 509, 517};
    // Each note's cents field has its own x. Black notes (isBlackKey on k) sit higher at y 95 and
    // white ones at 113, and all of them share one caption.
    for (int k = 0; k < numTuningCents; ++k) {
        const bool black = isBlackKey(k);
        rows.push_back(
            named(withText(sized(K::edit, black ? "back-setup-tuning-b" : "back-setup-tuning-w",
                                 tagTuningCents + k, centX[k], black ? 95 : 113, 20, 11, &page.cents[k]),
                           kKitFont, kCentre),
                  "Cents per note", 337, 126, 90));
    }
    {
        // The sample banks were loaded when the first instance started.
        kavoSyncScope hold(syncConfig);
        // Clamped to the label slots, as the category list is.
        const int banks = std::clamp(sampleList.numBanks, 0, Ondrix_Editor::maxSampleBankLabels);
        for (int i = 0; i < banks; ++i) {
            const tSampleBank& bank = sampleList.banks[i];
            tControlRow label =
                withText(sized(K::label, "", -1, 203, 136 + kBankPitch * i, 97, 14, &page.sampleBank[i]),
                         kSmall, kKitAlign);
            label.caption = std::string(bank.name, strnlen(bank.name, sizeof bank.name));
            rows.push_back(std::move(label));
        }
    }
    tControlRow version = sized(K::label, "", tagVersionLine, 328, 377, 220, 13, &page.versionLine);
    // Set as a fixed caption, so applyText writes the version text into the label when it is made.
    version.caption = versionLine();
    rows.push_back(std::move(version));
    for (int i = 0; i < Ondrix_Editor::numInfoLines; ++i) {
        // A blank line after the fourth and the eighth.
        tControlRow line =
            sized(K::label, "", -1, 328, kInfoTop + kInfoPitch * (i + i / 4), 220, 14, &page.infoLine[i]);
        line.caption = kInfoLines[i];
        rows.push_back(std::move(line));
    }
    return rows;
}

// The kit font and any other value give null, which applyText takes as keeping the control's own
// font.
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

// Returns whether the cast succeeded, so that the caller can try the next text class.
template <class Text> bool setRightMargin(CControl* control, long pixels) {
    auto* text = dynamic_cast<Text*>(control);
    if (text) text->setMargin(0, 0, pixels, 0, true);
    return text != nullptr;
}

void applyText(CControl* control, const tControlRow& row) {
    // Only parameter displays take text styling; other controls return at once, and their captions
    // are skipped as well.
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
    // The kit alignment, and any other value, leaves the control's alignment as it was.
    default:
        break;
    }
    // Tries the control as a text label first and as an edit field only when that cast fails.
    if (row.text.marginRight > 0 && !setRightMargin<vgcTextLabel>(control, row.text.marginRight))
        setRightMargin<vgcTextEdit>(control, row.text.marginRight);
    // The fixed caption goes only to text labels; with an empty caption the text is left for the
    // page to fill later.
    if (!row.caption.empty())
        if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control)) label->setText(row.caption.c_str());
}

// The overlay's two lines of 20 x 9 beside the control.
template <class Control> bool giveAssignLabels(CControl* control) {
    auto* labelled = dynamic_cast<Control*>(control);
    if (labelled) labelled->setNumLabels(2, kAssignLabelWidth, kAssignLabelHeight);
    return labelled != nullptr;
}
void giveAssignLabels(CControl* control) {
    // The chain of || stops at the first class the control casts to, so a control is given its
    // labels at most once.
    giveAssignLabels<vgcOnOffButton>(control) || giveAssignLabels<vgcKickButton>(control) ||
        giveAssignLabels<vgcAnimKnob>(control) || giveAssignLabels<vgcSlider>(control) ||
        giveAssignLabels<vgcOptionMenu>(control) || giveAssignLabels<vgcTextLabel>(control) ||
        giveAssignLabels<vgcTextEdit>(control);
}

// A label's whole place: its lines one under the other.
VSTGUI::CRect wholePlace(const vgcTextLabel& label) {
    // A 9-pixel label with two lines covers 18 pixels from its top.
    VSTGUI::CRect place = label.getViewSize();
    place.bottom = place.top + place.getHeight() * static_cast<double>(label.getNumLines());
    return place;
}

const char* imageOf(const std::string& name) {
    // An empty name gives null, which mkLabel's caller in makeRows treats as a label with no
    // background.
    return name.empty() ? nullptr : name.c_str();
}

} // namespace

void Ondrix_Editor::makeRows(const std::vector<tControlRow>& rows) {
    // The captions made by this table, so that a group's rows share theirs.
    std::vector<std::pair<tCaptionBox, CControl*>> made;
    for (const tControlRow& row : rows) {
        CControl* control = nullptr;
        const char* image = imageOf(row.image);
        switch (row.kind) {
        case tControlKind::onoff2:
            control = mkOnoff2(row.x, row.y, image, row.tag);
            break;
        case tControlKind::onoff4:
            control = mkOnoff4(row.x, row.y, image, row.tag);
            break;
        case tControlKind::kick:
            control = mkKick(row.x, row.y, image, row.tag);
            break;
        case tControlKind::playKey:
            control = mkPlayKey(row.x, row.y, image, row.tag);
            break;
        case tControlKind::playOnoff2:
            control = mkPlayOnoff2(row.x, row.y, image, row.tag);
            break;
        case tControlKind::label:
            control = mkLabel(row.x, row.y, row.w, row.h, image, row.tag);
            // A label without background lets its panel show through.
            if (control && !image) control->setTransparency(true);
            break;
        case tControlKind::edit:
            control = mkEdit(row.x, row.y, row.w, row.h, image, row.tag, true);
            break;
        case tControlKind::drop:
            control = mkDrop(row.x, row.y, row.w, row.h, image, row.tag);
            break;
        case tControlKind::aKnob:
            control = mkAKnob(row.x, row.y, image, row.tag, row.frames);
            break;
        case tControlKind::hFader:
            control = mkHFader(row.x, row.y, image, imageOf(row.handle), row.tag, row.frames);
            break;
        case tControlKind::vFader:
            control = mkVFader(row.x, row.y, image, imageOf(row.handle), row.tag, row.frames);
            break;
        case tControlKind::hMeter:
            control = mkHMeter(row.x, row.y, image, row.tag);
            break;
        case tControlKind::envComp:
            control = mkEnvComp(row.x, row.y, row.w, row.h, image, row.tag);
            break;
        }
        // A control that could not be made gets no default, text, items, keep, direct input or
        // caption, and its keep slot is left unchanged.
        if (!control) continue;
        // Only rows given withDefault carry a value here.
        if (row.defaultValue) control->setDefaultValue(*row.defaultValue);
        applyText(control, row);
        if (!row.items.empty())
            if (auto* menu = dynamic_cast<VSTGUI::COptionMenu*>(control)) {
                for (const char* item : row.items)
                    menu->addEntry(item);
                if (row.itemsPerColumn > 0) menu->setNbItemsPerColumn(row.itemsPerColumn);
            }
        if (!row.takesMouse) control->setMouseEnabled(false);
        if (row.assignLabels) giveAssignLabels(control);
        // The row tables point keep into the editor's control structures, which is how pages reach
        // the made controls later.
        if (row.keep) *row.keep = control;
        const tDirectInput& d = row.direct;
        // placeDirectInput places the area from lastControlRect, so it must run while this row's
        // control is still the latest made.
        switch (d.kind) {
        case tDirectInput::none:
            break;
        case tDirectInput::main:
            regDImain(d.key, d.dx, d.dy, d.w, d.h);
            break;
        case tDirectInput::sfx:
            regDIsfx(d.key, d.dx, d.dy, d.w, d.h);
            break;
        case tDirectInput::mixer:
            regDImixer(d.key, d.local, d.dx, d.dy, d.w, d.h);
            break;
        case tDirectInput::global:
            regDIglobal(d.key, d.local, d.dx, d.dy, d.w, d.h);
            break;
        case tDirectInput::melody:
            regDImelody(d.key, d.dx, d.dy, d.w, d.h);
            break;
        case tDirectInput::drum:
            regDIdrum(d.key, d.dx, d.dy, d.w, d.h);
            break;
        }
        // After the direct input, which is placed from the control made last.
        if (!row.name.text.empty()) {
            // made lives only for this call, so captions are shared only among rows of one table.
            const auto same = std::find_if(made.begin(), made.end(),
                                           [&row](const auto& entry) { return entry.first == row.name; });
            CControl* caption = same != made.end() ? same->second : makeCaption(row.name);
            if (same == made.end() && caption) made.emplace_back(row.name, caption);
            // Each control is paired with its caption, also when the caption is shared with
            // earlier rows.
            if (caption) captions.push_back({control, caption});
        }
    }
}

CControl* Ondrix_Editor::makeCaption(const tCaptionBox& box) {
    // Tag -1: the caption belongs to no parameter and is never found by tag.
    CControl* caption = mkLabel(box.x, box.y, box.w, box.h, nullptr, -1);
    if (!caption) return nullptr;
    // The panel shows through; the words take no click, so the control under the pointer keeps
    // the read-out. The colours come with the panel's other text (applyColors).
    caption->setTransparency(true);
    caption->setMouseEnabled(false);
    if (auto* label = dynamic_cast<VSTGUI::CTextLabel*>(caption)) {
        label->setFont(kavo::kFontVerySmall);
        label->setHoriAlign(VSTGUI::kLeftText);
        // The text is fitted into the box given for it.
        label->setTextFit(true);
        label->setText(box.text.c_str());
    }
    return caption;
}

void Ondrix_Editor::prepareRows(int panel, const std::vector<tControlRow>& rows) {
    // The panel's controls are the half-open registry range from this length up to the length
    // after makeRows.
    panelControls[panel][0] = controls.len();
    makeRows(rows);
    panelControls[panel][1] = controls.len();
}

void Ondrix_Editor::prepareMain() {
    // The channel list comes first, so its range starts wherever the registry stood when
    // prepareMain began.
    prepareRows(panelChannels, channelListRows(ctl, browser));
    // The read-out and the send block lie outside the channel list: the mixer, melody and drum
    // pages hold them (attachSFX).
    sendBlockControls[0] = controls.len();
    // The overlay covers the send switches through the last send area, tags prm::sfxOn up to
    // prm::sfxParam + numSendAreas.
    makeRows(withAssignLabels(
        sendBlockRows(ctl), [](int tag) { return tag >= prm::sfxOn && tag < prm::sfxParam + numSendAreas; }));
    sendBlockControls[1] = controls.len();
    prepareRows(panelKeyboard, withAssignLabels(keyboardRows(ctl, life, browser), [](int tag) {
                    return isOneOf(tag, {prm::priorityMode, prm::masterVolume, evBeatLamp, kAuditionLeft,
                                         kAuditionRight});
                }));
    // Must follow the keyboard rows, which fill life.key through their keep pointers; playCtl.key
    // and clipLamps receive the same pointers.
    std::copy(std::begin(life.key), std::end(life.key), playCtl.key);
    std::copy(std::begin(ctl.clipLamp), std::end(ctl.clipLamp), clipLamps);
}

void Ondrix_Editor::separateAssignLabels() {
    // Works panel by panel over its registry range; labels already placed in the same panel block
    // the later ones.
    for (const int(&range)[2] : panelControls) {
        // The labels of one panel share its space.
        std::vector<VSTGUI::CRect> taken;
        // Also bounded by the registry's length, so a recorded range that reaches past it is cut
        // short.
        for (int i = range[0]; i < range[1] && i < controls.len(); ++i) {
            CControl* control = controls.getItem(i)->getControl();
            vgcTextLabel* label = vgcAttachedLabel(control);
            if (!label) continue;
            const VSTGUI::CRect place = wholePlace(*label);
            const auto free = [&](const VSTGUI::CRect& at) {
                return std::none_of(taken.begin(), taken.end(),
                                    [&](const VSTGUI::CRect& other) { return other.rectOverlap(at); });
            };
            // Where it sits, else moved left wholly over its control's corner, else above that.
            const VSTGUI::CRect& own = control->getViewSize();
            // The shift that brings the label's right edge to the control's right edge, or its
            // left edge to the control's left edge when the label is wider. A control spanning 100
            // to 130 and a 20-wide label at 132 give max(100, 110) - 132 = -22.
            const double inside = std::max(own.left, own.right - place.getWidth()) - place.left;
            VSTGUI::CRect chosen = place;
            // When all three places are taken, the last one, moved up, is kept anyway.
            for (const VSTGUI::CPoint by : {VSTGUI::CPoint(0, 0), VSTGUI::CPoint(inside, 0),
                                            VSTGUI::CPoint(inside, -place.getHeight())}) {
                chosen = VSTGUI::CRect(place).offset(by.x, by.y);
                if (free(chosen)) break;
            }
            // Moves the label's own view by the same offset; wholePlace may be taller than that
            // view.
            if (!(chosen == place)) {
                VSTGUI::CRect size = label->getViewSize();
                label->setViewSize(size.offset(chosen.left - place.left, chosen.top - place.top));
            }
            // The chosen place is recorded even when it still overlaps, so later labels keep clear
            // of it.
            taken.push_back(chosen);
        }
    }
}

void Ondrix_Editor::prepareMixer() {
    // Of the sixteen strips only channel 1's.
    prepareRows(panelMixer, withAssignLabels(mixerRows(ctl), [](int tag) {
                    return isOneOf(tag, {prm::chanVolume, prm::chanPan, prm::chanTranspose,
                                         prm::chanSendChorus, prm::chanSendReverb, prm::masterTranspose,
                                         prm::masterTune, prm::masterIFXOn});
                }));
    // The last counter is the peak one; the cast yields null if that control is not a
    // vgcTextLabel.
    peakVoicesLabel = dynamic_cast<vgcTextLabel*>(ctl.voiceCounter[numVoiceCounters - 1]);
    // The tuning field shows its text in the palette's second colour.
    if (auto* field = dynamic_cast<VSTGUI::CTextLabel*>(ctl.tuningField)) field->setFontColor(palette[1]);
}

void Ondrix_Editor::preparePreset() {
    prepareRows(panelBrowser, browserRows(life, browser));
    prepareRows(panelCategories, categoryRows(life));
    // The browser's category pointers are copies of those made through life.
    std::copy(std::begin(life.ctgNumber), std::end(life.ctgNumber), browser.ctgNumber);
    std::copy(std::begin(life.ctgName), std::end(life.ctgName), browser.ctgName);
    // The rows show which category and patch are selected, and which row is which, by their back
    // colour (colourRow): unlike the other labels without an image they must not let the page
    // show through, or the selected name, written in the row colour, would vanish.
    const auto opaque = [](VSTGUI::CControl* label) {
        // Skips slots left null, such as category rows beyond the loaded count.
        if (label) label->setTransparency(false);
    };
    std::for_each(std::begin(browser.ctgNumber), std::end(browser.ctgNumber), opaque);
    std::for_each(std::begin(browser.ctgName), std::end(browser.ctgName), opaque);
    std::for_each(std::begin(browser.pthNumber), std::end(browser.pthNumber), opaque);
    std::for_each(std::begin(browser.pthName), std::end(browser.pthName), opaque);
}

void Ondrix_Editor::prepareSeq() {
    prepareRows(panelSeq, withAssignLabels(seqRows(ctl, life, pageCtl, seqGrid), [](int tag) {
                    if (isOneOf(tag, {prm::seqOn, prm::seqSwing, prm::seqLatch, prm::seqRootPitch,
                                      prm::seqVelAmount}))
                        return true;
                    // Each lane's on switch also carries the overlay.
                    for (int lane = 0; lane < prm::numLanes; ++lane)
                        if (tag == prm::laneOn(lane)) return true;
                    return false;
                }));
    // A free step keeps its code's character in the cell, but draws as a dot: the character
    // itself reads as a stray accent, not as a step that plays nothing.
    for (auto& lane : seqGrid.note)
        for (CControl* cell : lane)
            if (auto* label = dynamic_cast<vgcTextLabel*>(cell))
                label->setDotFor(stepTieName[seqCodeOff - firstTieCode]);
}

int Ondrix_Editor::prepareEditCommon(int mode) {
    // Returned so that the caller can record the panel's start before the mode's own rows are
    // added after the common block.
    const int before = controls.len();
    makeRows(withAssignLabels(editCommonRows(ctl.edit[mode], mode), [](int tag) {
        return isOneOf(tag, {prm::chanVolume, prm::chanPan, prm::chanTranspose, prm::chanSendChorus,
                             prm::chanSendReverb}) ||
               (tag >= prm::ifxOn && tag < prm::seqFirst);
    }));
    // The insert knobs' name lines, which show the chosen effect's names, are their captions.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < prm::ifxParams; ++j)
            if (ctl.edit[mode].ifxKnob[i][j] && ctl.edit[mode].ifxKnobName[i][j])
                captions.push_back({ctl.edit[mode].ifxKnob[i][j], ctl.edit[mode].ifxKnobName[i][j]});
    return before;
}

namespace {

// An envelope display over its points, drawing the curve of the release.
vgcEnvAR* makeEnvelope(int x0, int y0, int x1, int y1, VSTGUI::CBitmap* back, CControl* attack,
                       CControl* release) {
    // The casts give null for controls that are not multi-fader components; the release display
    // also passes null for the attack.
    auto* display =
        new vgcEnvAR(VSTGUI::CRect(x0, y0, x1, y1), back, dynamic_cast<vgcMultiFaderComponent*>(attack),
                     dynamic_cast<vgcMultiFaderComponent*>(release));
    // curveEnvelope is handed to the display with kEnvelopeCurvePoints as its point count.
    display->setCurve(curveEnvelope, kEnvelopeCurvePoints);
    return display;
}

} // namespace

void Ondrix_Editor::prepareEdit() {
    // The melody panel's range covers the common block and the melody rows; the envelope displays
    // are kept in panelViews, outside the registry.
    panelControls[panelMelody][0] = prepareEditCommon(chanModeMelody);
    // Every melody value but the key and velocity ranges, the bend range and the waves.
    makeRows(withAssignLabels(melodyRows(ctl), [](int tag) {
        // Only tags above velHigh within the melody range qualify, which leaves out the key and
        // velocity ranges; the bend range and both waves are excluded by name.
        return tag >= prm::modeFirst && tag <= prm::melodyLast && tag > prm::velHigh &&
               tag != prm::bendRange && tag != prm::oscWave && tag != prm::oscWave + 1;
    }));
    panelControls[panelMelody][1] = controls.len();
    // Each melody envelope draws in two displays: the attack and decay points over the sustain
    // level, then the release point alone, whose curve ends at the bottom and draws no tail.
    for (int env = 0; env < numEnvelopes; ++env) {
        // An index into ctl.melody, which is kept by local - prm::modeFirst.
        const int first = (env == envFilter ? prm::filterEnvAttack : prm::ampEnvAttack) - prm::modeFirst;
        const int dy = env == envFilter ? 0 : 94;
        // Spans x 156 to 254, over the attack and decay handles up to the sustain fader at 254,
        // with the melody envelope background.
        vgcEnvAR* attackDecay = makeEnvelope(156, 245 + dy, 254, 304 + dy, findImage("env-back-melody"),
                                             ctl.melody[first], ctl.melody[first + 1]);
        // No background, and only the release handle.
        vgcEnvAR* release =
            makeEnvelope(265, 245 + dy, 307, 304 + dy, nullptr, nullptr, ctl.melody[first + 3]);
        // The release display's level is set to 0 and, with setTail(false), no tail is drawn after
        // it.
        release->setComponentY(vgcEnvAR::kRelease, 0.0f);
        release->setTail(false);
        ctl.melodyEnv[env][0] = attackDecay;
        ctl.melodyEnv[env][1] = release;
        panelViews[panelMelody].push_back(attackDecay);
        panelViews[panelMelody].push_back(release);
    }

    // The drum panel starts with its own common block, made the same way as the melody's.
    panelControls[panelDrum][0] = prepareEditCommon(chanModeDrum);
    // MIDI select and every slot value but the wave, the mute group and the insert choice.
    makeRows(withAssignLabels(drumRows(ctl, playCtl), [](int tag) {
        // drumWave itself is excluded by the strict >, and the mute group and the insert choice
        // are excluded by name.
        return tag == prm::drumMIDISelect || (tag > prm::drumWave && tag <= prm::drumSendReverb &&
                                              tag != prm::drumMuteGroup && tag != prm::drumToIFX);
    }));
    panelControls[panelDrum][1] = controls.len();
    // The drum slot's attack and release handles, found through the same modeFirst-based index.
    ctl.drumEnv = makeEnvelope(222, 349, 352, 394, findImage("env-back-drum"),
                               ctl.drumSlot[prm::drumAttack - prm::modeFirst],
                               ctl.drumSlot[prm::drumRelease - prm::modeFirst]);
    panelViews[panelDrum].push_back(ctl.drumEnv);
}

void Ondrix_Editor::prepareSetup() {
    // The setup page's rows carry no assignment overlay.
    prepareRows(panelSetup, setupRows(pageCtl));
}

// ---- Direct-input areas ------------------------------------------------------------------------------

void Ondrix_Editor::placeDirectInput(CControl*& slot, int tag, int dx, int dy, int w, int h) {
    // The old area's registry record and panel, which the new area takes over, so that it goes
    // with that panel's controls.
    int record = -1;
    // Filled only when an area was already placed for this slot.
    VSTGUI::CViewContainer* parent = nullptr;
    if (slot) {
        // A linear search for the old area's record, which stops at the first match.
        for (int i = 0; i < controls.len() && record < 0; ++i)
            if (controls.getItem(i)->getControl() == slot) record = i;
        parent = slot->getParentView();
        // Detached before the record is emptied and the area released.
        if (parent) parent->removeView(slot, true);
        if (record >= 0) *controls.getItem(record) = kavoVGControl();
        // forget releases the editor's reference to the old area.
        slot->forget();
        slot = nullptr;
    }
    // The new area is placed from lastControlRect, the control made just before it.
    const VSTGUI::CRect at = lastControlRect;
    slot = mkArea(static_cast<int>(at.left) + dx, static_cast<int>(at.top) + dy, w, h, tag,
                  VSTGUI::kTransparentCColor);
    // mkArea appends a record. Its contents move to the old record's index, so the area stays
    // inside that panel's range, and the appended record is left empty.
    if (record >= 0 && slot) {
        // The registry only grows: the record appended stays, empty.
        kavoVGControl* appended = controls.getItem(controls.len() - 1);
        *controls.getItem(record) = *appended;
        *appended = kavoVGControl();
    }
    // Only a replaced area is added straight to a container; a new one is attached with its
    // panel's controls.
    if (parent && slot) parent->addView(slot);
    // Nothing may find the old area by its tag.
    if (record >= 0) onCreated();
}

void Ondrix_Editor::regDImain(int tag, int dx, int dy, int w, int h) {
    // A tag outside the global range is ignored and gets no area.
    if (tag < 0 || tag >= prm::numGlobal) return;
    placeDirectInput(directInput.main[tag], tag, dx, dy, w, h);
}

void Ondrix_Editor::regDIsfx(int tag, int dx, int dy, int w, int h) {
    // Only send parameters that have an area slot pass.
    if (tag < prm::sfxParam || tag >= prm::sfxParam + numSendAreas) return;
    placeDirectInput(life.sendArea[tag - prm::sfxParam], tag, dx, dy, w, h);
}

void Ondrix_Editor::regDImixer(int chan, int local, int dx, int dy, int w, int h) {
    // The area carries the channel's own tag through prm::chanIndex; locals outside the common
    // block are ignored.
    if (chan < 0 || chan >= prm::numChans || local < prm::commonFirst || local >= prm::seqFirst) return;
    placeDirectInput(directInput.mixer[chan][local - prm::commonFirst], prm::chanIndex(chan, local), dx, dy,
                     w, h);
}

void Ondrix_Editor::regDIglobal(int mode, int local, int dx, int dy, int w, int h) {
    // The area carries the bare local tag, the same tags that the edit page's strip rows use.
    if (mode < 0 || mode >= numEditModes || local < prm::commonFirst || local >= prm::seqFirst) return;
    placeDirectInput(directInput.global[mode][local - prm::commonFirst], local, dx, dy, w, h);
}

void Ondrix_Editor::regDImelody(int tag, int dx, int dy, int w, int h) {
    // The upper bound is inclusive: prm::melodyLast still gets an area.
    if (tag < prm::modeFirst || tag > prm::melodyLast) return;
    placeDirectInput(directInput.melody[tag - prm::modeFirst], tag, dx, dy, w, h);
}

void Ondrix_Editor::regDIdrum(int tag, int dx, int dy, int w, int h) {
    // Only locals within one drum slot's size from prm::modeFirst pass.
    if (tag < prm::modeFirst || tag >= prm::modeFirst + prm::drumSlotSize) return;
    placeDirectInput(directInput.drum[tag - prm::modeFirst], tag, dx, dy, w, h);
}
