// Press controls over film strips: frames stacked top to bottom in the background bitmap, each as
// high as the control unless said otherwise.
#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// Two states, min and max. A left press and a release inside toggle the value and report once;
// a release outside (or a cancel) leaves it as it was. Return and Space toggle it while it is the
// frame's focus view. Draws frame 0 at min, frame 1 otherwise.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
                 CBitmap* background = nullptr, int32_t style = 0);

    int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

protected:
    void toggle();
    int32_t style;
};

// Momentary: the value is max while the left button is held inside, min outside. A release
// inside reports max once and leaves the value at min without a second report. Draws the pressed
// frame (1) while the value lies above min, so a value set from outside between min and max
// shows pressed too.
class CKickButton : public CControl {
public:
    // heightOfOneImage: the frame height; 0 takes the control's height. offset: where the strip
    // starts in the bitmap.
    CKickButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
                CBitmap* background = nullptr, double heightOfOneImage = 0, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

protected:
    double heightOfOneImage;
    CPoint offset;
};

// n positions over a film strip of n frames; a press or drag picks the position under the
// pointer (left to right, or top to bottom) and reports each change. Value = position / (n - 1).
class CSwitchBase : public CControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t getNbPositions() const { return positions; }

protected:
    CSwitchBase(const CRect& size, IControlListener* listener, int32_t tag, int32_t positions,
                double heightOfOneImage, CBitmap* background, const CPoint& offset, bool horizontal);
    void track(const CPoint& where);

    int32_t positions;
    double heightOfOneImage;
    CPoint offset;
    bool horizontal;
};

class CHorizontalSwitch : public CSwitchBase {
public:
    CHorizontalSwitch(const CRect& size, IControlListener* listener, int32_t tag, int32_t positions,
                      double heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint())
        : CSwitchBase(size, listener, tag, positions, heightOfOneImage, background, offset, true) {}
};

class CVerticalSwitch : public CSwitchBase {
public:
    CVerticalSwitch(const CRect& size, IControlListener* listener, int32_t tag, int32_t positions,
                    double heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint())
        : CSwitchBase(size, listener, tag, positions, heightOfOneImage, background, offset, false) {}
};

// The frame of a strip of `frames` that the control's value selects: round(normalised value x
// (frames - 1)).
int32_t filmFrameIndex(const CControl& control, int32_t frames);

// The frame height of a strip: the given one when above 0, else the strip's height / frames,
// else (no strip) the control's height.
double filmFrameHeight(double given, const CBitmap* strip, int32_t frames, const CRect& size);

// Draws frame `frame` of a strip of frames `frameHeight` high, starting at `offset` in the
// bitmap, over the view's rectangle.
void drawFilmFrame(CDrawContext* context, CBitmap* strip, const CRect& rect, int32_t frame,
                   double frameHeight, const CPoint& offset = CPoint());

} // namespace VSTGUI
