// The rules every editor control shares: the event codes reported through the listener and what
// stays in the value afterwards, display-only controls, the attached label and the shared fonts.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "framework/shell/kavoVSTInstrument.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/IDataPackage.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/controlDriver.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// One 40 × 20 rectangle serves every kind in kinds(), so each test places every control class in
// the same spot.
const CRect kPlace(20, 20, 60, 40);

// One kind of control, built over the kit frame, with its user pointer reachable.
struct Kind {
    // Passed to SCOPED_TRACE, so a failing expectation names the class it failed for.
    std::string name;
    // Builds the control, adds it to the given frame and returns it. The tag comes from the
    // caller, so tests can pick 7, 3, 4 or -1.
    std::function<CControl*(tGuiFrame&, IControlListener*, long tag)> make;
    // Reads the control's user pointer through its concrete class. Each entry pairs it with the
    // class its make builds.
    std::function<void*(CControl*)> ptrOf;
};

// The static_cast is only sound when the control really is a Control. kinds() keeps that by
// pairing each make with ptrOf of the same class.
template <class Control> std::function<void*(CControl*)> ptrOf() {
    return [](CControl* control) { return static_cast<Control*>(control)->getPtr(); };
}

// Returns eleven kinds, built anew on each call. Every loop below gets fresh factories and builds
// each control in a frame of its own.
std::vector<Kind> kinds() {
    return {
        {"vgcControl",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcControl(kPlace, listener, tag, nullptr));
         },
         ptrOf<vgcControl>()},
        {"vgcOnOffButton",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcOnOffButton(kPlace, listener, tag, nullptr, 0));
         },
         ptrOf<vgcOnOffButton>()},
        {"vgcKickButton",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcKickButton(kPlace, listener, tag, nullptr));
         },
         ptrOf<vgcKickButton>()},
        {"vgcHSwitch",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             CPoint offset;
             return gui.add(new vgcHSwitch(kPlace, listener, tag, nullptr, 4, offset));
         },
         ptrOf<vgcHSwitch>()},
        {"vgcTextLabel",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcTextLabel(kPlace, listener, tag, nullptr, "x", 1, 0));
         },
         ptrOf<vgcTextLabel>()},
        {"vgcOptionMenu",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             auto* menu = gui.add(new vgcOptionMenu(kPlace, listener, tag, nullptr, nullptr, 0));
             // Five entries, so that every value the cases set names one.
             for (const char* entry : {"a", "b", "c", "d", "e"})
                 menu->addEntry(entry);
             return menu;
         },
         ptrOf<vgcOptionMenu>()},
        {"vgcKnob",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcKnob(kPlace, listener, tag, nullptr, nullptr));
         },
         ptrOf<vgcKnob>()},
        {"vgcFader",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcFader(kPlace, listener, tag, nullptr, nullptr, kHorizontal, CPoint()));
         },
         ptrOf<vgcFader>()},
        {"vgcLvMeter",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcLvMeter(kPlace, listener, tag, nullptr, 10, kHorizontal));
         },
         ptrOf<vgcLvMeter>()},
        {"vgcMovieBitmap",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             return gui.add(new vgcMovieBitmap(kPlace, listener, tag, nullptr, 4));
         },
         ptrOf<vgcMovieBitmap>()},
        {"vgcArea",
         [](tGuiFrame& gui, IControlListener* listener, long tag) {
             // Unlike the other kinds, vgcArea takes a colour here instead of a bitmap.
             return gui.add(new vgcArea(kPlace, listener, tag, kWhiteCColor));
         },
         ptrOf<vgcArea>()},
    };
}

// A right click reports a code and leaves it in the value, and the control then ignores the mouse.
// With the value 0.25 the code is -(1 + 0.25) = -1.25; setting 0.25 back lets the next right click
// report again.
TEST(ControlFamily, RightClickStaysCodedAndSwallowsClicksUntilSetBack) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // The listener is declared before the frame, so it is destroyed after the frame and
        // outlives the controls that report to it.
        tRecordingListener listener;
        tGuiFrame gui;
        CControl* control = kind.make(gui, &listener, 7);
        control->setValue(0.25f);

        ctl::rightClick(gui, *control);
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_EQ(listener.reports[0].tag, 7);
        EXPECT_FLOAT_EQ(listener.reports[0].value, -1.25f);
        // The code stays in the value after the report instead of being reset.
        EXPECT_FLOAT_EQ(control->getValue(), -1.25f);

        // None of these three reaches the listener, and no edit begins, while the value still
        // holds the right-click code.
        ctl::click(gui, *control);
        ctl::rightClick(gui, *control);
        ctl::doubleClick(gui, *control);
        EXPECT_EQ(listener.reports.size(), 1u) << "clicks while the code stays are swallowed";
        EXPECT_EQ(listener.begins, 0);

        // Setting a plain value again ends the swallowing, so the second right click makes a
        // second report.
        control->setValue(0.25f);
        ctl::rightClick(gui, *control);
        EXPECT_EQ(listener.reports.size(), 2u);
    }
}

// A drop sets the control's user pointer to the package before the listener hears of it. It then
// reports 9 + value, here 9.25, and puts the value back to 0.25.
TEST(ControlFamily, DropSetsThePointerFirstAndTakesTheCodeOff) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        tRecordingListener listener;
        tGuiFrame gui;
        CControl* control = kind.make(gui, &listener, 3);
        control->setValue(0.25f);
        CMemoryDataPackage package;
        package.addText("patch");
        void* pointerDuringReport = nullptr;
        // Runs inside the report, so it captures the pointer as it stands while the listener is
        // called, not afterwards.
        listener.onReport = [&](CControl& reporting) { pointerDuringReport = kind.ptrOf(&reporting); };

        EXPECT_TRUE(ctl::drop(gui, *control, package));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_FLOAT_EQ(listener.reports[0].value, 9.25f);
        EXPECT_EQ(pointerDuringReport, &package);
        // The drop code does not stay, unlike the right-click code.
        EXPECT_FLOAT_EQ(control->getValue(), 0.25f);
    }
}

// Without a listener the drop is refused, yet the user pointer still names the package afterwards.
TEST(ControlFamily, DropWithoutListenerKeepsThePointerAndIsRefused) {
    tGuiFrame gui;
    auto* area = gui.add(new vgcControl(kPlace, nullptr, 3, nullptr));
    CMemoryDataPackage package;
    EXPECT_FALSE(area->onDrop(&package, ctl::middleOf(*area)));
    EXPECT_EQ(area->getPtr(), &package);
}

// A double click on the switch reports 5 + value (0.4 gives 5.4). Afterwards the old value returns
// unless the listener set one during the report. A plain vgcControl reports its bare value for a
// double click and a click alike.
TEST(ControlFamily, DoubleClickCodeOnASwitchAndAPlainClickOnAnArea) {
    struct Case {
        const char* name;
        bool listenerSets;
        float expectedAfter;
    };
    for (const Case& c : {Case{"code taken off", false, 0.4f}, Case{"listener's value kept", true, 0.7f}}) {
        SCOPED_TRACE(c.name);
        tRecordingListener listener;
        tGuiFrame gui;
        // The listener overwrites the code while it is reported. That 0.7 must survive instead of
        // 0.4 being restored over it.
        if (c.listenerSets) listener.onReport = [](CControl& control) { control.setValue(0.7f); };
        CPoint offset;
        auto* knobLike = gui.add(new vgcHSwitch(kPlace, &listener, 1, nullptr, 4, offset));
        knobLike->setValue(0.4f);
        ctl::doubleClick(gui, *knobLike);
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_FLOAT_EQ(listener.reports[0].value, 5.4f);
        EXPECT_FLOAT_EQ(knobLike->getValue(), c.expectedAfter);
    }
    tRecordingListener listener;
    tGuiFrame gui;
    auto* area = gui.add(new vgcControl(kPlace, &listener, 1, nullptr));
    area->setValue(0.4f);
    ctl::doubleClick(gui, *area);
    ctl::click(gui, *area);
    ASSERT_EQ(listener.reports.size(), 2u);
    // No double-click code here: both reports carry the unchanged 0.4.
    EXPECT_FLOAT_EQ(listener.reports[0].value, 0.4f);
    EXPECT_FLOAT_EQ(listener.reports[1].value, 0.4f);
}

// The wheel reports 7.5 plus a step and always restores the value held before. The step is
// distance × 0.05, or × 0.005 with Shift, limited to ±0.5, so the report stays within 7.0 to 8.0.
TEST(ControlFamily, WheelReportsTheCodeAndTheValueBeforeComesBack) {
    struct Case {
        const char* name;
        float distance;
        bool shift;
        float reported;
        std::function<void(CControl&)> listenerDoes;
    };
    // Worked: 2 gives 7.5 + 0.1 = 7.6; Shift gives 7.5 + 0.01 = 7.51; -3 gives 7.35; -11 would
    // give 6.95 but stops at 7.0; 40 stops at 8.0.
    const std::vector<Case> cases = {
        {"plain, code left in place", 2.0f, false, 7.6f, nullptr},
        {"plain, listener subtracts 7", 2.0f, false, 7.6f,
         [](CControl& control) { control.setValue(control.getValue() - 7.0f); }},
        {"with Shift", 2.0f, true, 7.51f, nullptr},
        {"backwards", -3.0f, false, 7.35f, nullptr},
        {"far beyond the limit stays a wheel code", -11.0f, false, 7.0f, nullptr},
        {"far beyond the limit upwards", 40.0f, false, 8.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingListener listener;
        tGuiFrame gui;
        // Set for each case, so the "subtracts 7" case changes the value during the report. The
        // value is still 3.0 afterwards.
        listener.onReport = c.listenerDoes;
        auto* area = gui.add(new vgcControl(kPlace, &listener, 1, nullptr));
        // A value outside 0..1 is used on purpose; it still comes back exactly.
        area->setValue(3.0f);
        EXPECT_TRUE(ctl::wheel(gui, *area, c.distance, c.shift));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_NEAR(listener.reports[0].value, c.reported, 1e-5);
        // Even the clamped reports at 7.0 and 8.0 must decode as wheel events.
        EXPECT_EQ(kavo::vgcDecodeEvent(listener.reports[0].value).kind, kavo::vgcEventKind::wheel);
        EXPECT_FLOAT_EQ(area->getValue(), 3.0f);
    }
}

// An on/off button refuses the wheel and reports nothing. Its wheel increment of 0.05 is the step
// that gives 7.6 for a distance of 2 elsewhere.
TEST(ControlFamily, ButtonsLeaveTheWheelToTheKit) {
    tRecordingListener listener;
    tGuiFrame gui;
    auto* button = gui.add(new vgcOnOffButton(kPlace, &listener, 1, nullptr, 0));
    EXPECT_FALSE(ctl::wheel(gui, *button, 2.0f));
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_FLOAT_EQ(button->getWheelInc(), 0.05f);
}

// The mouse is disabled when the tag is -1 even with a listener, or when there is no listener even
// with a valid tag. No click, right click, double click or wheel reports, begins an edit or
// changes the value.
TEST(ControlFamily, WithoutTagOrListenerTheMouseIsIgnored) {
    for (const Kind& kind : kinds()) {
        for (const bool withListener : {true, false}) {
            SCOPED_TRACE(kind.name + (withListener ? " tag -1" : " no listener"));
            tRecordingListener listener;
            tGuiFrame gui;
            // Tag -1 goes with a listener and tag 4 without one, so each condition is tested
            // alone.
            CControl* control = kind.make(gui, withListener ? &listener : nullptr, withListener ? -1 : 4);
            control->setValue(0.5f);
            EXPECT_FALSE(control->getMouseEnabled());
            ctl::click(gui, *control);
            ctl::rightClick(gui, *control);
            ctl::doubleClick(gui, *control);
            EXPECT_FALSE(ctl::wheel(gui, *control, 1.0f));
            EXPECT_TRUE(listener.reports.empty());
            EXPECT_EQ(listener.begins, 0);
            EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
        }
    }
}

// vgcDecodeEvent maps each reported number back to the event kind and the value carried.
TEST(ControlFamily, DecodingReadsTheCodesBackInOrder) {
    struct Case {
        float reported;
        kavo::vgcEventKind kind;
        float value;
    };
    using K = kavo::vgcEventKind;
    // Worked: -1.3 gives right click 0.3; 9.25 gives drop 0.25; 7.6 gives wheel 0.1; 5.4 gives
    // double click 0.4. The code 11.0 carries 0, while 0.4 and 4.9 stay plain values.
    for (const Case& c :
         {Case{-1.3f, K::rightClick, 0.3f}, Case{11.0f, K::textChanged, 0.0f}, Case{9.25f, K::drop, 0.25f},
          Case{7.6f, K::wheel, 0.1f}, Case{7.0f, K::wheel, -0.5f}, Case{5.4f, K::doubleClick, 0.4f},
          Case{0.4f, K::value, 0.4f}, Case{4.9f, K::value, 4.9f}}) {
        SCOPED_TRACE(c.reported);
        const kavo::vgcEvent event = kavo::vgcDecodeEvent(c.reported);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_NEAR(event.value, c.value, 1e-5);
    }
}

// A kick button's attached label sits centred on the button's right edge and is not in the view
// tree. A full-frame overlay added last draws it, so it appears above a neighbour added after the
// button.
TEST(ControlFamily, AttachedLabelSitsAtTheCornerAndTheOverlayDrawsItAboveEveryView) {
    tRecordingListener listener;
    tGuiFrame gui(300, 200);
    CBitmap* strip = makeStrip(60, 30, 2, [](int32_t frame) {
        return CColor{uint8_t(100 * frame), 0, 0, 255};
    });
    auto* kick = gui.add(new vgcKickButton(CRect(100, 50, 160, 80), &listener, 9, strip));
    // The test gives up its own reference once the button has the bitmap.
    strip->forget();
    // A neighbour added after the button covers the label's right half.
    CBitmap* plain = makeStrip(60, 30, 1, [](int32_t) { return CColor{0, 0, 200, 255}; });
    auto* neighbour = gui.add(new vgcKickButton(CRect(160, 50, 220, 80), &listener, 10, plain));
    plain->forget();
    // Added last and covering the whole 300 × 200 frame, so its drawing comes after both buttons.
    gui.add(new vgcLabelOverlay(CRect(0, 0, 300, 200)));

    // Two lines, 40 wide and 12 high. The label spans x 140..180, centred on the button's right
    // edge at 160, and y 56..68.
    kick->setNumLabels(2, 40, 12);
    vgcTextLabel* label = kick->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getViewSize(), CRect(140, 56, 180, 68));
    EXPECT_EQ(label->getTag(), 9);
    EXPECT_EQ(label->getNumLines(), 2);
    EXPECT_EQ(label->getFontColor(0), (CColor{0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(label->getFontColor(1), (CColor{0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(label->getStyle() & kShadowText, kShadowText);
    EXPECT_TRUE(label->getTransparency());
    EXPECT_EQ(label->getParentView(), nullptr) << "not part of the view tree";

    label->setText("A", 0);
    label->setText("B", 1);
    gui.idle();
    const auto& log = gui.drawLog();
    // Starts at log.size(), so any string drawn before one of the two button bitmaps fails the
    // comparison below.
    size_t bitmapAt = log.size();
    std::vector<std::string> texts;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].operation == "bitmap" &&
            (log[i].rect == kick->getViewSize() || log[i].rect == neighbour->getViewSize()))
            bitmapAt = i;
        if (log[i].operation == "string") {
            EXPECT_GT(i, bitmapAt) << "the label draws after the control and its neighbour";
            texts.push_back(log[i].text);
        }
    }
    // Four shadow copies, then the line itself.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "A", "A", "A", "A", "B", "B", "B", "B", "B"}));

    // Asking for five lines gives three, and the label's top moves from 56 to 50.
    kick->setNumLabels(5, 40, 12);
    ASSERT_NE(kick->getLabel(), nullptr);
    EXPECT_EQ(kick->getLabel()->getNumLines(), 3);
    EXPECT_EQ(kick->getLabel()->getViewSize(), CRect(140, 50, 180, 62));
}

// An instance without a host counts like any other.
std::unique_ptr<kavoVSTInstrument> makeInstance() {
    // Built with a null host. Two of these make kavoVSTGetNumInstances report 2.
    return std::make_unique<kavoVSTInstrument>(nullptr, 1, 2, 0, 2, "Kestrova", "FontTest", 1,
                                               vstFourCC('F', 'o', 'n', 'T'));
}

// vgcCustomInit and vgcCustomClose are paired with two live instances. The five shared fonts stay
// from the first init until the last close after an instance is gone, and a later init makes them
// anew.
TEST(ControlFamily, FontsLiveFromTheFirstEditorToTheLastInstance) {
    tTempFolder folder;
    auto first = makeInstance();
    auto second = makeInstance();
    ASSERT_EQ(kavoVSTGetNumInstances(), 2);

    vgcCustomInit();
    // Each pointer is kept so later steps can check that the same fonts are still in use.
    CFontDesc* const created[] = {kavo::kFontNormal, kavo::kFontSmall, kavo::kFontSmaller,
                                  kavo::kFontVerySmall, kavo::kFontSmallest};
    // Expected point sizes, from kFontNormal down to kFontSmallest, each matched to the Liberation
    // Sans family.
    const double sizes[] = {12.0, 11.0, 10.5, 9.0, 5.5};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(created[i], nullptr);
        EXPECT_DOUBLE_EQ(created[i]->getSize(), sizes[i]);
        EXPECT_EQ(created[i]->getMatchedFamily(), "Liberation Sans");
    }
    vgcCustomInit();
    EXPECT_EQ(kavo::kFontNormal, created[0]) << "a second editor finds the fonts made";
    EXPECT_EQ(kavo::kFontSmallest, created[4]);

    // After one close both instances still exist, and the fonts must still be there.
    vgcCustomClose();
    EXPECT_EQ(kavo::kFontSmaller, created[2]) << "the other instance's editor still uses them";

    // The second instance is destroyed before the second close. After that close all the fonts are
    // null.
    second.reset();
    vgcCustomClose();
    EXPECT_EQ(kavo::kFontNormal, nullptr);
    EXPECT_EQ(kavo::kFontSmallest, nullptr);

    // An init after the fonts were released creates them again, and the next close releases them
    // again.
    vgcCustomInit();
    EXPECT_NE(kavo::kFontVerySmall, nullptr) << "made anew after a release";
    vgcCustomClose();
    EXPECT_EQ(kavo::kFontVerySmall, nullptr);
}

} // namespace
