// The demo editor: one control of every factory and an envelope display over the test skin,
// drawn offscreen at 100 % and 200 % (written as PNG when $KAVO_TEST_PNG_DIR is set).
#include "editor-framework/kavoVGSkin.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "tests/support/demoEditor.h"
#include "tests/support/guiHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testSkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace VSTGUI;

CPoint middleOf(const CView* view) {
    const CRect& r = view->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class DemoEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The image list is read once per process; the demo's is read afresh.
        kavo::vgFnameImages().removeAll();
        ASSERT_TRUE(tDemoEditor::writeSkin(skins));
    }

    tTempFolder temp;
    tTestSkinWriter skins{temp.file("skins")};
    tLogLines log;
    tNullPlatformScope platform;
};

TEST_F(DemoEditor, EveryFactoryDrawsFromTheTestSkinAtOneAndTwoTimes) {
    const bool dumping = std::getenv("KAVO_TEST_PNG_DIR") && *std::getenv("KAVO_TEST_PNG_DIR");
    for (int percent : {100, 200}) {
        SCOPED_TRACE(percent);
        const int factor = percent / 100;
        log.clear();
        tDemoEditor editor(nullptr, skins.root(), percent);
        ASSERT_TRUE(editor.render());
        EXPECT_EQ(log.count("not found"), 0);

        std::set<std::string> factories;
        for (const auto& [what, view] : editor.built)
            factories.insert(what);
        EXPECT_EQ(factories.size(), 20u) << "19 factories and the envelope display";

        const IPlatformBitmap* buffer = editor.getFrame()->platformBackBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->getSize(), CPoint(demoLayout::kWidth * factor, demoLayout::kHeight * factor));
        // The knob at 0.5 shows the middle of its frames, from the file of the scale.
        EXPECT_EQ(editor.pixel(middleOf(editor.knob)),
                  tTestSkinWriter::frameColor("Default", "knob", demoLayout::kKnobFrames / 2, factor));
        // The panel shows where no control stands.
        EXPECT_EQ(editor.pixel(CPoint(415, 295)), tTestSkinWriter::frameColor("Default", "panel", 0, factor));

        const std::string written = editor.writePNG("demo-editor-" + std::to_string(percent));
        EXPECT_EQ(!written.empty(), dumping) << written;
    }
}

} // namespace
