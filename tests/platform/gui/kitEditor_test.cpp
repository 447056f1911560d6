// The kit's editor driven through the plug-in record's editor opcodes, as a host drives it.
#include "framework/shell/kavoVSTInstrument.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

// Answers only the version request, with kVstVersion; every other host request gets 0.
intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

class tEditorShell : public kavoVSTInstrument {
public:
    tEditorShell()
        : kavoVSTInstrument(quietHost, 1, 2, 0, 2, "Kestrova", "KitTest", 1, vstFourCC('K', 'i', 't', 'T')) {}
    // Sends each opcode through the record's own dispatcher, as a host calls it.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return getAeffect()->dispatcher(getAeffect(), opcode, index, value, ptr, opt);
    }
    // Sends the vendor-specific call with these two four-character codes and the wheel distance in
    // the float argument. It returns 1 when a frame took the wheel and 0 when no editor is open.
    intptr_t wheel(float distance) {
        return dispatch(effVendorSpecific, vstFourCC('s', 't', 'C', 'A'), vstFourCC('W', 'h', 'e', 'e'),
                        nullptr, distance);
    }
};

struct EditorFixture {
    tTempFolder folder;
    tEditorShell shell;
    // The editor is 200 × 100, the size effEditGetRect reports below.
    tRecordingGUIEditor* editor = new tRecordingGUIEditor(&shell, 200, 100);
    tProbeView* wheelView = nullptr;

    EditorFixture() {
        shell.setEditor(editor);
        // buildViews runs on each open and adds a full-size probe, so wheelView points at the
        // probe of the latest open.
        editor->buildViews = [this](CFrame& frame) {
            wheelView = new tProbeView(CRect(0, 0, 200, 100));
            frame.addView(wheelView);
            // The frame keeps the view after the creator's reference is dropped. The tests read
            // wheelView only while the editor is open.
            wheelView->forget();
        };
        // Value 1 switches the shell on before any editor call.
        shell.dispatch(effMainsChanged, 0, 1);
    }
};

// Opening with a null parent returns 0 and builds no frame, so buildViews never runs and opens
// stays 0; idle, wheel and close then change nothing.
TEST(KitEditor, NullParentOpensNothingAndLaterCallsDoNothing) {
    tNullPlatformScope platform;
    EditorFixture f;
    EXPECT_EQ(f.shell.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_FALSE(f.editor->isOpen());
    EXPECT_EQ(f.editor->getFrame(), nullptr);
    f.shell.dispatch(effEditIdle);
    EXPECT_EQ(f.shell.wheel(1.0f), 0);
    f.shell.dispatch(effEditClose);
    EXPECT_FALSE(f.editor->isOpen());
    EXPECT_EQ(f.editor->opens, 0);
}

TEST(KitEditor, WithoutAPlatformFrameOpenFailsAndLeavesNoParent) {
    // No factory at all (the default one would reach for a display).
    const PlatformFrameFactory previous = setPlatformFrameFactory(nullptr);
    EditorFixture f;
    int parent = 0;
    EXPECT_EQ(f.shell.dispatch(effEditOpen, 0, 0, &parent), 0);
    EXPECT_FALSE(f.editor->isOpen());
    EXPECT_EQ(f.editor->getSystemWindow(), nullptr);
    EXPECT_EQ(f.editor->getFrame(), nullptr);
    // Restores the factory that was set before, so later tests get it back.
    setPlatformFrameFactory(previous);
}

// Drives a whole open–close cycle on the in-memory frame, then opens a second time.
TEST(KitEditor, RectOpenIdleWheelCloseOnTheNullFrame) {
    tNullPlatformScope platform;
    EditorFixture f;
    ERect* rect = nullptr;
    // effEditGetRect returns 1 and writes a pointer to the editor's rectangle through the pointer
    // passed in.
    ASSERT_EQ(f.shell.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 200);
    EXPECT_EQ(rect->bottom - rect->top, 100);

    int parent = 0;
    ASSERT_EQ(f.shell.dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(f.editor->isOpen());
    ASSERT_NE(f.editor->getFrame(), nullptr);
    EXPECT_EQ(f.shell.dispatch(effKeysRequired), 0); // the answer is inverted: keys wanted

    // On the null platform the frame's platform view is an OsMemoryView, which records invalidated
    // rectangles.
    auto* view = static_cast<OsMemoryView*>(f.editor->getFrame()->getPlatformView());
    ASSERT_NE(view, nullptr);
    f.shell.dispatch(effEditIdle);
    // After idle, the last invalidated rectangle is the whole 200 × 100 editor.
    ASSERT_FALSE(view->invalidated().empty());
    EXPECT_EQ(view->invalidated().back(), (OsRect{0, 0, 200, 100}));

    // The wheel lands where the mouse last was.
    f.editor->getFrame()->platformOnMouseMoved(CPoint(30, 40), CButtonState());
    EXPECT_EQ(f.shell.wheel(2.0f), 1);
    EXPECT_EQ(f.wheelView->log.wheels, 1);
    EXPECT_EQ(f.wheelView->log.lastPoint, CPoint(30, 40));

    f.shell.dispatch(effEditClose);
    EXPECT_FALSE(f.editor->isOpen());
    EXPECT_EQ(f.editor->getFrame(), nullptr);
    // With the frame gone, the wheel returns 0.
    EXPECT_EQ(f.shell.wheel(1.0f), 0);

    // The host may open the window again.
    ASSERT_EQ(f.shell.dispatch(effEditOpen, 0, 0, &parent), 1);
    // The count includes the first open, so buildViews ran twice.
    EXPECT_EQ(f.editor->opens, 2);
    f.shell.dispatch(effEditClose);
}

} // namespace
