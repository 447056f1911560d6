// A skin: the images of one skin folder at one interface scale, and its ten text and background
// colours. One record is shared by the editors of every instance of the process; an editor that
// needs another skin or scale while other instances live takes a private record of its own.
//
// The skins root holds the image list "images.lst" (one image base name a line, for every skin)
// and one folder per skin with "<name>.png" for every listed name, optional variants
// "<name>@2x.png", "<name>@3x.png" ... for higher interface scales, and the colour file
// "colors.txt". A listed name that begins with "$" lies in the skins root itself, shared by all
// skins. The editor's operations that load and look up skins are kavoVSTEditor's.
#pragma once

#include "framework/core/ferolArray.h"
#include "framework/core/kavoStr.h"
#include "framework/files/kavoNameList.h"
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
    // Each colour's index: the colour file's "font-" and "back-" keys with "default", "second",
    // "glossy", "highlight" and "disabled".
    enum tColorIndex : int32_t {
        fontDefault,
        fontSecond,
        fontGlossy,
        fontHighlight,
        fontDisabled,
        backDefault,
        backSecond,
        backGlossy,
        backHighlight,
        backDisabled,
    };
    static_assert(backDisabled + 1 == kColorCount);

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

// The image base names of the image list, sorted in natural order; read once per process. Built
// on first use, so that no other unit's start-up order matters.
ferolSortableArray<kavoStr>& vgFnameImages();
// The record every editor starts with, built on first use.
tVGSkin& vgSkin();

// Bounds on a skin's files, which are outside data like any other file. An image list larger than
// its byte bound is refused whole (the default skin's lists 139 names in about 2 KiB); longer lines
// of it and names beyond the count are left out; an image larger than either bound, or whose file
// is larger than its pixels allow, is refused from its header and size, before anything is decoded.
inline constexpr unsigned long long kMaxImageListBytes = 1024 * 1024;
inline constexpr int kMaxImageListLine = 1024;
inline constexpr int kMaxImageNames = 4096;
inline constexpr tNameListBounds kImageListBounds{kMaxImageListBytes, kMaxImageListLine, kMaxImageNames};
inline constexpr int32_t kMaxImageSide = 32767;
inline constexpr int64_t kMaxImagePixels = int64_t{16} * 1024 * 1024;
// The pixels of all the images a skin loads at its scale, read from their headers before anything
// is decoded: a skin over it is refused whole. The default skin holds about 9 M pixels at 200 %
// (the largest variant it has) and would hold about 20 M at 300 %.
inline constexpr int64_t kMaxSkinPixels = int64_t{64} * 1024 * 1024;
// A PNG file holds its pixels compressed: at most 8 bytes a pixel (16-bit red, green, blue and
// alpha), a filter byte a row, the few bytes deflate adds to data it cannot shrink and 12 bytes
// of framing a chunk. Twice the 8 bytes a pixel leaves room for all of that and for encoders that
// split their data finely; the fixed allowance covers a colour profile and a few lines of text.
// Anything larger is not pixels (the default skin's files take at most 5 bytes a pixel, its 7 x 7
// images of 230 bytes) and would be read, and kept, for nothing.
inline constexpr int64_t kImageFileBytesPerPixel = 16;
inline constexpr int64_t kImageFileAllowance = 256 * 1024;
constexpr int64_t maxImageFileBytes(int64_t pixels) {
    return pixels * kImageFileBytesPerPixel + kImageFileAllowance;
}
// The bytes of the files of all the images a skin loads at its scale, every file found counted,
// taken from the file system before anything is read: a skin over it is refused whole. The pixel
// budget at 4 bytes a pixel, what its images would take stored without compression; the default
// skin's files take about 0.8 MB at 200 %.
inline constexpr int64_t kMaxSkinBytes = kMaxSkinPixels * 4;

// The colour of a colour file's value: its leading hexadecimal digits (up to the first other
// character) as RRGGBBAA, fewer digits counting from the right as if led by zeros and more than
// eight keeping the last eight. The instrument editor reads its palette keys the same way.
VSTGUI::CColor colorFromHex(const kavoStr& value);

// The pixels of the image when the path names a regular file that begins with a PNG header whose
// size lies within the bounds above and is no larger than maxImageFileBytes of them; 0 for a file
// that cannot be read, is no regular file, is no PNG or is larger. With fileBytes, the file's size
// goes there whenever it is a regular file (refused or not), else 0.
int64_t pngPixels(const kavoStr& path, int64_t* fileBytes = nullptr);
// pngPixels(path) > 0.
bool pngSizeAllowed(const kavoStr& path);

} // namespace kavo
