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

} // namespace VSTGUI
