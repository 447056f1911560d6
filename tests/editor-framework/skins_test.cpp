// The skinned editor's skins: the image list, the variant search, the scale a skin loads at, the
// colour file, lookups and frees, the skin record shared between instances, and a reload that
// swaps pixels inside the images the controls hold. Skins are written by the test-skin writer
// into a temporary skins root; the editor is the skinned test editor on the null platform.
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVGSkin.h"
#include "framework/core/kavoStr.h"
#include "framework/files/kavoFileCFG.h"
#include "framework/shell/kavoVSTInstrument.h"
#include "platform/gui/CBitmap.h"
#include "platform/os/osScreens.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/editorHarness.h"
#include "tests/support/guiHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testSkin.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

// Copies the process-wide name list into strings, in the order the list holds, so a test can
// compare it with a vector literal.
std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    const auto& list = kavo::vgFnameImages();
    for (int i = 0; i < list.len(); ++i)
        names.push_back(list.getItem(i)->c());
    return names;
}

// The pixel of a bitmap, in its own pixels.
CColor pixelOf(CBitmap* bitmap, int x, int y) {
    // Reads the platform bitmap, so coordinates are in the file's pixels and not scaled by the
    // bitmap's factor.
    return bitmap->getPlatformBitmap()->getPixel(x, y);
}

std::string pngHeader(uint32_t width, uint32_t height) {
    return tTestSkinWriter::pngHeader(width, height);
}

// Most significant byte first, the order PNG uses for chunk lengths: 0x0640000A gives the bytes 06
// 40 00 0A.
std::string bigEndian32(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Turns the PNG at the path into one of the same pixels whose header is followed by a text chunk
// of `textBytes` bytes: a hole in the file (no disk taken), zeros to whoever reads it. The chunk's
// checksum is wrong, which a reader forgives in a chunk it may skip.
bool stuffWithText(const std::string& path, uint32_t textBytes) {
    std::string png;
    {
        std::ifstream in(path, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The signature and the header chunk: 8 + 4 + 4 + 13 + 4 bytes.
    constexpr std::size_t kHeaderEnd = 33;
    // A file no longer than the signature and header chunk has nothing after the header to keep.
    if (png.size() <= kHeaderEnd) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The new chunk's length and type go right after the header chunk.
    out << png.substr(0, kHeaderEnd) << bigEndian32(textBytes) << "tEXt";
    // Seeking past the end of the file just truncated leaves the text bytes unwritten; for 100 MiB
    // of text the file grows by 104,857,612 bytes: 4 of length, 4 of type, the text and 4 of
    // checksum.
    out.seekp(std::streamoff(kHeaderEnd + 8) + textBytes);
    // A zero checksum, then every chunk that followed the header, unchanged.
    out << bigEndian32(0) << png.substr(kHeaderEnd);
    // False if any write failed.
    return bool(out);
}

OsScreen screenOfScale(int factor) {
    OsScreen screen;
    screen.frame = {0, 0, 1920, 1080};
    screen.displayNumber = 1;
    screen.pixelWidth = 1920;
    screen.pixelHeight = 1080;
    // The second mode is factor times the first on each side; with factor 2 the editor's system
    // scale comes out as 200.
    screen.modes = {{1920, 1080, true, true}, {1920 * factor, 1080 * factor, true, true}};
    return screen;
}

// A skinned test synthesizer with its editor on the null platform and a fresh skins root.
struct tSkinnedInstance {
    tEditorHost host;
    tSkinnedTestEditor* editor = nullptr; // owned by the plug-in
    int parent = 0;

    // Loaded but not started; if the effect fails to load, editor stays null, and every user
    // asserts it before use.
    explicit tSkinnedInstance(const tTestSkinWriter& skins) {
        if (!host.loadEffect(&SkinnedTestSynth::build)) return;
        editor = SkinnedTestSynth::editorOf(host.plugin());
        // Points this editor at the test's folder, so each instance reads the temporary skins.
        editor->setSkinsRoot(skins.root());
    }
    bool open() { return editor->open(&parent); }
};

class Skins : public ::testing::Test {
protected:
    // The first assert fails if an earlier test left images in the shared record; removeAll lets
    // loadImageList read the list again.
    void SetUp() override {
        // The list is read once per process; every test here starts from none. The editors of
        // earlier tests gave the shared images back.
        ASSERT_EQ(kavo::vgSkin().images, nullptr);
        kavo::vgFnameImages().removeAll();
        ASSERT_NE(first.editor, nullptr);
        editor = first.editor;
    }
    void TearDown() override { osResetScreens(); }

    // Writes the list and one skin of the images.
    void writeSkin(const std::string& name, const std::vector<tTestImage>& images) {
        ASSERT_TRUE(skins.writeList(images));
        ASSERT_TRUE(skins.writeSkin(name, images));
    }
    std::string errorLine(const std::string& text) { return "[ERROR] kavoVSTEditor: " + text; }

    // first is declared after temp, skins and platform, so it is destroyed before them: the
    // instance gives its images back while the null platform and the temporary folder still exist.
    tTempFolder temp;
    tTestSkinWriter skins{temp.file("skins")};
    tLogLines log;
    tNullPlatformScope platform;
    tSkinnedInstance first{skins};
    tSkinnedTestEditor* editor = nullptr;
};

// ---- The image list ---------------------------------------------------------------------------------

TEST_F(Skins, ImageListIsTrimmedSortedAndReadOncePerProcess) {
    // Spaces, a tab and a carriage return are trimmed, the empty line is dropped, and the names
    // are sorted with '$' before letters.
    ASSERT_TRUE(skins.writeList(std::vector<std::string>{"  knob \r", "", "\t$logo"}));
    EXPECT_TRUE(editor->loadImageList());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"$logo", "knob"}));

    ASSERT_TRUE(skins.writeList(std::vector<std::string>{"other"}));
    // A second read in the same process is refused quietly: false, the old names kept, no error
    // line.
    EXPECT_FALSE(editor->loadImageList());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"$logo", "knob"}));
    EXPECT_EQ(log.count("[ERROR]"), 0);
}

TEST_F(Skins, AMissingImageListIsLoggedAndLeavesNothingToLoad) {
    EXPECT_FALSE(editor->loadImageList());
    EXPECT_EQ(log.count("[ERROR] " + skins.root() +
                        "images.lst - The image list could not be read. No skin can be shown."),
              1);
    EXPECT_TRUE(listedNames().empty());
    // With no names, loadImages has nothing to load and fails, and the record's image table stays
    // null.
    EXPECT_FALSE(editor->loadImages("Default", 100));
    EXPECT_EQ(editor->getCurrentSkin()->images, nullptr);
}

TEST_F(Skins, ImageListRefusesOverlongLinesAndNamesBeyondTheBound) {
    // The first line is one character past the line bound and refused; the second, exactly at it,
    // is kept; the blank one is skipped; then ten more numbered names than the name bound allows.
    std::vector<std::string> lines = {std::string(kavo::kMaxImageListLine + 1, 'x'),
                                      std::string(kavo::kMaxImageListLine, 'y'), "   "};
    for (int i = 0; i < kavo::kMaxImageNames + 10; ++i)
        lines.push_back("n" + std::to_string(i));
    ASSERT_TRUE(skins.writeList(lines));

    EXPECT_TRUE(editor->loadImageList());
    const std::vector<std::string> names = listedNames();
    ASSERT_EQ(int(names.size()), kavo::kMaxImageNames);
    // The names are kept in file order, so the y line, second in the file, is among those taken
    // although it sorts last.
    EXPECT_EQ(names.back(), std::string(kavo::kMaxImageListLine, 'y'));
    EXPECT_EQ(names.front(), "n0");
    // n4094 before the y line shows the sort is natural, not by characters, since by characters
    // n999 would come after it.
    EXPECT_EQ(names[names.size() - 2], "n4094") << "the names after the bound are the ones refused";
    // Both kinds of refusal, lines too long and names past the bound, share one error line.
    EXPECT_EQ(log.count(errorLine("image list lines refused")), 1);
}

TEST_F(Skins, AnImageListPastItsByteBoundIsRefusedWhole) {
    const std::string list = skins.root() + "images.lst";
    // Names, then a hole up to 1 GiB: read once and only up to the bound.
    ASSERT_TRUE(skins.writeList(std::vector<std::string>{"knob", "panel"}));
    // resize_file pads the list with a hole up to 1 GiB; the list is refused by its size alone and
    // nothing else is logged.
    std::filesystem::resize_file(list, 1ull << 30);
    EXPECT_FALSE(editor->loadImageList());
    EXPECT_TRUE(listedNames().empty());
    EXPECT_EQ(
        log.count("[ERROR] " + list +
                  " - The image list is larger than 1048576 bytes and was refused. No skin can be shown."),
        1);
    EXPECT_EQ(log.count("[ERROR]"), 1);

    // At the bound the list is taken.
    std::string text = "knob\r\n panel\n";
    // Padded with newlines to exactly kMaxImageListBytes: the carriage return and the leading
    // space are trimmed as before, and the blank lines skipped.
    text.resize(kavo::kMaxImageListBytes, '\n');
    ASSERT_TRUE(skins.writeFile("images.lst", text));
    log.clear();
    EXPECT_TRUE(editor->loadImageList());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"knob", "panel"}));
    EXPECT_EQ(log.count("[ERROR]"), 0);
}

// ---- Finding the file for a scale ---------------------------------------------------------------------

TEST_F(Skins, VariantSearchTriesFactorsDownwardAndLogsWhatItCannotFind) {
    // Each image lists the factors it is written for; names starting with '$' live in the skins
    // root, not in the skin's folder.
    const std::vector<tTestImage> images = {
        {"double", 4, 4, 1, {1, 2}},
        {"triple", 4, 4, 1, {1, 2, 3}},
        {"plain", 4, 4, 1, {1}},
        {"$root", 4, 4, 1, {1, 2}},
    };
    ASSERT_TRUE(skins.writeSkin("S", images));
    const std::string folder = skins.root() + "S/";
    // Each row: the image and percent asked, the percent answered, the path written back and
    // whether the miss was logged.
    struct Case {
        const char* image;
        int percent;
        int answer;
        std::string path;
        bool logged;
    } const cases[] = {
        {"double", 200, 200, folder + "double@2x.png", false},
        {"plain", 200, 100, folder + "plain.png", false},
        {"triple", 250, 300, folder + "triple@3x.png", false},
        {"double", 250, 200, folder + "double@2x.png", false},
        {"plain", 250, 50, folder + "plain.png", true},
        {"plain", 150, 50, folder + "plain.png", true},
        {"double", 150, 200, folder + "double@2x.png", false},
        {"triple", 300, 300, folder + "triple@3x.png", false},
        {"plain", 100, 100, folder + "plain.png", false},
        {"missing", 100, 0, folder + "missing.png", true},
        {"double", 80, 80, folder + "double.png", true},
        {"$root", 200, 200, skins.root() + "$root@2x.png", false},
        {"$root", 100, 100, skins.root() + "$root.png", false},
        {"$gone", 200, 0, skins.root() + "$gone.png", false},
    };
    // At 200 the 2x file is taken when it exists and the plain one otherwise, with 100 answered
    // and nothing logged; at 250 the 3x file is tried first, so triple answers 300 and double
    // falls back to its 2x file. A missing image in the skin answers 0 and logs; a missing '$'
    // image answers 0 silently.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " at " + std::to_string(c.percent));
        log.clear();
        kavoStr path;
        EXPECT_EQ(editor->makeSkinImagePathExistScale(&path, "S", c.image, c.percent), c.answer);
        EXPECT_STREQ(path.c(), c.path.c_str());
        // Strips ".png": the log line names the file without its extension.
        const std::string base = c.path.substr(0, c.path.size() - 4);
        EXPECT_EQ(log.count(errorLine("failed to find image file : " + base)), c.logged ? 1 : 0);
        EXPECT_EQ(log.count("[ERROR]"), c.logged ? 1 : 0);
    }
    // A null path still gets the percent answered.
    EXPECT_EQ(editor->makeSkinImagePathExistScale(nullptr, "S", "triple", 300), 300);
}

// The first listed image resolves the percent; every other image is then taken at that factor from
// whatever file it has.
TEST_F(Skins, TheFirstListedImageDecidesTheScaleOfTheWholeSkin) {
    // "a-first" sorts first; "b" has no variant in two of the skins.
    writeSkin("Twice", {{"a-first", 8, 6, 1, {1, 2}}, {"b", 6, 4, 1, {1, 2}}});
    ASSERT_TRUE(skins.writeSkin("Plain", {{"a-first", 8, 6, 1, {1}}, {"b", 6, 4, 1, {1, 2}}}));
    ASSERT_TRUE(skins.writeSkin("Mixed", {{"a-first", 8, 6, 1, {1, 2}}, {"b", 6, 4, 1, {1}}}));
    ASSERT_TRUE(editor->loadImageList());
    kavo::tVGSkin* record = editor->getCurrentSkin();

    struct Case {
        const char* skin;
        int percent;
        int resolved;
        int bFactor;      // the file b came from
        bool firstLogged; // no file found for the first image at the percent asked
    } const cases[] = {
        {"Twice", 200, 200, 2, false},
        {"Twice", 100, 100, 1, false},
        {"Plain", 150, 100, 1, true}, // 2x only is tried for the first image, then it falls to 100
        {"Plain", 200, 100, 1, false},
        {"Mixed", 200, 200, 1, false}, // b has only its plain file, and gets the skin's factor all the same
    };
    // Plain at 150: its first image has only a plain file, so the skin resolves to 100 and the
    // miss is logged, while at 200 it resolves to 100 with no log. Mixed at 200 keeps 200 though b
    // has only its plain file.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " at " + std::to_string(c.percent));
        log.clear();
        ASSERT_TRUE(editor->loadImages(c.skin, c.percent));
        // Every call loads into the same record; its address never changes.
        EXPECT_EQ(editor->getCurrentSkin(), record);
        EXPECT_STREQ(record->name.c(), c.skin);
        EXPECT_EQ(record->scalePercent, c.resolved);
        const double factor = c.resolved / 100.0;
        for (int i = 0; i < 2; ++i) {
            CBitmap* image = record->images[i];
            ASSERT_NE(image, nullptr);
            EXPECT_DOUBLE_EQ(image->getPlatformBitmap()->getScaleFactor(), factor);
        }
        CBitmap* first = record->images[0];
        CBitmap* b = record->images[1];
        EXPECT_EQ(pixelOf(first, 0, 0), tTestSkinWriter::frameColor(c.skin, "a-first", 0, c.resolved / 100));
        EXPECT_EQ(pixelOf(b, 0, 0), tTestSkinWriter::frameColor(c.skin, "b", 0, c.bFactor));
        EXPECT_DOUBLE_EQ(first->getWidth(), 8.0);
        // b's width in points is its file width times its file factor over the skin's: Mixed at
        // 200 gives 6 x 1 / 2 = 3, Twice at 200 gives 6 x 2 / 2 = 6; the first image's file always
        // matches the skin's factor, so it stays 8 wide.
        EXPECT_DOUBLE_EQ(b->getWidth(), 6.0 * c.bFactor / factor);
        EXPECT_EQ(log.count(errorLine("failed to find image file : " + skins.root() + c.skin + "/a-first")),
                  c.firstLogged ? 1 : 0);
        EXPECT_EQ(log.count("[ERROR]"), c.firstLogged ? 1 : 0);
    }
}

TEST_F(Skins, TheSystemScaleMultipliesThePercentAsked) {
    writeSkin("Mixed", {{"a-first", 8, 6, 1, {1, 2}}, {"b", 6, 4, 1, {1}}});
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());
    osSetScreens({screenOfScale(2)});
    ASSERT_EQ(editor->getSystemScale(), 200);

    // Asked 100 with the system at 200, the skin loads at 200, as the log's percent shows.
    ASSERT_TRUE(editor->loadImages("Mixed", 100));
    kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_EQ(record->scalePercent, 200);
    EXPECT_DOUBLE_EQ(record->images[0]->getPlatformBitmap()->getScaleFactor(), 2.0);
    EXPECT_EQ(pixelOf(record->images[0], 0, 0), tTestSkinWriter::frameColor("Mixed", "a-first", 0, 2));
    // Pinned as designed: the plain file shows at half its size.
    EXPECT_DOUBLE_EQ(record->images[1]->getPlatformBitmap()->getScaleFactor(), 2.0);
    // The plain file's 6 pixels at factor 2 make 3 points.
    EXPECT_DOUBLE_EQ(record->images[1]->getWidth(), 3.0);
    EXPECT_EQ(log.count("kavoVSTEditor:loadImages(Mixed 200%)"), 1);
}

// ---- Colours ----------------------------------------------------------------------------------------

TEST_F(Skins, ColourFileKeysAndValues) {
    writeSkin("C", {{"a-first"}});
    // Colours are stored in key order: font-default, font-second, font-glossy, font-highlight,
    // font-disabled, then the same five for back; a key that matches none, like Back-second with
    // its capital, leaves its slot white, as an empty value does.
    ASSERT_TRUE(skins.writeColors("C", {
                                           {"font-default", ""},
                                           {"font-second", "123456789A"},
                                           {"font-glossy", "FFx00"},
                                           {"font-highlight", "00FF0080"},
                                           {"font-disabled", "zz"},
                                           {"back-default", "FF"},
                                           {"back-glossy", "80402010"},
                                           {"back-highlight", "abcdef12"},
                                           {"back-disabled", "1 2"},
                                           {"Back-second", "00000000"},
                                       }));
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(editor->loadImages("C", 100));
    ASSERT_TRUE(editor->loadColors());
    const kavo::tVGSkin* record = editor->getCurrentSkin();
    ASSERT_EQ(record->colorCount, 10);
    const CColor white{255, 255, 255, 255};
    // Worked values: "123456789A" keeps its last eight digits 3456789A; "FFx00" stops at the x,
    // and its "FF", like back-default's, fills from the right as alpha FF; "1 2" stops at the
    // space and gives alpha 1; "zz" has no digit and gives all zeros.
    const CColor expected[10] = {
        white,                    // empty value
        {0x34, 0x56, 0x78, 0x9A}, // the last eight digits
        {0, 0, 0, 0xFF},          // up to the first other character
        {0, 255, 0, 128},         // font-highlight
        {0, 0, 0, 0},             // no digit at all
        {0, 0, 0, 255},           // fewer digits count from the right
        white,                    // back-second: the key's letter case counts
        {0x80, 0x40, 0x20, 0x10},
        {0xAB, 0xCD, 0xEF, 0x12},
        {0, 0, 0, 1},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record->colors[i], expected[i]);
    }

    // A missing file leaves the colours as they were.
    const CColor* table = record->colors;
    EXPECT_FALSE(editor->loadColors(kavoStr((skins.root() + "C/none.txt").c_str())));
    // A folder in place of the file also fails.
    EXPECT_FALSE(editor->loadColors(kavoStr((skins.root() + "C").c_str())));
    // So does a file past the reader's bounds, whatever it holds.
    ASSERT_TRUE(skins.writeFile("C/colors.txt",
                                "font-highlight = FF\n" + std::string(kavoFileCFG::kMaxFileBytes, '\n')));
    EXPECT_FALSE(editor->loadColors());
    EXPECT_EQ(record->colors, table);
    EXPECT_EQ(record->colorCount, 10);
    EXPECT_EQ(record->colors[3], expected[3]);
}

// ---- Loading, lookups and frees -------------------------------------------------------------------------

TEST_F(Skins, LoadSkinFallsBackToDefaultAndRedrawsTheFrame) {
    // knob holds three frames stacked in rows, vfader two frames side by side.
    writeSkin("Default", {{"a-first", 8, 6}, {"knob", 5, 12, 3}, {"vfader", 20, 10, 2, {1}, true}});
    ASSERT_TRUE(skins.writeColors("Default", {{"font-default", "102030FF"}}));
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());

    // A missing folder is only a warning: Default is loaded in its place and the call returns
    // true.
    EXPECT_TRUE(editor->loadSkin("Gone", 100));
    EXPECT_EQ(log.count("(warning) kavoVSTEditor: skin folder not found: " + skins.root() + "Gone"), 1);
    EXPECT_EQ(log.count("kavoVSTEditor:loadSkin(  Default 100%)"), 1);
    const kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_STREQ(record->name.c(), "Default");
    EXPECT_EQ(record->colors[0], (CColor{0x10, 0x20, 0x30, 0xFF}));
    CBitmap* knob = editor->findImage("knob");
    ASSERT_NE(knob, nullptr);
    // Row 8 lies in knob's third frame: its 12 rows hold three frames of 4 rows each.
    EXPECT_EQ(pixelOf(knob, 0, 4 * 2), tTestSkinWriter::frameColor("Default", "knob", 2));
    // The last image found is reported by its full size, all frames together.
    EXPECT_EQ(editor->getLastImageRect(), CRect(0, 0, 5, 12));
    CBitmap* fader = editor->findImage("vfader");
    ASSERT_NE(fader, nullptr);
    // Columns 9 and 10 lie on either side of vfader's frame boundary, 10 columns per frame.
    EXPECT_EQ(pixelOf(fader, 9, 9), tTestSkinWriter::frameColor("Default", "vfader", 0));
    EXPECT_EQ(pixelOf(fader, 10, 0), tTestSkinWriter::frameColor("Default", "vfader", 1));

    // A skin whose colour file is missing or refused is reported by the file's name, and the
    // default skin comes instead of it; without its own colours the default skin stays, told so.
    tAlertRecorder alerts;
    const std::vector<tTestImage> images = {{"a-first", 8, 6}, {"knob", 5, 12, 3}, {"vfader", 20, 10}};
    ASSERT_TRUE(skins.writeSkin("NoColours", images));
    ASSERT_TRUE(skins.writeSkin("BigColours", images));
    ASSERT_TRUE(skins.writeFile("BigColours/colors.txt",
                                "font-default = FFFFFFFF\n" + std::string(kavoFileCFG::kMaxFileBytes, '\n')));
    const std::string why = "The colour file is missing, cannot be read or is larger than 1048576 bytes. ";
    for (const char* skin : {"NoColours", "BigColours"}) {
        SCOPED_TRACE(skin);
        const std::size_t before = alerts.alerts().size();
        // Each fallback reloads the same record and knob bitmap found above, so the earlier
        // pointers still show Default.
        EXPECT_TRUE(editor->loadSkin(skin, 100));
        EXPECT_STREQ(record->name.c(), "Default");
        EXPECT_EQ(pixelOf(knob, 0, 0), tTestSkinWriter::frameColor("Default", "knob", 0));
        EXPECT_EQ(record->colors[0], (CColor{0x10, 0x20, 0x30, 0xFF}));
        ASSERT_EQ(alerts.alerts().size(), before + 1);
        EXPECT_EQ(alerts.alerts().back().style, OsAlertStyle::critical);
        EXPECT_EQ(alerts.alerts().back().informative,
                  skins.root() + skin + "/colors.txt\n\n" + why + "The skin \"Default\" is shown instead.");
    }
    std::filesystem::remove(skins.root() + "Default/colors.txt");
    // With Default's own colour file gone too, loadSkin returns false and stays on Default; two
    // boxes come, one for NoColours' file and one for Default's, making four with the loop's two.
    EXPECT_FALSE(editor->loadSkin("NoColours", 100));
    EXPECT_STREQ(record->name.c(), "Default");
    EXPECT_EQ(pixelOf(knob, 0, 0), tTestSkinWriter::frameColor("Default", "knob", 0));
    ASSERT_EQ(alerts.alerts().size(), 4u);
    EXPECT_EQ(alerts.alerts()[3].informative,
              skins.root() + "Default/colors.txt\n\n" + why + "Its text may be hard to read.");
}

TEST_F(Skins, LookupsSettersAndFrees) {
    // Sorted, the images are a-first, handle and knob at indices 0, 1 and 2.
    writeSkin("Default", {{"a-first", 8, 6}, {"handle", 4, 2}, {"knob", 5, 12, 3}});
    EXPECT_EQ(editor->findImage("knob"), nullptr) << "nothing loaded yet";
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(editor->loadImages("Default", 100));
    log.clear();

    EXPECT_EQ(editor->findImage("unlisted"), nullptr);
    EXPECT_EQ(log.count("(warning) kavoVSTEditor::findImage(unlisted) - not found"), 1);
    EXPECT_EQ(editor->findImage(nullptr), nullptr);
    EXPECT_EQ(editor->findImage(""), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << "no name logs nothing";
    // A failed lookup leaves the last image rectangle empty.
    EXPECT_EQ(editor->getLastImageRect(), CRect());

    kavo::tVGSkin* record = editor->getCurrentSkin();
    CBitmap* first = record->images[0];
    // Index 0 is a real answer, distinct from -1 for an image not found.
    EXPECT_EQ(editor->findImageIndex(first, nullptr), 0) << "the first position counts";
    EXPECT_EQ(editor->findImageIndex(record->images[2], record), 2);
    EXPECT_EQ(editor->findImageIndex(nullptr, nullptr), -1);

    auto* control = new CControl(CRect(0, 0, 10, 10));
    EXPECT_TRUE(editor->setControlImage(control, "knob"));
    EXPECT_EQ(control->getBackground(), record->images[2]);
    EXPECT_FALSE(editor->setControlImage(control, "unlisted"));
    EXPECT_EQ(control->getBackground(), record->images[2]) << "a name not found keeps the background";
    // A null name clears the background and still returns false.
    EXPECT_FALSE(editor->setControlImage(control, nullptr));
    EXPECT_EQ(control->getBackground(), nullptr);
    EXPECT_FALSE(editor->setControlImage(nullptr, "knob"));

    auto* fader = new vgcFader(CRect(0, 0, 40, 10), nullptr, 1, nullptr, nullptr, kHorizontal, CPoint());
    EXPECT_TRUE(editor->setFaderHandleImage(fader, "handle"));
    EXPECT_EQ(fader->getHandle(), record->images[1]);
    EXPECT_FALSE(editor->setFaderHandleImage(fader, "unlisted"));
    EXPECT_EQ(fader->getHandle(), record->images[1]);
    EXPECT_FALSE(editor->setFaderHandleImage(nullptr, "handle"));

    // A freed slot is empty; a control that shows the image keeps it until it lets go.
    control->setBackground(record->images[2]);
    // freeImage empties the slot; the control, holding its own reference, still has the 5-wide
    // image.
    EXPECT_TRUE(editor->freeImage("knob"));
    EXPECT_EQ(record->images[2], nullptr);
    EXPECT_EQ(control->getBackground()->getWidth(), 5.0);
    EXPECT_FALSE(editor->freeImage("unlisted"));
    EXPECT_FALSE(editor->freeImage(static_cast<const char*>(nullptr)));
    // Freeing a null bitmap counts as done.
    EXPECT_TRUE(editor->freeImage(static_cast<CBitmap*>(nullptr)));
    EXPECT_EQ(editor->findImage("knob"), nullptr);
    // The control and the fader were never added to a frame, so the test releases its own
    // references.
    control->forget();
    fader->forget();
}

TEST_F(Skins, GetSkinsListsTheFoldersInNaturalOrder) {
    for (const char* name : {"Skin10", "Default", "Skin9"})
        ASSERT_TRUE(skins.writeSkin(name, {{"a-first"}}));
    ASSERT_TRUE(skins.writeList(std::vector<std::string>{"a-first"}));
    // A file beside the folders is not listed.
    ASSERT_TRUE(skins.writeFile("$logo.png", "not a folder"));

    ferolArrayString* list = editor->getSkins();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < list->len(); ++i)
        names.push_back(list->getItem(i)->c());
    // Natural order puts Skin9 before Skin10, which plain character order would reverse.
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Skin9", "Skin10"}));
    // getSkins returns one list the editor keeps; a second call empties and refills it, so it
    // holds three names, not six.
    EXPECT_EQ(editor->getSkins(), list) << "one list, refilled";
    EXPECT_EQ(list->len(), 3);
}

TEST_F(Skins, SetSkinLoadsAtTheScaleItSetsAndKeepsTheStoredPercent) {
    writeSkin("Default", {{"a-first", 8, 6, 1, {1, 2}}});
    ASSERT_TRUE(skins.writeSkin("Other", {{"a-first", 8, 6, 1, {1, 2}}}));
    for (const char* skin : {"Default", "Other"})
        ASSERT_TRUE(skins.writeColors(skin, {{"font-default", "FFFFFFFF"}}));
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());

    // setSkin sets the scale and loads at it; at 115 the 2x file of a-first is not taken, so the
    // record resolves to 100.
    editor->setSkin("Other", 115);
    EXPECT_DOUBLE_EQ(editor->getScale(), 1.15);
    EXPECT_EQ(editor->getScalePercent(), 115);
    // 1.15 x 100 lies just below 115: the skin loads at the percent asked, not one below.
    EXPECT_EQ(log.count("kavoVSTEditor:loadSkin(  Other 115%)"), 1);
    EXPECT_STREQ(editor->getCurrentSkin()->name.c(), "Other");
    EXPECT_EQ(editor->getCurrentSkin()->scalePercent, 100);

    // An empty name and 0 reload the current skin at the stored 115.
    editor->setSkin("", 0);
    EXPECT_EQ(editor->getScalePercent(), 115);
    EXPECT_EQ(log.count("kavoVSTEditor:loadSkin(  Other 115%)"), 2);

    // At 150 the 2x file is taken, so the record resolves to 200, and the skin is the one applied.
    editor->setSkin("Default", 150);
    EXPECT_STREQ(editor->getCurrentSkin()->name.c(), "Default");
    EXPECT_EQ(editor->getCurrentSkin()->scalePercent, 200);
    EXPECT_EQ(editor->getAppliedSkin(), editor->getCurrentSkin());
}

// ---- Reload and refused images ----------------------------------------------------------------------------

TEST_F(Skins, AReloadSwapsThePixelsInsideTheSameImages) {
    const std::vector<tTestImage> images = {{"a-first", 40, 30}, {"b", 40, 30}};
    writeSkin("A", images);
    ASSERT_TRUE(skins.writeSkin("B", images));
    for (const char* skin : {"A", "B"})
        ASSERT_TRUE(skins.writeColors(skin, {{"font-default", "FFFFFFFF"}}));
    // The control's rectangle covers the back-buffer pixel (30, 410) read below.
    const CRect shows(20, 400, 60, 430);
    CControl* control = nullptr;
    editor->onOpen = [&](tSkinnedTestEditor& ed) { control = ed.addControl(new CControl(shows, &ed, 9)); };
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(editor->loadSkin("A", 100));
    ASSERT_TRUE(editor->setControlImage(control, "b"));
    editor->idle();
    CFrame* frame = editor->getFrame();
    EXPECT_EQ(frame->platformBackBuffer()->getPixel(30, 410), tTestSkinWriter::frameColor("A", "b"));

    kavo::tVGSkin* record = editor->getCurrentSkin();
    // The bitmap addresses before the reload, compared afterwards.
    const std::vector<CBitmap*> before(record->images, record->images + 2);
    ASSERT_TRUE(editor->loadSkin("B", 100));
    EXPECT_EQ(editor->getCurrentSkin(), record) << "one instance: the shared record is reloaded";
    EXPECT_EQ(std::vector<CBitmap*>(record->images, record->images + 2), before);
    // The control still holds the same bitmap; only its pixels change, and the next idle redraws
    // them.
    EXPECT_EQ(control->getBackground(), before[1]);
    EXPECT_EQ(pixelOf(before[0], 0, 0), tTestSkinWriter::frameColor("B", "a-first"));
    editor->idle();
    EXPECT_EQ(frame->platformBackBuffer()->getPixel(30, 410), tTestSkinWriter::frameColor("B", "b"));

    // An image whose header claims more pixels than any skin needs is refused before decoding;
    // its slot keeps the pixels it had.
    ASSERT_TRUE(skins.writeFile("A/b.png", pngHeader(40000, 10)));
    log.clear();
    ASSERT_TRUE(editor->loadSkin("A", 100));
    EXPECT_EQ(log.count(errorLine("failed to load image file : " + skins.root() + "A/b.png")), 1);
    EXPECT_EQ(record->images[1], before[1]);
    EXPECT_EQ(pixelOf(before[1], 0, 0), tTestSkinWriter::frameColor("B", "b"));
    // The reload is partial: a-first takes A's pixels while b keeps B's.
    EXPECT_EQ(pixelOf(before[0], 0, 0), tTestSkinWriter::frameColor("A", "a-first"));
}

TEST_F(Skins, ASkinOverThePixelBudgetIsRefusedAndTheSkinShownStays) {
    const std::vector<tTestImage> images = {{"a-first", 8, 6}, {"b", 6, 4}, {"c"}, {"d"}, {"e"}};
    writeSkin("Default", images);
    ASSERT_TRUE(skins.writeColors("Default", {{"font-default", "102030FF"}}));
    // Each image within its own bound; five of them hold 80 M pixels, four exactly the budget.
    for (const char* name : {"a-first", "b", "c", "d", "e"}) {
        // 4,096 x 4,096 is 16,777,216 pixels each; Huge has five, 83,886,080, and Full skips e and
        // has four, 67,108,864, the budget exactly.
        ASSERT_TRUE(skins.writeFile(std::string("Huge/") + name + ".png", pngHeader(4096, 4096)));
        if (name[0] == 'e') continue;
        ASSERT_TRUE(skins.writeFile(std::string("Full/") + name + ".png", pngHeader(4096, 4096)));
    }
    for (const char* skin : {"Huge", "Full"})
        ASSERT_TRUE(skins.writeColors(skin, {{"font-default", "FFFFFFFF"}}));
    tAlertRecorder alerts;
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());
    const std::string refusal = skins.root() +
                                "Huge - Its images hold 83886080 pixels at 100 %, more than the "
                                "67108864 pixels a skin may hold. It was not loaded.";

    // With no skin shown yet the default one comes instead.
    EXPECT_TRUE(editor->loadSkin("Huge", 100));
    kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_STREQ(record->name.c(), "Default");
    ASSERT_NE(record->images[1], nullptr);
    EXPECT_EQ(pixelOf(record->images[1], 0, 0), tTestSkinWriter::frameColor("Default", "b"));
    EXPECT_EQ(record->colors[0], (CColor{0x10, 0x20, 0x30, 0xFF}));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].style, OsAlertStyle::critical);
    EXPECT_NE(alerts.alerts()[0].informative.find("Its images hold 83886080 pixels"), std::string::npos);
    EXPECT_EQ(log.count("[ERROR] " + refusal), 1);

    // A skin shown stays, under its own name, when another one is refused.
    CBitmap* shown = record->images[1];
    // With Default shown, the refused Huge changes nothing: same record, same bitmap, same name;
    // only a second box comes.
    editor->setSkin("Huge", 0);
    EXPECT_EQ(editor->getCurrentSkin(), record);
    EXPECT_STREQ(record->name.c(), "Default");
    EXPECT_EQ(record->images[1], shown);
    EXPECT_EQ(pixelOf(shown, 0, 0), tTestSkinWriter::frameColor("Default", "b"));
    EXPECT_EQ(alerts.alerts().size(), 2u);

    // Exactly the budget is taken (the headers alone decode to nothing, so the slots keep theirs).
    editor->setSkin("Full", 0);
    EXPECT_STREQ(record->name.c(), "Full");
    // Taken at the budget, with no box.
    EXPECT_EQ(alerts.alerts().size(), 2u);
}

TEST_F(Skins, ImageFilesLargerThanTheirPixelsAreRefusedBeforeTheyAreRead) {
    const std::vector<tTestImage> images = {{"a-first", 8, 6}, {"b", 6, 4}, {"c", 1, 1}};
    writeSkin("Default", images);
    ASSERT_TRUE(skins.writeColors("Default", {{"font-default", "102030FF"}}));
    // Three images of one pixel, each carrying 100 MiB of text: within the pixel budget many
    // times over, each file far beyond what its pixel explains, all of them beyond a skin's bytes.
    constexpr uint32_t kText = 100u << 20;
    // Both skins have three 1 x 1 images; Stuffed gets all three stuffed, OneStuffed only c.
    for (const char* skin : {"Stuffed", "OneStuffed"}) {
        ASSERT_TRUE(skins.writeSkin(skin, {{"a-first", 1, 1}, {"b", 1, 1}, {"c", 1, 1}}));
        ASSERT_TRUE(skins.writeColors(skin, {{"font-default", "FFFFFFFF"}}));
    }
    for (const char* name : {"a-first", "b", "c"})
        ASSERT_TRUE(stuffWithText(skins.imagePath("Stuffed", name), kText));
    ASSERT_TRUE(stuffWithText(skins.imagePath("OneStuffed", "c"), kText));
    tAlertRecorder alerts;
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());

    // Refused whole from the files' sizes, in a box, with the default skin instead: nothing of
    // them is read.
    const auto start = std::chrono::steady_clock::now();
    // Three files of over 100 MiB together pass the 268,435,456 bytes a skin's images may take, so
    // the refusal comes from file sizes alone, within the second the check allows.
    EXPECT_TRUE(editor->loadSkin("Stuffed", 100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_STREQ(record->name.c(), "Default");
    ASSERT_NE(record->images[2], nullptr);
    EXPECT_EQ(pixelOf(record->images[2], 0, 0), tTestSkinWriter::frameColor("Default", "c"));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].style, OsAlertStyle::critical);
    const std::string refusal = "Its image files at 100 % are larger than the 268435456 bytes a skin's "
                                "images may take. It was not loaded.";
    EXPECT_EQ(alerts.alerts()[0].informative, skins.root() + "Stuffed\n\n" + refusal);
    EXPECT_EQ(log.count("[ERROR] " + skins.root() + "Stuffed - " + refusal), 1);

    // One such file among good ones is refused alone, like an image too large: its slot keeps
    // what it showed.
    CBitmap* shown = record->images[2];
    log.clear();
    // OneStuffed's files total about 100 MiB, under the skin's byte bound, so the skin loads and
    // only c is refused, its size checked against its one pixel.
    EXPECT_TRUE(editor->loadSkin("OneStuffed", 100));
    EXPECT_STREQ(record->name.c(), "OneStuffed");
    EXPECT_EQ(pixelOf(record->images[0], 0, 0), tTestSkinWriter::frameColor("OneStuffed", "a-first"));
    EXPECT_EQ(record->images[2], shown);
    EXPECT_EQ(pixelOf(shown, 0, 0), tTestSkinWriter::frameColor("Default", "c"));
    EXPECT_EQ(log.count(errorLine("failed to load image file : " + skins.imagePath("OneStuffed", "c"))), 1);
    // An image refused alone brings no box.
    EXPECT_EQ(alerts.alerts().size(), 1u);
}

// The skin the instrument ships, at the largest scale the interface offers: within every budget.
TEST_F(Skins, TheDefaultSkinLoadsAtThreeHundredPercent) {
    // The shipped skins folder comes from the build's definition; the trailing slash makes it a
    // root like the others.
    editor->setSkinsRoot(ONDRIX_SKINS_DIR "/");
    tAlertRecorder alerts;
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());
    EXPECT_TRUE(editor->loadSkin("Default", 300));
    const kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_STREQ(record->name.c(), "Default");
    EXPECT_EQ(record->scalePercent, 200) << "its largest variant";
    const int count = kavo::vgFnameImages().len();
    EXPECT_GT(count, 100);
    // Every listed name got an image at 200.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(record->images[i], nullptr) << kavo::vgFnameImages().getItem(i)->c();
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(log.count("[ERROR]"), 0);
}

TEST(SkinImages, PngHeaderBoundsTable) {
    tTempFolder temp;
    tTestSkinWriter skins(temp.file("skins"));
    // Pads with zero bytes up to the size given, or cuts the string down to it.
    const auto sized = [](std::string bytes, int64_t size) {
        bytes.resize(std::size_t(size), '\0');
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool allowed;
    } const cases[] = {
        {"a small image", pngHeader(300, 200), true},
        {"the widest side", pngHeader(32767, 1), true},
        {"one beyond the side", pngHeader(32768, 1), false},
        {"forty thousand wide", pngHeader(40000, 10), false},
        {"16 M pixels exactly", pngHeader(4096, 4096), true},
        {"one row beyond 16 M pixels", pngHeader(4096, 4097), false},
        {"no width", pngHeader(0, 10), false},
        {"a claimed size that wraps in 32 bits", pngHeader(0xFFFFFFFF, 0xFFFFFFFF), false},
        {"cut inside the header", pngHeader(10, 10).substr(0, 20), false},
        {"a file as large as its pixels allow", sized(pngHeader(16, 16), kavo::maxImageFileBytes(256)), true},
        {"one byte more", sized(pngHeader(16, 16), kavo::maxImageFileBytes(256) + 1), false},
        {"no PNG", std::string(40, 'x'), false},
        {"another first chunk",
         [] {
             std::string bytes = pngHeader(10, 10);
             // Offset 12 is the first chunk's type: 8 signature bytes, then its 4-byte length.
             bytes.replace(12, 4, "IDAT");
             return bytes;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(skins.writeFile("probe.png", c.bytes));
        EXPECT_EQ(kavo::pngSizeAllowed(kavoStr((skins.root() + "probe.png").c_str())), c.allowed);
    }
    // A missing file is refused.
    EXPECT_FALSE(kavo::pngSizeAllowed(kavoStr((skins.root() + "none.png").c_str())));

    // A real image the writer made passes.
    ASSERT_TRUE(skins.writeImage("S", {"real", 12, 5, 2, {1}}));
    EXPECT_TRUE(kavo::pngSizeAllowed(kavoStr(skins.imagePath("S", "real").c_str())));
}

// ---- Sharing between instances ------------------------------------------------------------------------

TEST_F(Skins, InstancesShareOneRecordUntilOneLoadsAnotherSkin) {
    // "c" is missing from A, so the shared record holds an empty slot.
    writeSkin("A", {{"a-first", 10, 10}, {"b", 10, 10}});
    ASSERT_TRUE(skins.writeSkin("B", {{"a-first", 10, 10}, {"b", 10, 10}, {"c", 10, 10}}));
    // The list names c although A has no file for it.
    ASSERT_TRUE(skins.writeList(std::vector<std::string>{"a-first", "b", "c"}));
    for (const char* skin : {"A", "B"})
        ASSERT_TRUE(skins.writeColors(skin, {{"font-default", "FFFFFFFF"}}));
    ASSERT_TRUE(editor->loadImageList());
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(editor->loadSkin("A", 100));
    // vgSkin is the process-wide record the first editor loads into.
    kavo::tVGSkin* shared = &kavo::vgSkin();
    ASSERT_EQ(editor->getCurrentSkin(), shared);
    CBitmap* sharedFirst = shared->images[0];

    auto second = std::make_unique<tSkinnedInstance>(skins);
    ASSERT_NE(second->editor, nullptr);
    tSkinnedTestEditor* other = second->editor;
    CControl* showsFirst = nullptr;
    CControl* showsB = nullptr;
    other->onOpen = [&](tSkinnedTestEditor& ed) {
        showsFirst = ed.addControl(new CControl(CRect(10, 400, 20, 410), &ed, 21));
        showsB = ed.addControl(new CControl(CRect(30, 400, 40, 410), &ed, 22));
    };
    ASSERT_TRUE(second->open());
    // The second editor opens on the shared record without loading anything.
    EXPECT_EQ(other->getCurrentSkin(), shared);
    EXPECT_STREQ(shared->name.c(), "A") << "a later editor shares what the first one loaded";

    // The same skin and scale cause no reload: the first bitmap is unchanged.
    ASSERT_TRUE(other->loadSkin("A", 100));
    EXPECT_EQ(other->getCurrentSkin(), shared) << "the same skin and scale keep the shared record";
    EXPECT_EQ(shared->images[0], sharedFirst);
    ASSERT_TRUE(other->setControlImage(showsFirst, "a-first"));
    ASSERT_TRUE(other->setControlImage(showsB, "b"));

    // Another skin from the second editor gets a record of its own; the shared record keeps A's
    // name and pixels for the first editor.
    ASSERT_TRUE(other->loadSkin("B", 100));
    kavo::tVGSkin* own = other->getCurrentSkin();
    ASSERT_NE(own, shared);
    EXPECT_STREQ(own->name.c(), "B");
    EXPECT_STREQ(shared->name.c(), "A");
    EXPECT_EQ(pixelOf(sharedFirst, 0, 0), tTestSkinWriter::frameColor("A", "a-first"));

    // applySkin hands the own record's images to the controls of this editor.
    other->applySkin(100);
    EXPECT_EQ(other->getAppliedSkin(), own);
    EXPECT_EQ(showsFirst->getBackground(), own->images[0]);
    EXPECT_EQ(showsB->getBackground(), own->images[1]);
    EXPECT_EQ(other->level->getBackground(), nullptr) << "a control without an image took the empty slot's";
    EXPECT_EQ(pixelOf(showsFirst->getBackground(), 0, 0), tTestSkinWriter::frameColor("B", "a-first"));

    // An editor on the shared record leaves the images to the others when it goes.
    {
        // A third editor on the shared record, destroyed at the end of the block.
        tSkinnedInstance third(skins);
        ASSERT_TRUE(third.open());
        ASSERT_TRUE(third.editor->loadSkin("A", 100));
        EXPECT_EQ(third.editor->getCurrentSkin(), shared);
    }
    ASSERT_NE(shared->images, nullptr);
    EXPECT_EQ(shared->images[0], sharedFirst);

    // The first editor's images stay while the second one goes; the last one gives them back.
    second.reset();
    ASSERT_NE(shared->images, nullptr);
    EXPECT_EQ(shared->images[0], sharedFirst);
    EXPECT_EQ(pixelOf(sharedFirst, 0, 0), tTestSkinWriter::frameColor("A", "a-first"));
    // The first host's editor is the last on the shared record, so unloading it frees the images
    // and the colours.
    first.host.unload();
    EXPECT_EQ(shared->images, nullptr);
    EXPECT_EQ(shared->colors, nullptr);
}

TEST_F(Skins, AFirstEditorGivesBackWhatAnEarlierOneLeftInTheSharedRecord) {
    writeSkin("A", {{"a-first", 10, 10}, {"b", 10, 10}});
    ASSERT_TRUE(editor->loadImageList());
    // Loaded without an open frame.
    ASSERT_TRUE(editor->loadImages("A", 100));

    // An instance without an editor outlives the editor that loaded the shared images.
    tEditorHost bare;
    // An instrument without an editor, built from the shell class directly.
    ASSERT_TRUE(bare.loadEffect([](audioMasterCallback callback) {
        return new kavoVSTInstrument(callback, 1, 4, 0, 2, "Kestrova", "Bare", 0x01000000,
                                     vstFourCC('O', 't', 'b', 'r'));
    }));
    first.host.unload();
    // The shared images outlive the editor that loaded them while another instance lives.
    ASSERT_NE(kavo::vgSkin().images, nullptr) << "another instance still lived";
    bare.unload();

    // The next first editor starts the record afresh; the images it held are given back (LSan).
    tSkinnedInstance later(skins);
    ASSERT_NE(later.editor, nullptr);
    // The fresh record has no images, the name Default and a percent of 0.
    EXPECT_EQ(kavo::vgSkin().images, nullptr);
    EXPECT_STREQ(kavo::vgSkin().name.c(), "Default");
    EXPECT_EQ(kavo::vgSkin().scalePercent, 0);
}

} // namespace
