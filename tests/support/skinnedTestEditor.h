#pragma once

// The skinned editor's test editor: a kavoVSTEditor of 745 x 595 whose doOpen builds a few views
// and controls of its own (coloured panels, a control that shows its value as a colour, a hot
// area inside a panel and a text field), registered with the editor and listening to it, and which
// records what reaches its hooks. Any test can add controls of its own at open (`onOpen`).
// Headless with the null platform frame (tNullPlatformScope, tests_support_gui); the test
// synthesizer's skinned variant (testSynth/SkinnedTestSynth.h) carries it into a plug-in library.
//
//     tNullPlatformScope platform;
//     tEditorHost host;                                     // tests/support/editorHarness.h
//     ASSERT_TRUE(host.loadEffect(&SkinnedTestSynth::build));
//     tSkinnedTestEditor* editor = SkinnedTestSynth::editorOf(host.plugin());
//     editor->onOpen = [](tSkinnedTestEditor& ed) {         // after the built-in controls
//         ed.addControl(new MyControl(CRect(10, 400, 90, 420), &ed, 42));
//     };
//     int parent = 0;
//     ASSERT_TRUE(editor->open(&parent));                   // the frame opens on the null platform
//     editor->getFrame()->setFocusView(control);
//     VstKeyCode key{'a', 0, MODIFIER_SHIFT};
//     editor->getFrame()->platformOnKeyDown(key);              // hook first, then the focus view
//     EXPECT_EQ(editor->keys.size(), 1u);                   // what doOnKeyDown received
//     editor->idle();                                       // queued changes, then a redraw

#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/kavoVSTEditor.h"
#include "platform/gui/CTextEdit.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace skinnedTestLayout {

inline constexpr int kWidth = 745;
inline constexpr int kHeight = 595;
inline constexpr int kParamCount = 8;

inline constexpr int kLevelTag = 1; // the level control
inline constexpr int kHotTag = 2;   // the hot area inside the green panel
inline constexpr int kTextTag = 3;  // the text field

inline constexpr VSTGUI::CColor kBackground = {60, 60, 70, 255};
inline constexpr VSTGUI::CColor kRed = {200, 40, 40, 255};
inline constexpr VSTGUI::CColor kGreen = {40, 180, 60, 255};
inline constexpr VSTGUI::CColor kBlue = {40, 70, 200, 255};
// The level control below 0.5 and from 0.5 up.
inline constexpr VSTGUI::CColor kLevelLow = {30, 30, 30, 255};
inline constexpr VSTGUI::CColor kLevelHigh = {240, 200, 40, 255};
inline constexpr VSTGUI::CColor kTextBack = {235, 235, 220, 255};

// In frame coordinates. The green panel stands at (157, 0); the hot area's rectangle is in the
// panel's coordinates.
inline const VSTGUI::CRect kRedPanel(10, 10, 147, 210);
inline const VSTGUI::CRect kGreenPanel(157, 0, 457, 210);
inline const VSTGUI::CRect kBluePanel(467, 10, 735, 210);
inline const VSTGUI::CRect kHotArea(20, 40, 280, 170);
inline const VSTGUI::CRect kLevelArea(10, 230, 250, 330);
inline const VSTGUI::CRect kTextArea(270, 230, 735, 270);

} // namespace skinnedTestLayout

// Fills its rectangle with kLevelLow or kLevelHigh by its value.
class tLevelControl : public VSTGUI::CControl {
public:
    using CControl::CControl;
    void draw(VSTGUI::CDrawContext* context) override;
    void setValue(float value) override;
    // setValue calls since it was built.
    int setValueCalls = 0;
};

class tSkinnedTestEditor : public kavoVSTEditor {
public:
    struct KeyCall {
        bool down;
        VstKeyCode key;
        bool shift, alternate, command, control;
    };
    struct Change {
        int tag;
        float value;
    };

    explicit tSkinnedTestEditor(AudioEffect* effect);
    ~tSkinnedTestEditor() override;

    kavoWnd* windowWrapper() const { return window; }
    // The folder of the skin folders and the image list, ending in "/" (tests/support/testSkin.h
    // writes one); the instrument editor takes its own from the application data folder.
    void setSkinsRoot(const std::string& root) { skinsRoot = root.c_str(); }
    kavo::tVGSkin* getAppliedSkin() const { return appliedSkin; }
    const VSTGUI::CRect& getLastImageRect() const { return lastImageRect; }
    const VSTGUI::CRect& getLastControlRect() const { return lastControlRect; }
    // The registry in creation order: the built-in controls come first while the editor is open.
    int registryCount() const { return controls.len(); }
    VSTGUI::CControl* registryControl(int i) const { return controls.getItem(i)->getControl(); }
    // Puts the view into the frame (or into `into`), which keeps it.
    template <class View> View* add(View* view, VSTGUI::CViewContainer* into = nullptr) {
        (into ? into : static_cast<VSTGUI::CViewContainer*>(frame))->addView(view);
        view->forget();
        return view;
    }
    // Adds the control as `add` does and registers it with the editor, as the factories do.
    template <class Control> Control* addControl(Control* control, VSTGUI::CViewContainer* into = nullptr) {
        add(control, into);
        controls.addItem(kavoVGControl(control));
        return control;
    }

    // ---- Set by the test ----------------------------------------------------------------------------
    bool openAnswer = true; // false: doOpen builds nothing and refuses
    bool keyAnswer = false; // what doOnKeyDown and doOnKeyUp answer
    // Runs inside doOpen after the built-in controls, before the registry is indexed.
    std::function<void(tSkinnedTestEditor&)> onOpen;
    // Runs inside doValueChanged after the change is recorded; may change tag and value.
    std::function<void(VSTGUI::CControl*, int*, float*)> onValueChanged;

    // ---- What the hooks received --------------------------------------------------------------------
    std::vector<KeyCall> keys;
    std::vector<Change> changes;  // tag and value as doValueChanged received them
    std::vector<float> idleAfter; // doIdleAfter's elapsed times
    std::vector<int> appliedTags; // applyParamChange's indexes
    std::atomic<int> suspends{0}; // doSuspend and doResume may run on any thread
    std::atomic<int> resumes{0};
    int opens = 0;
    int closes = 0;

    // The built-in controls while the editor is open, else null.
    VSTGUI::CViewContainer* greenPanel = nullptr;
    tLevelControl* level = nullptr;
    vgcControl* hotArea = nullptr;
    VSTGUI::CTextEdit* text = nullptr;

protected:
    bool doOpen(void* parent) override;
    void doClose() override;
    void doIdleAfter(float elapsed) override;
    void doSuspend() override;
    void doResume() override;
    bool doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    bool doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) override;
    void doValueChanged(VSTGUI::CControl* control, int* tag, float* value) override;
    void applyParamChange(int index, void* value) override;
};
