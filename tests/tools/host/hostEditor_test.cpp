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
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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
