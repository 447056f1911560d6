// The skinned editor's control factories over a test skin of synthetic images: the control each
// builds, its rectangle from one frame of the image, its tag and listener, its registration in
// creation order and the last control rectangle; names that are not listed; frame counts below 1.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVGSkin.h"
#include "platform/gui/CBitmap.h"
#include "tests/support/editorHarness.h"
#include "tests/support/guiHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testSkin.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace VSTGUI;

// Synthetic images the skin is written from. The cases below expect one frame to be a share of the
// height for most entries, but half the width for "vmeter" and "vfader": 20 / 2 gives their
// 10-wide controls. Knob: 2048 / 64 gives a 32 by 32 frame; onoff: 30 / 2 gives 40 by 15; switch:
// 64 / 4 gives 16 by 16.
const std::vector<tTestImage> kImages = {
    {"onoff", 40, 30, 2},  {"knob", 32, 2048, 64}, {"vmeter", 20, 100, 2, {1}, true},
    {"hmeter", 60, 10, 2}, {"label", 100, 20},     {"strip", 30, 40, 3},
    {"switch", 16, 64, 4}, {"hfader", 100, 20, 2}, {"vfader", 20, 100, 2, {1}, true},
    {"handle", 10, 10},    {"env", 8, 8},
};

// Passed to mkArea and compared with the area's getColor, so a factory that dropped or altered the
// colour fails that case.
constexpr CColor kAreaColour = {10, 20, 30, 255};

// Builds the exact log line a failed image lookup writes, so the missing-name test can count that
// line for one name and not just any "not found".
std::string notFound(const std::string& name) {
    return "kavoVSTEditor::findImage(" + name + ") - not found";
}

// The skinned test editor, open on the null platform, with the test skin loaded at 100 %.
class Factories : public ::testing::Test {
protected:
    // Order matters: the cached image list is emptied before the files are written, and the skins
    // root is set before the list and skin load. The log is cleared last so each test counts only
    // lines from its own factory calls.
    void SetUp() override {
        // The image list is read once per process; every test here starts from its own.
        kavo::vgFnameImages().removeAll();
        ASSERT_TRUE(skins.writeList(kImages));
        ASSERT_TRUE(skins.writeSkin("Default", kImages));
        ASSERT_TRUE(skins.writeColors("Default", {{"font-default", "FFFFFFFF"}}));
        // The editor comes from the loaded plug-in through editorOf, so it is owned there and the
        // fixture keeps only the pointer.
        ASSERT_TRUE(host.loadEffect(&SkinnedTestSynth::build));
        editor = SkinnedTestSynth::editorOf(host.plugin());
        ASSERT_NE(editor, nullptr);
        editor->setSkinsRoot(skins.root());
        ASSERT_TRUE(editor->open(&parent));
        ASSERT_TRUE(editor->loadImageList());
        ASSERT_TRUE(editor->loadSkin("Default", 100));
        log.clear();
    }

    // Runs a factory and checks what every factory promises: one registry record (none for a
    // container) that holds the control returned, and the control in the frame afterwards.
    CView* make(const std::function<CView*(kavoVSTEditor&)>& factory, bool registers = true) {
        // Counting before the call lets the check below demand exactly one new record for a
        // control and none for a container.
        const int before = editor->registryCount();
        CView* view = factory(*editor);
        EXPECT_NE(view, nullptr);
        // EXPECT_NE does not stop the test, so this return keeps the registry checks and add from
        // running on a null view.
        if (!view) return nullptr;
        EXPECT_EQ(editor->registryCount(), before + (registers ? 1 : 0));
        // The count test guards the lookup: without a new record, index count - 1 would check an
        // older control, or -1 on an empty registry.
        if (registers && editor->registryCount() > before) {
            EXPECT_EQ(editor->registryControl(editor->registryCount() - 1), view);
        }
        // Every case goes on to check what add returns, not the factory's own pointer.
        return editor->add(view);
    }

    // Every lookup goes through findImage, so a name that is not listed here would add its own
    // "not found" line to the log.
    CBitmap* image(const char* name) { return editor->findImage(name); }

    tTempFolder temp;
    tTestSkinWriter skins{temp.file("skins")};
    tLogLines log;
    tNullPlatformScope platform;
    tEditorHost host;
    tSkinnedTestEditor* editor = nullptr;
    int parent = 0;
};

// One factory call with everything the loop checks. The type must match exactly, since
// typeid(*view) is compared, so a subclass of the expected control fails.
struct FactoryCase {
    const char* call;
    std::function<CView*(kavoVSTEditor&)> factory;
    const std::type_info& type;
    CRect rect;
    // The last control rectangle afterwards; none: as it was before.
    std::optional<CRect> last;
    // The image the control shows; null for none.
    const char* background;
    // False for containers, which add no registry record and are not CControl, so the listener
    // check is skipped for them.
    bool registers = true;
    // Whatever else the case checks on the control.
    std::function<void(CView&)> more = nullptr;
};

TEST_F(Factories, EachFactoryBuildsItsControlFromOneFrameOfTheImage) {
    // Reading the rectangles: a frame count of 0 or -3 gives the whole image (knob 32 by 2048,
    // vfader 20 by 100). Sized factories keep the given width and height but leave the last
    // rectangle at the image's full size: label 80 by 14 against 100 by 20 from (5, 5) gives (5,
    // 5, 105, 25); env gives (5, 6, 13, 14).
    const std::vector<FactoryCase> cases = {
        {"mkOnoff2(10, 20, onoff, 5)", [](kavoVSTEditor& e) { return e.mkOnoff2(10, 20, "onoff", 5); },
         typeid(vgcOnOffButton), CRect(10, 20, 50, 35), CRect(10, 20, 50, 35), "onoff"},
        // The area follows a factory that set the last rectangle, so "unchanged" shows.
        {"mkArea", [](kavoVSTEditor& e) { return e.mkArea(1, 2, 30, 40, 6, kAreaColour); }, typeid(vgcArea),
         CRect(1, 2, 31, 42), std::nullopt, nullptr, true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcArea&>(v).getColor(), kAreaColour); }},
        {"mkAKnob(0, 0, knob, 7, 64)", [](kavoVSTEditor& e) { return e.mkAKnob(0, 0, "knob", 7, 64); },
         typeid(vgcAnimKnob), CRect(0, 0, 32, 32), CRect(0, 0, 32, 32), "knob", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcAnimKnob&>(v).getNumSubPixmaps(), 64); }},
        {"mkAKnob with n = 0", [](kavoVSTEditor& e) { return e.mkAKnob(0, 0, "knob", 7, 0); },
         typeid(vgcAnimKnob), CRect(0, 0, 32, 2048), CRect(0, 0, 32, 2048), "knob", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcAnimKnob&>(v).getNumSubPixmaps(), 1); }},
        {"mkVMeter", [](kavoVSTEditor& e) { return e.mkVMeter(0, 0, "vmeter", 8); }, typeid(vgcLvMeter),
         CRect(0, 0, 10, 100), CRect(0, 0, 10, 100), "vmeter", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcLvMeter&>(v).getStyle(), kVertical | kBottom); }},
        {"mkHMeter", [](kavoVSTEditor& e) { return e.mkHMeter(3, 4, "hmeter", 8); }, typeid(vgcLvMeter),
         CRect(3, 4, 63, 9), CRect(3, 4, 63, 9), "hmeter", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcLvMeter&>(v).getStyle(), kHorizontal | kLeft); }},
        {"mkLabel(5, 5, 80, 14, label, 3)",
         [](kavoVSTEditor& e) { return e.mkLabel(5, 5, 80, 14, "label", 3); }, typeid(vgcTextLabel),
         CRect(5, 5, 85, 19), CRect(5, 5, 105, 25), "label", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcTextLabel&>(v).getNumLines(), 1); }},
        {"mkEdit", [](kavoVSTEditor& e) { return e.mkEdit(5, 5, 80, 14, "label", 3, true); },
         typeid(vgcTextEdit), CRect(5, 5, 85, 19), CRect(5, 5, 105, 25), "label", true,
         [](CView& v) { EXPECT_TRUE(static_cast<vgcTextEdit&>(v).isReturnOnly()); }},
        {"mkDrop", [](kavoVSTEditor& e) { return e.mkDrop(6, 7, 80, 14, "label", 3); },
         typeid(vgcDropdownList), CRect(6, 7, 86, 21), CRect(6, 7, 106, 27), "label", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcDropdownList&>(v).getStyle(), kNoFrame | kCheckStyle); }},
        {"mkEnvComp", [](kavoVSTEditor& e) { return e.mkEnvComp(5, 6, 60, 8, "env", 4); },
         typeid(vgcMultiFaderComponent), CRect(5, 6, 65, 14), CRect(5, 6, 13, 14), nullptr, true,
         [](CView& v) { EXPECT_NE(static_cast<vgcMultiFaderComponent&>(v).getHandle(), nullptr); }},
        // A third of 40 stays a fractional coordinate.
        {"mkBack with n = 3", [](kavoVSTEditor& e) { return e.mkBack(1, 2, "strip", 4, 3); },
         typeid(vgcMovieBitmap), CRect(1, 2, 31, 2 + 40.0 / 3), CRect(1, 2, 31, 2 + 40.0 / 3), "strip", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcMovieBitmap&>(v).getNumSubPixmaps(), 1); }},
        {"mkBack with n = 0", [](kavoVSTEditor& e) { return e.mkBack(1, 2, "strip", 4, 0); },
         typeid(vgcMovieBitmap), CRect(1, 2, 31, 42), CRect(1, 2, 31, 42), "strip"},
        {"mkKick", [](kavoVSTEditor& e) { return e.mkKick(0, 1, "onoff", 2); }, typeid(vgcKickButton),
         CRect(0, 1, 40, 16), CRect(0, 1, 40, 16), "onoff"},
        {"mkOnoff4", [](kavoVSTEditor& e) { return e.mkOnoff4(2, 0, "switch", 2); }, typeid(vgcOnOffSwitch),
         CRect(2, 0, 18, 16), CRect(2, 0, 18, 16), "switch"},
        {"mkPlayKey", [](kavoVSTEditor& e) { return e.mkPlayKey(0, 0, "onoff", 2); }, typeid(vgcPlayKeyboard),
         CRect(0, 0, 40, 15), CRect(0, 0, 40, 15), "onoff"},
        {"mkPlayOnoff2", [](kavoVSTEditor& e) { return e.mkPlayOnoff2(0, 0, "onoff", 2); },
         typeid(vgcPlayOnOffButton), CRect(0, 0, 40, 15), CRect(0, 0, 40, 15), "onoff"},
        {"mkHFader", [](kavoVSTEditor& e) { return e.mkHFader(2, 3, "hfader", "handle", 9, 2); },
         typeid(vgcFader), CRect(2, 3, 102, 13), CRect(2, 3, 102, 13), "hfader", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcFader&>(v).getStyle(), kHorizontal | kLeft); }},
        {"mkHFader with n = 0", [](kavoVSTEditor& e) { return e.mkHFader(2, 3, "hfader", "handle", 9, 0); },
         typeid(vgcFader), CRect(2, 3, 102, 23), CRect(2, 3, 102, 23), "hfader"},
        {"mkVFader", [](kavoVSTEditor& e) { return e.mkVFader(2, 3, "vfader", "handle", 9, 2); },
         typeid(vgcFader), CRect(2, 3, 12, 103), CRect(2, 3, 12, 103), "vfader", true,
         [](CView& v) { EXPECT_EQ(static_cast<vgcFader&>(v).getStyle(), kVertical | kBottom); }},
        {"mkVFader with n = -3", [](kavoVSTEditor& e) { return e.mkVFader(2, 3, "vfader", "handle", 9, -3); },
         typeid(vgcFader), CRect(2, 3, 22, 103), CRect(2, 3, 22, 103), "vfader"},
        {"mkContainer(x, y, name)", [](kavoVSTEditor& e) { return e.mkContainer(4, 5, "label"); },
         typeid(CViewContainer), CRect(4, 5, 104, 25), CRect(4, 5, 104, 25), "label", false},
        {"mkContainer(x, y, w, h, name)",
         [](kavoVSTEditor& e) { return e.mkContainer(4, 5, 30, 40, "onoff"); }, typeid(CViewContainer),
         CRect(4, 5, 34, 45), CRect(4, 5, 44, 35), "onoff", false},
        {"mkContainer(x, y, w, h, bitmap)",
         [](kavoVSTEditor& e) { return e.mkContainer(7, 8, 30, 40, e.findImage("label")); },
         typeid(CViewContainer), CRect(7, 8, 37, 48), std::nullopt, "label", false},
    };
    // Cases run in order on one editor, so each factory sees the registry and last rectangle the
    // earlier cases left.
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.call);
        // Taken per case, so std::nullopt means "this factory left the last rectangle alone", not
        // "equal to the first value".
        const CRect lastBefore = editor->getLastControlRect();
        CView* view = make(c.factory, c.registers);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(typeid(*view), c.type);
        EXPECT_EQ(view->getViewSize(), c.rect);
        EXPECT_EQ(editor->getLastControlRect(), c.last.value_or(lastBefore));
        // Expected backgrounds are fetched by name, so a case passes only if the control holds the
        // very bitmap the editor's lookup returns.
        EXPECT_EQ(view->getBackground(), c.background ? image(c.background) : nullptr);
        if (auto* control = dynamic_cast<CControl*>(view)) {
            EXPECT_EQ(control->getListener(), editor);
        }
        if (c.more) c.more(*view);
    }
    // Zero here covers every lookup the cases make, including the fader handles and the bitmap
    // passed to the last container.
    EXPECT_EQ(log.count("not found"), 0);
}

// Registry records keep creation order: the two newest records are the onoff and then the knob.
TEST_F(Factories, ControlsAreFoundByTheirTagsInCreationOrder) {
    CView* first = make([](kavoVSTEditor& e) { return e.mkOnoff2(10, 20, "onoff", 5); });
    CView* second = make([](kavoVSTEditor& e) { return e.mkAKnob(0, 0, "knob", 7, 64); });
    const int count = editor->registryCount();
    EXPECT_EQ(editor->registryControl(count - 2), first);
    EXPECT_EQ(editor->registryControl(count - 1), second);
    // Tags are indexed only by onCreated; doSetParameter and doGetParameter below rely on that
    // index to reach tags 7 and 5.
    editor->onCreated();
    editor->doSetParameter(7, 0.25f);
    EXPECT_EQ(static_cast<CControl*>(second)->getValue(), 0.25f);
    EXPECT_EQ(editor->doGetParameter(5), static_cast<CControl*>(first)->getValue());
}

// The last image rectangle is the back's full image (100 by 20 or 20 by 100), not the 10 by 10
// handle. So the back is looked up last, and the handle is still held by the fader.
TEST_F(Factories, TheFaderFactoriesLookTheHandleUpBeforeTheBack) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "mkVFader" : "mkHFader");
        const char* back = vertical ? "vfader" : "hfader";
        auto* fader = static_cast<vgcFader*>(make([&](kavoVSTEditor& e) {
            return vertical ? e.mkVFader(0, 0, back, "handle", 3, 2) : e.mkHFader(0, 0, back, "handle", 3, 2);
        }));
        EXPECT_EQ(editor->getLastImageRect(), vertical ? CRect(0, 0, 20, 100) : CRect(0, 0, 100, 20));
        EXPECT_EQ(fader->getHandle(), image("handle"));
    }
}

// A listed-but-missing name still yields a control with no background. Controls sized by their
// image become zero-size at (7, 8); sized ones keep 30 by 20.
TEST_F(Factories, ANameNotListedStillBuildsTheControlAndLogsOneLine) {
    struct MissingCase {
        const char* call;
        std::function<CView*(kavoVSTEditor&)> factory;
        // The control's rectangle: with no size for a control sized by its image.
        CRect rect;
        bool registers = true;
    };
    // A rectangle of zero width and height at the given position.
    const CRect none(7, 8, 7, 8);
    const CRect given(7, 8, 37, 28);
    const std::vector<MissingCase> cases = {
        {"mkOnoff2", [](kavoVSTEditor& e) { return e.mkOnoff2(7, 8, "missing", 1); }, none},
        {"mkOnoff4", [](kavoVSTEditor& e) { return e.mkOnoff4(7, 8, "missing", 1); }, none},
        {"mkKick", [](kavoVSTEditor& e) { return e.mkKick(7, 8, "missing", 1); }, none},
        {"mkPlayKey", [](kavoVSTEditor& e) { return e.mkPlayKey(7, 8, "missing", 1); }, none},
        {"mkPlayOnoff2", [](kavoVSTEditor& e) { return e.mkPlayOnoff2(7, 8, "missing", 1); }, none},
        {"mkBack", [](kavoVSTEditor& e) { return e.mkBack(7, 8, "missing", 1, 2); }, none},
        {"mkAKnob", [](kavoVSTEditor& e) { return e.mkAKnob(7, 8, "missing", 1, 31); }, none},
        {"mkHMeter", [](kavoVSTEditor& e) { return e.mkHMeter(7, 8, "missing", 1); }, none},
        {"mkVMeter", [](kavoVSTEditor& e) { return e.mkVMeter(7, 8, "missing", 1); }, none},
        {"mkHFader", [](kavoVSTEditor& e) { return e.mkHFader(7, 8, "missing", "handle", 1, 2); }, none},
        {"mkVFader", [](kavoVSTEditor& e) { return e.mkVFader(7, 8, "missing", "handle", 1, 2); }, none},
        {"mkLabel", [](kavoVSTEditor& e) { return e.mkLabel(7, 8, 30, 20, "missing", 1); }, given},
        {"mkEdit", [](kavoVSTEditor& e) { return e.mkEdit(7, 8, 30, 20, "missing", 1, false); }, given},
        {"mkDrop", [](kavoVSTEditor& e) { return e.mkDrop(7, 8, 30, 20, "missing", 1); }, given},
        {"mkEnvComp", [](kavoVSTEditor& e) { return e.mkEnvComp(7, 8, 30, 20, "missing", 1); }, given},
        {"mkContainer(x, y, name)", [](kavoVSTEditor& e) { return e.mkContainer(7, 8, "missing"); }, none,
         false},
        {"mkContainer(x, y, w, h, name)",
         [](kavoVSTEditor& e) { return e.mkContainer(7, 8, 30, 20, "missing"); }, given, false},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.call);
        log.clear();
        CView* view = make(c.factory, c.registers);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewSize(), c.rect);
        EXPECT_EQ(view->getBackground(), nullptr);
        // The last rectangle is this zero-size one even for factories given a width and height,
        // since with no image there is no image size to record.
        EXPECT_EQ(editor->getLastControlRect(), none);
        // Exactly one line for the missing name, and no other "not found" line: the fader cases
        // still find "handle", so only the back's lookup fails.
        EXPECT_EQ(log.count(notFound("missing")), 1);
        EXPECT_EQ(log.count("not found"), 1);
    }
}

} // namespace
