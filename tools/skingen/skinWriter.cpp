/*
 * Draws the skin table with cairo and writes it where the editor looks for it. writeSkin checks
 * every name and size before it writes anything. For each look it then renders every image at
 * every scale through renderSkinImage, writes each PNG through an atomic file, then writes that
 * look's colors.txt, and writes images.lst last. renderSkinImage sets the painters' tone from the
 * look before drawing and clears it afterwards, so the tone only holds during one render.
 */
#include "tools/skingen/skinWriter.h"

#include "framework/files/kavoFileAtomic.h"
#include "tools/skingen/painters.h"

#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace {

// A frame side passes only when it is at least one pixel and whole: a 100-pixel strip of 3 frames
// gives 33.33 and is refused, and so is a side of 0.
bool wholePixels(double size) {
    return size >= 1 && size == std::floor(size);
}

// Why the image cannot be drawn or read back, or empty.
std::string sizeFault(const tSkinImage& image) {
    // The frame count is tested first, so the division inside frameWidth or frameHeight never runs
    // with zero frames.
    if (image.frames < 1 || !wholePixels(image.frameWidth()) || !wholePixels(image.frameHeight()))
        return "frames of fractional size";
    for (const int scale : kSkinScales) {
        // The products are taken in long long so they cannot overflow int before the comparison;
        // for example, 20000 by 1000 at scale 2 is 40000 wide, which is over the side limit.
        const long long w = 1LL * image.width * scale, h = 1LL * image.height * scale;
        if (w > kSkinSideLimit || h > kSkinSideLimit || w * h > kSkinPixelLimit) return "too large";
    }
    return {};
}

// This is cairo's PNG stream callback, and its closure is the atomic file; a short write returns a
// write error, which stops cairo's PNG output.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<kavoFileAtomic*>(closure);
    return file->write(data, 1, length) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Writes bytes, or a surface as PNG, through a temporary file; 0 or the errno of the failure.
int writeWhole(const std::string& path, const std::string& bytes) {
    kavoFileAtomic file(kavoStr(path.c_str()));
    if (file.getError()) return file.getError();
    // Empty contents write nothing, but the commit still creates an empty file.
    if (!bytes.empty()) file.write(bytes.data(), 1, bytes.size());
    return file.commit();
}

int writePNG(const std::string& path, cairo_surface_t* surface) {
    kavoFileAtomic file(kavoStr(path.c_str()));
    if (file.getError()) return file.getError();
    if (cairo_surface_write_to_png_stream(surface, writeToFile, &file) != CAIRO_STATUS_SUCCESS)
        return file.getError() ? file.getError() : EIO; // the object removes the temporary file
    return file.commit();
}

} // namespace

cairo_surface_t* renderSkinImage(const tSkinImage& image, int scale, const tSkinLook* look) {
    // A refused image returns before the tone is set, so the painters' tone is left as it was.
    if (!sizeFault(image).empty() || scale < 1) return nullptr;
    setPainterTone(look ? look->tone : nullptr);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width * scale, image.height * scale);
    cairo_t* cr = cairo_create(surface);
    const double fw = image.frameWidth(), fh = image.frameHeight();
    // Each frame saves the state, scales and then translates, so the offset is in logical pixels:
    // the third frame of a stacked strip with 30-high frames moves 60 logical pixels, which is 120
    // surface pixels at scale 2. The restore drops the scale, the offset and the clip before the
    // next frame.
    for (int f = 0; f < image.frames; ++f) {
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        if (image.layout == tFrameLayout::sideBySide)
            cairo_translate(cr, fw * f, 0);
        else
            cairo_translate(cr, 0, fh * f);
        cairo_rectangle(cr, 0, 0, fw, fh);
        cairo_clip(cr);
        if (image.painter.draw) image.painter.draw(cr, {fw, fh, f, image.frames}, image.painter);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // The flush completes the pixel data before the caller reads it or writes the PNG.
    cairo_surface_flush(surface);
    setPainterTone(nullptr);
    return surface;
}

std::string skinColorFile(const std::vector<tSkinColor>& colors) {
    std::string text;
    for (const tSkinColor& color : colors) {
        char line[64];
        // For example, back-default with 0xF6F8FAFF gives the line "back-default=F6F8FAFF".
        std::snprintf(line, sizeof line, "%s=%08X\n", color.key, static_cast<unsigned>(color.rgba));
        text += line;
    }
    return text;
}

int writeSkin(const std::string& root, const std::vector<tSkinImage>& images, std::string* problem) {
    auto fail = [&](int code, const std::string& what) {
        if (problem) *problem = what;
        return code;
    };
    // The loop returns on the first ambiguous name it finds.
    for (const std::string& name : ambiguousSkinNames(images))
        return fail(EINVAL, "image name \"" + name + "\" is ambiguous in natural order");
    for (const tSkinImage& image : images)
        if (const std::string fault = sizeFault(image); !fault.empty())
            return fail(EINVAL, "image \"" + image.name + "\": " + fault);

    // An empty root gives paths relative to the working folder.
    const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
    for (const tSkinLook& look : skinLooks()) {
        const std::string folder = base + look.name + "/";
        for (const tSkinImage& image : images) {
            for (const int scale : kSkinScales) {
                const std::string path = folder + skinImageFile(image.name, scale);
                // The surface is never null here, because every image passed sizeFault above and
                // each scale is at least 1.
                cairo_surface_t* surface = renderSkinImage(image, scale, &look);
                const int code = writePNG(path, surface);
                cairo_surface_destroy(surface);
                if (code) return fail(code, path);
            }
        }
        if (const int code = writeWhole(folder + "colors.txt", skinColorFile(look.colors())))
            return fail(code, folder + "colors.txt");
    }
    // The list goes last: a reader that finds it finds every image it names.
    std::string list;
    for (const tSkinImage& image : images)
        list += image.name + "\n";
    // One list serves every look and is written only after all their folders are complete.
    if (const int code = writeWhole(base + "images.lst", list)) return fail(code, base + "images.lst");
    return 0;
}

void releaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}
