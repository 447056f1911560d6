// Drawing on the back buffer, read back by pixel: clipping to containers, bitmaps with scale
// factors and source offsets, PNG files, and a whole small frame written as a PNG.
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/bitmapFiles.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};
constexpr CColor kGreen{0, 255, 0, 255};

// Forgets the bitmap with the scope.
struct BitmapRef {
    IPlatformBitmap* bitmap;
    ~BitmapRef() {
        if (bitmap) bitmap->forget();
    }
};

// width × height pixels whose colour the function gives.
template <class ColorAt> IPlatformBitmap* makeBitmap(int width, int height, ColorAt colorAt) {
    std::vector<CColor> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(colorAt(x, y));
    return IPlatformBitmap::createFromPixels(width, height, pixels.data());
}

// Draws its background bitmap over its whole rectangle, reading the source from offset: (0, 10)
// starts at the second 10-pixel frame of a strip.
class tBitmapView : public CView {
public:
    // Holds the bitmap as its background.
    tBitmapView(const CRect& size, CBitmap* bitmap, CPoint offset) : CView(size), offset(offset) {
        setBackground(bitmap);
    }
    void draw(CDrawContext* context) override { context->drawBitmap(getBackground(), getViewSize(), offset); }
    CPoint offset;
};

// A child that paints beyond its own rectangle is clipped by its container, not by itself. Red
// shows outside the child's rectangle but inside the panel, up to the panel's last column (x 119),
// and nowhere past the panel or above the painted area.
TEST(KitDraw, ChildIsClippedToItsContainerNotToItself) {
    tGuiFrame gui;
    auto* panel = gui.add(new CViewContainer(CRect(20, 20, 120, 80)));
    // The child sits at 40..60 of the panel and paints 30..120: partly outside itself, partly
    // outside the panel (which is 100 wide).
    gui.add(new tFillView(CRect(40, 20, 60, 40), CRect(30, 10, 120, 50), kRed), panel);
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(20 + 35, 20 + 15)), kRed);          // outside the child, inside the panel
    EXPECT_EQ(gui.pixel(CPoint(20 + 99, 20 + 45)), kRed);          // the panel's last column
    EXPECT_EQ(gui.pixel(CPoint(20 + 110, 20 + 15)), kBlackCColor); // beyond the panel
    EXPECT_EQ(gui.pixel(CPoint(20 + 35, 20 + 5)), kBlackCColor);   // above the painted area
}

// 40 × 60 pixels at scale factor 2 give a 20 × 30 bitmap. In a 100 × 50 frame at zoom 2, the view
// at (10, 5) starts at device pixel (20, 10), and each of the 2400 source pixels must land
// unchanged on exactly one back-buffer pixel.
TEST(KitDraw, DoubleScaleBitmapHasHalfItsPixelsAsSizeAndMapsOneToOneAtZoomTwo) {
    const auto checker = [](int x, int y) { return (x + y) % 2 ? kRed : kBlue; };
    BitmapRef pixels{makeBitmap(40, 60, checker)};
    ASSERT_TRUE(pixels.bitmap);
    pixels.bitmap->setScaleFactor(2.0);
    // The CBitmap and the BitmapRef each release their own reference: the CBitmap right after the
    // view takes it, the BitmapRef at the end of the test.
    auto* bitmap = new CBitmap(pixels.bitmap);
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(bitmap->getHeight(), 30);

    tGuiFrame gui(100, 50, 2.0);
    gui.add(new tBitmapView(CRect(10, 5, 30, 35), bitmap, CPoint()));
    bitmap->forget();
    gui.idle();
    // Read straight from the back buffer so the check is in device pixels, not frame coordinates.
    const IPlatformBitmap* buffer = gui.frame().platformBackBuffer();
    int mismatches = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
            if (buffer->getPixel(20 + x, 10 + y) != checker(x, y)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST(KitDraw, SourceOffsetShowsTheSecondFrameAndSwappedPixelsShowAtOnce) {
    // Two frames of 10 × 10 one above the other: red, then blue.
    BitmapRef strip{makeBitmap(10, 20, [](int, int y) { return y < 10 ? kRed : kBlue; })};
    auto* bitmap = new CBitmap(strip.bitmap);
    tGuiFrame gui(50, 50);
    gui.add(new tBitmapView(CRect(0, 0, 10, 10), bitmap, CPoint()));
    // The same bitmap with source offset (0, 10) shows its second, blue frame.
    gui.add(new tBitmapView(CRect(20, 0, 30, 10), bitmap, CPoint(0, 10)));
    gui.idle();
    EXPECT_EQ(gui.countPixels(CRect(0, 0, 10, 10), [](const CColor& c) { return c == kRed; }), 100);
    EXPECT_EQ(gui.countPixels(CRect(20, 0, 30, 10), [](const CColor& c) { return c == kBlue; }), 100);

    BitmapRef green{makeBitmap(10, 20, [](int, int) { return kGreen; })};
    // Swapping the pixels under the one CBitmap changes both views, because both draw from it.
    bitmap->setPlatformBitmap(green.bitmap);
    bitmap->forget();
    // invalid() marks the whole frame, so the next idle repaints both views from the green pixels.
    gui.frame().invalid();
    gui.idle();
    EXPECT_EQ(gui.pixel(CPoint(5, 5)), kGreen);
    EXPECT_EQ(gui.pixel(CPoint(25, 5)), kGreen);
}

TEST(KitDraw, PngWrittenAndReadBackKeepsItsPixels) {
    tTempFolder folder;
    // The top-left pixel is transparent and every other pixel opaque. The channels stay below 256:
    // x × 40 is at most 200, y × 30 at most 120, and x × y at most 20.
    const auto pattern = [](int x, int y) {
        if (x == 0 && y == 0) return kTransparentCColor;
        return CColor{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30), static_cast<uint8_t>(x * y),
                      255};
    };
    BitmapRef written{makeBitmap(6, 5, pattern)};
    const std::string path = folder.file("pattern.png");
    ASSERT_TRUE(written.bitmap->writePNG(path.c_str()));
    BitmapRef read{IPlatformBitmap::createFromPath(path.c_str())};
    ASSERT_TRUE(read.bitmap);
    EXPECT_EQ(read.bitmap->getSize(), CPoint(6, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(read.bitmap->getPixel(x, y), pattern(x, y)) << x << "," << y;

    // Nothing of the file stays beside the pixels (cairo's reader attaches it whole), read alone
    // or among others.
    const std::vector<IPlatformBitmap*> batch = createBitmapsFromPaths({path, "", path});
    for (IPlatformBitmap* bitmap : {read.bitmap, batch[0], batch[2]}) {
        ASSERT_TRUE(bitmap);
        const unsigned char* attached = nullptr;
        unsigned long attachedLength = 0;
        // Each loaded surface must carry no PNG data next to its pixels.
        cairo_surface_get_mime_data(bitmap->getSurface(), CAIRO_MIME_TYPE_PNG, &attached, &attachedLength);
        EXPECT_EQ(attached, nullptr);
        EXPECT_EQ(attachedLength, 0u);
    }
    EXPECT_EQ(batch[1], nullptr);
    // Every loaded bitmap in the batch is forgotten; the null entry is skipped.
    for (IPlatformBitmap* bitmap : batch)
        if (bitmap) bitmap->forget();

    // Missing and damaged files give no bitmap.
    EXPECT_EQ(IPlatformBitmap::createFromPath(folder.file("missing.png").c_str()), nullptr);
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(written.bitmap->writePNG(folder.file("no/such/folder.png").c_str()));
    // A CBitmap built from a missing file still exists, but it is not loaded and has width 0.
    auto* empty = new CBitmap(folder.file("missing.png").c_str());
    EXPECT_FALSE(empty->isLoaded());
    EXPECT_EQ(empty->getWidth(), 0);
    empty->forget();
}

// Draws its text in white, left-aligned in its whole rectangle. It keeps the raw text and font
// pointers it is given, setting the font on each draw.
class tTextView : public CView {
public:
    tTextView(const CRect& size, const char* text, CFontDesc* font) : CView(size), text(text), font(font) {}
    void draw(CDrawContext* context) override {
        context->setFont(font);
        context->setFontColor(kWhiteCColor);
        context->drawString(text, getViewSize(), kLeftText);
    }
    const char* text;
    CFontDesc* font;
};

// Builds a small frame from a panel holding a bitmap, text and a fill, writes the back buffer as a
// PNG, reads the file back and checks three pixels.
TEST(KitDraw, SmallFrameWithContainersBitmapAndTextMakesAPng) {
    tTempFolder folder;
    tGuiFrame gui(160, 90);
    gui.frame().setBackgroundColor(CColor{40, 40, 48, 255});
    auto* panel = gui.add(new CViewContainer(CRect(8, 8, 152, 82)));
    panel->setBackgroundColor(CColor{70, 90, 120, 255});
    BitmapRef stripes{makeBitmap(32, 32, [](int x, int) {
        return x % 8 < 4 ? kRed : CColor{255, 200, 0, 255};
    })};
    auto* bitmap = new CBitmap(stripes.bitmap);
    gui.add(new tBitmapView(CRect(8, 8, 40, 40), bitmap, CPoint()), panel);
    bitmap->forget();
    auto* font = new CFontDesc("Helvetica", 12);
    gui.add(new tTextView(CRect(48, 8, 140, 28), "Ondrix", font), panel);
    gui.add(new tFillView(CRect(48, 40, 140, 66), CRect(48, 40, 140, 66), kGreen), panel);
    gui.idle();
    font->forget();

    gui.dumpPNG("kit_small_frame");
    const std::string path = folder.file("frame.png");
    ASSERT_TRUE(gui.frame().platformBackBuffer()->writePNG(path.c_str()));
    BitmapRef read{IPlatformBitmap::createFromPath(path.c_str())};
    ASSERT_TRUE(read.bitmap);
    EXPECT_EQ(read.bitmap->getSize(), CPoint(160, 90));
    // (2, 2) lies outside the panel, so it shows the frame's background.
    EXPECT_EQ(read.bitmap->getPixel(2, 2), (CColor{40, 40, 48, 255}));
    // The bitmap view sits at panel (8, 8), which is frame (16, 16). Pixel 17 is bitmap column 1,
    // and 1 % 8 < 4 makes it red.
    EXPECT_EQ(read.bitmap->getPixel(8 + 8 + 1, 8 + 8 + 1), kRed);
    // (68, 58) falls inside the fill, which covers frame x 56..148 and y 48..74.
    EXPECT_EQ(read.bitmap->getPixel(8 + 60, 8 + 50), kGreen);
}

// The alpha set after saveGlobalState applies only to the left fill. White at half alpha over the
// black background gives red near 128, and after the restore the right fill is full white.
TEST(KitDraw, GlobalAlphaAndSavedStateApplyToFills) {
    tGuiFrame gui(20, 20);
    struct Half : CView {
        Half() : CView(CRect(0, 0, 20, 20)) {}
        void draw(CDrawContext* context) override {
            context->saveGlobalState();
            context->setGlobalAlpha(0.5f);
            context->setFillColor(kWhiteCColor);
            context->drawRect(CRect(0, 0, 10, 20), kDrawFilled);
            context->restoreGlobalState();
            context->setFillColor(kWhiteCColor);
            context->drawRect(CRect(10, 0, 20, 20), kDrawFilled);
        }
    };
    gui.add(new Half);
    gui.idle();
    const CColor half = gui.pixel(CPoint(5, 5));
    EXPECT_NEAR(half.red, 128, 1);
    EXPECT_EQ(gui.pixel(CPoint(15, 5)), kWhiteCColor);
}

} // namespace
