// The generated default skin as the editor reads it: every image it looks up at every scale, the
// image list, the colour file, the generator's determinism and its refusals.
#include "editor-framework/kavoVGSkin.h"
#include "framework/files/kavoFileCFG.h"
#include "tests/support/processRun.h"
#include "tests/support/tempFolder.h"
#include "tools/skingen/skinWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// cairo and fontconfig keep caches for the process; giving them back at the end keeps the leak
// checker's report about our own code.
class tDrawingCaches : public ::testing::Environment {
public:
    // Runs once after every test in the program has finished, so the caches are freed only when no
    // test can still draw or read a PNG.
    void TearDown() override { releaseDrawingCaches(); }
};
// Registration happens during static initialisation, before main runs the tests; googletest takes
// ownership of the environment and deletes it, and the pointer is kept only so the call has
// somewhere to go.
[[maybe_unused]] const auto* const drawingCaches = ::testing::AddGlobalTestEnvironment(new tDrawingCaches);

// The folder that holds the generated skins; each skin is a subfolder, and the image list sits
// directly in it.
const fs::path kSkinsRoot = ONDRIX_SKINS_DIR;
const fs::path kSkinFolder = kSkinsRoot / kDefaultSkinName;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which the
// byte comparisons below then report as a mismatch.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A PNG read back, destroyed with the object.
struct tPNG {
    cairo_surface_t* surface;
    // On a missing or unreadable file cairo still returns a surface, one in an error state, so
    // check ok() before reading sizes or pixels.
    explicit tPNG(const fs::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~tPNG() { cairo_surface_destroy(surface); }
    tPNG(const tPNG&) = delete;
    tPNG& operator=(const tPNG&) = delete;
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // The pixels of one rectangle, row by row.
    std::string pixels(int x, int y, int w, int h) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::string out;
        for (int row = y; row < y + h; ++row)
            out.append(reinterpret_cast<const char*>(data + row * stride + x * 4), w * 4);
        return out;
    }
};

// A linear search that returns the first entry with that exact name, or nullptr when none matches.
const tSkinImage* findImage(const std::string& name) {
    for (const tSkinImage& image : skinImages())
        if (image.name == name) return &image;
    return nullptr;
}

// The names the editor looks up: panels, page controls, the channel list's row images and the
// step cells' alternating backgrounds.
std::vector<std::string> lookedUpNames() {
    std::vector<std::string> names = {"01-back-keyboard",
                                      "02-back-channel",
                                      "03-back-mixer",
                                      "04-back-browser",
                                      "05-back-seq",
                                      "06-back-melody",
                                      "07-back-drum",
                                      "08-back-setup",
                                      "back-LCDinput",
                                      "back-indicator",
                                      "back-setup-tuning-b",
                                      "back-setup-tuning-w",
                                      "channel-name",
                                      "channel-name-selected",
                                      "channel-name-selected-combi",
                                      "keyboard-LCDback1",
                                      "keyboard-LCDback2",
                                      "back-arrow-left",
                                      "back-arrow-right",
                                      "channel-indicator",
                                      "channel-link",
                                      "keyboard-auditionL",
                                      "keyboard-auditionR",
                                      "keyboard-button-save",
                                      "keyboard-levelmeter-peak",
                                      "keyboard-button",
                                      "cell-drum-LED",
                                      "keys-1-leftA",
                                      "keys-2-CnF",
                                      "keys-3-D",
                                      "keys-4-EnB",
                                      "keys-5-G",
                                      "keys-6-A",
                                      "keys-7-rightC",
                                      "keys-8-black",
                                      "cell-drum-black",
                                      "cell-drum-white",
                                      "knob1-big-left",
                                      "knob1-big-center",
                                      "knob2-small-left",
                                      "channel-level",
                                      "channel-pan",
                                      "send-level",
                                      "keyboard-faderback",
                                      "keyboard-wheel",
                                      "env-back-s",
                                      "cell-seq1",
                                      "cell-seq2",
                                      "channel-level-handle",
                                      "send-level-handle",
                                      "keyboard-fader",
                                      "keyboard-wheel-handle",
                                      "cell-seq-handle",
                                      "env-1-a",
                                      "env-2-d",
                                      "env-3-s",
                                      "env-4-r",
                                      "channel-meter",
                                      "keyboard-levelmeter-red",
                                      "keyboard-levelmeter-green",
                                      "back-LFOshow-1",
                                      "back-LFOshow-2",
                                      "env-back-melody",
                                      "env-back-drum",
                                      "button-send-chorus",
                                      "button-send-reverb",
                                      "button-sync",
                                      "button-IFXs",
                                      "button-GMreset",
                                      "button-miniadd",
                                      "button-minion",
                                      "button-minicheck",
                                      "button-miniload",
                                      "button-minisave",
                                      "button-seq",
                                      "button-load",
                                      "button-save",
                                      "button-triplet",
                                      "button-0116",
                                      "button-1732",
                                      "button-3348",
                                      "button-4964",
                                      "button-latch",
                                      "button-laneON",
                                      "button-keysync",
                                      "button-BPMsync",
                                      "button-arpON",
                                      "button-auto",
                                      "button-IFX1",
                                      "button-IFX2",
                                      "button-MIDIsel",
                                      "button-reverse",
                                      "button-hold",
                                      "button-groupA",
                                      "button-groupB",
                                      "button-toIFX1",
                                      "button-toIFX2",
                                      "button-factory",
                                      "button-clear",
                                      "button-report",
                                      "button-ManualOpen",
                                      "button-defaults"};
    // 64 bytes easily holds the longest formatted name, so snprintf never truncates here.
    char name[64];
    for (int ch = 1; ch <= 16; ++ch) {
        std::snprintf(name, sizeof name, "button-channelNumber%02d", ch);
        names.push_back(name);
    }
    for (int k = 1; k <= 7; ++k)
        names.push_back("setup-vc" + std::to_string(k));
    for (int k = 1; k <= 4; ++k) {
        std::snprintf(name, sizeof name, "back-seq%02d", k);
        names.push_back(name);
    }
    for (const char* kind : {"melody", "drum"})
        for (const char* state : {"selected", "normal", "off", "normal-combi", "off-combi"})
            names.push_back(std::string("channel-") + kind + "-" + state);
    return names;
}

// Sorting both lists ignores order but keeps duplicates, so a name that appears twice in the
// table, or is missing from it, makes the vectors differ.
TEST(SkinGen, TableHoldsEveryLookedUpNameOnceAndNothingElse) {
    std::vector<std::string> table;
    for (const tSkinImage& image : skinImages())
        table.push_back(image.name);
    std::vector<std::string> expected = lookedUpNames();
    std::sort(table.begin(), table.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(table, expected);
    // Beyond exact duplicates, no two table names may be ones the helper treats as ambiguous; the
    // refusal test's first case shows one such pair.
    EXPECT_TRUE(ambiguousSkinNames(skinImages()).empty());
}

// Every listed name must exist and have its frame count and layout. A size is compared only where
// the editor fixes it: for "keys-1-leftA", only the frame width of 11 and the 2 stacked frames are
// checked.
TEST(SkinGen, ImagesHaveTheSizesAndFramesTheirControlsNeed) {
    struct Expected {
        const char* name;
        int frameWidth, frameHeight, frames; // a width or height of 0: not fixed by the editor
        tFrameLayout layout;
    };
    const tFrameLayout down = tFrameLayout::stacked, across = tFrameLayout::sideBySide;
    const Expected cases[] = {
        {"01-back-keyboard", 745, 149, 1, down},
        {"02-back-channel", 157, 446, 1, down},
        {"03-back-mixer", 588, 446, 1, down},
        {"08-back-setup", 588, 446, 1, down},
        {"back-indicator", 154, 11, 1, down},
        {"channel-name", 83, 13, 1, down},
        {"channel-name-selected-combi", 83, 13, 1, down},
        {"keyboard-LCDback1", 89, 11, 1, down},
        {"keyboard-LCDback2", 89, 12, 1, down},
        {"back-seq04", 27, 11, 1, down},
        {"back-setup-tuning-b", 20, 11, 1, down},
        {"keys-1-leftA", 11, 0, 2, down},
        {"keys-7-rightC", 11, 0, 2, down},
        {"knob1-big-left", 25, 25, 228, down},
        {"knob1-big-center", 25, 25, 228, down},
        {"knob2-small-left", 0, 0, 228, down},
        {"keyboard-button", 0, 0, 4, down},
        {"cell-drum-LED", 0, 0, 4, down},
        {"keyboard-faderback", 0, 0, 1, down},
        {"channel-level", 0, 0, 2, down},
        {"keyboard-wheel", 0, 0, 2, across},
        {"env-back-s", 0, 0, 2, across},
        {"cell-seq2", 0, 0, 2, across},
        {"channel-meter", 0, 0, 2, down},
        {"button-channelNumber16", 0, 0, 2, down},
        {"channel-drum-off-combi", 0, 0, 2, down},
        {"env-4-r", 0, 0, 1, down},
    };
    for (const Expected& c : cases) {
        const tSkinImage* image = findImage(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->frames, c.frames) << c.name;
        EXPECT_EQ(image->layout, c.layout) << c.name;
        if (c.frameWidth) {
            EXPECT_EQ(image->frameWidth(), c.frameWidth) << c.name;
        }
        if (c.frameHeight) {
            EXPECT_EQ(image->frameHeight(), c.frameHeight) << c.name;
        }
    }
    // The value fields of the pages share one background, so it covers the largest of them.
    const tSkinImage* lcd = findImage("back-LCDinput");
    ASSERT_NE(lcd, nullptr);
    // Only lower bounds: the shared field background may be larger than the widest field, but
    // never smaller.
    EXPECT_GE(lcd->width, 174);
    EXPECT_GE(lcd->height, 11);
    // All channel-row strips are one size: the sequencer button wears each in turn.
    const tSkinImage* row = findImage("channel-melody-normal");
    ASSERT_NE(row, nullptr);
    // The loop also meets "channel-melody-normal" itself, which passes trivially; every other
    // strip must match its size and have exactly two frames.
    for (const tSkinImage& image : skinImages())
        if (image.name.starts_with("channel-melody-") || image.name.starts_with("channel-drum-")) {
            EXPECT_EQ(image.width, row->width) << image.name;
            EXPECT_EQ(image.height, row->height) << image.name;
            EXPECT_EQ(image.frames, 2) << image.name;
        }
}

TEST(SkinGen, EveryImageExistsAtEveryScaleInWholeFramesWithinTheLimits) {
    for (const tSkinImage& image : skinImages()) {
        SCOPED_TRACE(image.name);
        // A frame size that is not a whole number means the frames do not divide the image evenly;
        // for example, a stacked image 25 high with 2 frames gives 12.5.
        const double fw = image.frameWidth(), fh = image.frameHeight();
        EXPECT_EQ(fw, static_cast<int>(fw));
        EXPECT_EQ(fh, static_cast<int>(fh));
        for (const int scale : kSkinScales) {
            const tPNG png(kSkinFolder / skinImageFile(image.name, scale));
            ASSERT_TRUE(png.ok()) << "scale " << scale;
            EXPECT_EQ(png.width(), image.width * scale);
            EXPECT_EQ(png.height(), image.height * scale);
            EXPECT_LE(png.width(), kSkinSideLimit);
            EXPECT_LE(png.height(), kSkinSideLimit);
            // The product is taken in long long so that a large width times height cannot overflow
            // int before it is compared.
            EXPECT_LE(1LL * png.width() * png.height(), kSkinPixelLimit);
        }
    }
}

// Only neighbouring frames are compared, so a control's step from each state to the next must
// change some pixel; frames further apart may repeat.
TEST(SkinGen, AdjacentFramesDiffer) {
    for (const tSkinImage& image : skinImages()) {
        if (image.frames < 2) continue;
        for (const int scale : kSkinScales) {
            const tPNG png(kSkinFolder / skinImageFile(image.name, scale));
            ASSERT_TRUE(png.ok()) << image.name;
            // Frame sizes in pixels at this scale: a sideBySide frame 20 wide at scale 2 is 40
            // columns, so frame 1 starts at x 40; stacked frames step down by the frame height
            // instead.
            const int fw = static_cast<int>(image.frameWidth()) * scale;
            const int fh = static_cast<int>(image.frameHeight()) * scale;
            const bool across = image.layout == tFrameLayout::sideBySide;
            std::string previous = png.pixels(0, 0, fw, fh);
            for (int f = 1; f < image.frames; ++f) {
                std::string frame = png.pixels(across ? f * fw : 0, across ? 0 : f * fh, fw, fh);
                EXPECT_NE(frame, previous)
                    << image.name << " scale " << scale << " frames " << f - 1 << " and " << f;
                previous = std::move(frame);
            }
        }
    }
}

// A meter shows its level as lit segments beside unlit ones: in every skin the two must tell apart
// (3 : 1, as for any graphic), the warning quarter too.
double luminanceAt(const tPNG& png, int x, int y) {
    // Bytes 2, 1 and 0 are read as red, green and blue, the order cairo's 32-bit pixels have in
    // memory on a little-endian machine; byte 3 is alpha and is ignored.
    const unsigned char* p =
        cairo_image_surface_get_data(png.surface) + y * cairo_image_surface_get_stride(png.surface) + x * 4;
    const auto linear = [](unsigned char v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[2]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[0]);
}

// Frame 0 is taken as the unlit meter and frame 1 as the lit one, and the same spot is sampled in
// both. The loop runs over the "Default" and "Light" skin folders by name.
TEST(SkinGen, EveryMetersLitSegmentsStandOutFromItsUnlitOnesInEverySkin) {
    const char* const meters[] = {"channel-meter", "keyboard-levelmeter-red", "keyboard-levelmeter-green",
                                  "back-LFOshow-1"};
    for (const char* skin : {"Default", "Light"}) {
        for (const tSkinImage& image : skinImages()) {
            if (std::find_if(std::begin(meters), std::end(meters),
                             [&](const char* m) { return image.name == m; }) == std::end(meters))
                continue;
            for (const int scale : kSkinScales) {
                const tPNG png(kSkinsRoot / skin / skinImageFile(image.name, scale));
                ASSERT_TRUE(png.ok()) << skin << " " << image.name;
                const int fw = static_cast<int>(image.frameWidth()) * scale;
                const int fh = static_cast<int>(image.frameHeight()) * scale;
                const bool across = image.layout == tFrameLayout::sideBySide;
                // The first segment and the last (in the warning quarter), at their middles.
                for (const int x : {scale, fw - 2 * scale}) {
                    const double off = luminanceAt(png, x, fh / 2);
                    const double on = luminanceAt(png, across ? fw + x : x, across ? fh / 2 : fh + fh / 2);
                    // This is the contrast ratio, lighter plus 0.05 over darker plus 0.05. For
                    // example, luminances 0.5 and 0.1 give 0.55 / 0.15, about 3.67, which passes;
                    // equal luminances give 1.
                    EXPECT_GE((std::max(on, off) + 0.05) / (std::min(on, off) + 0.05), 3.0)
                        << skin << " " << image.name << " at " << scale << "x, x " << x;
                }
            }
        }
    }
}

// Multisets make order irrelevant but count repeats, so a name listed twice fails. Each line must
// equal a name exactly, so trailing blanks or carriage returns fail too.
TEST(SkinGen, ImageListNamesEachImageOnceAndNothingElse) {
    std::ifstream list(kSkinsRoot / "images.lst");
    ASSERT_TRUE(list.good());
    std::multiset<std::string> listed;
    for (std::string line; std::getline(list, line);)
        listed.insert(line);
    std::multiset<std::string> expected;
    for (const tSkinImage& image : skinImages())
        expected.insert(image.name);
    EXPECT_EQ(listed, expected);
}

TEST(SkinGen, ColourFileGivesTheNineteenColours) {
    const std::string text = readFile(kSkinFolder / "colors.txt");
    // Blanks are rejected in the raw text before parsing, because a parser might strip them and
    // hide them from the checks below.
    EXPECT_EQ(text.find(' '), std::string::npos) << "key=value without blanks";
    kavoFileCFG file((kSkinFolder / "colors.txt").c_str(), kavoFileBase::kRead | kavoFileBase::kText);
    ASSERT_TRUE(file.load());
    const char* const keys[] = {"font-default",   "font-second",   "font-glossy", "font-highlight",
                                "font-disabled",  "back-default",  "back-second", "back-glossy",
                                "back-highlight", "back-disabled", "gray",        "black",
                                "blue",           "green",         "red",         "orange",
                                "purple",         "cyan",          "olive"};
    // The keys must appear in skinColors() in this same order, since entry i is compared with
    // keys[i].
    ASSERT_EQ(skinColors().size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) {
        kavoStr value;
        ASSERT_TRUE(file.getValue(keys[i], &value)) << keys[i];
        const std::string digits(value.c(), value.clen());
        // Each value must be exactly eight hex digits, read as RRGGBBAA; "3E4652FF" parses to
        // 0x3E4652FF.
        EXPECT_EQ(digits.size(), 8u) << keys[i];
        EXPECT_EQ(std::strtoul(digits.c_str(), nullptr, 16), skinColors()[i].rgba) << keys[i];
        EXPECT_STREQ(skinColors()[i].key, keys[i]);
    }
    // The palette's start values: a skin that keeps them looks as the editor does without a skin.
    EXPECT_EQ(skinColors()[10].rgba, 0x3E4652FFu);
    EXPECT_EQ(skinColors()[18].rgba, 0x5C5C00FFu);
}

// The editor's bounds on a skin's files, which are outside data, leave the default skin far
// inside them: its colour file and image list, and its pixels at 300 % (the factor 2 it has, and
// the factor 3 a larger skin of the same table would have).
TEST(SkinGen, TheDefaultSkinLiesWellWithinTheReadersBounds) {
    // Multiplying by 100 requires each file to be at most 1 % of the reader's byte bound.
    EXPECT_LE(fs::file_size(kSkinFolder / "colors.txt") * 100, kavoFileCFG::kMaxFileBytes);
    EXPECT_LE(fs::file_size(kSkinsRoot / "images.lst") * 100, kavo::kMaxImageListBytes);
    long long pixels = 0;
    for (const tSkinImage& image : skinImages())
        pixels += 1LL * image.width * image.height;
    EXPECT_LE(pixels * 3 * 3 * 3, kavo::kMaxSkinPixels) << "room for three times the 300 % skin";
}

TEST(SkinGen, TwoRunsWriteIdenticalBytesAndTheBuildTreeHoldsThem) {
    tTempFolder temp;
    ASSERT_EQ(writeSkin(temp.file("one"), skinImages()), 0);
    // The second output path ends in a slash, so the writer is also checked to give the same bytes
    // whether or not the folder is spelled with a trailing separator.
    ASSERT_EQ(writeSkin(temp.file("two") + "/", skinImages()), 0);
    size_t files = 0;
    // Walks the first output only, then looks up each file by its relative path in the second run
    // and in the build tree. A file missing from either reads as empty and fails the comparison.
    for (const auto& entry : fs::recursive_directory_iterator(temp.file("one"))) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), temp.file("one"));
        const std::string bytes = readFile(entry.path());
        EXPECT_FALSE(bytes.empty()) << relative;
        EXPECT_EQ(bytes, readFile(fs::path(temp.file("two")) / relative)) << relative;
        EXPECT_EQ(bytes, readFile(kSkinsRoot / relative)) << relative;
    }
    // Every skin's images at every scale and its colours, and the list: no temporary file left
    // behind.
    EXPECT_EQ(files, skinLooks().size() * (skinImages().size() * std::size(kSkinScales) + 1) + 1);
}

TEST(SkinGen, RefusesTablesTheEditorCannotReadAndWritesNothing) {
    const tSkinImage plain{"plain", 10, 10, 1, tFrameLayout::stacked, {}};
    // Pairs a valid image with the bad one, so any refusal in those cases comes from the bad entry
    // and not from an otherwise empty table.
    auto with = [&](tSkinImage image) { return std::vector<tSkinImage>{plain, std::move(image)}; };
    const struct {
        const char* what;
        std::vector<tSkinImage> table;
    } cases[] = {
        {"leading zeros only", {{"knob01", 10, 10, 1, {}, {}}, {"knob1", 10, 10, 1, {}, {}}}},
        {"digits then e", with({"cell2e", 10, 10, 1, {}, {}})},
        {"digits then a dot", with({"scale1.5", 10, 10, 1, {}, {}})},
        {"fractional frames", with({"strip", 10, 25, 2, tFrameLayout::stacked, {}})},
        {"fractional side frames", with({"wheel", 25, 10, 2, tFrameLayout::sideBySide, {}})},
        {"wider than cairo draws at 2x", with({"wide", 20000, 10, 1, {}, {}})},
        {"too many pixels at 2x", with({"huge", 4000, 2000, 1, {}, {}})},
    };
    for (const auto& c : cases) {
        tTempFolder temp;
        std::string problem;
        // Each bad table must be refused with EINVAL and a described problem before anything is
        // written: the output folder may not exist afterwards, not even empty.
        EXPECT_EQ(writeSkin(temp.file("skins"), c.table, &problem), EINVAL) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
        EXPECT_FALSE(fs::exists(temp.file("skins"))) << c.what;
    }
}

TEST(SkinGen, GeneratorCommandLine) {
    tTempFolder temp;
    // Creates a regular file where the last case asks for an output folder, which the generator
    // must refuse with status 1.
    std::ofstream(temp.file("plain")) << "not a folder";
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--out", temp.file("skins/deep")}, 0}, {{}, 2}, {{"--out"}, 2}, {{"--bogus"}, 2}, {{"--help"}, 0},
        {{"--out", temp.file("plain")}, 1},
    };
    for (const auto& c : cases) {
        // The generator's own path goes first, as the program name, and every run uses the
        // temporary folder as its working directory.
        std::vector<std::string> args = {ONDRIX_SKINGEN_PATH};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(runProcess(args, temp.path()).status, c.status)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    // Only the first case writes output; these checks show it wrote the image list and the scale-2
    // image file of the Default skin into the nested folder.
    EXPECT_TRUE(fs::exists(temp.file("skins/deep/images.lst")));
    EXPECT_TRUE(fs::exists(temp.file("skins/deep/Default/knob1-big-left@2x.png")));
}

} // namespace
