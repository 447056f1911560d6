// The skinned editor's skins, images and colours: the image list, the search for the image file
// that fits the interface scale, loading and freeing a skin's images, lookups by name, the colour
// file, and the sharing of one skin record between the editors of the process's instances.
//
// Everything here runs on the host's user-interface thread. The shared record and the name list
// have no lock of their own; the instance count that decides sharing is read under the shell's
// process-wide lock.
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVSTEditor.h"
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileCFG.h"
#include "framework/files/kavoFileFind.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoMsgBox.h"
#include "framework/shell/kavoVST.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/bitmapFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using VSTGUI::CBitmap;
using VSTGUI::CColor;
using VSTGUI::CRect;
using VSTGUI::IPlatformBitmap;

namespace {

constexpr const char* kImageList = "images.lst";
constexpr const char* kColorFile = "colors.txt";
constexpr const char* kFallbackSkin = "Default";
// The keys of the colour file: a prefix for the five text colours, one for the five background
// colours, each followed by one of the names, in the order of the record's colours.
constexpr const char* kColorNames[5] = {"default", "second", "glossy", "highlight", "disabled"};
constexpr CColor kOpaqueWhite{0xFF, 0xFF, 0xFF, 0xFF};

// The list getSkins hands out; one for the process, refilled at every call.
ferolArrayString& skinNames() {
    static ferolArrayString names;
    return names;
}

int listedImageCount() {
    return kavo::vgFnameImages().len();
}

} // namespace

// ---- The image list and the skin folders -----------------------------------------------------------

bool kavoVSTEditor::loadImageList() {
    ferolSortableArray<kavoStr>& names = kavo::vgFnameImages();
    if (names.len() > 0) return false;
    const kavoStr path = skinsRoot + kImageList;
    // One pass over a list of bounded size: a list past the bound is refused whole.
    std::vector<kavoStr> read;
    bool leftOut = false;
    const int error = kavoNameListLoad(path, kavo::kImageListBounds, &read, &leftOut);
    // Without the list no skin has an image: the window would stay black without a word.
    if (error != 0) {
        kavoStr detail;
        if (error == EFBIG)
            detail.format("The image list is larger than %llu bytes and was refused. No skin can be shown.",
                          kavo::kMaxImageListBytes);
        else
            detail = "The image list could not be read. No skin can be shown.";
        reportSkinError(path, detail);
        return false;
    }
    names.expand(static_cast<int>(read.size()));
    for (const kavoStr& name : read)
        names.addItem(name);
    if (leftOut)
        __log(4, true,
              "kavoVSTEditor: image list lines refused (longer than %d bytes or beyond %d names) : %s",
              kavo::kMaxImageListLine, kavo::kMaxImageNames, path.c());
    names.sort(true);
    return true;
}

ferolArrayString* kavoVSTEditor::getSkins() {
    ferolArrayString& names = skinNames();
    names.removeAll();
    const kavoStr pattern = skinsRoot + "*";
    kavoFileFind find(pattern, true);
    kavoStr name;
    unsigned int attributes = 0;
    for (bool more = find.first(pattern, &name, &attributes); more; more = find.next(&name, &attributes)) {
        if (attributes & kavoFileAttrFolder) names.addItem(name);
    }
    names.sort(true);
    return &names;
}

// ---- Paths -------------------------------------------------------------------------------------------

void kavoVSTEditor::makeSkinImagePath(kavoStr* out, const kavoStr& skinName, const kavoStr& image) {
    if (!out) return;
    if (image.startWith("$"))
        *out = skinsRoot + image;
    else
        *out = skinsRoot + skinName + "/" + image;
}

int kavoVSTEditor::makeSkinImagePathExistScale(kavoStr* out, const kavoStr& skinName, const kavoStr& image,
                                               int percent) {
    kavoStr base;
    makeSkinImagePath(&base, skinName, image);
    kavoStr candidate;
    while (percent >= 100) {
        // The nearest whole factor, halves away from zero, as the percent reads in single precision.
        const int factor = static_cast<int>(std::lround(static_cast<float>(percent) / 100.0f));
        candidate = base;
        if (factor >= 2) {
            kavoStr variant;
            variant.format("@%dx", factor);
            candidate += variant;
        }
        candidate += ".png";
        if (kavoFileExist(candidate)) {
            if (out) *out = candidate;
            return factor * 100;
        }
        percent -= 100;
    }
    if (!image.startWith("$")) __log(4, true, "kavoVSTEditor: failed to find image file : %s", base.c());
    if (out) *out = base + ".png";
    return percent;
}

// ---- Loading -----------------------------------------------------------------------------------------

bool kavoVSTEditor::loadImages(const kavoStr& skinName, int percent) {
    skinRefused = false;
    const int count = listedImageCount();
    if (count <= 0) return false;
    const ferolSortableArray<kavoStr>& names = kavo::vgFnameImages();

    // The variant found for the first listed image decides the scale of the whole skin.
    const long long asked = static_cast<long long>(getSystemScale()) * percent / 100;
    const int requested = static_cast<int>(std::clamp<long long>(asked, INT_MIN, INT_MAX));
    int resolved = makeSkinImagePathExistScale(nullptr, skinName, *names.getItem(0), requested);
    if (resolved < 101) resolved = 100;

    // Every image's file at that scale, its size and the pixels its header claims: the images
    // together must fit the skin's budgets before the record changes or anything is decoded. A
    // file that is no PNG, or larger than one image may be, counts no pixels and is not decoded
    // (its slot keeps what it had); its bytes count all the same, so that a skin of such files
    // is refused in a box rather than shown empty.
    std::vector<kavoStr> paths(static_cast<std::size_t>(count));
    std::vector<int64_t> pixelCounts(static_cast<std::size_t>(count), -1);
    int64_t pixels = 0;
    int64_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        if (makeSkinImagePathExistScale(&paths[i], skinName, *names.getItem(i), resolved) <= 0) continue;
        int64_t fileBytes = 0;
        pixelCounts[i] = kavo::pngPixels(paths[i], &fileBytes);
        pixels += pixelCounts[i];
        // Each term is below 2^63 and there are at most kMaxImageNames of them: saturate instead.
        bytes = fileBytes > kavo::kMaxSkinBytes - bytes ? kavo::kMaxSkinBytes + 1 : bytes + fileBytes;
    }
    skinRefused = pixels > kavo::kMaxSkinPixels || bytes > kavo::kMaxSkinBytes;
    if (skinRefused) {
        kavoStr detail;
        if (pixels > kavo::kMaxSkinPixels)
            detail.format("Its images hold %lld pixels at %d %%, more than the %lld pixels a skin may hold. "
                          "It was not loaded.",
                          static_cast<long long>(pixels), resolved,
                          static_cast<long long>(kavo::kMaxSkinPixels));
        else
            detail.format("Its image files at %d %% are larger than the %lld bytes a skin's images may take. "
                          "It was not loaded.",
                          resolved, static_cast<long long>(kavo::kMaxSkinBytes));
        reportSkinError(skinsRoot + skinName, detail);
        return false;
    }

    if (skin->name.cmp(skinName) != 0 || skin->scalePercent != resolved) {
        // The other instances' editors keep showing what the shared record holds.
        if (skin == &kavo::vgSkin() && kavoVSTGetNumInstances() > 1) skin = new kavo::tVGSkin();
        skin->name = skinName;
        skin->scalePercent = resolved;
        __log(1, false, "kavoVSTEditor:loadImages(%s %d%%)", skin->name.c(), skin->scalePercent);
    }
    if (!skin->images) skin->images = new CBitmap*[count]();

    // Every image gets the record's factor, whichever variant was found for it.
    const double factor = skin->scalePercent / 100.0;
    // The images are decoded side by side: decoding is nearly all of the time an open takes.
    std::vector<std::string> decodable(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (pixelCounts[i] > 0) decodable[i] = paths[i].c();
    const std::vector<IPlatformBitmap*> decoded = VSTGUI::createBitmapsFromPaths(decodable);
    for (int i = 0; i < count; ++i) {
        if (pixelCounts[i] < 0) continue;
        const kavoStr& path = paths[i];
        IPlatformBitmap* pixels = decoded[i];
        if (!pixels) {
            __log(4, true, "kavoVSTEditor: failed to load image file : %s", path.c());
            continue;
        }
        pixels->setScaleFactor(factor);
        // A reload keeps the image object, so every control that shows it shows the new pixels.
        // The image object holds the pixels' one lasting reference; the one creating took goes now.
        if (skin->images[i])
            skin->images[i]->setPlatformBitmap(pixels);
        else
            skin->images[i] = new CBitmap(pixels);
        pixels->forget();
    }
    return true;
}

void kavoVSTEditor::reportSkinError(const kavoStr& subject, const kavoStr& detail) {
    // Without a window (the editor being built) the log alone tells; the window's open shows it.
    if (!frame) {
        __log(4, true, "%s - %s", subject.c(), detail.c());
        return;
    }
    char vendor[kVstVendorTextSize] = {};
    char product[kVstVendorTextSize] = {};
    if (auto* shell = dynamic_cast<AudioEffectX*>(kavoVSTEditorBase::effect)) {
        shell->getVendorString(vendor);
        shell->getProductString(product);
    }
    kavoStr title;
    title.format("%s %s", vendor, product);
    kavoErrorBox(subject, detail, title, window);
}

bool kavoVSTEditor::loadSkin(const kavoStr& name, int percent) {
    kavoStr used = name;
    const kavoStr folder = skinsRoot + name;
    if (!kavoFileExist(folder)) {
        __log(3, true, "kavoVSTEditor: skin folder not found: %s", folder.c());
        used = kFallbackSkin;
    }
    __log(1, false, "kavoVSTEditor:loadSkin(  %s %d%%)", used.c(), percent);
    bool loaded = loadImages(used, percent);
    // A skin refused whole leaves the images shown; with none shown yet, the fallback skin comes.
    if (!loaded && skinRefused && !skin->images && used.cmp(kFallbackSkin) != 0)
        loaded = loadImages(kFallbackSkin, percent);
    if (!loaded) return false;
    if (!loadColors()) {
        // Without its colours a skin's text shows in whatever colours came before, often dark on
        // dark: the fallback skin comes instead of it.
        const kavoStr file = skinsRoot + skin->name + "/" + kColorFile;
        const bool fallback = skin->name.cmp(kFallbackSkin) != 0;
        kavoStr detail;
        detail.format("The colour file is missing, cannot be read or is larger than %llu bytes. ",
                      static_cast<unsigned long long>(kavoFileCFG::kMaxFileBytes));
        kavoStr outcome;
        if (fallback)
            outcome.format("The skin \"%s\" is shown instead.", kFallbackSkin);
        else
            outcome = "Its text may be hard to read.";
        detail += outcome;
        reportSkinError(file, detail);
        return fallback && loadSkin(kFallbackSkin, percent);
    }
    if (!frame) return false;
    frame->invalid();
    return true;
}

void kavoVSTEditor::setSkin(const kavoStr& name, int percent) {
    kavo::tVGSkin* const record = skin;
    const kavoStr shown = skin->name;
    if (!name.isEmpty()) skin->name = name;
    if (percent >= 1) scalePercent = percent;
    setScale(scalePercent, 0, 0, nullptr);
    // The scale is a whole percent over 100; rounding gives that percent back where the product
    // falls just below it (2.3 x 100 is 229.99...).
    const int loaded = static_cast<int>(std::lround(scale * 100.0));
    loadSkin(skin->name, loaded);
    // A refused skin left the record's images as they were: it keeps the name they belong to.
    if (skinRefused && skin == record) record->name = shown;
    applySkin(loaded);
}

void kavoVSTEditor::applySkin(int) {
    if (skin == appliedSkin) return;
    if (skin->images) {
        for (int i = 0; i < controls.len(); ++i) {
            VSTGUI::CControl* control = controls.getItem(i)->getControl();
            if (!control) continue;
            const int at = findImageIndex(control->getBackground(), appliedSkin);
            if (at >= 0) control->setBackground(skin->images[at]);
        }
    }
    appliedSkin = skin;
}

// ---- Lookups -----------------------------------------------------------------------------------------

int kavoVSTEditor::findImageIndex(CBitmap* bitmap, kavo::tVGSkin* in) {
    const kavo::tVGSkin* record = in ? in : skin;
    // A control without a background must not match an empty slot.
    if (!bitmap || !record || !record->images) return -1;
    const int count = listedImageCount();
    for (int i = 0; i < count; ++i) {
        if (record->images[i] == bitmap) return i;
    }
    return -1;
}

CBitmap* kavoVSTEditor::findImage(const char* name) {
    lastImage = nullptr;
    lastImageRect = CRect();
    if (!skin->images || !name || !*name) return nullptr;
    const int at = kavo::vgFnameImages().bsearch(kavoStr(name));
    if (at >= 0) {
        lastImage = skin->images[at];
        if (lastImage) lastImageRect = CRect(0, 0, lastImage->getWidth(), lastImage->getHeight());
    }
    if (!lastImage) __log(3, true, "kavoVSTEditor::findImage(%s) - not found", name);
    return lastImage;
}

bool kavoVSTEditor::setControlImage(VSTGUI::CControl* control, const char* name) {
    if (!control) return false;
    if (!name || !*name) {
        control->setBackground(nullptr);
        return false;
    }
    CBitmap* image = findImage(name);
    if (!image) return false;
    control->setBackground(image);
    return true;
}

bool kavoVSTEditor::setFaderHandleImage(vgcFader* fader, const kavoStr& name) {
    if (!fader) return false;
    CBitmap* image = findImage(name.c());
    if (!image) return false;
    fader->setHandle(image);
    return true;
}

// ---- Freeing -----------------------------------------------------------------------------------------

bool kavoVSTEditor::freeImage(const char* name) {
    if (!skin->images || !name || !*name) return false;
    const int at = kavo::vgFnameImages().bsearch(kavoStr(name));
    if (at < 0) return false;
    CBitmap* image = skin->images[at];
    if (!freeImage(image)) return false;
    skin->images[at] = nullptr;
    if (lastImage == image) {
        lastImage = nullptr;
        lastImageRect = CRect();
    }
    return true;
}

bool kavoVSTEditor::freeImage(CBitmap* bitmap) {
    // The image object holds the only reference to its pixels that loading kept, so giving the
    // object up gives the pixels back too; a control that still shows it keeps both until it lets go.
    if (bitmap) bitmap->forget();
    return true;
}

void kavoVSTEditor::freeSkin(kavo::tVGSkin* record) {
    if (!record) return;
    if (record->images) {
        const int count = listedImageCount();
        for (int i = 0; i < count; ++i)
            freeImage(record->images[i]);
        delete[] record->images;
        record->images = nullptr;
    }
    delete[] record->colors;
    record->colors = nullptr;
    // No colour may be read from a table that is gone.
    record->colorCount = 0;
}

void kavoVSTEditor::freeSkins() {
    kavo::tVGSkin* shared = &kavo::vgSkin();
    const int32_t instances = kavoVSTGetNumInstances();
    // The other instances' editors still show the shared images.
    if (skin == shared && instances > 1) return;
    if (skin != shared && instances <= 1) freeSkin(shared);
    freeSkin(skin);
    if (skin != shared) {
        if (appliedSkin == skin) appliedSkin = shared;
        delete skin;
        // Left on the shared record, so that nothing after this finds a record that is gone.
        skin = shared;
    }
}

// ---- Colours -----------------------------------------------------------------------------------------

bool kavoVSTEditor::loadColors() {
    return loadColors(skinsRoot + skin->name + "/" + kColorFile);
}

bool kavoVSTEditor::loadColors(const kavoStr& path) {
    kavoFileCFG file(path, kavoFile::kRead | kavoFile::kText);
    // A file past the reader's bounds counts as one that cannot be read.
    if (file.getError() != 0 || !file.isOpened() || !file.load()) return false;
    auto* colors = new CColor[kavo::tVGSkin::kColorCount];
    std::fill(colors, colors + kavo::tVGSkin::kColorCount, kOpaqueWhite);
    kavoStr key;
    kavoStr value;
    for (int i = 0; i < 5; ++i) {
        for (const auto& [prefix, first] : {std::pair{"font-", int{kavo::tVGSkin::fontDefault}},
                                            std::pair{"back-", int{kavo::tVGSkin::backDefault}}}) {
            key = kavoStr(prefix) + kColorNames[i];
            if (file.getValue(key, &value) && !value.isEmpty()) colors[first + i] = kavo::colorFromHex(value);
        }
    }
    delete[] skin->colors;
    skin->colors = colors;
    skin->colorCount = kavo::tVGSkin::kColorCount;
    file.close();
    return true;
}
