#include "tools/skingen/skinLooks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The light palette: what each colour of the default drawing becomes. Panels, fields and button
// bodies turn light and their edges, captions and marks dark; the lit amber, the lamps, the meters'
// segments, lit and unlit, and the piano keys stay as they are, for they mean the same in either
// look (on a light unlit segment the green and yellow lit ones would hardly show).
// Sorted by the default colour.
constexpr std::pair<uint32_t, uint32_t> kLightPalette[] = {
    {0x080C10, 0xA4ADB9}, // inset edge of fields, envelope displays and step cells
    {0x0E0F12, 0x0E0F12}, // black key border
    {0x0E1318, 0xC6CED8}, // cent field of a black key
    {0x101820, 0xF7F9FB}, // envelope display
    {0x12181E, 0xB6C0CC}, // groove of faders and knobs
    {0x12222C, 0xBCD6E8}, // glossy field, bottom
    {0x14201A, 0x9FB4A6}, // sequencer lamp of a channel row, off
    {0x142029, 0xFAFBFD}, // value field
    {0x161B22, 0x98A2B0}, // panel edge, dark side
    {0x161C23, 0x909BAA}, // outline of buttons, pads, lamps and handles: dark text reads over it
    {0x1A232C, 0xE8EDF2}, // channel name
    {0x1A2A36, 0xEEF3F8}, // read-out line
    {0x1C2834, 0xDCE2E9}, // envelope grid lines
    {0x1C3424, 0x1C3424}, // green lamp, off
    {0x1D3442, 0xD6E8F4}, // glossy field, flat
    {0x1E1406, 0x1E1406}, // caption of a lit button
    {0x1E262E, 0xE9EDF1}, // velocity-curve button, off
    {0x1E2A34, 0xEEF1F5}, // step cell of an even beat group
    {0x20262E, 0xD2D8E0}, // wheel, top
    {0x22282E, 0xB9BFC7}, // channel row switched off
    {0x223A52, 0xC4D8EE}, // step cell inside the selection
    {0x24262C, 0x24262C}, // black key
    {0x242A32, 0xC6CED8}, // switch pressed while off, bottom
    {0x26303A, 0x26303A}, // meter segment, off: a dark well, so lit segments of any colour read
    {0x283642, 0xDDE3EA}, // step cell of an odd beat group
    {0x2A2010, 0x2A2010}, // pad lamp, off
    {0x2A4A5C, 0xDEEEF8}, // glossy field, top
    {0x2B3340, 0xE2E6EC}, // panel
    {0x2C323A, 0x9CA5B1}, // drum pad of a black key, bottom
    {0x2E2A44, 0xBDB7D8}, // channel row switched off, inside the browsed combination
    {0x2E3640, 0xE4E8ED}, // wheel, bottom
    {0x2E3844, 0xD9DFE6}, // channel row
    {0x2F4A66, 0xC4D8EE}, // the current channel's name
    {0x303844, 0xC4CCD6}, // knob disc, bottom; centre line of a fader handle
    {0x343D49, 0xD4DAE2}, // button body, bottom
    {0x3A1814, 0x3A1814}, // red lamp, off
    {0x3A2C14, 0x3A2C14}, // amber lamp, off
    {0x3A3864, 0xD2CCF0}, // a channel name inside the browsed combination
    {0x3A3D46, 0x3A3D46}, // black key
    {0x3A424C, 0xA9B2BE}, // drum pad of a black key, top
    {0x3A4656, 0x3A4656}, // black key held
    {0x3A5A7A, 0xA9C9E9}, // the current channel's row
    {0x3C4856, 0xFFFFFF}, // cent field of a white key
    {0x3C7890, 0x8CC0D8}, // step volume
    {0x3E3A5E, 0xD0CAEE}, // channel row inside the browsed combination
    {0x3E4752, 0xC2C9D2}, // drum pad of a white key, bottom
    {0x40C060, 0x40C060}, // sub meter
    {0x40C8E0, 0x40C8E0}, // LFO lamp
    {0x48525E, 0x8A96A4}, // wheel ribs
    {0x4888C8, 0x4888C8}, // melody mark of a channel row
    {0x4A3A18, 0xF2D49A}, // velocity-curve button, on
    {0x4A5666, 0xF5F7FA}, // button body, top
    {0x4A5668, 0xFFFFFF}, // panel edge, light side
    {0x503810, 0xF2D49A}, // the step being played
    {0x50D070, 0x50D070}, // channel meter
    {0x50E070, 0x50E070}, // green lamp, on
    {0x525C68, 0xD6DCE4}, // drum pad of a white key, top
    {0x5A4018, 0x5A4018}, // pad lamp, a glimmer
    {0x5A6A80, 0x5A6A80}, // black key held
    {0x5C6878, 0xF1F4F7}, // knob disc, top
    {0x60C0E0, 0x3090C0}, // sustain handle
    {0x60E080, 0x60E080}, // sequencer lamp of a channel row, on
    {0x6E3E08, 0xE8AE5E}, // drum pad lit, bottom
    {0x7888A0, 0x7888A0}, // white key held, edge
    {0x7A8694, 0x5A6676}, // master fader scale
    {0x8A4E0C, 0xF2C27A}, // drum pad lit, top
    {0x8A5C10, 0x8A5C10}, // lit button, pressed
    {0x8C98A6, 0x586474}, // arrows and curves, off
    {0x8FA4BA, 0x34485E}, // panel title
    {0x9A9A94, 0x9A9A94}, // white key edge
    {0xA87024, 0xA87024}, // pad lamp, half
    {0xA8B2BE, 0x5A6676}, // fader handle, bottom
    {0xA8B8C8, 0xA8B8C8}, // white key held
    {0xB4C0CC, 0x26303C}, // caption of a button
    {0xC07840, 0xC07840}, // drum mark of a channel row
    {0xC98A1E, 0xC98A1E}, // lit button, bottom
    {0xD2DAE2, 0x5A6676}, // wheel handle
    {0xD8E0E8, 0xD8E0E8}, // white key held
    {0xDCDCD6, 0xDCDCD6}, // white key
    {0xE06040, 0xE06040}, // main meter
    {0xE8A030, 0xD88A14}, // accent: knob arcs, lit grooves, handles
    {0xF0D040, 0xF0D040}, // channel meter, loud
    {0xF0F4F8, 0x283240}, // knob pointer; fader handle, top
    {0xF2B540, 0xF2B540}, // lit button, top
    {0xF4F4F0, 0xF4F4F0}, // white key
    {0xFF3020, 0xFF3020}, // main meter, loud
    {0xFF4030, 0xFF4030}, // red lamp, on
    {0xFFB030, 0xFFB030}, // amber lamp, on
    {0xFFC030, 0xFFC030}, // sub meter, loud
};

// A colour the palette does not name (one added to the drawing later) keeps its hue and saturation
// and takes the opposite lightness, so a dark surface turns light and a light mark dark.
uint32_t invertLightness(uint32_t rgb) {
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double lightness = (high + low) / 2, target = 1 - lightness;
    // Every channel moves along the line through the grey of the same lightness, which keeps the
    // hue and the saturation of HSL.
    const double chroma = lightness > 0 && lightness < 1
                              ? std::min(target, 1 - target) / std::min(lightness, 1 - lightness)
                              : 0.0;
    const auto channel = [&](double v) {
        const double out = target + (v - lightness) * chroma;
        return static_cast<uint32_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

const std::vector<tSkinColor>& defaultColors() {
    return skinColors();
}

} // namespace

uint32_t lightTone(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    const auto* end = std::end(kLightPalette);
    const auto* found = std::lower_bound(std::begin(kLightPalette), end, rgb,
                                         [](const auto& entry, uint32_t key) { return entry.first < key; });
    return found != end && found->first == rgb ? found->second : invertLightness(rgb);
}

const std::vector<tSkinColor>& lightSkinColors() {
    // Dark text on the light fields; every pair reaches 4.5 : 1, the greyed text 3 : 1 on its own
    // field and on the step cells of the selection and the play column. The patch colours are the
    // default skin's: the browser draws them on its own row colours, which no skin changes.
    static const std::vector<tSkinColor> colors = [] {
        std::vector<tSkinColor> c = {
            {"font-default", 0x18212CFF},   {"font-second", 0x7A3E00FF},   {"font-glossy", 0x0C3650FF},
            {"font-highlight", 0x000000FF}, {"font-disabled", 0x5E6874FF}, {"back-default", 0xF6F8FAFF},
            {"back-second", 0xE6EAF0FF},    {"back-glossy", 0xD6E8F4FF},   {"back-highlight", 0xC4D8EEFF},
            {"back-disabled", 0xE8ECF0FF},
        };
        const std::vector<tSkinColor>& base = skinColors();
        c.insert(c.end(), base.begin() + 10, base.end());
        return c;
    }();
    return colors;
}

const std::vector<tSkinLook>& skinLooks() {
    static const std::vector<tSkinLook> looks = {
        {"Default", nullptr, &defaultColors},
        {"Light", &lightTone, &lightSkinColors},
    };
    return looks;
}

const tSkinLook* findSkinLook(const std::string& name) {
    for (const tSkinLook& look : skinLooks())
        if (name == look.name) return &look;
    return nullptr;
}
