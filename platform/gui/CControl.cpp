/*
 * Keeps a control's value inside min..max, converts it to and from a 0-to-1 place, and forwards
 * changes and edit brackets to the listener and the frame's editor. The drag control builds its
 * press, release and wheel handling on these. An edit opens at the press and closes at the
 * release, or at once for the reset gesture.
 */
#include "platform/gui/CControl.h"

#include "platform/gui/AEffGUIEditor.h"

#include <algorithm>

namespace VSTGUI {

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    if (background) setBackground(background);
}

double CControl::getValueNormalized() const {
    // An empty or inverted range has no place to map to, and returning 0 also avoids dividing by
    // zero when min equals max.
    if (vmax <= vmin) return 0.0;
    return std::clamp((static_cast<double>(value) - vmin) / (static_cast<double>(vmax) - vmin), 0.0, 1.0);
}

void CControl::setValueNormalized(double normalized) {
    // Example: min 20, max 120 and 0.25 give 20 + 0.25 × 100 = 45; a place outside 0..1 lands
    // outside the range and bounceValue pulls it back.
    value = static_cast<float>(vmin + normalized * (static_cast<double>(vmax) - vmin));
    bounceValue();
}

void CControl::bounceValue() {
    if (value > vmax) value = vmax;
    if (value < vmin) value = vmin;
}

void CControl::valueChanged() {
    if (listener) listener->valueChanged(this);
}

void CControl::beginEdit() {
    if (listener) listener->controlBeginEdit(this);
    if (AEffGUIEditor* editor = getEditor()) editor->beginEdit(tag);
}

void CControl::endEdit() {
    // The editor is closed before the listener, the reverse of beginEdit's order, so the two
    // brackets nest.
    if (AEffGUIEditor* editor = getEditor()) editor->endEdit(tag);
    if (listener) listener->controlEndEdit(this);
}

bool CControl::isDirty() const {
    return CView::isDirty() || value != oldValue;
}

void CControl::setDirty(bool state) {
    CView::setDirty(state);
    // Taking the current value as drawn keeps isDirty false until the value moves again.
    if (!state) oldValue = value;
}

CMouseEventResult CDragControl::startDrag(const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    // The whole modifier state is compared, so Control together with Shift starts an ordinary
    // drag.
    if (buttons.getModifierState() == kControl) {
        value = defaultValue;
        bounceValue();
        invalid();
        valueChanged();
        endEdit();
        // The edit opened above is already closed, so no release has to end it.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dragging = true;
    return kMouseEventHandled;
}

void CDragControl::moveValue(double normalized) {
    const float before = value;
    setValueNormalized(normalized);
    // An unchanged value, such as one already held at max, causes no redraw and no report.
    if (value == before) return;
    invalid();
    valueChanged();
}

CMouseEventResult CDragControl::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // A release that follows no drag, such as the one after the reset gesture, ends no edit.
    if (dragging) {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool CDragControl::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    (void)where;
    float step = distance * wheelInc;
    // Example: distance 1 with increment 0.1 steps by 0.1, or by 0.01 with the fine-adjust
    // modifier.
    if (buttons.getModifierState() & kZoomModifier) step *= 0.1f;
    value += step;
    bounceValue();
    invalid();
    valueChanged();
    return true;
}

} // namespace VSTGUI
