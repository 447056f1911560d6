// The instrument editor's life: an open shows nothing until the first idle rebuilds the views and
// opens the page stored in the program; a close drops what was queued and takes every panel out of
// the window; the page switches attach ready containers and build no control; the idle counts the
// lamps down, follows the mouse with the read-out and the held key, saves a learnt controller map,
// and carries out the host's suspend and resume on its own thread.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "platform/gui/CScrollView.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/nullPlatformFrame.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/testSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace VSTGUI;
using Probe = tOndrixEditorProbe;
using E = Ondrix_Editor;

constexpr int kDrumChannel = 9; // the rhythm part of a new instance
constexpr int kPages[] = {E::panelMixer,  E::panelBrowser, E::panelSeq,
                          E::panelMelody, E::panelDrum,    E::panelSetup};

// The panels marked open; each is in the window exactly when it is marked.
std::set<int> openPanels(Probe& editor) {
    std::set<int> open;
    for (int n = 0; n < E::numPanels; ++n) {
        EXPECT_EQ(editor.panel(n)->isAttached(), editor.isPanelOpen(n)) << "panel " << n;
        if (editor.isPanelOpen(n)) open.insert(n);
    }
    return open;
}

float pageButton(Probe& editor, int page) {
    return editor.lifeControls().pageButton[page]->getValue();
}

CPoint middleOf(const CRect& r) {
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Lifecycle = EditorTest;

TEST_F(Lifecycle, AnOpenShowsNothingUntilTheFirstIdleWhichOpensTheStoredPage) {
    ed.engine().setParam(prm::editorPage, 0.5f);
    ed.closeWindow();
    ASSERT_TRUE(ed.openWindow());
    Probe& editor = ed.editor();
    CFrame& frame = *editor.getFrame();

    // Only the root area lies in the window, and a second open changes nothing.
    ASSERT_EQ(frame.getNbViews(), 1);
    EXPECT_EQ(dynamic_cast<CControl*>(frame.getView(0))->getTag(), tagRootArea);
    EXPECT_TRUE(openPanels(editor).empty());
    EXPECT_FALSE(editor.doOpenAgain(nullptr));
    EXPECT_EQ(frame.getNbViews(), 1);
    EXPECT_TRUE(editor.rebuildIsRequested());

    editor.clearRecord();
    editor.setPeakVoices(17);
    ed.idle();
    EXPECT_FALSE(editor.rebuildIsRequested());
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelSeq}));
    // The root area, the three panels and the label overlay above them.
    EXPECT_EQ(frame.getNbViews(), 5);
    EXPECT_EQ(dynamic_cast<CControl*>(frame.getView(4)), nullptr);
    for (int page = 0; page < E::numPages; ++page)
        EXPECT_EQ(pageButton(editor, page), page == E::pageSeq ? 1.0f : 0.0f) << "page " << page;

    // The values the rebuild re-sent arrive in bulk updates, the page's among them, and the bulk
    // flag ends lowered.
    ed.settle();
    bool inBulk = false;
    int stored = 0;
    float page = -1.0f;
    for (const Probe::Display& shown : editor.displays) {
        if (shown.id == evBulkUpdate) {
            EXPECT_NE(shown.value > 0.5f, inBulk);
            inBulk = shown.value > 0.5f;
        } else if (shown.id >= 0 && shown.id <= prm::lastParam) {
            EXPECT_TRUE(inBulk) << "parameter " << shown.id << " outside a bulk update";
            if (shown.id == prm::editorPage) page = shown.value;
            ++stored;
        }
    }
    EXPECT_FALSE(inBulk);
    EXPECT_GT(stored, prm::numGlobal);
    EXPECT_EQ(page, 0.5f);
    // The rebuild reset what the window shows: the voice peak starts again.
    EXPECT_EQ(editor.getPeakVoices(), 0);
    ASSERT_NE(editor.peakLabel(), nullptr);
    EXPECT_STREQ(editor.peakLabel()->getText(0), "0");
    int category = -1, patch = -1;
    const bool loaded = ed.engine().getCurPatch(0, &category, &patch);
    EXPECT_EQ(editor.programNames.size(), loaded ? 1u : 0u);
}

TEST_F(Lifecycle, ACloseDropsWhatWasQueuedAndReopeningShowsTheSamePage) {
    Probe& editor = ed.editor();
    editor.openSetup();
    ed.engine().setParam(prm::editorPage, 1.0f);
    ed.engine().sendParamChange(evSeqStep + 2, 0.5f);

    ed.closeWindow();
    EXPECT_TRUE(openPanels(editor).empty());
    ASSERT_TRUE(ed.openWindow());
    editor.clearRecord();
    ed.idle();
    ed.settle();
    for (const Probe::Display& shown : editor.displays)
        EXPECT_NE(shown.id, evSeqStep + 2);
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelSetup}));

    // Without a frame a close only drops the queue.
    ed.engine().sendParamChange(evSeqStep + 2, 0.5f);
    ASSERT_GT(editor.getPendingParamChanges(), 0);
    editor.closeWithoutFrame();
    // What stays queued is only the release of every channel's keys and pads, which the entries
    // dropped may have held.
    EXPECT_EQ(editor.getPendingParamChanges(), 2 * prm::numChans);
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelSetup}));
}

TEST_F(Lifecycle, ClosingPanelsKeepsOnlyWhatItIsAskedToKeep) {
    using Open = void (*)(Probe&);
    const Open browser = [](Probe& e) { e.openPreset(); };
    const Open sequencer = [](Probe& e) { e.openSeq(); };
    const struct {
        const char* name;
        Open open;
        int keep;
        std::set<int> left;
    } cases[] = {
        {"everything", sequencer, -1, {}},
        {"the browser with its category list", browser, E::panelBrowser, {0, 1, 3, 4}},
        {"the sequencer", sequencer, E::panelSeq, {0, 1, 5}},
        {"a page that is not shown", browser, E::panelMixer, {0, 1}},
    };
    Probe& editor = ed.editor();
    for (const auto& c : cases) {
        editor.openMain();
        c.open(editor);
        editor.closePanels(c.keep);
        EXPECT_EQ(openPanels(editor), c.left) << c.name;
    }

    // The category list goes only with the browser.
    editor.openPreset();
    editor.closePanel(E::panelCategories);
    EXPECT_EQ(openPanels(editor), (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(pageButton(editor, E::pagePreset), 1.0f);
}

TEST(CategoryList, ItsHeightAndWheelStepFollowTheNumberOfCategories) {
    const struct {
        int categories;
        double height;
        float wheelIncrement;
    } cases[] = {
        {40, 559.0, 2.0f / 14.0f}, {10, 363.0, 2.0f / 2.0f}, {27, 377.0, 2.0f / 2.0f},
        {28, 391.0, 2.0f / 2.0f},  {29, 405.0, 2.0f / 3.0f}, {0, 363.0, 2.0f / 2.0f},
    };
    for (const auto& c : cases) {
        const E::tCategoryListSize size = E::categoryListSize(c.categories);
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.categories;
        EXPECT_FLOAT_EQ(size.wheelIncrement, c.wheelIncrement) << c.categories;
    }
}

TEST_F(Lifecycle, TheCategoryListScrollsOverOneRowPerLoadedCategory) {
    int categories = 0;
    std::vector<std::string> numbers, names;
    {
        kavoSyncScope hold(syncConfig);
        categories = patchList.numCategories;
        for (int k = 0; k < categories; ++k) {
            char number[8];
            std::snprintf(number, sizeof number, "%03d", patchList.categories[k].number);
            numbers.emplace_back(number);
            names.emplace_back(patchList.categories[k].name);
        }
    }
    ASSERT_GT(categories, 0);
    Probe& editor = ed.editor();
    auto* list = dynamic_cast<CScrollView*>(editor.panel(E::panelCategories));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getViewSize(), CRect(452, 41, 554, 404));
    const E::tCategoryListSize size = E::categoryListSize(categories);
    EXPECT_EQ(list->getContainerSize(), CRect(0, 0, 102, size.height));
    CScrollbar* bar = list->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getWheelInc(), size.wheelIncrement);
    EXPECT_EQ(bar->getViewSize().top, -1.0);
    const kavo::tVGSkin* skin = editor.getCurrentSkin();
    ASSERT_GT(skin->colorCount, 9);
    EXPECT_EQ(bar->getScrollerColor(), skin->colors[9]); // "back-disabled"

    const E::tLifeControls& rows = editor.lifeControls();
    EXPECT_EQ(list->getContainer()->getNbViews(), 2 * categories);
    for (int k = 0; k < categories; ++k) {
        auto* numberLabel = dynamic_cast<CTextLabel*>(rows.ctgNumber[k]);
        auto* nameLabel = dynamic_cast<CTextLabel*>(rows.ctgName[k]);
        ASSERT_TRUE(numberLabel && nameLabel) << k;
        EXPECT_EQ(numberLabel->getText(), numbers[k]);
        EXPECT_EQ(nameLabel->getText(), names[k]);
        EXPECT_EQ(numberLabel->getTag(), prm::browserCategories + k);
        EXPECT_EQ(nameLabel->getViewSize(), CRect(20, 14 * k, 96, 14 * k + 13));
    }
    EXPECT_EQ(rows.ctgName[categories], nullptr);
}

TEST_F(Lifecycle, AChannelLampGoesDarkAfterItsTimeOfAudio) {
    Probe& editor = ed.editor();
    CControl* lamp = editor.shown().chanLamp[3];
    const CPoint inLamp = middleOf(lamp->getViewSize());
    const auto light = [&] {
        lamp->setValue(1.0f);
        lamp->invalid();
        editor.setChanLampTimer(3, 0.099f);
    };
    const struct {
        const char* name;
        float elapsed;
        int calls;
        bool dark;
    } cases[] = {
        {"two of three idle steps", 0.033f, 2, false},
        {"three idle steps", 0.033f, 3, true},
        {"a clock that went back counts as one step", -1.0f, 3, true},
        {"no audio is no time", 0.0f, 5, false},
    };
    for (const auto& c : cases) {
        light();
        for (int i = 0; i < c.calls; ++i)
            editor.idleAfterOnly(c.elapsed);
        EXPECT_EQ(lamp->getValue(), c.dark ? 0.0f : 1.0f) << c.name;
    }
    // The timer stood still without audio: three steps still end it, and the window shows it.
    for (int i = 0; i < 3; ++i)
        editor.idleAfterOnly(0.033f);
    ed.idle();
    EXPECT_EQ(tFramePixel(*editor.getFrame(), inLamp),
              tTestSkinWriter::frameColor("Default", "channel-indicator", 0));
    light();
    ed.idle();
    EXPECT_EQ(tFramePixel(*editor.getFrame(), inLamp),
              tTestSkinWriter::frameColor("Default", "channel-indicator", 1));
}

TEST_F(Lifecycle, PadFlashesCountDownOnlyWhileAnEditPageShowsADrumChannel) {
    Probe& editor = ed.editor();
    ASSERT_EQ(ed.engine().getChanMode(kDrumChannel), 1);
    // Pad 5's flash time left and its lamp, lit as the flash shows it, after two idles.
    const auto flashed = [&](int chan, void (*open)(Probe&)) {
        editor.setCurrentChannel(chan);
        open(editor);
        editor.setPadFlashTimer(chan, 4, 0.05f);
        VSTGUI::CControl* lamp = editor.playControls().drumLamp[4];
        EXPECT_NE(lamp, nullptr);
        if (lamp) lamp->setValue(1.0f);
        editor.idleAfterOnly(0.033f);
        editor.idleAfterOnly(0.033f);
        return std::make_pair(editor.padFlash(chan, 4), lamp ? lamp->getValue() : -1.0f);
    };
    const auto edit = [](Probe& e) { e.openEdit(true); };
    const auto mixer = [](Probe& e) { e.openMixer(); };
    const auto [drumLeft, drumLamp] = flashed(kDrumChannel, edit);
    EXPECT_EQ(drumLeft, 0.0f);
    EXPECT_LT(drumLamp, 1.0f) << "the flash is over";
    EXPECT_EQ(flashed(kDrumChannel, mixer), std::make_pair(0.05f, 1.0f));
    EXPECT_EQ(flashed(0, edit), std::make_pair(0.05f, 1.0f));
}

TEST_F(Lifecycle, TheHostsSuspendAndResumeResetTheViewsAtTheNextIdleOnTheIdlingThread) {
    Probe& editor = ed.editor();
    editor.clearRecord();
    std::thread host([this] {
        for (int i = 0; i < 20; ++i) {
            ed.host().suspend();
            ed.host().resume();
        }
    });
    for (int i = 0; i < 20; ++i)
        ed.idle();
    host.join();
    ed.idle();
    ASSERT_FALSE(editor.resetThreads.empty());
    for (const std::thread::id thread : editor.resetThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());

    // One idle later, not at once: the suspend darkens the pads, the resume resets the views (the
    // voice peak among them).
    editor.clearRecord();
    editor.setPeakVoices(7);
    std::thread([this] { ed.host().suspend(); }).join();
    EXPECT_TRUE(editor.padResets.empty());
    ed.idle();
    EXPECT_EQ(std::count(editor.padResets.begin(), editor.padResets.end(), -1), 1);
    EXPECT_EQ(editor.getPeakVoices(), 7);
    std::thread([this] { ed.host().resume(); }).join();
    EXPECT_EQ(editor.getPeakVoices(), 7);
    ed.idle();
    EXPECT_EQ(editor.getPeakVoices(), 0);
}

TEST_F(Lifecycle, TheReadOutFollowsTheMouseUnlessAControlIsDraggedOrItsFieldIsTypedInto) {
    Probe& editor = ed.editor();
    editor.openMixer();
    const int volume = prm::chanIndex(0, prm::chanVolume);
    editor.addControl(new vgcControl(CRect(600, 300, 640, 340), &editor, volume, nullptr));
    ed.mouseAt(620, 320);
    const struct {
        const char* name;
        void (*before)(Probe&);
        void (*after)(Probe&);
        bool follows;
    } cases[] = {
        {"the mouse over a knob", [](Probe&) {}, [](Probe&) {}, true},
        {"a drag", [](Probe& e) { e.beginEdit(0); }, [](Probe& e) { e.endEdit(0); }, false},
        {"the value field typed into", [](Probe& e) { e.getFrame()->setFocusView(e.shown().indicatorValue); },
         [](Probe& e) { e.getFrame()->setFocusView(nullptr); }, false},
        {"a held screen key", [](Probe& e) { e.setHeldScreenKey(39); },
         [](Probe& e) { e.setHeldScreenKey(-1); }, false},
        {"the option off",
         [](Probe& e) { e.changeConfigValue([](tConfig& config) { config.paramHover = 0; }); },
         [](Probe& e) { e.changeConfigValue([](tConfig& config) { config.paramHover = 1; }); }, false},
    };
    for (const auto& c : cases) {
        c.before(editor);
        editor.forgetIndicatedParameter();
        ed.idle();
        EXPECT_EQ(editor.indicatedParameter(), c.follows ? volume : -1) << c.name;
        c.after(editor);
    }

    // A double click on the value's direct-input area starts direct entry in the value field the
    // construction made.
    editor.addControl(new vgcArea(CRect(600, 350, 640, 362), &editor, volume, CColor{0, 0, 0, 0}));
    ed.doubleClick(volume);
    EXPECT_EQ(editor.getFrame()->getFocusView(), editor.shown().indicatorValue);
}

TEST_F(Lifecycle, AHeldKeySlidesOntoTheKeyUnderTheMouse) {
    Probe& editor = ed.editor();
    const E::tLifeControls& keys = editor.lifeControls();
    constexpr double keyboardTop = 446.0;
    // Where the mouse is, on the window and on the keyboard strip.
    const auto over = [&](int note, bool low) {
        const CRect key = keys.key[note - firstKeyNote]->getViewSize();
        CPoint onStrip = middleOf(key);
        if (low) onStrip.y = key.bottom - 4;
        ed.mouseAt(onStrip.x, onStrip.y + keyboardTop);
        return onStrip;
    };
    const auto velocityAt = [&](int note, CPoint onStrip) {
        return dynamic_cast<vgcPlayKeyboard*>(keys.key[note - firstKeyNote])->getVelocity(onStrip);
    };
    // The keys the user played; the engine's reports of the notes it sounds come back as plays
    // that are not the user's.
    const auto userPlays = [&] {
        std::vector<Probe::KeyPlay> plays;
        for (const Probe::KeyPlay& play : editor.keyPlays)
            if (play.fromUser) plays.push_back(play);
        return plays;
    };

    editor.setHeldScreenKey(60 - firstKeyNote);
    editor.clearRecord();
    const CPoint onD = over(62, true);
    ed.idle();
    EXPECT_EQ(userPlays(),
              (std::vector<Probe::KeyPlay>{{0, 62, velocityAt(62, onD), true}, {0, 60, 0.0f, true}}));
    EXPECT_GT(velocityAt(62, onD), 0.0f);

    // A black key lies over its white neighbours.
    editor.clearRecord();
    const CPoint onCSharp = over(61, false);
    ed.idle();
    EXPECT_EQ(userPlays(),
              (std::vector<Probe::KeyPlay>{{0, 61, velocityAt(61, onCSharp), true}, {0, 62, 0.0f, true}}));

    // Moving within the held key plays nothing.
    editor.clearRecord();
    ed.mouseAt(onCSharp.x, onCSharp.y + keyboardTop + 2);
    ed.idle();
    EXPECT_TRUE(userPlays().empty());
}

TEST_F(Lifecycle, TheKeysAndPageButtonsLieWhereTheKeyboardStripShowsThem) {
    const E::tLifeControls& life = ed.editor().lifeControls();
    // 52 white keys 11 pixels apart from note 21 to 108, the black keys on their own pitch.
    const struct {
        int note;
        double x;
        double width;
    } keys[] = {{21, 149, 11}, {22, 158, 7}, {23, 160, 11}, {24, 171, 11}, {25, 178, 7},  {27, 191, 7},
                {30, 211, 7},  {32, 223, 7}, {34, 235, 7},  {60, 402, 11}, {108, 710, 11}};
    for (const auto& k : keys) {
        const CRect at = life.key[k.note - firstKeyNote]->getViewSize();
        EXPECT_EQ(at.left, k.x) << k.note;
        EXPECT_EQ(at.top, 78.0) << k.note;
        EXPECT_EQ(at.getWidth(), k.width) << k.note;
        EXPECT_EQ(life.key[k.note - firstKeyNote]->getTag(), evKey + k.note);
    }
    for (int page = 0; page < E::numPages; ++page)
        EXPECT_EQ(life.pageButton[page]->getViewSize().getTopLeft(), CPoint(447 + 30 * page, 45));
}

TEST_F(Lifecycle, TheEditPageFollowsTheChannelsModeAndThePagesShowTheirSwitches) {
    Probe& editor = ed.editor();
    editor.setCurrentChannel(kDrumChannel);
    editor.clearRecord();
    // A pad lit that is not the channel's slot: the drum page shows the channel's pads afresh.
    CControl* pad =
        editor.playControls().drumPad[(ed.engine().prmGetCurDrumSlot(kDrumChannel) + 1) % prm::numDrumSlots];
    ASSERT_NE(pad, nullptr);
    pad->setValue(1.0f);
    editor.openEdit(true);
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelDrum}));
    EXPECT_EQ(pageButton(editor, E::pageEdit), 1.0f);
    EXPECT_EQ(pad->getValue(), 0.0f);
    EXPECT_TRUE(editor.indicatorIsCleared());

    // A melody channel whose sequencer plays: the arpeggiator's selectors are shown greyed.
    const int seqOn = prm::chanIndex(0, prm::seqOn);
    ed.engine().setParam(seqOn, 1.0f);
    ed.settle();
    editor.setCurrentChannel(0);
    editor.clearRecord();
    pad->setValue(1.0f);
    editor.markOverlayStale();
    editor.openEdit(true);
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelMelody}));
    EXPECT_EQ(pad->getValue(), 1.0f) << "the melody page leaves the drum pads alone";
    EXPECT_EQ(editor.displays, (std::vector<Probe::Display>{{seqOn, prm::groupSeq, 0, prm::seqOn, 1.0f}}));
    EXPECT_TRUE(editor.overlayRefreshed()) << "the overlay follows the page";

    // Without an update the engine is asked for nothing and the read-out stays.
    ed.settle();
    editor.clearRecord();
    editor.openEdit(false);
    EXPECT_EQ(openPanels(editor), (std::set<int>{E::panelChannels, E::panelKeyboard, E::panelMelody}));
    EXPECT_TRUE(editor.displays.empty());
    EXPECT_FALSE(editor.indicatorIsCleared());
    EXPECT_EQ(editor.getPendingParamChanges(), 0);

    editor.changeConfigValue([](tConfig& config) {
        config.autoLoadPatch = 0;
        config.seqPartFollow = 1;
    });
    editor.clearRecord();
    editor.openPreset();
    EXPECT_EQ(editor.lifeControls().autoLoad->getValue(), 0.0f);
    EXPECT_EQ(editor.ctgPthUpdates, std::vector<int>{-1});
    editor.openSeq();
    EXPECT_EQ(editor.lifeControls().follow->getValue(), 1.0f);
    // The setup page shows the configuration as it is when it opens, whoever changed it.
    CControl* keepTempo = editor.controlOf(tagKeepTempo);
    ASSERT_NE(keepTempo, nullptr);
    uint8_t kept = 0;
    {
        kavoSyncScope hold(syncConfig);
        kept = config.keepTempo;
        config.keepTempo = kept ? 0 : 1;
    }
    editor.openSetup();
    EXPECT_EQ(keepTempo->getValue(), kept ? 0.0f : 1.0f);
    {
        kavoSyncScope hold(syncConfig);
        config.keepTempo = kept;
    }
}

TEST_F(Lifecycle, PageSwitchesAndReopeningBuildNoControlAndTheEditorGoesWithItsWindowOpen) {
    Probe& editor = ed.editor();
    const int registered = editor.registeredControls();
    const E::tLifeControls life = editor.lifeControls();
    const E::tShownControls shown = editor.shown();
    CViewContainer* panels[E::numPanels];
    for (int n = 0; n < E::numPanels; ++n)
        panels[n] = editor.panel(n);

    using Open = void (*)(Probe&);
    const Open pages[] = {[](Probe& e) { e.openMixer(); }, [](Probe& e) { e.openPreset(); },
                          [](Probe& e) { e.openSeq(); }, [](Probe& e) { e.openEdit(true); },
                          [](Probe& e) { e.openSetup(); }};
    for (int i = 0; i < 50; ++i) {
        editor.setCurrentChannel(i % 3 == 0 ? kDrumChannel : 0);
        pages[i % 5](editor);
        const std::set<int> open = openPanels(editor);
        EXPECT_EQ(
            std::count_if(std::begin(kPages), std::end(kPages), [&](int n) { return open.count(n) > 0; }), 1)
            << "switch " << i;
    }
    for (int i = 0; i < 3; ++i) {
        ed.closeWindow();
        ASSERT_TRUE(ed.openWindow());
        ed.idle();
    }
    EXPECT_EQ(editor.registeredControls(), registered);
    EXPECT_EQ(std::memcmp(&life, &editor.lifeControls(), sizeof life), 0);
    EXPECT_EQ(std::memcmp(&shown, &editor.shown(), sizeof shown), 0);
    for (int n = 0; n < E::numPanels; ++n)
        EXPECT_EQ(editor.panel(n), panels[n]);

    // LeakSanitizer reports a panel or a control that was never given up, AddressSanitizer one
    // given up twice.
    const int before = Probe::deletions();
    ed.closeInstance();
    EXPECT_EQ(Probe::deletions() - before, 1);
}

TEST_F(Lifecycle, TheOpenEditorDrawsItsPanelsInTheirPlaces) {
    ed.idle();
    const CFrame& frame = *ed.editor().getFrame();
    tDumpFramePNG(frame, "instrument-editor");
    const auto colour = [](const char* image) { return tTestSkinWriter::frameColor("Default", image); };
    EXPECT_EQ(tFramePixel(frame, CPoint(5, 5)), colour("02-back-channel"));
    EXPECT_EQ(tFramePixel(frame, CPoint(5, 450)), colour("01-back-keyboard"));
    EXPECT_EQ(tFramePixel(frame, CPoint(165, 5)), colour("03-back-mixer"));
}

TEST_F(Lifecycle, AControllerLearntFromMIDIIsSavedAtTheNextIdle) {
    const std::string map = std::string(ed.engine().getPathUser().c()) + automationFileName;
    const std::string before = fileBytes(map);
    // "Filter.Env.Amount" of the melody row waits for the next controller.
    constexpr int learnt = prm::filterEnvAmount - assignBaseMD;
    {
        kavoSyncScope hold(syncConfig);
        MIDIASSIGN_MD[0][learnt].state |= tMIDIAssign::armed;
    }
    countMIDIassign();
    ed.engine().executeEvent(0, 0xB0, 20, 90);
    ASSERT_EQ(MIDIASSIGN_MD[0][learnt].code, 20);
    EXPECT_EQ(fileBytes(map), before);

    ed.idle();
    const std::string after = fileBytes(map);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after.empty());
}

TEST_F(Lifecycle, TheSkinLoadsOnlyWhenAWindowOpensAndOncePerOpen) {
    const std::string load = "kavoVSTEditor:loadSkin(";
    tLogLines log;
    // An instance whose editor window never opens reads no image.
    std::unique_ptr<tEngineInstance> other = ed.makeInstance();
    ASSERT_TRUE(other->built()) << other->error();
    ASSERT_NE(other->engine().editor, nullptr);
    EXPECT_EQ(log.count(load), 0);

    // Its first open loads the skin once, the idles after it none; so does every later open.
    int parent = 0;
    for (int open = 1; open <= 2; ++open) {
        ASSERT_EQ(other->host.dispatch(effEditOpen, 0, 0, &parent), 1);
        for (int i = 0; i < 3; ++i)
            other->host.dispatch(effEditIdle);
        EXPECT_EQ(log.count(load), open) << "open " << open;
        other->host.dispatch(effEditClose);
    }

    // The same for the fixture's editor, opened again.
    log.clear();
    ed.closeWindow();
    ASSERT_TRUE(ed.openWindow());
    ed.idle();
    ed.settle();
    EXPECT_EQ(log.count(load), 1);
    other->close();
}

TEST_F(Lifecycle, AnIdleWithNothingChangedDrawsNothingAndWaitsForNoEngineLock) {
    ed.idle();
    ed.settle();
    ed.idle();
    auto& platform = static_cast<CNullPlatformFrame&>(*ed.editor().getFrame()->getPlatformFrame());
    platform.clearDrawLog();

    // Another thread holds the instance lock and the shared configuration's lock until the idle
    // is done (or, should the idle wait for either, until it gives up and lets go).
    std::mutex gate;
    std::condition_variable signal;
    bool held = false;
    bool idleDone = false;
    std::atomic<bool> letGoFirst{false};
    std::thread holder([&] {
        kavoSyncScope instance(instanceLockOf(ed.engine()));
        kavoSyncScope config(syncConfig);
        std::unique_lock<std::mutex> lock(gate);
        held = true;
        signal.notify_all();
        if (!signal.wait_for(lock, std::chrono::seconds(5), [&] { return idleDone; })) letGoFirst = true;
    });
    {
        std::unique_lock<std::mutex> lock(gate);
        signal.wait(lock, [&] { return held; });
    }
    ed.idle();
    {
        std::lock_guard<std::mutex> lock(gate);
        idleDone = true;
    }
    signal.notify_all();
    holder.join();
    EXPECT_FALSE(letGoFirst.load()) << "the idle waited for a lock of the engine";
    EXPECT_TRUE(platform.drawLog().empty());
}

} // namespace
