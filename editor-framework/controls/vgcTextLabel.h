// The text label of the editor: up to three lines, each in its own colour, placed by an offset and
// margins, with an optional four-sided shadow. It doubles as a click, double-click or drag-spin
// control. The text box drawing here is shared by the text edit and the option menu.
#pragma once

#include "editor-framework/controls/vgcControl.h"
#include "platform/gui/CTextLabel.h"

#include <cstdint>
#include <string>

namespace kavo {
// The text and background colours the text controls start with.
inline constexpr VSTGUI::CColor kTextControlColour{0x0A, 0x16, 0x47, 0xFF};
inline constexpr VSTGUI::CColor kTextControlBackColour{0xD2, 0xD2, 0xE6, 0xFF};
} // namespace kavo

// Where a text control puts its text: moved by an offset, inside margins.
struct vgcTextBox {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double marginLeft = 0.0;
    double marginTop = 0.0;
    double marginRight = 0.0;
    double marginBottom = 0.0;
    // The right and bottom margins also shrink the background.
    bool marginCoversBackground = true;
};

// Draws the owner's background into `rect` (within the right and bottom margins when they cover
// it), then the text in the colour, aligned as the owner says, in the rectangle that the margins
// leave, moved by the offset. With the owner's kShadowText style the text is first drawn in the
// shadow colour one pixel to the left, right, up and down. The text and its shadow never reach
// into the right and bottom margins. A text wider than its place is fitted to it (narrow face,
// smaller size, then an ellipsis) unless the owner's text fit is off. An empty or null text draws
// the background alone.
void vgcDrawTextBox(VSTGUI::CParamDisplay& owner, VSTGUI::CDrawContext* context, const vgcTextBox& box,
                    const char* text, const VSTGUI::CRect& rect, const VSTGUI::CColor& colour,
                    bool marginsCoverBackground);

// What the text controls add to the family: the offset and the margins of their text.
template <class KitText> class vgcTextMixin : public vgcMixin<KitText> {
public:
    using vgcMixin<KitText>::vgcMixin;

    void setOffset(long x, long y) {
        box.offsetX = static_cast<double>(x);
        box.offsetY = static_cast<double>(y);
        this->setDirty();
    }
    void setMargin(long left, long top, long right, long bottom, bool coversBackground) {
        box.marginLeft = static_cast<double>(left);
        box.marginTop = static_cast<double>(top);
        box.marginRight = static_cast<double>(right);
        box.marginBottom = static_cast<double>(bottom);
        box.marginCoversBackground = coversBackground;
        this->setDirty();
    }
    const vgcTextBox& getTextBox() const { return box; }

protected:
    vgcTextBox box;
};

class vgcTextLabel : public vgcTextMixin<VSTGUI::CTextLabel> {
public:
    static constexpr long kMaxLines = 3;
    // Dragging up or down in steps reports 1.0 or 0.5; a click without a step reports 0.0.
    static constexpr int32_t kDragSpinStyle = 1 << 24;
    // Pixels the mouse moves up or down before a drag-spin step counts.
    static constexpr double kDragSpinStep = 5.0;

    // lines: 1 to 3 (others are brought into that range); every line starts with `text`.
    vgcTextLabel(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                 VSTGUI::CBitmap* background, const char* text, long lines, long style);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    // The kit's own text is line 0.
    void setText(const char* text) override { setText(text, 0); }

    using CTextLabel::setFont;
    using CTextLabel::setFontColor;
    // The second argument is kept for callers; it changes nothing.
    void setFont(VSTGUI::CFontDesc* font, long unused);
    // Lines 0 to 2; others are ignored.
    void setFontColor(VSTGUI::CColor colour, long line);
    VSTGUI::CColor getFontColor(long line) const;
    // Lines below the line count; others are ignored. Line 0 also sets the kit's text. Null
    // empties the line, an empty text is kept as one blank, and an equal text changes nothing.
    void setText(const char* text, long line);
    void setTextByNum(long number, long line);
    const char* getText(long line) const;
    // Empties every line.
    void reset();
    long getNumLines() const { return numLines; }
    // n is brought into 1 to 3; lines from n on lose their texts.
    void setNumLines(long n);

    // A text this label shows as a mark: a line that reads exactly `text` draws a small dot in its
    // colour, in the middle of the place its characters would take, for a code whose character
    // would read as something else. The line keeps the text itself. Empty or null: none.
    void setDotFor(const char* text);
    const std::string& getDotFor() const { return dotFor; }

    // A short text at the right end of line 0's place, in its colour, shown only where line 0's
    // text leaves room for it as it is (a space's width apart); left out where it does not, so
    // that it never crowds the text. Empty or null: none.
    void setSideText(const char* text);
    const std::string& getSideText() const { return sideText; }

    // One text in the colour into the rectangle: background, shadow and text with the offset and
    // margins.
    void drawString(VSTGUI::CDrawContext* context, const char* text, const VSTGUI::CRect& rect,
                    const VSTGUI::CColor& colour);

private:
    // Line 0's side text, where the text drawn in the rectangle leaves room for it.
    void drawSideText(VSTGUI::CDrawContext* context, const char* shown, const VSTGUI::CRect& rect);

    long numLines;
    std::string lines[kMaxLines];
    VSTGUI::CColor lineColours[kMaxLines];
    std::string dotFor;
    std::string sideText;
    VSTGUI::CPoint dragStart;
    bool spinning = false;
};
