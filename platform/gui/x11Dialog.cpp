// The top-level window of the kit's dialogs on X11 (kitDialog.h).

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/kitDialog.h"
#include "platform/gui/x11Internal.h"
#include "platform/gui/x11Keys.h"
#include "platform/os/utf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace VSTGUI {
namespace {

// How often the loop looks at the editor windows while the dialog waits for input.
constexpr int kPollMs = 30;
// Two presses this close in time and place are a double click.
constexpr Time kDoubleClickMs = 400;
// In window device pixels, per axis: presses at (10, 10) and then (14, 13) within the time pair
// up, but (10, 10) and then (15, 10) do not.
constexpr int kDoubleClickSlop = 4;

// Replaces the named property with a single ATOM naming value; both names are interned with
// only_if_exists False, so the server creates them when they are missing.
void setAtomProperty(Display* display, Window window, const char* name, const char* value) {
    const Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
}

// Where the dialog goes: centred over the owner window, else over the screen.
void placeOver(Display* display, Window owner, int width, int height, int* x, int* y) {
    // Centred across, a third of the way down. A 300 by 200 dialog over a 1200 by 800 owner at
    // (100, 50) goes to (550, 250); a result left of or above the origin is clamped to 0.
    const int screen = DefaultScreen(display);
    int left = 0, top = 0, areaWidth = DisplayWidth(display, screen),
        areaHeight = DisplayHeight(display, screen);
    // The owner is not our window and may already be gone, so its geometry is read under a trap;
    // any failure keeps the whole screen as the area.
    if (owner) {
        x11::ErrorTrap trap(display);
        Window root = 0, child = 0;
        int ownX = 0, ownY = 0;
        unsigned ownWidth = 0, ownHeight = 0, border = 0, depth = 0;
        // XGetGeometry places the window relative to its parent, so the owner's corner is
        // translated to root coordinates to get its place on the screen.
        if (XGetGeometry(display, owner, &root, &ownX, &ownY, &ownWidth, &ownHeight, &border, &depth) &&
            XTranslateCoordinates(display, owner, root, 0, 0, &ownX, &ownY, &child) && trap.ok()) {
            left = ownX;
            top = ownY;
            areaWidth = int(ownWidth);
            areaHeight = int(ownHeight);
        }
    }
    *x = std::max(0, left + (areaWidth - width) / 2);
    *y = std::max(0, top + (areaHeight - height) / 3);
}

// Drives one X window for a KitDialog on a connection it does not own. open creates and maps the
// window, and run loops until the dialog finishes; every pointer position is turned into dialog
// units before it is passed on.
class DialogWindow {
public:
    DialogWindow(Display* display, KitDialog& dialog) : display(display), dialog(dialog) {}
    ~DialogWindow();
    bool open(const std::string& title, Window owner);
    void run(const OsView* ownerView);

private:
    void handle(XEvent& event);
    void key(XKeyEvent& event);
    void draw();
    // Window pixels to dialog units: at zoom 2, pixel (40, 30) is unit (20, 15).
    CPoint units(int x, int y) const { return {x / zoom, y / zoom}; }

    Display* display;
    KitDialog& dialog;
    double zoom = 1.0;
    Window window = 0;
    GC gc = nullptr;
    // Taken from the screen in open; putSurface needs it to write the pixels.
    int depth = 24;
    // The window's size in device pixels: the dialog's size times zoom, rounded up, fixed when the
    // window opens.
    int width = 1, height = 1;
    Atom deleteWindow = None;
    // Set once the server reports the window destroyed, so that neither the loop nor the
    // destructor sends requests for it again.
    bool gone = false;
    // The last single press. The starting place lies far off, so a first press cannot pair with
    // it; a double click resets the time to 0, so a third press starts anew.
    Time lastPress = 0;
    int lastX = -100, lastY = -100;
};

// Sends nothing on a lost connection. Otherwise it frees under a trap, because the window may
// already be gone.
DialogWindow::~DialogWindow() {
    if (x11::connectionLost(display)) return;
    x11::ErrorTrap trap(display);
    if (gc) XFreeGC(display, gc);
    if (window && !gone) XDestroyWindow(display, window);
    trap.ok();
}

// Returns false when the default visual cannot show cairo's pixels or the window cannot be made;
// whatever was created is freed by the destructor.
bool DialogWindow::open(const std::string& title, Window owner) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    if (!x11::showsCairoPixels(visual, depth)) return false;
    const CPoint size = dialog.size();
    width = int(std::ceil(size.x * zoom));
    height = int(std::ceil(size.y * zoom));
    int x = 0, y = 0;
    placeOver(display, owner, width, height, &x, &y);

    x11::ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            Button1MotionMask | KeyPressMask | FocusChangeMask;
    window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height), 0,
                           depth, InputOutput, visual, CWBackPixel | CWEventMask, &attributes);
    if (!trap.ok() || !window) {
        window = 0;
        return false;
    }
    // Sets both the plain name and the UTF-8 _NET_WM_NAME, so a window manager that reads either
    // one shows the title.
    XStoreName(display, window, title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    // Ties the dialog to the owner's top-level window for the window manager.
    if (owner) XSetTransientForHint(display, window, owner);
    // The class lets a window manager's rules place the dialogs.
    if (XClassHint* classHint = XAllocClassHint()) {
        char name[] = "ondrix-dialog";
        char className[] = "Ondrix";
        classHint->res_name = name;
        classHint->res_class = className;
        XSetClassHint(display, window, classHint);
        XFree(classHint);
    }
    // The dialog type and the modal state tell the window manager how to decorate and stack the
    // window.
    setAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    setAtomProperty(display, window, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
    // With WM_DELETE_WINDOW listed, the close button arrives as a ClientMessage (handled as
    // cancel) instead of ending the window outright.
    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // Equal minimum and maximum sizes keep the window from being resized; PPosition passes on
        // the place chosen by placeOver.
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints) {
        // Asks the window manager to give this window the keyboard focus.
        wmHints->flags = InputHint;
        wmHints->input = True;
        XSetWMHints(display, window, wmHints);
        XFree(wmHints);
    }
    gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    // The trap's sync reports errors from every request since the window was created.
    return trap.ok();
}

// Ends when the dialog finishes, the window is destroyed or the server is lost. Each round takes
// at most 1000 queued events, so the owner check and the redraw still run under a flood.
void DialogWindow::run(const OsView* ownerView) {
    const int connection = ConnectionNumber(display);
    while (!dialog.finished() && !x11::connectionLost(display) && !gone) {
        if (!XPending(display)) {
            // Waits on the socket only when Xlib has nothing queued: poll cannot see events
            // already read into Xlib's buffer.
            pollfd wait{connection, POLLIN, 0};
            poll(&wait, 1, kPollMs);
        }
        x11::keepFramesDrawn(display);
        for (int taken = 0; !dialog.finished() && taken < 1000 && XPending(display) > 0; ++taken) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        // The editor's window or the host's went, or the editor closed: the dialog goes with them.
        if (ownerView && !x11::frameShowing(ownerView)) dialog.cancel();
        // Drawing once after the batch gives one repaint however many exposures and inputs
        // arrived.
        if (dialog.dirty && !dialog.finished()) draw();
    }
    // Leaving because the window was destroyed or the server was lost still ends the dialog as
    // cancelled.
    if (!dialog.finished()) dialog.cancel();
}

void DialogWindow::handle(XEvent& event) {
    if (event.xany.window != window) {
        // The owner frame's events (its connection is ours), or those of a window already closed.
        x11::passToFrame(display, event);
        return;
    }
    switch (event.type) {
    case Expose:
        // Only the last Expose of a run (count 0) marks the dialog dirty, since draw repaints the
        // whole window anyway.
        if (event.xexpose.count == 0) dialog.dirty = true;
        break;
    case MapNotify: {
        // Without a window manager nobody else gives the dialog the keyboard.
        x11::ErrorTrap trap(display);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        trap.ok();
        break;
    }
    case DestroyNotify:
        gone = true;
        dialog.cancel();
        break;
    case ClientMessage:
        // For WM protocol messages, data.l[0] holds the protocol's atom.
        if (Atom(event.xclient.data.l[0]) == deleteWindow) dialog.cancel();
        break;
    case KeyPress:
        key(event.xkey);
        break;
    case ButtonPress: {
        const XButtonEvent& press = event.xbutton;
        // Buttons 4 and 5 are the wheel, up and down: three steps each, negative upward.
        if (press.button == Button4 || press.button == Button5) {
            dialog.onWheel(units(press.x, press.y), press.button == Button4 ? -3 : 3);
            break;
        }
        if (press.button != Button1) break;
        // Time is unsigned, so the subtraction is the gap since the last press.
        const bool twice = press.time - lastPress < kDoubleClickMs &&
                           std::abs(press.x - lastX) <= kDoubleClickSlop &&
                           std::abs(press.y - lastY) <= kDoubleClickSlop;
        lastPress = twice ? 0 : press.time;
        lastX = press.x;
        lastY = press.y;
        dialog.onPress(units(press.x, press.y), twice ? 2 : 1);
        break;
    }
    case ButtonRelease:
        if (event.xbutton.button == Button1) dialog.onRelease(units(event.xbutton.x, event.xbutton.y));
        break;
    case MotionNotify: {
        // Only the newest place of a run of moves counts.
        XEvent newer;
        // Each newer motion overwrites event, so onDrag gets only the latest position.
        while (XCheckTypedWindowEvent(display, window, MotionNotify, &newer))
            event = newer;
        dialog.onDrag(units(event.xmotion.x, event.xmotion.y));
        break;
    }
    default:
        break;
    }
}

// Every press goes to onKey first. Then, unless that finished the dialog or Control or Alt is
// held, a printable character is also sent as UTF-8 text; characters below 0x20, and DEL, send no
// text.
void DialogWindow::key(XKeyEvent& event) {
    char ignored[16];
    KeySym keysym = NoSymbol;
    // Only the key symbol is used, with Shift and Caps Lock already applied by XLookupString; its
    // text is ignored.
    XLookupString(&event, ignored, sizeof(ignored), &keysym, nullptr);
    dialog.onKey(x11KeyCode(keysym, event.state));
    if (dialog.finished() || (event.state & (ControlMask | Mod1Mask))) return;
    const int32_t character = x11Character(keysym);
    if (character < 0x20 || character == 0x7f) return;
    char text[8];
    const std::size_t length = utf::encodeUtf8(char32_t(character), text);
    dialog.onText(std::string(text, length));
}

// Paints the whole dialog into a fresh bitmap of the window's pixel size each time. The context is
// destroyed before its pixels are copied to the window.
void DialogWindow::draw() {
    IPlatformBitmap* pixels = IPlatformBitmap::create(width, height);
    if (!pixels) return;
    {
        CDrawContext context(pixels, zoom);
        dialog.draw(context);
    }
    x11::ErrorTrap trap(display);
    x11::putSurface(display, window, gc, pixels->getSurface(), depth, 0, 0, width, height);
    trap.ok();
    pixels->forget();
}

} // namespace

// Returns false when no display can be reached or the window cannot be opened, and true once the
// dialog has ended. It uses the newest frame's connection, with that frame's top-level window as
// owner; without a frame it opens a connection of its own, which the shared pointer closes.
bool x11RunDialog(KitDialog& dialog, const std::string& title) {
    const OsView* ownerView = nullptr;
    Window owner = 0;
    // Held to the dialog's end: the frame may close meanwhile.
    std::shared_ptr<Display> connection = x11::newestFrame(&ownerView, &owner);
    // With no frame, ownerView stays null, so run never ends the dialog for a frame that closed.
    if (!connection) connection = std::shared_ptr<Display>(x11::openDisplay(), x11::closeDisplay);
    if (!connection) return false;
    DialogWindow window(connection.get(), dialog);
    if (!window.open(title, owner)) return false;
    window.run(ownerView);
    return true;
}

} // namespace VSTGUI
