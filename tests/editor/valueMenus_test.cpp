// The value menus: what each ticks for the stored value, what a choice writes and by which road,
// where it opens; the wave menu and the wave and semitone arrows over categories that a wave can
// and cannot name; the interface-scale menu on a screen that limits the scale, and the point a
// right click on free space opens it at.
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "instrument/files/wavetableList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "platform/os/osScreens.h"
#include "tests/support/callRecord.h"
#include "tests/support/controlDriver.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"
#include "tools/soundset/bankImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using VSTGUI::CControl;
using VSTGUI::CRect;
using Strings = std::vector<std::string>;

constexpr int melodyChan = 0;
constexpr int drumChan = 9;

// The titles of a menu's items as shown, separators as "-".
Strings shown(const std::vector<OsMenuItem>& items) {
    Strings titles;
    for (const OsMenuItem& item : items)
        titles.push_back(item.separator ? "-" : item.title);
    return titles;
}

// The ticked item's titles from the top down ("3 octave/C3"); empty when nothing is ticked.
std::string tickedPath(const std::vector<OsMenuItem>& items) {
    for (const OsMenuItem& item : items) {
        if (!item.ticked) continue;
        if (item.submenu.empty()) return item.title;
        const std::string below = tickedPath(item.submenu);
        return below.empty() ? item.title : item.title + "/" + below;
    }
    return "";
}

// One display of the given pixels, in one mode.
OsScreen screenOf(int width, int height) {
    OsScreen screen;
    screen.frame = {0, 0, double(width), double(height)};
    screen.displayNumber = 1;
    screen.pixelWidth = width;
    screen.pixelHeight = height;
    screen.modes = {{width, height, true, true}};
    return screen;
}

float wave(int category, int wavetable) {
    return static_cast<float>(category * 128 + wavetable) / 16384.0f;
}

class ValueMenus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        kavoSyncScope hold(syncConfig);
        savedConfig = config;
    }
    void TearDown() override {
        // The configuration and the screens belong to the process.
        osResetScreens();
        kavoSyncScope hold(syncConfig);
        config = savedConfig;
    }

    tOndrixEditorProbe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }
    OsMenuRequest lastMenu() { return ed.chooser.requests().back(); }
    // A label of the test's own at a place of the window.
    vgcTextLabel* label(const CRect& place) {
        return ed.editor().addControl(new vgcTextLabel(place, &ed.editor(), 0, nullptr, "", 1, 0));
    }
    // Beside the default set's categories 0 .. 3: a second drum category two numbers away, and a
    // melody category whose number no wave parameter can hold. Loaded again for the process.
    void addWaveCategories() {
        const kavoStr app = engine().getPathApp();
        const tSampleID sine{0, 0, 69, 127};
        ASSERT_EQ(writeBankFile(app + "005 Kits.wvt",
                                wavetableBankImage(kWavetableDrum, {{"Rim", 0, {sine}}, {"Tom", 0, {sine}}})),
                  0);
        ASSERT_EQ(
            writeBankFile(app + "130 Far.wvt", wavetableBankImage(kWavetableMelody, {{"Far", 1, {sine}}})),
            0);
        ASSERT_TRUE(engine().loadWavetables());
        ASSERT_EQ(wavetableList.numCategories, 6);
    }

    tEditorHarness ed{&notingOndrixEntry};
    tConfig savedConfig{};
};

TEST_F(ValueMenus, EachMenuTicksTheStoredValueAndWritesTheChoiceByItsRoad) {
    ASSERT_EQ(engine().getChanMode(melodyChan), 0);
    ASSERT_EQ(engine().getChanMode(drumChan), 1);
    CControl* place = label(CRect(200, 100, 240, 111));
    using Open = std::function<void(CControl*, int)>;
    const Open master = [&](CControl* l, int i) { editor().globalVoiceMenu(l, i); };
    const Open transpose = [&](CControl* l, int i) { editor().transposeMenu(l, i); };
    const Open semitone = [&](CControl* l, int i) { editor().semitoneMenu(l, i); };
    const Open keys = [&](CControl* l, int i) { editor().keyRangeMenu(l, i); };
    const Open velocity = [&](CControl* l, int i) { editor().velRangeMenu(l, i); };
    const auto voices = [&](int chan) {
        return Open([&, chan](CControl* l, int i) { editor().voiceMenu(l, i, chan); });
    };
    const struct {
        const char* name;
        int index;
        float stored;
        Open open;
        std::string ticked, choice;
        float written;
        bool automated, atTick;
    } cases[] = {
        {"master voices", prm::masterVoiceLimit, 127.0f / 1023, master, "128", "1024", 1.0f, false, false},
        {"melody voices", prm::chanIndex(melodyChan, prm::chanVoiceLimit), 1.0f / 64, voices(melodyChan),
         "Mono Retrigger", "8", 8.0f / 64, false, false},
        {"drum voices", prm::chanIndex(drumChan, prm::chanVoiceLimit), 1.0f / 64, voices(drumChan), "1", "64",
         1.0f, false, false},
        {"master transpose", prm::masterTranspose, 0.5f, transpose, "0", "-12", 36.0f / 96, true, true},
        {"oscillator 2 semitone", prm::chanIndex(melodyChan, prm::oscSemitone + 1), 60.0f / 96, semitone,
         "+12", "+48", 1.0f, true, true},
        {"key range", prm::chanIndex(melodyChan, prm::keyLow), 60.0f / 127, keys, "3 octave/C3",
         "8 octave/G8", 1.0f, true, false},
        {"velocity range", prm::chanIndex(melodyChan, prm::velHigh), 100.0f / 127, velocity, "100", "0", 0.0f,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setParam(c.index, c.stored);
        ed.chooser.cancel();
        c.open(place, c.index);
        EXPECT_EQ(tickedPath(lastMenu().items), c.ticked);
        EXPECT_EQ(engine().getParam(c.index), c.stored) << "a cancelled menu writes nothing";
        // Bottom-left of the label, or the ticked item over its top edge raised by 5 points.
        const OsMenuRequest menu = lastMenu();
        EXPECT_EQ(menu.x, 200.0);
        EXPECT_EQ(menu.y, c.atTick ? 95.0 : 111.0);
        EXPECT_EQ(menu.placement, c.atTick ? OsMenuPlacement::itemAtPoint : OsMenuPlacement::belowPoint);

        clearNotedCalls();
        ed.chooser.chooseTitle(c.choice);
        c.open(place, c.index);
        EXPECT_EQ(engine().getParam(c.index), c.written);
        const Strings writes = notedEngineCalls({"setParam", "setParamAutomated"});
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(),
                  callText(c.automated ? "setParamAutomated" : "setParam", c.index, c.written));
    }

    // The shapes: octave lines below and above 0, and around it; a line every 16 velocities.
    engine().setParam(prm::masterTranspose, 0.5f);
    ed.chooser.cancel();
    editor().transposeMenu(place, prm::masterTranspose);
    const Strings steps = shown(lastMenu().items);
    ASSERT_EQ(steps.size(), 97u + 8u);
    EXPECT_THAT(Strings(steps.begin() + 48, steps.begin() + 57),
                ElementsAre("-3", "-2", "-1", "-", "0", "-", "+1", "+2", "+3"));
    EXPECT_EQ(steps[12], "-") << "before -36";
    editor().velRangeMenu(place, prm::chanIndex(melodyChan, prm::velLow));
    const Strings velocities = shown(lastMenu().items);
    ASSERT_EQ(velocities.size(), 128u + 7u);
    EXPECT_THAT(Strings(velocities.begin() + 15, velocities.begin() + 18), ElementsAre("15", "-", "16"));
}

TEST_F(ValueMenus, TheWaveMenuListsTheCategoriesAWaveCanNameAndWritesTheFlatNumber) {
    addWaveCategories();
    const int osc2 = prm::chanIndex(melodyChan, prm::oscWave + 1);
    editor().setCurChan(melodyChan);

    ed.chooser.chooseTitle("Drums/Snare");
    editor().setOscWavetable(1);
    EXPECT_EQ(engine().getParam(osc2), wave(1, 2));
    // Every category of a number below 128, a line where numbers are missing, then no wave.
    EXPECT_THAT(shown(lastMenu().items),
                ElementsAre("Basic Waves", "Drums", "More Waves", "No Waves", "-", "Kits", "-", "<empty>"));
    ed.chooser.cancel();
    editor().setOscWavetable(1);
    EXPECT_EQ(tickedPath(lastMenu().items), "Drums/Snare");
    ed.chooser.chooseTitle("<empty>");
    editor().setOscWavetable(1);
    EXPECT_EQ(engine().getParam(osc2), 0.0f);
    ed.chooser.cancel();
    editor().setOscWavetable(1);
    EXPECT_EQ(tickedPath(lastMenu().items), "<empty>");

    // A drum slot lists the drum categories only.
    editor().setCurChan(drumChan);
    const int slot = engine().prmGetCurDrumSlot(drumChan);
    const int slotWave = prm::chanIndex(drumChan, prm::drumSlotLocal(slot, prm::drumWave));
    ed.chooser.chooseTitle("Kits/Tom");
    editor().setOscWavetable(slot);
    EXPECT_THAT(shown(lastMenu().items), ElementsAre("Drums", "-", "Kits", "-", "<empty>"));
    EXPECT_EQ(engine().getParam(slotWave), wave(5, 2));
}

TEST_F(ValueMenus, TheArrowsWalkTheCategoriesThatHoldWavesAndStopAtTheEnds) {
    addWaveCategories();
    editor().setCurChan(melodyChan);
    const int osc1 = prm::chanIndex(melodyChan, prm::oscWave);
    // Melody: 0 (5 waves), 1 (5), 2 (3), 3 (none), 5 (2); 130 cannot be named.
    const struct {
        const char* name;
        float from;
        int delta;
        float to;
    } melody[] = {
        {"the last of the last stays", wave(5, 2), +1, wave(5, 2)},
        {"the first of the first stays", wave(0, 1), -1, wave(0, 1)},
        {"within a category", wave(0, 2), +1, wave(0, 3)},
        {"forward into the next category", wave(0, 5), +1, wave(1, 1)},
        {"back into the previous category's last", wave(2, 1), -1, wave(1, 5)},
        {"forward over a category without waves", wave(2, 3), +1, wave(5, 1)},
        {"back over a category without waves", wave(5, 1), -1, wave(2, 3)},
        {"no wave forward: the first listed", 0.0f, +1, wave(0, 1)},
        {"no wave back: nothing", 0.0f, -1, 0.0f},
        {"a bank not loaded forward: the first listed", wave(7, 1), +1, wave(0, 1)},
        {"a bank not loaded back: nothing", wave(7, 1), -1, wave(7, 1)},
    };
    for (const auto& c : melody) {
        engine().setParam(osc1, c.from);
        editor().navigateWavetable(0, c.delta);
        EXPECT_EQ(engine().getParam(osc1), c.to) << c.name;
    }

    // A drum slot walks the drum categories 1 and 5 only; from a melody wave it starts in the first
    // drum category after it.
    editor().setCurChan(drumChan);
    const int slot = 12;
    const int slotWave = prm::chanIndex(drumChan, prm::drumSlotLocal(slot, prm::drumWave));
    const struct {
        const char* name;
        float from;
        int delta;
        float to;
    } drum[] = {
        {"forward over the melody categories", wave(1, 5), +1, wave(5, 1)},
        {"back over them", wave(5, 1), -1, wave(1, 5)},
        {"from a melody wave", wave(0, 3), +1, wave(1, 4)},
    };
    for (const auto& c : drum) {
        engine().setParam(slotWave, c.from);
        editor().navigateWavetable(slot, c.delta);
        EXPECT_EQ(engine().getParam(slotWave), c.to) << c.name;
    }

    // The semitone arrows stop at -48 and +48.
    const int semitone = prm::chanIndex(drumChan, prm::drumSlotLocal(slot, prm::drumSemitone));
    for (const auto& [from, delta, to] : {std::tuple{96, +1, 96}, {0, -1, 0}, {50, -1, 49}}) {
        engine().setParam(semitone, from / 96.0f);
        editor().setOscSemitone(slot, delta);
        EXPECT_EQ(engine().getParam(semitone), to / 96.0f) << from << " by " << delta;
    }

    // Without a drum category the drum arrows have nowhere to go.
    const std::string melodyOnly = ed.folder().file("melody only/");
    ASSERT_EQ(writeBankFile(kavoStr(melodyOnly.c_str()) + "000 Basic.wvt",
                            wavetableBankImage(kWavetableMelody, {{"Sine", 1, {{0, 0, 69, 127}}}})),
              0);
    ASSERT_TRUE(loadWavetableBanks(kavoStr(melodyOnly.c_str())));
    engine().setParam(slotWave, wave(1, 2));
    for (const int delta : {+1, -1}) {
        editor().navigateWavetable(slot, delta);
        EXPECT_EQ(engine().getParam(slotWave), wave(1, 2));
    }
}

TEST_F(ValueMenus, TheScaleMenuOffersWhatTheScreenHoldsAndOpensWhereTheMouseIs) {
    // A screen twice the editor's size, with room for a host's frame below: nothing above 200 %
    // fits.
    ed.setScreens({screenOf(1490, 1190 + 64)});

    editor().setSkin(kavoStr(""), 1);
    ed.chooser.chooseId(150);
    editor().uiScaleMenu(nullptr);
    OsMenuRequest menu = lastMenu();
    EXPECT_THAT(shown(menu.items), ElementsAre("100% (default)", "125%", "150%", "175%", "200%", "225%",
                                               "250%", "275%", "300%", "-", "Set System scale as default"));
    EXPECT_EQ(tickedPath(menu.items), "100% (default)") << "the system's scale";
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(menu.items[i].disabled, i >= 5) << menu.items[i].title;
    EXPECT_FALSE(menu.items[10].disabled);
    ed.settle();
    EXPECT_EQ(editor().getScalePercent(), 150);

    // The current scale becomes the default; then it is offered no more.
    ed.chooser.chooseId(11);
    editor().uiScaleMenu(nullptr);
    EXPECT_EQ(shown(lastMenu().items).back(), "Set 150% as default");
    ed.settle();
    tConfig record;
    engine().getConfigValue(&record);
    EXPECT_EQ(record.uiScale, 150u);
    ed.chooser.cancel();
    editor().uiScaleMenu(nullptr);
    menu = lastMenu();
    EXPECT_EQ(tickedPath(menu.items), "150% (default)");
    EXPECT_TRUE(menu.items[10].disabled);

    // At 150 % a right click on free space opens the menu at the mouse, in the window's own pixels,
    // just as a menu at a label's corner there opens.
    auto* root = editor().addControl(
        new vgcArea(CRect(90, 40, 110, 60), &editor(), tagRootArea, VSTGUI::CColor{0, 0, 0, 0}));
    ctl::rightClick(ed.input(), *root);
    EXPECT_EQ(lastMenu().x, 150.0);
    EXPECT_EQ(lastMenu().y, 75.0);
    editor().globalVoiceMenu(label(CRect(100, 40, 140, 50)), prm::masterVoiceLimit);
    EXPECT_EQ(lastMenu().x, 150.0);
    EXPECT_EQ(lastMenu().y, 75.0);

    // The skin menu lists the skin folders with the one shown ticked.
    editor().skinMenu(nullptr);
    EXPECT_EQ(tickedPath(lastMenu().items), "Default");
}

using Size = std::pair<int32_t, int32_t>;

Size editorRect(InProcessHost& host) {
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return {0, 0};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

TEST_F(ValueMenus, EveryScaleChosenAsksTheHostOnceForTheScaledWindow) {
    // A screen that holds up to 200 %.
    ed.setScreens({screenOf(2560, 1440)});
    ASSERT_EQ(editor().getScalePercent(), 100);
    ed.host().clearRecord();
    const struct {
        int percent;
        Size size;
    } choices[] = {{125, {931, 743}}, {150, {1117, 892}}, {175, {1303, 1041}}, {100, {745, 595}}};
    std::vector<Size> asked;
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.percent);
        ed.chooser.chooseId(choice.percent);
        editor().uiScaleMenu(nullptr);
        ed.settle();
        asked.push_back(choice.size);
        EXPECT_EQ(ed.host().windowSizes(), asked);
        EXPECT_EQ(editorRect(ed.host()), choice.size);
    }
    // Another skin at the same scale keeps the window's size: nothing more to tell.
    engine().setSkin(kavoStr("Default"), 0);
    ed.settle();
    EXPECT_EQ(ed.host().windowSizes(), asked);
}

TEST_F(ValueMenus, BeforeTheWindowOpensTheHostIsToldTheSizeAtTheScaleItOpensWith) {
    // A stored default of 150 %: a new instance's editor opens at it, and a host makes its window
    // from the size it is told before the open.
    engine().changeConfigValue([](tConfig& record) { record.uiScale = 150; });
    auto other = ed.makeInstance();
    ASSERT_TRUE(other->built());
    EXPECT_EQ(editorRect(other->host), Size(1117, 892));
    int parent = 0;
    ASSERT_EQ(other->host.dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_EQ(editorRect(other->host), Size(1117, 892));
    for (const Size& size : other->host.windowSizes())
        EXPECT_EQ(size, Size(1117, 892));
    other->host.dispatch(effEditClose);

    // A scale chosen in an open window is the one its next open applies.
    ed.setScreens({screenOf(2560, 1440)});
    ed.chooser.chooseId(175);
    editor().uiScaleMenu(nullptr);
    ed.settle();
    ed.closeWindow();
    EXPECT_EQ(editorRect(ed.host()), Size(1303, 1041));
    ed.host().clearRecord();
    ASSERT_TRUE(ed.openWindow());
    EXPECT_EQ(editorRect(ed.host()), Size(1303, 1041));
    EXPECT_TRUE(ed.host().windowSizes().empty()) << "the host's window has that size already";
}

TEST_F(ValueMenus, AStoredScaleOpensAtTheLargestOfferedOneThatLeavesTheScreenRoomForTheHostsFrame) {
    // The editor is 745 x 595 at 100 %; 64 pixels of the screen's height stay free.
    const struct {
        int width, height;
        Size size;
    } screens[] = {
        {1920, 1080, {1117, 892}},  // 150 %: 175 % would be 1041 high
        {2560, 1440, {1490, 1190}}, // 200 %, as stored
        {1490, 1254, {1490, 1190}}, // 200 %, just
        {1489, 1440, {1303, 1041}}, // 175 %: one pixel too narrow for 200 %
        {1490, 1253, {1303, 1041}}, // 175 %: one pixel too low for 200 %
        {1366, 768, {745, 595}},    // 100 %
        {800, 600, {745, 595}},     // 100 %, the smallest offered, even where it does not fit
    };
    engine().changeConfigValue([](tConfig& record) { record.uiScale = 200; });
    for (const auto& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        ed.setScreens({screenOf(screen.width, screen.height)});
        auto other = ed.makeInstance();
        ASSERT_TRUE(other->built());
        int parent = 0;
        ASSERT_EQ(other->host.dispatch(effEditOpen, 0, 0, &parent), 1);
        EXPECT_EQ(editorRect(other->host), screen.size);
        other->host.dispatch(effEditClose);
    }
}

} // namespace
