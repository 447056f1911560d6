// The captions the editor writes for its controls: every control of a page that changes a value or
// acts carries one, unless its skin image already shows its word; each caption is a readable line
// inside its panel that covers no control and no other caption.
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "platform/gui/CScrollView.h"
#include "platform/gui/CTextLabel.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using E = Ondrix_Editor;
using Captions = EditorTest;

constexpr int kMinCaptionHeight = 8;

// Controls that need no caption of the editor's: the keys and the pads (which show their slots'
// names), the browser's rows and the text controls that show their own name, and the RAM switch,
// which shows no image and changes nothing a musician hears. Buttons whose word only their skin
// image carries are named too: a skin without the words shows blank buttons.
bool speaksForItself(int tag) {
    static const std::set<int> words = {tagVersionLine, evBulkUpdate, tagCategoryLine, evProgramName,
                                        tagRamsSwitch};
    if (words.count(tag)) return true;
    // The browser's rows are their own names.
    if (tag >= prm::browserCategories && tag < prm::browserPatches + E::numPatchRows) return true;
    const auto in = [tag](int first, int count) { return tag >= first && tag < first + count; };
    return in(evKey, 128) || in(evDrumPad, numDrumPads);
}

bool meets(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string where(const CRect& r) {
    return std::to_string(static_cast<int>(r.left)) + "," + std::to_string(static_cast<int>(r.top)) + " " +
           std::to_string(static_cast<int>(r.getWidth())) + "x" +
           std::to_string(static_cast<int>(r.getHeight()));
}

// The controls of a panel (the direct-input areas, which lie invisible beside their controls, and
// the envelope displays left out).
std::vector<CControl*> controlsIn(const CViewContainer* panel) {
    std::vector<CControl*> found;
    for (int32_t i = 0; i < panel->getNbViews(); ++i) {
        auto* control = dynamic_cast<CControl*>(panel->getView(i));
        if (control && !dynamic_cast<vgcArea*>(control)) found.push_back(control);
    }
    return found;
}

TEST_F(Captions, EveryControlOfThePagesIsNamedByAReadableCaptionThatMeetsNoOtherControl) {
    tOndrixEditorProbe& editor = ed.editor();
    std::map<CControl*, CControl*> captionOf;
    std::set<CControl*> captions;
    for (const E::tCaptionLink& link : editor.captionLinks()) {
        captionOf[link.control] = link.caption;
        captions.insert(link.caption);
    }
    const std::map<int, const char*> panels = {{E::panelKeyboard, "keyboard"}, {E::panelMixer, "mixer"},
                                               {E::panelSetup, "setup"},       {E::panelMelody, "melody"},
                                               {E::panelDrum, "drum"},         {E::panelSeq, "sequencer"},
                                               {E::panelBrowser, "browser"}};
    for (const auto& [n, name] : panels) {
        SCOPED_TRACE(name);
        CViewContainer* panel = editor.panel(n);
        ASSERT_NE(panel, nullptr);
        const CRect bounds(0, 0, panel->getViewSize().getWidth(), panel->getViewSize().getHeight());
        const std::vector<CControl*> all = controlsIn(panel);
        for (CControl* control : all) {
            const int tag = control->getTag();
            if (captions.count(control)) {
                const CRect r = control->getViewSize();
                EXPECT_GE(r.getHeight(), kMinCaptionHeight) << where(r);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= bounds.right && r.bottom <= bounds.bottom)
                    << where(r);
                for (CControl* other : all)
                    if (other != control && meets(r, other->getViewSize()))
                        ADD_FAILURE() << "caption at " << where(r) << " meets tag " << other->getTag()
                                      << " at " << where(other->getViewSize());
                continue;
            }
            if (tag < 0 || speaksForItself(tag)) continue;
            const auto found = captionOf.find(control);
            EXPECT_TRUE(found != captionOf.end() && found->second)
                << "tag " << tag << " at " << where(control->getViewSize()) << " has no caption";
        }
    }
}

} // namespace

namespace {

// The hover read-out names the control under the mouse and nothing once the mouse is off it.
TEST_F(Captions, TheReadOutClearsItsNameWhenTheMouseLeavesAControlWithAParameter) {
    tOndrixEditorProbe& editor = ed.editor();
    editor.openMixer();
    const int volume = prm::chanIndex(0, prm::chanVolume);
    editor.addControl(new vgcControl(CRect(600, 300, 640, 340), &editor, volume, nullptr));
    ed.mouseAt(620, 320);
    ed.idle();
    ASSERT_EQ(editor.indicatedParameter(), volume);
    EXPECT_NE(dynamic_cast<CTextLabel*>(editor.shown().indicatorName)->getText(), std::string());
    // The page's background beside the strips: no control there.
    ed.mouseAt(157 + 560, 100);
    ed.idle();
    EXPECT_EQ(editor.indicatedParameter(), -1);
    EXPECT_EQ(dynamic_cast<CTextLabel*>(editor.shown().indicatorName)->getText(), std::string());
}

} // namespace

namespace {

// The pads name their slots as the loaded kit does: each pad's name is its slot's wave, the one
// the wave field shows for the slot chosen.
TEST_F(Captions, TheDrumPadsShowTheNamesOfTheirSlotsInTheLoadedKit) {
    tOndrixEditorProbe& editor = ed.editor();
    constexpr int kDrumChannel = 9; // the rhythm part of a new instance
    editor.setCurChan(kDrumChannel);
    editor.openEdit(true);
    ed.settle();
    const E::tPlayControls& play = editor.playControls();
    int named = 0;
    for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
        auto* name = dynamic_cast<CTextLabel*>(play.padName[slot]);
        ASSERT_NE(name, nullptr) << "slot " << slot;
        EXPECT_FALSE(name->getMouseEnabled()) << "the pad under it takes the click";
        if (*name->getText()) ++named;
    }
    EXPECT_GT(named, 0) << "the kit names its slots";
    const int slot = ed.engine().prmGetCurDrumSlot(kDrumChannel);
    const auto* wave = dynamic_cast<CTextLabel*>(editor.shown().drumSlot[prm::drumWave - prm::modeFirst]);
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(dynamic_cast<CTextLabel*>(play.padName[slot])->getText(), wave->getText());
}

} // namespace

namespace {

// The step numbers under the grid name the steps of the part shown.
TEST_F(Captions, TheStepNumbersFollowThePartShown) {
    tOndrixEditorProbe& editor = ed.editor();
    editor.openSeq();
    const auto numberUnder = [&](int lane, int column) {
        for (const E::tCaptionLink& link : editor.captionLinks())
            if (link.control == editor.seqGridControls().note[lane][column])
                return std::string(dynamic_cast<CTextLabel*>(link.caption)->getText());
        return std::string("no caption");
    };
    EXPECT_EQ(numberUnder(0, 0), "1");
    EXPECT_EQ(numberUnder(4, 15), "16");
    ed.engine().setParam(prm::chanIndex(0, prm::seqPart), 1.0f / (E::numSeqParts - 1));
    ed.settle();
    EXPECT_EQ(numberUnder(0, 0), "17");
    EXPECT_EQ(numberUnder(4, 15), "32");
}

} // namespace
