/*
 * Builds the editor's value controls on the kit's knob, animated knob, slider, meter and movie
 * bitmap. File-local helpers turn frame counts and handle sizes into the numbers the kit's
 * constructors take. vgcFader draws its own strip, split at the handle's position, then its
 * handle, and hides the handle for a negative value; vgcMultiFaderComponent is a horizontal fader
 * in relative mode. vgcLvMeter splits its strip into an off part and an on part at the lit segment
 * count. vgcArea fills a colour or draws a picture.
 */
#include "editor-framework/controls/vgcValueControls.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace VSTGUI;

namespace {

// A strip's frame count as the kit takes it; fewer than one frame would divide its height by 0.
int32_t stripFrames(long n) {
    // Counts of 0 or -3 become 1, and a count past int32_t's range is capped rather than wrapped.
    return static_cast<int32_t>(std::clamp<long>(n, 1, std::numeric_limits<int32_t>::max()));
}

// The height of one frame of the strip; 1 without a strip.
double stripFrameHeight(const CBitmap* strip, int32_t frames) {
    // A strip 640 high with 32 frames gives frames 20 high. frames is at least 1 when it comes
    // from stripFrames.
    return strip ? strip->getHeight() / frames : 1.0;
}

// The handle's lowest and highest positions along the travel, as the kit slider takes them.
struct Travel {
    int32_t minPos;
    int32_t maxPos;
};

// A fader's handle travels so that its middle follows the pointer from one end to the other.
Travel faderTravel(const CRect& rect, const CBitmap* handle, long style) {
    // Without a handle the travel collapses to the single position 1.
    if (!handle) return {1, 1};
    const bool vertical = (style & kVertical) != 0;
    const double handleSize = vertical ? handle->getHeight() : handle->getWidth();
    const double length = std::trunc(vertical ? rect.getHeight() : rect.getWidth());
    // A vertical fader 100 high with a handle 20 high gives minPos trunc(10) = 10 and maxPos
    // trunc(100 - 1 - 9.5) = 89.
    return {static_cast<int32_t>(std::trunc(handleSize * 0.5)),
            static_cast<int32_t>(std::trunc(length - 1.0 - (handleSize - 1.0) * 0.5))};
}

int32_t meterSegments(long segments, const CBitmap* background, long style) {
    // A given segment count of 1 or more wins. Otherwise there is one segment per pixel along the
    // strip (its width with kHorizontal, its height otherwise), and 1 without a background.
    if (segments >= 1) return stripFrames(segments);
    if (!background) return 1;
    const double along = (style & kHorizontal) ? background->getWidth() : background->getHeight();
    return stripFrames(static_cast<long>(std::trunc(along)));
}

} // namespace

vgcKnob::vgcKnob(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                 CBitmap* handle)
    : vgcValueMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag),
                    background, handle, CPoint()) {
    setTransparency(true);
    setZoomFactor(15.0);
}

vgcAnimKnob::vgcAnimKnob(const CRect& rect, IControlListener* listener, long tag, CBitmap* background, long n)
    : vgcValueMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag),
                    stripFrames(n), stripFrameHeight(background, stripFrames(n)), background, CPoint()) {
    setTransparency(true);
    setZoomFactor(15.0);
}

bool vgcAnimKnob::isDirty() const {
    // Reports dirty whenever value differs from oldValue, whatever CView's own flag says.
    return value != oldValue || CView::isDirty();
}

vgcSlider::vgcSlider(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                     CBitmap* handle, long minPos, long maxPos, long style, const CPoint& handleOffset)
    : vgcValueMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag),
                    static_cast<int32_t>(minPos), static_cast<int32_t>(maxPos), handle, background, CPoint(),
                    static_cast<int32_t>(style)) {
    setDrawTransparentHandle(false);
    setOffsetHandle(handleOffset);
}

vgcFader::vgcFader(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                   CBitmap* handle, long style, const CPoint& handleOffset)
    : vgcSlider(rect, listener, tag, background, handle, faderTravel(rect, handle, style).minPos,
                faderTravel(rect, handle, style).maxPos, style, handleOffset) {
    if (!handle) return;
    // Centres the handle across the travel: a horizontal fader 20 high with a handle 10 high gets
    // a y offset of 5.
    if (horizontal())
        setOffsetHandle(CPoint(0, (rect.getHeight() - handle->getHeight()) * 0.5));
    else
        setOffsetHandle(CPoint((rect.getWidth() - handle->getWidth()) * 0.5, 0));
}

double vgcFader::handleAlong() const {
    // A negative handle range counts as 0, so the handle stays at its offset.
    const double range = std::max(getHandleRange(), 0);
    // The value brought into range for the position only: a value below 0 stays, to hide the
    // handle and to keep clicks swallowed until it is set back.
    const double shown = getValueNormalized();
    // Horizontal positions grow from the left; vertical ones are inverted so that value 1 puts the
    // handle at the top. With range 79, offset 10 and value 0.5, the position is trunc(39.5) + 10
    // = 49.
    if (horizontal()) return std::trunc(shown * range) + offsetHandle.x;
    return std::trunc((1.0 - shown) * range) + offsetHandle.y;
}

void vgcFader::draw(CDrawContext* context) {
    const double along = handleAlong();
    if (CBitmap* strip = getBackground()) {
        if (horizontal()) {
            // Clamping keeps the split inside the control. Right of the handle is drawn from the
            // strip's upper half at the same x; left of it from the lower half.
            const double at = std::clamp(along, 0.0, size.getWidth());
            context->drawBitmap(strip, CRect(size.left + at, size.top, size.right, size.bottom),
                                CPoint(at, 0));
            context->drawBitmap(strip, CRect(size.left, size.top, size.left + at, size.bottom),
                                CPoint(0, strip->getHeight() / 2));
        } else {
            // Vertically, the part above the handle comes from the strip's left half and the part
            // below from its right half at the same y.
            const double at = std::clamp(along, 0.0, size.getHeight());
            context->drawBitmap(strip, CRect(size.left, size.top, size.right, size.top + at), CPoint());
            context->drawBitmap(strip, CRect(size.left, size.top + at, size.right, size.bottom),
                                CPoint(strip->getWidth() / 2, at));
        }
    }
    // A negative value draws the strip but not the handle.
    if (handle && value >= 0.0f) {
        const CPoint extent(handle->getWidth(), handle->getHeight());
        const CPoint corner = horizontal() ? CPoint(size.left + along, size.top + offsetHandle.y)
                                           : CPoint(size.left + offsetHandle.x, size.top + along);
        context->drawBitmap(handle, CRect(corner, extent));
    }
    setDirty(false);
}

vgcMultiFaderComponent::vgcMultiFaderComponent(const CRect& rect, IControlListener* listener, long tag,
                                               CBitmap* handle, CBitmap* background)
    : vgcFader(rect, listener, tag, background, handle, kHorizontal | kLeft, CPoint()) {
    setMode(kRelativeMode);
}

vgcLvMeter::vgcLvMeter(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                       long segments, long style)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, nullptr, nullptr,
               meterSegments(segments, background, style), static_cast<int32_t>(style)) {
    setBackground(background);
}

void vgcLvMeter::draw(CDrawContext* context) {
    if (CBitmap* strip = getBackground()) {
        const double shown = std::clamp(value, vmin, vmax);
        // Filled from the right or the bottom unless the style says left or top.
        const double level = (style & (kLeft | kTop)) ? shown : vmax - shown;
        const double segments = std::max(nbLed, 1);
        const double lit = std::trunc(level * segments + 0.5);
        CRect off = size;
        CRect on = size;
        CPoint offFrom;
        CPoint onFrom;
        if (style & kHorizontal) {
            const double at = std::trunc(lit * (strip->getWidth() - 1.0) / segments);
            const double half = strip->getHeight() / 2;
            if (style & kLeft) {
                on.right = off.left = size.left + at;
                offFrom = CPoint(at, 0);
                onFrom = CPoint(0, half);
            } else {
                off.right = on.left = size.left + at;
                onFrom = CPoint(at, half);
            }
        } else {
            // Continuing the example for a bottom-filled strip 101 high: at = trunc(3 × 100 / 10)
            // = 30. The top 30 pixels show off and the rest show on.
            const double at = std::trunc(lit * (strip->getHeight() - 1.0) / segments);
            const double half = strip->getWidth() / 2;
            if (style & kTop) {
                on.bottom = off.top = size.top + at;
                offFrom = CPoint(0, at);
                onFrom = CPoint(half, 0);
            } else {
                off.bottom = on.top = size.top + at;
                onFrom = CPoint(half, at);
            }
        }
        // The off part reads the strip's first half at the matching offset, and the on part reads
        // the second half.
        context->drawBitmap(strip, off, offFrom);
        context->drawBitmap(strip, on, onFrom);
    }
    setDirty(false);
}

CMouseEventResult vgcLvMeter::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    // Presses are only reported through reportClick; the meter takes no dragging.
    return reportClick(buttons);
}

vgcMovieBitmap::vgcMovieBitmap(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                               long n)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), stripFrames(n),
               stripFrameHeight(background, stripFrames(n)), background, CPoint()) {}

CMouseEventResult vgcMovieBitmap::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    return reportClick(buttons);
}

vgcArea::vgcArea(const CRect& rect, IControlListener* listener, long tag, CColor colour)
    : vgcControl(rect, listener, tag, nullptr), colour(colour) {
    // value and oldValue start equal, so the area is not dirty from its value alone.
    value = oldValue = kAreaValue;
    // A colour with alpha 0 makes the area transparent, and draw then fills nothing.
    setTransparency(colour.alpha == 0);
}

vgcArea::vgcArea(const CRect& rect, IControlListener* listener, long tag, CBitmap* background)
    : vgcControl(rect, listener, tag, background), colour(kWhiteCColor) {
    value = oldValue = kAreaValue;
    // Without a picture this constructor leaves the area transparent, so it draws nothing.
    setTransparency(background == nullptr);
}

void vgcArea::draw(CDrawContext* context) {
    // A picture wins over the colour; the colour is filled only while the area is opaque.
    if (CBitmap* picture = getBackground()) {
        context->drawBitmap(picture, size);
    } else if (!getTransparency()) {
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
    }
    setDirty(false);
}
