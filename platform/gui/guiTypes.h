// The kit's basic types: reference counting, points, rectangles, colours, mouse button state,
// the answers of mouse handlers, style bits and text alignment.
//
// Every coordinate a view sees is unzoomed (a device pixel divided by the frame's zoom) and lies in
// the coordinates of the view's parent container.
#pragma once

#include <algorithm>
#include <cstdint>

namespace VSTGUI {

// Reference counting of views, bitmaps, fonts and the frame: an object starts with one reference,
// held by whoever made it; `forget` on the last reference deletes it.
class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { ++references; }
    void forget() {
        if (--references == 0) delete this;
    }
    int32_t getNbReference() const { return references; }

protected:
    virtual ~CBaseObject() = default;

private:
    int32_t references = 1;
};

struct CPoint {
    double x = 0.0;
    double y = 0.0;

    CPoint() = default;
    CPoint(double x, double y) : x(x), y(y) {}

    CPoint& offset(double dx, double dy) {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};

// Left and top inside, right and bottom outside.
struct CRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    CRect() = default;
    CRect(double left, double top, double right, double bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    double width() const { return getWidth(); }
    double height() const { return getHeight(); }
    CRect& setWidth(double w) {
        right = left + w;
        return *this;
    }
    CRect& setHeight(double h) {
        bottom = top + h;
        return *this;
    }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(double dx, double dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& by) { return offset(by.x, by.y); }
    CRect& moveTo(double x, double y) { return offset(x - left, y - top); }
    CRect& moveTo(const CPoint& to) { return moveTo(to.x, to.y); }
    bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Limits this rectangle to `other` (an empty result when they do not meet).
    CRect& bound(const CRect& other) {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        if (right < left) right = left;
        if (bottom < top) bottom = top;
        return *this;
    }
    bool rectOverlap(const CRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    CRect& unite(const CRect& other) {
        if (other.isEmpty()) return *this;
        if (isEmpty()) return *this = other;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }
    bool operator==(const CRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The overlap of two rectangles.
inline CRect intersect(CRect a, const CRect& b) {
    return a.bound(b);
}

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    bool operator==(const CColor& other) const = default;
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kTransparentCColor{0, 0, 0, 0};

// Mouse buttons and modifier keys of one mouse event.
enum CButton : int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7, // the Command key
    kDoubleClick = 1 << 10,
    // A release the kit makes up when a drag ends without one (the frame closed, the grab was
    // lost): the point lies outside every view, and the control ends its edit.
    kMouseCancel = 1 << 12,
};

class CButtonState {
public:
    CButtonState(int32_t state = 0) : state(state) {}

    int32_t getButtonState() const { return state & (kLButton | kMButton | kRButton); }
    int32_t getModifierState() const { return state & (kShift | kControl | kAlt | kApple); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isRightButton() const { return (state & kRButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    bool isCancel() const { return (state & kMouseCancel) != 0; }
    operator int32_t() const { return state; }
    CButtonState& operator|=(int32_t bits) {
        state |= bits;
        return *this;
    }

private:
    int32_t state;
};

enum CMouseEventResult : int32_t {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    kMouseEventNotImplemented,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

// Style bits of the controls. Bit 24 stays free for the editor's own drag-spin style.
enum : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kTop = 1 << 5,
    kBottom = 1 << 6,
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kPopupStyle = 1 << 9,
    kCheckStyle = 1 << 10,
    kNoDrawStyle = 1 << 12,
    kDoubleClickStyle = 1 << 13,
    kNoFrame = 1 << 14,
};

enum CHoriTxtAlign : int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

} // namespace VSTGUI
