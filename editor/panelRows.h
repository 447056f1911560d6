// The form of the pages' construction: each panel is one table of rows, one row per control, in
// the order the controls are made (a later control lies on top of an earlier one and takes the
// mouse first). The editor's makeRows turns a table into controls through the skinned editor's
// factories and keeps each control where its row says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {
class CControl;
}

// The factory that makes a row's control.
enum class tControlKind : uint8_t {
    onoff2,     // two-state button
    onoff4,     // four-frame switch
    kick,       // momentary button
    playKey,    // keyboard key
    playOnoff2, // drum pad
    label,      // text label (w x h)
    edit,       // text field (w x h), commits on Return only
    drop,       // selector list (w x h)
    aKnob,      // film-strip knob
    hFader,     // horizontal fader (back and handle images)
    vFader,     // vertical fader (back and handle images)
    hMeter,     // level meter
    envComp,    // envelope handle (w x h)
};

// The direct-input area that a row makes beside its control (the read-out takes a click on it
// for direct entry): which slot keeps it, by the kind of area and up to two keys, and where it
// lies from the control's corner.
struct tDirectInput {
    enum tKind : uint8_t { none, main, sfx, mixer, global, melody, drum };
    tKind kind = none;
    // mixer: channel and local; global: mode and local; the others: the tag.
    int key = 0;
    int local = 0;
    int dx = 0;
    int dy = 0;
    int w = 0;
    int h = 0;
};

// How a text control draws its text; the kit's own setting where a field says so.
struct tTextStyle {
    enum tFont : uint8_t { fontKit, fontSmall, fontVerySmall };
    enum tAlign : uint8_t { alignKit, alignLeft, alignCentre, alignRight };
    tFont font = fontKit;
    tAlign align = alignKit;
    // Pixels kept free of text on the right.
    uint8_t marginRight = 0;
};

// The caption that the editor writes beside a control, so that every skin names it: its words and
// its box in the panel's coordinates. Rows that give the same words and box share one caption (a
// column heading over a group).
struct tCaptionBox {
    std::string text{};
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const tCaptionBox&) const = default;
};

struct tControlRow {
    tControlKind kind;
    // The skin image; a fader's back image. Empty for a label without background.
    std::string image{};
    int tag = -1;
    // Unscaled, in the panel's own coordinates.
    int x = 0;
    int y = 0;
    // Text controls, selector lists and envelope handles take this size; the others their image's.
    int w = 0;
    int h = 0;
    // A fader's handle image.
    std::string handle{};
    // Knobs and faders: frames in the image.
    int frames = 1;
    // The value the kit restores on the reset gesture; none keeps the kit's.
    std::optional<float> defaultValue{};
    tTextStyle text{};
    // A text control's text from the start.
    std::string caption{};
    bool takesMouse = true;
    // A selector list's entries, and how many one column of its menu holds (0: one column).
    std::vector<const char*> items{};
    int itemsPerColumn = 0;
    tDirectInput direct{};
    // Two lines beside the control that show its controller and host-slot assignments.
    bool assignLabels = false;
    // The control's caption; empty words for none.
    tCaptionBox name{};
    // Where the editor keeps the control; null for none.
    VSTGUI::CControl** keep = nullptr;
};
