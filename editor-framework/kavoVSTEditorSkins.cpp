// The skinned editor's skins, images and colours. Until the skin reader arrives these keep the
// editor without images: nothing loads, no image is found, every control is drawn without one.
#include "editor-framework/kavoVSTEditor.h"

namespace kavo {

ferolSortableArray<kavoStr> vgFnameImages;
tVGSkin vgSkin;

} // namespace kavo

namespace {

// The list getSkins hands out; refilled at every call.
ferolArrayString skinNames;

} // namespace

bool kavoVSTEditor::loadImageList() {
    return false;
}

ferolArrayString* kavoVSTEditor::getSkins() {
    skinNames.removeAll();
    return &skinNames;
}

void kavoVSTEditor::setSkin(const kavoStr&, int) {}

bool kavoVSTEditor::loadSkin(const kavoStr&, int) {
    return false;
}

void kavoVSTEditor::applySkin(int) {}

int kavoVSTEditor::findImageIndex(VSTGUI::CBitmap*, kavo::tVGSkin*) {
    return -1;
}

VSTGUI::CBitmap* kavoVSTEditor::findImage(const char*) {
    lastImage = nullptr;
    lastImageRect = VSTGUI::CRect();
    return nullptr;
}

bool kavoVSTEditor::setControlImage(VSTGUI::CControl*, const char*) {
    return false;
}

bool kavoVSTEditor::setFaderHandleImage(vgcFader*, const kavoStr&) {
    return false;
}

bool kavoVSTEditor::freeImage(const char*) {
    return false;
}

bool kavoVSTEditor::freeImage(VSTGUI::CBitmap*) {
    return false;
}

void kavoVSTEditor::freeSkin(kavo::tVGSkin*) {}

void kavoVSTEditor::freeSkins() {}

void kavoVSTEditor::makeSkinImagePath(kavoStr*, const kavoStr&, const kavoStr&) {}

int kavoVSTEditor::makeSkinImagePathExistScale(kavoStr*, const kavoStr&, const kavoStr&, int) {
    return 0;
}

bool kavoVSTEditor::loadImages(const kavoStr&, int) {
    return false;
}

bool kavoVSTEditor::loadColors() {
    return false;
}

bool kavoVSTEditor::loadColors(const kavoStr&) {
    return false;
}
