#include "editor-framework/kavoVGSkin.h"

#include "framework/files/kavoFile.h"

#include <cstring>
#include <sys/stat.h>

namespace kavo {

ferolSortableArray<kavoStr>& vgFnameImages() {
    static ferolSortableArray<kavoStr> names;
    return names;
}

tVGSkin& vgSkin() {
    static tVGSkin shared;
    return shared;
}

namespace {

int hexDigit(wchar_t ch) {
    if (ch >= '0' && ch <= '9') return int(ch - '0');
    if (ch >= 'a' && ch <= 'f') return int(ch - 'a') + 10;
    if (ch >= 'A' && ch <= 'F') return int(ch - 'A') + 10;
    return -1;
}

uint32_t bigEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

VSTGUI::CColor colorFromHex(const kavoStr& value) {
    uint32_t rgba = 0;
    for (const wchar_t* ch = value.w(); *ch; ++ch) {
        const int digit = hexDigit(*ch);
        if (digit < 0) break;
        // The digits shifted out at the top are the ones beyond the last eight.
        rgba = rgba << 4 | uint32_t(digit);
    }
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

bool pngSizeAllowed(const kavoStr& path) {
    return pngPixels(path) > 0;
}

int64_t pngPixels(const kavoStr& path, int64_t* fileBytes) {
    if (fileBytes) *fileBytes = 0;
    // The size comes from the file system, so that nothing of a file too large is read; only a
    // regular file has a size that tells what reading it costs.
    struct stat status;
    if (stat(path.c(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    const int64_t bytes = status.st_size;
    if (fileBytes) *fileBytes = bytes;
    // The signature, then the first chunk, which must be the header: length, type, width, height.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[24];
    kavoFile file(path, kavoFile::kRead);
    if (file.getError() != 0 || file.read(head, 1, sizeof head) != sizeof head) return 0;
    file.close();
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return 0;
    const uint32_t width = bigEndian32(head + 16);
    const uint32_t height = bigEndian32(head + 20);
    if (width < 1 || height < 1) return 0;
    if (width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide)) return 0;
    const int64_t pixels = int64_t{width} * int64_t{height};
    return pixels <= kMaxImagePixels && bytes <= maxImageFileBytes(pixels) ? pixels : 0;
}

} // namespace kavo
