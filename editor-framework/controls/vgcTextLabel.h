// A text label of up to three lines, each in its own colour. So far it carries what attached
// labels and button captions need: lines, line colours, the shadow style, the font, transparency
// and drawing.
#pragma once

#include "editor-framework/controls/vgcControl.h"
#include "platform/gui/CTextLabel.h"

#include <string>

class vgcTextLabel : public vgcMixin<VSTGUI::CTextLabel> {
public:
    static constexpr long kMaxLines = 3;

    vgcTextLabel(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                 VSTGUI::CBitmap* background, const char* text, long lines, long style);

    void draw(VSTGUI::CDrawContext* context) override;
    void setText(const char* text) override { setText(text, 0); }

    using CTextLabel::setFont;
    using CTextLabel::setFontColor;
    void setFont(VSTGUI::CFontDesc* font, long unused);
    void setFontColor(VSTGUI::CColor colour, long line);
    VSTGUI::CColor getFontColor(long line) const;
    void setText(const char* text, long line);
    const char* getText(long line) const;
    long getNumLines() const { return numLines; }
    void setNumLines(long n);

private:
    long numLines;
    std::string lines[kMaxLines];
    VSTGUI::CColor lineColours[kMaxLines];
};
