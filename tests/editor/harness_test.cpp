// The instrument editor as the harness builds it, and the harness's drivers: the editor is the
// host's editor with its window open on the headless frame, starts from the engine's configuration
// and its palette, and the drivers reach controls by tag through the kit's dispatch, so that the
// controls' event codes and the listener's stripping are the real ones.
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "framework/platform/kavoCocoa.h"
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace VSTGUI;

constexpr int kHotTag = 28700;
constexpr int kTextTag = 28701;

class EditorHarness : public EditorTest {
protected:
    vgcControl* addHotArea() {
        return ed.editor().addControl(
            new vgcControl(CRect(200, 100, 300, 160), &ed.editor(), kHotTag, nullptr));
    }
};

TEST_F(EditorHarness, TheEditorIsTheHostsOpenEditorAndStartsFromTheEnginesConfiguration) {
    tOndrixEditorProbe& editor = ed.editor();
    EXPECT_EQ(ed.engine().getEditor(), static_cast<AEffEditor*>(&editor));
    EXPECT_TRUE(editor.isWindowOpen());
    EXPECT_TRUE(editor.isEditorWindowOpen());
    // The harness's first idle rebuilt the views.
    EXPECT_FALSE(editor.rebuildIsRequested());
    ERect* rect = nullptr;
    ASSERT_EQ(ed.host().dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, Ondrix_Editor::kWidth);
    EXPECT_EQ(rect->bottom - rect->top, Ondrix_Editor::kHeight);
    // Four entries per stored parameter.
    EXPECT_EQ(editor.getParamChangeCapacity(), 114564);

    tConfig shared;
    ed.engine().getConfigValue(&shared);
    EXPECT_EQ(std::memcmp(&editor.configValue(), &shared, sizeof shared), 0);
    // Opening shows the configured skin at the editor's scale.
    ASSERT_FALSE(editor.skins.empty());
    EXPECT_EQ(editor.skins.front(), (tOndrixEditorProbe::Skin{shared.skinName, 100}));
    EXPECT_EQ(editor.getCurChan(), 0);

    const CColor palette[] = {{0x3E, 0x46, 0x52, 0xFF}, {0x0A, 0x16, 0x47, 0xFF}, {0x00, 0x33, 0xEE, 0xFF},
                              {0x04, 0x58, 0x04, 0xFF}, {0xB8, 0x0D, 0x00, 0xFF}, {0x9A, 0x42, 0x00, 0xFF},
                              {0x61, 0x11, 0xCB, 0xFF}, {0x08, 0x60, 0x8E, 0xFF}, {0x5C, 0x5C, 0x00, 0xFF},
                              {0xE6, 0xEB, 0xF0, 0xFF}, {0xD6, 0xDE, 0xE6, 0xFF}};
    for (int i = 0; i < Ondrix_Editor::numPaletteColours; ++i)
        EXPECT_EQ(editor.paletteColour(i), palette[i]) << "colour " << i;
}

TEST_F(EditorHarness, ClicksAndWheelsReachTheEditorWithTheirEventCodes) {
    vgcControl* area = addHotArea();
    ed.click(kHotTag, 0.25f);
    EXPECT_TRUE(ed.wheel(kHotTag, 2));
    EXPECT_TRUE(ed.wheel(kHotTag, 2, true));
    // The wheel's code never stays on the control.
    EXPECT_FLOAT_EQ(area->getValue(), 0.25f);
    ed.rightClick(kHotTag);

    std::vector<float> heard;
    for (const auto& change : ed.editor().changes) {
        EXPECT_EQ(change.tag, kHotTag);
        heard.push_back(change.value);
    }
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FLOAT_EQ(heard[0], 0.25f);
    EXPECT_FLOAT_EQ(heard[1], 7.6f);
    EXPECT_FLOAT_EQ(heard[2], 7.51f);
    EXPECT_FLOAT_EQ(heard[3], -1.25f);
}

TEST_F(EditorHarness, CapsLockIsOnForTheOneKeyPressedWithIt) {
    EXPECT_EQ(ed.key('a', 0, true), -1);
    ed.key('b', kavoKeyModShift);
    ed.key(VKEY_RETURN);

    const auto& keys = ed.editor().keys;
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[0].code.character, 'a');
    EXPECT_EQ(keys[0].modifiers, kavoKeyModCapsLock);
    EXPECT_FALSE(keys[0].shift);
    EXPECT_EQ(keys[2].code.character, 'b');
    EXPECT_EQ(keys[2].modifiers, kavoKeyModShift);
    EXPECT_TRUE(keys[2].shift);
    EXPECT_EQ(keys[4].code.virt, VKEY_RETURN);
    EXPECT_EQ(keys[4].modifiers, 0u);
    EXPECT_EQ(kavoCocoaGetKeyModifiers(), 0u);
}

TEST_F(EditorHarness, ACommittedTextIsHeardAsChangedAndTheFieldKeepsIt) {
    auto* field = ed.editor().addControl(
        new vgcTextEdit(CRect(20, 300, 140, 314), &ed.editor(), kTextTag, nullptr, "Old name", 0, false));
    ed.commitText(kTextTag, "New one");

    ASSERT_FALSE(ed.editor().changes.empty());
    EXPECT_EQ(ed.editor().changes.back().tag, kTextTag);
    EXPECT_FLOAT_EQ(ed.editor().changes.back().value, 11.0f);
    EXPECT_STREQ(field->getText(), "New one");
    EXPECT_FALSE(field->isFieldOpen());
}

TEST_F(EditorHarness, IdleForAStretchOfAudioPassesThatTimeToTheEditor) {
    ed.editor().idleAfter.clear();
    ed.idle(0.25);
    ed.idle();
    ASSERT_EQ(ed.editor().idleAfter.size(), 2u);
    EXPECT_NEAR(ed.editor().idleAfter[0], 0.25f, 1e-4f);
    EXPECT_EQ(ed.editor().idleAfter[1], 0.0f);
}

TEST_F(EditorHarness, TheMouseMovesWithoutAButton) {
    ed.mouseAt(300, 200);
    CPoint where;
    ed.editor().getMousePos(where);
    EXPECT_EQ(where, CPoint(300, 200));
}

} // namespace
