#pragma once

// The instrument editor as a user installs it: the plug-in's own editor (not the tests' probe)
// over the default sound set and the skin that the project's generator draws, opened through the
// host's effEditOpen on the kit's headless frame. The end-to-end renders and the X window smoke
// test compare against it.
//
//     tTempFolder temp;
//     ASSERT_EQ(writeShippedData(temp), "");          // sound set and skin into the app folder
//     tShippedSkinEditor ed;
//     ASSERT_TRUE(ed.ready()) << ed.error();
//     ed.click(tagPageButtons + 1, 1.0f);             // the browser page
//     ed.settle();
//     VSTGUI::CColor c = tFramePixel(ed.frame(), {600, 200});

#include "instrument/Ondrix.h"
#include "instrument/editorLink.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "tests/support/engineFixture.h"
#include "tests/support/guiHarness.h"
#include "tests/support/tempFolder.h"

#include <functional>
#include <memory>
#include <string>

class Ondrix_Editor;

// Writes the default sound set and the generated default skin into the temporary folder's
// application folder; empty when it worked, else what failed.
std::string writeShippedData(const tTempFolder& temp);

class tShippedSkinEditor {
public:
    // Builds the instance over what writeShippedData wrote into the living tTempFolder, opens its
    // window and idles until the first rebuild is shown. ready() tells whether it worked.
    tShippedSkinEditor();
    // Closes the window, then the instance.
    ~tShippedSkinEditor();
    tShippedSkinEditor(const tShippedSkinEditor&) = delete;
    tShippedSkinEditor& operator=(const tShippedSkinEditor&) = delete;

    bool ready() const { return problem.empty(); }
    const std::string& error() const { return problem; }

    InProcessHost& host() { return instance->host; }
    Ondrix& engine() { return instance->engine(); }
    Ondrix_Editor& editor() { return *shown; }
    const VSTGUI::CFrame& frame() const { return input.frame(); }

    // The control of the tag among the views the window shows now (the page attached), null when
    // none shows it.
    VSTGUI::CControl* shownControl(int tag) const;
    // Sets the shown control of the tag to v, then presses and releases it.
    void click(int tag, float v);
    // The host's idle call, then more of them until the editor's queue is empty (a few at most).
    void settle();

private:
    tNullPlatformScope platform;
    tEditorFactory previousFactory = nullptr;
    std::unique_ptr<tEngineInstance> instance;
    Ondrix_Editor* shown = nullptr; // owned by the instance
    tFrameInput input;
    int parentWindow = 0;
    std::string problem;
};

// Calls visit for every control in the container's views and theirs, scrolled ones too.
void forEachShownControl(const VSTGUI::CViewContainer& container,
                         const std::function<void(VSTGUI::CControl&)>& visit);
// The first control of the tag among them, null when none has it.
VSTGUI::CControl* findShownControl(const VSTGUI::CViewContainer& container, int tag);
// The view's rectangle in unzoomed frame coordinates.
VSTGUI::CRect frameRectOf(const VSTGUI::CView& view);
