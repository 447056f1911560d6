#include "tests/editor/shippedSkinEditor.h"

#include "editor/Ondrix_Editor.h"
#include "instrument/editorLink.h"
#include "platform/gui/CScrollView.h"
#include "platform/os/osScreens.h"
#include "tests/support/controlDriver.h"
#include "tools/skingen/skinImages.h"
#include "tools/skingen/skinWriter.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

constexpr float kSampleRate = 48000.0f;
constexpr int32_t kBlockSize = 512;

} // namespace

std::string writeShippedData(const tTempFolder& temp) {
    const std::string app = temp.file("app/Kestrova/Ondrix");
    std::string failed;
    if (writeSoundSet(app, &failed) != 0) return "the sound set was not written: " + failed;
    if (writeSkin(app + "/skins", skinImages(), &failed) != 0)
        return "the default skin was not written: " + failed;
    return "";
}

tShippedSkinEditor::tShippedSkinEditor() {
    // A screen that holds the window at 200 %, the largest scale the tests walk: on the default
    // 1920 x 1080 the editor would fit a smaller scale and draw every "200 %" page at it.
    osSetSingleScreen(2560, 1440);
    // The plug-in library installs this factory; the tests' entry point leaves it to the test.
    previousFactory = setEditorFactory(&makeOndrixEditor);
    instance = std::make_unique<tEngineInstance>(&vstEnterPlugin, tEngineInstance::tShellEditor::none);
    if (!instance->built()) {
        problem = "the instance was not built: " + instance->error();
        return;
    }
    host().start(kSampleRate, kBlockSize);
    shown = dynamic_cast<Ondrix_Editor*>(engine().editor);
    if (!shown || engine().getEditor() != static_cast<AEffEditor*>(shown)) {
        problem = "the host's open request made no instrument editor";
        return;
    }
    if (host().dispatch(effEditOpen, 0, 0, &parentWindow) != 1 || !shown->getFrame()) {
        problem = "the editor's window did not open";
        return;
    }
    input.setFrame(shown->getFrame());
    // The first idle rebuilds the views; the next ones show the values the rebuild re-sent.
    settle();
}

tShippedSkinEditor::~tShippedSkinEditor() {
    if (instance && instance->built()) {
        host().dispatch(effEditClose);
        instance->close();
    }
    instance.reset();
    setEditorFactory(previousFactory);
    osResetScreens();
}

CControl* tShippedSkinEditor::shownControl(int tag) const {
    return findShownControl(frame(), tag);
}

void tShippedSkinEditor::click(int tag, float v) {
    CControl* control = shownControl(tag);
    EXPECT_NE(control, nullptr) << "no control shown has the tag " << tag;
    if (!control) return;
    control->setValue(v);
    ctl::click(input, *control);
}

void tShippedSkinEditor::settle() {
    // A shown value may queue others (a page that opens asks for its values); a few rounds end it.
    constexpr int kMostRounds = 8;
    host().dispatch(effEditIdle);
    for (int round = 0; round < kMostRounds && shown->getPendingParamChanges() > 0; ++round)
        host().dispatch(effEditIdle);
}

void forEachShownControl(const CViewContainer& container, const std::function<void(CControl&)>& visit) {
    for (int32_t i = 0; i < container.getNbViews(); ++i) {
        CView* view = container.getView(i);
        if (auto* list = dynamic_cast<CScrollView*>(view)) {
            if (CViewContainer* inner = list->getContainer()) forEachShownControl(*inner, visit);
        } else if (auto* inner = dynamic_cast<CViewContainer*>(view)) {
            forEachShownControl(*inner, visit);
        } else if (auto* control = dynamic_cast<CControl*>(view)) {
            visit(*control);
        }
    }
}

CControl* findShownControl(const CViewContainer& container, int tag) {
    CControl* found = nullptr;
    forEachShownControl(container, [&](CControl& control) {
        if (!found && control.getTag() == tag) found = &control;
    });
    return found;
}

CRect frameRectOf(const CView& view) {
    const CRect& size = view.getViewSize();
    CPoint topLeft(size.left, size.top), bottomRight(size.right, size.bottom);
    // The view's rectangle lies in its parent's space.
    view.localToFrame(topLeft);
    view.localToFrame(bottomRight);
    return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}
