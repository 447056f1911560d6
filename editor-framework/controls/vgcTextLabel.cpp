#include "editor-framework/controls/vgcTextLabel.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace VSTGUI;

namespace {
// Both step values differ from 0.0, which onMouseUp takes to mean that no step was made.
constexpr float kDragSpinUp = 1.0f;
constexpr float kDragSpinDown = 0.5f;
} // namespace

namespace {

// The box's inner rectangle: the rectangle less the right and bottom margins.
CRect innerOf(const vgcTextBox& box, const CRect& rect) {
    // With marginRight 4 and marginBottom 2, a rect of 0,0,100,20 gives an inner rectangle of
    // 0,0,96,18.
    CRect inner = rect;
    inner.right -= box.marginRight;
    inner.bottom -= box.marginBottom;
    return inner;
}

// Where the text goes inside the inner rectangle: after the left and top margins, moved by the offset.
CRect placeOf(const vgcTextBox& box, const CRect& inner) {
    // Inner 0,0,96,18 with marginLeft 3 and offset (1, -1) gives 4,-1,97,17. The offset can push
    // the place past the inner rectangle, and the clip to inner in vgcDrawTextBox keeps the text
    // out of the right and bottom margins.
    CRect place(inner.left + box.marginLeft, inner.top + box.marginTop, inner.right, inner.bottom);
    place.offset(box.offsetX, box.offsetY);
    return place;
}

// The dot's diameter in units: a full pixel and more at 100 %, so that it reads as firmly as a
// stroke of the text beside it.
constexpr double kDotSize = 3.0;

} // namespace

void vgcDrawTextBox(CParamDisplay& owner, CDrawContext* context, const vgcTextBox& box, const char* text,
                    const CRect& rect, const CColor& colour, bool marginsCoverBackground) {
    CRect kept;
    // Every clip set below is intersected with this saved one, so drawing never widens the
    // caller's clip, and it is restored at the end.
    context->getClipRect(kept);
    const CRect inner = innerOf(box, rect);

    // With margins covering the background, the background is clipped to inner and the right and
    // bottom margins stay undrawn; otherwise the whole rect is used.
    context->setClipRect(intersect(marginsCoverBackground ? inner : rect, kept));
    owner.drawBack(context);

    if (text && *text) {
        // The background is drawn once, below every copy: drawn again for each copy it would
        // hide the shadow of an opaque label. The copies one pixel right and down stay out of
        // the margins as the text does.
        context->setClipRect(intersect(inner, kept));
        const CRect place = placeOf(box, inner);
        context->setFont(owner.getFont());
        // A name longer than its box is fitted to it whole where it can be, never cut mid-letter.
        const auto draw = [&](const CRect& at) {
            if (owner.getTextFit())
                context->drawFittedString(text, at, owner.getHoriAlign());
            else
                context->drawString(text, at, owner.getHoriAlign());
        };
        if (owner.getStyle() & kShadowText) {
            context->setFontColor(owner.getShadowColor());
            // The four shifted copies come before the main text, so the text lies on top of its
            // shadow.
            for (const CPoint shift : {CPoint(-1, 0), CPoint(1, 0), CPoint(0, -1), CPoint(0, 1)})
                draw(CRect(place).offset(shift));
        }
        context->setFontColor(colour);
        draw(place);
    }
    context->setClipRect(kept);
}

vgcTextLabel::vgcTextLabel(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                           const char* text, long lines, long style)
    : vgcTextMixin(listener, static_cast<int32_t>(tag), rect, nullptr, background,
                   static_cast<int32_t>(style)),
      numLines(std::clamp(lines, 1L, kMaxLines)) {
    // All three colour slots are set, not only the used lines, so a line that setNumLines adds
    // later already has a colour.
    for (long i = 0; i < kMaxLines; ++i)
        lineColours[i] = kavo::kTextControlColour;
    // numLines must already be set here, because setText ignores lines at or past it.
    for (long i = 0; i < numLines; ++i)
        setText(text, i);
    setBackColor(kavo::kTextControlBackColour);
    setFrameColor(kTransparentCColor);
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
    // A line outside 0 to 2 reads as transparent.
    return line >= 0 && line < kMaxLines ? lineColours[line] : kTransparentCColor;
}

void vgcTextLabel::setText(const char* newText, long line) {
    if (line < 0 || line >= numLines) return;
    if (line == 0) CTextLabel::setText(newText);
    std::string& stored = lines[line];
    if (!newText) {
        if (stored.empty()) return;
        stored.clear();
    } else {
        // An empty text still draws the line's background.
        const char* kept = *newText ? newText : " ";
        if (stored == kept) return;
        stored = kept;
    }
    setDirty();
}

void vgcTextLabel::setTextByNum(long number, long line) {
    // Negative numbers keep their sign: -12 becomes "-12".
    setText(std::to_string(number).c_str(), line);
}

const char* vgcTextLabel::getText(long line) const {
    // Lines at or past the count read as empty, because setNumLines clears them and setText
    // refuses them.
    return line >= 0 && line < kMaxLines ? lines[line].c_str() : "";
}

void vgcTextLabel::reset() {
    for (long i = 0; i < kMaxLines; ++i)
        setText(nullptr, i);
}

void vgcTextLabel::setNumLines(long n) {
    const long count = std::clamp(n, 1L, kMaxLines);
    for (long i = count; i < kMaxLines; ++i)
        lines[i].clear();
    numLines = count;
    setDirty();
}

void vgcTextLabel::setDotFor(const char* shownAsDot) {
    const std::string next = shownAsDot ? shownAsDot : "";
    // Null and empty both mean no dot, and an unchanged text avoids a redraw.
    if (next == dotFor) return;
    dotFor = next;
    setDirty();
}

void vgcTextLabel::drawString(CDrawContext* context, const char* shown, const CRect& rect,
                              const CColor& colour) {
    // The match is exact string equality. On a match the box is drawn with an empty text, so only
    // the background appears, with no shadow, and the dot goes over it.
    const bool dot = !dotFor.empty() && shown && dotFor == shown;
    vgcDrawTextBox(*this, context, box, dot ? "" : shown, rect, colour, box.marginCoversBackground);
    if (!dot) return;
    const CRect place = placeOf(box, innerOf(box, rect));
    // The dot's centre sits kDotSize in from the place's edge for left or right alignment, and in
    // the middle when centred: a place from 4 to 97 gives x = 50.5.
    const double x = getHoriAlign() == kLeftText    ? place.left + kDotSize
                     : getHoriAlign() == kRightText ? place.right - kDotSize
                                                    : (place.left + place.right) / 2;
    const double y = (place.top + place.bottom) / 2;
    CRect kept;
    context->getClipRect(kept);
    // vgcDrawTextBox has already restored the caller's clip, so the dot is clipped to the inner
    // rectangle again.
    context->setClipRect(intersect(innerOf(box, rect), kept));
    context->setFillColor(colour);
    context->setDrawMode(kAntiAliasing);
    // A radius of 1.5 makes the dot kDotSize units across.
    const double r = kDotSize / 2;
    context->drawEllipse(CRect(x - r, y - r, x + r, y + r), kDrawFilled);
    context->setClipRect(kept);
}

void vgcTextLabel::setSideText(const char* side) {
    const std::string next = side ? side : "";
    if (next == sideText) return;
    sideText = next;
    setDirty();
}

void vgcTextLabel::drawSideText(CDrawContext* context, const char* shown, const CRect& rect) {
    if (sideText.empty() || !shown || !*shown) return;
    const CRect inner = innerOf(box, rect);
    const CRect place = placeOf(box, inner);
    context->setFont(getFont());
    const CTextFit name = context->fitString(shown, place.getWidth());
    // room is the place width less a space and the side text. With a place 100 wide, a space of 4
    // and a side text of 20, room is 76, so a line-0 text 80 wide leaves the side text out.
    const double room = place.getWidth() - context->fitString(" ", place.getWidth()).width -
                        context->fitString(sideText.c_str(), place.getWidth()).width;
    if (name.narrow || name.shortened || name.width > room) return;
    CRect kept;
    context->getClipRect(kept);
    context->setClipRect(intersect(inner, kept));
    context->setFontColor(lineColours[0]);
    context->drawString(sideText.c_str(), place, kRightText);
    context->setClipRect(kept);
}

void vgcTextLabel::draw(CDrawContext* context) {
    const double height = size.getHeight();
    for (long i = 0; i < numLines; ++i) {
        const char* shown = i == 0 ? text.c_str() : lines[i].c_str();
        // An empty line is skipped whole, background included.
        if (!*shown) continue;
        const CRect rect = CRect(size).offset(0, static_cast<double>(i) * height);
        drawString(context, shown, rect, lineColours[i]);
        if (i == 0) drawSideText(context, shown, rect);
    }
    setDirty(false);
}

CMouseEventResult vgcTextLabel::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // The shared click is checked before value is reset, so a taken click leaves value as it was.
    if (takeSharedClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // value is cleared so that a plain click reports 0.
    value = 0.0f;
    // Presses other than the left button are swallowed without a report.
    if (!buttons.isLeftButton()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if ((getStyle() & kDoubleClickStyle) && buttons.isDoubleClick()) {
        value = kavo::kEventDoubleClick;
        valueChanged();
    } else if (getStyle() & kDragSpinStyle) {
        dragStart = where;
        spinning = true;
        beginEdit();
        // Returning kMouseEventHandled asks the kit for moves and the release. The beginEdit here
        // pairs with the endEdit in onMouseUp.
        return kMouseEventHandled;
    } else {
        valueChanged();
    }
    // The double-click code is taken back off value once it has been reported.
    if (value >= kavo::kEventDoubleClick) value -= kavo::kEventDoubleClick;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult vgcTextLabel::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!spinning) return kMouseEventNotHandled;
    // A cancelled drag makes no steps but stays handled until the release.
    if (buttons.isCancel()) return kMouseEventHandled;
    const double dy = dragStart.y - where.y; // upward positive
    // A step needs kDragSpinStep pixels from the last step's point. dragStart moves only when a
    // step fires, so slow movement adds up: a move from y 100 to 94 gives dy 6 and one step up.
    if (std::fabs(dy) < kDragSpinStep) return kMouseEventHandled;
    dragStart = where;
    value = dy > 0 ? kDragSpinUp : kDragSpinDown;
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult vgcTextLabel::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    if (!spinning) return kMouseEventNotHandled;
    spinning = false;
    // A release without a step is a click; a drag the kit cancelled reports nothing.
    if (value == 0.0f && !buttons.isCancel()) valueChanged();
    // Closes the edit opened on the press, whether or not a click was reported.
    endEdit();
    return kMouseEventHandled;
}

bool vgcTextLabel::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    (void)where;
    return takeWheelCode(distance, buttons);
}
