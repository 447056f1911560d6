// Native views: what the framework needs of the platform's view objects.
//
// A window handle of the framework points to an OsView. The window-system layer gives it real
// views; OsMemoryView serves tests and hosts without a window system.
#pragma once

#include <vector>

// A rectangle in the platform's floating-point coordinates: origin and size.
struct OsRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

inline bool operator==(const OsRect& a, const OsRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class OsView {
public:
    virtual ~OsView() = default;
    // The frame in the coordinates of the view's parent.
    virtual OsRect frame() const = 0;
    virtual void setFrame(const OsRect& frame) = 0;
    // Whether the view follows its parent's size changes by itself.
    virtual bool autoresizes() const = 0;
    virtual void setAutoresizes(bool on) = 0;
    // Marks a rectangle of the view (in the view's frame coordinates) for redrawing.
    virtual void invalidate(const OsRect& area) = 0;
    // The frame in screen coordinates, to find the screen that holds the view.
    virtual OsRect frameInScreen() const = 0;
};

// A view that only remembers: its frame, its autoresize flag and what was asked of it.
class OsMemoryView final : public OsView {
public:
    // screenX and screenY: where the parent's origin lies on the screens.
    explicit OsMemoryView(const OsRect& frame = {}, double screenX = 0.0, double screenY = 0.0);

    OsRect frame() const override;
    void setFrame(const OsRect& frame) override;
    bool autoresizes() const override;
    void setAutoresizes(bool on) override;
    void invalidate(const OsRect& area) override;
    OsRect frameInScreen() const override;

    // Every rectangle marked for redrawing, oldest first.
    const std::vector<OsRect>& invalidated() const { return invalidatedAreas; }
    // How many frame changes came while the view was resizing itself.
    int framesSetWhileAutoresizing() const { return autoresizedFrameChanges; }

private:
    OsRect viewFrame;
    double originX;
    double originY;
    bool autoresizing = true;
    std::vector<OsRect> invalidatedAreas;
    int autoresizedFrameChanges = 0;
};
