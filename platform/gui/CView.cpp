/*
 * Implements the view tree. A view keeps its rectangle, mouse area, flags and background bitmap. A
 * container keeps its children in z-order and holds a reference to each. Attaching a container
 * passes its frame down to every child, and removal walks back down, cancelling any drag first.
 * Drawing, dirty collection and dispatch shift points by each container's childOrigin, so children
 * always work in their parent's coordinates. A press goes to children topmost first; the view that
 * takes it becomes mouseDownView and gets the moves and the release with no further hit test.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

#include <algorithm>

namespace VSTGUI {
namespace {

// Where a made-up release lands: outside every view of any editor.
constexpr double kOutside = -1.0e6;

// Holds a reference to each view for the length of a dispatch, so that a handler may remove
// views (a page switch on a click) without the loop reading freed memory.
class HeldViews {
public:
    // Works on a copy of the list, so a handler that adds or removes children does not disturb the
    // loop; each copied view is remembered once.
    explicit HeldViews(const std::vector<CView*>& views) : views(views) {
        for (CView* v : this->views)
            v->remember();
    }
    // Gives back exactly the references the constructor took, after the whole dispatch has
    // returned.
    ~HeldViews() {
        for (CView* v : views)
            v->forget();
    }
    HeldViews(const HeldViews&) = delete;
    HeldViews& operator=(const HeldViews&) = delete;
    auto rbegin() const { return views.rbegin(); }
    auto rend() const { return views.rend(); }

private:
    std::vector<CView*> views;
};

// Tests the mouseable area, not the view size, so a view with a reduced mouse area lets presses
// outside it fall through to views below.
bool takesMouseAt(const CView* view, const CPoint& where) {
    return view->isVisible() && view->getMouseEnabled() && view->getMouseableArea().pointInside(where);
}

// Both answers let the search go on to the next view down.
bool answered(CMouseEventResult result) {
    return result != kMouseEventNotHandled && result != kMouseEventNotImplemented;
}

} // namespace

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
    if (background) background->forget();
}

void CView::draw(CDrawContext* context) {
    if (background) context->drawBitmap(background, size);
}

void CView::drawRect(CDrawContext* context, const CRect& updateRect) {
    (void)updateRect;
    draw(context);
}

void CView::invalid() {
    invalidRect(size);
}

// An unattached view has no frame and redraws nothing.
void CView::invalidRect(const CRect& rect) {
    if (!frame) return;
    // The origin starts at (0,0), and localToFrame turns it into the sum of all ancestor offsets.
    // For example, a rect at (10,10) inside a container whose childOrigin is (100,50) reaches the
    // frame at (110,60).
    CPoint origin;
    localToFrame(origin);
    CRect inFrame = rect;
    frame->invalidFrameRect(inFrame.offset(origin));
}

CMouseEventResult CView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    return kMouseEventNotHandled;
}

bool CView::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    (void)where;
    (void)distance;
    (void)buttons;
    return false;
}

bool CView::onDrop(IDataPackage* drag, const CPoint& where) {
    (void)drag;
    (void)where;
    return false;
}

int32_t CView::onKeyDown(VstKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

// Invalidates before and after, so both the old and the new area are redrawn. The mouseable area
// is reset to the new size, dropping any separately set area.
void CView::setViewSize(const CRect& rect, bool invalidate) {
    if (invalidate) invalid();
    size = rect;
    mouseableArea = rect;
    if (invalidate) invalid();
}

void CView::setVisible(bool state) {
    if (visible == state) return;
    visible = state;
    invalid();
}

void CView::setTransparency(bool state) {
    if (transparent == state) return;
    transparent = state;
    invalid();
}

// Returns early for the same bitmap; otherwise the new one is remembered before the old one is
// forgotten. Only the dirty flag is set, so nothing is invalidated.
void CView::setBackground(CBitmap* newBackground) {
    if (newBackground == background) return;
    if (newBackground) newBackground->remember();
    if (background) background->forget();
    background = newBackground;
    setDirty(true);
}

AEffGUIEditor* CView::getEditor() const {
    return frame ? frame->getEditor() : nullptr;
}

// Adds the childOrigin of every ancestor from the parent up to the root; frameToLocal subtracts
// the same sum, so the two are inverses.
CPoint& CView::localToFrame(CPoint& point) const {
    for (const CViewContainer* p = parent; p; p = p->parent)
        point = point + p->childOrigin();
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
    for (const CViewContainer* p = parent; p; p = p->parent)
        point = point - p->childOrigin();
    return point;
}

// Takes the frame from the new parent, so the parent must already be attached for the view to join
// a frame.
bool CView::attached(CViewContainer* newParent) {
    parent = newParent;
    frame = newParent->frame;
    invalid();
    return true;
}

// A view held by several containers leaves the frame only through the one it was attached through.
// invalid runs while the frame is still set, because it needs it.
bool CView::removed(CViewContainer* oldParent) {
    if (parent != oldParent) return false;
    invalid();
    if (frame) frame->viewRemoved(this);
    frame = nullptr;
    parent = nullptr;
    return true;
}

CViewContainer::CViewContainer(const CRect& size, CBitmap* background) : CView(size) {
    if (background) setBackground(background);
}

CViewContainer::~CViewContainer() {
    removeAll(true);
}

bool CViewContainer::addView(CView* view) {
    if (!view || view == this || isChild(view)) return false;
    view->remember();
    children.push_back(view);
    // An unattached container only claims the parent of a view that is not attached elsewhere, so
    // a view shown through another container keeps that parent.
    if (isAttached())
        view->attached(this);
    else if (!view->isAttached())
        view->parent = this;
    return true;
}

void CViewContainer::detachChild(CView* view) {
    // mouseDownView is cleared before the cancel release, so a handler that re-enters the
    // container cannot receive a second release.
    if (view == mouseDownView) {
        // The view leaves in the middle of a drag: it gets its release now, as a cancel.
        mouseDownView = nullptr;
        CPoint outside(kOutside, kOutside);
        view->onMouseUp(outside, CButtonState(mouseDownButtons | kMouseCancel));
    }
    // Another container that merely holds the view leaves its parent and frame untouched.
    if (view->parent != this) return;
    if (view->isAttached())
        view->removed(this);
    else
        view->parent = nullptr;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    // Erased before detaching, so isChild is already false during the cancel release; the
    // reference is given back last.
    children.erase(it);
    detachChild(view);
    if (withForget) view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget) {
    std::vector<CView*> old;
    // The swap empties the container before any callback runs, so handlers see no children.
    old.swap(children);
    for (CView* view : old) {
        detachChild(view);
        if (withForget) view->forget();
    }
    return true;
}

bool CViewContainer::isChild(CView* view) const {
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const {
    return index >= 0 && index < getNbViews() ? children[static_cast<std::size_t>(index)] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    // Hit testing here uses view sizes and visibility only, not the mouseable area or mouse
    // enabling. With deep set, a container with nothing under the point is returned itself.
    const CPoint local = where - childOrigin();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* view = *it;
        if (!view->isVisible() || !view->getViewSize().pointInside(local)) continue;
        if (deep)
            if (CViewContainer* container = view->asViewContainer())
                if (CView* inner = container->getViewAt(local, true)) return inner;
        return view;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color) {
    backgroundColor = color;
    setDirty(true);
}

// A bitmap wins over the colour; a transparent container without a bitmap draws nothing.
void CViewContainer::draw(CDrawContext* context) {
    if (getBackground()) {
        context->drawBitmap(getBackground(), size);
    } else if (!getTransparency()) {
        context->setFillColor(backgroundColor);
        context->drawRect(size, kDrawFilled);
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    context->saveGlobalState();
    CRect clip;
    context->getClipRect(clip);
    // The clip is the intersection of the current clip and the update area.
    clip.bound(updateRect);
    context->setClipRect(clip);
    draw(context);
    // Children are clipped to the container, not to their own rectangles.
    clip.bound(size);
    context->setClipRect(clip);
    const CPoint origin = childOrigin();
    context->translate(origin);
    CRect local = clip;
    // Children receive the update area in their parent's coordinates. For example, a container at
    // (100,50) with clip (120,60)-(140,80) passes (20,10)-(40,30). restoreGlobalState undoes both
    // the translation and the clip.
    local.offset(-origin.x, -origin.y);
    for (CView* child : children)
        if (child->isVisible() && child->getViewSize().rectOverlap(local)) child->drawRect(context, local);
    context->restoreGlobalState();
}

// origin is this container's parent offset in frame coordinates. A dirty container is collected
// and its children are still searched. A hidden child, with everything inside it, is skipped.
void CViewContainer::collectDirty(std::vector<CView*>& views, CRect& area, const CPoint& origin) {
    if (isDirty()) {
        views.push_back(this);
        area.unite(CRect(size).offset(origin));
    }
    const CPoint inner = origin + childOrigin();
    for (CView* child : children) {
        if (!child->isVisible()) continue;
        if (CViewContainer* container = child->asViewContainer()) {
            container->collectDirty(views, area, inner);
        } else if (child->isDirty()) {
            views.push_back(child);
            area.unite(CRect(child->getViewSize()).offset(inner));
        }
    }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    HeldViews self({this}); // a handler may release the container that called it
    const CPoint local = where - childOrigin();
    HeldViews order(children);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CView* view = *it;
        // The isChild check skips a view that an earlier handler removed; it stays referenced by
        // order until the loop ends.
        if (!isChild(view) || !takesMouseAt(view, local)) continue;
        // Each view gets its own copy, because handlers take the point by non-const reference.
        CPoint point = local;
        const CMouseEventResult result = view->onMouseDown(point, buttons);
        if (!answered(result)) continue;
        // Only a plain handled answer captures, and only if the view is still a child after its
        // own handler ran.
        if (result == kMouseEventHandled && isChild(view)) {
            mouseDownView = view;
            mouseDownButtons = buttons;
        }
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Moves skip hit testing and go only to the captured view. The remember/forget pair keeps it
    // alive if its handler removes it.
    if (!mouseDownView) return kMouseEventNotHandled;
    CView* view = mouseDownView;
    CPoint point = where - childOrigin();
    view->remember();
    const CMouseEventResult result = view->onMouseMoved(point, buttons);
    // The capture is compared again, since the handler may already have changed it.
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == view)
        mouseDownView = nullptr;
    view->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (!mouseDownView) return kMouseEventNotHandled;
    CView* view = mouseDownView;
    // The capture is cleared before the call, so a re-entrant release finds nothing to deliver.
    mouseDownView = nullptr;
    CPoint point = where - childOrigin();
    view->remember();
    const CMouseEventResult result = view->onMouseUp(point, buttons);
    view->forget();
    return result;
}

void CViewContainer::cancelMouse() {
    if (!mouseDownView) return;
    CPoint outside(kOutside, kOutside);
    // Goes through onMouseUp, so the capture is cleared the same way as on a real release.
    onMouseUp(outside, CButtonState(mouseDownButtons | kMouseCancel));
}

// The first view that returns true ends the search; wheel events set no capture.
bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    HeldViews self({this}); // a handler may release the container that called it
    const CPoint local = where - childOrigin();
    HeldViews order(children);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (isChild(*it) && takesMouseAt(*it, local) && (*it)->onWheel(local, distance, buttons)) return true;
    return false;
}

bool CViewContainer::onDrop(IDataPackage* drag, const CPoint& where) {
    HeldViews self({this}); // a handler may release the container that called it
    const CPoint local = where - childOrigin();
    HeldViews order(children);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (isChild(*it) && takesMouseAt(*it, local) && (*it)->onDrop(drag, local)) return true;
    return false;
}

bool CViewContainer::attached(CViewContainer* newParent) {
    // The container attaches itself first so its children copy its new frame.
    CView::attached(newParent);
    for (CView* child : children)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CViewContainer* oldParent) {
    if (getParentView() != oldParent) return false;
    // The captured view gets its cancel while still attached. Children attached through this
    // container are then removed before the container leaves, but they stay in its list.
    cancelMouse();
    for (CView* child : children)
        if (child->parent == this && child->isAttached()) child->removed(this);
    return CView::removed(oldParent);
}

} // namespace VSTGUI
