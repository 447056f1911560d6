// Bitmaps: pixels in a platform bitmap (a cairo image surface) and the kit's bitmap object that
// views hold. A bitmap has a scale factor: an image made for a zoom of 2 has twice the pixels of
// its logical size, and a frame drawn at zoom 2 shows it pixel for pixel.
#pragma once

#include "platform/gui/guiTypes.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class IPlatformBitmap : public CBaseObject {
public:
    // A bitmap from a PNG file; null when the file is missing or not a readable PNG. The caller
    // holds the one reference.
    static IPlatformBitmap* createFromPath(const char* path);
    // A transparent bitmap of the size in pixels; null for a size below 1 or too large.
    static IPlatformBitmap* create(int32_t width, int32_t height);
    // A bitmap from straight (not premultiplied) colours, row by row, width × height of them.
    static IPlatformBitmap* createFromPixels(int32_t width, int32_t height, const CColor* pixels);

    // Size in pixels (x: width, y: height).
    virtual CPoint getSize() const = 0;
    virtual double getScaleFactor() const = 0;
    virtual void setScaleFactor(double factor) = 0;
    // One pixel's straight colour; transparent outside the bitmap.
    virtual CColor getPixel(int32_t x, int32_t y) const = 0;
    virtual void setPixel(int32_t x, int32_t y, const CColor& color) = 0;
    // Writes the pixels as a PNG file; false when the file cannot be written.
    virtual bool writePNG(const char* path) const = 0;
    // The cairo image surface (ARGB32) that holds the pixels; valid while the bitmap lives.
    virtual cairo_surface_t* getSurface() const = 0;
};

class CBitmap : public CBaseObject {
public:
    // Takes a reference to the platform bitmap (null makes an empty bitmap).
    explicit CBitmap(IPlatformBitmap* platformBitmap);
    // Loads a PNG file; an unreadable file leaves the bitmap empty (`isLoaded` false).
    explicit CBitmap(const char* pngPath);

    // Logical size: pixels divided by the scale factor.
    double getWidth() const;
    double getHeight() const;
    bool isLoaded() const { return platformBitmap != nullptr; }
    IPlatformBitmap* getPlatformBitmap() const { return platformBitmap; }
    // Swaps the pixels and keeps this object, so views that hold it show the new ones.
    void setPlatformBitmap(IPlatformBitmap* bitmap);

protected:
    ~CBitmap() override;

private:
    IPlatformBitmap* platformBitmap = nullptr;
};

} // namespace VSTGUI
