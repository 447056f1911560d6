// Pop-up menus on a real X server: where the menu window opens, and what a click, the keys and a
// cancel answer. The menu waits in its own loop on the test's thread, so a user on a thread and
// connection of its own finds the menu's windows and sends them input.
#include "framework/platform/kavoMenu.h"
#include "framework/platform/kavoWnd.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/menuLayout.h"
#include "platform/gui/x11Menu.h"
#include "tests/platform/gui/x11Fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace x11test;

// Acts on the menus the test opens, from a thread and a connection of its own. Every wait is
// bounded; when the script ends, an Escape goes to any menu still open, so the test never hangs.
class tMenuUser {
public:
    explicit tMenuUser(std::function<void(tMenuUser&)> script)
        : worker([this, script] {
              display = XOpenDisplay(std::getenv("DISPLAY"));
              if (!display) return;
              script(*this);
              if (const std::vector<Window> open = menus(); !open.empty()) key(open.front(), XK_Escape);
              XCloseDisplay(display);
          }) {}
    ~tMenuUser() { join(); }
    void join() {
        if (worker.joinable()) worker.join();
    }

    bool noMenus() { return menus().empty(); }

    // The menu windows shown now, the top level first; waits until there are at least `count`.
    std::vector<Window> waitForMenus(std::size_t count = 1) {
        std::vector<Window> found;
        waitUntil([] {}, [&] { return (found = menus()).size() >= count; });
        return found;
    }

    // The top level of a menu opened after the one shown in `old`.
    Window waitForMenuAfter(Window old) {
        std::vector<Window> found;
        waitUntil([] {}, [&] { return !(found = menus()).empty() && found.front() != old; });
        return found.empty() || found.front() == old ? 0 : found.front();
    }

    // The window's rectangle on the screen.
    CRect screenRect(Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return {};
        return CRect(attributes.x, attributes.y, attributes.x + attributes.width,
                     attributes.y + attributes.height);
    }

    void button(Window window, int type, int rootX, int rootY) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        const CRect at = screenRect(window);
        event.xbutton.x = rootX - int(at.left);
        event.xbutton.y = rootY - int(at.top);
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display, False);
    }

    void click(Window window, int rootX, int rootY) {
        button(window, ButtonPress, rootX, rootY);
        button(window, ButtonRelease, rootX, rootY);
    }

    void key(Window window, KeySym keysym) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, keysym);
        event.xkey.same_screen = True;
        XSendEvent(display, window, False, KeyPressMask, &event);
        XSync(display, False);
    }

private:
    // Mapped override-redirect windows of the root, bottom first: under Xvfb only menus.
    std::vector<Window> menus() {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                found.push_back(children[i]);
        }
        if (children) XFree(children);
        return found;
    }

    Display* display = nullptr;
    std::thread worker;
};

// The middle of item `index` of a menu window of plain items (no separators) at the zoom.
int itemMiddleY(const CRect& window, int index, double zoom) {
    const MenuMetrics metrics;
    return int(window.top + (metrics.border + (index + 0.5) * metrics.itemHeight) * zoom);
}

// The user's thread may send to a menu window that is just closing: that error is no fault, and
// Xlib's default handler would end the process.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

class X11MenuTest : public X11FrameTest {
protected:
    void SetUp() override {
        X11FrameTest::SetUp();
        previous = osSetMenuPresenter(x11ShowMenu);
        previousHandler = XSetErrorHandler(ignoreError);
        if (!host) return;
        // Away from the screen's corner, so that the menu's place tells where the frame lies.
        XMoveWindow(host, top, 50, 40);
        XSync(host, False);
    }
    void TearDown() override {
        osSetMenuPresenter(previous);
        X11FrameTest::TearDown();
        XSetErrorHandler(previousHandler);
    }

    OsMenuPresenter previous;
    XErrorHandler previousHandler = nullptr;
};

TEST_F(X11MenuTest, OpensFivePixelsBelowThePointAndEscapeCancels) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    kavoWnd window(frame->getPlatformView());
    kavoMenu menu(&window, 5, 0);
    for (unsigned i = 1; i <= 5; ++i)
        menu.append(0, i, "Item");
    CRect shown;
    tMenuUser user([&](tMenuUser& u) {
        const std::vector<Window> menus = u.waitForMenus();
        if (menus.size() != 1) return;
        shown = u.screenRect(menus[0]);
        u.key(menus[0], XK_Escape);
    });
    EXPECT_EQ(menu.popup(30, 20, false), 0u);
    EXPECT_EQ(shown.left, 50 + 30);
    EXPECT_EQ(shown.top, 40 + 20 + 5);
    const MenuMetrics metrics;
    EXPECT_EQ(shown.getHeight(), 5 * metrics.itemHeight + 2 * metrics.border);
}

TEST_F(X11MenuTest, ClickOnTheThirdItemReturnsItsIdAtTheFramesZoom) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open(1.5));
    kavoWnd window(frame->getPlatformView());
    kavoMenu menu(&window, 5, 0);
    for (unsigned i = 1; i <= 5; ++i)
        menu.append(0, 100 + i, "Item");
    CRect shown;
    tMenuUser user([&](tMenuUser& u) {
        const std::vector<Window> menus = u.waitForMenus();
        if (menus.size() != 1) return;
        shown = u.screenRect(menus[0]);
        const int x = int(shown.left + 20), y = itemMiddleY(shown, 2, 1.5);
        // A release without a press in the menu is the one of the click that opened it.
        u.button(menus[0], ButtonRelease, x, itemMiddleY(shown, 4, 1.5));
        u.click(menus[0], x, y);
    });
    EXPECT_EQ(menu.popup(30, 20, false), 103u);
    const MenuMetrics metrics;
    EXPECT_EQ(shown.getHeight(), std::ceil((5 * metrics.itemHeight + 2 * metrics.border) * 1.5));
}

TEST_F(X11MenuTest, RightOpensASubmenuAndReturnChoosesInIt) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    kavoWnd window(frame->getPlatformView());
    kavoMenu menu(&window, 4, 0);
    menu.append(0, 1, "First");
    menu.append(0x81, 0, "More");
    menu.append(0, 10, "Nested one");
    menu.append(0, 11, "Nested two");
    std::size_t windowsOpen = 0;
    tMenuUser user([&](tMenuUser& u) {
        const std::vector<Window> menus = u.waitForMenus();
        if (menus.empty()) return;
        u.key(menus[0], XK_Down);
        u.key(menus[0], XK_Down);
        u.key(menus[0], XK_Right);
        windowsOpen = u.waitForMenus(2).size();
        u.key(menus[0], XK_Down);
        u.key(menus[0], XK_Return);
    });
    EXPECT_EQ(menu.popup(0, 0, false), 11u);
    EXPECT_EQ(windowsOpen, 2u);
}

TEST_F(X11MenuTest, KeysLeftForAClosedMenuDoNotReachTheNextOne) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    kavoWnd window(frame->getPlatformView());
    kavoMenu menu(&window, 2, 0);
    menu.append(0, 1, "One");
    menu.append(0, 2, "Two");
    tMenuUser user([&](tMenuUser& u) {
        const std::vector<Window> first = u.waitForMenus();
        if (first.empty()) return;
        u.key(first[0], XK_Escape);
        u.key(first[0], XK_Escape); // queued while the first menu closes
        const Window second = u.waitForMenuAfter(first[0]);
        if (!second) return;
        const CRect shown = u.screenRect(second);
        u.click(second, int(shown.left + 20), itemMiddleY(shown, 1, 1.0));
    });
    EXPECT_EQ(menu.popup(0, 0, false), 0u);
    EXPECT_EQ(menu.popup(0, 0, false), 2u);
}

// The editor's window goes while its menu is open (the host destroys or hides its window, a tool
// closes ours): the menu's loop ends with nothing chosen and its window goes at once, without
// waiting for the user.
TEST_F(X11MenuTest, MenuEndsWhenTheEditorsWindowOrTheHostsGoes) {
    REQUIRE_DISPLAY();
    enum class tGoes { hostDestroys, hostUnmaps, oursDestroyed };
    for (const tGoes goes : {tGoes::hostDestroys, tGoes::hostUnmaps, tGoes::oursDestroyed}) {
        SCOPED_TRACE(int(goes));
        if (!top) top = XCreateSimpleWindow(host, DefaultRootWindow(host), 50, 40, 600, 400, 0, 0, 0);
        XMapWindow(host, top);
        XSync(host, False);
        ASSERT_TRUE(open());
        const Window target = goes == tGoes::oursDestroyed ? child() : top;
        kavoWnd window(frame->getPlatformView());
        kavoMenu menu(&window, 2, 0);
        menu.append(0, 1, "Save");
        menu.append(0, 2, "Save as");
        bool shown = false, goneAtOnce = false;
        tMenuUser user([&](tMenuUser& u) {
            shown = u.waitForMenus().size() == 1;
            if (!shown) return;
            Display* tool = XOpenDisplay(std::getenv("DISPLAY"));
            if (!tool) return;
            if (goes == tGoes::hostUnmaps)
                XUnmapWindow(tool, target);
            else
                XDestroyWindow(tool, target);
            XSync(tool, False);
            XCloseDisplay(tool);
            // Bounded to a second; any menu still open then gets the user's Escape.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!(goneAtOnce = u.noMenus()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        EXPECT_EQ(menu.popup(10, 10, false), 0u);
        user.join();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(goneAtOnce);
        frame->close();
        if (goes != tGoes::hostUnmaps) top = 0;
    }
}

TEST_F(X11MenuTest, OptionMenuOfTheKitOpensAtItsEntryAndTakesTheClickedOne) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    auto* options = new COptionMenu(CRect(20, 10, 100, 30), nullptr, 1);
    frame->addView(options);
    options->forget();
    for (const char* title : {"zero", "one", "two", "three"})
        options->addEntry(title);
    options->setCurrent(1);
    CRect shown;
    tMenuUser user([&](tMenuUser& u) {
        const std::vector<Window> menus = u.waitForMenus();
        if (menus.size() != 1) return;
        shown = u.screenRect(menus[0]);
        u.click(menus[0], int(shown.left + 20), itemMiddleY(shown, 3, 1.0));
    });
    EXPECT_TRUE(options->popup());
    EXPECT_EQ(options->getCurrentIndex(), 3);
    // The current entry lay over the control's top left.
    const MenuMetrics metrics;
    EXPECT_EQ(shown.left, 50 + 20 - metrics.border);
    EXPECT_EQ(shown.top, 40 + 10 - metrics.border - metrics.itemHeight);
}

} // namespace
