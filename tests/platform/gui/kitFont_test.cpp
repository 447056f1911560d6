// Fonts: the family fontconfig matched and its narrow face, string widths, text drawn only inside
// its rectangle, and text fitted to a width (narrow face, smaller size, then an ellipsis).
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CTextLabel.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Requesting "Helvetica" bold at 10.5 must match the "Liberation Sans" family while the size and
// style keep the requested values; forget releases the reference taken by new.
TEST(KitFont, HelveticaResolvesToLiberationSans) {
    auto* font = new CFontDesc("Helvetica", 10.5, kBoldFace);
    EXPECT_EQ(font->getMatchedFamily(), "Liberation Sans");
    EXPECT_EQ(font->getSize(), 10.5);
    EXPECT_EQ(font->getStyle(), kBoldFace);
    font->forget();
}

TEST(KitFont, LiberationSansHasItsNarrowFaceAndOtherFamiliesNone) {
    const CFontDesc sans("Helvetica", 10.5);
    EXPECT_EQ(sans.getNarrowFamily(), "Liberation Sans Narrow");
    // fontconfig answers a request for a face it lacks with another family: that is no narrow face.
    const CFontDesc mono("Courier", 10.5);
    EXPECT_EQ(mono.getMatchedFamily(), "Liberation Mono");
    EXPECT_EQ(mono.getNarrowFamily(), "");
}

// Draws its text centred in its own rectangle and records the width measured with the same font.
// It then draws malformed bytes and, after them, a filled 4x4 square at (0,90)-(4,94) that lies
// outside the text box, so the test can see that drawing went on past the bad text.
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

// The box spans x 40..160 and y 30..50 of a 200x100 frame.
TEST(KitFont, TwelvePointStringHasWidthAndColoursOnlyItsRectangle) {
    auto* font = new CFontDesc("Helvetica", 12);
    tGuiFrame gui(200, 100);
    const CRect box(40, 30, 160, 50);
    auto* view = gui.add(new tStringView(box, "Ondrix Wg", font));
    gui.idle();
    // Forgotten only after idle has drawn the view, since tStringView stores the pointer without
    // remembering it.
    font->forget();

    // Nine characters at 12 points should take more than 30 and less than 120 pixels; the box is
    // 120 wide.
    EXPECT_GT(view->width, 30.0);
    EXPECT_LT(view->width, 120.0);
    const auto lit = [](const CColor& c) { return c.red > 0 || c.green > 0 || c.blue > 0; };
    EXPECT_GT(gui.countPixels(box, lit), 40);
    // The region stops at y 90, leaving out the marker square, so any lit pixel found in it but
    // not in the box is text drawn outside its rectangle.
    EXPECT_EQ(gui.countPixels(CRect(0, 0, 200, 90), lit) - gui.countPixels(box, lit), 0);
    EXPECT_EQ(gui.pixel(CPoint(1, 91)), kWhiteCColor);
}

// Measures only, so a 10x10 bitmap is enough.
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
        // Doubling the size from 12 to 24 should double the width, within one pixel.
        EXPECT_NEAR(context.getStringWidth("WWW"), 2 * www, 1.0);
        EXPECT_EQ(context.getStringWidth(""), 0.0);
    }
    pixels->forget();
    small->forget();
    large->forget();
}

// A context over a small bitmap at a scale, with a font of the size.
class tFitContext {
public:
    // Members initialise in declaration order, so context must stay declared after pixels, which
    // it draws into.
    explicit tFitContext(double size, double scale = 1.0, const char* family = "Helvetica")
        : font(new CFontDesc(family, size)), pixels(IPlatformBitmap::create(4, 4)),
          context(std::make_unique<CDrawContext>(pixels, scale)) {
        context->setFont(font);
    }
    // The context goes first, before the bitmap and font it uses are released.
    ~tFitContext() {
        context.reset(); // draws into the bitmap up to its end
        font->forget();
        pixels->forget();
    }
    // A copy would forget the same font and bitmap twice.
    tFitContext(const tFitContext&) = delete;
    tFitContext& operator=(const tFitContext&) = delete;

    CTextFit fit(const std::string& text, double width) { return context->fitString(text.c_str(), width); }
    // The width of the text in the face at the size, as the kit measures it.
    double width(const std::string& text, const char* family, double size) {
        auto* face = new CFontDesc(family, size);
        context->setFont(face);
        const double taken = context->getStringWidth(text.c_str());
        context->setFont(font);
        face->forget();
        return taken;
    }

    CFontDesc* font;
    IPlatformBitmap* pixels;
    std::unique_ptr<CDrawContext> context;
};

// Whether `shown` is `text` cut after a whole character (trailing blanks dropped) and ended with an
// ellipsis.
bool cutWithEllipsis(const std::string& shown, const std::string& text) {
    const std::string ellipsis = "\u2026";
    // The ellipsis is three UTF-8 bytes, so shown must end with those bytes.
    if (shown.size() < ellipsis.size() ||
        shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis))
        return false;
    const std::string head = shown.substr(0, shown.size() - ellipsis.size());
    // head must be a strict prefix of text; the whole text followed by an ellipsis is rejected.
    if (text.compare(0, head.size(), head) != 0 || head.size() >= text.size()) return false;
    // The byte after head must not be a UTF-8 continuation byte (10xxxxxx), so the cut falls
    // between characters. For text "Bass" and shown "Ba…", head is "Ba", text[2] is 's', and the
    // result is true.
    return (static_cast<unsigned char>(text[head.size()]) & 0xC0) != 0x80 &&
           (head.empty() || head.back() != ' ');
}

TEST(KitFont, TextFitsItsWidthWholeWhereItCanAndIsCutOnlyAtACharacter) {
    const std::string name = "Electric Bass (finger)";
    tFitContext m(10.5);
    const double regular = m.width(name, "Liberation Sans", 10.5);
    const double narrow = m.width(name, "Liberation Sans Narrow", 10.5);
    const double narrowAt8 = m.width(name, "Liberation Sans Narrow", 8);
    // The narrow-face cases only make sense if the narrow face really is narrower.
    ASSERT_LT(narrow, regular);

    // Widths are derived from measured widths, so the table holds for any metrics. Fitting tries
    // the regular face at full size, then the narrow face, then smaller sizes down to 8, and only
    // then cuts; a width of narrow - 1 must shrink to a size between 9.5 and 10.25.
    struct Case {
        const char* what;
        double width;
        bool narrow, shortened;
        double minSize, maxSize;
    } const cases[] = {
        {"room to spare", regular + 10, false, false, 10.5, 10.5},
        {"just room", regular, false, false, 10.5, 10.5},
        {"the narrow face", regular - 1, true, false, 10.5, 10.5},
        {"narrow and smaller", narrow - 1, true, false, 9.5, 10.25},
        {"narrow at 8", narrowAt8, true, false, 8, 8},
        {"shortened at 8", narrowAt8 - 1, true, true, 8, 8},
        {"hardly any room", 12, true, true, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CTextFit fit = m.fit(name, c.width);
        EXPECT_EQ(fit.narrow, c.narrow);
        EXPECT_EQ(fit.family, c.narrow ? "Liberation Sans Narrow" : "Liberation Sans");
        EXPECT_EQ(fit.shortened, c.shortened);
        EXPECT_GE(fit.size, c.minSize);
        EXPECT_LE(fit.size, c.maxSize);
        // The fitted text never exceeds the width it was given, and the width it reports equals a
        // fresh measurement of its own text, face and size.
        EXPECT_LE(fit.width, c.width + 1e-6);
        EXPECT_NEAR(fit.width, m.width(fit.text, fit.family.c_str(), fit.size), 1e-6);
        if (c.shortened)
            EXPECT_TRUE(cutWithEllipsis(fit.text, name)) << fit.text;
        else
            EXPECT_EQ(fit.text, name);
    }
    // Shortened, it keeps as much as fits: one character more does not.
    const CTextFit cut = m.fit(name, narrowAt8 - 1);
    // cut.text.size() - 3 is the byte length of the kept head; the name is ASCII, so + 1 adds
    // exactly one character before the ellipsis.
    const std::string longer = name.substr(0, cut.text.size() - 3 + 1) + "\u2026";
    EXPECT_GT(m.width(longer, "Liberation Sans Narrow", 8), narrowAt8 - 1);
}

TEST(KitFont, FittingIsTheSameAtEveryScaleAndNeverGrowsOrSplitsACharacter) {
    // The second and third names hold multibyte UTF-8, so a byte-wise cut could split a character.
    const std::string names[] = {"Acoustic Grand Piano", "Bäßgeigé Ünterwälder Überschall",
                                 "日本語のとても長い名前です"};
    for (const std::string& name : names)
        for (const double width : {10.0, 30.0, 60.0, 89.0}) {
            SCOPED_TRACE(name + " in " + std::to_string(width));
            // The same 10.5-point font on bitmaps at scales 1 and 2 must fit identically, because
            // widths are given in unscaled units.
            tFitContext at100(10.5, 1.0), at200(10.5, 2.0);
            const CTextFit fit = at100.fit(name, width);
            const CTextFit doubled = at200.fit(name, width);
            EXPECT_EQ(doubled.text, fit.text);
            EXPECT_EQ(doubled.size, fit.size);
            EXPECT_EQ(doubled.family, fit.family);
            EXPECT_TRUE(fit.text == name || cutWithEllipsis(fit.text, name)) << fit.text;
        }
    // A font already below the smallest fitted size is never made larger; a face without a
    // narrow face shrinks in its own.
    tFitContext tiny(5.5);
    const CTextFit small = tiny.fit("Acoustic Grand Piano", 20);
    EXPECT_EQ(small.size, 5.5);
    EXPECT_TRUE(small.shortened);
    // Courier matches "Liberation Mono", which has no narrow face, so only the size drops below
    // 12.
    tFitContext mono(12, 1.0, "Courier");
    const CTextFit shrunk = mono.fit("Acoustic Grand Piano", 120);
    EXPECT_EQ(shrunk.family, "Liberation Mono");
    EXPECT_FALSE(shrunk.narrow);
    EXPECT_FALSE(shrunk.shortened);
    EXPECT_LT(shrunk.size, 12);
    // Malformed text is cleaned before it is fitted; nothing and no room give an ellipsis at most.
    EXPECT_EQ(tiny.fit("", 20).text, "");
    // A width of zero or less leaves room for nothing but the ellipsis.
    EXPECT_EQ(tiny.fit("abc", 0).text, "\u2026");
    EXPECT_EQ(tiny.fit("abc", -5).text, "\u2026");
    // The invalid byte 0xFF becomes U+FFFD.
    EXPECT_EQ(tFitContext(10.5).fit("\xff", 100).text, "\uFFFD");
}

// The first label is 89 wide and holds the 10.5-point name whole. The second is 30 wide with
// fitting off, so it is drawn as given, uncut.
TEST(KitFont, LabelDrawsItsTextFittedUnlessTheFitIsOff) {
    auto* font = new CFontDesc("Helvetica", 10.5);
    tGuiFrame gui(200, 40);
    auto* label = gui.add(new CTextLabel(CRect(10, 10, 99, 22), "Electric Bass (finger)"));
    label->setFont(font);
    label->setHoriAlign(kLeftText);
    auto* cut = gui.add(new CTextLabel(CRect(10, 24, 40, 36), "Electric Bass (finger)"));
    cut->setFont(font);
    cut->setTextFit(false);
    font->forget();
    gui.idle();
    std::vector<std::string> drawn;
    for (const CDrawRecord& record : gui.drawLog())
        if (record.operation == "string") drawn.push_back(record.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Electric Bass (finger)", "Electric Bass (finger)"}));
    const std::size_t before = gui.drawLog().size();
    // The longer text no longer fits in 89 pixels, so the next draw must be cut with an ellipsis.
    label->setText("Electric Bass (finger) with a long tail");
    gui.idle();
    ASSERT_GT(gui.drawLog().size(), before);
    EXPECT_TRUE(cutWithEllipsis(gui.drawLog().back().text, "Electric Bass (finger) with a long tail"))
        << gui.drawLog().back().text;
}

} // namespace
