#pragma once

// Headless kit fixtures: frames on the null platform frame, input injected at the frame's
// dispatch entry points, pixel probes on the back buffer, PNG dumps, and an editor that records
// what the kit asks of it. Nothing needs a display.
//
//     tGuiFrame gui(200, 100);                       // a frame of 200 x 100 units, opened
//     auto* pad = gui.add(new CControl(CRect(10, 10, 50, 50), &listener, 1));
//     gui.idle();                                    // draws into the back buffer
//     gui.down({20, 20}); gui.move({80, 80}); gui.up({80, 80});
//     EXPECT_EQ(gui.pixel({20, 20}), kWhiteCColor);
//     gui.dumpPNG("pads");                           // $KAVO_TEST_PNG_DIR/pads.png when set

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/nullPlatformFrame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Writes the frame's back buffer to $KAVO_TEST_PNG_DIR/<name>.png when that is set (the folder
// made when missing); the path written, or empty.
std::string tDumpFramePNG(const VSTGUI::CFrame& frame, const std::string& name);
// The frame's back buffer at a point in unzoomed frame coordinates; transparent without one.
VSTGUI::CColor tFramePixel(const VSTGUI::CFrame& frame, VSTGUI::CPoint where);

// Installs the null platform frame as the process's factory while it lives (one at a time).
class tNullPlatformScope {
public:
    tNullPlatformScope();
    ~tNullPlatformScope();
    tNullPlatformScope(const tNullPlatformScope&) = delete;
    tNullPlatformScope& operator=(const tNullPlatformScope&) = delete;

private:
    VSTGUI::PlatformFrameFactory previous;
};

// Input injected at the dispatch entry points of an open frame, at points in unzoomed frame
// coordinates turned into device pixels: a frame the fixture made (tGuiFrame) or one an editor
// opened in its own window. Presses are a second apart unless given a time stamp, so they never
// make a double click by accident.
class tFrameInput {
public:
    explicit tFrameInput(VSTGUI::CFrame* frame = nullptr) : target(frame) {}

    // The frame the input goes to from now on.
    void setFrame(VSTGUI::CFrame* frame) { target = frame; }
    VSTGUI::CFrame& frame() { return *target; }
    const VSTGUI::CFrame& frame() const { return *target; }

    VSTGUI::CMouseEventResult down(VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton);
    VSTGUI::CMouseEventResult downAt(VSTGUI::CPoint where, int32_t buttons, uint32_t timeMs);
    VSTGUI::CMouseEventResult move(VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton);
    VSTGUI::CMouseEventResult up(VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton);
    bool wheel(VSTGUI::CPoint where, float distance);
    int32_t keyDown(VstKeyCode key);
    int32_t keyUp(VstKeyCode key);
    // The platform's modifier state (kOsModifier... flags).
    void setModifiers(unsigned osFlags);
    VSTGUI::CPoint toDevice(VSTGUI::CPoint where) const;

private:
    VSTGUI::CFrame* target;
    uint32_t clockMs = 100000;
};

class tGuiFrame : public tFrameInput {
public:
    // An open frame of the size in units at the zoom; editor: the frame's editor (may be null).
    explicit tGuiFrame(double width = 200, double height = 100, double zoom = 1.0,
                       AEffGUIEditor* editor = nullptr);
    // Clears the platform's modifier state too.
    ~tGuiFrame();
    tGuiFrame(const tGuiFrame&) = delete;
    tGuiFrame& operator=(const tGuiFrame&) = delete;

    VSTGUI::CNullPlatformFrame& platform();
    OsMemoryView& view() { return platform().memoryView(); }
    const std::vector<VSTGUI::CDrawRecord>& drawLog() { return platform().drawLog(); }

    // Puts the view on top of the frame (or of `into`), which keeps it; the creator's reference
    // is given back.
    template <class View> View* add(View* view, VSTGUI::CViewContainer* into = nullptr) {
        (into ? into : kitFrame)->addView(view);
        view->forget();
        return view;
    }
    void idle() { kitFrame->idle(); }

    // The back buffer's colour at a point in unzoomed frame coordinates.
    VSTGUI::CColor pixel(VSTGUI::CPoint where) const;
    // Device pixels inside the area (unzoomed) whose colour passes the test.
    int countPixels(const VSTGUI::CRect& area, const std::function<bool(const VSTGUI::CColor&)>& test) const;
    // Writes the back buffer to $KAVO_TEST_PNG_DIR/<name>.png when that is set (tDumpFramePNG).
    std::string dumpPNG(const std::string& name) const;

private:
    tNullPlatformScope scope;
    VSTGUI::CFrame* kitFrame;
    int parentWindow = 0;
};

// An AEffGUIEditor that opens a frame of its rectangle on the process's platform frame and
// records the kit's calls: edits (with the depth of edits in progress) and parameters.
class tRecordingGUIEditor : public AEffGUIEditor {
public:
    tRecordingGUIEditor(AudioEffect* effect, int16_t width, int16_t height);

    bool open(void* parent) override;
    void setParameter(int32_t index, float value) override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // Builds the views of a frame just opened.
    std::function<void(VSTGUI::CFrame&)> buildViews;

    int editDepth = 0;
    int begins = 0;
    int ends = 0;
    int opens = 0;
    std::vector<std::pair<int32_t, float>> parameters;
};
