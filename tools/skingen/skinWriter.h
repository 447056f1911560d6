#pragma once

// Draws the skin table and writes it in the form the editor reads: "images.lst" in the skins
// root, and in the skin's folder every image at every scale of kSkinScales plus "colors.txt".
// Every file goes through a temporary file that only replaces the old one when it is whole, so a
// broken run never leaves half a PNG; and every run writes the same bytes.

#include "tools/skingen/skinImages.h"
#include "tools/skingen/skinLooks.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

// The skin the editor falls back to, and the folder the generator writes into.
inline constexpr const char* kDefaultSkinName = "Default";

// cairo draws no image surface wider or higher than this, and the skin reader refuses larger
// images and any above kSkinPixelLimit pixels.
inline constexpr int kSkinSideLimit = 32767;
inline constexpr long long kSkinPixelLimit = 16LL * 1024 * 1024;

// The image drawn at a scale: an ARGB32 surface of (width × scale) by (height × scale), each
// frame painted in its place and clipped to it, in the look's palette (null: the default drawing).
// The caller destroys it; null when the size is beyond the limits.
cairo_surface_t* renderSkinImage(const tSkinImage& image, int scale, const tSkinLook* look = nullptr);

// Writes the image list into root and, for every look of skinLooks(), the images and colours into
// root/<look's name>/ (folders made when missing). 0 on success; otherwise an errno value, with what failed
// in problem. A table with a name the editor cannot look up unambiguously, or a frame of fractional size, or
// an image beyond the limits is refused (EINVAL) before any file is written.
int writeSkin(const std::string& root, const std::vector<tSkinImage>& images, std::string* problem = nullptr);

// The text of "colors.txt": "key=value" lines, eight hexadecimal digits each.
std::string skinColorFile(const std::vector<tSkinColor>& colors);

// Gives back the font and glyph caches that cairo and fontconfig keep for the process, so leak
// checkers see a clean exit. Only at the end of a process, when no cairo object lives any more.
void releaseDrawingCaches();
