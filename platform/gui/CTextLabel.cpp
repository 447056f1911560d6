/*
 * Implements the shared base of the text controls and the label built on it. CParamDisplay holds a
 * reference-counted font and the colours, alignment, style and fit flag, and each setter marks the
 * control dirty. Its drawBack and drawPlatformText are the steps a subclass's draw uses, as
 * CTextLabel::draw does here. CTextLabel keeps its text as a std::string, with null stored as
 * empty.
 */
#include "platform/gui/CTextLabel.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), font(new CFontDesc("Helvetica", 12)), style(style) {}

CParamDisplay::~CParamDisplay() {
    font->forget();
}

void CParamDisplay::setFont(CFontDesc* newFont) {
    // A null font or the font already held changes nothing and causes no redraw.
    if (!newFont || newFont == font) return;
    // The new font is remembered before the old one is forgotten, keeping one reference to
    // whichever font is held.
    newFont->remember();
    font->forget();
    font = newFont;
    setDirty();
}

void CParamDisplay::setFontColor(CColor color) {
    fontColor = color;
    setDirty();
}

void CParamDisplay::setBackColor(CColor color) {
    backColor = color;
    setDirty();
}

void CParamDisplay::setFrameColor(CColor color) {
    frameColor = color;
    setDirty();
}

void CParamDisplay::setShadowColor(CColor color) {
    shadowColor = color;
    setDirty();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
    horiTxtAlign = align;
    setDirty();
}

void CParamDisplay::setStyle(int32_t newStyle) {
    style = newStyle;
    setDirty();
}

void CParamDisplay::setTextFit(bool fit) {
    // Setting the same value does not trigger a redraw.
    if (textFit == fit) return;
    textFit = fit;
    setDirty();
}

void CParamDisplay::drawBack(CDrawContext* context) {
    if (getBackground()) {
        context->drawBitmap(getBackground(), size);
    } else if (!getTransparency()) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
    }
    if (!(style & kNoFrame)) {
        // The line runs along the middle of the outermost pixels.
        context->setFrameColor(frameColor);
        context->setLineWidth(1.0);
        context->drawRect(CRect(size.left + 0.5, size.top + 0.5, size.right - 0.5, size.bottom - 0.5));
    }
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const char* text, const CRect& rect) {
    // Null or empty text draws nothing, not even its shadow.
    if (!text || !*text) return;
    context->setFont(font);
    const auto draw = [&](const CRect& place) {
        if (textFit)
            context->drawFittedString(text, place, horiTxtAlign);
        else
            context->drawString(text, place, horiTxtAlign);
    };
    if (style & kShadowText) {
        context->setFontColor(shadowColor);
        // The shadow goes first so the text lands on top of it; the offset works on a copy, so
        // rect is left unchanged.
        draw(CRect(rect).offset(1, 1));
    }
    context->setFontColor(fontColor);
    draw(rect);
}

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(text ? text : "") {}

void CTextLabel::setText(const char* newText) {
    const char* value = newText ? newText : "";
    // The same text does not trigger a redraw.
    if (text == value) return;
    text = value;
    setDirty();
}

void CTextLabel::draw(CDrawContext* context) {
    drawBack(context);
    drawPlatformText(context, text.c_str(), size);
    setDirty(false);
}

} // namespace VSTGUI
