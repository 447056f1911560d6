// The command-line host's editor mode: the plug-in's editor in a top-level X11 window of the
// host's own, idled about 30 times a second on the main thread while the render runs in real
// time on a thread of its own, as hosts do.
#pragma once

#include "platform/vst24/VstHost.h"

#include <atomic>
#include <functional>
#include <string>

// What the window needs to know; audioMasterSizeWindow arrives through `resize`.
class HostEditorWindow {
public:
    virtual ~HostEditorWindow() = default;
    // The plug-in asks for a new size of its editor: the window follows. False when it cannot.
    virtual bool resize(int width, int height) = 0;
};

// What the editor's side tells the render while it runs: `stop` ends it early (the window was
// closed); `paced` false lets it run as fast as it can (nothing is shown any more).
struct EditorRenderControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> paced{true};
};

// The render: runs the blocks, paced to real time while `paced` holds, until done or until `stop`
// is set; false (with `error`) when it failed.
using EditorRender = std::function<bool(const EditorRenderControl& control, std::string& error)>;

enum class EditorRunResult {
    rendered,    // the render ended (at its end or when the window was closed)
    failed,      // see the error
    displayLost, // the X server went away: the editor was closed and the render completed without it
};

// Opens the editor in a window titled `title` (on the display DISPLAY names), runs the render on
// a thread while the editor idles, and ends when the render is done or the window is closed.
// `sizeWindow` is where the host's callback is to send audioMasterSizeWindow while the window
// lives. With `screenshot` set, the window's pixels (the plug-in's child included) are written
// there as PNG before the editor closes. Failed with `error` without a display, without an editor,
// or when the plug-in refuses to open it. When the X server goes away meanwhile (killed, or the
// session ended), the editor is closed, the render goes on unpaced to its end and the result says
// so: the files a render writes are worth more than its window.
EditorRunResult runWithEditor(VstHost& host, const std::string& title, const std::string& screenshot,
                              HostEditorWindow*& sizeWindow, const EditorRender& render, std::string& error);

// Gives back the caches cairo and fontconfig keep for the whole process, which the plug-in's
// drawing filled. The process is the host's own: its main calls this once the plug-in is gone, so
// that the leak checker reports only memory that someone lost. A plug-in never does this.
void releaseHostDrawingCaches();
