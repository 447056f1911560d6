// The skinned editor on a real X server: the test synthesizer's skinned variant opened in a
// top-level window that the test makes as a host would. Skipped without a display.
#include "editor-framework/kavoVGSkin.h"
#include "platform/gui/CBitmap.h"
#include "platform/vst24/AEffect.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/editorHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testSkin.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xlib.h>

namespace {

bool displayAvailable() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

// Every wait is bounded: the condition, checked after each idle, or two seconds.
bool waitUntil(const std::function<void()>& idle, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        idle();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class SkinnedEditorX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!displayAvailable()) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
        // A server started without -noreset refuses connections for a moment after its last
        // client left (the test before).
        waitUntil([] {}, [&] { return (display = XOpenDisplay(std::getenv("DISPLAY"))) != nullptr; });
        ASSERT_NE(display, nullptr);
        top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, top);
        XSync(display, False);
        ASSERT_TRUE(host.loadEffect(&SkinnedTestSynth::build));
        host.start();
        editor = SkinnedTestSynth::editorOf(host.plugin());
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override {
        host.unload();
        if (display) XCloseDisplay(display);
    }

    // The editor's window: the one child of the host's window, or 0.
    Window child() {
        XSync(display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) && count == 1) found = children[0];
        if (children) XFree(children);
        return found;
    }

    bool childSizeIs(int width, int height) {
        const Window window = child();
        XWindowAttributes attributes;
        return window && XGetWindowAttributes(display, window, &attributes) && attributes.width == width &&
               attributes.height == height;
    }

    tLogLines log; // the refused open's line
    Display* display = nullptr;
    Window top = 0;
    tEditorHost host;
    tSkinnedTestEditor* editor = nullptr;
};

TEST_F(SkinnedEditorX11, OpensInTheHostsWindowAndScalesItsChildWindow) {
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(top))), 1);
    EXPECT_TRUE(
        waitUntil([&] { editor->idle(); },
                  [&] { return childSizeIs(skinnedTestLayout::kWidth, skinnedTestLayout::kHeight); }));
    EXPECT_EQ(host.dispatch(effKeysRequired), 0);

    // The server's screen is 1,920 x 1,080 pixels in one mode.
    EXPECT_EQ(editor->getSystemScale(), 100);
    EXPECT_EQ(editor->getMaxScale(), 150);
    // The caller of setScale passes the new size on, as the scale menu does.
    editor->setScale(150, 0, 0, nullptr);
    EXPECT_TRUE(editor->updateWindowSize());
    EXPECT_EQ(host.calls(audioMasterSizeWindow), 1);
    EXPECT_TRUE(waitUntil([&] { editor->idle(); }, [&] { return childSizeIs(1117, 892); }));

    host.dispatch(effEditClose);
    EXPECT_EQ(child(), 0u);
    EXPECT_EQ(host.dispatch(effKeysRequired), 1);
}

TEST_F(SkinnedEditorX11, AParentThatIsNoWindowIsRefusedAndTheHostMayTryAgain) {
    int notAWindow = 0;
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, &notAWindow), 0);
    EXPECT_EQ(log.count("VST:ed:failed to open editor."), 1);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(host.dispatch(effKeysRequired), 1);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(top))), 1);
    EXPECT_TRUE(waitUntil([&] { editor->idle(); }, [&] { return child() != 0; }));
}

// A skin that cannot be shown as it is says so in a box naming the file, at the open that reads
// it, instead of a window of dark text on dark panels or a black one.
TEST_F(SkinnedEditorX11, AColourFileOrImageListThatCannotBeReadIsShownInABox) {
    tTempFolder temp;
    tTestSkinWriter skins(temp.file("skins"));
    const std::vector<tTestImage> images = {{"a-first", 8, 6}, {"b", 6, 4}};
    ASSERT_TRUE(skins.writeSkin("Default", images));
    ASSERT_TRUE(skins.writeColors("Default", {{"font-default", "102030FF"}}));
    ASSERT_TRUE(skins.writeSkin("Uncoloured", images));
    ASSERT_TRUE(skins.writeFile("Uncoloured/colors.txt", std::string(2 << 20, '\n')));
    // As the instrument's editor does at its open: the list once, then the skin.
    kavo::vgFnameImages().removeAll();
    editor->setSkinsRoot(skins.root());
    editor->onOpen = [](tSkinnedTestEditor& ed) {
        ed.loadImageList();
        ed.loadSkin("Uncoloured", 100);
    };
    tAlertRecorder alerts;
    const auto open = [&] {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(top))), 1);
        EXPECT_TRUE(waitUntil([&] { editor->idle(); }, [&] { return child() != 0; }));
    };

    // A list past its bound leaves no skin to show; the box names the list.
    ASSERT_TRUE(skins.writeList(images));
    std::filesystem::resize_file(skins.root() + "images.lst", kavo::kMaxImageListBytes + 1);
    open();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].style, OsAlertStyle::critical);
    EXPECT_EQ(alerts.alerts()[0].informative, skins.root() +
                                                  "images.lst\n\nThe image list is larger than 1048576 bytes "
                                                  "and was refused. No skin can be shown.");
    host.dispatch(effEditClose);

    // A colour file past its bound: the box names it and the default skin shows instead.
    ASSERT_TRUE(skins.writeList(images));
    open();
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[1].style, OsAlertStyle::critical);
    EXPECT_EQ(alerts.alerts()[1].informative.rfind(skins.root() + "Uncoloured/colors.txt\n\n", 0), 0u);
    const kavo::tVGSkin* record = editor->getCurrentSkin();
    EXPECT_STREQ(record->name.c(), "Default");
    ASSERT_EQ(record->colorCount, 10);
    EXPECT_EQ(record->colors[0], (VSTGUI::CColor{0x10, 0x20, 0x30, 0xFF}));
    ASSERT_NE(record->images, nullptr);
    ASSERT_NE(record->images[1], nullptr);
    EXPECT_EQ(record->images[1]->getPlatformBitmap()->getPixel(0, 0),
              tTestSkinWriter::frameColor("Default", "b"));
    host.dispatch(effEditClose);
}

} // namespace
