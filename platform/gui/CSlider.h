// A slider: a handle bitmap travelling over the background.
//
// The pointer's travel runs from minPos to maxPos pixels from the slider's leading edge (left,
// or top); the handle range is maxPos - minPos and the handle's leading edge lies at
// trunc(value x range) + the handle offset (value counted from the far end for kRight, and for a
// vertical slider without kTop). So a 100-pixel slider with a 10-pixel handle and travel 5..94
// draws the handle from 0 to 89 and a click at its centre's position picks its value. A range of
// 0 or less keeps the handle at minPos and drags change nothing.
//
// Mode 0 (the start) jumps to the click, then follows the pointer; mode 1 (relative touch) moves
// the value by the pointer's movement. Shift drags finely (the movement divided by the zoom
// factor) in both. The wheel and the reset gesture are those of every dragged control
// (CDragControl).
#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

class CSlider : public CDragControl {
public:
    enum Mode : int32_t { kJumpMode = 0, kRelativeMode = 1 };

    CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
            int32_t style = kLeft | kHorizontal);

    void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return handle; }
    // Where the handle sits across the travel (and a shift along it).
    void setOffsetHandle(const CPoint& offset) { offsetHandle = offset; }
    CPoint getOffsetHandle() const { return offsetHandle; }
    // Where the background is taken from in its bitmap.
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    CPoint getBackOffset() const { return backOffset; }
    // Kept for the skins; cairo draws the handle with its own alpha either way.
    void setDrawTransparentHandle(bool state) { drawTransparentHandle = state; }
    bool getDrawTransparentHandle() const { return drawTransparentHandle; }
    void setMode(int32_t newMode) { mode = newMode; }
    int32_t getMode() const { return mode; }
    int32_t getStyle() const { return style; }
    int32_t getMinPos() const { return minPos; }
    int32_t getMaxPos() const { return maxPos; }
    int32_t getHandleRange() const { return maxPos - minPos; }

    // The handle's leading edge from the slider's leading edge, handle offset included.
    double handlePosition() const;
    // The handle's rectangle in the parent's coordinates.
    CRect handleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

protected:
    ~CSlider() override;

    bool horizontal() const { return (style & kVertical) == 0; }
    // Whether the value grows away from the leading edge.
    bool forward() const { return horizontal() ? (style & kRight) == 0 : (style & kTop) != 0; }
    // The normalised value along the travel at a point (unclamped).
    double along(const CPoint& where) const;

    CBitmap* handle = nullptr;
    CPoint offsetHandle;
    CPoint backOffset;
    int32_t minPos;
    int32_t maxPos;
    int32_t style;
    int32_t mode = kJumpMode;
    bool drawTransparentHandle = true;

private:
    CPoint lastPoint;
};

} // namespace VSTGUI
