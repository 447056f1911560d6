/*
 * The root view container that a host window shows: `open` makes a back buffer sized by the zoom,
 * then asks the process's platform frame factory for the native frame. The platform calls the
 * `platformOn...` entry points with device pixels, and each is divided by the zoom before it
 * reaches the views. Keys go to the keyboard hook first, then to the focus view. Invalidations
 * gather in `pendingArea` until `idle`, which pumps the platform's events and redraws the gathered
 * area into the back buffer. The zoom, the back buffer, the focus view and the last press are
 * shared by all these paths.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/os/osKeyModifiers.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace VSTGUI {
namespace {

// Zooms beyond this would ask for back buffers larger than any screen.
constexpr double kMaxZoom = 8.0;

} // namespace

// The root is its own frame, so views reached through it find this object as their frame.
CFrame::CFrame(const CRect& size, AEffGUIEditor* editor) : CViewContainer(size), editor(editor) {
    frame = this;
}

CFrame::~CFrame() {
    // `close` runs while the children still exist, so a drag in progress is cancelled and the
    // focus view told before `removeAll(true)` empties the container.
    close();
    removeAll(true);
}

bool CFrame::open(void* parent) {
    if (!parent || platformFrame) return false;
    const PlatformFrameFactory factory = getPlatformFrameFactory();
    if (!factory) return false;
    // The buffer comes first; if the factory then fails it is released again, so a failed open
    // holds neither a buffer nor a platform frame.
    if (!makeBackBuffer()) return false;
    platformFrame = factory(this, parent, deviceRect());
    if (!platformFrame) {
        backBuffer->forget();
        backBuffer = nullptr;
        return false;
    }
    // The whole frame is queued for the first idle.
    invalid();
    return true;
}

void CFrame::close() {
    cancelMouse();
    setFocusView(nullptr);
    delete platformFrame;
    platformFrame = nullptr;
    if (backBuffer) backBuffer->forget();
    backBuffer = nullptr;
    // Pending area, last press and mouse position are cleared so a reopened frame starts with no
    // stale double click or location.
    pendingArea = CRect();
    lastPress.valid = false;
    mouseKnown = false;
}

OsView* CFrame::getPlatformView() const {
    return platformFrame ? platformFrame->getOsView() : nullptr;
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    CView* old = focusView;
    // The new focus is stored before `looseFocus` runs, so code in it that asks the frame for the
    // focus view already sees the new one.
    focusView = view;
    if (old) old->looseFocus();
}

// Rounded up so a fractional zoom still covers every unit: 301 x 200 at zoom 1.5 gives 451.5 x
// 300, so 452 x 300.
CRect CFrame::deviceRect() const {
    return CRect(0, 0, std::ceil(size.getWidth() * zoom), std::ceil(size.getHeight() * zoom));
}

CPoint CFrame::toFrame(const CPoint& device) const {
    return CPoint(device.x / zoom, device.y / zoom);
}

bool CFrame::makeBackBuffer() {
    const CRect device = deviceRect();
    IPlatformBitmap* buffer =
        IPlatformBitmap::create(static_cast<int32_t>(std::fmax(1.0, device.getWidth())),
                                static_cast<int32_t>(std::fmax(1.0, device.getHeight())));
    if (!buffer) return false;
    if (backBuffer) backBuffer->forget();
    backBuffer = buffer;
    return true;
}

bool CFrame::setZoom(double newZoom) {
    // Rejects NaN, infinity, zero, negatives and anything above 8; a closed frame only stores the
    // zoom.
    if (!std::isfinite(newZoom) || newZoom <= 0.0 || newZoom > kMaxZoom) return false;
    const double oldZoom = zoom;
    zoom = newZoom;
    if (!isOpen()) return true;
    if (!makeBackBuffer()) {
        // Restored so the zoom always matches the size of the buffer in use.
        zoom = oldZoom;
        return false;
    }
    platformFrame->setSize(deviceRect());
    platformOnExpose();
    return true;
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const {
    where = mouseLocation;
    // False before any mouse event since the frame last opened or closed.
    return mouseKnown;
}

void CFrame::invalid() {
    pendingArea.unite(CRect(0, 0, size.getWidth(), size.getHeight()));
}

void CFrame::invalidFrameRect(const CRect& rect) {
    pendingArea.unite(rect);
}

void CFrame::idle() {
    if (!isOpen()) return;
    platformFrame->pumpEvents();
    platformOnDrawPending();
}

void CFrame::platformOnDrawPending() {
    if (!isOpen()) return;
    std::vector<CView*> dirtyViews;
    CRect area = pendingArea;
    // Taken and cleared before drawing, so invalidations raised while drawing wait for the next
    // pass.
    pendingArea = CRect();
    // The frame's own rectangle starts at its window's origin, whatever its size says.
    const CRect own = size;
    size.moveTo(0, 0);
    collectDirty(dirtyViews, area, CPoint());
    size = own;
    // Clipped to the frame: a pending (-10, -10, 50, 50) draws as (0, 0, 50, 50).
    area.bound(CRect(0, 0, size.getWidth(), size.getHeight()));
    if (!area.isEmpty()) redraw(area);
    // Dirty flags are cleared only after the redraw, so views drawn in it are not collected again.
    for (CView* view : dirtyViews)
        view->setDirty(false);
}

void CFrame::redraw(const CRect& area) {
    std::unique_ptr<CDrawContext> context(platformFrame->createDrawContext(backBuffer, zoom));
    context->setClipRect(area);
    const CRect own = size;
    size.moveTo(0, 0);
    drawRect(context.get(), area);
    size = own;
    // The context is destroyed before the platform is told, so the drawing into the buffer is
    // finished when it is shown.
    context.reset();
    // Rounded outward so partly covered pixels refresh: left 10.3 at zoom 1.5 is 15.45, so 15;
    // right 20.2 is 30.3, so 31.
    platformFrame->invalidRect(CRect(std::floor(area.left * zoom), std::floor(area.top * zoom),
                                     std::ceil(area.right * zoom), std::ceil(area.bottom * zoom)));
}

bool CFrame::setAttribute(uint32_t id, uint32_t byteCount, const void* data) {
    if (!data && byteCount > 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes and replaces any earlier value; null with a count of 0 stores an empty
    // value.
    attributes[id] = std::vector<uint8_t>(bytes, bytes + byteCount);
    return true;
}

bool CFrame::getAttribute(uint32_t id, uint32_t byteCount, void* data, uint32_t& outSize) const {
    const auto it = attributes.find(id);
    if (it == attributes.end()) return false;
    // Set even when the caller's buffer is too small, so the caller learns the needed size and can
    // ask again.
    outSize = static_cast<uint32_t>(it->second.size());
    if (byteCount < outSize || (!data && outSize > 0)) return false;
    if (outSize > 0) std::memcpy(data, it->second.data(), outSize);
    return true;
}

bool CFrame::removeAttribute(uint32_t id) {
    return attributes.erase(id) > 0;
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode) {
    if (keyboardHook) {
        const int32_t result = keyboardHook->onKeyDown(keyCode, this);
        if (result != -1) return result;
    }
    return focusView ? focusView->onKeyDown(keyCode) : -1;
}

int32_t CFrame::onKeyUp(VstKeyCode& keyCode) {
    if (keyboardHook) {
        const int32_t result = keyboardHook->onKeyUp(keyCode, this);
        if (result != -1) return result;
    }
    return focusView ? focusView->onKeyUp(keyCode) : -1;
}

void CFrame::viewRemoved(CView* view) {
    if (view == focusView) setFocusView(nullptr);
}

CButtonState CFrame::withModifiers(const CButtonState& buttons) const {
    const unsigned flags = osKeyModifierFlags();
    // The event's modifier bits are replaced by the keyboard's current state; the button bits
    // stay.
    int32_t state = buttons & ~(kShift | kControl | kAlt | kApple);
    if (flags & kOsModifierShift) state |= kShift;
    if (flags & kOsModifierControl) state |= kControl;
    if (flags & kOsModifierOption) state |= kAlt;
    if (flags & kOsModifierCommand) state |= kApple;
    return CButtonState(state);
}

CMouseEventResult CFrame::platformOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                              uint32_t timeMs) {
    mouseLocation = where;
    mouseKnown = true;
    // A press while a drag still holds the mouse means its release got lost: end that drag first.
    cancelMouse();
    CButtonState state = withModifiers(buttons);
    const int32_t button = state.getButtonState();
    // Unsigned subtraction keeps the gap right across a wrap of the millisecond counter. Presses
    // at 1000 and 1350 ms, same button, 3 px apart make a double click; distances are in device
    // pixels.
    if (lastPress.valid && lastPress.button == button && timeMs - lastPress.timeMs <= kDoubleClickTimeMs &&
        std::fabs(where.x - lastPress.where.x) <= kDoubleClickDistance &&
        std::fabs(where.y - lastPress.where.y) <= kDoubleClickDistance) {
        state |= kDoubleClick;
        // Cleared so a third quick press starts a new pair and does not make a second double
        // click.
        lastPress.valid = false;
    } else {
        lastPress = {true, button, timeMs, where};
    }
    CPoint point = toFrame(where);
    // A press outside the focus view ends its edit (a text field keeps what was typed).
    if (focusView) {
        // The focus view's rectangle in frame units, the same units as `point`.
        CPoint origin = focusView->getViewSize().getTopLeft();
        focusView->localToFrame(origin);
        if (!CRect(origin, focusView->getViewSize().getSize()).pointInside(point)) setFocusView(nullptr);
    }
    return onMouseDown(point, state);
}

CMouseEventResult CFrame::platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) {
    mouseLocation = where;
    mouseKnown = true;
    CPoint point = toFrame(where);
    return onMouseMoved(point, withModifiers(buttons));
}

CMouseEventResult CFrame::platformOnMouseUp(const CPoint& where, const CButtonState& buttons) {
    mouseLocation = where;
    mouseKnown = true;
    CPoint point = toFrame(where);
    return onMouseUp(point, withModifiers(buttons));
}

void CFrame::platformOnMouseCancel() {
    cancelMouse();
}

bool CFrame::platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons) {
    // A non-finite distance is dropped before the position is recorded.
    if (!std::isfinite(distance)) return false;
    mouseLocation = where;
    mouseKnown = true;
    return onWheel(toFrame(where), distance, withModifiers(buttons));
}

bool CFrame::platformOnDrop(IDataPackage* drag, const CPoint& where) {
    if (!drag) return false;
    mouseLocation = where;
    mouseKnown = true;
    return onDrop(drag, toFrame(where));
}

int32_t CFrame::platformOnKeyDown(VstKeyCode& key) {
    return onKeyDown(key);
}

int32_t CFrame::platformOnKeyUp(VstKeyCode& key) {
    return onKeyUp(key);
}

void CFrame::platformOnExpose() {
    if (!isOpen()) return;
    // An expose redraws the whole frame at once, without waiting for idle.
    redraw(CRect(0, 0, size.getWidth(), size.getHeight()));
}

} // namespace VSTGUI
