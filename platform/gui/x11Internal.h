// What the kit's X11 sources share: the display named by the environment, showing cairo pixels in
// a window, and the open frames as the modal loops of menus and dialogs see them. Not part of the
// kit's interface.
#pragma once

#include <X11/Xlib.h>

#include <memory>

typedef struct _cairo_surface cairo_surface_t;
class OsView;

namespace VSTGUI::x11 {

// The error handler is process-wide and belongs to the host: Xlib's default one ends the process.
// Calls that may fail on a window we do not own (the parent, a window destroyed behind our back)
// run under this trap, which records the error and puts the previous handler back at once.
inline thread_local int trappedError = 0;

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display) {
        XSync(display, False);
        trappedError = 0;
        previous = XSetErrorHandler(record);
    }
    ~ErrorTrap() { release(); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers; true when none of the calls since the trap failed.
    bool ok() {
        XSync(display, False);
        return trappedError == 0;
    }
    void release() {
        if (!display) return;
        XSync(display, False);
        XSetErrorHandler(previous);
        display = nullptr;
    }

private:
    static int record(Display*, XErrorEvent* error) {
        trappedError = error->error_code;
        return 0;
    }
    Display* display;
    XErrorHandler previous = nullptr;
};

// A connection to the display that DISPLAY names (read through the platform's environment);
// null when it is unset, empty or unreachable. Where libX11 allows, a lost server leaves the
// connection inert (connectionLost) instead of ending the process; the host's own I/O error
// handler, which belongs to the process, still runs first. Closed with closeDisplay.
Display* openDisplay();
void closeDisplay(Display* display);
// Whether the server of a connection of ours went away: nothing is to be sent on it any more.
bool connectionLost(Display* display);

// Whether windows of this visual and depth show cairo's 32-bit RGB pixels as they are.
bool showsCairoPixels(const Visual* visual, int depth);

// Copies an area of the image surface (device pixels, clipped to it) to the same place in the
// window.
void putSurface(Display* display, Drawable window, GC gc, cairo_surface_t* pixels, int depth, int x, int y,
                int width, int height);

// The connection of the open X11 frame whose native view this is, with the frame's zoom; null
// when the view belongs to no such frame. The connection stays open while the caller holds it,
// even when the frame closes meanwhile.
std::shared_ptr<Display> frameConnection(const OsView* view, double* zoom);
// Whether that frame is still open and shows: false once it closed, went inert, or its window or
// the host's window was unmapped. For the modal loops the frame started, which end then.
bool frameShowing(const OsView* view);
// The connection of the newest open frame that is not inert, with its native view and the
// top-level window that holds it (the host's, or the window manager's frame around it, the child
// of the root); null when no frame is open.
std::shared_ptr<Display> newestFrame(const OsView** view, Window* topLevel);

// For modal loops on the user-interface thread (a menu, a dialog that waits): every open frame
// takes the pending events of its connection, shows exposed areas again and follows changes of
// its window, and drops input, so the editors stay drawn but deaf; then every frame draws what
// changed since its last idle. The events of the frames on `except` are skipped: the loop reads
// that connection itself and passes them on (passToFrame). Does nothing on any other thread than
// the one the frames were opened on.
void keepFramesDrawn(Display* except);
// An event that a modal loop read from a frame's connection: handled as keepFramesDrawn does;
// false when it belongs to no open frame.
bool passToFrame(Display* display, XEvent& event);

} // namespace VSTGUI::x11
