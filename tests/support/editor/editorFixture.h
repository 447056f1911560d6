#pragma once

// The instrument editor over a real engine, for the editor's tests. The harness writes the editor
// banks (tests/support/editorBanks.h) into its temporary folder, installs the editor factory and
// builds one instance as a host does: opened (which makes the editor), resumed at 48 kHz, the
// editor's window opened through the host's effEditOpen on the kit's headless frame and idled
// until the values that the first idle's rebuild re-sent are shown. The editor reads the default
// skin that the harness writes into the application folder (every frame one flat colour). The editor is the
// probe (ondrixEditorProbe.h), which records what reaches the pages.
//
// The drivers reach a control by its tag and go through the kit's dispatch, so the controls build
// the event codes and the editor's own listener takes them off again. Alerts, menus, file dialogs,
// the launcher and the log are the harness's recorders while it lives (one object of each kind at
// a time); preferences go to the temporary folder's XDG_CONFIG_HOME.
//
// EditorTest is a test fixture with one harness, `ed`. A test of the pages, over the controls the
// editor made:
//
//     TEST_F(EditorTest, TheMixerFaderAndTheNameFieldChangeChannelOne) {
//         const int volume = prm::chanIndex(0, prm::chanVolume);
//         ed.click(tagPageButtons, 1.0f);                  // the mixer page
//         ed.click(volume, 0.5f);                          // set, press, release
//         EXPECT_FLOAT_EQ(ed.engine().getParam(volume), 0.5f);
//         ed.commitText(evChanName, "Strings");            // click, type, Return
//         EXPECT_STREQ(ed.engine().getChanName(0), "Strings");
//         ed.idle();                                       // the engine's reports shown
//         ed.chooser.choose(0);                            // the first item of the next menu
//         ed.rightClick(volume);                           // opens the fader's menu
//         EXPECT_EQ(ed.chooser.requests().size(), 1u);
//     }
//
// A control of the test's own joins the editor's while the window is open:
//
//     ed.editor().addControl(new vgcControl(CRect(200, 100, 300, 160), &ed.editor(), 28700, nullptr));
//     EXPECT_TRUE(ed.wheel(28700, 2, true));               // heard as 7.51 (ed.editor().changes)

#include "instrument/Ondrix.h"
#include "platform/os/osScreens.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/chooser.h"
#include "tests/support/editor/ondrixEditorProbe.h"
#include "tests/support/engineFixture.h"
#include "tests/support/guiHarness.h"
#include "tests/support/launcherRecorder.h"
#include "tests/support/logLines.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {
class IDataPackage;
}

class tEditorHarness {
public:
    // Builds everything; ready() tells whether it worked, error() why not. The instance comes from
    // `entry` (a test's own class derived from Ondrix, notingOndrix.h).
    explicit tEditorHarness(VstHost::EntryPoint entry = &vstEnterPlugin);
    // Closes the window, then the instance.
    ~tEditorHarness();
    tEditorHarness(const tEditorHarness&) = delete;
    tEditorHarness& operator=(const tEditorHarness&) = delete;

    bool ready() const { return error().empty(); }
    const std::string& error() const { return problem; }

    const tTempFolder& folder() const { return temp; }
    tEngineInstance& instance() { return *engineInstance; }
    InProcessHost& host() { return engineInstance->host; }
    Ondrix& engine() { return engineInstance->engine(); }
    tOndrixEditorProbe& editor() { return *probe; }
    // The input of the editor's window.
    tFrameInput& input() { return windowInput; }

    // ---- Drivers ----------------------------------------------------------------------------------
    // Each finds a registered control of the tag (a failed expectation when there is none) and
    // acts at its middle. click sets the control to v first, then presses and releases.
    void click(int tag, float v);
    void rightClick(int tag);
    void doubleClick(int tag);
    // A wheel turn of `distance`, with Shift held when asked; whether the control took it.
    bool wheel(int tag, float distance, bool shift = false);
    bool drop(int tag, VSTGUI::IDataPackage& package);
    // Opens the text field with a click, replaces its text by typing (one key per UTF-8 character),
    // and confirms with Return.
    void commitText(int tag, const std::string& text);
    // Presses and releases a character or a virtual key (VKEY_...), with the modifier keys held
    // (kavoKeyMod... bits) and Caps Lock on for this key only; what the frame answered the press.
    int32_t key(char character, unsigned modifiers = 0, bool capsLock = false);
    int32_t key(VstVirtualKey code, unsigned modifiers = 0, bool capsLock = false);
    // A key's press or release alone, with the modifier keys and Caps Lock as they are at that
    // moment (they are let go afterwards); what the frame answered.
    int32_t keyDown(VstKeyCode code, unsigned modifiers = 0, bool capsLock = false);
    int32_t keyUp(VstKeyCode code, unsigned modifiers = 0, bool capsLock = false);
    // The mouse moves to a point of the window (unscaled), no button down.
    void mouseAt(double x, double y);
    // The host's close and open requests for the editor's window; the drivers follow the new
    // window. Whether the window opened.
    void closeWindow();
    bool openWindow();
    // The host's idle call.
    void idle();
    // Idles until nothing is left in the editor's queue (a few calls at most).
    void settle();
    // `seconds` of audio in blocks, then the host's idle call: the editor's clock is the audio's.
    void idle(double seconds);

    // ---- Seams ------------------------------------------------------------------------------------
    void setScreens(std::vector<OsScreen> screens);
    // Another instance of the process, opened and resumed, with its own editor (window closed).
    std::unique_ptr<tEngineInstance> makeInstance();
    // The host's close request with the window still open; the harness keeps nothing of it.
    void closeInstance();

    tLogLines log;
    tAlertRecorder alerts;
    tChooser chooser;
    tLauncherRecorder launcher;

private:
    VSTGUI::CControl* controlFor(int tag);
    int32_t pressKey(VstKeyCode code, unsigned modifiers, bool capsLock);

    // First: every folder the instance reads is in it, and it outlives the instance.
    tTempFolder temp;
    tNullPlatformScope platform;
    tEditorFactory previousFactory = nullptr;
    std::unique_ptr<tEngineInstance> engineInstance;
    tOndrixEditorProbe* probe = nullptr; // owned by the instance
    tFrameInput windowInput;
    int parentWindow = 0;
    std::string problem;
};

// A test with one harness, built before the test body runs.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ed.ready()) << ed.error(); }

    tEditorHarness ed;
};
