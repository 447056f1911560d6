// The controls that take presses: the two-state button with its caption, the four-state switch
// with its LED frames, the momentary button, the two play controls that turn where they are hit
// into a velocity, and the multi-position switches.
#pragma once

#include "editor-framework/controls/vgcControl.h"
#include "platform/gui/CButtons.h"

#include <cstdint>

class vgcTextLabel;

// Toggles at a release inside; keys never toggle it, so Return and Space stay with the editor.
class vgcOnOffButton : public vgcMixin<VSTGUI::COnOffButton> {
public:
    vgcOnOffButton(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                   VSTGUI::CBitmap* background, long style);
    ~vgcOnOffButton() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    // A caption over the button in the colour; none without a text or with a fully clear colour.
    void setText(const char* text, VSTGUI::CColor& colour);
    vgcTextLabel* getCaption() const { return caption; }

protected:
    void drawCaption(VSTGUI::CDrawContext* context);

private:
    vgcTextLabel* caption = nullptr;
};

// Frames: 0 off, 1 pressed while off, 2 pressed while on, 3 on, then 4 + i for LED i lit (the
// highest lit LED wins).
class vgcOnOffSwitch : public vgcOnOffButton {
public:
    vgcOnOffSwitch(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                   VSTGUI::CBitmap* background, long ledCount, long style);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    bool getLED(unsigned long i) const;
    void setLED(unsigned long i, bool on);
    // The film-strip frame the switch shows now.
    int64_t frame();

private:
    int64_t ledCount;
    uint32_t ledMask = 0;
    bool pressing = false;
};

// Velocity from left to right; reports 0.0 at the release and then stays drawn as on.
class vgcPlayOnOffButton : public vgcOnOffButton {
public:
    vgcPlayOnOffButton(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                       VSTGUI::CBitmap* background);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
};

// Reports its maximum once at a release inside and falls back to its minimum.
class vgcKickButton : public vgcMixin<VSTGUI::CKickButton> {
public:
    vgcKickButton(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                  VSTGUI::CBitmap* background);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
};

// A key of the on-screen keyboard: the press reports a velocity from where the key is hit, top to
// bottom; the release reports 0.0.
class vgcPlayKeyboard : public vgcKickButton {
public:
    vgcPlayKeyboard(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                    VSTGUI::CBitmap* background);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    float getVelocity(VSTGUI::CPoint& where);
};

// The kit's switches with n positions and n frames of the bitmap's height / n each.
template <class KitSwitch> class vgcMultiSwitch : public vgcValueMixin<KitSwitch> {
public:
    vgcMultiSwitch(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                   VSTGUI::CBitmap* background, long n, VSTGUI::CPoint& offset);
};

class vgcHSwitch : public vgcMultiSwitch<VSTGUI::CHorizontalSwitch> {
public:
    using vgcMultiSwitch::vgcMultiSwitch;
};

class vgcVSwitch : public vgcMultiSwitch<VSTGUI::CVerticalSwitch> {
public:
    using vgcMultiSwitch::vgcMultiSwitch;
};

extern template class vgcMultiSwitch<VSTGUI::CHorizontalSwitch>;
extern template class vgcMultiSwitch<VSTGUI::CVerticalSwitch>;
