// The rules every control of the editor shares, written once over whichever kit control a class
// builds on: construction, the event codes folded into the value while the listener is called,
// the clicks every control takes the same way, the user pointer and the attached label.
#pragma once

#include "platform/gui/CControl.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace VSTGUI {
class CDrawContext;
class CFontDesc;
class IDataPackage;
} // namespace VSTGUI

class vgcTextLabel;

namespace kavo {

// Offsets of the event codes a control folds into its value for the length of one listener call.
// A right click reports -1 - value, which is always below 0.
inline constexpr float kEventDoubleClick = 5.0f;
inline constexpr float kEventWheel = 7.5f;
inline constexpr float kEventDrop = 9.0f;
inline constexpr float kEventTextChanged = 11.0f;
// Wheel distances beyond this would push a wheel code out of [7, 8] into the neighbouring codes.
inline constexpr float kWheelDistanceLimit = 10.0f;
inline constexpr float kControlWheelInc = 0.05f;

enum class vgcEventKind { value, rightClick, textChanged, drop, wheel, doubleClick };

struct vgcEvent {
    vgcEventKind kind;
    // The control's value before the action, or the wheel's coded distance times increment.
    float value;
};

// Reads a reported value back into the action and its value, testing the codes from the top down.
vgcEvent vgcDecodeEvent(float reported);

// Line colours of an attached label: yellow, cyan, magenta; one line per colour.
inline constexpr int kAttachedLabelLines = 3;
extern const VSTGUI::CColor vgcAttachedLabelColor[kAttachedLabelLines];

// The editor's shared fonts; null outside vgcCustomInit .. vgcCustomClose.
extern VSTGUI::CFontDesc* kFontNormal;
extern VSTGUI::CFontDesc* kFontSmall;
extern VSTGUI::CFontDesc* kFontSmaller;
extern VSTGUI::CFontDesc* kFontVerySmall;
extern VSTGUI::CFontDesc* kFontSmallest;

} // namespace kavo

// Called by each editor's constructor: creates the shared fonts the first time.
void vgcCustomInit();
// Called by each editor's destructor after its views are gone: releases the shared fonts once no
// more than one plug-in instance is left.
void vgcCustomClose();

// The attached label of a control: made for the control's rectangle and tag, drawn by the label
// overlay (vgcLabelOverlay), released with the control.
vgcTextLabel* vgcMakeAttachedLabel(const VSTGUI::CRect& control, int32_t tag, long lines, long width,
                                   long height);
void vgcReleaseLabel(vgcTextLabel* label);
// The label as a view (the label type is only declared here).
VSTGUI::CView* vgcLabelView(vgcTextLabel* label);
// The attached label of any editor control that can carry one; null for none or no control.
vgcTextLabel* vgcAttachedLabel(VSTGUI::CControl* control);
void vgcDrawLabel(vgcTextLabel* label, VSTGUI::CDrawContext* context);

// Draws the attached labels of every shown control of its parent's views, above all of them: a
// label reaches past its control's corner over the neighbours, which would otherwise draw over
// its digits. Its owner keeps it the parent's last view, as large as the parent; it takes no
// mouse.
class vgcLabelOverlay : public VSTGUI::CView {
public:
    explicit vgcLabelOverlay(const VSTGUI::CRect& size);

    void draw(VSTGUI::CDrawContext* context) override;
};

// The shared part of every editor control over the kit control KitBase. The kit base is built
// with the remaining arguments; listener and tag are set afterwards so that kit bases that take
// neither fit as well.
template <class KitBase> class vgcMixin : public KitBase {
public:
    template <class... KitArgs>
    vgcMixin(VSTGUI::IControlListener* listener, int32_t tag, KitArgs&&... kitArgs)
        : KitBase(std::forward<KitArgs>(kitArgs)...) {
        this->setListener(listener);
        this->setTag(tag);
        // Display-only without a tag or a listener: nobody would hear what the mouse does.
        this->setMouseEnabled(tag >= 0 && listener != nullptr);
        this->setWheelInc(kavo::kControlWheelInc);
    }
    ~vgcMixin() override { vgcReleaseLabel(label); }
    vgcMixin(const vgcMixin&) = delete;
    vgcMixin& operator=(const vgcMixin&) = delete;

    void* getPtr() const { return userPtr; }
    void setPtr(void* p) { userPtr = p; }
    void setNumLabels(long n, long w, long h) {
        vgcReleaseLabel(label);
        label = vgcMakeAttachedLabel(this->getViewSize(), this->getTag(), n, w, h);
    }
    vgcTextLabel* getLabel() const { return label; }
    VSTGUI::CView* attachedView() const override { return vgcLabelView(label); }
    VSTGUI::CControl* getControl() { return this; }

    bool onDrop(VSTGUI::IDataPackage* drag, const VSTGUI::CPoint& where) override {
        (void)where;
        setPtr(drag);
        if (!this->listener) return false;
        reportAndTake(this->value + kavo::kEventDrop, kavo::kEventDrop);
        return true;
    }

protected:
    // The clicks every control takes alike: swallowed while the value still holds a code nobody
    // set back or the mouse is off; a right click reported as -1 - value. True when the click is
    // used up.
    bool takeSharedClick(const VSTGUI::CButtonState& buttons) {
        if (this->value < 0 || !this->getMouseEnabled()) return true;
        if (buttons.isRightButton() && this->listener) {
            this->value = -1.0f - this->value;
            this->valueChanged();
            return true;
        }
        return false;
    }

    // A left double click reported as value + 5; true when it was one.
    bool takeDoubleClick(const VSTGUI::CButtonState& buttons) {
        if (!buttons.isLeftButton() || !buttons.isDoubleClick() || !this->listener) return false;
        reportAndTake(this->value + kavo::kEventDoubleClick, kavo::kEventDoubleClick);
        return true;
    }

    // A click that reports the value unchanged, after the shared clicks (hot areas, meters,
    // pictures).
    VSTGUI::CMouseEventResult reportClick(const VSTGUI::CButtonState& buttons) {
        if (!takeSharedClick(buttons) && this->listener) this->valueChanged();
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    // The wheel as an event code; ignored while the value holds a code, the mouse is off or
    // nobody listens. Whether the wheel was taken.
    bool takeWheelCode(float distance, const VSTGUI::CButtonState& buttons) {
        if (this->value < 0 || !this->getMouseEnabled() || !this->listener) return false;
        reportWheel(distance, buttons);
        return true;
    }

    // The wheel code; the value before comes back afterwards whatever the listener left, so the
    // code never outlives the report.
    void reportWheel(float distance, const VSTGUI::CButtonState& buttons) {
        const float before = this->value;
        float step = this->getWheelInc();
        if (buttons.getModifierState() & VSTGUI::CControl::kZoomModifier) step *= 0.1f;
        const float limited = std::clamp(distance, -kavo::kWheelDistanceLimit, kavo::kWheelDistanceLimit);
        this->value = kavo::kEventWheel + limited * step;
        this->valueChanged();
        this->value = before;
    }

private:
    // Reports the coded value and takes the code off again unless the listener replaced it.
    void reportAndTake(float coded, float code) {
        this->value = coded;
        this->valueChanged();
        if (this->value >= code) this->value -= code;
    }

    void* userPtr = nullptr;
    vgcTextLabel* label = nullptr;
};

// The controls the kit drags or switches (knobs, sliders, multi-position switches): the family's
// clicks and a left double click reported as value + 5; any other press is the kit's. They draw as
// the kit does.
template <class KitBase> class vgcValueMixin : public vgcMixin<KitBase> {
public:
    using vgcMixin<KitBase>::vgcMixin;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override {
        if (this->takeSharedClick(buttons) || this->takeDoubleClick(buttons))
            return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        return KitBase::onMouseDown(where, buttons);
    }
};

// An invisible hot area: every click reports the value unchanged, and it takes the family's
// right-click, wheel and drop codes.
class vgcControl : public vgcMixin<VSTGUI::CControl> {
public:
    vgcControl(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
               VSTGUI::CBitmap* background);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
};
