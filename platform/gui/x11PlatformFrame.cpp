#include "platform/gui/x11PlatformFrame.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/childRunner.h"
#include "platform/gui/x11Internal.h"
#include "platform/gui/x11Keys.h"
#include "platform/gui/x11Menu.h"
#include "platform/os/osAlert.h"
#include "platform/os/osEnvironment.h"
#include "platform/os/osKeyModifiers.h"
#include "platform/os/osMenu.h"
#include "platform/os/osView.h"
#include "platform/os/utf.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VSTGUI {
namespace {

using x11::ErrorTrap;

int32_t buttonState(unsigned button) {
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

int32_t heldButtons(unsigned state) {
    int32_t buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    return buttons;
}

class X11PlatformFrame;

// The frame's window as the framework sees it.
class X11View final : public OsView {
public:
    explicit X11View(X11PlatformFrame& owner) : owner(owner) {}
    OsRect frame() const override;
    void setFrame(const OsRect& frame) override;
    bool autoresizes() const override { return autoresizing; }
    void setAutoresizes(bool on) override { autoresizing = on; }
    void invalidate(const OsRect& area) override;
    OsRect frameInScreen() const override;

private:
    X11PlatformFrame& owner;
    bool autoresizing = true;
};

class X11PlatformFrame final : public IPlatformFrame {
public:
    X11PlatformFrame(IPlatformFrameCallback* callback, std::shared_ptr<Display> connection, Window parent,
                     Window window)
        : callback(callback), connection(std::move(connection)), display(this->connection.get()),
          parent(parent), window(window), view(*this) {}
    ~X11PlatformFrame() override;

    bool start();
    OsView* getOsView() override { return &view; }
    void invalidRect(const CRect& devicePixels) override;
    void setSize(const CRect& devicePixels) override;
    void pumpEvents() override;
    // Inside a modal loop: shows exposed areas and follows the window's changes; input is dropped.
    void dispatchModal(XEvent& event);
    void pumpModal();

    Display* getDisplay() const { return display; }
    const std::shared_ptr<Display>& getConnection() const { return connection; }
    Window getWindow() const { return window; }
    // Once the host's window or ours is gone (or the connection is lost) the frame draws and asks
    // nothing more until it is closed.
    bool isInert() const { return inert || x11::connectionLost(display); }
    // Mapped, and in a mapped parent, and not inert.
    bool isShowing() const { return !isInert() && windowMapped && parentMapped; }
    // Runs requests on the windows under the error trap, unless the frame is inert; a failure
    // (the host destroyed a window behind our back) makes it inert. True when they succeeded.
    template <class Requests> bool request(Requests&& requests) {
        if (isInert()) return false;
        ErrorTrap trap(display);
        requests();
        if (trap.ok()) return true;
        goInert();
        return false;
    }
    bool owns(const XEvent& event) const {
        return event.xany.window == window || event.xany.window == parent;
    }
    IPlatformFrameCallback* getCallback() const { return callback; }
    double zoom() const;
    // Makes the window the owner of CLIPBOARD, serving the text; false when the server refused.
    bool claimClipboard(std::string text);

private:
    void dispatch(XEvent& event);
    // Takes the keyboard extension's report of a changed modifier state; false for any other event.
    bool takeModifierState(const XEvent& event);
    void show(int x, int y, int width, int height);
    void cancelDrag();
    void goInert();
    bool isRepeat(const XEvent& event);
    void noteInput(Time time);

    IPlatformFrameCallback* callback;
    std::shared_ptr<Display> connection;
    Display* display;
    Window parent;
    Window window;
    X11View view;
    GC gc = nullptr;
    int depth = 24;
    bool inert = false;
    bool windowMapped = true;
    bool parentMapped = true;
    bool detectableRepeat = false;
    // The keyboard extension's first event number while it reports every change of the modifier
    // state to us; -1 while it does not, and every idle asks the server for the state instead.
    int modifierEvents = -1;
    int32_t buttonsDown = 0;
    std::vector<unsigned> keysDown;
    // Cleared when the frame goes, so that a pump whose dispatch closed the frame stops at once.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

OsRect X11View::frame() const {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    bool found = false;
    owner.request([&] {
        found = XGetGeometry(owner.getDisplay(), owner.getWindow(), &root, &x, &y, &width, &height, &border,
                             &depth);
    });
    if (!found) return {};
    return {double(x), double(y), double(width), double(height)};
}

void X11View::setFrame(const OsRect& frame) {
    const int width = std::max(1, int(std::lround(frame.width)));
    const int height = std::max(1, int(std::lround(frame.height)));
    owner.request([&] {
        XMoveResizeWindow(owner.getDisplay(), owner.getWindow(), int(std::lround(frame.x)),
                          int(std::lround(frame.y)), unsigned(width), unsigned(height));
    });
}

void X11View::invalidate(const OsRect& area) {
    auto* frame = dynamic_cast<CFrame*>(owner.getCallback());
    if (!frame) return;
    const double zoom = frame->getZoom();
    frame->invalidFrameRect(
        CRect(area.x / zoom, area.y / zoom, (area.x + area.width) / zoom, (area.y + area.height) / zoom));
}

OsRect X11View::frameInScreen() const {
    const OsRect own = frame();
    Window child = 0;
    int x = 0, y = 0;
    owner.request([&] {
        XTranslateCoordinates(owner.getDisplay(), owner.getWindow(), DefaultRootWindow(owner.getDisplay()), 0,
                              0, &x, &y, &child);
    });
    return {double(x), double(y), own.width, own.height};
}

// The open frames, for the modal loops of menus and dialogs; only the user-interface thread (the
// one that opened them) touches the list.
std::vector<X11PlatformFrame*>& openFrames() {
    static std::vector<X11PlatformFrame*> frames;
    return frames;
}

std::thread::id& framesThread() {
    static std::thread::id id;
    return id;
}

// ---- The clipboard the process owns ----------------------------------------------------------
// While one of our windows owns CLIPBOARD it serves the text the process copied last; other
// programs' requests arrive on that frame's connection and are answered at its idle (and in modal
// loops). Only the user-interface thread touches this; readers on other connections see the
// owner window through the atomic.
struct ClipboardOwnership {
    Window window = None;
    Time since = CurrentTime;
    std::string text;
};

ClipboardOwnership& ownedClipboard() {
    static ClipboardOwnership owned;
    return owned;
}

std::atomic<unsigned long>& ownedClipboardWindow() {
    static std::atomic<unsigned long> window{None};
    return window;
}

void giveUpClipboard() {
    ownedClipboard() = {};
    ownedClipboardWindow().store(None);
}

// The frame of the newest key or button press and its server time: a claim must carry the time of
// the user's action.
struct LatestInput {
    X11PlatformFrame* frame = nullptr;
    Time time = CurrentTime;
};

LatestInput& latestInput() {
    static LatestInput input;
    return input;
}

void X11PlatformFrame::noteInput(Time time) {
    latestInput() = {this, time};
}

bool X11PlatformFrame::claimClipboard(std::string text) {
    if (inert) return false;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Time time = latestInput().frame == this ? latestInput().time : CurrentTime;
    ErrorTrap trap(display);
    XSetSelectionOwner(display, clipboard, window, time);
    bool owned = XGetSelectionOwner(display, clipboard) == window;
    if (!owned && time != CurrentTime) {
        // The server refuses a time older than the selection's last change: a host that forwards
        // keys with times of its own may give one. The copy still counts.
        time = CurrentTime;
        XSetSelectionOwner(display, clipboard, window, time);
        owned = XGetSelectionOwner(display, clipboard) == window;
    }
    if (!trap.ok() || !owned) return false;
    ownedClipboard() = {window, time, std::move(text)};
    ownedClipboardWindow().store(window);
    return true;
}

// The publisher of the platform's clipboard: what the process copies becomes CLIPBOARD, owned by
// the frame the user copied in (or any open frame).
void publishClipboard(const std::vector<OsClipboardItem>& items) {
    if (std::this_thread::get_id() != framesThread() || openFrames().empty()) return;
    std::string text;
    if (!osClipboardText(items, &text)) {
        // Nothing to serve: requests are refused until the next copy.
        ownedClipboard().text.clear();
        return;
    }
    X11PlatformFrame* frame = latestInput().frame;
    if (std::find(openFrames().begin(), openFrames().end(), frame) == openFrames().end())
        frame = openFrames().front();
    if (!frame->claimClipboard(std::move(text))) giveUpClipboard();
}

// Latin-1 for STRING: characters beyond it become '?'.
std::string latin1(const std::string& text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = utf::decodeUtf8(text.data(), text.size(), pos);
        out += c <= 0xFF ? char(c) : '?';
    }
    return out;
}

// Answers another program's request for CLIPBOARD: TARGETS, TIMESTAMP, UTF8_STRING, TEXT (as
// UTF-8) and STRING; anything else, a request older than our ownership or a text too long for one
// request (we send no incremental transfers) is refused with the property None. The requestor may
// be gone by now, hence the trap.
void answerSelectionRequest(Display* display, const XSelectionRequestEvent& request) {
    const ClipboardOwnership& owned = ownedClipboard();
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom textAtom = XInternAtom(display, "TEXT", False);
    const Atom property = request.property != None ? request.property : request.target;
    const bool current =
        owned.window == request.owner && owned.window != None && !owned.text.empty() &&
        request.selection == XInternAtom(display, "CLIPBOARD", False) &&
        (request.time == CurrentTime || owned.since == CurrentTime || request.time >= owned.since);
    long maxBytes = XExtendedMaxRequestSize(display);
    if (maxBytes == 0) maxBytes = XMaxRequestSize(display);
    maxBytes = maxBytes * 4 - 256;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    ErrorTrap trap(display);
    if (current) {
        const auto put = [&](Atom type, int format, const void* data, std::size_t count) {
            XChangeProperty(display, request.requestor, property, type, format, PropModeReplace,
                            static_cast<const unsigned char*>(data), int(count));
            reply.xselection.property = property;
        };
        if (request.target == targets) {
            const Atom served[] = {targets, timestamp, utf8, textAtom, XA_STRING};
            put(XA_ATOM, 32, served, std::size(served));
        } else if (request.target == timestamp) {
            const long time = long(owned.since);
            put(XA_INTEGER, 32, &time, 1);
        } else if ((request.target == utf8 || request.target == textAtom) &&
                   long(owned.text.size()) <= maxBytes) {
            put(utf8, 8, owned.text.data(), owned.text.size());
        } else if (request.target == XA_STRING && long(owned.text.size()) <= maxBytes) {
            const std::string text = latin1(owned.text);
            put(XA_STRING, 8, text.data(), text.size());
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    trap.ok();
}

double X11PlatformFrame::zoom() const {
    const auto* frame = dynamic_cast<const CFrame*>(callback);
    return frame ? frame->getZoom() : 1.0;
}

// Screens, modifier keys, the clipboard reader, the menu presenter and the programs behind the
// dialogs, alerts and the launcher: set up once, by the first frame that opens, each unless a
// test registered its own.
void installSeams() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (!osHasClipboardReader()) osSetClipboardReader(x11ReadClipboard);
    if (!osHasClipboardPublisher()) osSetClipboardPublisher(publishClipboard);
    if (!osHasMenuPresenter()) osSetMenuPresenter(x11ShowMenu);
    installChildRunner();
}

bool X11PlatformFrame::start() {
    constexpr long kEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                             KeyPressMask | KeyReleaseMask | FocusChangeMask | EnterWindowMask |
                             LeaveWindowMask | StructureNotifyMask;
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    Bool supported = False;
    detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
    XWindowAttributes attributes;
    bool described = false;
    const bool started = request([&] {
        XSelectInput(display, window, kEvents);
        // The parent's unmapping and destruction end a drag and a menu as well as our own; its
        // destruction leaves the frame inert.
        XSelectInput(display, parent, StructureNotifyMask);
        const unsigned long info[2] = {0, 1}; // protocol version 0, mapped
        XChangeProperty(display, window, embedInfo, embedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        described = XGetWindowAttributes(display, window, &attributes);
    });
    // The modifier keys (the caps lock among them, which keys from the host do not carry) change
    // while another window has the focus too: the server tells of every change, so that the idle
    // need not ask it and wait for the answer.
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbStateRec keyboard{};
    if (XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor) &&
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask,
                              XkbModifierStateMask) &&
        XkbGetState(display, XkbUseCoreKbd, &keyboard) == Success) {
        modifierEvents = eventBase;
        osSetKeyModifierFlags(x11ModifierFlags(keyboard.mods));
    }
    // The back buffer's pixels go to the window as they are: that needs a true-colour visual
    // whose pixels are cairo's 32-bit RGB.
    if (!started || !described || !x11::showsCairoPixels(attributes.visual, attributes.depth)) return false;
    depth = attributes.depth;
    if (!request([&] {
            gc = XCreateGC(display, window, 0, nullptr);
            XMapWindow(display, window);
        }))
        return false;
    openFrames().push_back(this);
    framesThread() = std::this_thread::get_id();
    return true;
}

X11PlatformFrame::~X11PlatformFrame() {
    // The frame closing us has already ended any drag.
    *alive = false;
    std::erase(openFrames(), this);
    if (latestInput().frame == this) latestInput() = {};
    // The server drops our ownership with the window: another open frame takes the text over.
    if (ownedClipboard().window == window) {
        std::string text = std::move(ownedClipboard().text);
        giveUpClipboard();
        if (!openFrames().empty()) openFrames().front()->claimClipboard(std::move(text));
    }
    // A lost server frees nothing of ours: the GC's memory is the client's own, and Xlib sends
    // nothing on a connection it found lost.
    if (x11::connectionLost(display)) {
        if (gc) XFreeGC(display, gc);
        return;
    }
    ErrorTrap trap(display);
    if (gc) XFreeGC(display, gc);
    XSelectInput(display, parent, NoEventMask);
    // A parent the host destroyed took our window with it.
    if (!inert) XDestroyWindow(display, window);
    trap.ok();
    // The connection closes with its last user: a menu still running on it ends first.
}

void X11PlatformFrame::show(int x, int y, int width, int height) {
    IPlatformBitmap* buffer = callback->platformBackBuffer();
    if (!buffer) return;
    request([&] { x11::putSurface(display, window, gc, buffer->getSurface(), depth, x, y, width, height); });
}

void X11PlatformFrame::invalidRect(const CRect& devicePixels) {
    const int left = int(std::floor(devicePixels.left));
    const int top = int(std::floor(devicePixels.top));
    show(left, top, int(std::ceil(devicePixels.right)) - left, int(std::ceil(devicePixels.bottom)) - top);
}

void X11PlatformFrame::setSize(const CRect& devicePixels) {
    const unsigned width = unsigned(std::max(1.0, std::ceil(devicePixels.getWidth())));
    const unsigned height = unsigned(std::max(1.0, std::ceil(devicePixels.getHeight())));
    request([&] { XResizeWindow(display, window, width, height); });
}

void X11PlatformFrame::cancelDrag() {
    if (!buttonsDown) return;
    buttonsDown = 0;
    callback->platformOnMouseCancel();
}

void X11PlatformFrame::goInert() {
    inert = true;
    cancelDrag();
}

// Without the server's detectable auto-repeat a held key sends release and press pairs of one
// time stamp: the release is dropped here and the press by the held-key check.
bool X11PlatformFrame::isRepeat(const XEvent& event) {
    if (detectableRepeat || event.type != KeyRelease || !XEventsQueued(display, QueuedAfterReading))
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.window == event.xkey.window &&
           next.xkey.time == event.xkey.time && next.xkey.keycode == event.xkey.keycode;
}

bool X11PlatformFrame::takeModifierState(const XEvent& event) {
    if (modifierEvents < 0 || event.type != modifierEvents + XkbEventCode) return false;
    const auto& keyboard = reinterpret_cast<const XkbEvent&>(event);
    if (keyboard.any.xkb_type == XkbStateNotify) osSetKeyModifierFlags(x11ModifierFlags(keyboard.state.mods));
    return true;
}

void X11PlatformFrame::pumpEvents() {
    reapLaunchedPrograms();
    if (x11::connectionLost(display)) return;
    const std::shared_ptr<bool> living = alive;
    // The error boxes raised before any editor window could show them.
    if (isShowing()) osShowHeldAlerts();
    if (!*living || x11::connectionLost(display)) return;
    if (modifierEvents < 0) {
        // The modifier keys as they are now, for whatever the editor does at this idle.
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        bool known = false;
        request(
            [&] { known = XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask); });
        if (known) osSetKeyModifierFlags(x11ModifierFlags(mask));
    }
    // Bounded, so that a flood of events cannot hold the idle call.
    for (int taken = 0; taken < 1000 && *living && XPending(display) > 0; ++taken) {
        XEvent event;
        XNextEvent(display, &event);
        if (!takeModifierState(event)) dispatch(event);
    }
}

void X11PlatformFrame::dispatch(XEvent& event) {
    if (event.xany.window == parent) {
        if (event.type == UnmapNotify) {
            parentMapped = false;
            cancelDrag();
        } else if (event.type == MapNotify) {
            parentMapped = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == parent) {
            goInert();
        }
        return;
    }
    if (event.xany.window != window) return;
    switch (event.type) {
    case Expose:
        show(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        break;
    case ButtonPress: {
        osSetKeyModifierFlags(x11ModifierFlags(event.xbutton.state));
        const CPoint where(event.xbutton.x, event.xbutton.y);
        if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
            callback->platformOnWheel(where, event.xbutton.button == Button4 ? 1.0f : -1.0f,
                                      CButtonState(heldButtons(event.xbutton.state)));
            break;
        }
        const int32_t button = buttonState(event.xbutton.button);
        if (!button) break;
        noteInput(event.xbutton.time);
        {
            // The window may not be viewable yet; a refused focus is no reason to drop the press.
            ErrorTrap trap(display);
            XSetInputFocus(display, window, RevertToParent, event.xbutton.time);
        }
        buttonsDown |= button;
        callback->platformOnMouseDown(where, CButtonState(button), uint32_t(event.xbutton.time));
        break;
    }
    case ButtonRelease: {
        const int32_t button = buttonState(event.xbutton.button);
        if (!button || !(buttonsDown & button)) break;
        osSetKeyModifierFlags(x11ModifierFlags(event.xbutton.state));
        buttonsDown &= ~button;
        callback->platformOnMouseUp(CPoint(event.xbutton.x, event.xbutton.y), CButtonState(button));
        break;
    }
    case MotionNotify: {
        // Only the last position of a run of moves counts.
        while (XCheckTypedWindowEvent(display, window, MotionNotify, &event)) {
        }
        osSetKeyModifierFlags(x11ModifierFlags(event.xmotion.state));
        callback->platformOnMouseMoved(CPoint(event.xmotion.x, event.xmotion.y),
                                       CButtonState(heldButtons(event.xmotion.state) & buttonsDown));
        break;
    }
    case KeyPress:
    case KeyRelease: {
        if (isRepeat(event)) break;
        osSetKeyModifierFlags(x11ModifierFlags(event.xkey.state));
        const unsigned keycode = event.xkey.keycode;
        auto held = std::find(keysDown.begin(), keysDown.end(), keycode);
        if (event.type == KeyPress) {
            if (held != keysDown.end()) break; // auto-repeat of a held key
            keysDown.push_back(keycode);
            noteInput(event.xkey.time);
        } else {
            if (held == keysDown.end()) break;
            keysDown.erase(held);
        }
        KeySym keysym = NoSymbol;
        char text[8];
        XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
        VstKeyCode code = x11KeyCode(keysym, event.xkey.state);
        if (event.type == KeyPress)
            callback->platformOnKeyDown(code);
        else
            callback->platformOnKeyUp(code);
        break;
    }
    case FocusOut:
        // Keys released elsewhere never come back to us.
        keysDown.clear();
        break;
    case LeaveNotify:
        // Another client took the pointer while a button was down: the release will not come.
        if (event.xcrossing.mode == NotifyGrab) cancelDrag();
        break;
    case MapNotify:
        windowMapped = true;
        break;
    case UnmapNotify:
        windowMapped = false;
        cancelDrag();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window) goInert();
        break;
    case SelectionRequest:
        answerSelectionRequest(display, event.xselectionrequest);
        break;
    case SelectionClear:
        if (event.xselectionclear.window == ownedClipboard().window &&
            event.xselectionclear.selection == XInternAtom(display, "CLIPBOARD", False)) {
            // Another program copied: once it goes, the clipboard is empty, not our older copy.
            giveUpClipboard();
            osClipboardForget();
        }
        break;
    default:
        break;
    }
}

void X11PlatformFrame::pumpModal() {
    if (x11::connectionLost(display)) return;
    for (int taken = 0; taken < 1000 && XPending(display) > 0; ++taken) {
        XEvent event;
        XNextEvent(display, &event);
        if (!takeModifierState(event)) dispatchModal(event);
    }
}

void X11PlatformFrame::dispatchModal(XEvent& event) {
    if (event.xany.window != window) {
        if (event.xany.window == parent) dispatch(event);
        return;
    }
    switch (event.type) {
    case ButtonPress:
    case MotionNotify:
    case KeyPress:
    case EnterNotify:
        break;
    case ButtonRelease:
        // The press was ours; its release is dropped, so the button counts as up again.
        buttonsDown &= ~buttonState(event.xbutton.button);
        break;
    case KeyRelease:
        std::erase(keysDown, event.xkey.keycode);
        break;
    case LeaveNotify:
        // The menu's grab: the release goes to the menu, so the button counts as up again.
        if (event.xcrossing.mode == NotifyGrab) buttonsDown = 0;
        break;
    default:
        dispatch(event);
        break;
    }
}

// The clipboard's wait for each answer of its owner: long enough for any live owner, short enough
// for a key press. A transfer in pieces ends within a few of them or is abandoned.
constexpr auto kClipboardWait = std::chrono::milliseconds(500);
constexpr auto kClipboardTransferWait = std::chrono::seconds(3);
// More text than any field holds many times over: a longer one is refused whole.
constexpr unsigned long kClipboardLimit = 1u << 20;

// Waits for an event on the connection that `matches` takes, until the deadline; other events
// stay queued.
template <class Match>
bool waitForEvent(Display* display, std::chrono::steady_clock::time_point deadline, XEvent* event,
                  Match matches) {
    const auto check = [](Display*, XEvent* candidate, XPointer match) -> Bool {
        return (*reinterpret_cast<Match*>(match))(*candidate) ? True : False;
    };
    for (;;) {
        if (XCheckIfEvent(display, event, check, reinterpret_cast<XPointer>(&matches))) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
        XEventsQueued(display, QueuedAfterReading);
    }
}

// What the owner of CLIPBOARD gave.
enum class Selection {
    noOtherOwner, // nobody, or one of our frames: the process's store has the newest text
    text,
    nothing, // another program owns it and gave no text we take (another type, too long, no answer)
};

// A property's type and length in bytes, without its data.
bool propertySize(Display* display, Window window, Atom property, Atom* type, unsigned long* bytes) {
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, type,
                                         &format, &count, bytes, &data) == Success;
    if (data) XFree(data);
    return read;
}

// Takes the property's data and deletes it: true when it was UTF-8 text, appended to *text.
bool takeText(Display* display, Window window, Atom property, Atom utf8, unsigned long bytes,
              std::string* text) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool taken = false;
    if (XGetWindowProperty(display, window, property, 0, long(bytes / 4 + 1), True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success)
        taken = type == utf8 && format == 8 && after == 0;
    if (taken) text->append(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return taken;
}

// An incremental transfer, started by deleting its announcement: every piece is taken (or, past
// the limit or of another type, only deleted) until the empty one that ends it, so that the sender
// finishes its work on our window; then the text counts if all of it was text within the limit.
// A sender that stops answering is abandoned.
bool readIncrementally(Display* display, Window window, Atom property, Atom utf8, unsigned long announced,
                       std::string* text) {
    bool whole = announced <= kClipboardLimit;
    // The announcement's own notice came before the answer: only the pieces after count.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &stale)) {
    }
    XDeleteProperty(display, window, property);
    XFlush(display);
    const auto transferDeadline = std::chrono::steady_clock::now() + kClipboardTransferWait;
    for (;;) {
        const auto deadline = std::min(transferDeadline, std::chrono::steady_clock::now() + kClipboardWait);
        XEvent event;
        if (!waitForEvent(display, deadline, &event, [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
            }))
            return false;
        Atom type = None;
        unsigned long bytes = 0;
        if (!propertySize(display, window, property, &type, &bytes)) return false;
        if (bytes == 0) {
            XDeleteProperty(display, window, property);
            XFlush(display);
            return whole;
        }
        whole = whole && text->size() + bytes <= kClipboardLimit &&
                takeText(display, window, property, utf8, bytes, text);
        if (!whole) XDeleteProperty(display, window, property);
        XFlush(display);
    }
}

Selection readSelection(Display* display, std::string* text) {
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    // Without an owner, or while we own it, the process's store has the newest text.
    const Window owner = XGetSelectionOwner(display, clipboard);
    if (owner == None || owner == ownedClipboardWindow().load()) return Selection::noOtherOwner;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incremental = XInternAtom(display, "INCR", False);
    const Atom property = XInternAtom(display, "ONDRIX_CLIPBOARD", False);
    // The window stays until the transfer ended or was abandoned: a sender still writing to it
    // would fail on a window gone.
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, 0, nullptr);
    XSelectInput(display, window, PropertyChangeMask);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    bool found = false;
    const auto answered = [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window;
    };
    if (waitForEvent(display, std::chrono::steady_clock::now() + kClipboardWait, &event, answered) &&
        event.xselection.property != None) {
        Atom type = None;
        unsigned long bytes = 0;
        if (propertySize(display, window, property, &type, &bytes)) {
            if (type == incremental) {
                unsigned long announced = 0;
                unsigned char* data = nullptr;
                int format = 0;
                unsigned long count = 0, after = 0;
                if (XGetWindowProperty(display, window, property, 0, 1, False, incremental, &type, &format,
                                       &count, &after, &data) == Success &&
                    format == 32 && count == 1)
                    announced = *reinterpret_cast<const unsigned long*>(data);
                if (data) XFree(data);
                found = readIncrementally(display, window, property, utf8, announced, text);
            } else {
                found = bytes <= kClipboardLimit && takeText(display, window, property, utf8, bytes, text);
            }
        }
    }
    XDestroyWindow(display, window);
    XFlush(display);
    if (!found) text->clear();
    return found ? Selection::text : Selection::nothing;
}

} // namespace

namespace x11 {
namespace {

// The connections of ours whose server went away. Xlib calls the exit handler on the thread that
// found the loss; the frames and menus ask on theirs.
std::mutex& lostLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Display*>& lostConnections() {
    static std::vector<Display*> lost;
    return lost;
}

#if ONDRIX_X11_IO_ERROR_EXIT_HANDLER
// Xlib's answer to a lost server is to end the process; on our own connections we only note it,
// and everything on that connection stops.
void noteLostConnection(Display* display, void*) {
    std::lock_guard guard(lostLock());
    lostConnections().push_back(display);
}
#endif

} // namespace

Display* openDisplay() {
    std::string name;
    if (!osEnvironment().variable("DISPLAY", &name) || name.empty()) return nullptr;
    Display* display = XOpenDisplay(name.c_str());
#if ONDRIX_X11_IO_ERROR_EXIT_HANDLER
    if (display) XSetIOErrorExitHandler(display, noteLostConnection, nullptr);
#endif
    return display;
}

void closeDisplay(Display* display) {
    if (!display) return;
    XCloseDisplay(display);
    std::lock_guard guard(lostLock());
    std::erase(lostConnections(), display);
}

bool connectionLost(Display* display) {
    std::lock_guard guard(lostLock());
    return std::find(lostConnections().begin(), lostConnections().end(), display) != lostConnections().end();
}

bool showsCairoPixels(const Visual* visual, int depth) {
    return (depth == 24 || depth == 32) && visual && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

void putSurface(Display* display, Drawable window, GC gc, cairo_surface_t* pixels, int depth, int x, int y,
                int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    cairo_surface_flush(pixels);
    const int bufferWidth = cairo_image_surface_get_width(pixels);
    const int bufferHeight = cairo_image_surface_get_height(pixels);
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(bufferWidth, x + width), bottom = std::min(bufferHeight, y + height);
    if (right <= left || bottom <= top) return;
    XImage image{};
    image.width = bufferWidth;
    image.height = bufferHeight;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(pixels));
    const uint32_t probe = 1;
    image.byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = cairo_image_surface_get_stride(pixels);
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    if (!XInitImage(&image)) return;
    XPutImage(display, window, gc, &image, left, top, left, top, unsigned(right - left),
              unsigned(bottom - top));
    XFlush(display);
}

std::shared_ptr<Display> frameConnection(const OsView* view, double* zoom) {
    if (!view || std::this_thread::get_id() != framesThread()) return nullptr;
    for (X11PlatformFrame* frame : openFrames())
        if (frame->getOsView() == view) {
            if (zoom) *zoom = frame->zoom();
            return frame->getConnection();
        }
    return nullptr;
}

bool frameShowing(const OsView* view) {
    if (!view || std::this_thread::get_id() != framesThread()) return false;
    for (X11PlatformFrame* frame : openFrames())
        if (frame->getOsView() == view) return frame->isShowing();
    return false;
}

std::shared_ptr<Display> newestFrame(const OsView** view, Window* topLevel) {
    if (std::this_thread::get_id() != framesThread()) return nullptr;
    for (auto frame = openFrames().rbegin(); frame != openFrames().rend(); ++frame) {
        if ((*frame)->isInert()) continue;
        Display* display = (*frame)->getDisplay();
        Window window = (*frame)->getWindow();
        bool found = false;
        // Up to the host's top-level window: the first one a window manager marked with WM_STATE,
        // or without a window manager the one just below the root.
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        (*frame)->request([&] {
            for (int depth = 0; depth < 64; ++depth) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, left = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                   &items, &left, &data);
                if (data) XFree(data);
                Window root = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
                if (children) XFree(children);
                if (type != None || !parent || parent == root) {
                    found = true;
                    return;
                }
                window = parent;
            }
        });
        if (!found) continue;
        if (view) *view = (*frame)->getOsView();
        if (topLevel) *topLevel = window;
        return (*frame)->getConnection();
    }
    return nullptr;
}

void keepFramesDrawn(Display* except) {
    if (std::this_thread::get_id() != framesThread()) return;
    // A copy: a frame may go while its events are handled.
    const std::vector<X11PlatformFrame*> frames = openFrames();
    const auto open = [](X11PlatformFrame* frame) {
        return std::find(openFrames().begin(), openFrames().end(), frame) != openFrames().end();
    };
    for (X11PlatformFrame* frame : frames)
        if (frame->getDisplay() != except && open(frame)) frame->pumpModal();
    // Every frame draws what changed, those on the loop's own connection too: a box raised at the
    // first idle of an editor would otherwise stand over a window never drawn.
    for (X11PlatformFrame* frame : frames)
        if (open(frame) && !frame->isInert()) frame->getCallback()->platformOnDrawPending();
}

bool passToFrame(Display* display, XEvent& event) {
    if (std::this_thread::get_id() != framesThread()) return false;
    for (X11PlatformFrame* frame : openFrames())
        if (frame->getDisplay() == display && frame->owns(event)) {
            frame->dispatchModal(event);
            return true;
        }
    return false;
}

} // namespace x11

std::vector<OsScreen> x11Screens(Display* display) {
    std::vector<OsScreen> screens;
    int eventBase = 0, errorBase = 0;
    const Window root = DefaultRootWindow(display);
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
            const RROutput primary = XRRGetOutputPrimary(display, root);
            for (int i = 0; i < resources->noutput; ++i) {
                XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
                if (!output) continue;
                if (output->connection == RR_Connected && output->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
                            OsScreen screen;
                            screen.frame = {double(crtc->x), double(crtc->y), double(crtc->width),
                                            double(crtc->height)};
                            screen.pixelWidth = int(crtc->width);
                            screen.pixelHeight = int(crtc->height);
                            screen.modes = {{screen.pixelWidth, screen.pixelHeight, true, true}};
                            if (resources->outputs[i] == primary)
                                screens.insert(screens.begin(), screen);
                            else
                                screens.push_back(screen);
                        }
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                XRRFreeOutputInfo(output);
            }
            XRRFreeScreenResources(resources);
        }
    }
    if (screens.empty()) {
        const int number = DefaultScreen(display);
        OsScreen screen;
        screen.pixelWidth = DisplayWidth(display, number);
        screen.pixelHeight = DisplayHeight(display, number);
        screen.frame = {0.0, 0.0, double(screen.pixelWidth), double(screen.pixelHeight)};
        screen.modes = {{screen.pixelWidth, screen.pixelHeight, true, true}};
        screens.push_back(screen);
    }
    for (std::size_t i = 0; i < screens.size(); ++i)
        screens[i].displayNumber = unsigned(i + 1);
    return screens;
}

bool x11ReadClipboard(std::vector<OsClipboardItem>* items) {
    Display* display = x11::openDisplay();
    if (!display) return false;
    std::string text;
    const Selection selection = readSelection(display, &text);
    x11::closeDisplay(display);
    if (selection == Selection::noOtherOwner) return false;
    // Another program's clipboard, even without text: never the process's older copy.
    if (items) {
        items->clear();
        if (selection == Selection::text)
            items->push_back(OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, std::move(text)}}});
    }
    return true;
}

IPlatformFrame* createX11PlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                       const CRect& devicePixels) {
    const auto parentWindow = Window(reinterpret_cast<std::uintptr_t>(parent));
    if (!frame || !parentWindow) return nullptr;
    std::shared_ptr<Display> connection(x11::openDisplay(), x11::closeDisplay);
    Display* display = connection.get();
    if (!display) return nullptr;
    const unsigned width = unsigned(std::max(1.0, std::ceil(devicePixels.getWidth())));
    const unsigned height = unsigned(std::max(1.0, std::ceil(devicePixels.getHeight())));
    Window window = 0;
    {
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        const bool parentIsWindow = XGetWindowAttributes(display, parentWindow, &attributes) && trap.ok();
        if (parentIsWindow) {
            XSetWindowAttributes values;
            values.background_pixmap = None;
            window = XCreateWindow(display, parentWindow, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap, &values);
            if (!trap.ok()) window = 0;
        }
    }
    if (!window) return nullptr;
    auto platformFrame = std::make_unique<X11PlatformFrame>(frame, connection, parentWindow, window);
    if (!platformFrame->start()) return nullptr; // the destructor gives the window and connection back
    osSetScreens(x11Screens(display));
    installSeams();
    return platformFrame.release();
}

} // namespace VSTGUI
