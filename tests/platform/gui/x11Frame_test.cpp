// The kit's frame on a real X server, opened as the child of a top-level window that the test
// makes as a host would. Skipped without a display; run one at a time (the tests share the
// server's focus, grabs and selections).
#include "framework/core/kavoStr.h"
#include "framework/platform/kavoCocoa.h"
#include "framework/platform/kavoWnd.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/x11PlatformFrame.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/platform/gui/x11Fixture.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace VSTGUI;

namespace {

using namespace x11test;

TEST_F(X11FrameTest, OpensAChildOfTheFramesSizeThatZoomResizesAndShowsTheViews) {
    REQUIRE_DISPLAY();
    ASSERT_EQ(getPlatformFrameFactory(), createX11PlatformFrame);
    ASSERT_TRUE(open());
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(200, 100); }));
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return pixelAt(30, 50) == rgb(kRed); }));
    EXPECT_EQ(pixelAt(170, 50), rgb(kBlue));
    EXPECT_EQ(pixelAt(100, 10), 0u);

    ASSERT_TRUE(frame->setZoom(2.0));
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(400, 200); }));
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return pixelAt(390, 190) == rgb(kBlue); }));

    // The framework's window wrapper resizes the child through its view.
    OsView* view = frame->getPlatformView();
    ASSERT_NE(view, nullptr);
    view->setFrame({0, 0, 300, 150});
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(300, 150); }));
    EXPECT_EQ(view->frame().width, 300);

    frame->close();
    EXPECT_EQ(child(), 0u);
}

TEST_F(X11FrameTest, PressAndReleaseReachTheClickedViewOnceInUnzoomedPoints) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open(1.5));
    ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(300, 150); }));
    sendButton(ButtonPress, Button1, 150, 75, 1000);
    sendButton(ButtonRelease, Button1, 150, 75, 1050, Button1Mask);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->log.ups == 1; }));
    EXPECT_EQ(probe->log.downs, 1);
    EXPECT_EQ(probe->log.cancels, 0);
    EXPECT_DOUBLE_EQ(probe->log.lastPoint.x, 100.0);
    EXPECT_DOUBLE_EQ(probe->log.lastPoint.y, 50.0);

    // Two presses 100 ms apart make a double click; the wheel buttons turn the wheel.
    sendButton(ButtonPress, Button1, 150, 75, 2000);
    sendButton(ButtonRelease, Button1, 150, 75, 2020, Button1Mask);
    sendButton(ButtonPress, Button1, 151, 75, 2100);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->log.downs == 3; }));
    EXPECT_TRUE(probe->log.lastButtons & kDoubleClick);
    sendButton(ButtonRelease, Button1, 151, 75, 2120, Button1Mask);
    sendButton(ButtonPress, Button4, 150, 75, 3000);
    sendButton(ButtonPress, 6, 150, 75, 3010);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->log.wheels == 1; }));
    EXPECT_EQ(probe->log.ups, 3);
    EXPECT_EQ(probe->log.cancels, 0);
}

TEST_F(X11FrameTest, PressThenUnmapGivesOneCancel) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(200, 100); }));
    sendButton(ButtonPress, Button1, 100, 50, 1000);
    ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->log.downs == 1; }));
    XUnmapWindow(host, top);
    XSync(host, False);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->log.cancels == 1; }));
    XUnmapWindow(host, child());
    XSync(host, False);
    for (int i = 0; i < 5; ++i)
        idle();
    EXPECT_EQ(probe->log.cancels, 1);
    EXPECT_EQ(probe->log.ups, 1);
}

TEST_F(X11FrameTest, HeldKeyGivesOnePressAndOneReleaseWithItsModifiers) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(200, 100); }));
    frame->setFocusView(probe);
    sendKey(KeyPress, XK_c, ControlMask, 1000);
    sendKey(KeyPress, XK_c, ControlMask, 1030); // the server's auto-repeat
    sendKey(KeyRelease, XK_c, ControlMask, 1200);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return probe->ups == 1; }));
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->last.character, 'c');
    EXPECT_EQ(probe->last.modifier, MODIFIER_CONTROL);
}

TEST_F(X11FrameTest, TheModifierStateFollowsTheKeyboardWhileTheFocusIsElsewhere) {
    REQUIRE_DISPLAY();
    osSetKeyModifierFlags(0);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return childSizeIs(200, 100); }));
    // The caps lock, switched on and off by another client: keys the host hands on carry no state,
    // so the frame's idle keeps what the server tells.
    const auto capsLock = [] { return (osKeyModifierFlags() & kOsModifierCapsLock) != 0; };
    ASSERT_TRUE(XkbLockModifiers(host, XkbUseCoreKbd, LockMask, LockMask));
    XSync(host, False);
    EXPECT_TRUE(waitUntil([&] { idle(); }, capsLock));
    ASSERT_TRUE(XkbLockModifiers(host, XkbUseCoreKbd, LockMask, 0));
    XSync(host, False);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return !capsLock(); }));
}

TEST_F(X11FrameTest, OpenOnAnIdThatIsNoWindowFailsAndTheProcessLivesOn) {
    REQUIRE_DISPLAY();
    const Window bogus = top + 0x7777;
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(std::uintptr_t(bogus))));
    EXPECT_FALSE(frame->isOpen());
    // The host's error handler is back: an error on its own connection still reaches it.
    static int hostErrors = 0;
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) {
        ++hostErrors;
        return 0;
    });
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(std::uintptr_t(bogus))));
    XMapWindow(host, bogus);
    XSync(host, False);
    EXPECT_EQ(hostErrors, 1);
    XSetErrorHandler(before);
    EXPECT_TRUE(open());
}

// A window destroyed from outside (a window manager's close, a tool, the host tearing down its
// window first): the idles after it ask the server nothing that fails, the frame stops drawing,
// and closing it still works. Xlib's default error handler, which ends the process, stays the
// host's all along.
TEST_F(X11FrameTest, WindowDestroyedFromOutsideLeavesTheFrameInertAndTheHostsHandlerInPlace) {
    REQUIRE_DISPLAY();
    static int hostErrors = 0;
    const XErrorHandler hostHandler = [](Display*, XErrorEvent*) {
        ++hostErrors;
        return 0;
    };
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "the host's window" : "the frame's own window");
        if (!frame->isOpen()) {
            top = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 600, 400, 0, 0, 0);
            XMapWindow(host, top);
            XSync(host, False);
        }
        ASSERT_TRUE(open());
        ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return pixelAt(30, 50) == rgb(kRed); }));
        const XErrorHandler before = XSetErrorHandler(hostHandler);
        hostErrors = 0;
        XDestroyWindow(host, parentFirst ? top : child());
        XSync(host, False);
        // Idles before and after the frame read the destruction, drawing each time.
        for (int i = 0; i < 5; ++i) {
            frame->invalid();
            idle();
            EXPECT_EQ(frame->getPlatformView()->frame().width, 0.0);
        }
        EXPECT_EQ(XSetErrorHandler(before), hostHandler);
        frame->close();
        EXPECT_FALSE(frame->isOpen());
        // The host's own errors still reach its handler: nothing of ours replaced it.
        XSetErrorHandler(hostHandler);
        XMapWindow(host, parentFirst ? top : top + 0x7777);
        XSync(host, False);
        XSetErrorHandler(before);
        EXPECT_EQ(hostErrors, 1);
    }
}

TEST_F(X11FrameTest, ScreensAreTheDisplaysCurrentModeAtScaleOne) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    kavoWnd window(frame->getPlatformView());
    int width = 0, height = 0;
    window.getMonitorSize(&width, &height, nullptr, nullptr);
    EXPECT_EQ(width, DisplayWidth(host, DefaultScreen(host)));
    EXPECT_EQ(height, DisplayHeight(host, DefaultScreen(host)));
    EXPECT_EQ(window.getMonitorScale(), 1.0f);
    ASSERT_GE(osScreenCount(), 1);
    EXPECT_EQ(osScreenAt(0)->displayNumber, 1u);
    EXPECT_EQ(osScreenAt(0)->modes.size(), 1u);
}

// A second client that owns CLIPBOARD and serves it as UTF-8 text from a thread of its own.
class tClipboardOwner {
public:
    explicit tClipboardOwner(std::string text) : text(std::move(text)) {
        display = XOpenDisplay(std::getenv("DISPLAY"));
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        server = std::thread([this] { serve(); });
    }
    ~tClipboardOwner() {
        stop = true;
        server.join();
        XCloseDisplay(display);
    }

private:
    void serve() {
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        while (!stop) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (!XPending(display)) poll(&connection, 1, 20);
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest) continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = None;
                if (request.target == utf8) {
                    XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
    }

    std::string text;
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    std::atomic<bool> stop{false};
    std::thread server;
};

TEST_F(X11FrameTest, ClipboardTextComesFromTheSelectionsOwner) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    ASSERT_TRUE(osHasClipboardReader());
    osClipboardWrite({});
    {
        tClipboardOwner owner("h\xc3\xa9");
        kavoStr text;
        ASSERT_TRUE(kavoClipboardGetStr(&text));
        EXPECT_STREQ(text.c(), "h\xc3\xa9");
        EXPECT_TRUE(kavoClipboardGetStr(nullptr));
    }
    // The owner is gone: nothing to paste, after a bounded wait.
    kavoStr none;
    EXPECT_FALSE(kavoClipboardGetStr(&none));

    // Without the reader the process's own store answers.
    const OsClipboardReader reader = osSetClipboardReader({});
    osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, "stored"}}}});
    kavoStr stored;
    EXPECT_TRUE(kavoClipboardGetStr(&stored));
    EXPECT_STREQ(stored.c(), "stored");
    osClipboardWrite({});
    osSetClipboardReader(reader);
}

} // namespace
