#include "tools/manual/pagePictures.h"

#include "editor/Ondrix_Editor.h"
#include "instrument/Ondrix.h"
#include "instrument/editorLink.h"
#include "instrument/state/paramLocals.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/IPlatformFrame.h"
#include "platform/gui/imagePlatformFrame.h"
#include "platform/os/osScreens.h"
#include "platform/vst24/VstHost.h"
#include "platform/vst24/vstEntry.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlockSize = 512;
// Idle calls that bring a page's values in at the latest; a page needs two or three.
constexpr int kMostIdles = 16;
// The rhythm part of a new instance.
constexpr int kDrumChannel = 9;

struct tPageShown {
    const char* name;
    int page;
    int channel;
};
constexpr tPageShown kPages[] = {
    {"mixer", Ondrix_Editor::pageMixer, 0},          {"browser", Ondrix_Editor::pagePreset, 0},
    {"sequencer", Ondrix_Editor::pageSeq, 0},        {"melody", Ondrix_Editor::pageEdit, 0},
    {"drum", Ondrix_Editor::pageEdit, kDrumChannel}, {"setup", Ondrix_Editor::pageSetup, 0},
};

// A copy of the back buffer without its alpha channel: the window is opaque, and a picture
// without one lies in a document as one image, with no mask beside it.
cairo_surface_t* opaqueCopy(cairo_surface_t* source) {
    const int width = cairo_image_surface_get_width(source), height = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    return copy;
}

// True when every pixel of the image has the first one's colour: what the editor draws without its
// skin's images (a data folder without skins), which would print as an empty frame.
bool isBlank(cairo_surface_t* image) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    if (!data || width <= 0 || height <= 0) return true;
    std::uint32_t first;
    std::memcpy(&first, data, sizeof first);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x),
                        sizeof pixel);
            // RGB24 leaves the top byte undefined.
            if ((pixel ^ first) & 0xFFFFFFu) return false;
        }
    }
    return true;
}

} // namespace

const std::vector<std::string>& pictureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const tPageShown& page : kPages)
            list.emplace_back(page.name);
        return list;
    }();
    return names;
}

struct tPagePictures::tRig {
    VSTGUI::PlatformFrameFactory previousFrames = nullptr;
    tEditorFactory previousEditors = nullptr;
    VstVersionHost host;
    int parentWindow = 0;
    bool open = false;

    Ondrix& engine() { return *static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object)); }
    Ondrix_Editor* editor() { return dynamic_cast<Ondrix_Editor*>(engine().editor); }

    // Idle calls until the editor's queue is empty: each shows what the last one queued.
    void settle() {
        host.dispatch(effEditIdle);
        for (int round = 0; round < kMostIdles && editor()->getPendingParamChanges() > 0; ++round)
            host.dispatch(effEditIdle);
    }
};

tPagePictures::tPagePictures(int percent, const std::string& skin) : rig(std::make_unique<tRig>()) {
    // A screen large enough for the window at any scale the editor offers.
    osSetSingleScreen(3840, 2160);
    rig->previousFrames = VSTGUI::setPlatformFrameFactory(&VSTGUI::createImagePlatformFrame);
    rig->previousEditors = setEditorFactory(&makeOndrixEditor);
    if (!rig->host.loadLinked(&vstEnterPlugin, "Ondrix")) {
        problem = rig->host.error();
        return;
    }
    rig->host.dispatch(effOpen);
    rig->host.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    rig->host.dispatch(effSetBlockSize, 0, kBlockSize);
    rig->host.dispatch(effMainsChanged, 0, 1);
    if (!rig->editor() || rig->host.dispatch(effEditOpen, 0, 0, &rig->parentWindow) != 1 ||
        !rig->editor()->getFrame()) {
        problem = "the editor did not open";
        return;
    }
    rig->open = true;
    // The first idle rebuilds the views; then the skin and scale asked for.
    rig->settle();
    rig->editor()->setSkin(kavoStr(skin.c_str()), percent);
    rig->settle();
    if (rig->editor()->getScalePercent() != percent) problem = "the editor refused the scale";
}

tPagePictures::~tPagePictures() {
    if (rig->open) rig->host.dispatch(effEditClose);
    rig->host.unload();
    setEditorFactory(rig->previousEditors);
    VSTGUI::setPlatformFrameFactory(rig->previousFrames);
    osResetScreens();
}

cairo_surface_t* tPagePictures::take(const std::string& name) {
    if (!ready()) return nullptr;
    for (const tPageShown& page : kPages) {
        if (name != page.name) continue;
        Ondrix_Editor& editor = *rig->editor();
        editor.setCurChan(page.channel);
        rig->engine().setParam(prm::editorPage, Ondrix_Editor::pageValue(page.page));
        rig->settle();
        // The frame draws what changed at the idle; one more after the queue is empty shows all.
        rig->host.dispatch(effEditIdle);
        const VSTGUI::IPlatformBitmap* buffer = editor.getFrame()->platformBackBuffer();
        if (!buffer || !buffer->getSurface()) {
            problem = "the editor's window has no pixels";
            return nullptr;
        }
        cairo_surface_t* picture = opaqueCopy(buffer->getSurface());
        if (isBlank(picture)) {
            cairo_surface_destroy(picture);
            problem = "the page \"" + name + "\" drew nothing (no skin under the data folder?)";
            return nullptr;
        }
        return picture;
    }
    return nullptr;
}
