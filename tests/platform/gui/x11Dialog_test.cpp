// The kit's own message box as a real window beside an open editor: the X server's input
// (xdotool) answers it, it is transient for the host's window, and it ends with the editor.
#include "platform/gui/kitFileChooser.h"
#include "platform/gui/kitMessageBox.h"
#include "tests/platform/gui/x11Fixture.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/processRun.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace x11test {
namespace {

// Every xdotool call is bounded.
tProcessRun xdotool(std::vector<std::string> args, const std::string& folder) {
    // A hung xdotool is killed after ten seconds, so a missing window fails the test instead of
    // stalling it.
    args.insert(args.begin(), {"/usr/bin/timeout", "10", "xdotool"});
    return runProcess(args, folder);
}

// The id of the window with the name, once it shows; empty when it did not.
std::string windowNamed(const std::string& name, const std::string& folder) {
    // With --sync, xdotool waits until a visible window has the name. The ^ and $ anchors keep a
    // longer title that contains the name from matching.
    const tProcessRun found =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + name + "$"}, folder);
    // When several windows match, one id is printed per line, and only the first is kept.
    return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

// The window's WM_CLASS as "name.class", empty without one.
std::string classOf(const std::string& window) {
    std::string named;
    // The lookup uses a connection of its own, because it runs on a thread beside the one that
    // runs the box on the fixture's connection.
    if (Display* own = XOpenDisplay(std::getenv("DISPLAY"))) {
        XClassHint hint{};
        if (XGetClassHint(own, Window(std::stoul(window)), &hint)) {
            named = std::string(hint.res_name ? hint.res_name : "") + "." +
                    (hint.res_class ? hint.res_class : "");
            // Both strings that XGetClassHint filled in are freed here, and only when the call
            // succeeded.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XCloseDisplay(own);
    }
    return named;
}

class X11DialogTest : public X11FrameTest {
protected:
    // Three buttons let the answers differ: kOsAlertFirstButton plus 0, 1 or 2.
    OsAlertRequest question(const std::string& title) {
        OsAlertRequest request;
        request.style = OsAlertStyle::critical;
        request.message = title;
        request.informative = "Reset every part to its General MIDI defaults?";
        request.buttons = {"YES", "NO", "CANCEL"};
        return request;
    }
    tTempFolder temp;
};

TEST_F(X11DialogTest, BoxIsTransientForTheHostAndAnswersKeys) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    // `owner` stays 0 when the box never shows or has no transient hint.
    Window owner = 0;
    std::string box, boxClass;
    // runKitAlert blocks until the box is answered, so the user's keys come from a second thread.
    std::thread user([&] {
        box = windowNamed("Kit box keys", temp.path());
        if (box.empty()) return;
        boxClass = classOf(box);
        if (Display* own = XOpenDisplay(std::getenv("DISPLAY"))) {
            XGetTransientForHint(own, Window(std::stoul(box)), &owner);
            XCloseDisplay(own);
        }
        // Focus is synced first so that the keys reach the box and not whichever window held the
        // focus.
        xdotool({"windowfocus", "--sync", box}, temp.path());
        // Tab moves from YES to NO, and Return answers with NO, which is kOsAlertFirstButton + 1.
        xdotool({"key", "Tab", "Return"}, temp.path());
    });
    const int answer = runKitAlert(question("Kit box keys"));
    user.join();
    ASSERT_FALSE(box.empty()) << "the box never showed";
    EXPECT_EQ(owner, top);
    EXPECT_EQ(boxClass, "ondrix-dialog.Ondrix") << "a window manager can place it";
    EXPECT_EQ(answer, kOsAlertFirstButton + 1) << "Tab moved to NO";
    // Without --sync the search returns at once, with empty output when no window matches.
    EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "^Kit box keys$"}, temp.path()).out, "")
        << "the box closed";
}

TEST_F(X11DialogTest, BoxEndsAsCancelWhenTheHostWindowGoes) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    std::string box;
    std::thread user([&] {
        box = windowNamed("Kit box owner", temp.path());
        if (Display* own = XOpenDisplay(std::getenv("DISPLAY"))) {
            // The host's window is destroyed while the box is up, and the box must then end by
            // itself.
            XDestroyWindow(own, top);
            XCloseDisplay(own);
        }
    });
    const int answer = runKitAlert(question("Kit box owner"));
    user.join();
    top = 0;
    ASSERT_FALSE(box.empty()) << "the box never showed";
    EXPECT_EQ(answer, kOsAlertFirstButton + 2) << "as CANCEL";
}

TEST_F(X11DialogTest, ChooserOpensAFileByKeys) {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(open());
    // The two .ptn files and the .txt give the pattern type filter something to leave out.
    for (const char* name : {"a.ptn", "b.ptn", "c.txt"})
        std::ofstream(temp.file(name)) << name;
    OsFileDialogRequest request;
    request.title = "Kit chooser keys";
    request.initialFolder = temp.path();
    request.types = {{"Sequencer Pattern", "ptn"}};
    std::string shown, shownClass;
    std::thread user([&] {
        shown = windowNamed("Kit chooser keys", temp.path());
        if (shown.empty()) return;
        shownClass = classOf(shown);
        xdotool({"windowfocus", "--sync", shown}, temp.path());
        // Typing "b" is expected to pick b.ptn, and Return opens it.
        xdotool({"key", "b", "Return"}, temp.path());
    });
    std::vector<std::string> chosen;
    const bool confirmed = runKitFileDialog(request, &chosen);
    user.join();
    ASSERT_FALSE(shown.empty()) << "the chooser never showed";
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen, std::vector<std::string>{temp.file("b.ptn")});
    EXPECT_EQ(shownClass, "ondrix-dialog.Ondrix");

    // Keys typed into the Name field come once each, in the case typed, replacing the proposed
    // name; the name gets the type's extension.
    request.kind = OsFileDialogRequest::Kind::save;
    request.title = "Kit chooser name";
    request.defaultName = "b.ptn";
    std::thread typist([&] {
        shown = windowNamed("Kit chooser name", temp.path());
        if (shown.empty()) return;
        xdotool({"windowfocus", "--sync", shown}, temp.path());
        // Trace: shift+n, e, w, space and b give "New b". Left moves before the b, BackSpace
        // deletes the space, which leaves "Newb", and the extension makes it Newb.ptn.
        xdotool({"key", "shift+n", "e", "w", "space", "b", "Left", "BackSpace", "Return"}, temp.path());
    });
    chosen.clear();
    const bool saved = runKitFileDialog(request, &chosen);
    typist.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(chosen, std::vector<std::string>{temp.file("Newb.ptn")});
}

TEST_F(X11DialogTest, ErrorBoxesFromBeforeTheFirstWindowShowAtItsFirstIdleOnce) {
    REQUIRE_DISPLAY();
    // With no handler, the alert below comes before any window exists. The old handler is restored
    // at the end.
    const OsAlertHandler before = osSetAlertHandler({});
    osRunAlert({OsAlertStyle::critical, "Title", "a damaged bank", {"OK"}});
    {
        tAlertRecorder user;
        ASSERT_TRUE(open());
        // The first idle shows the queued alert. The second checks that it does not show again,
        // which the count of one confirms.
        idle();
        idle();
        const std::vector<OsAlertRequest> alerts = user.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].informative, "a damaged bank");
    }
    osSetAlertHandler(before);
}

} // namespace
} // namespace x11test
