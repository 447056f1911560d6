// Views and containers.
//
// A view's rectangle lies in its parent container's coordinates, and so does every point its
// handlers receive. A container holds its children in z-order (the last added on top) and takes
// a reference to each. A view may belong to several containers but is attached to the frame
// through one at a time: the one through which it was last attached.
#pragma once

#include "platform/gui/guiTypes.h"
#include "platform/vst24/AEffect.h"

#include <vector>

class AEffGUIEditor;

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;
class IDataPackage;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);

    // Drawing. `drawRect` is what a container calls, with the area to redraw in this view's
    // parent coordinates; it calls `draw`. The base draws the background bitmap.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Dirty: the frame redraws the view at its next idle.
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }
    // Asks the frame to redraw the view's rectangle at its next idle.
    virtual void invalid();
    // The view as a container, null for any other view: the frame's idle asks every view shown,
    // where a dynamic_cast costs more than the rest of an idle with nothing to draw.
    virtual CViewContainer* asViewContainer() { return nullptr; }
    // A view that belongs to this one but is drawn above every view of the frame (a control's
    // attached caption), null for none; asked for every view shown, like asViewContainer.
    virtual CView* attachedView() const { return nullptr; }
    // The same for a rectangle in this view's parent coordinates.
    void invalidRect(const CRect& rect);

    // Mouse, wheel, drop and keys. Points are in the parent's coordinates. The keys answer -1
    // when the view does not handle them.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    virtual bool onDrop(IDataPackage* drag, const CPoint& where);
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);

    // Focus: the frame tells the view it lost it; taking it is the view's own business.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Size and placement.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& out) const { return out = size; }
    double getWidth() const { return size.getWidth(); }
    double getHeight() const { return size.getHeight(); }
    // The area that takes the mouse; follows the size until set on its own.
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    CRect& getMouseableArea(CRect& out) const { return out = mouseableArea; }

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setTransparency(bool state);
    bool getTransparency() const { return transparent; }
    // Takes a reference to the bitmap and gives back the old one's.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background; }

    // Where the view hangs.
    CFrame* getFrame() const { return frame; }
    CViewContainer* getParentView() const { return parent; }
    AEffGUIEditor* getEditor() const;
    bool isAttached() const { return frame != nullptr; }
    // Converts a point between the view's parent coordinates and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    // Called by a container when the view joins or leaves the frame's tree through it.
    virtual bool attached(CViewContainer* parent);
    virtual bool removed(CViewContainer* parent);

protected:
    ~CView() override;

    CRect size;
    CRect mouseableArea;

private:
    friend class CViewContainer;
    friend class CFrame;
    CViewContainer* parent = nullptr;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;
    bool dirty = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
};

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size, CBitmap* background = nullptr);

    CViewContainer* asViewContainer() override { return this; }

    // Takes a reference to the view and puts it on top; false for null, itself or a view
    // already held.
    virtual bool addView(CView* view);
    // Takes the view out; `withForget` gives back the container's reference.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    // The topmost visible view at a point of this container's parent coordinates; `deep` looks
    // into containers for their own topmost view. Null when none.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Gathers this container and every visible view inside that is dirty, with their
    // rectangles in frame coordinates.
    void collectDirty(std::vector<CView*>& views, CRect& area, const CPoint& origin);

    // Hit testing: topmost first over visible, mouse-enabled views under the point; a view that
    // answers not handled lets the search go on below, and with no taker the container answers
    // not handled. A view that takes the press gets the moves and the release.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool onDrop(IDataPackage* drag, const CPoint& where) override;
    // Whether a press taken by a view inside is still waiting for its release.
    bool hasMouseCapture() const { return mouseDownView != nullptr; }
    // Ends a drag without its release: the view that holds the mouse gets a release outside,
    // flagged kMouseCancel.
    void cancelMouse();

    bool attached(CViewContainer* parent) override;
    bool removed(CViewContainer* parent) override;

    // Where the children's coordinates start, in this container's parent coordinates.
    virtual CPoint childOrigin() const { return size.getTopLeft(); }

protected:
    ~CViewContainer() override;

private:
    void detachChild(CView* view);
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CButtonState mouseDownButtons;
    CColor backgroundColor = kBlackCColor;
};

} // namespace VSTGUI
