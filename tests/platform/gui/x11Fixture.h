#pragma once

// A host's window on a real X server with the kit's frame opened in it, for the tests labelled
// x11. They skip themselves without a display; run them one at a time (they share the server's
// focus, grabs and selections).

#include "platform/gui/CFrame.h"
#include "tests/platform/gui/kitViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11test {

using namespace VSTGUI;

inline bool displayAvailable() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

#define REQUIRE_DISPLAY()                                                                                    \
    if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)"

// Every wait is bounded: the condition, checked after each idle, or two seconds.
inline bool waitUntil(const std::function<void()>& idle, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        idle();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A view that records the keys it gets while it has the focus.
class tKeyView : public tProbeView {
public:
    using tProbeView::tProbeView;
    int32_t onKeyDown(VstKeyCode& key) override {
        ++downs;
        last = key;
        return 1;
    }
    int32_t onKeyUp(VstKeyCode& key) override {
        ++ups;
        last = key;
        return 1;
    }
    int downs = 0;
    int ups = 0;
    VstKeyCode last{};
};

const CColor kRed = {220, 30, 30, 255};
const CColor kBlue = {30, 60, 220, 255};

// A host's top-level window on the host's own connection, with a frame of 200 x 100 units opened
// in it: a red area on the left, a blue one on the right, a probe view over the middle.
class X11FrameTest : public testing::Test {
protected:
    void SetUp() override {
        if (!displayAvailable()) return;
        // A server started without -noreset refuses connections for a moment after its last
        // client left (the test before).
        waitUntil([] {}, [&] { return (host = XOpenDisplay(std::getenv("DISPLAY"))) != nullptr; });
        ASSERT_NE(host, nullptr);
        top = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 600, 400, 0, 0, 0);
        XMapWindow(host, top);
        XSync(host, False);
        frame = new CFrame(CRect(0, 0, 200, 100), nullptr);
        frame->setBackgroundColor(kBlackCColor);
        addView(new tFillView(CRect(0, 0, 60, 100), CRect(0, 0, 60, 100), kRed));
        addView(new tFillView(CRect(140, 0, 200, 100), CRect(140, 0, 200, 100), kBlue));
        probe = new tKeyView(CRect(60, 20, 140, 80));
        addView(probe);
    }

    void TearDown() override {
        if (frame) {
            frame->close();
            frame->forget();
        }
        if (host) XCloseDisplay(host);
    }

    void addView(CView* view) {
        frame->addView(view);
        view->forget();
    }

    bool open(double zoom = 1.0) {
        frame->setZoom(zoom);
        if (!frame->open(reinterpret_cast<void*>(std::uintptr_t(top)))) return false;
        frame->idle();
        return true;
    }

    void idle() { frame->idle(); }

    // Our frame's window: the one child of the host's window.
    Window child() {
        XSync(host, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(host, top, &root, &parent, &children, &count) && count == 1) found = children[0];
        if (children) XFree(children);
        return found;
    }

    bool childSizeIs(int width, int height) {
        const Window window = child();
        XWindowAttributes attributes;
        return window && XGetWindowAttributes(host, window, &attributes) && attributes.width == width &&
               attributes.height == height && attributes.map_state == IsViewable;
    }

    // The window's colour at a device pixel, read back from the server.
    unsigned long pixelAt(int x, int y) {
        XImage* image = XGetImage(host, child(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

    static unsigned long rgb(const CColor& c) {
        return (unsigned long)(c.red) << 16 | (unsigned long)(c.green) << 8 | c.blue;
    }

    void sendButton(int type, unsigned button, int x, int y, Time time, unsigned state = 0) {
        XEvent event{};
        fill(event.xbutton, type, time, state);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = button;
        send(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }

    void sendKey(int type, KeySym keysym, unsigned state, Time time) {
        XEvent event{};
        fill(event.xkey, type, time, state);
        event.xkey.keycode = XKeysymToKeycode(host, keysym);
        send(event, type == KeyPress ? KeyPressMask : KeyReleaseMask);
    }

    // What a button and a key event share: sent to our frame's window as if by the server.
    template <class Event> void fill(Event& event, int type, Time time, unsigned state) {
        event.type = type;
        event.display = host;
        event.window = child();
        event.root = DefaultRootWindow(host);
        event.time = time;
        event.state = state;
        event.same_screen = True;
    }

    void send(XEvent& event, long mask) {
        XSendEvent(host, event.xany.window, False, mask, &event);
        XSync(host, False);
    }

    Display* host = nullptr;
    Window top = 0;
    CFrame* frame = nullptr;
    tKeyView* probe = nullptr;
};

} // namespace x11test
