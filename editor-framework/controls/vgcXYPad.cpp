/*
 * Implements the drag pad: handles and legend lines are text labels the pad creates and releases
 * itself, and handle positions are kept in pixels from the pad's top left corner. A left press on
 * a placed handle's label records it in hit and begins an edit; each move clamps the pointer into
 * the pad, moves that handle there and reports a value made from hit and the handle count, and the
 * release ends the edit. setNumComponents clears the handle vector, so a pointer taken earlier
 * from getComponent no longer names a handle.
 */
#include "editor-framework/controls/vgcXYPad.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace {

// A pixel position from a fraction of a side; what is not a number gives 0, and the result
// stays far inside the integer range.
int toPixel(double side, float fraction) {
    // Truncated, not rounded: side 200 and fraction 0.333 give 66.6, so pixel 66.
    const double pixel = side * static_cast<double>(fraction);
    if (!std::isfinite(pixel)) return 0;
    return static_cast<int>(std::trunc(std::clamp(pixel, -1.0e6, 1.0e6)));
}

float toFraction(int32_t pixel, double side) {
    // Divides by the last pixel's index, so the last pixel maps to 1: side 101 and pixel 50 give
    // 0.5. A side of one pixel or less gives 0 instead of dividing by zero.
    const double span = side - 1.0;
    return span > 0.0 ? static_cast<float>(pixel / span) : 0.0f;
}

void colourLabel(vgcTextLabel* label, const CColor& text, const CColor& back) {
    label->setFontColor(text, 0);
    label->setBackColor(back);
    // drawLabel fills only a label that is not transparent, so an alpha of 0 means no background
    // at all.
    label->setTransparency(back.alpha == 0);
}

// A label without text draws nothing of itself, so its background is filled here.
void drawLabel(vgcTextLabel* label, CDrawContext* context) {
    if (!label->getTransparency()) {
        context->setFillColor(label->getBackColor());
        context->drawRect(label->getViewSize(), kDrawFilled);
    }
    label->draw(context);
}

} // namespace

vgcXYPad::vgcXYPad(const CRect& rect, IControlListener* listener, long tag, int components,
                   CBitmap* background, long labelStyle)
    : vgcControl(rect, listener, tag, background) {
    // Every handle starts unset at -1, so nothing is drawn or hit until setPos places it.
    setNumComponents(components, static_cast<int>(labelStyle));
}

vgcXYPad::~vgcXYPad() {
    releaseHandles();
    for (int i = 0; i < legends.len(); ++i)
        releaseLegendLabels(*legends.getItem(i));
}

void vgcXYPad::releaseHandles() {
    for (tComponent& handle : handles)
        vgcReleaseLabel(handle.label);
    handles.clear();
    // The old index could name a handle that no longer exists.
    hit = -1;
}

void vgcXYPad::releaseLegendLabels(tLegend& legend) {
    for (int i = 0; i < legend.labels.len(); ++i)
        vgcReleaseLabel(*legend.labels.getItem(i));
    // Emptied after release, so the same legend can be released again without freeing any label
    // twice.
    legend.labels.removeAll();
}

void vgcXYPad::setNumComponents(int n, int labelStyle) {
    releaseHandles();
    for (int i = 0; i < n; ++i) {
        // Square labels at the origin with no listener; setPos moves them.
        auto* label = new vgcTextLabel(CRect(0, 0, kHandleSize, kHandleSize), nullptr, -1, nullptr, nullptr,
                                       1, kNoFrame);
        if (labelStyle != 0) label->setStyle(labelStyle);
        handles.push_back({label, -1, -1});
    }
    setDirty();
}

const vgcXYPad::tComponent* vgcXYPad::getComponent(int i) const {
    // Every index-taking method goes through this check, so an index of -1 gives null.
    return i >= 0 && i < getNumComponents() ? &handles[static_cast<size_t>(i)] : nullptr;
}

vgcXYPad::tLegend* vgcXYPad::getLegend(int i) const {
    return i >= 0 && i < legends.len() ? legends.getItem(i) : nullptr;
}

void vgcXYPad::getPos(int i, float* x, float* y) const {
    const tComponent* handle = getComponent(i);
    if (!handle) return;
    // An unset handle gives a negative fraction: side 101 and x of -1 give -0.01.
    if (x) *x = toFraction(handle->x, size.getWidth());
    if (y) *y = toFraction(handle->y, size.getHeight());
}

void vgcXYPad::setPos(int i, float x, float y) {
    setPos(i, toPixel(size.getWidth(), x), toPixel(size.getHeight(), y));
}

bool vgcXYPad::setPos(int i, int x, int y) {
    if (!getComponent(i)) return false;
    tComponent& handle = handles[static_cast<size_t>(i)];
    // An unchanged position triggers no redraw.
    if (handle.x == x && handle.y == y) return false;
    handle.x = x;
    handle.y = y;
    // Centred on the point, then moved back inside where it would cross an edge.
    CRect place = handle.label->getViewSize();
    const double w = place.getWidth();
    const double h = place.getHeight();
    // Pad left 10, width 100, label 12 wide: x 95 gives 99, limited to 110 - 12 = 98; x 2 gives 6,
    // raised to 10.
    double left = size.left + x - std::trunc(w / 2);
    double top = size.top + y - std::trunc(h / 2);
    // The minimum comes first, so a pad narrower than the label puts the label at the pad's left,
    // where it overflows on the right.
    left = std::max(std::min(left, size.right - w), size.left);
    top = std::max(std::min(top, size.bottom - h), size.top);
    handle.label->setViewSize(place.moveTo(left, top));
    setDirty();
    return true;
}

void vgcXYPad::setHandleColors(int i, const CColor& text, const CColor& back) {
    if (const tComponent* handle = getComponent(i)) {
        colourLabel(handle->label, text, back);
        setDirty();
    }
}

void vgcXYPad::setLegendColor(int i, const CColor& text, const CColor& back) {
    tLegend* legend = getLegend(i);
    if (!legend) return;
    for (int j = 0; j < legend->labels.len(); ++j)
        colourLabel(*legend->labels.getItem(j), text, back);
    legend->text = text;
    legend->back = back;
    setDirty();
}

void vgcXYPad::setBackColor(CColor colour) {
    if (colour == backColour) return;
    backColour = colour;
    setDirty();
}

bool vgcXYPad::findHitComponent(CPoint where) {
    hit = -1;
    for (int i = 0; i < getNumComponents(); ++i) {
        const tComponent& handle = handles[static_cast<size_t>(i)];
        // Searched from handle 0, so where labels overlap the hit is the one drawHandles puts on
        // top.
        if (handle.x >= 0 && handle.label->getViewSize().pointInside(where)) {
            hit = i;
            return true;
        }
    }
    return false;
}

void vgcXYPad::setNumLegends(int n) {
    for (int i = 0; i < legends.len(); ++i)
        releaseLegendLabels(*legends.getItem(i));
    legends.removeAll();
    if (n > 0) {
        legends.alloc(n);
        legends.addItems(n);
    }
    setDirty();
}

void vgcXYPad::setNumLegendLabels(int i, int n) {
    tLegend* legend = getLegend(i);
    // With the same count (a negative one counting as 0) the existing labels keep their texts,
    // places and colours.
    if (!legend || legend->labels.len() == std::max(n, 0)) return;
    releaseLegendLabels(*legend);
    for (int j = 0; j < n; ++j) {
        // An empty rectangle, so the label takes no room until the caller places it.
        auto* label = new vgcTextLabel(CRect(), nullptr, -1, nullptr, nullptr, 1, kNoFrame);
        // New labels start white on transparent whatever setLegendColor gave the legend before, so
        // its colours are set again after a count change.
        colourLabel(label, kWhiteCColor, kTransparentCColor);
        legend->labels.addItem(label);
    }
    setDirty();
}

void vgcXYPad::draw(CDrawContext* context) {
    context->saveGlobalState();
    CRect clip;
    context->getClipRect(clip);
    // The intersection with the pad cuts off anything a step draws outside it.
    context->setClipRect(clip.bound(size));
    context->setDrawMode(kAntiAliasing);
    drawBackground(context);
    drawBeforeGrid(context);
    drawGrid(context);
    drawLegends(context);
    drawAfterGrid(context);
    drawHandles(context);
    context->restoreGlobalState();
    // Cleared after drawing, so the pad is redrawn only after the next change.
    setDirty(false);
}

void vgcXYPad::drawBackground(CDrawContext* context) {
    if (CBitmap* picture = getBackground()) {
        context->drawBitmap(picture, size);
    } else if (backColour.alpha != 0) {
        context->setFillColor(backColour);
        // The rectangle starts one pixel left of and above the pad; the clip set in draw removes
        // that margin.
        context->drawRect(CRect(size.left - 1, size.top - 1, size.right, size.bottom), kDrawFilled);
    }
}

// The three grid steps are hooks a subclass overrides.
void vgcXYPad::drawBeforeGrid(CDrawContext*) {}

void vgcXYPad::drawGrid(CDrawContext*) {}

void vgcXYPad::drawAfterGrid(CDrawContext*) {}

void vgcXYPad::drawLegends(CDrawContext* context) {
    for (int i = 0; i < legends.len(); ++i) {
        const tLegend& legend = *legends.getItem(i);
        for (int j = 0; j < legend.labels.len(); ++j)
            drawLabel(*legend.labels.getItem(j), context);
    }
}

void vgcXYPad::drawHandles(CDrawContext* context) {
    // The first handle ends up on top.
    for (int i = getNumComponents() - 1; i >= 0; --i) {
        const tComponent& handle = handles[static_cast<size_t>(i)];
        if (handle.x >= 0) drawLabel(handle.label, context);
    }
}

CMouseEventResult vgcXYPad::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // findHitComponent runs first, so even a press that begins no drag leaves hit naming the
    // handle under it.
    if (!findHitComponent(where) || takeSharedClick(buttons) || !buttons.isLeftButton())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult vgcXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging || !buttons.isLeftButton() || !getComponent(hit)) return kMouseEventHandled;
    // Limited to the pad's last pixel; a pad narrower than a pixel keeps its first.
    const double x = std::max(std::min(where.x, size.right - 1.0), size.left) - size.left;
    const double y = std::max(std::min(where.y, size.bottom - 1.0), size.top) - size.top;
    setPos(hit, static_cast<int>(x), static_cast<int>(y));
    // Four handles with handle 2 dragged give 0.5; the value stays below 1, and value times count
    // gives the index back.
    value = static_cast<float>(hit) / static_cast<float>(getNumComponents());
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult vgcXYPad::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    // Only a press that began a drag ends an edit, so beginEdit and endEdit stay paired.
    if (dragging) {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool vgcXYPad::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    // A turn over no handle leaves hit at -1.
    findHitComponent(where);
    return takeWheelCode(distance, buttons);
}
