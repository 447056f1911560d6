// Knobs: a vertical drag turns them, 200 unzoomed pixels for the whole range, the movement
// divided by the zoom factor (15) while Shift is held. The wheel and the reset gesture (Control
// and a left click sets the default value) are those of every dragged control (CDragControl).
#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

class CKnob : public CDragControl {
public:
    // Pixels of vertical drag that cover the whole range.
    static constexpr double kDragRange = 200.0;

    // A drawn knob: the background, then a pointer line (or the handle bitmap at its tip) from
    // the centre, turning from lower left (min) to lower right (max).
    CKnob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle = nullptr, const CPoint& offset = CPoint());

    void setColorHandle(CColor color) { handleColor = color; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

protected:
    ~CKnob() override;

    CBitmap* handle;
    CPoint offset;
    CColor handleColor = kWhiteCColor;

private:
    double lastY = 0.0;
};

// A film-strip knob: n frames stacked top to bottom, each heightOfOneImage high (0: the bitmap's
// height / n); frame round(value x (n - 1)) shows.
class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
              double heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    int32_t getNumSubPixmaps() const { return subPixmaps; }
    void setNumSubPixmaps(int32_t count) { subPixmaps = count > 0 ? count : 1; }
    double getHeightOfOneImage() const { return heightOfOneImage; }
    void setHeightOfOneImage(double height) { heightOfOneImage = height; }
    // The frame the value selects.
    int32_t getFrameIndex() const;

    void draw(CDrawContext* context) override;

private:
    int32_t subPixmaps;
    double heightOfOneImage;
};

} // namespace VSTGUI
