// The control dispatch: what a click, double click, wheel turn, drop, right click or text commit on
// each kind of control does, driven through the kit's dispatch and the editor's own listener. The
// engine is a noting Ondrix (notingOndrix.h), so every test sees what reached the engine and in
// which order; what reached the pages shows in the menus, dialogs, values, selections and controls
// that follow.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor/controlEvent.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/voices/poly.h"
#include "platform/gui/IDataPackage.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/support/callRecord.h"
#include "tests/support/controlDriver.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// Tags of controls the panels will make.
constexpr int tagPanic = 28641;
constexpr int tagAuditionLeft = 28642;
constexpr int tagAuditionRight = 28643;
constexpr int tagRootArea = 28645;
constexpr int tagCategoryRows = prm::browserCategories;
constexpr int tagPatchRows = prm::browserPatches;
constexpr int tagChanLamps = prm::chanList + 16;

TEST(ControlValueDecoding, EveryCodeByItsExactRange) {
    const struct {
        float reported;
        tControlAction action;
        float value;
    } cases[] = {
        {-1.25f, tControlAction::rightClick, 0.25f}, {-1.0f, tControlAction::rightClick, 0.0f},
        {3.0f, tControlAction::areaClick, 3.0f},     {2.999f, tControlAction::value, 2.999f},
        {4.0f, tControlAction::value, 4.0f},         {5.4f, tControlAction::doubleClick, 0.4f},
        {6.0f, tControlAction::doubleClick, 1.0f},   {6.99f, tControlAction::doubleClick, 1.99f},
        {7.0f, tControlAction::wheel, -0.5f},        {7.55f, tControlAction::wheel, 0.05f},
        {8.99f, tControlAction::wheel, 1.49f},       {9.25f, tControlAction::drop, 0.25f},
        {10.0f, tControlAction::drop, 1.0f},         {11.0f, tControlAction::textCommit, 11.0f},
        {12.0f, tControlAction::drop, 3.0f},         {0.5f, tControlAction::value, 0.5f},
        {1.0f, tControlAction::value, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        const tControlEvent event = decodeControlValue(c.reported);
        EXPECT_EQ(event.action, c.action);
        EXPECT_NEAR(event.value, c.value, 1e-5f);
    }
    EXPECT_EQ(decodeControlValue(std::nanf("")).action, tControlAction::value);
}

// The first item of a menu, depth first, that can be chosen and is not ticked: a choice that
// changes the value the menu shows.
std::optional<OsMenuPath> otherChoice(const std::vector<OsMenuItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const OsMenuItem& item = items[i];
        if (item.separator || item.disabled) continue;
        if (!item.submenu.empty()) {
            if (std::optional<OsMenuPath> below = otherChoice(item.submenu)) {
                below->insert(below->begin(), static_cast<int32_t>(i));
                return below;
            }
        } else if (!item.ticked) {
            return OsMenuPath{static_cast<int32_t>(i)};
        }
    }
    return std::nullopt;
}

// Every stored value, to compare before and after.
std::vector<float> allValues(Ondrix& engine) {
    std::vector<float> values(prm::numParams);
    for (int i = 0; i < prm::numParams; ++i)
        values[static_cast<std::size_t>(i)] = engine.getParam(i);
    return values;
}

// The titles of a menu's top level.
Strings titlesOf(const OsMenuRequest& menu) {
    Strings titles;
    for (const OsMenuItem& item : menu.items)
        titles.push_back(item.title);
    return titles;
}

// The parameters whose values differ from `before`.
std::vector<int> changedParams(Ondrix& engine, const std::vector<float>& before) {
    std::vector<int> changed;
    for (int i = 0; i < prm::numParams; ++i)
        if (engine.getParam(i) != before[static_cast<std::size_t>(i)]) changed.push_back(i);
    return changed;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        // The dispatch's part ends at the browser's calls; what the browser then does, its own
        // tests check.
        editor().recordBrowserOnly(true);
        editor().clearRecord();
        clearNotedCalls();
    }

    tOndrixEditorProbe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }

    // The next free place of the window: twelve columns of 50 x 14 pixels.
    CRect nextPlace() {
        const int i = placed++;
        const double x = 8 + (i % 12) * 60;
        const double y = 8 + (i / 12) * 18;
        return CRect(x, y, x + 50, y + 14);
    }
    // Controls of the kinds the panels make, at the next free place.
    vgcControl* hot(int tag) {
        return editor().addControl(new vgcControl(nextPlace(), &editor(), tag, nullptr));
    }
    vgcArea* area(int tag) {
        return editor().addControl(new vgcArea(nextPlace(), &editor(), tag, CColor{0, 0, 0, 0}));
    }
    vgcTextLabel* label(int tag, long style = 0) {
        return editor().addControl(new vgcTextLabel(nextPlace(), &editor(), tag, nullptr, "", 1, style));
    }
    vgcTextEdit* field(int tag, const char* text = "") {
        return editor().addControl(new vgcTextEdit(nextPlace(), &editor(), tag, nullptr, text, 0, true));
    }
    vgcOnOffButton* button(int tag) {
        return editor().addControl(new vgcOnOffButton(nextPlace(), &editor(), tag, nullptr, 0));
    }
    vgcKickButton* kick(int tag) {
        return editor().addControl(new vgcKickButton(nextPlace(), &editor(), tag, nullptr));
    }
    vgcKnob* knob(int tag) {
        return editor().addControl(new vgcKnob(nextPlace(), &editor(), tag, nullptr, nullptr));
    }
    vgcFader* fader(int tag, CViewContainer* into = nullptr) {
        return editor().addControl(
            new vgcFader(nextPlace(), &editor(), tag, nullptr, nullptr, kHorizontal, CPoint()), into);
    }
    // The read-out's value field in its place.
    vgcTextEdit* valueField() {
        vgcTextEdit* made = field(evBulkUpdate);
        editor().placeParamValueField(made);
        return made;
    }
    bool fieldHasFocus(vgcTextEdit* made) {
        return ed.input().frame().getFocusView() == made && made->isFieldOpen();
    }
    // Ends any edit and forgets what was recorded.
    void forget() {
        ed.input().frame().setFocusView(nullptr);
        editor().clearRecord();
        clearNotedCalls();
    }
    // Runs `act` with the menu it opens answered by an item other than the ticked one; the
    // parameters that changed.
    std::vector<int> changedByAnotherChoice(const std::function<void()>& act) {
        const std::vector<float> before = allValues(engine());
        ed.chooser.onRequest([this](const tChooser::Request& request) {
            if (const std::optional<OsMenuPath> path = otherChoice(request.menu.items))
                ed.chooser.choosePath(*path);
        });
        act();
        ed.chooser.onRequest(nullptr);
        ed.chooser.cancel();
        return changedParams(engine(), before);
    }
    // The voices of the channel whose key is held.
    int heldVoices(int chan) {
        int held = 0;
        for (const tPoly& voice : engine().stateLive.chan[chan].poly)
            held += (voice.flags & tPoly::keyHeld) && !(voice.flags & tPoly::fadeRequest) ? 1 : 0;
        return held;
    }
    // The engine calls that change the instance, of the given names.
    Strings engineCalls(std::initializer_list<const char*> names) { return notedEngineCalls(names); }
    Strings writes() { return notedEngineCalls({"setParam", "setParamAutomated", "setParamDirectInput"}); }

    tEditorHarness ed{&notingOndrixEntry};
    int placed = 0;
};

// ---- The event codes over the kinds of controls ---------------------------------------------------

enum class tAct { click, doubleClick, wheelUp, wheelDown, shiftWheel, drop, rightClick };

TEST_F(Dispatch, EventCodesActOnlyWhereTheyMeanSomething) {
    struct Expected {
        bool looked = true; // false: not looked at (the kit decides what a knob's click does)
        bool focus = false;
        // Menus that open, each cancelled (a value menu, the scale menu, the browser's colour menu,
        // the assignment menu).
        std::size_t menus = 0;
        // What else the user sees after the act; none: no stored value and no selection of the
        // browser changed.
        std::function<void(CControl&)> sees = nullptr;
    };
    struct Row {
        const char* name;
        Ondrix_Editor::tPanel page;
        std::function<CControl*()> make;
        Expected click, doubleClick, rightClick;
        // A knob turns the wheel into a new value of its own; nothing else takes the wheel.
        bool wheelWrites = false;
    };
    vgcTextEdit* readout = valueField();
    const int volume4 = prm::chanIndex(3, prm::chanVolume);
    const int send1 = prm::chanIndex(0, prm::chanSendChorus);
    const int voices1 = prm::chanIndex(0, prm::chanVoiceLimit);
    const CRect rootPlace(20, 560, 200, 590);
    const CPoint rootMiddle((rootPlace.left + rootPlace.right) / 2, (rootPlace.top + rootPlace.bottom) / 2);
    // The browser runs, on a category of six single patches or more.
    editor().recordBrowserOnly(false);
    tPatchCategorySummary browsed;
    int category = 0;
    const auto singles = [&] {
        for (int p = 0; p < 6; ++p)
            if (browsed.patches[p].numChs != 1) return false;
        return true;
    };
    while (copyPatchCategory(category, &browsed) && (browsed.numPatches < 6 || !singles()))
        ++category;
    ASSERT_LT(category, numPatchCategories()) << "a category of six single patches";
    ASSERT_NE(category, 2);
    editor().setCurCtg(category, -1);
    editor().setCurPth(0, -1, false, true);
    // The menu opened last: where it opened.
    const auto menuAt = [&](CPoint at) {
        return [&, at](CControl&) {
            ASSERT_FALSE(ed.chooser.requests().empty());
            EXPECT_EQ(ed.chooser.requests().back().x, at.x);
            EXPECT_EQ(ed.chooser.requests().back().y, at.y);
        };
    };
    // The assignment menu at the control's lower-left corner, in the window's pixels; a cancelled
    // menu refreshes the overlay.
    const auto cornerMenu = [&](CControl& control) {
        menuAt(CPoint(control.getViewSize().left, control.getViewSize().bottom))(control);
        EXPECT_TRUE(editor().overlayRefreshed());
    };
    const auto selected = [&](int ctg, int pth) {
        EXPECT_EQ(editor().currentCategory(), ctg);
        if (pth >= 0) {
            EXPECT_EQ(editor().currentPatch(), pth);
        }
    };
    const Row rows[] = {
        {"a direct-input area",
         Ondrix_Editor::panelMixer,
         [&] { return area(volume4); },
         {true, true},
         {true, true},
         {true, false, 1, cornerMenu}},
        {"a knob",
         Ondrix_Editor::panelMixer,
         [&] { return knob(send1); },
         {false},
         {true, true},
         {true, false, 1, cornerMenu},
         true},
        {"a menu label",
         Ondrix_Editor::panelMixer,
         [&] { return label(voices1, kDoubleClickStyle); },
         // The channel's voice menu: another item chosen writes the voice limit.
         {true, false, 1,
          [&](CControl& control) {
              EXPECT_THAT(changedByAnotherChoice([&] { ctl::click(ed.input(), control); }),
                          ElementsAre(voices1));
          }},
         {true, true},
         {}},
        {"a patch row",
         Ondrix_Editor::panelBrowser,
         [&] { return label(tagPatchRows + 5, kDoubleClickStyle); },
         // Selected; a double click loads it too; a right click opens its colour menu.
         {true, false, 0, [&](CControl&) { selected(category, 5); }},
         {true, false, 0,
          [&](CControl&) {
              selected(category, 5);
              int loadedCategory = -1, loadedPatch = -1;
              ASSERT_TRUE(engine().getCurPatch(editor().getCurChan(), &loadedCategory, &loadedPatch));
              EXPECT_EQ(loadedCategory, category);
              EXPECT_EQ(loadedPatch, 5);
          }},
         {true, false, 1,
          [&](CControl& control) {
              selected(category, 5);
              changedByAnotherChoice([&] { ctl::rightClick(ed.input(), control); });
              tPatchCategorySummary now;
              ASSERT_TRUE(copyPatchCategory(category, &now));
              EXPECT_NE(now.patches[5].colour, browsed.patches[5].colour) << "another colour chosen";
          }}},
        {"a category row",
         Ondrix_Editor::panelBrowser,
         [&] { return label(tagCategoryRows + 2, kDoubleClickStyle); },
         {true, false, 0, [&](CControl&) { selected(2, -1); }},
         {},
         {}},
        {"the root area",
         Ondrix_Editor::panelMixer,
         [&] {
             return editor().addControl(new vgcArea(rootPlace, &editor(), tagRootArea, CColor{0, 0, 0, 0}));
         },
         {},
         {},
         // The scale menu where the mouse is.
         {true, false, 1, menuAt(rootMiddle)}},
    };
    CMemoryDataPackage package;
    package.addText("dropped");

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int p = 0; p < Ondrix_Editor::numPanels; ++p)
            editor().setPanelOpen(static_cast<Ondrix_Editor::tPanel>(p), p == row.page);
        CControl* control = row.make();
        const int tag = control->getTag();
        for (const tAct act : {tAct::click, tAct::doubleClick, tAct::wheelUp, tAct::wheelDown,
                               tAct::shiftWheel, tAct::drop, tAct::rightClick}) {
            SCOPED_TRACE(static_cast<int>(act));
            forget();
            editor().markOverlayStale();
            const std::size_t menusBefore = ed.chooser.requests().size();
            const std::vector<float> before = allValues(engine());
            const int selectedCategory = editor().currentCategory(), selectedPatch = editor().currentPatch();
            const float own = control->getValue();
            Expected expected;
            switch (act) {
            case tAct::click:
                ctl::click(ed.input(), *control);
                expected = row.click;
                break;
            case tAct::doubleClick:
                ctl::doubleClick(ed.input(), *control);
                expected = row.doubleClick;
                break;
            case tAct::wheelUp:
            case tAct::wheelDown:
            case tAct::shiftWheel:
                ctl::wheel(ed.input(), *control, act == tAct::wheelDown ? -1.0f : 1.0f,
                           act == tAct::shiftWheel);
                expected = {};
                break;
            case tAct::drop:
                ctl::drop(ed.input(), *control, package);
                expected = {};
                break;
            case tAct::rightClick:
                ctl::rightClick(ed.input(), *control);
                expected = row.rightClick;
                break;
            }
            const bool wheel = act == tAct::wheelUp || act == tAct::wheelDown || act == tAct::shiftWheel;
            EXPECT_EQ(fieldHasFocus(readout), expected.focus);
            if (expected.focus) {
                // The stored value shown again, for the field to take the typed one.
                ASSERT_FALSE(editor().displays.empty());
                EXPECT_EQ(editor().displays.back().id, tag);
                EXPECT_EQ(editor().displays.back().value, engine().getParam(tag));
            }
            EXPECT_EQ(ed.chooser.requests().size() - menusBefore, expected.menus)
                << "menus of the kit that open";
            if (expected.sees) {
                expected.sees(*control);
            } else if (expected.looked) {
                if (!(wheel && row.wheelWrites)) {
                    EXPECT_EQ(allValues(engine()), before);
                }
                EXPECT_EQ(editor().currentCategory(), selectedCategory);
                EXPECT_EQ(editor().currentPatch(), selectedPatch);
            }

            if (act == tAct::drop || (wheel && !row.wheelWrites)) {
                EXPECT_THAT(writes(), IsEmpty());
                EXPECT_EQ(allValues(engine()), before);
                // The code never stays on the control: an area is an area again. (Taking 9 off
                // a float costs the last bits of a small value.)
                EXPECT_NEAR(control->getValue(), own, 1e-6f);
            }
            if (wheel && row.wheelWrites) {
                EXPECT_THAT(engineCalls({"setParamAutomated"}),
                            ElementsAre(callText("setParamAutomated", tag, control->getValue())));
            }
            if (act == tAct::rightClick) {
                EXPECT_EQ(control->getValue(), own) << "the control keeps its value";
            }
            for (int i = 0; i < prm::numParams; ++i)
                ASSERT_TRUE(engine().getParam(i) >= 0.0f && engine().getParam(i) <= 1.0f)
                    << "parameter " << i;
        }
    }
}

TEST_F(Dispatch, AWheelOverTheMasterVolumesValueTextReachesNoHostSlot) {
    int32_t savedPrm[numHostParams];
    std::memcpy(savedPrm, AUTOMATION_PRM, sizeof savedPrm);
    const int32_t savedIdx = AUTOMATION_IDX[prm::masterVolume];
    constexpr int slot = 7;
    AUTOMATION_PRM[slot] = prm::masterVolume + 1;
    AUTOMATION_IDX[prm::masterVolume] = slot + 1;

    editor().setPanelOpen(Ondrix_Editor::panelMixer, true);
    vgcArea* valueText = area(prm::masterVolume);
    const float volume = engine().getParam(prm::masterVolume);
    ed.host().clearRecord();
    EXPECT_TRUE(ed.wheel(prm::masterVolume, 1.0f));
    EXPECT_TRUE(ed.wheel(prm::masterVolume, -3.0f));
    EXPECT_TRUE(ed.wheel(prm::masterVolume, 2.0f, true));
    EXPECT_THAT(ed.host().automation(), IsEmpty());
    EXPECT_EQ(engine().getParam(prm::masterVolume), volume);
    EXPECT_EQ(valueText->getValue(), vgcArea::kAreaValue);

    // The road to the host works: the fader's own change reaches the slot.
    vgcControl* masterFader = hot(prm::masterVolume);
    masterFader->setValue(0.25f);
    ctl::click(ed.input(), *masterFader);
    ASSERT_EQ(ed.host().automation().size(), 1u);
    EXPECT_EQ(ed.host().automation()[0].index, slot);
    EXPECT_EQ(ed.host().automation()[0].value, 0.25f);

    std::memcpy(AUTOMATION_PRM, savedPrm, sizeof savedPrm);
    AUTOMATION_IDX[prm::masterVolume] = savedIdx;
}

// ---- Right clicks -----------------------------------------------------------------------------------

TEST_F(Dispatch, RightClicksOpenTheMenuOfWhatWasClicked) {
    // Channel 4's volume fader on a page placed right of the channel list.
    auto* page = new CViewContainer(CRect(157, 0, 745, 446));
    ed.input().frame().addView(page);
    page->forget();
    const int volume4 = prm::chanIndex(3, prm::chanVolume);
    vgcFader* volume = fader(volume4, page);
    volume->setValue(0.6f);
    editor().markOverlayStale();
    ed.rightClick(volume4);
    const CRect& place = volume->getViewSize();
    // The assignment menu at the fader's lower-left corner in the window's pixels.
    ASSERT_EQ(ed.chooser.requests().size(), 1u);
    EXPECT_EQ(ed.chooser.requests().back().x, place.left + 157);
    EXPECT_EQ(ed.chooser.requests().back().y, place.bottom);
    // The menu, cancelled, refreshes the overlay.
    EXPECT_TRUE(editor().overlayRefreshed());
    EXPECT_FLOAT_EQ(volume->getValue(), 0.6f);

    // Channel 4's number button: the channel menu, not the assignment menu; after a copy the
    // button keeps its own value, after a paste it shows the channel's state.
    forget();
    editor().chanMenuRuns = true;
    const int on4 = prm::chanIndex(3, prm::chanOn);
    vgcOnOffButton* number = button(on4);
    number->setValue(0.0f);
    engine().setParam(on4, 1.0f);
    ed.chooser.chooseTitle("Copy Channel");
    ed.rightClick(on4);
    ASSERT_EQ(ed.chooser.requests().size(), 2u);
    EXPECT_THAT(titlesOf(ed.chooser.requests().back()),
                ElementsAre("Copy Channel", "Paste Channel", "Swap Channel"));
    EXPECT_EQ(number->getValue(), 0.0f) << "after a copy the button keeps its own value";
    engine().setParam(on4, 0.0f);
    ed.chooser.chooseTitle("Paste Channel");
    ed.rightClick(on4);
    EXPECT_EQ(engine().getParam(on4), 1.0f) << "the copy pasted";
    EXPECT_EQ(number->getValue(), 1.0f);
    ed.chooser.cancel();
    editor().chanMenuRuns = false;

    // The root area: the scale menu where the mouse is.
    forget();
    vgcArea* root = area(tagRootArea);
    ed.rightClick(tagRootArea);
    const CPoint middle = ctl::middleOf(*root);
    ASSERT_EQ(ed.chooser.requests().size(), 4u);
    EXPECT_EQ(ed.chooser.requests().back().x, middle.x);
    EXPECT_EQ(ed.chooser.requests().back().y, middle.y);
    EXPECT_EQ(root->getValue(), vgcArea::kAreaValue);

    // A drum pad: selected without a sound, then its menu; it shows selected.
    forget();
    const int pad5 = evDrumPad + 5;
    auto* pad = editor().addControl(new vgcPlayOnOffButton(nextPlace(), &editor(), pad5, nullptr));
    ed.rightClick(pad5);
    EXPECT_EQ(engine().prmGetCurDrumSlot(editor().getCurChan()), 5);
    EXPECT_THAT(notedEngineCalls({"noteOn"}), IsEmpty());
    EXPECT_EQ(ed.chooser.requests().size(), 5u);
    EXPECT_EQ(pad->getValue(), 1.0f);

    // A channel's name field: the channel's patch menu, whose choice loads into that channel.
    forget();
    field(prm::chanList + 6, "Bass");
    tPatchCategorySummary first;
    ASSERT_TRUE(copyPatchCategory(0, &first));
    char titles[2][96];
    std::snprintf(titles[0], sizeof titles[0], "%03d %s", first.number, first.name);
    std::snprintf(titles[1], sizeof titles[1], "000 %d %s", first.patches[0].numChs, first.patches[0].name);
    ed.chooser.chooseTitle(std::string(titles[0]) + "/" + titles[1]);
    ed.rightClick(prm::chanList + 6);
    ed.chooser.cancel();
    int category = -1, patch = -1;
    ASSERT_TRUE(engine().getCurPatch(6, &category, &patch));
    EXPECT_EQ(category, 0);
    EXPECT_EQ(patch, 0);
    EXPECT_THAT(engineCalls({"setParamAutomated"}), IsEmpty());
}

// ---- Direct entry in the read-out ------------------------------------------------------------------

TEST_F(Dispatch, ADoubleClickStartsDirectEntryOfTheValue) {
    vgcTextEdit* readout = valueField();
    const int volume4 = prm::chanIndex(3, prm::chanVolume);
    fader(volume4)->setValue(0.3f);
    engine().setParam(volume4, 0.8f);

    // With no page of values open, a double click does nothing.
    editor().closePanels(-1);
    ed.doubleClick(volume4);
    EXPECT_FALSE(fieldHasFocus(readout));
    EXPECT_THAT(editor().displays, IsEmpty());

    editor().setPanelOpen(Ondrix_Editor::panelMixer, true);
    forget();
    ed.doubleClick(volume4);
    EXPECT_TRUE(fieldHasFocus(readout));
    EXPECT_THAT(editor().displays, ElementsAre(tOndrixEditorProbe::Display{volume4, 2, 3, 20, 0.8f}));

    // The read-out names the parameter it shows; the typed text goes to it in upper case.
    editor().setIndicatedParam(volume4);
    clearNotedCalls();
    ed.commitText(evBulkUpdate, "-6");
    ed.commitText(evBulkUpdate, "abc");
    std::string long2Byte;
    for (int i = 0; i < 15; ++i)
        long2Byte += "\xC3\xA9";
    ed.commitText(evBulkUpdate, long2Byte);
    EXPECT_THAT(engineCalls({"setParamDirectInput"}),
                ElementsAre(callText("setParamDirectInput", volume4, "-6"),
                            callText("setParamDirectInput", volume4, "ABC"),
                            callText("setParamDirectInput", volume4, long2Byte.substr(0, 22))));

    // Without a parameter shown, a commit does nothing.
    editor().setIndicatedParam(-1);
    clearNotedCalls();
    ed.commitText(evBulkUpdate, "-12");
    EXPECT_THAT(writes(), IsEmpty());

    // The insert parameters take no direct entry.
    forget();
    area(prm::ifxParamLocal(0, 1));
    ed.click(prm::ifxParamLocal(0, 1), vgcArea::kAreaValue);
    EXPECT_FALSE(fieldHasFocus(readout));
}

// ---- Typed numbers ---------------------------------------------------------------------------------

TEST_F(Dispatch, TheTuningFieldTakesHertzAndRefusesEverythingElse) {
    vgcTextEdit* tuning = field(prm::masterTune, "440.0");
    const float stored = 0.625f;
    const struct {
        const char* text;
        std::optional<float> value; // none: the stored tuning is kept and shown again
    } cases[] = {
        {"430", static_cast<float>(0.5 + 6.0 * std::log2(430.0 / 440.0))},
        {" 440 ", 0.5f},
        {"500", 1.0f},
        {"400", 0.0f},
        {"abc", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine().setParam(prm::masterTune, stored);
        clearNotedCalls();
        ed.commitText(prm::masterTune, c.text);
        const float expected = c.value.value_or(stored);
        EXPECT_NEAR(engine().getParam(prm::masterTune), expected, 1e-6f);
        // Set again (so that the field shows it), and kept by the field.
        EXPECT_THAT(writes(),
                    ElementsAre(callText("setParam", prm::masterTune, engine().getParam(prm::masterTune))));
        EXPECT_EQ(tuning->getValue(), engine().getParam(prm::masterTune));
    }
}

TEST_F(Dispatch, TheTempoFieldTakesOnlyANumber) {
    // The mixer's tempo field, as the page shows it.
    auto* shown = dynamic_cast<VSTGUI::CTextLabel*>(editor().shown().tempoField);
    ASSERT_NE(shown, nullptr);
    field(evBPM, "120.000");
    ed.commitText(evBPM, "140.5");
    EXPECT_FLOAT_EQ(engine().prmGetBPM(), 140.5f);
    EXPECT_EQ(std::string(shown->getText()), "140.500");
    forget();
    shown->setText("abc");
    ed.commitText(evBPM, "abc");
    EXPECT_FLOAT_EQ(engine().prmGetBPM(), 140.5f);
    EXPECT_THAT(engineCalls({"prmSetBPM"}), IsEmpty());
    EXPECT_EQ(std::string(shown->getText()), "140.500") << "the field shows the tempo again";
}

// ---- Settings with rules of their own ---------------------------------------------------------------

TEST_F(Dispatch, ChoosingAnInsertTypeSwitchesTheInsert) {
    editor().setCurrentChannel(3);
    const int type2 = prm::ifxType + 1;
    hot(type2);
    const int on4 = prm::chanIndex(3, prm::ifxOn + 1);
    const int type4 = prm::chanIndex(3, type2);

    ed.click(type2, 0.0f);
    EXPECT_THAT(writes(),
                ElementsAre(callText("setParamAutomated", on4, 0.0f), callText("setParam", on4, 0.0f),
                            callText("setParamAutomated", type4, 0.0f), callText("setParam", type4, 0.0f)));
    clearNotedCalls();
    ed.click(type2, 5.0f / 33.0f);
    EXPECT_THAT(engineCalls({"setParamAutomated"}),
                ElementsAre(callText("setParamAutomated", on4, 1.0f),
                            callText("setParamAutomated", type4, 5.0f / 33)));
    EXPECT_EQ(engine().getParam(type4), 5.0f / 33);
    EXPECT_EQ(engine().getParam(on4), 1.0f);
}

TEST_F(Dispatch, TheStepNoteRules) {
    // Lane 2, step 4 of part 3 on channel 1: the grid's cell of channel 1, part 0.
    const int noteTag = prm::laneStepCode(1, 3);
    vgcControl* note = hot(noteTag);
    hot(noteTag + 1);
    engine().setParam(prm::seqPart, 2.0f / 3.0f);
    const int noteIndex = noteTag + 2 * 32; // part 3 starts at step 32, two values a step
    const int volumeIndex = noteIndex + 1;
    const auto code = [](int n) { return (n + 48) / 100.0f; };

    const struct {
        const char* name;
        int before;     // the step's code
        float volume;   // the step's volume before
        float reported; // 0 a click, 1.0 a drag up, 0.5 a drag down
        // What the note menu answers to a click; for a drag a note no drag makes, which would show
        // if the drag asked the menu.
        int menuAnswer;
        std::optional<int> after;
        std::optional<float> volumeAfter;
    } cases[] = {
        {"drag up", 48, 0.5f, 1.0f, 30, 49, std::nullopt},
        {"drag down", -47, 0.5f, 0.5f, 30, -48, std::nullopt},
        {"drag up on ===", 49, 0.5f, 1.0f, 30, 0, std::nullopt},
        {"drag down on ==|", 50, 0.5f, 0.5f, 30, 0, std::nullopt},
        {"drag on |__", 51, 0.5f, 1.0f, 30, 0, std::nullopt},
        {"drag on OFF", 52, 0.0f, 0.5f, 30, 0, 1.0f},
        {"the menu's OFF", 10, 0.7f, 0.0f, 52, 52, 0.0f},
        {"the menu's note", 10, 0.7f, 0.0f, -12, -12, std::nullopt},
        {"a cancelled menu", 10, 0.7f, 0.0f, Ondrix_Editor::kSeqNoteMenuCancelled, std::nullopt,
         std::nullopt},
        {"drag down on the lowest note", -48, 0.7f, 0.5f, 30, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setParam(noteIndex, code(c.before));
        engine().setParam(volumeIndex, c.volume);
        ASSERT_EQ(engine().getSeqStepNote(0, 1, 35), c.before);
        editor().seqNoteMenuAnswer = c.menuAnswer;
        forget();
        note->setValue(c.reported);
        ctl::click(ed.input(), *note);

        Strings expected;
        if (c.after) expected.push_back(callText("setParamAutomated", noteIndex, code(*c.after)));
        if (c.volumeAfter) expected.push_back(callText("setParamAutomated", volumeIndex, *c.volumeAfter));
        EXPECT_EQ(engineCalls({"setParamAutomated"}), expected);
        EXPECT_EQ(engine().getSeqStepNote(0, 1, 35), c.after.value_or(c.before));
        EXPECT_EQ(engine().getParam(volumeIndex), c.volumeAfter.value_or(c.volume));
    }

    // A volume on an OFF step brings the base note back first.
    engine().setParam(noteIndex, code(52));
    clearNotedCalls();
    ed.click(noteTag + 1, 0.6f);
    EXPECT_THAT(engineCalls({"setParamAutomated"}),
                ElementsAre(callText("setParamAutomated", noteIndex, 0.48f),
                            callText("setParamAutomated", volumeIndex, 0.6f)));
}

// ---- Buttons, wheels, meters ------------------------------------------------------------------------

TEST_F(Dispatch, ButtonsActOnAPressAndKeepIt) {
    editor().setCurrentChannel(2);
    // A part button selects its quarter of the pattern.
    button(prm::seqPageButtons + 4);
    ed.click(prm::seqPageButtons + 4, 0.0f);
    EXPECT_THAT(engineCalls({"setParam"}),
                ElementsAre(callText("setParam", prm::chanIndex(2, prm::seqPart), 2.0f / 3.0f)));
    EXPECT_EQ(engine().getSeqPart(2), 2);

    // A page button selects the page through the engine, and stays lit.
    forget();
    vgcOnOffButton* seqPage = button(tagPageButtons + 2);
    ed.click(tagPageButtons + 2, 1.0f);
    EXPECT_THAT(writes(), ElementsAre(callText("setParam", prm::editorPage, 0.5f)));
    EXPECT_EQ(seqPage->getValue(), 1.0f);

    // The panic: the engine's, and the button dark again.
    forget();
    vgcOnOffButton* panic = button(tagPanic);
    ed.click(tagPanic, 0.0f);
    EXPECT_THAT(engineCalls({"panic"}), ElementsAre("panic()"));
    EXPECT_EQ(panic->getValue(), 0.0f);

    // GM reset after the question.
    forget();
    kick(tagGMReset);
    ed.alerts.answer(kOsAlertFirstButton + 1); // "CANCEL"
    ed.click(tagGMReset, 0.0f);
    ASSERT_EQ(ed.alerts.alerts().size(), 1u);
    EXPECT_EQ(ed.alerts.alerts()[0].message, "Kestrova Ondrix");
    EXPECT_EQ(ed.alerts.alerts()[0].informative,
              "Are you sure?\n\nReset all channels to GM default setting?");
    EXPECT_THAT(ed.alerts.alerts()[0].buttons, ElementsAre("OK", "CANCEL"));
    EXPECT_THAT(engineCalls({"GMReset"}), IsEmpty());
    ed.alerts.answer(kOsAlertFirstButton); // "OK"
    ed.click(tagGMReset, 0.0f);
    EXPECT_THAT(engineCalls({"GMReset"}), ElementsAre("GMReset()"));

    // The wheels play on the channel being edited.
    forget();
    hot(evPitchWheel);
    hot(evModWheel);
    ed.click(evPitchWheel, 1.0f);
    ed.click(evPitchWheel, 0.5f);
    ed.click(evPitchWheel, 0.0f);
    ed.click(evModWheel, 0.5f);
    ed.click(evModWheel, 1.0f);
    EXPECT_THAT(engineCalls({"executeEvent"}),
                ElementsAre("executeEvent(2, 224, 127, 127)", "executeEvent(2, 224, 0, 64)",
                            "executeEvent(2, 224, 0, 0)", "executeEvent(2, 176, 1, 64)",
                            "executeEvent(2, 176, 1, 127)"));

    // A meter click resets the levels and darkens both clip lamps.
    forget();
    for (int pair = 0; pair < 2; ++pair) {
        vgcKickButton* lamp = kick(evMasterClip + pair);
        lamp->setValue(1.0f);
        editor().placeClipLamp(pair, lamp);
    }
    auto* meter = editor().addControl(
        new vgcLvMeter(nextPlace(), &editor(), evMasterLevel + 1, nullptr, 10, kHorizontal));
    ctl::click(ed.input(), *meter);
    EXPECT_THAT(engineCalls({"resetMasterLevels"}), ElementsAre("resetMasterLevels()"));
    EXPECT_EQ(editor().controlOf(evMasterClip)->getValue(), 0.0f);
    EXPECT_EQ(editor().controlOf(evMasterClip + 1)->getValue(), 0.0f);

    // The user-folder button opens the user folder.
    forget();
    kick(tagUserFolder);
    ed.launcher.clear();
    ed.click(tagUserFolder, 0.0f);
    EXPECT_EQ(ed.launcher.targets(), Strings{engine().getPathUser().c()});
}

TEST_F(Dispatch, ScreenKeysPlayAndReleaseOnTheChannelBeingEdited) {
    editor().setCurrentChannel(4);
    hot(evKey + 60);
    hot(evKey + 62);
    ed.click(evKey + 60, 0.8f);
    ed.click(evKey + 62, 1.5f); // a press on another key before the release
    ed.click(evKey + 62, 0.0f);
    EXPECT_THAT(editor().keyPlays, ElementsAre(tOndrixEditorProbe::KeyPlay{4, 60, 0.8f, true},
                                               tOndrixEditorProbe::KeyPlay{4, 60, 0.0f, true},
                                               tOndrixEditorProbe::KeyPlay{4, 62, 1.0f, true},
                                               tOndrixEditorProbe::KeyPlay{4, 62, 0.0f, true},
                                               tOndrixEditorProbe::KeyPlay{4, 62, 0.0f, true}));
    EXPECT_EQ(editor().getHeldScreenKey(), -1);
}

TEST_F(Dispatch, DrumPadsSelectTheirSlotAndShiftKeepsThemSilent) {
    const int pad = evDrumPad + 12;
    auto* control = editor().addControl(new vgcPlayOnOffButton(nextPlace(), &editor(), pad, nullptr));
    const CPoint at = ctl::middleOf(*control);
    const int chan = editor().getCurChan();
    // The press selects the slot and plays its note at the strength of where the pad was hit; the
    // release lets it go.
    ed.input().down(at);
    EXPECT_EQ(engine().prmGetCurDrumSlot(chan), 12);
    EXPECT_GT(heldVoices(chan), 0);
    ed.input().up(at);
    EXPECT_EQ(heldVoices(chan), 0);
    // With Shift the pad selects its slot and stays silent.
    engine().prmSetCurDrumSlot(chan, 0);
    ed.input().setModifiers(kOsModifierShift);
    ed.input().down(at);
    EXPECT_EQ(engine().prmGetCurDrumSlot(chan), 12);
    EXPECT_EQ(heldVoices(chan), 0);
    ed.input().up(at);
    ed.input().setModifiers(0);
    EXPECT_EQ(heldVoices(chan), 0);
    EXPECT_EQ(control->getValue(), 1.0f) << "the pad shows its slot selected";
}

// ---- Every other control and the page it reaches ----------------------------------------------------

TEST_F(Dispatch, ControlsReachTheOperationsOfTheirPages) {
    // The browser runs here: what a row's control does to the channel's patch is what it shows.
    editor().recordBrowserOnly(false);
    struct Row;
    // What the user sees after the row's click; it may click again with a menu's choice set.
    using Sees = std::function<void(const Row&, const std::vector<float>& before)>;
    struct Row {
        const char* name;
        int current; // the channel being edited
        int mode;    // its mode: 0 melody, 1 drum
        int tag;
        float value;
        Sees sees;
        Strings engine; // the engine's calls that change the instance, as the dispatch made them
    };
    const int drumSlot = 9;
    const auto drumLocal = [&](int field) { return prm::chanIndex(9, prm::drumSlotLocal(drumSlot, field)); };
    // What the chooser, the alerts and the launcher held before the row's click.
    std::size_t menusBefore = 0, dialogsBefore = 0, alertsBefore = 0;
    const auto after = [](auto all, std::size_t before) {
        return decltype(all)(all.begin() + before, all.end());
    };
    const auto newMenus = [&] { return after(ed.chooser.requests(), menusBefore); };
    const auto newDialogs = [&] { return after(ed.chooser.dialogs(), dialogsBefore); };

    // No menu, dialog, question or launch; what the engine saw is the row's engine column.
    const Sees nothing = [&](const Row&, const std::vector<float>&) {
        EXPECT_THAT(newMenus(), IsEmpty());
        EXPECT_THAT(newDialogs(), IsEmpty());
        EXPECT_EQ(ed.alerts.alerts().size(), alertsBefore);
        EXPECT_THAT(ed.launcher.requests(), IsEmpty());
    };
    // The value menu of the parameter opens; cancelled it writes nothing, and another item chosen
    // writes that parameter alone.
    const auto menuOf = [&](int index) {
        return Sees([&, index](const Row& row, const std::vector<float>& before) {
            ASSERT_EQ(newMenus().size(), 1u) << "one menu";
            EXPECT_EQ(allValues(engine()), before);
            EXPECT_THAT(changedByAnotherChoice([&] { ed.click(row.tag, row.value); }), ElementsAre(index));
        });
    };
    // Without a menu; pressed again from a value with room on both sides, one step of the
    // parameter in the direction.
    const auto stepOf = [&](int index, int direction, float from) {
        return Sees([&, index, direction, from](const Row& row, const std::vector<float>&) {
            EXPECT_THAT(newMenus(), IsEmpty());
            engine().setParam(index, from);
            const std::vector<float> before = allValues(engine());
            ed.click(row.tag, row.value);
            EXPECT_THAT(changedParams(engine(), before), ElementsAre(index));
            EXPECT_GT((engine().getParam(index) - from) * static_cast<float>(direction), 0.0f);
        });
    };
    // The second wave of the first melody and of the first drum category; a middle semitone.
    const float melodyWave = 2.0f / 16384, drumWave = (128.0f + 2.0f) / 16384, semitone = 0.5f;
    // The auditions step through a category whose second and third patches are single ones,
    // from its second, loaded into channel 1.
    tPatchCategorySummary auditioned;
    int category = 0;
    while (
        copyPatchCategory(category, &auditioned) &&
        (auditioned.numPatches < 3 || auditioned.patches[1].numChs != 1 || auditioned.patches[2].numChs != 1))
        ++category;
    ASSERT_LT(category, numPatchCategories()) << "a category of three single patches";
    editor().setCurrentChannel(0);
    editor().loadPatch(0, category, 1);
    editor().setCurPatch(category, 1);
    // The channel's patch, loaded and named in the channel.
    const auto patchLoaded = [&](int patch) {
        return Sees([&, patch](const Row&, const std::vector<float>&) {
            int nowCategory = -1, nowPatch = -1;
            ASSERT_TRUE(engine().getCurPatch(0, &nowCategory, &nowPatch));
            EXPECT_EQ(nowCategory, category);
            EXPECT_EQ(nowPatch, patch);
            EXPECT_STREQ(engine().getChanName(0), auditioned.patches[patch].name);
        });
    };
    const auto named = [&](int patch) {
        return Strings{callText("setChanName", 0, auditioned.patches[patch].name)};
    };
    // The menu of the two file types, for a pattern or a lane.
    const auto fileTypeMenu = [&](const char* first) {
        return Sees([&, first](const Row&, const std::vector<float>&) {
            ASSERT_EQ(newMenus().size(), 1u);
            const OsMenuRequest menu = newMenus()[0];
            ASSERT_EQ(menu.items.size(), 2u);
            EXPECT_EQ(menu.items[0].title, first);
        });
    };
    // The save dialog of a pattern or a lane file.
    const auto saveDialog = [&](const char* type) {
        return Sees([&, type](const Row&, const std::vector<float>&) {
            ASSERT_EQ(newDialogs().size(), 1u);
            const OsFileDialogRequest dialog = newDialogs()[0];
            EXPECT_EQ(dialog.kind, OsFileDialogRequest::Kind::save);
            ASSERT_FALSE(dialog.types.empty());
            EXPECT_EQ(dialog.types[0].description, type);
        });
    };
    const Sees savePatchMenu = [&](const Row&, const std::vector<float>&) {
        ASSERT_EQ(newMenus().size(), 1u);
        EXPECT_THAT(titlesOf(newMenus()[0]), ::testing::Contains("Save as Combi..."));
    };
    const auto edited = [&](int chan) {
        return Sees(
            [&, chan](const Row&, const std::vector<float>&) { EXPECT_EQ(editor().getCurChan(), chan); });
    };
    const Sees syncShown = [&](const Row&, const std::vector<float>&) {
        ASSERT_NE(editor().shown().tempoSync, nullptr);
        EXPECT_EQ(editor().shown().tempoSync->getValue(), 1.0f);
    };
    const Sees manual = [&](const Row&, const std::vector<float>&) {
        EXPECT_EQ(ed.launcher.targets(), Strings{(engine().getPathApp() + "Ondrix.pdf").c()});
    };
    const Sees curve = [&](const Row&, const std::vector<float>&) {
        EXPECT_EQ(editor().configCopyNow().velocityCurve, 3);
    };
    // A click on a cent field only opens it for typing; the setup page takes the value when it is
    // committed, so only the call shows that the click reached the page.
    const Sees centField = [&](const Row&, const std::vector<float>& before) {
        EXPECT_EQ(editor().pageCalls, Strings{"setupValueChanged(29258, 0)"});
        EXPECT_EQ(allValues(engine()), before);
    };
    const Row rows[] = {
        {"the global voice limit", 0, 0, prm::masterVoiceLimit, 0.0f, menuOf(prm::masterVoiceLimit), {}},
        {"the master transpose", 0, 0, prm::masterTranspose, 0.0f, menuOf(prm::masterTranspose), {}},
        {"a plain value of the tuning field", 0, 0, prm::masterTune, 0.0f, nothing, {}},
        {"the priority", 0, 0, prm::priorityMode, 1.0f, nothing, {"setParamAutomated(5, 1)"}},
        {"channel 3's sequencer button",
         0,
         0,
         prm::chanIndex(2, prm::chanMode),
         1.0f,
         nothing,
         {callText("setParamAutomated", prm::chanIndex(2, prm::seqOn), 1.0f)}},
        {"a channel's transpose",
         5,
         0,
         prm::chanIndex(5, prm::chanTranspose),
         0.0f,
         menuOf(prm::chanIndex(5, prm::chanTranspose)),
         {}},
        {"the voice limit on the edit page",
         5,
         0,
         prm::chanIndex(5, prm::chanVoiceLimit),
         0.0f,
         menuOf(prm::chanIndex(5, prm::chanVoiceLimit)),
         {}},
        {"an insert knob of the channel edited",
         5,
         0,
         prm::ifxParam,
         0.25f,
         nothing,
         {callText("setParamAutomated", prm::chanIndex(5, prm::ifxParam), 0.25f)}},
        {"the sequence length", 5, 0, prm::seqLength, 0.0f, menuOf(prm::chanIndex(5, prm::seqLength)), {}},
        {"the root", 5, 0, prm::seqRootPitch, 0.0f, menuOf(prm::chanIndex(5, prm::seqRootPitch)), {}},
        {"the swing", 5, 0, prm::seqSwing, 0.5f, nothing, {"setParamAutomated(8986, 0.5)"}},
        {"a lane's base", 5, 0, prm::laneBase(3), 0.0f, menuOf(prm::chanIndex(5, prm::laneBase(3))), {}},
        {"a lane's switch", 5, 0, prm::laneOn(3), 1.0f, nothing, {"setParamAutomated(9511, 1)"}},
        {"the melody key range", 1, 0, prm::keyHigh, 0.0f, menuOf(prm::chanIndex(1, prm::keyHigh)), {}},
        {"the melody velocity range", 1, 0, prm::velLow, 0.0f, menuOf(prm::chanIndex(1, prm::velLow)), {}},
        {"oscillator 2's wave",
         1,
         0,
         prm::oscWave + 1,
         0.0f,
         menuOf(prm::chanIndex(1, prm::oscWave + 1)),
         {}},
        {"oscillator 1's semitone",
         1,
         0,
         prm::oscSemitone,
         0.0f,
         menuOf(prm::chanIndex(1, prm::oscSemitone)),
         {}},
        {"the cutoff", 1, 0, prm::filterCutoff, 0.75f, nothing, {"setParamAutomated(2510, 0.75)"}},
        {"the drum slot's wave", 9, 1, prm::drumWave, 0.0f, menuOf(drumLocal(prm::drumWave)), {}},
        {"the drum slot's semitone", 9, 1, prm::drumSemitone, 0.0f, menuOf(drumLocal(prm::drumSemitone)), {}},
        {"the drum keys' low end",
         9,
         1,
         prm::drumKeyLow,
         0.0f,
         menuOf(prm::chanIndex(9, prm::drumKeyLow)),
         {}},
        {"the drum slot's volume", 9, 1, prm::drumVolume, 0.5f, nothing, {"setParamAutomated(16959, 0.5)"}},
        {"MIDI Select", 9, 1, prm::drumMIDISelect, 1.0f, nothing, {"setParamAutomated(17906, 1)"}},
        {"audition right", 0, 0, tagAuditionRight, 1.0f, patchLoaded(2), named(2)},
        {"audition left", 0, 0, tagAuditionLeft, 1.0f, patchLoaded(1), named(1)},
        {"audition released", 0, 0, tagAuditionLeft, 0.0f, patchLoaded(1), {}},
        {"a channel lamp", 0, 0, tagChanLamps + 7, 1.0f, nothing, {"allNotesOff(7, 1)"}},
        {"a channel name clicked", 0, 0, prm::chanList + 7, 0.0f, edited(7), {}},
        {"pattern load", 2, 0, prm::seqPageButtons, 1.0f, fileTypeMenu("Sequencer Pattern (.ptn)"), {}},
        {"pattern save", 2, 0, prm::seqPageButtons + 1, 1.0f, saveDialog("Sequencer Pattern"), {}},
        {"lane 3 load", 2, 0, prm::seqPageButtons + 8, 1.0f, fileTypeMenu("Lane Pattern (.lan)"), {}},
        {"lane 5 save", 2, 0, prm::seqPageButtons + 15, 1.0f, saveDialog("Lane Pattern"), {}},
        {"lane save released", 2, 0, prm::seqPageButtons + 15, 0.0f, nothing, {}},
        {"oscillator 2's wave left",
         1,
         0,
         prm::melodyPageButtons + 1,
         1.0f,
         stepOf(prm::chanIndex(1, prm::oscWave + 1), -1, melodyWave),
         {}},
        {"oscillator 1's wave right",
         1,
         0,
         prm::melodyPageButtons + 2,
         1.0f,
         stepOf(prm::chanIndex(1, prm::oscWave), 1, melodyWave),
         {}},
        {"oscillator 2's semitone down",
         1,
         0,
         prm::melodyPageButtons + 5,
         1.0f,
         stepOf(prm::chanIndex(1, prm::oscSemitone + 1), -1, semitone),
         {}},
        {"oscillator 1's semitone up",
         1,
         0,
         prm::melodyPageButtons + 6,
         1.0f,
         stepOf(prm::chanIndex(1, prm::oscSemitone), 1, semitone),
         {}},
        {"the drum slot's wave right",
         9,
         1,
         prm::drumPageButtons + 1,
         1.0f,
         stepOf(drumLocal(prm::drumWave), 1, drumWave),
         {}},
        {"the drum slot's wave left",
         9,
         1,
         prm::drumPageButtons,
         1.0f,
         stepOf(drumLocal(prm::drumWave), -1, drumWave),
         {}},
        {"the drum slot's semitone up",
         9,
         1,
         prm::drumPageButtons + 3,
         1.0f,
         stepOf(drumLocal(prm::drumSemitone), 1, semitone),
         {}},
        {"the drum slot's semitone down",
         9,
         1,
         prm::drumPageButtons + 2,
         1.0f,
         stepOf(drumLocal(prm::drumSemitone), -1, semitone),
         {}},
        {"mute group A",
         9,
         1,
         prm::drumPageButtons + 4,
         1.0f,
         nothing,
         {callText("setParamAutomated", drumLocal(prm::drumMuteGroup), 0.5f)}},
        {"mute group B",
         9,
         1,
         prm::drumPageButtons + 5,
         1.0f,
         nothing,
         {callText("setParamAutomated", drumLocal(prm::drumMuteGroup), 1.0f)}},
        {"mute group B off",
         9,
         1,
         prm::drumPageButtons + 5,
         0.0f,
         nothing,
         {callText("setParamAutomated", drumLocal(prm::drumMuteGroup), 0.0f)}},
        {"insert 2",
         9,
         1,
         prm::drumPageButtons + 7,
         1.0f,
         nothing,
         {callText("setParamAutomated", drumLocal(prm::drumToIFX), 1.0f)}},
        {"save", 0, 0, tagSavePatch, 1.0f, savePatchMenu, {}},
        {"tempo sync", 0, 0, evBPMSync, 1.0f, syncShown, {"prmSetBPMSync(true)"}},
        {"the manual", 0, 0, tagManual, 1.0f, manual, {}},
        {"a velocity curve", 0, 0, tagVelocityCurves + 3, 1.0f, curve, {}},
        {"a cent field", 0, 0, tagTuningCents + 11, 0.0f, centField, {}},
        {"the version line", 0, 0, tagVersionLine, 0.0f, nothing, {}},
        {"the category line", 0, 0, tagCategoryLine, 0.0f, nothing, {}},
    };
    // The test's own control of each tag, in the open window: the panels' own lie on pages that
    // are not shown, or switch in their own way (a four-frame button).
    std::set<int> placedTags;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine().setParam(prm::chanIndex(row.current, prm::chanMode), static_cast<float>(row.mode));
        engine().prmSetCurDrumSlot(row.current, drumSlot);
        editor().setCurrentChannel(row.current);
        if (placedTags.insert(row.tag).second) hot(row.tag);
        forget();
        ed.launcher.clear();
        menusBefore = ed.chooser.requests().size();
        dialogsBefore = ed.chooser.dialogs().size();
        alertsBefore = ed.alerts.alerts().size();
        const std::vector<float> before = allValues(engine());
        ed.click(row.tag, row.value);
        EXPECT_EQ(engineCalls({"setParamAutomated", "setParamDirectInput", "prmSetBPM", "prmSetBPMSync",
                               "executeEvent", "panic", "GMReset", "resetMasterLevels", "allNotesOff",
                               "setChanName", "setProgramName"}),
                  row.engine);
        row.sees(row, before);
    }
}

TEST_F(Dispatch, TextFieldsCommitTheirFirstTwentyThreeBytes) {
    field(prm::chanList + 2, "Piano");
    ed.commitText(prm::chanList + 2, "A rather long channel name");
    EXPECT_THAT(engineCalls({"setChanName"}),
                ElementsAre(callText("setChanName", 2, "A rather long channel n")));
    EXPECT_STREQ(engine().getChanName(2), "A rather long channel n");
    // The field's edit makes the channel the one being edited.
    EXPECT_EQ(editor().getCurChan(), 2);

    forget();
    field(evProgramName, "Init");
    ed.commitText(evProgramName, "Evening");
    EXPECT_THAT(engineCalls({"setProgramName"}), ElementsAre(callText("setProgramName", "Evening")));
    char name[64] = {};
    engine().getProgramName(name);
    EXPECT_STREQ(name, "Evening");
}

TEST_F(Dispatch, TheVoiceCountersStartThePeakAgain) {
    vgcTextLabel* peak = label(evVoiceCount);
    peak->setText("17");
    editor().placePeakVoicesLabel(peak);
    editor().setPeakVoices(17);
    ed.click(evVoiceCount, 0.0f);
    EXPECT_EQ(editor().getPeakVoices(), 0);
    EXPECT_STREQ(peak->getText(0), "0");
    EXPECT_THAT(engineCalls({"updateVoices"}), ElementsAre("updateVoices(true)"));
}

// ---- No wheel and no drop changes anything ----------------------------------------------------------

// Every control that the pages will carry, of every kind but knobs and faders, under every tag: a
// wheel turn or a drop changes no stored value, opens no menu and reaches no page. The controls are
// retagged for each tag, as the edit pages' controls are when the channel changes.
TEST_F(Dispatch, AWheelOrADropOnAnyControlThatIsNoKnobOrFaderChangesNothing) {
    std::vector<CControl*> controls = {
        hot(0),
        area(0),
        label(0),
        label(0, kDoubleClickStyle),
        field(0, "text"),
        button(0),
        kick(0),
        editor().addControl(new vgcOnOffSwitch(nextPlace(), &editor(), 0, nullptr, 2, 0)),
        editor().addControl(new vgcPlayOnOffButton(nextPlace(), &editor(), 0, nullptr)),
        editor().addControl(new vgcPlayKeyboard(nextPlace(), &editor(), 0, nullptr)),
        editor().addControl(new vgcLvMeter(nextPlace(), &editor(), 0, nullptr, 10, kHorizontal)),
        editor().addControl(new vgcMovieBitmap(nextPlace(), &editor(), 0, nullptr, 4)),
    };
    auto* menu = editor().addControl(new vgcDropdownList(nextPlace(), &editor(), 0, nullptr, nullptr, 0));
    for (const char* entry : {"main", "sub"})
        menu->addEntry(entry);
    controls.push_back(menu);
    // Knobs and faders take the wheel as a value of their own, but a drop changes nothing either.
    std::vector<CControl*> dropOnly = {knob(0), fader(0)};

    // The tags the panels use: every value of channel 1 and the globals, the channel list's and the
    // mixer's controls of every channel, every control that stores nothing, every editor tag.
    std::vector<int> tags;
    for (int tag = 0; tag <= prm::lastChanLocal; ++tag)
        tags.push_back(tag);
    for (int chan = 1; chan < prm::numChans; ++chan)
        for (int local = prm::chanMode; local <= prm::chanSendReverb; ++local)
            tags.push_back(prm::chanIndex(chan, local));
    for (int tag = prm::editorFirst; tag <= editorEventLast; ++tag)
        tags.push_back(tag);

    // The panels leave the window, so that a wheel turn no control takes falls straight to the
    // root area: searching every panel's controls under the point for each of the many turns
    // below would only make the test slow.
    editor().closePanels(-1);
    editor().setPanelOpen(Ondrix_Editor::panelMixer, true);
    vgcTextEdit* readout = valueField();
    editor().setIndicatedParam(prm::masterVolume);
    CMemoryDataPackage package;
    package.addText("dropped");
    const std::vector<float> before = allValues(engine());
    const std::string mode[] = {"melody", "drum"};
    for (int drum = 0; drum < 2; ++drum) {
        SCOPED_TRACE(mode[drum]);
        engine().setParam(prm::chanMode, static_cast<float>(drum));
        const std::vector<float> start = allValues(engine());
        forget();
        for (const int tag : tags) {
            for (CControl* control : controls) {
                control->setTag(tag);
                // Buttons and lists pressed: a drop must not read as a press.
                control->setValue(dynamic_cast<vgcArea*>(control)        ? vgcArea::kAreaValue
                                  : dynamic_cast<vgcTextLabel*>(control) ? 0.0f
                                                                         : 1.0f);
                ctl::wheel(ed.input(), *control, 1.0f);
                ctl::wheel(ed.input(), *control, -2.0f, true);
                ctl::drop(ed.input(), *control, package);
            }
            for (CControl* control : dropOnly) {
                control->setTag(tag);
                ctl::drop(ed.input(), *control, package);
            }
        }
        // Every drop reached the editor, and both wheel turns: from the control wherever it takes
        // the wheel itself (hot areas, colour areas, labels), else from the root area under every
        // panel, which takes what no control takes.
        EXPECT_EQ(editor().changes.size(),
                  tags.size() * (controls.size() + dropOnly.size() + 2 * controls.size()));
        EXPECT_EQ(allValues(engine()), start);
        EXPECT_THAT(notedEngineCalls(), IsEmpty());
        EXPECT_THAT(editor().pageCalls, IsEmpty());
        EXPECT_FALSE(fieldHasFocus(readout));
    }
    engine().setParam(prm::chanMode, 0.0f);
    EXPECT_EQ(allValues(engine()), before);
    EXPECT_THAT(ed.chooser.requests(), IsEmpty());
    EXPECT_THAT(ed.alerts.alerts(), IsEmpty());
    EXPECT_THAT(ed.launcher.requests(), IsEmpty());
}

} // namespace
