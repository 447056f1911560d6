/*
 * Wraps a native view handle that it never owns; the created and shown flags are only bookkeeping
 * and do nothing to the view. Geometry calls read and write the view's frame through kavoCocoa as
 * left/top/right/bottom rectangles. Screen queries use the screen that holds the view, or else
 * screen 0.
 */
#include "framework/platform/kavoWnd.h"

#include "framework/platform/kavoCocoa.h"
#include "platform/os/osScreens.h"

namespace {

// The screen of the view, or the main screen when no screen holds it.
const OsScreen* displayScreen(void* view) {
    const auto* screen = static_cast<const OsScreen*>(kavoCocoaGetNSScreenOfWindow(view));
    // osScreenAt(0) can still give null, and every caller checks for it.
    return screen ? screen : osScreenAt(0);
}

} // namespace

kavoWnd::kavoWnd(void* handle) : handle(handle) {}

// Position and size are ignored; the flags and handle already have their default values before
// takeParent runs.
kavoWnd::kavoWnd(const kavoWnd* parent, int, int, int, int) {
    takeParent(parent);
}

kavoWnd::~kavoWnd() {
    handle = nullptr;
    created = false;
    shown = false;
}

void kavoWnd::takeParent(const kavoWnd* parent) {
    // Shares the parent's view rather than making a new one; a null parent, or a parent without a
    // handle, leaves the window not created.
    handle = parent ? parent->getHandle() : nullptr;
    created = handle != nullptr;
}

bool kavoWnd::create(const kavoWnd* parent, int, int, int, int) {
    destroy(false);
    takeParent(parent);
    return created;
}

void kavoWnd::destroy(bool) {
    handle = nullptr;
    created = false;
    shown = false;
}

bool kavoWnd::isCreated() const {
    return created;
}

void kavoWnd::setHandle(void* h) {
    // destroy clears created and nothing sets it again, so a window given its handle this way
    // reports isCreated() false.
    destroy(false);
    handle = h;
}

void* kavoWnd::getHandle() const {
    return handle;
}

void kavoWnd::show(bool b) {
    // Without a handle the call is ignored, so shown can only become true while a handle is held.
    if (handle) shown = b;
}

void kavoWnd::hide() {
    show(false);
}

bool kavoWnd::isShown() const {
    return shown;
}

void kavoWnd::update() {
    if (!handle) return;
    kavoCocoaRect frame;
    kavoCocoaGetSizeNSView(handle, &frame);
    kavoCocoaInvalidNSViewRect(handle, frame);
}

void kavoWnd::front() {}

void kavoWnd::setPos(int x, int y) {
    if (!handle) return;
    kavoCocoaRect frame;
    kavoCocoaGetSizeNSView(handle, &frame);
    // Width and height come from the current frame, so only the origin changes.
    setBound(x, y, frame.right - frame.left, frame.bottom - frame.top);
}

void kavoWnd::setSize(int w, int h) {
    if (!handle) return;
    kavoCocoaRect frame;
    kavoCocoaGetSizeNSView(handle, &frame);
    setBound(frame.left, frame.top, w, h);
}

void kavoWnd::setBound(int x, int y, int w, int h) {
    if (!handle) return;
    // Example: x 10 and w 100 give left 10 and right 110.
    kavoCocoaSetSizeNSView(handle, kavoCocoaRect{x, y, x + w, y + h});
}

void kavoWnd::center() {
    if (!handle) return;
    const OsScreen* screen = displayScreen(handle);
    if (!screen) return;
    kavoCocoaRect frame;
    kavoCocoaGetSizeNSView(handle, &frame);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    // Example: a screen at x 0 that is 1440 wide and a view 400 wide give a left edge of 520.
    setBound(int(screen->frame.x + (screen->frame.width - w) / 2),
             int(screen->frame.y + (screen->frame.height - h) / 2), w, h);
}

// When no screen is found, w and h are left as they were.
void kavoWnd::getMonitorSize(int* w, int* h, int*, int*) const {
    const OsScreen* screen = displayScreen(handle);
    if (!screen) return;
    if (w) *w = screen->pixelWidth;
    if (h) *h = screen->pixelHeight;
}

float kavoWnd::getMonitorScale() const {
    const OsScreen* screen = displayScreen(handle);
    // The pixelWidth check guards the division below against zero.
    if (!screen || screen->pixelWidth <= 0) return 1.0f;
    // Modes are compared by pixel count, starting from the current one: the mode with the most
    // pixels is the backing store of a high-resolution display running at a lower point size.
    long long bestWidth = screen->pixelWidth;
    // long long keeps width times height from overflowing int.
    long long bestArea = bestWidth * screen->pixelHeight;
    for (const OsDisplayMode& mode : screen->modes) {
        const long long area = (long long)mode.width * mode.height;
        // Example: a current mode of 1440x900 and a valid, safe mode of 2880x1800 give 2880/1440 =
        // 2.0.
        if (mode.valid && mode.safe && area > bestArea) {
            bestWidth = mode.width;
            bestArea = area;
        }
    }
    return float(double(bestWidth) / double(screen->pixelWidth));
}

void kavoWnd::setTitle(const kavoStr&) {}
