// Text display: the shared look of the text controls (font, colours, alignment, style, the
// background and frame) and the label that shows one text.
#pragma once

#include "platform/gui/CControl.h"

#include <string>

namespace VSTGUI {

class CFontDesc;

// What every text control draws with. The control's style bits: kShadowText draws the text a
// second time one pixel down and right in the shadow colour first; kNoFrame leaves out the frame.
class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    // Takes a reference to the font (null keeps the current one).
    virtual void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setStyle(int32_t newStyle);
    int32_t getStyle() const { return style; }
    // Whether a text wider than its box is fitted to it (CDrawContext::fitString) rather than cut
    // off at the box's edge; on unless a control turns it off.
    void setTextFit(bool fit);
    bool getTextFit() const { return textFit; }

    // The background bitmap from the view's origin, else (unless transparent) the back colour;
    // then a one-pixel frame in the frame colour unless the style holds kNoFrame.
    virtual void drawBack(CDrawContext* context);
    // The text in the font and font colour, with the alignment, vertically centred in `rect`
    // and clipped to it (with its shadow under kShadowText), fitted to its width unless the text
    // fit is off.
    virtual void drawPlatformText(CDrawContext* context, const char* text, const CRect& rect);

protected:
    ~CParamDisplay() override;

    CFontDesc* font;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kBlackCColor;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    int32_t style;
    bool textFit = true;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);

    // Null empties the text. Redraws when the text changes.
    virtual void setText(const char* text);
    const char* getText() const { return text.c_str(); }

    void draw(CDrawContext* context) override;

protected:
    std::string text;
};

} // namespace VSTGUI
