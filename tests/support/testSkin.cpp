/*
 * Writes skin fixtures under a root folder that always ends in "/". It writes the images.lst list,
 * one PNG per image and scale factor drawn with cairo, a skin's colors.txt as "key = value" lines,
 * and any other file. Each frame of an image is filled with a colour hashed from the skin, name,
 * frame and factor, so tests can tell which file and frame was drawn. Names beginning with '$' are
 * written at the root instead of inside a skin folder. Every writer reports success as a bool and
 * ignores errors from creating folders.
 */
#include "tests/support/testSkin.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

bool inRoot(const std::string& name) {
    return !name.empty() && name[0] == '$';
}

// Parent folders are created first. Closing before checking fail() means a failed flush also
// counts as a failed write.
bool writeText(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

} // namespace

// Adding the missing "/" lets later paths be built by plain concatenation, so "skins" becomes
// "skins/".
tTestSkinWriter::tTestSkinWriter(const std::string& root) : rootPath(root) {
    if (rootPath.empty() || rootPath.back() != '/') rootPath += '/';
    std::error_code ignored;
    std::filesystem::create_directories(rootPath, ignored);
}

bool tTestSkinWriter::writeList(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return writeText(rootPath + "images.lst", text);
}

bool tTestSkinWriter::writeList(const std::vector<tTestImage>& images) const {
    std::vector<std::string> names;
    for (const tTestImage& image : images)
        names.push_back(image.name);
    return writeList(names);
}

// writeImage sits before && so every image is still attempted after one fails; the result stays
// false once any fails.
bool tTestSkinWriter::writeSkin(const std::string& skin, const std::vector<tTestImage>& images) const {
    std::error_code ignored;
    std::filesystem::create_directories(rootPath + skin, ignored);
    bool written = true;
    for (const tTestImage& image : images)
        written = writeImage(skin, image) && written;
    return written;
}

bool tTestSkinWriter::writeImage(const std::string& skin, const tTestImage& image) const {
    bool written = true;
    // A frame count below 1 counts as 1. For width 40, height 30, 4 frames side by side at factor
    // 2, the surface is 80 x 60 and each frame is 20 pixels wide.
    const int frames = image.frames < 1 ? 1 : image.frames;
    for (int factor : image.factors) {
        const int width = image.width * factor;
        const int height = image.height * factor;
        const double frameWidth = image.sideBySide ? double(width) / frames : width;
        const double frameHeight = image.sideBySide ? height : double(height) / frames;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        for (int frame = 0; frame < frames; ++frame) {
            const VSTGUI::CColor c = frameColor(skin, image.name, frame, factor);
            cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0);
            if (image.sideBySide)
                cairo_rectangle(cr, frame * frameWidth, 0, frameWidth, frameHeight);
            else
                cairo_rectangle(cr, 0, frame * frameHeight, frameWidth, frameHeight);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        const std::string path = imagePath(skin, image.name, factor);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        // The surface status is checked before writing, and a failure at any factor leaves the
        // result false.
        written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS && written;
        cairo_surface_destroy(surface);
    }
    return written;
}

bool tTestSkinWriter::writeColors(const std::string& skin,
                                  const std::vector<std::pair<std::string, std::string>>& pairs) const {
    std::string text;
    for (const auto& [key, value] : pairs)
        text += key + " = " + value + "\n";
    return writeText(rootPath + skin + "/colors.txt", text);
}

bool tTestSkinWriter::writeFile(const std::string& relativePath, const std::string& bytes) const {
    return writeText(rootPath + relativePath, bytes);
}

std::string tTestSkinWriter::imagePath(const std::string& skin, const std::string& name, int factor) const {
    std::string path = inRoot(name) ? rootPath + name : rootPath + skin + "/" + name;
    if (factor >= 2) path += "@" + std::to_string(factor) + "x";
    return path + ".png";
}

// Builds the PNG signature and an IHDR chunk of length 13: width and height in big-endian order,
// then bit depth 8, colour type 6 (RGBA) and zero compression, filter and interlace bytes.
std::string tTestSkinWriter::pngHeader(uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1A\n";
    bytes += std::string("\0\0\0\x0D", 4) + "IHDR";
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xFF);
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

VSTGUI::CColor tTestSkinWriter::frameColor(const std::string& skin, const std::string& name, int frame,
                                           int factor) {
    // FNV-1a over what tells the files and frames apart, folded into three bytes.
    const std::string key = (inRoot(name) ? std::string() : skin) + "/" + name + "/" + std::to_string(frame) +
                            "/" + std::to_string(factor);
    uint32_t hash = 2166136261u;
    for (unsigned char ch : key) {
        hash ^= ch;
        hash *= 16777619u;
    }
    // Folding the top byte into the low bits lets all 32 bits of the hash affect the three colour
    // bytes. Alpha is always 255.
    hash ^= hash >> 24;
    return {uint8_t(hash >> 16), uint8_t(hash >> 8), uint8_t(hash), 255};
}
