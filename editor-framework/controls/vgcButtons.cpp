/*
 * Editor buttons over the kit's controls: an on/off button with an optional caption, a switch that
 * draws a pressed and an LED state, play controls that report a hit-position velocity, a kick
 * button and multi-frame switches. Each mouse-down first offers the click to takeSharedClick and
 * stops there when it is taken. Every press that calls beginEdit is paired with an endEdit on
 * release, and values reach the listener only through valueChanged.
 */
#include "editor-framework/controls/vgcButtons.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace {

// Values held while the switch is pressed; frame() maps them to frames 1 and 2, between off (0)
// and on (3), and both keep the side of 0.5 that tells whether the switch was on before the press.
constexpr float kPressedWhileOff = 0.33f;
constexpr float kPressedWhileOn = 0.66f;

// Where a play control is hit, as a velocity up to 1: the pixel row or column of the hit, counted
// from 1, over the control's extent.
float playVelocity(double position, double start, double end) {
    // Counted from 1, so a hit on the first pixel still gives a velocity above zero: with start 10
    // and end 30, position 10 gives 1/20 = 0.05 and position 29 gives 1.0.
    const float hit = static_cast<float>(position - start + 1.0);
    return std::min(1.0f, hit / static_cast<float>(end - start));
}

} // namespace

vgcOnOffButton::vgcOnOffButton(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                               long style)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), background,
               static_cast<int32_t>(style)) {}

vgcOnOffButton::~vgcOnOffButton() {
    vgcReleaseLabel(caption);
}

void vgcOnOffButton::drawCaption(CDrawContext* context) {
    vgcDrawLabel(caption, context);
}

void vgcOnOffButton::draw(CDrawContext* context) {
    COnOffButton::draw(context);
    drawCaption(context);
}

CMouseEventResult vgcOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (takeSharedClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COnOffButton::onMouseDown(where, buttons);
}

// Returning -1 leaves every key to other handlers.
int32_t vgcOnOffButton::onKeyDown(VstKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

int32_t vgcOnOffButton::onKeyUp(VstKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

void vgcOnOffButton::setText(const char* text, CColor& colour) {
    vgcReleaseLabel(caption);
    caption = nullptr;
    // A null text or a fully transparent colour leaves the button without a caption.
    if (text && colour.alpha != 0) {
        // One pixel lower than the button's own rectangle.
        caption = new vgcTextLabel(CRect(size).offset(0, 1), nullptr, -1, nullptr, nullptr, 1, kNoFrame);
        caption->setText(text, 0);
        caption->setFontColor(colour, 0);
        if (kavo::kFontVerySmall) caption->setFont(kavo::kFontVerySmall, 0);
        caption->setTransparency(true);
    }
    setDirty();
}

vgcOnOffSwitch::vgcOnOffSwitch(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                               long ledCount, long style)
    : vgcOnOffButton(rect, listener, tag, background, style), ledCount(std::max(ledCount, 0L)) {}

int64_t vgcOnOffSwitch::frame() {
    bounceValue();
    // Frames 0..3 come from the value: 0 → 0, 0.33 → 1, 0.66 → 2, 1.0 → 3.
    int64_t shown = static_cast<int64_t>(value * 3.33333f);
    // Walks down from the highest LED, so the highest lit LED wins, as frame 4 + i, over the
    // value's frame.
    for (int64_t i = ledCount - 1; i >= 0; --i) {
        if (getLED(static_cast<unsigned long>(i))) {
            shown = 4 + i;
            break;
        }
    }
    return std::clamp<int64_t>(shown, 0, ledCount + 3);
}

void vgcOnOffSwitch::draw(CDrawContext* context) {
    const int64_t shown = frame();
    if (CBitmap* strip = getBackground()) {
        // The strip holds ledCount + 4 equal frames, stacked vertically.
        const double frameHeight = strip->getHeight() / static_cast<double>(ledCount + 4);
        context->drawBitmap(strip, size, CPoint(0, static_cast<double>(shown) * frameHeight));
    }
    drawCaption(context);
    setDirty(false);
}

CMouseEventResult vgcOnOffSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    // A second press while one is in progress is ignored, so beginEdit runs only once per press.
    if (pressing) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (takeSharedClick(buttons) || !buttons.isLeftButton())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    pressing = true;
    value = value < 0.5f ? kPressedWhileOff : kPressedWhileOn;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult vgcOnOffSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (pressing && buttons.isLeftButton() && !buttons.isCancel()) {
        const bool wasOn = value >= 0.5f;
        // Dragging out of the button shows the state from before the press; dragging back in shows
        // the pressed frame again.
        if (size.pointInside(where))
            value = wasOn ? kPressedWhileOn : kPressedWhileOff;
        else
            value = wasOn ? 1.0f : 0.0f;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult vgcOnOffSwitch::onMouseUp(CPoint& where, const CButtonState& buttons) {
    const bool wasOn = value >= 0.5f;
    // A cancel counts as a release outside: the state before the press comes back unreported.
    if (buttons.isLeftButton() && !buttons.isCancel() && size.pointInside(where)) {
        value = wasOn ? 0.0f : 1.0f;
        valueChanged();
    } else {
        value = wasOn ? 1.0f : 0.0f;
    }
    invalid();
    // endEdit only for a press that called beginEdit.
    if (pressing) {
        pressing = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool vgcOnOffSwitch::getLED(unsigned long i) const {
    // Indices wrap at 32: LED 33 reads and writes the same bit as LED 1.
    return (ledMask >> (i % 32)) & 1u;
}

void vgcOnOffSwitch::setLED(unsigned long i, bool on) {
    const uint32_t bit = 1u << (i % 32);
    ledMask = on ? ledMask | bit : ledMask & ~bit;
    setDirty();
}

vgcPlayOnOffButton::vgcPlayOnOffButton(const CRect& rect, IControlListener* listener, long tag,
                                       CBitmap* background)
    : vgcOnOffButton(rect, listener, tag, background, 0) {
    value = 0.0f;
}

CMouseEventResult vgcPlayOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (takeSharedClick(buttons) || !buttons.isLeftButton())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    // The velocity grows from the left edge to the right.
    value = playVelocity(where.x, size.left, size.right);
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult vgcPlayOnOffButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // Zero is reported to the listener to end the play; the 1.0 that follows is only drawn and
    // never reported.
    value = 0.0f;
    valueChanged();
    value = 1.0f;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

vgcKickButton::vgcKickButton(const CRect& rect, IControlListener* listener, long tag, CBitmap* background)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), background,
               rect.getHeight(), CPoint()) {}

CMouseEventResult vgcKickButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (takeSharedClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    // After beginEdit, the hit is handed to the kit's move handling rather than its mouse-down.
    return CKickButton::onMouseMoved(where, buttons);
}

vgcPlayKeyboard::vgcPlayKeyboard(const CRect& rect, IControlListener* listener, long tag, CBitmap* background)
    : vgcKickButton(rect, listener, tag, background) {
    value = 0.0f;
}

float vgcPlayKeyboard::getVelocity(CPoint& where) {
    // The velocity grows from the top edge to the bottom.
    return playVelocity(where.y, size.top, size.bottom);
}

CMouseEventResult vgcPlayKeyboard::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (takeSharedClick(buttons) || !buttons.isLeftButton())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    value = getVelocity(where);
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult vgcPlayKeyboard::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // Every release ends the note, a cancel as well.
    value = 0.0f;
    valueChanged();
    invalid();
    endEdit();
    return kMouseEventHandled;
}

// A count below 1 is taken as 1. Each frame's height is the bitmap's height over that count, or
// the control's own height when there is no bitmap.
template <class KitSwitch>
vgcMultiSwitch<KitSwitch>::vgcMultiSwitch(const CRect& rect, IControlListener* listener, long tag,
                                          CBitmap* background, long n, CPoint& offset)
    : vgcValueMixin<KitSwitch>(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag),
                               static_cast<int32_t>(std::max(n, 1L)),
                               background ? background->getHeight() / static_cast<double>(std::max(n, 1L))
                                          : rect.getHeight(),
                               background, offset) {}

// Instantiated here for both kit switch orientations, so the template's code is emitted in this
// file.
template class vgcMultiSwitch<CHorizontalSwitch>;
template class vgcMultiSwitch<CVerticalSwitch>;
