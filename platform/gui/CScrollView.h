// A scrolling view: a container larger than the view, shown through it, with a vertical
// scrollbar along its right edge.
//
// Views added to the scroll view go into the scrolled container, in the container's own
// coordinates (0, 0 at its top left). The scroll value (the vertical scrollbar's value, 0 to 1)
// places the container: 0 shows its top, 1 its bottom. The wheel goes first to the view under
// the pointer; when none takes it the view scrolls by the scrollbar's wheel increment.
#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// The vertical bar: a background, a scroller whose length shows the visible part, a frame. Its
// value is the scroll value; it reports changes to its listener (the scroll view). A drag moves
// the scroller with the pointer, a press beside the scroller centres it there, the wheel moves
// the value by the wheel increment (up scrolls towards the top).
class CScrollbar : public CControl {
public:
    CScrollbar(const CRect& size, IControlListener* listener);

    void setScrollerColor(CColor color);
    CColor getScrollerColor() const { return scrollerColor; }
    void setBackgroundColor(CColor color);
    CColor getBackgroundColor() const { return backgroundColor; }
    void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    // The visible part of the whole, 0 to 1: the scroller's share of the bar.
    void setVisibleShare(double share);
    double getVisibleShare() const { return visibleShare; }
    // The scroller's rectangle in the parent's coordinates.
    CRect getScrollerRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

private:
    void moveTo(double newValue);

    CColor scrollerColor{128, 128, 128, 255};
    CColor backgroundColor{32, 32, 32, 255};
    CColor frameColor = kBlackCColor;
    double visibleShare = 1.0;
    double lastY = 0.0;
    bool dragging = false;
};

class CScrollContainer;

class CScrollView : public CViewContainer, public IControlListener {
public:
    // Style bits.
    enum : int32_t {
        kHorizontalScrollbar = 1 << 1, // accepted; no horizontal bar is drawn
        kVerticalScrollbar = 1 << 2,
    };

    // size: the view; containerSize: the scrolled area (its width and height count); the
    // vertical bar is scrollbarWidth wide along the right edge when the style asks for it.
    CScrollView(const CRect& size, const CRect& containerSize, int32_t style, double scrollbarWidth = 16,
                CBitmap* background = nullptr);

    bool addView(CView* view) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    void setContainerSize(const CRect& containerSize);
    const CRect& getContainerSize() const { return containerSize; }
    // The vertical scrollbar (null without kVerticalScrollbar).
    CScrollbar* getVerticalScrollbar() const { return verticalBar; }
    // The scrolled container (holds the added views).
    CViewContainer* getContainer() const;
    // How far the container is scrolled up, in units.
    double getScrollOffset() const;
    int32_t getStyle() const { return style; }

    void setTransparency(bool state) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    // The scrollbar moved.
    void valueChanged(CControl* control) override;

protected:
    ~CScrollView() override;

private:
    void updateScrollbar();

    CRect containerSize;
    int32_t style;
    CScrollContainer* container;
    CScrollbar* verticalBar = nullptr;
};

} // namespace VSTGUI
