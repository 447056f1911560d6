// The control base: a view with a tag and a value that reports changes to its listener, and
// edits (a drag from press to release) to the listener and the frame's editor.
#pragma once

#include "platform/gui/CView.h"

namespace VSTGUI {

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl* control) { (void)control; }
    virtual void controlEndEdit(CControl* control) { (void)control; }
    // A click with a modifier held; a non-zero answer means the listener used the click.
    virtual int32_t controlModifierClicked(CControl* control, CButtonState buttons) {
        (void)control;
        (void)buttons;
        return 0;
    }
};

class CControl : public CView {
public:
    // The fine-adjust modifier of drags and wheel turns.
    static constexpr int32_t kZoomModifier = kShift;

    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);

    virtual void setValue(float value) { this->value = value; }
    float getValue() const { return value; }
    virtual void setOldValue(float old) { oldValue = old; }
    float getOldValue() const { return oldValue; }
    virtual void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    virtual void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }
    // The value's place between min and max, 0 to 1 (0 for an empty range).
    double getValueNormalized() const;
    // Sets the value at its place between min and max (0 to 1), limited to min..max.
    void setValueNormalized(double normalized);
    // Limits the value to min..max.
    virtual void bounceValue();

    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    virtual void setListener(IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const { return listener; }

    // Tells the listener that the value changed.
    virtual void valueChanged();
    // A drag begins or ends: the listener's controlBeginEdit/EndEdit, and the frame editor's
    // beginEdit/endEdit with the tag.
    virtual void beginEdit();
    virtual void endEdit();

    // Dirty while the flag is set or the value differs from the value last drawn.
    bool isDirty() const override;
    // Clearing the flag takes the value as drawn.
    void setDirty(bool state = true) override;

protected:
    IControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float oldValue = 1.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
};

// A value control dragged with the mouse (knobs, sliders). A left press with Control alone is the
// reset gesture: the default value, reported as a plain change. Any other left press starts a
// drag, an edit that ends at the release. A wheel turn moves the value by distance x wheel
// increment (a tenth of it with the fine-adjust modifier), limited to min..max and reported as a
// plain change. Fine drags divide the movement by the zoom factor.
class CDragControl : public CControl {
public:
    using CControl::CControl;

    void setZoomFactor(double factor) { zoomFactor = factor > 0 ? factor : 1.0; }
    double getZoomFactor() const { return zoomFactor; }

    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

protected:
    // The press's answer: not handled for other buttons, no further events after the reset
    // gesture, moves and release for a drag.
    CMouseEventResult startDrag(const CButtonState& buttons);
    bool isDragging() const { return dragging; }
    // Moves the value to a place between min and max (0 to 1), limited; redraws and reports when
    // it changed.
    void moveValue(double normalized);

    double zoomFactor = 15.0;

private:
    bool dragging = false;
};

} // namespace VSTGUI
