// kavoWnd: a window of the framework, wrapping a native view that it does not own.
//
// The editor, the message boxes and the menus use it to reach the view they belong to and to ask
// for the size and backing scale of the display that shows it. The handle is an OsView* of the
// platform layer. Every operation without a handle leaves everything as it was.
#pragma once

#include "framework/core/kavoStr.h"

class kavoWnd {
public:
    // Wraps an existing view; neither created nor shown.
    explicit kavoWnd(void* handle = nullptr);
    // Takes the parent's handle, as create() does.
    kavoWnd(const kavoWnd* parent, int x, int y, int w, int h);
    // Forgets the handle; the view itself is not touched.
    virtual ~kavoWnd();

    kavoWnd(const kavoWnd&) = delete;
    kavoWnd& operator=(const kavoWnd&) = delete;

    // Takes the parent's handle after destroy(false); created when that handle is not null.
    // Position and size are not used. Returns whether it is created.
    virtual bool create(const kavoWnd* parent, int x, int y, int w, int h);
    // Forgets the handle and clears both flags.
    virtual void destroy(bool unused);
    virtual bool isCreated() const;
    // destroy(false), then keeps the handle; created stays false.
    virtual void setHandle(void* handle);
    virtual void* getHandle() const;
    virtual void show(bool shown);
    virtual void hide();
    virtual bool isShown() const;
    // Marks the whole view for redrawing.
    virtual void update();
    virtual void front(); // nothing to do on this platform
    // Moves the view keeping its size; resizes it keeping its origin; or both.
    virtual void setPos(int x, int y);
    virtual void setSize(int w, int h);
    virtual void setBound(int x, int y, int w, int h);
    // Puts the view in the middle of its screen.
    virtual void center();
    // Pixel width and height of the current mode of the display that holds the view (the main
    // display when no screen holds it); null outputs are skipped, the last two never written.
    virtual void getMonitorSize(int* w, int* h, int* unusedX, int* unusedY) const;
    // The backing scale of that display: the largest valid and safe mode's width over the current
    // pixel width (1.0 when no mode is larger).
    virtual float getMonitorScale() const;
    virtual void setTitle(const kavoStr& title); // nothing to do on this platform

private:
    bool created = false;
    bool shown = false;
    void* handle = nullptr;

    void takeParent(const kavoWnd* parent);
};
