// Fonts: the family fontconfig matched, string widths, and text drawn only inside its rectangle.
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFontDesc.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

TEST(KitFont, HelveticaResolvesToLiberationSans) {
    auto* font = new CFontDesc("Helvetica", 10.5, kBoldFace);
    EXPECT_EQ(font->getMatchedFamily(), "Liberation Sans");
    EXPECT_EQ(font->getSize(), 10.5);
    EXPECT_EQ(font->getStyle(), kBoldFace);
    font->forget();
}

class tStringView : public CView {
public:
    tStringView(const CRect& size, const char* text, CFontDesc* font) : CView(size), text(text), font(font) {}
    void draw(CDrawContext* context) override {
        context->setFont(font);
        context->setFontColor(kWhiteCColor);
        width = context->getStringWidth(text);
        context->drawString(text, getViewSize(), kCenterText);
        // What follows malformed text still draws.
        context->drawString("\xff\xfe\xc3", getViewSize());
        context->setFillColor(kWhiteCColor);
        context->drawRect(CRect(0, 90, 4, 94), kDrawFilled);
    }
    const char* text;
    CFontDesc* font;
    double width = 0.0;
};

TEST(KitFont, TwelvePointStringHasWidthAndColoursOnlyItsRectangle) {
    auto* font = new CFontDesc("Helvetica", 12);
    tGuiFrame gui(200, 100);
    const CRect box(40, 30, 160, 50);
    auto* view = gui.add(new tStringView(box, "Ondrix Wg", font));
    gui.idle();
    font->forget();

    EXPECT_GT(view->width, 30.0);
    EXPECT_LT(view->width, 120.0);
    const auto lit = [](const CColor& c) { return c.red > 0 || c.green > 0 || c.blue > 0; };
    EXPECT_GT(gui.countPixels(box, lit), 40);
    EXPECT_EQ(gui.countPixels(CRect(0, 0, 200, 90), lit) - gui.countPixels(box, lit), 0);
    EXPECT_EQ(gui.pixel(CPoint(1, 91)), kWhiteCColor);
}

TEST(KitFont, WiderTextMeasuresWiderAndSizeScalesWidth) {
    auto* small = new CFontDesc("Helvetica", 12);
    auto* large = new CFontDesc("Helvetica", 24);
    IPlatformBitmap* pixels = IPlatformBitmap::create(10, 10);
    {
        CDrawContext context(pixels);
        context.setFont(small);
        const double iii = context.getStringWidth("iii");
        const double www = context.getStringWidth("WWW");
        EXPECT_GT(www, iii);
        context.setFont(large);
        EXPECT_NEAR(context.getStringWidth("WWW"), 2 * www, 1.0);
        EXPECT_EQ(context.getStringWidth(""), 0.0);
    }
    pixels->forget();
    small->forget();
    large->forget();
}

} // namespace
