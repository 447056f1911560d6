// The instrument editor in a real X window, as a user meets it: the command-line host opens the
// built plug-in's editor beside a render, and the X server's own input (xdotool) turns a knob,
// opens the browser page and plays a note from the computer keyboard. The screenshot the host
// writes at the end must show what the editor draws offscreen in the same state, and the take
// must hold the note and nothing before it.
//
// Every wait is bounded: the host runs under `timeout`, and so does every xdotool call.
#include "editor/Ondrix_Editor.h"
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/editor/shippedSkinEditor.h"
#include "tests/support/InProcessHost.h"
#include "tests/support/editorBanks.h"
#include "tests/support/logLines.h"
#include "tests/support/processRun.h"
#include "tests/support/signalAnalysis.h"
#include "tests/support/tempFolder.h"
#include "tools/skingen/skinImages.h"
#include "tools/skingen/skinWriter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace VSTGUI;
namespace fs = std::filesystem;

constexpr const char* kTimeout = "/usr/bin/timeout";
// The host's render, in seconds of real time after the window opened; the input below takes
// about one.
constexpr const char* kLengthSeconds = "5";
// The whole run at most, start-up of the sanitized host included.
constexpr const char* kHostLimitSeconds = "30";
constexpr const char* kToolLimitSeconds = "10";
constexpr auto kStartLimit = std::chrono::seconds(20);
// The render's time at the clock's start at most, seconds: the editor's first idle and the polls
// for its window.
constexpr double kStartSlack = 2.0;
constexpr int kRate = 48000; // the host's default

bool displayAvailable() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

class HostEditorSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
        ASSERT_EQ(writeShippedData(temp), "");
        // The computer keyboard plays notes only when the configuration says so.
        record.computerKeyboard = 1;
        ASSERT_EQ(writeConfig(), 0);
        fs::create_directories(temp.file("run"));
        fs::create_directories(temp.file("xdo"));
    }
    int writeConfig() {
        const std::string user = temp.file("user/Kestrova/Ondrix/");
        fs::create_directories(user);
        return writeConfigFile(kavoStr((user + configFileName).c_str()), record);
    }
    void TearDown() override {
        // The server is shared by the other x11 tests: Caps Lock goes off again.
        if (capsLockOn) xdotool({"key", "Caps_Lock"});
    }

    // One xdotool call in a folder of its own (the host's run writes its output beside it).
    tProcessRun xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), {kTimeout, kToolLimitSeconds, "xdotool"});
        return runProcess(args, temp.file("xdo"));
    }
    tProcessRun xdotoolChecked(std::vector<std::string> args) {
        const tProcessRun run = xdotool(args);
        EXPECT_EQ(run.status, 0) << "xdotool " << args[0] << ": " << run.err;
        return run;
    }

    // The host with the editor open, rendering "take", on a thread joined on every way out: the
    // host ends by itself after its length, or by the time limit. The options come before the
    // plug-in's path.
    std::jthread startHost(tProcessRun& host, const std::vector<std::string>& options) {
        std::vector<std::string> args = {kTimeout,   "-k",    "5",    kHostLimitSeconds, ONDRIX_HOST_PATH,
                                         "--editor", "--out", "take", "--quiet"};
        if (!hostPath.empty()) args.insert(args.begin(), {"/usr/bin/env", "PATH=" + hostPath});
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(ondrixPluginPath());
        return std::jthread([this, &host, args] { host = runProcess(args, temp.file("run")); });
    }
    // The host's window once the editor's own window shows inside it at the unscaled size and has
    // had its first idle (which builds the pages): input sent before that would reach nobody.
    // Empty when it did not open.
    std::string openedEditor() {
        const std::string window = hostWindow();
        if (window.empty()) return "";
        if (!eventually(
                [&] { return editorWindowShown(window, Ondrix_Editor::kWidth, Ondrix_Editor::kHeight); }))
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return window;
    }
    // A PATH of its own for the host, an empty folder: the host needs no program from it (no
    // dialog program, no xdg-open), and the test does not depend on what this machine has
    // installed.
    void emptyHostPath() {
        hostPath = temp.file("bin");
        fs::create_directories(hostPath);
    }
    // The host's window, named after the plug-in: empty when none appeared.
    std::string hostWindow() {
        const tProcessRun found = xdotool({"search", "--sync", "--name", "^Ondrix$"});
        EXPECT_EQ(found.status, 0) << "no window named Ondrix: " << found.err;
        return found.out.substr(0, found.out.find('\n'));
    }
    // "WIDTHxHEIGHT" of a window.
    std::string geometry(const std::string& id) {
        const std::string out = xdotool({"getwindowgeometry", id}).out;
        const std::string::size_type at = out.find("Geometry: ");
        return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
    }
    // Whether the editor's own window shows inside the host's at that size: it is the other
    // visible window of that size.
    bool editorWindowShown(const std::string& window, int width, int height) {
        return !editorWindow(window, width, height).empty();
    }
    // That window's id; empty when none shows.
    std::string editorWindow(const std::string& window, int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::istringstream ids(xdotool({"search", "--maxdepth", "3", "--onlyvisible", "--name", ""}).out);
        for (std::string id; std::getline(ids, id);)
            if (!id.empty() && id != window && geometry(id) == size) return id;
        return "";
    }
    // The sizes of the visible windows, for a failure's message.
    std::string shownGeometries() {
        std::string all;
        std::istringstream ids(xdotool({"search", "--maxdepth", "3", "--onlyvisible", "--name", ""}).out);
        for (std::string id; std::getline(ids, id);)
            all += " " + geometry(id);
        return all;
    }
    // Polls until the condition holds, at most kStartLimit.
    static bool eventually(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    void move(const std::string& window, double x, double y) {
        xdotoolChecked({"mousemove", "--window", window, std::to_string(int(x)), std::to_string(int(y))});
    }

    tTempFolder temp;
    tConfig record;
    bool capsLockOn = false;
    // The host's PATH when not empty; else the test's own.
    std::string hostPath;
};

// The PNG's colour at a point, as 0xRRGGBB.
uint32_t pixelAt(cairo_surface_t* png, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
}

uint32_t rgb(const CColor& c) {
    return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

const tSkinImage& skinImage(const std::string& name) {
    for (const tSkinImage& image : skinImages())
        if (name == image.name) return image;
    throw std::runtime_error("no skin image " + name);
}

TEST_F(HostEditorSmoke, ClicksWheelAndKeysReachTheEditorInARealWindow) {
    tProcessRun host;
    std::jthread running = startHost(
        host, {"--length", kLengthSeconds, "--screenshot", "shot.png", "--save-chunk", "after.bin"});
    const std::string window = openedEditor();
    ASSERT_FALSE(window.empty()) << "the editor's window did not open";
    const auto started = std::chrono::steady_clock::now();

    // The mixer page shows first: the wheel over channel 1's chorus send knob turns it up.
    const tSkinImage& knob = skinImage("knob2-small-left");
    move(window, 157 + 276 + knob.frameWidth() / 2, 27 + knob.frameHeight() / 2);
    xdotoolChecked({"click", "--repeat", "3", "4"});
    // The browser page's button on the keyboard strip.
    const tSkinImage& button = skinImage("keyboard-button");
    move(window, 447 + 30 + button.frameWidth() / 2, 446 + 45 + button.frameHeight() / 2);
    xdotoolChecked({"click", "1"});
    // A note from the computer keyboard: Caps Lock on, then 'z' held for a moment.
    xdotoolChecked({"key", "Caps_Lock"});
    capsLockOn = true;
    const auto secondsSinceStart = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const double beforeNote = secondsSinceStart();
    xdotoolChecked({"keydown", "z"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    xdotoolChecked({"keyup", "z"});
    xdotoolChecked({"key", "Caps_Lock"});
    capsLockOn = false;
    const double afterNote = secondsSinceStart();

    running.join();
    ASSERT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.err.find("Sanitizer"), std::string::npos) << host.err;
    EXPECT_EQ(host.err.find("runtime error"), std::string::npos) << host.err;
    ASSERT_LT(afterNote, std::stod(kLengthSeconds) - 1.0) << "the input took longer than the render";

    // The take: silent up to the typed note, sounding after it. The render began as the editor's
    // window opened, a little before the clock above started, so the typed note lies later in
    // the take than that clock says.
    const tWavFile wav = readWavFile(temp.file("run/take-out1-2.wav"));
    ASSERT_EQ(wav.channels, 2);
    const std::vector<float> left = wav.channel(0);
    const long onset = onsetIndex(left);
    ASSERT_GE(onset, 0) << "the typed note was not heard";
    EXPECT_GE(onset, static_cast<long>(beforeNote * kRate)) << "sound before the typed note";
    EXPECT_LE(onset, static_cast<long>((afterNote + kStartSlack) * kRate)) << "the note sounded late";

    // What the host saved: the knob turned, the browser page open.
    std::ifstream chunkFile(temp.file("run/after.bin"), std::ios::binary);
    const std::vector<uint8_t> chunk((std::istreambuf_iterator<char>(chunkFile)), {});
    ASSERT_FALSE(chunk.empty());

    tLogLines log; // the reference instance's lines stay out of the test's output
    tShippedSkinEditor reference;
    ASSERT_TRUE(reference.ready()) << reference.error();
    const float chorusBefore = reference.engine().getParam(prm::chanIndex(0, prm::chanSendChorus));
    reference.host().setChunk(chunk);
    reference.settle();
    EXPECT_NE(reference.engine().getParam(prm::chanIndex(0, prm::chanSendChorus)), chorusBefore)
        << "the wheel turned the knob";
    EXPECT_EQ(reference.engine().getParam(prm::editorPage), 0.25f) << "the browser page is stored";

    // The screenshot shows what the editor draws offscreen in that state: the page button lit and
    // the page's background, away from any text.
    cairo_surface_t* png = cairo_image_surface_create_from_png(temp.file("run/shot.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), Ondrix_Editor::kWidth);
    const CControl* pageButton = reference.shownControl(tagPageButtons + 1);
    ASSERT_NE(pageButton, nullptr);
    const CRect buttonRect = frameRectOf(*pageButton);
    const CPoint probes[] = {
        {buttonRect.left + 4, buttonRect.top + 4},
        {157 + 570, 200},
        {157 + 570, 430},
    };
    for (const CPoint& p : probes)
        EXPECT_EQ(pixelAt(png, int(p.x), int(p.y)), rgb(tFramePixel(reference.frame(), p)))
            << "at " << p.x << ", " << p.y;
    cairo_surface_destroy(png);
    tDumpFramePNG(reference.frame(), "x11-smoke-offscreen");
    if (const char* folder = std::getenv("KAVO_TEST_PNG_DIR"); folder && *folder)
        fs::copy_file(temp.file("run/shot.png"), std::string(folder) + "/x11-smoke-screenshot.png",
                      fs::copy_options::overwrite_existing);
}

// A click on the mixer's GM RESET button with neither zenity nor kdialog on the host's PATH: the
// kit's own box asks, Return (its first button, OK, has the focus) resets every channel, Escape
// leaves them as they are.
TEST_F(HostEditorSmoke, GMResetAsksInTheKitsOwnBoxAndResetsOnlyWhenAnsweredYes) {
    emptyHostPath();

    tLogLines log; // the reference instance's lines stay out of the test's output
    tShippedSkinEditor reference;
    ASSERT_TRUE(reference.ready()) << reference.error();
    const CControl* resetButton = reference.shownControl(tagGMReset);
    ASSERT_NE(resetButton, nullptr);
    const CRect resetRect = frameRectOf(*resetButton);
    const int first = prm::chanIndex(0, prm::chanSendChorus), second = prm::chanIndex(1, prm::chanSendChorus);
    const CControl* firstKnob = reference.shownControl(first);
    const CControl* secondKnob = reference.shownControl(second);
    ASSERT_NE(firstKnob, nullptr);
    ASSERT_NE(secondKnob, nullptr);
    const CRect firstRect = frameRectOf(*firstKnob), secondRect = frameRectOf(*secondKnob);

    tProcessRun host;
    // Long enough for the input and the two boxes on a busy machine.
    constexpr double kResetLength = 8;
    std::jthread running =
        startHost(host, {"--length", std::to_string(int(kResetLength)), "--save-chunk", "after.bin"});
    const std::string window = openedEditor();
    ASSERT_FALSE(window.empty()) << "the editor's window did not open";
    const auto started = std::chrono::steady_clock::now();

    const auto turnUp = [&](const CRect& knob) {
        move(window, (knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
        xdotoolChecked({"click", "--repeat", "3", "4"});
    };
    // Clicks GM RESET, waits for the box and answers it with the key; true when the box showed
    // and closed.
    const auto resetAnswering = [&](const std::string& key) {
        move(window, (resetRect.left + resetRect.right) / 2, (resetRect.top + resetRect.bottom) / 2);
        xdotoolChecked({"click", "1"});
        const tProcessRun found =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kestrova Ondrix$"});
        const std::string box = found.out.substr(0, found.out.find('\n'));
        if (found.status != 0 || box.empty()) return false;
        xdotoolChecked({"windowfocus", "--sync", box});
        xdotoolChecked({"key", key});
        return eventually([&] {
            return xdotool({"search", "--onlyvisible", "--name", "^Kestrova Ondrix$"}).out.empty();
        });
    };
    turnUp(firstRect);
    EXPECT_TRUE(resetAnswering("Return")) << "the box did not show or did not close";
    turnUp(secondRect);
    EXPECT_TRUE(resetAnswering("Escape")) << "the box did not show or did not close";
    const double inputSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    running.join();
    ASSERT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.err.find("Sanitizer"), std::string::npos) << host.err;
    EXPECT_EQ(host.err.find("runtime error"), std::string::npos) << host.err;
    ASSERT_LT(inputSeconds, kResetLength - 1.0) << "the input took longer than the render";

    std::ifstream chunkFile(temp.file("run/after.bin"), std::ios::binary);
    const std::vector<uint8_t> chunk((std::istreambuf_iterator<char>(chunkFile)), {});
    ASSERT_FALSE(chunk.empty());
    reference.engine().GMReset();
    const float firstDefault = reference.engine().getParam(first),
                secondDefault = reference.engine().getParam(second);
    reference.host().setChunk(chunk);
    reference.settle();
    EXPECT_EQ(reference.engine().getParam(first), firstDefault) << "answered OK: channel 1 reset";
    EXPECT_GT(reference.engine().getParam(second), secondDefault) << "answered Escape: channel 2 kept";
}

// A damaged user bank at the first start: its error box shows over the editor's window as it
// opens, and while the box waits for its answer the editor's window shows the page (the box is
// the kit's own, found on no PATH, and runs its loop on the editor's own connection).
TEST_F(HostEditorSmoke, TheEditorShowsItsPageWhileAStartUpErrorBoxWaits) {
    emptyHostPath();
    // The page as the editor draws it offscreen, at points away from the box (centred over the
    // window, a third of the way down); made before the bank is damaged, which its start would
    // repair.
    const std::vector<CPoint> probes = {{157 + 570, 200}, {157 + 570, 430}, {20, 580}, {700, 580}};
    std::vector<uint32_t> page;
    {
        tLogLines log; // the reference instance's lines stay out of the test's output
        tShippedSkinEditor reference;
        ASSERT_TRUE(reference.ready()) << reference.error();
        for (const CPoint& p : probes)
            page.push_back(rgb(tFramePixel(reference.frame(), p)));
    }
    tBankImage damaged = userBankFileImage({});
    damaged[22] = 'X';
    ASSERT_EQ(writeBankFile(kavoStr(temp.file("user/Kestrova/Ondrix/125 Hurt.usr").c_str()), damaged), 0);

    tProcessRun host;
    std::jthread running = startHost(host, {"--length", "6"});
    const std::string window = hostWindow();
    ASSERT_FALSE(window.empty());
    const tProcessRun found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kestrova Ondrix$"});
    const std::string box = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(box.empty()) << "no error box: " << found.err;
    std::string editor;
    EXPECT_TRUE(eventually([&] {
        return !(editor = editorWindow(window, Ondrix_Editor::kWidth, Ondrix_Editor::kHeight)).empty();
    }));

    // The editor's pixels as the server holds them, while the box waits.
    const auto shownPixels = [&] {
        std::vector<uint32_t> pixels;
        Display* display = XOpenDisplay(nullptr);
        if (!display || editor.empty()) return pixels;
        for (const CPoint& p : probes) {
            XImage* image =
                XGetImage(display, Window(std::stoul(editor)), int(p.x), int(p.y), 1, 1, AllPlanes, ZPixmap);
            pixels.push_back(image ? uint32_t(XGetPixel(image, 0, 0) & 0xffffff) : 0u);
            if (image) XDestroyImage(image);
        }
        XCloseDisplay(display);
        return pixels;
    };
    std::vector<uint32_t> shown;
    EXPECT_TRUE(eventually([&] { return (shown = shownPixels()) == page; }))
        << "the editor's window shows " << testing::PrintToString(shown) << " where its page has "
        << testing::PrintToString(page);
    EXPECT_FALSE(xdotool({"search", "--onlyvisible", "--name", "^Kestrova Ondrix$"}).out.empty())
        << "the box went before the page showed";
    xdotool({"windowfocus", "--sync", box});
    xdotool({"key", "Return"});
    running.join();
    EXPECT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.err.find("Sanitizer"), std::string::npos) << host.err;
}

// The Manual button with no xdg-open on the host's PATH: a box names the manual and gives its full
// path, and its first button (focused, so Return presses it) puts the path on CLIPBOARD, which
// another program reads while the host runs.
TEST_F(HostEditorSmoke, TheManualThatCannotBeOpenedIsToldWithAPathToCopy) {
    emptyHostPath();

    tLogLines log; // the reference instance's lines stay out of the test's output
    tShippedSkinEditor reference;
    ASSERT_TRUE(reference.ready()) << reference.error();
    const std::string manual = std::string(reference.engine().getPathApp().c()) + "Ondrix.pdf";
    const CControl* setupButton = reference.shownControl(tagPageButtons + 4);
    ASSERT_NE(setupButton, nullptr);
    const CRect setupRect = frameRectOf(*setupButton);
    reference.click(tagPageButtons + 4, 1.0f);
    reference.settle();
    const CControl* manualButton = reference.shownControl(tagManual);
    ASSERT_NE(manualButton, nullptr) << "the setup page shows the Manual button";
    const CRect manualRect = frameRectOf(*manualButton);

    tProcessRun host;
    // Long enough for the input, the box and the clipboard's reader on a busy machine.
    std::jthread running = startHost(host, {"--length", "10"});
    const std::string window = openedEditor();
    ASSERT_FALSE(window.empty()) << "the editor's window did not open";
    move(window, (setupRect.left + setupRect.right) / 2, (setupRect.top + setupRect.bottom) / 2);
    xdotoolChecked({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    move(window, (manualRect.left + manualRect.right) / 2, (manualRect.top + manualRect.bottom) / 2);
    xdotoolChecked({"click", "1"});

    const tProcessRun found =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Could not open Ondrix.pdf$"});
    const std::string box = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(box.empty()) << "no box named the manual: " << found.err;
    xdotoolChecked({"windowfocus", "--sync", box});
    xdotoolChecked({"key", "Return"});
    EXPECT_TRUE(eventually([&] {
        return xdotool({"search", "--onlyvisible", "--name", "^Could not open Ondrix.pdf$"}).out.empty();
    })) << "the box did not close";
    const tProcessRun pasted =
        runProcess({kTimeout, kToolLimitSeconds, "xclip", "-o", "-selection", "clipboard"}, temp.file("xdo"));
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    EXPECT_EQ(pasted.out, manual);

    running.join();
    EXPECT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.err.find("Sanitizer"), std::string::npos) << host.err;
    EXPECT_NE(host.err.find("no program to open " + manual), std::string::npos) << host.err;
}

// 150 % of the editor's 745 x 595 pixels; the display of 1920 x 1080 allows up to 150 %.
constexpr int kWidth150 = 1117;
constexpr int kHeight150 = 892;

TEST_F(HostEditorSmoke, TheScaleChosenInTheMenuSizesTheHostsWindow) {
    tProcessRun host;
    // Long enough for the input and the checks on a busy machine.
    std::jthread running = startHost(host, {"--length", "10"});
    const std::string window = openedEditor();
    ASSERT_FALSE(window.empty()) << "the editor's window did not open";

    // The setup page's button, then its scale field, which opens the scale menu; its third item
    // is 150 %.
    const tSkinImage& button = skinImage("keyboard-button");
    move(window, 447 + 4 * 30 + button.frameWidth() / 2, 446 + 45 + button.frameHeight() / 2);
    xdotoolChecked({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    move(window, 157 + 203 + 97 / 2, 85 + 11 / 2);
    xdotoolChecked({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotoolChecked({"key", "Down", "Down", "Down", "Return"});

    // The host's window and the editor's inside it, both grown.
    const std::string scaled = std::to_string(kWidth150) + "x" + std::to_string(kHeight150);
    std::string seen;
    EXPECT_TRUE(eventually([&] {
        seen = shownGeometries();
        return geometry(window) == scaled && editorWindowShown(window, kWidth150, kHeight150);
    })) << "the host's window is "
        << geometry(window) << "; the windows shown:" << seen;
    running.join();
    EXPECT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.err.find("Sanitizer"), std::string::npos) << host.err;
}

TEST_F(HostEditorSmoke, AStoredScaleOpensTheHostsWindowAtItsSize) {
    record.uiScale = 150;
    ASSERT_EQ(writeConfig(), 0);
    tProcessRun host;
    std::jthread running = startHost(host, {"--length", "2"});
    // The host makes its window at the size the plug-in answers before the editor opens.
    const std::string window = hostWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(geometry(window), std::to_string(kWidth150) + "x" + std::to_string(kHeight150));
    EXPECT_TRUE(eventually([&] { return editorWindowShown(window, kWidth150, kHeight150); }))
        << "no editor window of " << kWidth150 << "x" << kHeight150;
    running.join();
    EXPECT_EQ(host.status, 0) << host.err;
}

} // namespace
