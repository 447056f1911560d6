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

// The render: runs the blocks, paced to real time, until done or until `stop` is set; false
// (with `error`) when it failed.
using EditorRender = std::function<bool(const std::atomic<bool>& stop, std::string& error)>;

// Opens the editor in a window titled `title` (on the display DISPLAY names), runs the render on
// a thread while the editor idles, and ends when the render is done or the window is closed.
// `sizeWindow` is where the host's callback is to send audioMasterSizeWindow while the window
// lives. With `screenshot` set, the window's pixels (the plug-in's child included) are written
// there as PNG before the editor closes. False with `error` without a display, without an editor,
// or when the plug-in refuses to open it.
bool runWithEditor(VstHost& host, const std::string& title, const std::string& screenshot,
                   HostEditorWindow*& sizeWindow, const EditorRender& render, std::string& error);

// Gives back the caches cairo and fontconfig keep for the whole process, which the plug-in's
// drawing filled. The process is the host's own: its main calls this once the plug-in is gone, so
// that the leak checker reports only memory that someone lost. A plug-in never does this.
void releaseHostDrawingCaches();
