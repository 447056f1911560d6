#include "tools/skingen/skinImages.h"

#include "tools/skingen/painters.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace {

// Every size below is the size of one frame; the image is that times the frame count along its
// layout. The sizes follow the places the editor gives the controls: a control never reaches into
// its neighbour's place, and a field background is as large as the largest field that uses it.
struct tBuilder {
    std::vector<tSkinImage> images;

    void add(std::string name, int frameWidth, int frameHeight, int frames, tFrameLayout layout,
             tPainter painter) {
        const bool across = layout == tFrameLayout::sideBySide;
        images.push_back({std::move(name), across ? frameWidth * frames : frameWidth,
                          across ? frameHeight : frameHeight * frames, frames, layout, std::move(painter)});
    }
    void single(std::string name, int w, int h, tPainter painter) {
        add(std::move(name), w, h, 1, tFrameLayout::stacked, std::move(painter));
    }
    void stacked(std::string name, int w, int h, int frames, tPainter painter) {
        add(std::move(name), w, h, frames, tFrameLayout::stacked, std::move(painter));
    }
    void button(std::string name, int w, int h, std::string caption = {}) {
        stacked(std::move(name), w, h, 2, {paintButton, std::move(caption), 0});
    }
};

std::vector<tSkinImage> buildTable() {
    tBuilder b;

    // Panel backgrounds: the keyboard strip below, the channel list on the left, the pages right of
    // it.
    b.single("01-back-keyboard", 745, 149, {paintPanel, "KEYBOARD", 0});
    b.single("02-back-channel", 157, 446, {paintPanel, "CHANNELS", 0});
    const char* const pages[][2] = {{"03-back-mixer", "MIXER"},   {"04-back-browser", "BROWSER"},
                                    {"05-back-seq", "SEQUENCER"}, {"06-back-melody", "MELODY"},
                                    {"07-back-drum", "DRUM"},     {"08-back-setup", "SETUP"}};
    for (const auto& page : pages)
        b.single(page[0], 588, 446, {paintPanel, page[1], 0});

    // Field backgrounds. "back-LCDinput" serves every value field of the pages, the widest being
    // the setup page's tuning-scale field.
    b.single("back-LCDinput", 174, 11, {paintField, {}, kFieldLCD});
    b.single("back-indicator", 154, 11, {paintField, {}, kFieldIndicator});
    b.single("back-seq01", 27, 11, {paintField, {}, kFieldSeqEven});
    b.single("back-seq02", 27, 11, {paintField, {}, kFieldSeqOdd});
    b.single("back-seq03", 27, 11, {paintField, {}, kFieldSeqSelected});
    b.single("back-seq04", 27, 11, {paintField, {}, kFieldSeqPlaying});
    b.single("back-setup-tuning-b", 20, 11, {paintField, {}, kFieldTuningBlack});
    b.single("back-setup-tuning-w", 20, 11, {paintField, {}, kFieldTuningWhite});
    b.single("channel-name", 83, 13, {paintField, {}, kFieldName});
    b.single("channel-name-selected", 83, 13, {paintField, {}, kFieldNameSelected});
    b.single("channel-name-selected-combi", 83, 13, {paintField, {}, kFieldNameCombi});
    b.single("keyboard-LCDback1", 89, 11, {paintField, {}, kFieldGlossy});
    b.single("keyboard-LCDback2", 89, 12, {paintField, {}, kFieldGlossy});

    // Channel list: the number buttons fill the 26-pixel row pitch up to the lamp column; the link
    // buttons sit between two rows, the MIDI lamps below them.
    for (int ch = 1; ch <= 16; ++ch) {
        char name[32];
        std::snprintf(name, sizeof name, "button-channelNumber%02d", ch);
        b.button(name, 15, 24, std::to_string(ch));
    }
    b.stacked("channel-indicator", 9, 5, 2, {paintLamp, {}, kLampGreen});
    b.button("channel-link", 11, 10);
    // The row strips, worn by the sequencer button and seen around the name field.
    const char* const states[] = {"selected", "normal", "off", "normal-combi", "off-combi"};
    const char* const kinds[] = {"melody", "drum"};
    for (int kind = 0; kind < 2; ++kind)
        for (int state = 0; state < 5; ++state)
            b.stacked(std::string("channel-") + kinds[kind] + "-" + states[state], 96, 16, 2,
                      {paintChannelRow, {}, kind * 8 + state});
    b.stacked("channel-meter", 96, 4, 2, {paintMeter, {}, kMeterChannel});

    // Keyboard strip.
    b.stacked("keyboard-button", 26, 22, 4, {paintSwitch, {}, 0});
    b.stacked("keyboard-levelmeter-red", 86, 2, 2, {paintMeter, {}, kMeterMain});
    b.stacked("keyboard-levelmeter-green", 86, 2, 2, {paintMeter, {}, kMeterSub});
    b.stacked("keyboard-levelmeter-peak", 10, 4, 2, {paintLamp, {}, kLampRed});
    b.single("keyboard-faderback", 96, 12, {paintTrack, {}, kTrackMaster});
    b.single("keyboard-fader", 8, 12, {paintHandle, {}, kHandleFader});
    b.button("keyboard-auditionL", 18, 22, "<");
    b.button("keyboard-auditionR", 18, 22, ">");
    b.button("keyboard-button-save", 26, 22, "SAVE");
    b.add("keyboard-wheel", 14, 50, 2, tFrameLayout::sideBySide, {paintTrack, {}, kTrackWheel});
    b.single("keyboard-wheel-handle", 14, 6, {paintHandle, {}, kHandleWheel});
    // White keys on an 11-pixel pitch, each shaped around the black keys next to it.
    const char* const whiteKeys[] = {"keys-1-leftA", "keys-2-CnF", "keys-3-D",     "keys-4-EnB",
                                     "keys-5-G",     "keys-6-A",   "keys-7-rightC"};
    for (int shape = 0; shape < 7; ++shape)
        b.stacked(whiteKeys[shape], 11, 64, 2, {paintWhiteKey, {}, shape});
    b.stacked("keys-8-black", 7, 40, 2, {paintBlackKey, {}, 0});

    // Mixer rows and the channel strip of the edit pages.
    b.stacked("channel-level", 88, 8, 2, {paintTrack, {}, kTrackHorizontal});
    b.stacked("channel-pan", 54, 8, 2, {paintTrack, {}, kTrackHorizontal});
    b.single("channel-level-handle", 6, 8, {paintHandle, {}, kHandleFader});
    // Knob strips of 228 frames; the big knob is 25 pixels, the mixer's send knobs 20.
    b.stacked("knob1-big-left", 25, 25, 228, {paintKnob, {}, 0});
    b.stacked("knob1-big-center", 25, 25, 228, {paintKnob, {}, 1});
    b.stacked("knob2-small-left", 20, 20, 228, {paintKnob, {}, 0});

    // The send-effect block and the mixer's global section.
    b.button("button-send-chorus", 42, 13, "CHORUS");
    b.button("button-send-reverb", 42, 13, "REVERB");
    b.stacked("send-level", 80, 8, 2, {paintTrack, {}, kTrackHorizontal});
    b.single("send-level-handle", 6, 8, {paintHandle, {}, kHandleFader});
    b.button("button-sync", 44, 14, "SYNC");
    b.button("button-IFXs", 44, 14, "IFX");
    b.button("button-GMreset", 44, 14, "GM RESET");

    // Patch browser and the small buttons that several pages share.
    b.button("button-miniadd", 11, 11, "+");
    b.button("button-minion", 11, 11);
    b.button("button-minicheck", 11, 11);
    b.button("button-miniload", 30, 11, "LOAD");
    b.button("button-minisave", 30, 11, "SAVE");

    // Sequencer page.
    b.button("button-seq", 46, 16, "SEQ ON");
    b.button("button-load", 46, 16, "LOAD");
    b.button("button-save", 46, 16, "SAVE");
    b.button("button-triplet", 40, 11, "TRIPLET");
    b.button("button-0116", 42, 11, "1-16");
    b.button("button-1732", 42, 11, "17-32");
    b.button("button-3348", 42, 11, "33-48");
    b.button("button-4964", 42, 11, "49-64");
    b.button("button-latch", 44, 14, "LATCH");
    b.button("button-laneON", 30, 16, "ON");
    b.add("cell-seq1", 27, 36, 2, tFrameLayout::sideBySide, {paintTrack, {}, kTrackStepEven});
    b.add("cell-seq2", 27, 36, 2, tFrameLayout::sideBySide, {paintTrack, {}, kTrackStepOdd});
    b.single("cell-seq-handle", 27, 3, {paintHandle, {}, kHandleStep});

    // Melody page.
    b.button("button-keysync", 48, 14, "KEY SYNC");
    b.button("button-BPMsync", 48, 14, "BPM SYNC");
    b.button("button-arpON", 48, 14, "ARP");
    b.button("button-auto", 30, 14, "AUTO");
    b.button("button-IFX1", 40, 12, "IFX 1");
    b.button("button-IFX2", 40, 12, "IFX 2");
    b.stacked("back-arrow-left", 8, 9, 2, {paintArrow, {}, 0});
    b.stacked("back-arrow-right", 8, 9, 2, {paintArrow, {}, 1});
    b.stacked("back-LFOshow-1", 96, 4, 2, {paintMeter, {}, kMeterLFO});
    b.stacked("back-LFOshow-2", 96, 4, 2, {paintMeter, {}, kMeterLFO});
    // Envelopes: the melody page's displays are 98 pixels (attack and decay) and 42 (release)
    // wide and 59 high, the drum page's one display 130 by 45; the sustain fader stands between.
    b.single("env-back-melody", 98, 59, {paintEnvelopeGrid, {}, 0});
    b.single("env-back-drum", 130, 45, {paintEnvelopeGrid, {}, 0});
    b.add("env-back-s", 11, 59, 2, tFrameLayout::sideBySide, {paintTrack, {}, kTrackVertical});
    b.single("env-1-a", 7, 7, {paintHandle, "a", kHandleEnvelope});
    b.single("env-2-d", 7, 7, {paintHandle, "d", kHandleEnvelope});
    b.single("env-3-s", 9, 7, {paintHandle, "s", kHandleEnvelope});
    b.single("env-4-r", 7, 7, {paintHandle, "r", kHandleEnvelope});

    // Drum page: pads on a 14-pixel pitch with their lamp inside.
    b.stacked("cell-drum-white", 50, 13, 2, {paintPad, {}, 0});
    b.stacked("cell-drum-black", 50, 13, 2, {paintPad, {}, 1});
    b.stacked("cell-drum-LED", 7, 9, 4, {paintSwitch, {}, 1});
    b.button("button-MIDIsel", 48, 14, "MIDI");
    b.button("button-reverse", 48, 14, "REVERSE");
    b.button("button-hold", 48, 14, "HOLD");
    b.button("button-groupA", 48, 14, "GROUP A");
    b.button("button-groupB", 48, 14, "GROUP B");
    b.button("button-toIFX1", 48, 14, "TO IFX 1");
    b.button("button-toIFX2", 48, 14, "TO IFX 2");

    // Setup page: the seven velocity curves on a 13-pixel pitch, then the action buttons.
    for (int k = 0; k < 7; ++k)
        b.stacked("setup-vc" + std::to_string(k + 1), 12, 12, 2, {paintCurveButton, {}, k});
    b.button("button-factory", 48, 14, "FACTORY");
    b.button("button-clear", 48, 14, "CLEAR");
    b.button("button-report", 48, 14, "REPORT");
    b.button("button-ManualOpen", 60, 16, "MANUAL");
    b.button("button-defaults", 60, 16, "DEFAULTS");
    return b.images;
}

// The name as natural order sees it: every digit run without its leading zeros.
std::string numericKey(const std::string& name) {
    std::string key;
    for (size_t i = 0; i < name.size();) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            key += name[i++];
            continue;
        }
        size_t end = i;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
            ++end;
        size_t first = i;
        while (first + 1 < end && name[first] == '0')
            ++first;
        key.append(name, first, end - first);
        i = end;
    }
    return key;
}

} // namespace

const std::vector<tSkinImage>& skinImages() {
    static const std::vector<tSkinImage> table = buildTable();
    return table;
}

std::string skinImageFile(const std::string& name, int scale) {
    return scale > 1 ? name + "@" + std::to_string(scale) + "x.png" : name + ".png";
}

std::vector<std::string> ambiguousSkinNames(const std::vector<tSkinImage>& images) {
    std::vector<std::string> refused;
    std::map<std::string, std::string> byKey;
    for (const tSkinImage& image : images) {
        const std::string& name = image.name;
        bool numberLike = false;
        for (size_t i = 0; i + 1 < name.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(name[i])) &&
                (name[i + 1] == 'e' || name[i + 1] == '.'))
                numberLike = true;
        const auto [slot, fresh] = byKey.emplace(numericKey(name), name);
        if (numberLike || !fresh) refused.push_back(name);
    }
    return refused;
}

const std::vector<tSkinColor>& skinColors() {
    // Text on the dark fields is light; the patch colours are dark tones of their hues, for the
    // browser draws them on light rows (and light text on them when a row is selected). Every text
    // pair reaches 4.5 : 1, the greyed text on its own field 3 : 1.
    static const std::vector<tSkinColor> colors = {
        {"font-default", 0xE0E8F0FF},   {"font-second", 0xFFC850FF},   {"font-glossy", 0x9CE0FFFF},
        {"font-highlight", 0xFFFFFFFF}, {"font-disabled", 0x808C9AFF}, {"back-default", 0x142029FF},
        {"back-second", 0x1E2A34FF},    {"back-glossy", 0x1D3442FF},   {"back-highlight", 0x2F4A66FF},
        {"back-disabled", 0x1E2630FF},  {"gray", 0x3E4652FF},          {"black", 0x0A1647FF},
        {"blue", 0x0033EEFF},           {"green", 0x045804FF},         {"red", 0xB80D00FF},
        {"orange", 0x9A4200FF},         {"purple", 0x6111CBFF},        {"cyan", 0x08608EFF},
        {"olive", 0x5C5C00FF},
    };
    return colors;
}
