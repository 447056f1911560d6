#include "platform/gui/CBitmap.h"

#include "platform/gui/bitmapFiles.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace VSTGUI {
namespace {

// Larger images are refused rather than allocated: no skin comes near it.
constexpr int32_t kMaxSide = 16384;

uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
}

uint8_t premultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

class CairoBitmap final : public IPlatformBitmap {
public:
    // Takes over the surface, which is a good ARGB32 image surface.
    explicit CairoBitmap(cairo_surface_t* surface) : surface(surface) {}

    CPoint getSize() const override {
        return {static_cast<double>(cairo_image_surface_get_width(surface)),
                static_cast<double>(cairo_image_surface_get_height(surface))};
    }
    double getScaleFactor() const override { return scaleFactor; }
    void setScaleFactor(double factor) override {
        if (std::isfinite(factor) && factor > 0.0) scaleFactor = factor;
    }
    CColor getPixel(int32_t x, int32_t y) const override {
        const uint32_t* p = pixel(x, y);
        if (!p) return kTransparentCColor;
        const uint32_t v = *p;
        const uint32_t a = v >> 24;
        return {unpremultiply((v >> 16) & 0xFF, a), unpremultiply((v >> 8) & 0xFF, a),
                unpremultiply(v & 0xFF, a), static_cast<uint8_t>(a)};
    }
    void setPixel(int32_t x, int32_t y, const CColor& c) override {
        uint32_t* p = pixel(x, y);
        if (!p) return;
        cairo_surface_flush(surface);
        *p = (uint32_t{c.alpha} << 24) | (uint32_t{premultiply(c.red, c.alpha)} << 16) |
             (uint32_t{premultiply(c.green, c.alpha)} << 8) | premultiply(c.blue, c.alpha);
        cairo_surface_mark_dirty(surface);
    }
    bool writePNG(const char* path) const override {
        if (!path) return false;
        cairo_surface_flush(surface);
        return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_t* getSurface() const override { return surface; }

private:
    ~CairoBitmap() override { cairo_surface_destroy(surface); }

    uint32_t* pixel(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
            y >= cairo_image_surface_get_height(surface))
            return nullptr;
        cairo_surface_flush(surface);
        unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<uint32_t*>(row) + x;
    }

    cairo_surface_t* surface;
    double scaleFactor = 1.0;
};

// Keeps a surface that cairo made well, as ARGB32; destroys it otherwise.
IPlatformBitmap* adopt(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // cairo's PNG reader attaches the whole file to the surface it reads, for printing back ends
    // that could embed it; nothing here does, and a file of large text chunks would stay in memory
    // beside its few pixels for as long as the image lives.
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_PNG, nullptr, 0, nullptr, nullptr);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // An opaque PNG loads as RGB24: copy it into the one format the kit reads pixels of.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = argb;
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    return new CairoBitmap(surface);
}

} // namespace

IPlatformBitmap* IPlatformBitmap::createFromPath(const char* path) {
    if (!path || !*path) return nullptr;
    return adopt(cairo_image_surface_create_from_png(path));
}

std::vector<IPlatformBitmap*> createBitmapsFromPaths(const std::vector<std::string>& paths) {
    constexpr std::size_t kMostThreads = 4;
    std::vector<IPlatformBitmap*> made(paths.size(), nullptr);
    // Each thread takes the next path not yet taken: the files differ much in size.
    std::atomic<std::size_t> next{0};
    const auto decode = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++)
            if (!paths[i].empty()) made[i] = adopt(cairo_image_surface_create_from_png(paths[i].c_str()));
    };
    const std::size_t helpers =
        std::min({kMostThreads, std::max<std::size_t>(1, std::thread::hardware_concurrency()), paths.size()});
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < helpers; ++t)
            threads.emplace_back(decode);
    } catch (const std::system_error&) {
        // No thread to spare: the threads there are (this one at least) take every path.
    }
    decode();
    for (std::thread& thread : threads)
        thread.join();
    return made;
}

IPlatformBitmap* IPlatformBitmap::create(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

IPlatformBitmap* IPlatformBitmap::createFromPixels(int32_t width, int32_t height, const CColor* pixels) {
    IPlatformBitmap* bitmap = create(width, height);
    if (!bitmap || !pixels) return bitmap;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap->setPixel(x, y, pixels[y * width + x]);
    return bitmap;
}

CBitmap::CBitmap(IPlatformBitmap* platformBitmap) {
    setPlatformBitmap(platformBitmap);
}

CBitmap::CBitmap(const char* pngPath) : platformBitmap(IPlatformBitmap::createFromPath(pngPath)) {}

CBitmap::~CBitmap() {
    if (platformBitmap) platformBitmap->forget();
}

double CBitmap::getWidth() const {
    return platformBitmap ? platformBitmap->getSize().x / platformBitmap->getScaleFactor() : 0.0;
}

double CBitmap::getHeight() const {
    return platformBitmap ? platformBitmap->getSize().y / platformBitmap->getScaleFactor() : 0.0;
}

void CBitmap::setPlatformBitmap(IPlatformBitmap* bitmap) {
    if (bitmap == platformBitmap) return;
    if (bitmap) bitmap->remember();
    if (platformBitmap) platformBitmap->forget();
    platformBitmap = bitmap;
}

} // namespace VSTGUI
