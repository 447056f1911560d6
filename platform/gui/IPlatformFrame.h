// What a window system gives a frame: a native view that shows the frame's back buffer, and the
// events it turns into calls of the frame's dispatch entry points (IPlatformFrameCallback).
//
// One factory per process makes the platform frames: X11's by default, the null one for tests.
// With no factory installed a frame cannot open.
#pragma once

#include "platform/gui/CDrawContext.h"
#include "platform/gui/guiTypes.h"
#include "platform/vst24/AEffect.h"

class OsView;

namespace VSTGUI {

class IDataPackage;
class IPlatformBitmap;

// The frame's side: points are device pixels of the frame's view; time stamps milliseconds.
// The modifier keys come from the platform's key modifier state (osKeyModifierFlags).
class IPlatformFrameCallback {
public:
    virtual ~IPlatformFrameCallback() = default;
    virtual CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                                  uint32_t timeMs) = 0;
    virtual CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) = 0;
    // The window system took the mouse away during a drag.
    virtual void platformOnMouseCancel() = 0;
    virtual bool platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons) = 0;
    virtual bool platformOnDrop(IDataPackage* drag, const CPoint& where) = 0;
    virtual int32_t platformOnKeyDown(VstKeyCode& key) = 0;
    virtual int32_t platformOnKeyUp(VstKeyCode& key) = 0;
    // Part of the window was exposed: the frame redraws everything into the back buffer.
    virtual void platformOnExpose() = 0;
    // A modal loop runs instead of the frame's idle: the frame draws what changed since, as its
    // idle would.
    virtual void platformOnDrawPending() = 0;
    // The pixels to show (device size); null while the frame is closed.
    virtual IPlatformBitmap* platformBackBuffer() const = 0;
};

class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    // The native view (an OsView for the framework's window wrapper).
    virtual OsView* getOsView() = 0;
    // The back buffer changed in this area (device pixels): show it.
    virtual void invalidRect(const CRect& devicePixels) = 0;
    // The frame's device size changed (zoom).
    virtual void setSize(const CRect& devicePixels) = 0;
    // Takes the window system's pending events and hands them to the frame. Called at the
    // editor's idle (and in modal loops) on the user-interface thread; the frame may be closed
    // by what an event does, so nothing of this object is used after a dispatch that closes it.
    virtual void pumpEvents() {}
    // A context for one redraw into the back buffer; the frame deletes it.
    virtual CDrawContext* createDrawContext(IPlatformBitmap* backBuffer, double zoom) {
        return new CDrawContext(backBuffer, zoom);
    }
};

// Makes the platform frame of a frame opening in `parent`; null when it cannot.
using PlatformFrameFactory = IPlatformFrame* (*)(IPlatformFrameCallback* frame, void* parent,
                                                 const CRect& devicePixels);

// The process's factory (user-interface thread only). Returns the one it replaces.
PlatformFrameFactory setPlatformFrameFactory(PlatformFrameFactory factory);
PlatformFrameFactory getPlatformFrameFactory();

} // namespace VSTGUI
