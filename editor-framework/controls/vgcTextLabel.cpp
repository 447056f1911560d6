#include "editor-framework/controls/vgcTextLabel.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

#include <algorithm>

using namespace VSTGUI;

namespace {
constexpr CColor kLabelTextColour{0x0A, 0x16, 0x47, 0xFF};
constexpr CColor kLabelBackColour{0xD2, 0xD2, 0xE6, 0xFF};
} // namespace

vgcTextLabel::vgcTextLabel(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                           const char* text, long lines, long style)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, nullptr, background, static_cast<int32_t>(style)),
      numLines(std::clamp(lines, 0L, kMaxLines)) {
    for (long i = 0; i < kMaxLines; ++i)
        lineColours[i] = kLabelTextColour;
    for (long i = 0; i < numLines; ++i)
        setText(text, i);
    setBackColor(kLabelBackColour);
    setFrameColor(CColor{0, 0, 0, 0});
    setHoriAlign(kCenterText);
    if (kavo::kFontSmaller) setFont(kavo::kFontSmaller, 0);
}

void vgcTextLabel::setFont(CFontDesc* font, long unused) {
    (void)unused;
    CTextLabel::setFont(font);
}

void vgcTextLabel::setFontColor(CColor colour, long line) {
    if (line < 0 || line >= kMaxLines || lineColours[line] == colour) return;
    lineColours[line] = colour;
    if (line == 0) CTextLabel::setFontColor(colour);
    setDirty();
}

CColor vgcTextLabel::getFontColor(long line) const {
    return line >= 0 && line < kMaxLines ? lineColours[line] : kTransparentCColor;
}

void vgcTextLabel::setText(const char* newText, long line) {
    if (line == 0) CTextLabel::setText(newText);
    if (line < 0 || line >= numLines) return;
    const std::string next = !newText ? std::string() : *newText ? std::string(newText) : std::string(" ");
    if (lines[line] == next) return;
    lines[line] = next;
    setDirty();
}

const char* vgcTextLabel::getText(long line) const {
    return line >= 0 && line < kMaxLines ? lines[line].c_str() : "";
}

void vgcTextLabel::setNumLines(long n) {
    const long count = std::clamp(n, 0L, kMaxLines);
    for (long i = count; i < kMaxLines; ++i)
        lines[i].clear();
    numLines = count;
    setDirty();
}

void vgcTextLabel::draw(CDrawContext* context) {
    drawBack(context);
    context->setFont(getFont());
    const double height = size.getHeight();
    for (long i = 0; i < numLines; ++i) {
        if (lines[i].empty()) continue;
        const CRect place = CRect(size).offset(0, static_cast<double>(i) * height);
        if (getStyle() & kShadowText) {
            context->setFontColor(getShadowColor());
            for (const CPoint shift : {CPoint(-1, 0), CPoint(1, 0), CPoint(0, -1), CPoint(0, 1)})
                context->drawString(lines[i].c_str(), CRect(place).offset(shift.x, shift.y), getHoriAlign());
        }
        context->setFontColor(lineColours[i]);
        context->drawString(lines[i].c_str(), place, getHoriAlign());
    }
    drawAttachedLabel(context);
    setDirty(false);
}
