#pragma once

// The project's own skin "Default": every image the instrument editor looks up, with its size in
// unscaled editor pixels, its frame count and how the frames lie, and the painter that draws one
// frame of it. This table is the one place those facts live: the generator draws from it and
// test skins are written from it, so both always agree with what the editor expects.

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

// Film-strip frames lie one below the other (buttons, knobs, horizontal faders, meters) or side by
// side (vertical faders).
enum class tFrameLayout { stacked, sideBySide };

struct tPainter;

// One frame as a painter sees it: its logical size, which frame of how many.
struct tFrameBox {
    double width = 0, height = 0;
    int index = 0, count = 1;
};

// Draws one frame at the origin in logical pixels; the caller scales and clips.
using tPaintFn = void (*)(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

struct tPainter {
    tPaintFn draw = nullptr;
    // A caption or title, or the painter's own choice of shape; may be empty.
    std::string text;
    // The painter's variant: a colour set, a key shape, a glyph.
    int variant = 0;
};

struct tSkinImage {
    std::string name;
    // The whole image, all frames, in logical pixels.
    int width = 0, height = 0;
    int frames = 1;
    tFrameLayout layout = tFrameLayout::stacked;
    tPainter painter;

    // One frame; whole pixels when the table is right (the tests check it).
    double frameWidth() const { return layout == tFrameLayout::sideBySide ? double(width) / frames : width; }
    double frameHeight() const { return layout == tFrameLayout::stacked ? double(height) / frames : height; }
};

// Every image of the skin, in a fixed order; the image list holds the same names.
const std::vector<tSkinImage>& skinImages();

// The scale factors every image is drawn at: 1 gives NAME.png, N above 1 NAME@Nx.png. The editor
// takes the factor of the whole skin from its first listed image, so every image exists in each.
inline constexpr int kSkinScales[] = {1, 2};

// The file name of an image at a scale: "NAME.png" or "NAME@2x.png".
std::string skinImageFile(const std::string& name, int scale);

// Names that the editor's natural order cannot keep apart: two names equal once the leading
// zeros of their digit runs are dropped, and names with a digit run followed by "e" or "." (read
// as a number with an exponent or a fraction). Empty when the table is sound.
std::vector<std::string> ambiguousSkinNames(const std::vector<tSkinImage>& images);

// One colour of "colors.txt": its key and the value RRGGBBAA.
struct tSkinColor {
    const char* key;
    uint32_t rgba;
};
// The ten text and background colours of the skin, then the nine patch colours of the browser.
const std::vector<tSkinColor>& skinColors();
