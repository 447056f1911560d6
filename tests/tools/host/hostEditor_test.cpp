// The command-line host's editor mode as a user runs it: a separate process opening the test
// synthesizer's editor in a window of its own on the X server DISPLAY names.
#include "tests/support/InProcessHost.h"
#include "tests/support/processRun.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testSynth/TestSynthEditor.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xlib.h>

namespace {

using namespace TestSynthEditorLayout;

bool displayAvailable() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

class HostEditorTest : public ::testing::Test {
protected:
    tProcessRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), ONDRIX_HOST_PATH);
        return runProcess(args, temp.path());
    }

    tTempFolder temp;
};

// The PNG's colour at a point, as 0xRRGGBB.
uint32_t pixelAt(cairo_surface_t* png, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
}

uint32_t rgb(const VSTGUI::CColor& c) {
    return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

TEST_F(HostEditorTest, ScreenshotShowsTheEditorsViewsBesideTheRender) {
    if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    const tProcessRun result = run({"--editor", "--length", "1", "--screenshot", "shot.png", "--note",
                                    "0:0.5:69", "--quiet", testSynthEditorPath()});
    ASSERT_EQ(result.status, 0) << result.err;

    cairo_surface_t* png = cairo_image_surface_create_from_png(temp.file("shot.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(png), kHeight);
    const struct {
        VSTGUI::CRect area;
        VSTGUI::CColor colour;
    } probes[] = {{kRedArea, kRed}, {kGreenArea, kGreen}, {kBlueArea, kBlue}, {kSwitchArea, kYellow}};
    for (const auto& probe : probes) {
        const int x = int((probe.area.left + probe.area.right) / 2),
                  y = int((probe.area.top + probe.area.bottom) / 2);
        EXPECT_EQ(pixelAt(png, x, y), rgb(probe.colour));
    }
    EXPECT_EQ(pixelAt(png, 3, 3), rgb(kBackground));
    cairo_surface_destroy(png);

    const tWavFile wav = readWavFile(temp.file("out-out1-2.wav"));
    EXPECT_EQ(wav.frames, 48000);
    EXPECT_EQ(readWavFile(temp.file("out-out3-4.wav")).frames, 48000);
}

TEST_F(HostEditorTest, ScreenshotOfTheSkinnedVariantShowsTheTestEditorsControls) {
    if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    const tProcessRun result =
        run({"--editor", "--length", "1", "--screenshot", "shot.png", "--quiet", testSynthSkinnedPath()});
    ASSERT_EQ(result.status, 0) << result.err;

    namespace layout = skinnedTestLayout;
    cairo_surface_t* png = cairo_image_surface_create_from_png(temp.file("shot.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), layout::kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(png), layout::kHeight);
    const struct {
        VSTGUI::CRect area;
        VSTGUI::CColor colour;
    } probes[] = {{layout::kRedPanel, layout::kRed},
                  {layout::kGreenPanel, layout::kGreen},
                  {layout::kBluePanel, layout::kBlue},
                  {layout::kLevelArea, layout::kLevelLow},
                  {layout::kTextArea, layout::kTextBack}};
    for (const auto& probe : probes) {
        const int x = int((probe.area.left + probe.area.right) / 2),
                  y = int((probe.area.top + probe.area.bottom) / 2);
        EXPECT_EQ(pixelAt(png, x, y), rgb(probe.colour)) << x << ", " << y;
    }
    EXPECT_EQ(pixelAt(png, 3, 3), rgb(layout::kBackground));
    cairo_surface_destroy(png);
}

// The host's top-level window titled `title`, 0 when there is none (yet).
Window findTopLevel(Display* display, const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name && title == name) found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The window closed from outside (as `xdotool windowclose` or a window manager does) while the
// render runs: the host ends the render early, closes the editor, completes both files and ends
// well.
TEST_F(HostEditorTest, WindowDestroyedFromOutsideEndsTheRenderEarlyWithCompleteFiles) {
    if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    tProcessRun result;
    std::thread hostRun([&] {
        result = run({"--editor", "--length", "30", "--note", "0:20:69", "--quiet", testSynthEditorPath()});
    });
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Our request may come when the window is gone already.
    const XErrorHandler before = XSetErrorHandler(ignoreErrors);
    // Bounded: the editor is up within seconds, and the host ends with its render at the latest.
    Window window = 0;
    for (int tries = 0; tries < 2000 && !window; ++tries) {
        const Window found = findTopLevel(display, "Test Synth");
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // Once the plug-in's window is in it, the editor idles.
        if (found && XQueryTree(display, found, &root, &parent, &children, &count) && count > 0)
            window = found;
        if (children) XFree(children);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (window) XDestroyWindow(display, window);
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    hostRun.join();
    ASSERT_NE(window, 0u) << result.err;

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("X Error"), std::string::npos) << result.err;
    for (const char* name : {"out-out1-2.wav", "out-out3-4.wav"}) {
        const tWavFile wav = readWavFile(temp.file(name));
        EXPECT_GT(wav.frames, 0) << name;
        EXPECT_LT(wav.frames, 30 * 48000) << name;
        EXPECT_FALSE(std::filesystem::exists(temp.file(std::string(name) + ".part"))) << name;
    }
}

// An X server of the test's own: it picks a free display number itself (-displayfd), so that
// killing it touches no server of anyone else. Killed at the latest when the object goes.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The copy keeps no close-on-exec flag: the server writes its display number there.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        std::string args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char ch = 0;
        while (pid && poll(&wait, 1, 10000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        if (pid && !number.empty() && ch == '\n') name = ":" + number;
    }
    ~OwnXServer() { kill(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return name; }
    void kill() {
        if (!pid) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }

private:
    pid_t pid = 0;
    std::string name;
};

// A top-level window of the display with a child in it: the host's window once the plug-in's
// editor is open in it. 0 when there is none (yet).
Window editorWindow(Display* display) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (XQueryTree(display, children[i], &root, &parent, &inner, &innerCount) && innerCount > 0)
            found = children[i];
        if (inner) XFree(inner);
    }
    if (children) XFree(children);
    return found;
}

// The X server killed while the editor shows (a crash, the session's end): the host closes the
// editor, completes the render and both files without it, closes the plug-in (which saves its
// configuration then) and ends with the status its usage text gives for a lost display. The
// instrument's own editor and the test synthesizer's.
TEST_F(HostEditorTest, TheXServerKilledUnderTheEditorLeavesCompleteFilesAndTheStatusForIt) {
    OwnXServer probe;
    if (probe.display().empty()) GTEST_SKIP() << "needs Xvfb to start an X server of the test's own";
    probe.kill();
    const struct {
        const char* name;
        std::string plugin;
        bool savesConfiguration;
    } plugins[] = {{"test synthesizer", testSynthEditorPath(), false},
                   {"instrument", ondrixPluginPath(), true}};
    for (const auto& plugin : plugins) {
        SCOPED_TRACE(plugin.name);
        tTempFolder folder;
        // The instrument's editor finds the build's skins, as installed.
        setenv("KAVO_APP_DATA_ROOT", ONDRIX_DATA_ROOT, 1);
        OwnXServer server;
        ASSERT_FALSE(server.display().empty());
        const std::optional<std::string> shared =
            std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
        setenv("DISPLAY", server.display().c_str(), 1);
        tProcessRun result;
        std::thread hostRun([&] {
            result = runProcess(
                {ONDRIX_HOST_PATH, "--editor", "--length", "6", "--note", "0:2:69", "--quiet", plugin.plugin},
                folder.path());
        });

        // Bounded: the editor is up within seconds, and the host ends with its render at the latest.
        Display* display = XOpenDisplay(server.display().c_str());
        Window window = 0;
        for (int tries = 0; display && tries < 3000 && !window; ++tries) {
            window = editorWindow(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (display) XCloseDisplay(display);
        // Well inside the render, with the editor idling.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.kill();
        hostRun.join();
        if (shared)
            setenv("DISPLAY", shared->c_str(), 1);
        else
            unsetenv("DISPLAY");
        ASSERT_NE(window, 0u) << result.err;

        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_NE(result.err.find("the display was lost"), std::string::npos) << result.err;
        for (const char* name : {"out-out1-2.wav", "out-out3-4.wav"}) {
            EXPECT_EQ(readWavFile(folder.file(name)).frames, 6 * 48000) << name;
            EXPECT_FALSE(std::filesystem::exists(folder.file(std::string(name) + ".part"))) << name;
        }
        if (plugin.savesConfiguration) {
            EXPECT_TRUE(std::filesystem::exists(folder.file("user/Kestrova/Ondrix/Ondrix.con")))
                << result.err;
        }
    }
}

TEST_F(HostEditorTest, APlugInWithoutAnEditorOrAScreenshotWithoutTheEditorIsRefused) {
    const tProcessRun withoutEditor = run({"--screenshot", "shot.png", testSynthEditorPath()});
    EXPECT_EQ(withoutEditor.status, 2);
    EXPECT_NE(withoutEditor.err.find("--screenshot needs --editor"), std::string::npos);

    if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    const tProcessRun plain = run({"--editor", "--length", "1", testSynthPath()});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("has no editor"), std::string::npos) << plain.err;
}

} // namespace
