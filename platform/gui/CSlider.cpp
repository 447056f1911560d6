/*
 * Draws a slider as a handle bitmap over a background and maps between the control's value and
 * pixel positions both ways. handlePosition and handleRect turn the normalised value into the
 * handle's place for draw, while along turns a pointer position into a normalised value for the
 * mouse handlers. Dragging rests on CDragControl's startDrag, isDragging and moveValue. lastPoint
 * carries the previous pointer position for relative and fine moves.
 */
#include "platform/gui/CSlider.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CSlider::CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CDragControl(size, listener, tag, background), backOffset(offset), minPos(minPos), maxPos(maxPos),
      style(style) {
    setHandle(handle);
}

CSlider::~CSlider() {
    if (handle) handle->forget();
}

void CSlider::setHandle(CBitmap* newHandle) {
    // The new bitmap is remembered before the old one is forgotten, so setting the handle already
    // held cannot release it.
    if (newHandle) newHandle->remember();
    if (handle) handle->forget();
    handle = newHandle;
    setDirty();
}

double CSlider::handlePosition() const {
    const double shift = horizontal() ? offsetHandle.x : offsetHandle.y;
    const int32_t range = getHandleRange();
    // With no travel the handle sits at minPos plus its shift, whatever the value.
    if (range <= 0) return minPos + shift;
    double normalized = getValueNormalized();
    if (!forward()) normalized = 1.0 - normalized;
    // Positions are cut to whole pixels: range 89 and value 0.5 give trunc(44.5) = 44, plus the
    // shift.
    return std::trunc(normalized * range) + shift;
}

CRect CSlider::handleRect() const {
    const double width = handle ? handle->getWidth() : 0.0;
    const double height = handle ? handle->getHeight() : 0.0;
    const double position = handlePosition();
    if (horizontal())
        return CRect(CPoint(size.left + position, size.top + offsetHandle.y), CPoint(width, height));
    return CRect(CPoint(size.left + offsetHandle.x, size.top + position), CPoint(width, height));
}

void CSlider::draw(CDrawContext* context) {
    if (getBackground()) context->drawBitmap(getBackground(), size, backOffset);
    if (handle) context->drawBitmap(handle, handleRect());
    setDirty(false);
}

double CSlider::along(const CPoint& where) const {
    const double pixel = horizontal() ? where.x - size.left : where.y - size.top;
    // Range 89 with minPos 5 maps a pointer 49.5 from the leading edge to 0.5. Both callers check
    // the range is positive before calling this.
    const double normalized = (pixel - minPos) / getHandleRange();
    return forward() ? normalized : 1.0 - normalized;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    lastPoint = where;
    const CMouseEventResult result = startDrag(buttons);
    const bool fine = buttons.getModifierState() & kZoomModifier;
    // The jump to the click happens only after startDrag has begun a drag, and not when the zoom
    // modifier asks for a fine drag.
    if (isDragging() && mode == kJumpMode && !fine && getHandleRange() > 0) moveValue(along(where));
    return result;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isDragging() || buttons.isCancel() || getHandleRange() <= 0) return kMouseEventHandled;
    const bool fine = buttons.getModifierState() & kZoomModifier;
    if (mode == kJumpMode && !fine) {
        moveValue(along(where));
    } else {
        // Relative and fine moves use the change in position since the last event, so the value
        // does not jump to the pointer.
        double delta = along(where) - along(lastPoint);
        if (fine) delta /= zoomFactor;
        moveValue(getValueNormalized() + delta);
    }
    lastPoint = where;
    return kMouseEventHandled;
}

} // namespace VSTGUI
