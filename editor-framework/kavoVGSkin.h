// A skin: the images of one skin folder at one interface scale, and its ten text and background
// colours. One record is shared by the editors of every instance of the process; an editor that
// needs another skin or scale while other instances live takes a private record of its own.
#pragma once

#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoStr.h"
#include "platform/gui/guiTypes.h"

#include <cstdint>

namespace VSTGUI {
class CBitmap;
}

namespace kavo {

// Destroying a record destroys its name only: its images and colours are given back by the
// editor's freeSkin, which knows how many images the list names.
struct tVGSkin {
    // Colours 0 to 4 are text colours, 5 to 9 background colours.
    static constexpr int32_t kColorCount = 10;

    // The skin's folder name under the skins root.
    kavoStr name;
    // The percent whose image variants are loaded (100, 200, 300 ...); 0 while nothing is loaded.
    int32_t scalePercent = 0;
    // One slot per name of the image list, in the list's order; null for an image not loaded.
    VSTGUI::CBitmap** images = nullptr;
    // kColorCount once colours are loaded, else 0.
    int32_t colorCount = 0;
    VSTGUI::CColor* colors = nullptr;
};

// The image base names of the image list, sorted in natural order; read once per process.
extern ferolSortableArray<kavoStr> vgFnameImages;
// The record every editor starts with.
extern tVGSkin vgSkin;

} // namespace kavo
