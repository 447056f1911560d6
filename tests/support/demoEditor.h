#pragma once

// The demo editor: a kavoVSTEditor that builds one control of every factory, and an envelope
// display over the envelope curve with its two points, over the skin "Default" that the
// test-skin writer (testSkin.h) writes from `images()`. It opens on the process's platform frame
// (the null one in tests), so it draws offscreen, and writes what it drew as PNG: at 100 % the
// frame is 420 x 300 pixels, at 200 % 840 x 600 drawn from the @2x images. The instrument
// editor's tests render their panels the same way.
//
//     tTempFolder temp;
//     tTestSkinWriter skins(temp.file("skins"));
//     ASSERT_TRUE(tDemoEditor::writeSkin(skins));
//     tNullPlatformScope platform;                          // guiHarness.h
//     tDemoEditor editor(nullptr, skins.root(), 200);       // no plug-in: the test owns it
//     ASSERT_TRUE(editor.render());                         // open, then draw every view
//     editor.writePNG("demo-editor-200");                   // $KAVO_TEST_PNG_DIR/demo-editor-200.png
//     EXPECT_EQ(editor.pixel(CRect(editor.knob->getViewSize()).getCenter()), ...);

#include "editor-framework/kavoVSTEditor.h"
#include "tests/support/testSkin.h"

#include <string>
#include <utility>
#include <vector>

class vgcEnvAR;

namespace demoLayout {

inline constexpr int kWidth = 420;
inline constexpr int kHeight = 300;
inline constexpr int kParamCount = 32;
// The film-strip knob's frames; a value of 0.5 shows the middle one.
inline constexpr int kKnobFrames = 31;

} // namespace demoLayout

class tDemoEditor : public kavoVSTEditor {
public:
    // Every image the demo looks up, plain and @2x.
    static const std::vector<tTestImage>& images();
    // The image list, the skin "Default" and its colour file under the writer's root.
    static bool writeSkin(const tTestSkinWriter& skins);

    // With an effect the editor becomes its editor and the effect owns it; without one the caller
    // does. Builds the envelope curve (the process-wide lookup tables) when it is built.
    tDemoEditor(AudioEffect* effect, const std::string& skinsRoot, int percent);
    ~tDemoEditor() override;

    // Opens (once) and draws every view into the frame's back buffer; false when it cannot open.
    bool render();
    // Writes the back buffer to $KAVO_TEST_PNG_DIR/<name>.png when that is set; the path written,
    // or empty.
    std::string writePNG(const std::string& name) const;
    // The back buffer's colour at a point in unscaled editor coordinates.
    VSTGUI::CColor pixel(VSTGUI::CPoint where) const;

    // The factories' controls by what built them, while the editor is open.
    std::vector<std::pair<std::string, VSTGUI::CView*>> built;
    VSTGUI::CControl* knob = nullptr;
    vgcEnvAR* envelope = nullptr;

protected:
    bool doOpen(void* parent) override;
    void doClose() override;

private:
    // Puts the view into the container, which keeps it, and notes it.
    template <class View> View* place(const char* what, View* view, VSTGUI::CViewContainer* into);

    int percent;
    int parentWindow = 0;
};
