/*
 * Draws each frame of the default skin's images with cairo, one painter per kind of control, each
 * working at the frame's origin from the frame's size and index and the painter's text and
 * variant. The painters build their shapes from the file-local helpers, and every colour passes
 * through toned, so a tone set with setPainterTone recolours all painters at once. Several
 * painters treat any frame index above zero as lit, while the switch and the knob read the index
 * as a state or a position. The tone is shared state read on each colour, so it must be set before
 * painting starts.
 */
#include "tools/skingen/painters.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace {

// The skin's own colours, as 0xRRGGBB.
constexpr uint32_t kPanel = 0x2B3340;
constexpr uint32_t kPanelEdgeLight = 0x4A5668;
constexpr uint32_t kPanelEdgeDark = 0x161B22;
constexpr uint32_t kTitle = 0x8FA4BA;
constexpr uint32_t kBodyTop = 0x4A5666;
constexpr uint32_t kBodyBottom = 0x343D49;
constexpr uint32_t kBodyEdge = 0x161C23;
constexpr uint32_t kCaptionOff = 0xB4C0CC;
constexpr uint32_t kLitTop = 0xF2B540;
constexpr uint32_t kLitBottom = 0xC98A1E;
constexpr uint32_t kCaptionOn = 0x1E1406;
constexpr uint32_t kGroove = 0x12181E;
constexpr uint32_t kAccent = 0xE8A030;
constexpr uint32_t kHandle = 0xD2DAE2;
constexpr uint32_t kSegmentOff = 0x26303A;

// The look being drawn: every colour below is the default drawing's and passes through it.
uint32_t (*painterTone)(uint32_t) = nullptr;

// With no tone set, the colour comes back unchanged, e.g. 0x2B3340 stays 0x2B3340.
uint32_t toned(uint32_t rgb) {
    return painterTone ? painterTone(rgb) : rgb;
}

// Tones first, then splits 0xRRGGBB into three channels from 0 to 1: 0x2B3340 gives red 43/255 ≈
// 0.169, green 51/255 = 0.2 and blue 64/255 ≈ 0.251.
void setColor(cairo_t* cr, uint32_t rgb, double alpha = 1.0) {
    rgb = toned(rgb);
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// cairo_fill fills and clears every pending path, so any shape still open when this is called gets
// this colour too.
void fillRect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
    setColor(cr, rgb);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// The radius is clamped to half the width and height so the corner arcs never overlap: with w 10,
// h 4 and r 3, r becomes 2 and the short sides become half circles. This only builds a closed
// sub-path; the caller fills or strokes it.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    const double pi = std::numbers::pi;
    // A new sub-path keeps the first arc from drawing a line out of any current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// Fills the current path with a top-to-bottom gradient.
void fillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
    top = toned(top);
    bottom = toned(bottom);
    // The gradient varies along y only, from y0 to y1, so its colours do not depend on the path's
    // horizontal extent.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, ((top >> 16) & 0xFF) / 255.0, ((top >> 8) & 0xFF) / 255.0,
                                     (top & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, ((bottom >> 16) & 0xFF) / 255.0,
                                     ((bottom >> 8) & 0xFF) / 255.0, (bottom & 0xFF) / 255.0);
    cairo_set_source(cr, gradient);
    // The path is kept so callers can stroke an outline on the same shape; callers that do not
    // stroke clear it with cairo_new_path.
    cairo_fill_preserve(cr);
    // The context keeps its own reference to the pattern, so releasing this one right after
    // setting it as the source is allowed.
    cairo_pattern_destroy(gradient);
}

// Text centred on (cx, cy), or starting at cx, in the pinned sans face, made smaller when it would
// be wider than maxWidth. The font options are fixed, so the glyphs do not follow the user's
// desktop settings and every run draws the same pixels.
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size, uint32_t rgb,
              double maxWidth, bool centred = true) {
    // Empty text draws nothing, so buttons without a caption show only their body.
    if (text.empty()) return;
    // Save and restore keep the font, size and source changes from carrying over to later drawing
    // on the same context.
    cairo_save(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    // The context copies the options, so they can be destroyed right away.
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The size shrinks by the ratio of allowed to measured advance: a caption 60 wide at size 8
    // with a limit of 40 is set to 8 × 40 / 60 ≈ 5.33, then measured again. A maxWidth of zero or
    // less turns shrinking off.
    if (extents.x_advance > maxWidth && maxWidth > 0) {
        cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Centring uses the ink box, not the advance: subtracting x_bearing puts the drawn left edge
    // at cx minus half the ink width. Uncentred text puts its origin at cx.
    const double x = centred ? cx - extents.width / 2 - extents.x_bearing : cx;
    // y_bearing is negative for ink above the baseline, so this puts the middle of the ink box on
    // cy whatever the glyphs' height.
    const double y = cy - extents.height / 2 - extents.y_bearing;
    setColor(cr, rgb);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// Frame 0 is the off state; any later frame counts as lit.
bool lit(const tFrameBox& frame) {
    return frame.index > 0;
}

} // namespace

void setPainterTone(uint32_t (*tone)(uint32_t)) {
    painterTone = tone;
}

// The dark right and bottom edges are drawn after the light ones, so they cover the top-right and
// bottom-left corner pixels.
void paintPanel(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    fillRect(cr, 0, 0, w, h, kPanel);
    // A bevel: light top and left, dark bottom and right, then the title band.
    fillRect(cr, 0, 0, w, 1, kPanelEdgeLight);
    fillRect(cr, 0, 0, 1, h, kPanelEdgeLight);
    fillRect(cr, 0, h - 1, w, 1, kPanelEdgeDark);
    fillRect(cr, w - 1, 0, 1, h, kPanelEdgeDark);
    // A dark line at y 20 over a light one at y 21 marks off the top 20 pixels as the title band,
    // one pixel in from each side.
    fillRect(cr, 1, 20, w - 2, 1, kPanelEdgeDark);
    fillRect(cr, 1, 21, w - 2, 1, kPanelEdgeLight);
    // The title starts 8 pixels in, centred on 10.5, the middle of the band, and shrinks to stay 8
    // pixels clear of the right edge.
    drawText(cr, painter.text, 8, 10.5, 11, kTitle, w - 16, false);
}

void paintField(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    // Dark enough under every text: the greyed note of a lane switched off still reads at 3 : 1 on
    // the selection and on the play column.
    static const uint32_t fill[] = {0x142029, 0x1A2A36, 0x1D3442, 0x1E2A34, 0x283642, 0x223A52,
                                    0x503810, 0x0E1318, 0x3C4856, 0x1A232C, 0x2F4A66, 0x3A3864};
    // Entries follow tFieldLook's order; out-of-range variants clamp, so a negative one draws the
    // LCD fill and a too-large one the last entry.
    const int look = std::clamp(painter.variant, 0, int(std::size(fill)) - 1);
    const double w = frame.width, h = frame.height;
    // The glossy look is a gradient in place of the flat table colour.
    if (look == kFieldGlossy) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillVertical(cr, 0, h, 0x2A4A5C, 0x12222C);
        // Clears the rectangle that fillVertical kept, so the next fillRect does not fill it
        // again.
        cairo_new_path(cr);
    } else {
        fillRect(cr, 0, 0, w, h, fill[look]);
    }
    // Inset edge on the top and the left only.
    fillRect(cr, 0, 0, w, 1, 0x080C10);
    fillRect(cr, 0, 0, 1, h, 0x080C10);
}

void paintButton(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    // The half-pixel inset lets the one-pixel outline cover whole pixels; the radius is at most 3
    // and at most a quarter of the height, e.g. 2.75 on an 11-pixel button.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(3.0, h / 4));
    if (lit(frame))
        fillVertical(cr, 0, h, kLitTop, kLitBottom);
    else
        fillVertical(cr, 0, h, kBodyTop, kBodyBottom);
    setColor(cr, kBodyEdge);
    cairo_set_line_width(cr, 1);
    // Strokes the rounded outline that fillVertical kept.
    cairo_stroke(cr);
    // The caption is 62% of the height, capped at 8: a 13-pixel button gets 8, an 11-pixel one
    // 6.82. The width limit keeps 2 pixels free on each side.
    drawText(cr, painter.text, w / 2, h / 2, std::min(8.0, h * 0.62), lit(frame) ? kCaptionOn : kCaptionOff,
             w - 4);
}

void paintLamp(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    static const uint32_t on[] = {0x50E070, 0xFF4030, 0xFFB030};
    static const uint32_t off[] = {0x1C3424, 0x3A1814, 0x3A2C14};
    // The variant picks the colour pair in tLampColor order; out-of-range values clamp to green or
    // amber.
    const int colour = std::clamp(painter.variant, 0, 2);
    const double w = frame.width, h = frame.height;
    // A one-pixel dark border around a body in the colour's bright or dim shade.
    fillRect(cr, 0, 0, w, h, kBodyEdge);
    fillRect(cr, 1, 1, w - 2, h - 2, lit(frame) ? on[colour] : off[colour]);
}

void paintArrow(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    // Only variant 1 points right; every other value points left.
    const bool right = painter.variant == 1;
    // The triangle stays one pixel clear of each edge, with its tip at mid-height on the side it
    // points to.
    cairo_move_to(cr, right ? 1 : w - 1, 1);
    cairo_line_to(cr, right ? w - 1 : 1, h / 2);
    cairo_line_to(cr, right ? 1 : w - 1, h - 1);
    cairo_close_path(cr);
    setColor(cr, lit(frame) ? kAccent : 0x8C98A6);
    cairo_fill(cr);
}

void paintCurveButton(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    // From strongly concave to strongly convex, the straight line in the middle.
    static const double exponents[] = {0.3, 0.5, 0.7, 1.0, 1.4, 2.0, 3.2};
    const double w = frame.width, h = frame.height;
    // Variants outside 0 to 6 clamp to the nearest curve.
    const double exponent = exponents[std::clamp(painter.variant, 0, 6)];
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
    setColor(cr, lit(frame) ? 0x4A3A18 : 0x1E262E);
    cairo_fill(cr);
    // The curve runs from the bottom-left to the top-right corner, 2 pixels in from the edges.
    const double x0 = 2, y0 = h - 2, span = w - 4, rise = h - 4;
    cairo_move_to(cr, x0, y0);
    // Sixteen straight segments follow t to the power exponent: with exponent 2 the point at t 0.5
    // is a quarter of the rise up, below the diagonal.
    for (int i = 1; i <= 16; ++i) {
        const double t = i / 16.0;
        cairo_line_to(cr, x0 + span * t, y0 - rise * std::pow(t, exponent));
    }
    setColor(cr, lit(frame) ? kAccent : 0x8C98A6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void paintSwitch(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    // Index 0 is off, 1 pressed while off, 2 pressed while on, 3 on: pressed covers 1 and 2, on
    // covers 2 and 3.
    const bool pressed = frame.index == 1 || frame.index == 2;
    const bool on = frame.index >= 2;
    // The lamp variant reads the index as a brightness and returns before any key body is drawn;
    // indexes above 3 clamp to full.
    if (painter.variant == 1) {
        // A lamp in four brightnesses: off, a glimmer, half, full.
        static const uint32_t level[] = {0x2A2010, 0x5A4018, 0xA87024, kLitTop};
        fillRect(cr, 0, 0, w, h, kBodyEdge);
        fillRect(cr, 1, 1, w - 2, h - 2, level[std::clamp(frame.index, 0, 3)]);
        return;
    }
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    // A pressed key's gradient starts at its resting bottom colour and ends darker.
    if (on)
        fillVertical(cr, 0, h, pressed ? kLitBottom : kLitTop, pressed ? 0x8A5C10 : kLitBottom);
    else
        fillVertical(cr, 0, h, pressed ? kBodyBottom : kBodyTop, pressed ? 0x242A32 : kBodyBottom);
    setColor(cr, kBodyEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A pressed key sinks by one pixel.
    const double sink = pressed ? 1 : 0;
    drawText(cr, painter.text, w / 2, h / 2 + sink, std::min(8.0, h * 0.5), on ? kCaptionOn : kCaptionOff,
             w - 4);
}

void paintWhiteKey(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    // Where the black keys (7 pixels wide, on their own positions) cover this key's top corners,
    // in pixels from its left and right edge; the key leaves those corners transparent so a black
    // key built before it stays visible.
    static const int notches[][2] = {{0, 2}, {0, 4}, {3, 2}, {5, 0}, {3, 3}, {4, 2}, {0, 0}};
    constexpr double blackHeight = 40;
    const int* notch = notches[std::clamp(painter.variant, 0, 6)];
    const double w = frame.width - 1, h = frame.height; // one pixel of gap to the next key
    // The outline runs along the narrow top between the notches down to blackHeight, widens to the
    // full key below it and stops one pixel above the bottom. For kKeyD (3, 2) on an 11-pixel
    // frame, w is 10, the top spans x 3 to 8 and the lower part 0 to 10.
    cairo_move_to(cr, notch[0], 0);
    cairo_line_to(cr, w - notch[1], 0);
    cairo_line_to(cr, w - notch[1], blackHeight);
    cairo_line_to(cr, w, blackHeight);
    cairo_line_to(cr, w, h - 1);
    cairo_line_to(cr, 0, h - 1);
    cairo_line_to(cr, 0, blackHeight);
    cairo_line_to(cr, notch[0], blackHeight);
    cairo_close_path(cr);
    if (lit(frame))
        fillVertical(cr, 0, h, 0xA8B8C8, 0xD8E0E8);
    else
        fillVertical(cr, 0, h, 0xF4F4F0, 0xDCDCD6);
    // Clears the kept outline; otherwise the fillRect below would fill it in the edge colour.
    cairo_new_path(cr);
    fillRect(cr, 0, h - 1, w, 1, lit(frame) ? 0x7888A0 : 0x9A9A94);
}

void paintBlackKey(cairo_t* cr, const tFrameBox& frame, const tPainter&) {
    const double w = frame.width, h = frame.height;
    // The whole frame is first filled near-black as a border. The inner gradient stops 3 pixels
    // above the bottom when up and 1 when down, so pressing shrinks the dark lip at the bottom.
    fillRect(cr, 0, 0, w, h, 0x0E0F12);
    cairo_rectangle(cr, 1, 0, w - 2, h - (lit(frame) ? 1 : 3));
    if (lit(frame))
        fillVertical(cr, 0, h, 0x3A4656, 0x5A6A80);
    else
        fillVertical(cr, 0, h, 0x24262C, 0x3A3D46);
    // Drops the kept rectangle so later drawing does not fill it again.
    cairo_new_path(cr);
}

void paintPad(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
    // The editor writes the slot's name on the pad in the pages' light text colour: every pad,
    // lit ones too, stays dark enough for it over its whole height (a deep amber when lit, not
    // the buttons' bright one).
    if (lit(frame))
        fillVertical(cr, 0, h, 0x8A4E0C, 0x6E3E08);
    else if (painter.variant == 1)
        fillVertical(cr, 0, h, 0x3A424C, 0x2C323A);
    else
        fillVertical(cr, 0, h, 0x525C68, 0x3E4752);
    // Strokes the rounded outline that fillVertical kept.
    setColor(cr, kBodyEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void paintKnob(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double pi = std::numbers::pi;
    const double w = frame.width, h = frame.height;
    // The radius is half the shorter side less half a pixel; the arcs sit one pixel inside it and
    // the disc 3.5 pixels inside.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 0.5;
    // The frame index maps evenly onto 0 to 1: in a 228-frame strip, frame 0 is 0, frame 227 is 1
    // and frame 114 is 114/227 ≈ 0.502. A one-frame strip shows the minimum.
    const double value = frame.count > 1 ? double(frame.index) / (frame.count - 1) : 0.0;
    // The sweep runs clockwise from bottom left (minimum) to bottom right (maximum).
    const double start = 0.75 * pi, sweep = 1.5 * pi;
    // Value 0.5 gives 0.75π + 0.75π = 1.5π, which points straight up because y grows downwards.
    const double angle = start + sweep * value;
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, cx, cy, r - 1, start, start + sweep);
    setColor(cr, kGroove);
    cairo_stroke(cr);
    // The bipolar variant measures the lit arc from the top instead of from the minimum.
    const double from = painter.variant == 1 ? start + sweep / 2 : start;
    // cairo_arc draws with increasing angle, so when the pointer is below the starting angle the
    // two ends are swapped.
    if (angle >= from)
        cairo_arc(cr, cx, cy, r - 1, from, angle);
    else
        cairo_arc(cr, cx, cy, r - 1, angle, from);
    setColor(cr, kAccent);
    cairo_stroke(cr);
    // A full circle for the disc, filled with a gradient over the knob's height and then outlined
    // along the kept path.
    cairo_arc(cr, cx, cy, r - 3.5, 0, 2 * pi);
    fillVertical(cr, cy - r, cy + r, 0x5C6878, 0x303844);
    setColor(cr, kBodyEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The pointer runs along the current angle from a quarter of the radius out to 4 pixels inside
    // the edge.
    cairo_move_to(cr, cx + std::cos(angle) * r * 0.25, cy + std::sin(angle) * r * 0.25);
    cairo_line_to(cr, cx + std::cos(angle) * (r - 4), cy + std::sin(angle) * (r - 4));
    setColor(cr, 0xF0F4F8);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void paintTrack(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    const bool on = lit(frame);
    switch (painter.variant) {
    case kTrackWheel: {
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
        fillVertical(cr, 0, h, 0x20262E, 0x2E3640);
        setColor(cr, kBodyEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Ridges every 4 pixels, only while more than 3 pixels remain below: on a 50-pixel wheel
        // they are at y 4, 8 and so on up to 44.
        for (double y = 4; y < h - 3; y += 4)
            fillRect(cr, 3, y, w - 6, 1, on ? kAccent : 0x48525E);
        return;
    }
    case kTrackStepEven:
    case kTrackStepOdd:
        // Even and odd cells differ only in base colour; a lit cell adds a bar inset 3 pixels from
        // each side.
        fillRect(cr, 0, 0, w, h, painter.variant == kTrackStepEven ? 0x1E2A34 : 0x283642);
        fillRect(cr, 0, 0, w, 1, 0x080C10);
        fillRect(cr, 0, 0, 1, h, 0x080C10);
        if (on) fillRect(cr, 3, 1, w - 6, h - 1, 0x3C7890);
        return;
    case kTrackVertical:
        // A 4-pixel groove centred across the width, one pixel clear of the top and bottom.
        fillRect(cr, w / 2 - 2, 1, 4, h - 2, on ? kAccent : kGroove);
        return;
    case kTrackMaster:
        fillRect(cr, 0, h / 2 - 2, w, 4, kGroove);
        for (int i = 0; i <= 10; ++i) {
            // Eleven ticks spread from x 2 over the width less 5, rounded to whole pixels: on the
            // 96-pixel fader, tick 5 is at round(47.5) = 48. Ticks 0, 5 and 10 are 3 pixels long,
            // the others 2.
            const double x = std::round(2 + (w - 5) * i / 10.0);
            fillRect(cr, x, 0, 1, i % 5 ? 2 : 3, 0x7A8694);
            fillRect(cr, x, h - (i % 5 ? 2 : 3), 1, i % 5 ? 2 : 3, 0x7A8694);
        }
        return;
    default:
        // Any other variant, kTrackHorizontal included, draws a 3-pixel groove centred on the
        // height.
        fillRect(cr, 1, h / 2 - 1.5, w - 2, 3, on ? kAccent : kGroove);
        return;
    }
}

void paintHandle(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    switch (painter.variant) {
    case kHandleWheel:
        fillRect(cr, 0, 0, w, h, kBodyEdge);
        fillRect(cr, 1, 1, w - 2, h - 2, kHandle);
        // A one-pixel accent line at mid-height across the light handle.
        fillRect(cr, 2, h / 2 - 0.5, w - 4, 1, kAccent);
        return;
    case kHandleStep:
        fillRect(cr, 0, 0, w, h, kAccent);
        fillRect(cr, 0, h - 1, w, 1, 0x8A5C10);
        return;
    case kHandleEnvelope:
        // The text is the envelope stage's letter; a 7-pixel handle shows it as a dot's colour.
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
        setColor(cr, painter.text == "s" ? 0x60C0E0 : kAccent);
        cairo_fill_preserve(cr);
        setColor(cr, kBodyEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return;
    default:
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 1.5);
        fillVertical(cr, 0, h, 0xF0F4F8, 0xA8B2BE);
        setColor(cr, kBodyEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The grip line sits at the floored middle column: x 3 on the 6-pixel handle, 4 on the
        // 8-pixel one.
        fillRect(cr, std::floor(w / 2), 1, 1, h - 2, 0x303844);
        return;
    }
}

void paintMeter(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    const double w = frame.width, h = frame.height;
    // Segments three pixels apart; the last quarter of a level meter warns in red.
    for (double x = 0; x + 2 <= w; x += 3) {
        uint32_t colour = kSegmentOff;
        if (lit(frame)) {
            // The warning zone starts at three quarters of the width: on 86 pixels that is 64.5,
            // so the segment at 66 is the first to warn.
            const bool warn = x >= w * 0.75;
            switch (painter.variant) {
            case kMeterMain:
                colour = warn ? 0xFF3020 : 0xE06040;
                break;
            case kMeterSub:
                colour = warn ? 0xFFC030 : 0x40C060;
                break;
            // The LFO colour has no warning zone.
            case kMeterLFO:
                colour = 0x40C8E0;
                break;
            default:
                colour = warn ? 0xF0D040 : 0x50D070;
                break;
            }
        }
        fillRect(cr, x, 0, 2, h, colour);
    }
}

void paintEnvelopeGrid(cairo_t* cr, const tFrameBox& frame, const tPainter&) {
    const double w = frame.width, h = frame.height;
    fillRect(cr, 0, 0, w, h, 0x101820);
    // Vertical lines every 8 pixels from x 8. Horizontal ones count up from the bottom row, so the
    // grid is anchored at the bottom-left corner whatever the height.
    for (double x = 8; x < w; x += 8)
        fillRect(cr, x, 0, 1, h, 0x1C2834);
    for (double y = h - 1; y > 0; y -= 8)
        fillRect(cr, 0, y, w, 1, 0x1C2834);
    // The inset edges are drawn last, over the grid lines.
    fillRect(cr, 0, 0, w, 1, 0x080C10);
    fillRect(cr, 0, 0, 1, h, 0x080C10);
}

void paintChannelRow(cairo_t* cr, const tFrameBox& frame, const tPainter& painter) {
    static const uint32_t tint[] = {0x3A5A7A, 0x2E3844, 0x22282E, 0x3E3A5E, 0x2E2A44};
    // The remainder by 8 is the state, clamped to 0 to 4, and only a quotient of exactly 1 means
    // drum: variant 9 is a drum row in the kRowNormal state.
    const int state = std::clamp(painter.variant % 8, 0, 4);
    const bool drum = painter.variant / 8 == 1;
    const double w = frame.width, h = frame.height;
    fillRect(cr, 0, 0, w, h, tint[state]);
    // The kind shows as the colour of the left edge.
    fillRect(cr, 0, 0, 2, h, drum ? 0xC07840 : 0x4888C8);
    // The sequencer lamp, left of the name field.
    cairo_arc(cr, 7, 6.5, 2.5, 0, 2 * std::numbers::pi);
    // Green when lit, a near-black green when off.
    setColor(cr, lit(frame) ? 0x60E080 : 0x14201A);
    cairo_fill(cr);
}
