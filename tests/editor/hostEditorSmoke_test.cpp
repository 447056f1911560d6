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
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
        tConfig record;
        record.computerKeyboard = 1;
        const std::string user = temp.file("user/Kestrova/Ondrix/");
        fs::create_directories(user);
        ASSERT_EQ(writeConfigFile(kavoStr((user + configFileName).c_str()), record), 0);
        fs::create_directories(temp.file("run"));
        fs::create_directories(temp.file("xdo"));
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

    tTempFolder temp;
    bool capsLockOn = false;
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
    // Joined on every way out: the host ends by itself after its length, or by the time limit.
    std::jthread running([&] {
        host = runProcess({kTimeout, "-k", "5", kHostLimitSeconds, ONDRIX_HOST_PATH, "--editor", "--length",
                           kLengthSeconds, "--screenshot", "shot.png", "--save-chunk", "after.bin", "--out",
                           "take", "--quiet", ondrixPluginPath()},
                          temp.file("run"));
    });

    // The host's window, then the editor's own window inside it: input sent before that exists
    // would reach nobody. The editor's window is the other visible one of the editor's size.
    const tProcessRun found = xdotool({"search", "--sync", "--name", "^Ondrix$"});
    ASSERT_EQ(found.status, 0) << "no window named Ondrix: " << found.err;
    const std::string window = found.out.substr(0, found.out.find('\n'));
    const auto editorWindowShown = [&] {
        std::istringstream ids(xdotool({"search", "--maxdepth", "3", "--onlyvisible", "--name", ""}).out);
        for (std::string id; std::getline(ids, id);) {
            if (id.empty() || id == window) continue;
            const std::string geometry = xdotool({"getwindowgeometry", id}).out;
            if (geometry.find(std::to_string(Ondrix_Editor::kWidth) + "x" +
                              std::to_string(Ondrix_Editor::kHeight)) != std::string::npos)
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    bool shown = false;
    while (!(shown = editorWindowShown()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(shown) << "the editor's window did not open";
    // Its first idle call builds the pages.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();

    // The mixer page shows first: the wheel over channel 1's chorus send knob turns it up.
    const auto move = [&](double x, double y) {
        xdotoolChecked({"mousemove", "--window", window, std::to_string(int(x)), std::to_string(int(y))});
    };
    const tSkinImage& knob = skinImage("knob2-small-left");
    move(157 + 276 + knob.frameWidth() / 2, 27 + knob.frameHeight() / 2);
    xdotoolChecked({"click", "--repeat", "3", "4"});
    // The browser page's button on the keyboard strip.
    const tSkinImage& button = skinImage("keyboard-button");
    move(447 + 30 + button.frameWidth() / 2, 446 + 45 + button.frameHeight() / 2);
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

} // namespace
