/*
 * Knobs drawn from their normalized value: the value picks an angle on a 270-degree arc and a
 * pointer line, or the handle bitmap, is drawn at that angle. Vertical drags change the value by
 * the distance moved since the last event. The film-strip variant draws a frame from its
 * background bitmap instead, using the same film helpers as the movie bitmap.
 */
#include "platform/gui/CKnob.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI {

CKnob::CKnob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CDragControl(size, listener, tag, background), handle(handle), offset(offset) {
    if (handle) handle->remember();
}

CKnob::~CKnob() {
    if (handle) handle->forget();
}

void CKnob::draw(CDrawContext* context) {
    if (getBackground()) context->drawBitmap(getBackground(), size, offset);
    const double turn = getValueNormalized();
    // 270 degrees of travel, starting at lower left.
    const double angle = (225.0 - 270.0 * turn) * std::numbers::pi / 180.0;
    const CPoint centre((size.left + size.right) / 2, (size.top + size.bottom) / 2);
    // Two pixels inside the smaller half-side, so the pointer stays within the box.
    const double radius = std::min(size.getWidth(), size.getHeight()) / 2 - 2;
    // The sine is subtracted because screen y grows downward.
    const CPoint tip(centre.x + std::cos(angle) * radius, centre.y - std::sin(angle) * radius);
    if (handle) {
        // The handle bitmap is centred on the tip.
        const CPoint half(handle->getWidth() / 2, handle->getHeight() / 2);
        context->drawBitmap(handle, CRect(tip - half, CPoint(handle->getWidth(), handle->getHeight())));
    } else {
        context->setFrameColor(handleColor);
        context->setLineWidth(1.5);
        context->drawLine(centre, tip);
    }
    setDirty(false);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
    lastY = where.y;
    return startDrag(buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isDragging() || buttons.isCancel()) return kMouseEventHandled;
    // Moving up 20 pixels adds 20 / 200 = 0.1; with the zoom modifier held the step is divided by
    // `zoomFactor`.
    double delta = (lastY - where.y) / kDragRange;
    if (buttons.getModifierState() & kZoomModifier) delta /= zoomFactor;
    // Stored on each move, so every delta counts only the movement since the previous event.
    lastY = where.y;
    moveValue(getValueNormalized() + delta);
    return kMouseEventHandled;
}

CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                     double heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(filmFrameHeight(heightOfOneImage, background, subPixmaps, size)) {}

int32_t CAnimKnob::getFrameIndex() const {
    return filmFrameIndex(*this, subPixmaps);
}

void CAnimKnob::draw(CDrawContext* context) {
    drawFilmFrame(context, getBackground(), size, getFrameIndex(), heightOfOneImage, offset);
    setDirty(false);
}

} // namespace VSTGUI
