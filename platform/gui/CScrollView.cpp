/*
 * Implements a vertical scrollbar control and a scroll view that shows a taller inner container
 * through a smaller window. The scroll view builds the inner container, and with
 * kVerticalScrollbar a bar along its right edge, as its own children, and sends views added to it
 * into that container. The bar reports each value change to the view through valueChanged, which
 * calls updateScrollbar. updateScrollbar sets the bar's visible share and the container's offset
 * from containerSize. The container then draws its children shifted up by that offset through
 * childOrigin.
 */
#include "platform/gui/CScrollView.h"

#include "platform/gui/CDrawContext.h"

#include <algorithm>

namespace VSTGUI {

CScrollbar::CScrollbar(const CRect& size, IControlListener* listener) : CControl(size, listener, -1) {}

void CScrollbar::setScrollerColor(CColor color) {
    scrollerColor = color;
    setDirty();
}

void CScrollbar::setBackgroundColor(CColor color) {
    backgroundColor = color;
    setDirty();
}

void CScrollbar::setFrameColor(CColor color) {
    frameColor = color;
    setDirty();
}

void CScrollbar::setVisibleShare(double share) {
    visibleShare = std::clamp(share, 0.0, 1.0);
    setDirty();
}

CRect CScrollbar::getScrollerRect() const {
    // The scroller takes the visible share of the bar's height but never less than 4 units, or the
    // whole bar when it is under 4 high: height 200 with share 0.25 gives 50, share 0.01 gives
    // max(4, 2) = 4.
    const double length = std::max(std::min(4.0, size.getHeight()), size.getHeight() * visibleShare);
    // The scroller slides over the height left beside it: height 200, length 50 and a normalised
    // value of 0.5 put its top 75 below the bar's top.
    const double top = size.top + getValueNormalized() * (size.getHeight() - length);
    return CRect(size.left, top, size.right, top + length);
}

void CScrollbar::draw(CDrawContext* context) {
    context->setFillColor(backgroundColor);
    context->drawRect(size, kDrawFilled);
    context->setFillColor(scrollerColor);
    context->drawRect(getScrollerRect(), kDrawFilled);
    context->setFrameColor(frameColor);
    context->setLineWidth(1.0);
    // Inset by half a pixel so the one-pixel line covers the outermost pixels instead of
    // straddling the edge.
    context->drawRect(CRect(size.left + 0.5, size.top + 0.5, size.right - 0.5, size.bottom - 0.5));
    setDirty(false);
}

void CScrollbar::moveTo(double newValue) {
    const float before = value;
    value = static_cast<float>(newValue);
    bounceValue();
    // A move that leaves the value as it was, after bounceValue, neither redraws nor reports to
    // the listener.
    if (value == before) return;
    invalid();
    valueChanged();
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    const CRect scroller = getScrollerRect();
    // Travel is zero when the scroller fills the bar (share 1), and the guard keeps it out of the
    // division below.
    const double travel = size.getHeight() - scroller.getHeight();
    if (!scroller.pointInside(where) && travel > 0)
        moveTo(vmin + (where.y - size.top - scroller.getHeight() / 2) / travel * (vmax - vmin));
    dragging = true;
    lastY = where.y;
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const double travel = size.getHeight() - getScrollerRect().getHeight();
    if (!dragging || buttons.isCancel() || travel <= 0) return kMouseEventHandled;
    // Moving the pointer over the whole travel moves the value over the whole range: travel 150
    // and a 30-unit move downward add 0.2 of the range.
    moveTo(value + (where.y - lastY) / travel * (vmax - vmin));
    lastY = where.y;
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    dragging = false;
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // A positive distance lowers the value, which moves the view towards the top.
    moveTo(value - distance * wheelInc);
    return true;
}

// The scrolled container: its children start above its top by the scroll offset.
class CScrollContainer : public CViewContainer {
public:
    using CViewContainer::CViewContainer;
    // A larger offset places the children higher, so more of their lower part shows.
    CPoint childOrigin() const override { return CPoint(size.left, size.top - offset); }
    double offset = 0.0;
};

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, int32_t style, double scrollbarWidth,
                         CBitmap* background)
    : CViewContainer(size, background), containerSize(containerSize), style(style) {
    const bool vertical = (style & kVerticalScrollbar) != 0;
    // The bar's width is clamped to the view's width; without the vertical style the container
    // takes the full width.
    const double barWidth = vertical ? std::clamp(scrollbarWidth, 0.0, size.getWidth()) : 0.0;
    container = new CScrollContainer(CRect(0, 0, size.getWidth() - barWidth, size.getHeight()));
    container->setTransparency(true);
    // The base addView is called here because this class's addView sends views into the container.
    CViewContainer::addView(container);
    container->forget();
    if (vertical) {
        verticalBar =
            new CScrollbar(CRect(size.getWidth() - barWidth, 0, size.getWidth(), size.getHeight()), this);
        CViewContainer::addView(verticalBar);
        verticalBar->forget();
    }
    // Sets the initial share and offset, so a view built with content taller than itself shows the
    // right scroller.
    updateScrollbar();
}

CScrollView::~CScrollView() = default;

CViewContainer* CScrollView::getContainer() const {
    return container;
}

bool CScrollView::addView(CView* view) {
    return container->addView(view);
}

bool CScrollView::removeView(CView* view, bool withForget) {
    return container->removeView(view, withForget);
}

bool CScrollView::removeAll(bool withForget) {
    return container->removeAll(withForget);
}

void CScrollView::setContainerSize(const CRect& newSize) {
    containerSize = newSize;
    updateScrollbar();
}

double CScrollView::getScrollOffset() const {
    return container->offset;
}

void CScrollView::updateScrollbar() {
    const double visible = container->getHeight();
    // Content shorter than the view leaves nothing hidden, so the offset stays 0 whatever the
    // bar's value.
    const double hidden = std::max(0.0, containerSize.getHeight() - visible);
    if (verticalBar) {
        verticalBar->setVisibleShare(containerSize.getHeight() > 0 ? visible / containerSize.getHeight()
                                                                   : 1.0);
        // Content 1000 high in a 200-high container gives share 0.2, hidden 800, and at value 0.5
        // an offset of 400.
        container->offset = hidden * verticalBar->getValueNormalized();
    } else {
        container->offset = 0.0;
    }
    container->invalid();
    if (verticalBar) verticalBar->invalid();
}

void CScrollView::setTransparency(bool state) {
    CViewContainer::setTransparency(state);
    // The inner container stays transparent whatever the view is set to, so the view's own
    // background shows behind the children.
    container->setTransparency(true);
}

bool CScrollView::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    // Children under the pointer get the wheel first; only an unhandled wheel scrolls.
    if (CViewContainer::onWheel(where, distance, buttons)) return true;
    if (!verticalBar) return false;
    return verticalBar->onWheel(where, distance, buttons);
}

void CScrollView::valueChanged(CControl* control) {
    // Only the vertical bar's changes move the container.
    if (control == verticalBar) updateScrollbar();
}

} // namespace VSTGUI
