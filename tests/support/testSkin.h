#pragma once

// Writes skins for tests under a skins root the test owns (a folder inside tTempFolder): the
// image list "images.lst", PNG files of given names, sizes, frame counts and variants, and a
// colour file "colors.txt" per skin. Every frame of every file is one flat, opaque colour
// (`frameColor`), different for each skin, image, frame and variant, so that a pixel probe tells
// which file and which frame a control shows. It takes any list of images: the editor's tests
// write a handful, the instrument editor's tests the whole table of its default skin.
//
//     tTempFolder temp;                                   // tests/support/tempFolder.h
//     tTestSkinWriter skins(temp.file("skins"));          // the root, made when missing
//     const std::vector<tTestImage> images = {
//         {"knob", 20, 620, 31, {1, 2}},                  // 31 frames of 20 x 20, plain and @2x
//         {"fader", 40, 100, 2, {1}, true},               // 2 frames of 20 x 100 side by side
//         {"panel", 300, 200},                            // one frame, plain only
//         {"$logo", 64, 16},                              // in the skins root, for every skin
//     };
//     skins.writeList(images);                            // images.lst naming all three
//     skins.writeSkin("Default", images);                 // Default/knob.png, Default/knob@2x.png ...
//     skins.writeColors("Default", {{"font-default", "FFFFFFFF"}, {"back-default", "202020FF"}});
//     editor->setSkinsRoot(skins.root());                 // root() ends in "/" (the skinned test
//                                                         // editor; the instrument editor takes
//                                                         // its root from the data folder)
//     ...
//     EXPECT_EQ(bitmap->getPlatformBitmap()->getPixel(0, 20 * 2 * 5),   // frame 5 of knob@2x
//               tTestSkinWriter::frameColor("Default", "knob", 5, 2));
//
// Sizes are the whole image's at the plain factor, as the default skin's table gives them
// (tools/skingen/skinImages.h: name, width, height, frames, side by side, and kSkinScales as the
// factors), so that table turns into this list entry by entry; a variant of factor f is f times
// as wide and high. Nothing here needs a display (cairo writes the files).

#include "platform/gui/guiTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct tTestImage {
    // As listed: a base name, or "$name" for an image that lies in the skins root.
    std::string name;
    // The whole image, every frame, at the plain factor, in pixels.
    int width = 4;
    int height = 4;
    int frames = 1;
    // The files written: 1 the plain "<name>.png", 2 "<name>@2x.png", 3 "<name>@3x.png" ...
    std::vector<int> factors{1};
    // Frames side by side from the left (vertical faders and meters) instead of one below the
    // other from the top.
    bool sideBySide = false;
};

class tTestSkinWriter {
public:
    // The skins root; made with its parents when missing.
    explicit tTestSkinWriter(const std::string& root);

    // The skins root, ending in "/".
    const std::string& root() const { return rootPath; }
    // "images.lst" holding the lines as given, each ended by a line feed (blanks, empty lines,
    // carriage returns and any other text kept as they are).
    bool writeList(const std::vector<std::string>& lines) const;
    // "images.lst" naming every image, one a line.
    bool writeList(const std::vector<tTestImage>& images) const;
    // Every file of every image: into the skin's folder (made when missing), a "$" name into the
    // root. False when a file could not be written.
    bool writeSkin(const std::string& skin, const std::vector<tTestImage>& images) const;
    bool writeImage(const std::string& skin, const tTestImage& image) const;
    // The skin's "colors.txt": one "key = value" line per pair, in order.
    bool writeColors(const std::string& skin,
                     const std::vector<std::pair<std::string, std::string>>& pairs) const;
    // A file of the given bytes at root + relative path (its folders made), for damaged files.
    bool writeFile(const std::string& relativePath, const std::string& bytes) const;

    // The path of one file of an image: "<root><skin>/<name>[@<f>x].png", or "<root><name>..." for
    // a "$" name.
    std::string imagePath(const std::string& skin, const std::string& name, int factor = 1) const;
    // The first bytes of a PNG whose header claims the size; nothing that could be decoded follows.
    static std::string pngHeader(uint32_t width, uint32_t height);
    // The flat colour of one frame of one file. A "$" image's colour does not depend on the skin.
    static VSTGUI::CColor frameColor(const std::string& skin, const std::string& name, int frame = 0,
                                     int factor = 1);

private:
    std::string rootPath;
};
