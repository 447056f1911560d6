// A host as small as they come, in a process of its own. Its own drawing keeps a cairo context
// with text alive to the end, as a host's user interface does; it loads the plug-in library,
// opens one instance (with --editor also its editor, in a window of the host's own on the display
// DISPLAY names, idled a few times and closed), closes it and returns from main without tidying
// anything more. What the plug-in leaves behind for the exit shows in the exit status.
//
//     ondrix-test-quitting-host PLUGIN.so [--editor]
#include "platform/vst24/AEffect.h"

#include <cairo.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/Xlib.h>

namespace {

intptr_t answer(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t call(AEffect* effect, int32_t opcode, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
}

// The editor in a window of ours for a few idles; false when any step fails.
bool showEditor(AEffect* effect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    const bool opened = call(effect, effEditOpen, reinterpret_cast<void*>(std::uintptr_t(window))) != 0;
    for (int i = 0; opened && i < 5; ++i)
        call(effect, effEditIdle);
    if (opened) call(effect, effEditClose);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return opened;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // Never destroyed: the host's own text is on screen until the process ends.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 16);
    cairo_t* context = cairo_create(surface);
    cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_show_text(context, "host");
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto* entry = library
                      ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"))
                      : nullptr;
    AEffect* effect = entry ? entry(answer) : nullptr;
    if (!effect || effect->magic != kEffectMagic) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    call(effect, effOpen);
    if (argc > 2 && std::strcmp(argv[2], "--editor") == 0 && !showEditor(effect)) {
        std::fprintf(stderr, "the editor did not open\n");
        return 3;
    }
    call(effect, effClose);
    return 0;
}
