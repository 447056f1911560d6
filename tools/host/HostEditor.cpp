#include "tools/host/HostEditor.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
constexpr auto kMapWait = std::chrono::seconds(2);

// The host's window may be destroyed from outside at any moment (a window manager's close, a
// tool): a request on it that comes after is no fault of the render, and Xlib's default handler
// would end the process with the files unfinished. The process is the host's own, so its handler
// stays while the editor is shown; errors on other resources are reported and ignored.
Window watchedWindow = 0;
bool watchedWindowGone = false;

int noteError(Display* display, XErrorEvent* error) {
    if (error->resourceid == watchedWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        watchedWindowGone = true;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    std::fprintf(stderr, "warning: X error %s (request %d)\n", text, int(error->request_code));
    return 0;
}

// Xlib answers a lost server (killed, or the session ended) by calling the process-wide I/O error
// handler and then the connection's exit handler, whose default ends the process: the render's
// files would stay unfinished and the plug-in would never be closed, so it would not save what it
// saves at close. The process is the host's own: its handler only returns, for every connection
// (the plug-in's editor notes the loss on its own through its connection's exit handler), and our
// connection's exit handler notes the loss, so that the main loop closes the editor and lets the
// render finish. The handler stays for the life of the process: a connection the plug-in keeps may
// find the loss later.
std::atomic<bool> displayLost{false};

int returnFromIOError(Display*) {
    return 0;
}

#if ONDRIX_X11_IO_ERROR_EXIT_HANDLER
void noteDisplayLost(Display*, void*) {
    displayLost = true;
}
#endif

Display* openOwnDisplay() {
    XSetIOErrorHandler(returnFromIOError);
    displayLost = false;
    Display* display = XOpenDisplay(nullptr);
#if ONDRIX_X11_IO_ERROR_EXIT_HANDLER
    if (display) XSetIOErrorExitHandler(display, noteDisplayLost, nullptr);
#endif
    return display;
}

class TopLevelWindow final : public HostEditorWindow {
public:
    explicit TopLevelWindow(Display* display)
        : display(display), previousHandler(XSetErrorHandler(noteError)) {}
    ~TopLevelWindow() override {
        // Nothing is sent to a server that went away; the connection's memory is still ours.
        if (!displayLost) {
            if (window && !isGone()) XDestroyWindow(display, window);
            XSync(display, False);
        }
        watchedWindow = 0;
        XSetErrorHandler(previousHandler);
        XCloseDisplay(display);
    }

    bool create(const std::string& title, int width, int height) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                     unsigned(height), 0, BlackPixel(display, DefaultScreen(display)),
                                     BlackPixel(display, DefaultScreen(display)));
        if (!window) return false;
        watchedWindow = window;
        watchedWindowGone = false;
        XStoreName(display, window, title.c_str());
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        int(title.size()));
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
        fixSize(width, height);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        // The plug-in draws into a window that shows: wait (bounded) until it is mapped.
        const auto deadline = std::chrono::steady_clock::now() + kMapWait;
        while (std::chrono::steady_clock::now() < deadline) {
            XEvent event;
            if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    bool resize(int width, int height) override {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || isGone() || displayLost)
            return false;
        fixSize(width, height);
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        XFlush(display);
        return true;
    }

    // The window's own events; false once the user closed it.
    bool pump() {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow) closed = true;
            if (event.type == DestroyNotify && event.xdestroywindow.window == window) closed = gone = true;
        }
        if (watchedWindowGone) closed = gone = true;
        return !closed;
    }

    bool writePng(const std::string& path, std::string& error) {
        XSync(display, False);
        XWindowAttributes attributes;
        if (isGone() || !XGetWindowAttributes(display, window, &attributes)) {
            error = "the editor's window is gone: no screenshot";
            return false;
        }
        XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image || isGone()) {
            if (image) XDestroyImage(image);
            error = "cannot read the editor's window";
            return false;
        }
        cairo_surface_t* png =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
        unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        const auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
            if (!mask) return 0;
            int shift = 0;
            while (!(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return uint32_t(((pixel >> shift) & mask) * 255 / mask);
        };
        for (int y = 0; y < attributes.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + std::ptrdiff_t(y) * stride);
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                         channel(pixel, image->blue_mask);
            }
        }
        XDestroyImage(image);
        cairo_surface_mark_dirty(png);
        const cairo_status_t status = cairo_surface_write_to_png(png, path.c_str());
        cairo_surface_destroy(png);
        if (status != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + path + ": " + cairo_status_to_string(status);
            return false;
        }
        return true;
    }

    Window id() const { return window; }
    // Closed by the user or destroyed from outside: the run ends early.
    bool wasClosed() const { return closed; }

private:
    bool isGone() const { return gone || watchedWindowGone; }

    // The editor decides its size; the window manager is asked to keep it.
    void fixSize(int width, int height) {
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        XSetWMNormalHints(display, window, &hints);
    }

    Display* display;
    Window window = 0;
    Atom deleteWindow = 0;
    bool closed = false;
    bool gone = false;
    XErrorHandler previousHandler;
};

} // namespace

EditorRunResult runWithEditor(VstHost& host, const std::string& title, const std::string& screenshot,
                              HostEditorWindow*& sizeWindow, const EditorRender& render, std::string& error) {
    AEffect* plugin = host.effect();
    if (!(plugin->flags & effFlagsHasEditor)) {
        error = "the plug-in has no editor";
        return EditorRunResult::failed;
    }
    Display* display = openOwnDisplay();
    if (!display) {
        error = "cannot open the display (is DISPLAY set?)";
        return EditorRunResult::failed;
    }
    TopLevelWindow window(display);
    ERect* rect = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &rect);
    const int width = rect ? rect->right - rect->left : 0;
    const int height = rect ? rect->bottom - rect->top : 0;
    if (width <= 0 || height <= 0) {
        error = "the plug-in gives no editor size";
        return EditorRunResult::failed;
    }
    if (!window.create(title, width, height)) {
        error = "cannot create the editor's window";
        return EditorRunResult::failed;
    }
    sizeWindow = &window;
    bool editorOpen =
        host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(window.id()))) != 0;
    if (!editorOpen) {
        sizeWindow = nullptr;
        // A server lost while the editor opened is no fault of the plug-in: the render goes on
        // without the editor, as when the server goes later.
        if (!displayLost) {
            error = "the plug-in refused to open its editor";
            return EditorRunResult::failed;
        }
        std::fprintf(stderr,
                     "the display was lost: the editor did not open, the render goes on without it\n");
    }

    EditorRenderControl control;
    control.paced = editorOpen;
    std::atomic<bool> done{false};
    bool rendered = false;
    std::string renderError;
    std::thread audio([&] {
        rendered = render(control, renderError);
        done = true;
    });
    const auto closeOnLoss = [&] {
        if (!editorOpen || !displayLost) return;
        // The editor's own connection finds the loss at its next request at the latest, and
        // from then on sends nothing: closing it ends without the server.
        host.dispatch(effEditClose);
        sizeWindow = nullptr;
        editorOpen = false;
        control.paced = false;
        std::fprintf(stderr, "the display was lost: the editor is closed, the render goes on without it\n");
    };
    auto next = std::chrono::steady_clock::now();
    while (!done) {
        if (editorOpen) {
            host.dispatch(effEditIdle);
            if (!window.pump()) control.stop = true;
            closeOnLoss();
        }
        next += kIdlePeriod;
        std::this_thread::sleep_until(next);
    }
    audio.join();
    closeOnLoss();

    if (!rendered) error = renderError;
    if (!editorOpen) {
        if (!screenshot.empty()) std::fprintf(stderr, "no screenshot: the display was lost\n");
        return rendered ? EditorRunResult::displayLost : EditorRunResult::failed;
    }
    bool ok = rendered;
    if (window.wasClosed()) std::fprintf(stderr, "the editor's window was closed: the render ended early\n");
    if (ok && !screenshot.empty()) {
        // One more idle so that the picture holds what the editor drew last.
        host.dispatch(effEditIdle);
        ok = window.writePng(screenshot, error);
    }
    host.dispatch(effEditClose);
    sizeWindow = nullptr;
    return ok ? EditorRunResult::rendered : EditorRunResult::failed;
}

void releaseHostDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}
