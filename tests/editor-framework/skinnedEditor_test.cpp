// The skinned editor on the test synthesizer's skinned variant, built in the test through the
// in-process host, with frames on the null platform: the listener's rule, the scale, the keys,
// open and close, idle with the shell's audio clock, and the mouse and screen geometry.
#include "editor-framework/controls/vgcTextEdit.h"
#include "framework/shell/kavoVST.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/IDataPackage.h"
#include "platform/os/osScreens.h"
#include "tests/support/editorHarness.h"
#include "tests/support/guiHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace VSTGUI;
using namespace skinnedTestLayout;

// One call the shell made through the set-parameter callback that registerHostCallback hands over,
// with the three arguments exactly as they arrived.
struct Forwarded {
    void* context;
    int index;
    float value;
};
// Kept at file scope because the callback is a plain function pointer and cannot capture a test's
// state; SetUp and each listener case clear it, so only the calls of the step under check are
// counted.
std::vector<Forwarded> forwarded;

// Appends every call, so a check that expects one forward fails on a second call as well as on
// none.
void recordSetParam(void* context, int index, float value) {
    forwarded.push_back({context, index, value});
}

// The pixel size equals the frame size, so only the list of modes differs between screens; with
// modes of 1,920 x 1,080 and 3,840 x 2,160 the editor's system scale comes out as 200.
OsScreen screenWithModes(int width, int height, std::vector<OsDisplayMode> modes) {
    OsScreen screen;
    screen.frame = {0, 0, double(width), double(height)};
    screen.displayNumber = 1;
    screen.pixelWidth = width;
    screen.pixelHeight = height;
    screen.modes = std::move(modes);
    return screen;
}

// The variant loaded and started (resumed, so that the shell answers the key question).
class SkinnedEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The vector outlives each test, so calls left by an earlier test are dropped before this
        // one loads.
        forwarded.clear();
        ASSERT_TRUE(host.loadEffect(&SkinnedTestSynth::build));
        host.start();
        editor = SkinnedTestSynth::editorOf(host.plugin());
        ASSERT_NE(editor, nullptr);
    }
    // Undoes any osSetScreens a test made, so a changed monitor cannot reach the next test's
    // scale.
    void TearDown() override { osResetScreens(); }

    // The address of an int member serves as the parent on the null platform; a null parent is
    // refused, as AFailedOpenLeavesTheWindowClosed checks.
    bool open() { return editor->open(&parent); }
    // The shell's answer to the host: 0 while it wants keys (the window is open), 1 otherwise.
    intptr_t keysRequired() { return host.dispatch(effKeysRequired); }
    // Two vendor-specific calls under the index 'host': 'pSPr' passes recordSetParam, and 'pHst'
    // passes the address of context, which the listener test expects back as the first argument of
    // every forwarded call.
    void registerHostCallback() {
        const int32_t hostIndex = vstFourCC('h', 'o', 's', 't');
        host.dispatch(effVendorSpecific, hostIndex, vstFourCC('p', 'S', 'P', 'r'),
                      reinterpret_cast<void*>(&recordSetParam));
        host.dispatch(effVendorSpecific, hostIndex, vstFourCC('p', 'H', 's', 't'), &context);
    }
    // The frame's drawn colour at a point in unscaled frame coordinates.
    CColor pixel(CPoint where) const {
        CFrame* frame = editor->getFrame();
        // The back buffer is in device pixels, so the point is scaled by the zoom first: at zoom
        // 1.5 the point (100, 50) reads the pixel at (150, 75), and int32_t drops any fraction.
        const double zoom = frame->getZoom();
        return frame->platformBackBuffer()->getPixel(int32_t(where.x * zoom), int32_t(where.y * zoom));
    }
    static CPoint middle(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // Members are built in declaration order and destroyed in reverse, so the host, and the editor
    // it owns, goes before the null platform scope and the log capture.
    tLogLines log;
    tNullPlatformScope platform;
    tEditorHost host;
    tSkinnedTestEditor* editor = nullptr; // owned by the plug-in
    int parent = 0;
    // Only its address matters: it is the context the plug-in is given and passes back on each
    // forward.
    int context = 0;
};

TEST_F(SkinnedEditor, ListenerTakesOffTheEventCodeSetsItBackAndTellsTheHost) {
    registerHostCallback();
    ASSERT_TRUE(open());
    // Each row is one report from the level control: the value it holds when it reports, what the
    // handler may put in its place, and what the control and the host hold afterwards.
    struct Case {
        const char* name;
        float reported;   // the control's value when it reports
        bool handlerSets; // the handler replaces tag and value
        int handlerTag;
        float handlerValue;
        float onControl; // afterwards
        int toHostTag;
        float toHost;
        bool setsValue;
    } const cases[] = {
        {"changed text", 11.0f, false, 0, 0, 0.0f, kLevelTag, 0.0f, true},
        {"drop on 0.25", 9.25f, false, 0, 0, 0.25f, kLevelTag, 0.25f, true},
        {"right click", -1.3f, false, 0, 0, -1.3f, kLevelTag, -1.3f, false},
        {"plain value", 0.3f, false, 0, 0, 0.3f, kLevelTag, 0.3f, false},
        {"double click", 5.5f, false, 0, 0, 0.5f, kLevelTag, 0.5f, true},
        {"handler leaves a drop on 3 for another tag", 0.3f, true, 5, 12.0f, 3.0f, 5, 3.0f, true},
    };
    // The rows pin the arithmetic: 9.25 leaves 0.25 on the control and 0.25 for the host, 5.5
    // leaves 0.5, 11 leaves 0; -1.3 and 0.3 pass unchanged and are never set back; a handler's tag
    // 5 and value 12 reach the host as tag 5 and 3.0, and the control shows 3.0 too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->level->setValue(c.reported);
        // Reset after the test's own setValue, so only the listener's calls are counted.
        editor->level->setValueCalls = 0;
        editor->changes.clear();
        forwarded.clear();
        // The handler captures the row by reference; valueChanged runs synchronously within the
        // same iteration, while the row is still in scope.
        editor->onValueChanged = [&](CControl*, int* tag, float* value) {
            if (!c.handlerSets) return;
            *tag = c.handlerTag;
            *value = c.handlerValue;
        };
        editor->valueChanged(editor->level);

        ASSERT_EQ(editor->changes.size(), 1u);
        EXPECT_EQ(editor->changes[0].tag, kLevelTag);
        // The editor's change record keeps the value as reported, before anything is taken off it.
        EXPECT_FLOAT_EQ(editor->changes[0].value, c.reported);
        EXPECT_FLOAT_EQ(editor->level->getValue(), c.onControl);
        EXPECT_EQ(editor->level->setValueCalls, c.setsValue ? 1 : 0);
        ASSERT_EQ(forwarded.size(), 1u);
        EXPECT_EQ(forwarded[0].context, &context);
        EXPECT_EQ(forwarded[0].index, c.toHostTag);
        EXPECT_FLOAT_EQ(forwarded[0].value, c.toHost);
    }
}

TEST_F(SkinnedEditor, AnAreaKeepsItsValueThroughADropAndAWheelTurn) {
    registerHostCallback();
    ASSERT_TRUE(open());
    editor->hotArea->setValue(3.0f); // an area's colour number
    CPoint where = middle(kHotArea);
    // platformOnDrop takes frame coordinates, so the area's local middle is converted first.
    editor->hotArea->localToFrame(where);

    CMemoryDataPackage package;
    package.addText("pattern");
    ASSERT_TRUE(editor->getFrame()->platformOnDrop(&package, where));
    ASSERT_EQ(editor->changes.size(), 1u);
    // The drop reaches the editor's record as 12, yet the area keeps 3 and the host is told 3: the
    // area's own value survives the event.
    EXPECT_FLOAT_EQ(editor->changes[0].value, 12.0f);
    EXPECT_FLOAT_EQ(editor->hotArea->getValue(), 3.0f);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].index, kHotTag);
    EXPECT_FLOAT_EQ(forwarded[0].value, 3.0f);

    // A wheel turn reaches the record as 7.55 and likewise leaves the area at 3.
    ASSERT_TRUE(editor->getFrame()->platformOnWheel(where, 1.0f, CButtonState()));
    ASSERT_EQ(editor->changes.size(), 2u);
    EXPECT_FLOAT_EQ(editor->changes[1].value, 7.55f);
    EXPECT_FLOAT_EQ(editor->hotArea->getValue(), 3.0f);
}

TEST_F(SkinnedEditor, ScaleFollowsTheMonitorWithinWhatFitsIt) {
    // Without a window there is no monitor to ask.
    EXPECT_EQ(editor->getSystemScale(), 100);
    // With no monitor the cap is the largest offered scale.
    EXPECT_EQ(editor->getMaxScale(), 300);

    // On the default screen of 1,920 x 1,080 pixels, one mode: of the offered scales 150 % is the
    // largest that leaves room for a host's frame (175 % would be 1,041 pixels high).
    ASSERT_TRUE(open());
    EXPECT_EQ(editor->getSystemScale(), 100);
    EXPECT_EQ(editor->getMaxScale(), 150);
    // getRect hands back a pointer to the editor's own rectangle; the loop reads it after each
    // setScale without asking again, so setScale must update it in place.
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));

    struct Case {
        int percent;
        double scale;
        int width, height;
    } const cases[] = {
        {150, 1.5, 1117, 892}, {250, 1.5, 1117, 892}, {1, 1.0, 745, 595},
        {0, 1.0, 745, 595},    {80, 0.8, 596, 476},
    };
    // From the base of 745 x 595: at 1.5 the sizes 1,117.5 x 892.5 truncate to 1,117 x 892; 250 is
    // clamped to the cap of 150; 1 and 0 both take the system scale of 100; 80 gives 596 x 476.
    // The cap stays 150 throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        editor->setScale(c.percent, 0, 0, nullptr);
        EXPECT_DOUBLE_EQ(editor->getScale(), c.scale);
        EXPECT_DOUBLE_EQ(editor->getFrame()->getZoom(), c.scale);
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, c.height);
        EXPECT_EQ(editor->getMaxScale(), 150);
    }

    // A display whose largest mode is twice its current one: the system asks 200, which does not fit.
    osSetScreens({screenWithModes(1920, 1080, {{1920, 1080, true, true}, {3840, 2160, true, true}})});
    EXPECT_EQ(editor->getSystemScale(), 200);
    // With the system at 200, percents 1 and 0 ask for it and are held to the cap, 1.5.
    for (int percent : {1, 0}) {
        editor->setScale(percent, 0, 0, nullptr);
        EXPECT_DOUBLE_EQ(editor->getScale(), 1.5);
    }
    osResetScreens();
    // After the reset the system is at 100 again, so 0 gives 1.0.
    editor->setScale(0, 0, 0, nullptr);
    EXPECT_DOUBLE_EQ(editor->getScale(), 1.0);

    editor->setScale(150, 0, 0, nullptr);
    host.clearRecord();
    // The first call finds the window's size out of date and asks the host once through
    // audioMasterSizeWindow; the second finds nothing to change and returns false.
    EXPECT_TRUE(editor->updateWindowSize());
    EXPECT_FALSE(editor->updateWindowSize());
    EXPECT_EQ(host.calls(audioMasterSizeWindow), 1);
}

TEST_F(SkinnedEditor, KeysGoToTheHooksWithTheirModifiersUnlessATextFieldEdits) {
    ASSERT_TRUE(open());
    editor->keyAnswer = true;
    // Each modifier bit maps to one flag the hooks receive; the last row checks that two bits set
    // two flags at once.
    struct Case {
        uint8_t modifier;
        bool shift, alternate, command, control;
    } const cases[] = {
        {0, false, false, false, false},
        {MODIFIER_SHIFT, true, false, false, false},
        {MODIFIER_ALTERNATE, false, true, false, false},
        {MODIFIER_COMMAND, false, false, true, false},
        {MODIFIER_CONTROL, false, false, false, true},
        {MODIFIER_SHIFT | MODIFIER_CONTROL, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifier));
        editor->keys.clear();
        // The modifier goes in the dispatch's last argument; with keyAnswer true the hook takes
        // the key and the shell answers 1, for the key's release as well.
        EXPECT_EQ(host.dispatch(effEditKeyDown, 'a', 0, nullptr, c.modifier), 1);
        EXPECT_EQ(host.dispatch(effEditKeyUp, 'a', 0, nullptr, c.modifier), 1);
        ASSERT_EQ(editor->keys.size(), 2u);
        for (const auto& call : editor->keys) {
            EXPECT_EQ(call.key.character, 'a');
            EXPECT_EQ(call.shift, c.shift);
            EXPECT_EQ(call.alternate, c.alternate);
            EXPECT_EQ(call.command, c.command);
            EXPECT_EQ(call.control, c.control);
        }
        EXPECT_TRUE(editor->keys[0].down);
        EXPECT_FALSE(editor->keys[1].down);
    }

    // The frame asks the hook first: a key the editor does not use goes on to the focus view.
    editor->keys.clear();
    editor->keyAnswer = false;
    const VstKeyCode x{'x', 0, 0};
    // The hook was still asked, as the recorded key shows, but its refusal makes the frame's
    // answer -1.
    EXPECT_EQ(editor->onKeyDown(x, editor->getFrame()), -1);
    EXPECT_EQ(editor->keys.size(), 1u);

    // While the text field edits, every key is the field's.
    editor->keys.clear();
    editor->keyAnswer = true;
    editor->text->takeFocus();
    const int32_t editing = 1;
    // The frame attribute set here is the editing mark; with it set and the field holding the
    // focus, the shell answers 0 to the host, both hooks answer -1 without recording, and the
    // typed x lands in the field.
    editor->getFrame()->setAttribute(1, sizeof editing, &editing);
    EXPECT_EQ(host.dispatch(effEditKeyDown, 'x', 0, nullptr, 0), 0);
    EXPECT_EQ(host.dispatch(effEditKeyUp, 'x', 0, nullptr, 0), 0);
    EXPECT_EQ(editor->onKeyDown(x, editor->getFrame()), -1);
    EXPECT_EQ(editor->onKeyUp(x, editor->getFrame()), -1);
    VstKeyCode typed = x;
    editor->getFrame()->platformOnKeyDown(typed);
    EXPECT_TRUE(editor->keys.empty());
    EXPECT_EQ(editor->text->getFieldText(), "x");

    // The mark alone, without a field that has the focus, holds no key back.
    editor->getFrame()->setFocusView(nullptr);
    // The mark is still set, yet the key reaches the hook and the shell answers 1.
    EXPECT_EQ(host.dispatch(effEditKeyDown, 'y', 0, nullptr, 0), 1);
    EXPECT_EQ(editor->keys.size(), 1u);
}

TEST_F(SkinnedEditor, AnEditingTextFieldTakesTheTypedKeysUntilItsEditEnds) {
    const CRect fieldArea(270, 400, 500, 420);
    const int fieldTag = 7;
    vgcTextEdit* field = nullptr;
    editor->onOpen = [&](tSkinnedTestEditor& ed) {
        field = ed.addControl(new vgcTextEdit(fieldArea, &ed, fieldTag, nullptr, "old", 0, false));
    };
    ASSERT_TRUE(open());
    ASSERT_NE(field, nullptr);
    editor->keyAnswer = true;
    CFrame* frame = editor->getFrame();

    // A click and release in the field's middle opens it for editing.
    frame->platformOnMouseDown(middle(fieldArea), CButtonState(kLButton), 1000);
    frame->platformOnMouseUp(middle(fieldArea), CButtonState(kLButton));
    ASSERT_TRUE(field->isFieldOpen());
    VstKeyCode typed{'x', 0, 0};
    frame->platformOnKeyDown(typed);
    EXPECT_EQ(field->getFieldText(), "x") << "the typed key replaces the text the field opened with";
    EXPECT_TRUE(editor->keys.empty()) << "a key typed into the field reached the editor";

    VstKeyCode confirm{0, VKEY_RETURN, 0};
    frame->platformOnKeyDown(confirm);
    EXPECT_FALSE(field->isFieldOpen());
    EXPECT_STREQ(field->getText(), "x");
    EXPECT_TRUE(editor->keys.empty());
    ASSERT_FALSE(editor->changes.empty());
    EXPECT_EQ(editor->changes.back().tag, fieldTag);
    // Return ends the edit and reports the field's tag with the value 11, the same value the
    // listener table names changed text.
    EXPECT_FLOAT_EQ(editor->changes.back().value, 11.0f);

    VstKeyCode next{'y', 0, 0};
    // Once the edit is over the frame hands keys to the hook again, and the field keeps the
    // confirmed text.
    EXPECT_EQ(frame->platformOnKeyDown(next), 1);
    ASSERT_EQ(editor->keys.size(), 1u);
    EXPECT_TRUE(editor->keys[0].down);
    EXPECT_EQ(editor->keys[0].key.character, 'y');
    EXPECT_FALSE(field->isFieldOpen());
    EXPECT_STREQ(field->getText(), "x");
}

TEST_F(SkinnedEditor, OpensOnceClosesEverythingAndOpensAgain) {
    // Before open the shell answers 1, and a parameter change is not queued while there is no
    // frame.
    EXPECT_EQ(keysRequired(), 1);
    editor->addParamChange(kLevelTag, 1.0f);
    EXPECT_EQ(editor->getPendingParamChanges(), 0);

    ASSERT_TRUE(open());
    EXPECT_EQ(keysRequired(), 0);
    CFrame* first = editor->getFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getKeyboardHook(), editor);
    // A second open while a frame exists is refused and logged once, and the first frame stays.
    EXPECT_FALSE(open());
    EXPECT_EQ(log.count("VST:ed:duplicate frame."), 1);
    EXPECT_EQ(editor->getFrame(), first);
    EXPECT_EQ(keysRequired(), 0);
    editor->addParamChange(kLevelTag, 1.0f);
    EXPECT_EQ(editor->getPendingParamChanges(), 1);

    // A frame that something else still holds is given up all the same.
    first->remember();
    // close drops the frame, its wrapper and the queued changes even though remember added a
    // reference; no views left and isOpen false show the frame was torn down, not merely released.
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->windowWrapper(), nullptr);
    EXPECT_EQ(editor->getPendingParamChanges(), 0);
    EXPECT_EQ(first->getNbViews(), 0);
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(keysRequired(), 1);
    editor->addParamChange(kLevelTag, 1.0f);
    // After close, new changes are again not queued.
    EXPECT_EQ(editor->getPendingParamChanges(), 0);

    ASSERT_TRUE(open());
    EXPECT_NE(editor->level, nullptr);
    EXPECT_EQ(editor->findControl(kLevelTag) >= 0, true);
    // forget balances the remember above, releasing the test's own reference to the first frame.
    first->forget();
    editor->close();
    // closes counts both close calls, the one with the extra reference included.
    EXPECT_EQ(editor->closes, 2);
    EXPECT_EQ(log.count("VST:ed:failed to open editor."), 0);
}

TEST_F(SkinnedEditor, AFailedOpenLeavesTheWindowClosed) {
    // A parent the kit cannot open in: nothing is kept, and the host may try again.
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_EQ(log.count("VST:ed:failed to open editor."), 1);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->windowWrapper(), nullptr);
    // opens stays 0: the content's open hook is not reached when the kit refuses the parent.
    EXPECT_EQ(editor->opens, 0);
    EXPECT_EQ(keysRequired(), 1);

    // The content refusing: the frame stays until close, the window counts as closed.
    editor->openAnswer = false;
    EXPECT_FALSE(open());
    EXPECT_EQ(log.count("VST:ed:failed to open editor."), 2);
    // This time the content's hook ran once and refused, and the failure is logged a second time.
    EXPECT_EQ(editor->opens, 1);
    EXPECT_EQ(keysRequired(), 1);
    EXPECT_FALSE(editor->isOpen());
    // close is needed to drop the frame the refused open left behind.
    editor->close();

    editor->openAnswer = true;
    EXPECT_TRUE(open());
    EXPECT_EQ(keysRequired(), 0);
}

TEST_F(SkinnedEditor, IdleShowsQueuedValuesInTheSameCallAndPassesTheAudioTime) {
    ASSERT_TRUE(open());
    // One idle draws the first state before any pixel is read.
    editor->idle();
    EXPECT_EQ(pixel(middle(kLevelArea)), kLevelLow);
    EXPECT_EQ(pixel(middle(kRedPanel)), kRed);

    editor->addParamChange(kLevelTag, 1.0f);
    // The queued change is applied and drawn within this one idle call.
    editor->idle();
    EXPECT_EQ(editor->appliedTags, std::vector<int>{kLevelTag});
    EXPECT_EQ(pixel(middle(kLevelArea)), kLevelHigh);

    editor->idleAfter.clear();
    editor->idle(); // no audio since the last idle
    // 4,800 frames of audio between two idles are reported as 0.1 s, which matches 48,000 frames
    // per second; the idle with no audio since the last reports 0.
    host.processReplacing(4800);
    editor->idle();
    ASSERT_EQ(editor->idleAfter.size(), 2u);
    EXPECT_FLOAT_EQ(editor->idleAfter[0], 0.0f);
    EXPECT_FLOAT_EQ(editor->idleAfter[1], 0.1f);

    editor->close();
    // After close, idle no longer reaches the editor's hook.
    editor->idle();
    EXPECT_EQ(editor->idleAfter.size(), 2u);
}

TEST_F(SkinnedEditor, APlainPlugInGivesIdleAFixedStepAndNoHostCallback) {
    tEditorHost plainHost;
    ASSERT_TRUE(plainHost.loadEffect());
    // The editor registers itself with the plug-in on construction, as getEditor and the editor
    // flag show.
    auto* plain = new tSkinnedTestEditor(plainHost.plugin()); // owned by the plug-in
    EXPECT_EQ(plainHost.plugin()->getEditor(), plain);
    EXPECT_TRUE(plainHost.effect()->flags & effFlagsHasEditor);
    ASSERT_TRUE(plain->open(&parent));
    plain->idle();
    plain->idle();
    ASSERT_EQ(plain->idleAfter.size(), 2u);
    // Without the shell's audio clock every idle reports the same step of 0.033.
    EXPECT_FLOAT_EQ(plain->idleAfter[0], 0.033f);
    EXPECT_FLOAT_EQ(plain->idleAfter[1], 0.033f);
    plain->level->setValue(11.0f);
    // The listener still sets the level back, from 11 to 0, with no host callback registered.
    plain->valueChanged(plain->level);
    EXPECT_FLOAT_EQ(plain->level->getValue(), 0.0f);
}

TEST_F(SkinnedEditor, MouseAndScreenRectanglesTakeTheScaleIntoAccount) {
    ASSERT_TRUE(open());
    editor->setScale(150, 0, 0, nullptr);
    // The mouse position is given in device pixels; at scale 1.5, (150, 75) is read back as (100,
    // 50).
    editor->getFrame()->platformOnMouseMoved(CPoint(150, 75), CButtonState());
    CPoint mouse;
    editor->getMousePos(mouse);
    EXPECT_DOUBLE_EQ(mouse.x, 100.0);
    EXPECT_DOUBLE_EQ(mouse.y, 50.0);

    // The hot area's rectangle is in the green panel's coordinates; the caller adds the panel's.
    CRect global;
    editor->getGlobalScreenRect(global, editor->hotArea, int(kGreenPanel.left), int(kGreenPanel.top));
    EXPECT_DOUBLE_EQ(global.left, (kHotArea.left + 157) * 1.5);
    EXPECT_DOUBLE_EQ(global.top, kHotArea.top * 1.5);
    EXPECT_DOUBLE_EQ(global.right, (kHotArea.right + 157) * 1.5);
    EXPECT_DOUBLE_EQ(global.bottom, kHotArea.bottom * 1.5);
}

TEST_F(SkinnedEditor, EditsOfAControlStayInTheEditor) {
    ASSERT_TRUE(open());
    host.clearRecord();
    // beginEdit and endEdit move only the editor's own depth counter; the host sees neither
    // audioMasterBeginEdit nor audioMasterEndEdit.
    editor->level->beginEdit();
    EXPECT_EQ(editor->getEditDepth(), 1);
    editor->level->endEdit();
    EXPECT_EQ(editor->getEditDepth(), 0);
    EXPECT_EQ(host.calls(audioMasterBeginEdit), 0);
    EXPECT_EQ(host.calls(audioMasterEndEdit), 0);

    // setParameter sets the control's value directly.
    editor->setParameter(kLevelTag, 0.75f);
    EXPECT_FLOAT_EQ(editor->level->getValue(), 0.75f);
}

} // namespace
