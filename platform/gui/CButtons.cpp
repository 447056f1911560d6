/*
 * Draws and drives press controls over vertical film strips. Every draw goes through
 * drawFilmFrame, which picks a frame by moving the source point down by frame × frame height. The
 * mouse handlers open an edit with beginEdit on a press and close it with endEdit on the release,
 * and they report changes through valueChanged.
 */
#include "platform/gui/CButtons.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

int32_t filmFrameIndex(const CControl& control, int32_t frames) {
    // Example: 5 frames and a normalised value of 0.6 give lround(0.6 × 4) = lround(2.4) = 2. A
    // frame count of 0 or below counts as 1, which gives frame 0.
    return static_cast<int32_t>(std::lround(control.getValueNormalized() * (std::max(frames, 1) - 1)));
}

double filmFrameHeight(double given, const CBitmap* strip, int32_t frames, const CRect& size) {
    if (given > 0) return given;
    // Example: a strip 300 high with 6 frames gives frames 50 high.
    return strip ? strip->getHeight() / std::max(frames, 1) : size.getHeight();
}

void drawFilmFrame(CDrawContext* context, CBitmap* strip, const CRect& rect, int32_t frame,
                   double frameHeight, const CPoint& offset) {
    if (!strip) return;
    context->drawBitmap(strip, rect, CPoint(offset.x, offset.y + frame * frameHeight));
}

COnOffButton::COnOffButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
    // Any value above min shows frame 1, and the control's own height is the frame height.
    drawFilmFrame(context, getBackground(), size, value > vmin ? 1 : 0, size.getHeight());
    setDirty(false);
}

void COnOffButton::toggle() {
    // Any value above min counts as on, so toggling from a value between min and max goes to min.
    value = value > vmin ? vmin : vmax;
    invalid();
    valueChanged();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    // The press only opens the edit; the release decides whether the value toggles.
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // Claimed so the drag stays with the button, but nothing changes until the release.
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isCancel() && size.pointInside(where)) toggle();
    // Runs even after a cancel or a release outside, so the edit that the press opened is always
    // closed.
    endEdit();
    return kMouseEventHandled;
}

int32_t COnOffButton::onKeyDown(VstKeyCode& keyCode) {
    // Other keys return -1 so the frame can pass them on.
    if (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_SPACE && keyCode.virt != VKEY_ENTER) return -1;
    beginEdit();
    toggle();
    endEdit();
    return 1;
}

int32_t COnOffButton::onKeyUp(VstKeyCode& keyCode) {
    // Key-up of the same keys is claimed without action, since the toggle already happened on
    // key-down.
    return keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_SPACE || keyCode.virt == VKEY_ENTER ? 1 : -1;
}

CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         double heightOfOneImage, const CPoint& offset)
    : CControl(size, listener, tag, background),
      heightOfOneImage(heightOfOneImage > 0 ? heightOfOneImage : size.getHeight()), offset(offset) {}

void CKickButton::draw(CDrawContext* context) {
    drawFilmFrame(context, getBackground(), size, value > vmin ? 1 : 0, heightOfOneImage, offset);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    // Drawn pressed at once, but not reported until the release.
    value = vmax;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    (void)buttons;
    // Follows whether the pointer is inside, and redraws only when that changes.
    const float shown = size.pointInside(where) ? vmax : vmin;
    if (shown != value) {
        value = shown;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isCancel() && size.pointInside(where)) {
        value = vmax;
        valueChanged();
    }
    // Reset to min after the report without a second valueChanged, so the listener sees max only
    // once.
    value = vmin;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CSwitchBase::CSwitchBase(const CRect& size, IControlListener* listener, int32_t tag, int32_t positions,
                         double heightOfOneImage, CBitmap* background, const CPoint& offset, bool horizontal)
    : CControl(size, listener, tag, background), positions(std::max(1, positions)),
      heightOfOneImage(filmFrameHeight(heightOfOneImage, background, positions, size)), offset(offset),
      horizontal(horizontal) {}

void CSwitchBase::draw(CDrawContext* context) {
    drawFilmFrame(context, getBackground(), size, filmFrameIndex(*this, positions), heightOfOneImage, offset);
    setDirty(false);
}

void CSwitchBase::track(const CPoint& where) {
    // The pointer's place as a fraction of the control's length along its axis; outside the
    // control it falls below 0 or above 1.
    const double along =
        horizontal ? (where.x - size.left) / size.getWidth() : (where.y - size.top) / size.getHeight();
    const int32_t position =
        std::clamp(static_cast<int32_t>(std::floor(along * positions)), 0, positions - 1);
    const float next =
        positions > 1 ? static_cast<float>(position) / static_cast<float>(positions - 1) : 0.0f;
    // Only a change is redrawn and reported, so a drag within one position reports nothing.
    if (next == value) return;
    value = next;
    invalid();
    valueChanged();
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // An empty size is refused, since track divides by the width or height.
    if (!buttons.isLeftButton() || size.isEmpty()) return kMouseEventNotHandled;
    beginEdit();
    track(where);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isCancel()) track(where);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // The press and the drags have already set the value; the release only closes the edit.
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
