// The sequencer page: the value menus (what they tick and what a choice writes), the note texts,
// the play marks with the part that follows them, the cursor and its selection driven by the
// computer keys with the block edits on it, the cell images and text colours, and a pattern typed
// on the page that plays back through the instrument.
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVGSkin.h"
#include "framework/platform/kavoCocoa.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "platform/gui/menuLayout.h"
#include "platform/os/osAlert.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/playerRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using VSTGUI::CColor;
using VSTGUI::CRect;
using Probe = tOndrixEditorProbe;
using Strings = std::vector<std::string>;

constexpr int numColumns = Ondrix_Editor::numSeqColumns;

float noteValue(int code) {
    return static_cast<float>(code + 48) / 100.0f;
}

// The titles of a menu's items as shown, separators left out.
Strings titles(const std::vector<OsMenuItem>& items) {
    Strings shown;
    for (const OsMenuItem& item : items)
        if (!item.separator) shown.push_back(item.title);
    return shown;
}

// The ticked item of a menu's top level, -1 when none.
int tickedIndex(const std::vector<OsMenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].ticked) return static_cast<int>(i);
    return -1;
}

class SeqPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        {
            kavoSyncScope hold(syncConfig);
            savedConfig = config;
        }
        editor().changeConfigValue([](tConfig& c) {
            c.computerKeyboard = 1;
            c.seqPartFollow = 1;
        });
        for (int p = 0; p < Ondrix_Editor::numPanels; ++p)
            editor().setPanelOpen(p, p == Ondrix_Editor::panelSeq);
        editor().clearRecord();
    }
    void TearDown() override {
        // The configuration belongs to the process.
        kavoSyncScope hold(syncConfig);
        config = savedConfig;
    }

    Probe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }
    int index(int chan, int local) { return prm::chanIndex(chan, local); }

    void setStep(int chan, int lane, int step, int code, float volume) {
        engine().setParam(index(chan, prm::laneStepCode(lane, step)), noteValue(code));
        engine().setParam(index(chan, prm::laneStepVolume(lane, step)), volume);
    }
    // The step grid's cells as the page will make them: a note label and a volume fader per lane
    // and column, carrying channel 1's tags.
    void placeGrid() {
        Ondrix_Editor::tSeqGridControls& grid = editor().seqGridControls();
        for (int lane = 0; lane < prm::numLanes; ++lane)
            for (int c = 0; c < numColumns; ++c) {
                const double x = 170 + 28 * c, y = 90 + 74 * lane;
                grid.note[lane][c] = editor().addControl(new vgcTextLabel(
                    CRect(x, y, x + 27, y + 11), &editor(), prm::laneStepCode(lane, c), nullptr, "", 1, 0));
                grid.volume[lane][c] = editor().addControl(
                    new vgcFader(CRect(x, y + 14, x + 27, y + 50), &editor(), prm::laneStepVolume(lane, c),
                                 nullptr, nullptr, VSTGUI::kVertical, VSTGUI::CPoint()));
            }
    }
    std::string text(int lane, int column) {
        return dynamic_cast<vgcTextLabel*>(editor().seqGridControls().note[lane][column])->getText(0);
    }
    CColor colour(int lane, int column) {
        return dynamic_cast<vgcTextLabel*>(editor().seqGridControls().note[lane][column])->getFontColor(0);
    }
    CColor skinColour(int k) { return editor().getCurrentSkin()->colors[k]; }
    VSTGUI::CBitmap* image(const char* name) { return editor().findImage(name); }
    VSTGUI::CBitmap* noteImage(int lane, int column) {
        return editor().seqGridControls().note[lane][column]->getBackground();
    }
    VSTGUI::CBitmap* volumeImage(int lane, int column) {
        return editor().seqGridControls().volume[lane][column]->getBackground();
    }
    // The selection as {first lane, last lane, first column, last column}.
    std::vector<int> selection() {
        return {editor().seqCursorAt(Ondrix_Editor::seqSelFirstLane),
                editor().seqCursorAt(Ondrix_Editor::seqSelLastLane),
                editor().seqCursorAt(Ondrix_Editor::seqSelFirstStep),
                editor().seqCursorAt(Ondrix_Editor::seqSelLastStep)};
    }

    tEditorHarness ed;
    tConfig savedConfig{};
};

// ---- Texts and menus -----------------------------------------------------------------------------------

TEST_F(SeqPage, NoteTextsNameNotesOnANoteBaseAndOffsetsOnAHeldKey) {
    const struct {
        int n, base;
        bool menu;
        const char* text;
    } cases[] = {
        {0, 60, false, "C3"},   {12, 60, false, "C4"}, {-48, 60, false, "C-1"}, {68, 60, false, "G#8"},
        {69, 60, false, "+69"}, {0, 129, false, "0"},  {0, 129, true, "&0"},    {-1, 129, false, "-1"},
        {48, 129, true, "+48"}, {-5, 2, false, "-5"},
    };
    for (const auto& c : cases) {
        kavoStr out;
        EXPECT_TRUE(editor().seqGetNoteStr(c.n, c.base, &out, c.menu));
        EXPECT_STREQ(out.c(), c.text) << c.n << " on " << c.base;
    }
}

TEST_F(SeqPage, TheNoteMenuShowsTheLanesNotesAndTicksWhatItWritesBack) {
    const int lane = 1;
    const int stepIndex = index(0, prm::laneStepCode(lane, 3));
    engine().setParam(index(0, prm::laneBase(lane)), 60.0f / 132.0f);
    setStep(0, lane, 3, 0, 1.0f);
    ed.chooser.cancel();
    EXPECT_EQ(editor().Ondrix_Editor::seqNoteMenu(nullptr, stepIndex, lane),
              Ondrix_Editor::kSeqNoteMenuCancelled);
    ASSERT_EQ(ed.chooser.requests().size(), 1u);
    const Strings shown = titles(ed.chooser.requests()[0].items);
    ASSERT_EQ(shown.size(), 101u);
    // -48..-1, 0, the three codes, OFF, +1..+48.
    EXPECT_EQ(shown[0], "C-1");
    EXPECT_EQ(shown[48], "C3");
    EXPECT_THAT(Strings(shown.begin() + 49, shown.begin() + 53),
                ::testing::ElementsAre("===", "==|", "|__", "\xC2\xB7 OFF"));
    EXPECT_EQ(shown[53 + 11], "C4");

    // A lane on the second held key shows signed offsets.
    engine().setParam(index(0, prm::laneBase(lane)), 129.0f / 132.0f);
    editor().Ondrix_Editor::seqNoteMenu(nullptr, stepIndex, lane);
    const Strings offsets = titles(ed.chooser.requests().back().items);
    EXPECT_EQ(offsets[0], "-48");
    EXPECT_EQ(offsets[47], "-1");
    EXPECT_EQ(offsets[48], "0");
    EXPECT_EQ(offsets[53], "+1");
    EXPECT_EQ(offsets[100], "+48");

    // Every stored code ticks the item whose choice writes the same value back, and the menu opens
    // with that item over the control.
    for (int code = -48; code <= seqCodeOff; ++code) {
        engine().setParam(stepIndex, noteValue(code));
        const float stored = engine().getParam(stepIndex);
        ed.chooser.onRequest([&](const tChooser::Request& r) {
            const int ticked = tickedIndex(r.menu.items);
            ASSERT_GE(ticked, 0) << code;
            EXPECT_EQ(r.menu.placement, OsMenuPlacement::itemAtPoint);
            EXPECT_EQ(r.menu.itemAtPoint, ticked);
            ed.chooser.chooseId(r.menu.items[static_cast<size_t>(ticked)].id);
        });
        const int chosen = editor().Ondrix_Editor::seqNoteMenu(nullptr, stepIndex, lane);
        EXPECT_EQ(chosen, code);
        EXPECT_EQ(noteValue(chosen), stored) << code;
    }
    ed.chooser.onRequest([](const tChooser::Request&) {});
}

// The note menu's 101 values and ten separators are taller than a screen: on a 1200-, 1080- or
// 768-pixel screen it opens in the fewest columns within the screen less the menus' margin, in its
// own order, each column starting at a group (after a separator) and near the even split, so that
// the three step codes stay together and +1 .. +3 stay beside +4.
TEST_F(SeqPage, TheNoteMenuOpensInBalancedColumnsThatFitTheScreen) {
    const int lane = 1;
    const int stepIndex = index(0, prm::laneStepCode(lane, 3));
    engine().setParam(index(0, prm::laneBase(lane)), 129.0f / 132.0f);
    ed.chooser.cancel();
    editor().Ondrix_Editor::seqNoteMenu(nullptr, stepIndex, lane);
    ASSERT_EQ(ed.chooser.requests().size(), 1u);
    const std::vector<OsMenuItem> items = ed.chooser.requests()[0].items;
    std::vector<VSTGUI::MenuEntry> entries;
    for (const OsMenuItem& item : items)
        entries.push_back({0.0, item.separator, item.columnBreak});
    const auto indexOf = [&](const char* title) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].title == title) return i;
        ADD_FAILURE() << "no item " << title;
        return size_t{0};
    };
    const size_t plus3 = indexOf("+3"), plus4 = indexOf("+4");
    const size_t firstCode = indexOf("===");

    const VSTGUI::MenuMetrics metrics;
    for (const double screenHeight : {1200.0, 1080.0, 768.0}) {
        SCOPED_TRACE(testing::Message() << screenHeight << " pixels");
        const CRect area = VSTGUI::menuArea(CRect(0, 0, 1920, screenHeight), nullptr);
        const VSTGUI::MenuLayout layout = VSTGUI::layoutMenu(entries, metrics, area.getHeight());
        ASSERT_EQ(layout.items.size(), items.size());
        EXPECT_LE(layout.height, area.getHeight());
        EXPECT_LE(layout.width, area.getWidth());
        // Columns left to right, each going down, in the menu's order.
        std::vector<int> lengths{1};
        for (size_t i = 1; i < items.size(); ++i) {
            const CRect& before = layout.items[i - 1];
            const CRect& item = layout.items[i];
            if (item.left == before.left) {
                EXPECT_EQ(item.top, before.bottom) << "entry " << i;
                ++lengths.back();
            } else {
                EXPECT_EQ(item.left, before.right) << "entry " << i;
                EXPECT_EQ(item.top, metrics.border) << "entry " << i;
                EXPECT_TRUE(items[i - 1].separator && !items[i].separator)
                    << "a column starts inside a group at " << i;
                lengths.push_back(1);
            }
        }
        ASSERT_GT(lengths.size(), 1u);
        // Near the even split: no column longer than another by half a column.
        EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()) -
                      *std::min_element(lengths.begin(), lengths.end()),
                  static_cast<int>(items.size() / lengths.size() / 2))
            << ::testing::PrintToString(lengths);
        EXPECT_EQ(layout.items[firstCode].left, layout.items[firstCode + 2].left) << "the step codes split";
        // Fewest: split evenly into one column fewer, some column would not fit.
        const size_t fewer = lengths.size() - 1;
        double tallest = 0;
        for (size_t c = 0, first = 0; c < fewer; ++c) {
            const size_t length = items.size() / fewer + (c < items.size() % fewer ? 1 : 0);
            double height = 2 * metrics.border;
            for (size_t i = first; i < first + length; ++i)
                height += items[i].separator ? metrics.separatorHeight : metrics.itemHeight;
            tallest = std::max(tallest, height);
            first += length;
        }
        EXPECT_GT(tallest, area.getHeight());
        const CRect& third = layout.items[plus3];
        const CRect& fourth = layout.items[plus4];
        EXPECT_TRUE(third.left == fourth.left ||
                    (third.right == fourth.left && fourth.top == metrics.border));
    }
}

TEST_F(SeqPage, RootLengthAndBaseMenusTickTheValueAndWriteTheChoice) {
    auto* label =
        editor().addControl(new vgcTextLabel(CRect(200, 100, 240, 111), &editor(), 0, nullptr, "", 1, 0));
    const double zoom = editor().getScale();

    // The root: OFF ticked; C3 (in the submenu "3 octave") writes 60 / 128.
    const int root = index(0, prm::seqRootPitch);
    engine().setParam(root, 1.0f);
    ed.chooser.chooseId(61);
    editor().Ondrix_Editor::seqRootMenu(label, root);
    EXPECT_EQ(engine().getParam(root), 60.0f / 128.0f);
    OsMenuRequest menu = ed.chooser.requests().back();
    EXPECT_EQ(menu.items[0].title, "OFF");
    EXPECT_TRUE(menu.items[0].ticked);
    EXPECT_EQ(menu.placement, OsMenuPlacement::belowPoint);
    EXPECT_DOUBLE_EQ(menu.x, static_cast<double>(std::lround(200 * zoom)));
    EXPECT_DOUBLE_EQ(menu.y, static_cast<double>(std::lround(111 * zoom)));
    // Octaves 8 down to -2, each from its highest note; the ticked note's submenu ticked too.
    ASSERT_EQ(menu.items.size(), 13u);
    EXPECT_EQ(menu.items[2].title, "8 octave");
    EXPECT_EQ(menu.items[2].submenu.front().title, "G8");
    EXPECT_EQ(menu.items[12].title, "-2 octave");
    EXPECT_EQ(menu.items[12].submenu.back().title, "C-2");
    ed.chooser.cancel();
    editor().Ondrix_Editor::seqRootMenu(label, root);
    menu = ed.chooser.requests().back();
    EXPECT_FALSE(menu.items[0].ticked);
    EXPECT_TRUE(menu.items[7].ticked);
    EXPECT_EQ(menu.items[7].title, "3 octave");
    EXPECT_TRUE(menu.items[7].submenu[11].ticked); // 71 down to 60
    EXPECT_EQ(engine().getParam(root), 60.0f / 128.0f) << "a cancelled menu writes nothing";

    // The length: 16 writes 15 / 63; the menu opens with the ticked item over the control, raised
    // by 5 points.
    const int length = index(0, prm::seqLength);
    engine().setParam(length, 39.0f / 63.0f);
    ed.chooser.chooseId(16);
    editor().Ondrix_Editor::seqLengthMenu(label, length);
    EXPECT_EQ(engine().getParam(length), 15.0f / 63.0f);
    ed.chooser.cancel();
    editor().Ondrix_Editor::seqLengthMenu(label, length);
    menu = ed.chooser.requests().back();
    EXPECT_EQ(titles(menu.items).size(), 64u);
    EXPECT_EQ(menu.items.size(), 67u) << "separators before 17, 33 and 49";
    EXPECT_EQ(menu.placement, OsMenuPlacement::itemAtPoint);
    EXPECT_EQ(menu.itemAtPoint, 15);
    EXPECT_EQ(menu.items[15].title, "16");
    EXPECT_TRUE(menu.items[15].ticked);
    EXPECT_DOUBLE_EQ(menu.x, static_cast<double>(std::lround(200 * zoom)));
    EXPECT_DOUBLE_EQ(menu.y, static_cast<double>(std::lround(100 * zoom) - std::lround(5 * zoom)));

    // A lane's base: "IN 3" writes 130 / 132.
    const int base = index(0, prm::laneBase(2));
    engine().setParam(base, 60.0f / 132.0f);
    ed.chooser.chooseTitle("IN 3");
    editor().Ondrix_Editor::seqBaseMenu(label, base);
    EXPECT_EQ(engine().getParam(base), 130.0f / 132.0f);
    menu = ed.chooser.requests().back();
    const Strings baseTitles = titles(menu.items);
    EXPECT_THAT(Strings(baseTitles.begin(), baseTitles.begin() + 5),
                ::testing::ElementsAre("IN 1", "IN 2", "IN 3", "IN 4", "IN 5"));
    EXPECT_EQ(menu.items[11].title, "3 octave");
    EXPECT_TRUE(menu.items[11].ticked) << "C3's octave";
}

// ---- Play marks ------------------------------------------------------------------------------------

TEST_F(SeqPage, ThePartFollowsThePlayPositionInsideABulkFrame) {
    const int part = index(0, prm::seqPart);
    editor().setSeqCurStep(0, 37);
    EXPECT_EQ(engine().getSeqPart(0), 2);
    EXPECT_EQ(engine().getParam(part), 2.0f / 3.0f);
    EXPECT_EQ(editor().seqPlayStepOf(0), 37);
    ed.idle();
    std::vector<std::pair<int, float>> shown;
    for (const Probe::Display& d : editor().displays)
        if (d.id == evBulkUpdate || d.id == part) shown.emplace_back(d.id, d.value);
    EXPECT_THAT(shown, ::testing::ElementsAre(std::pair{evBulkUpdate, 1.0f}, std::pair{part, 2.0f / 3.0f},
                                              std::pair{evBulkUpdate, 0.0f}));

    // Another channel's part follows its own play position.
    editor().setSeqCurStep(4, 20);
    EXPECT_EQ(engine().getSeqPart(4), 1);

    // Moving the mark alone, or with the follow switched off, leaves the part.
    editor().moveSeqPlayMark(0, 5, false);
    EXPECT_EQ(engine().getSeqPart(0), 2);
    editor().changeConfigValue([](tConfig& c) { c.seqPartFollow = 0; });
    editor().setSeqCurStep(0, 6);
    EXPECT_EQ(engine().getSeqPart(0), 2);
    EXPECT_EQ(editor().seqPlayStepOf(0), 6);
}

TEST_F(SeqPage, CellImagesFollowTheBeatGroupsTheSelectionAndThePlayStep) {
    placeGrid();
    // Opening the window put every play mark on step 0; the beat groups show where nothing plays.
    editor().moveSeqPlayMark(0, -1, false);
    for (const bool triplet : {true, false}) {
        SCOPED_TRACE(triplet ? "triplet" : "straight");
        engine().setParam(index(0, prm::seqTriplet), triplet ? 1.0f : 0.0f);
        editor().updateSeqStepBackColor(-1, -1);
        const int group = triplet ? 3 : 4;
        for (int lane = 0; lane < prm::numLanes; ++lane)
            for (int c = 0; c < numColumns; ++c) {
                const bool even = (c / group) % 2 == 0;
                EXPECT_EQ(noteImage(lane, c), image(even ? "back-seq01" : "back-seq02")) << lane << "/" << c;
                EXPECT_EQ(volumeImage(lane, c), image(even ? "cell-seq1" : "cell-seq2")) << lane << "/" << c;
            }
    }

    // The selection (lanes 1..2, columns 4..6) shows image 3; the play step image 4 on every lane.
    editor().setSeqCursor(5, 1, 4, 6, 1, 2);
    editor().updateSeqStepBackColor(-1, -1);
    EXPECT_EQ(noteImage(1, 4), image("back-seq03"));
    EXPECT_EQ(noteImage(2, 6), image("back-seq03"));
    EXPECT_EQ(noteImage(3, 6), image("back-seq02"));
    EXPECT_EQ(noteImage(0, 4), image("back-seq02"));
    editor().setSeqCurStep(0, 2);
    for (int lane = 0; lane < prm::numLanes; ++lane)
        EXPECT_EQ(noteImage(lane, 2), image("back-seq04"));
    editor().clearRecord();
    editor().setSeqCurStep(0, 3);
    EXPECT_EQ(noteImage(0, 2), image("back-seq01"));
    EXPECT_EQ(noteImage(0, 3), image("back-seq04"));

    // Another channel's play position draws nothing.
    editor().setSeqCurStep(5, 9);
    EXPECT_EQ(noteImage(0, 9), image("back-seq01"));
}

TEST_F(SeqPage, TheGridShowsThePartsStepsInTheirLanesColours) {
    placeGrid();
    engine().setParam(index(0, prm::laneBase(0)), 60.0f / 132.0f);
    engine().setParam(index(0, prm::laneBase(1)), 129.0f / 132.0f);
    const struct {
        int lane, step, code;
        const char* text;
    } steps[] = {{0, 16, 0, "C3"},   {0, 17, 12, "C4"}, {0, 18, 49, "==="}, {0, 19, 50, "==|"},
                 {0, 20, 51, "|__"}, {0, 21, 52, "`"},  {1, 16, -3, "-3"},  {1, 31, 0, "0"}};
    for (const auto& s : steps)
        setStep(0, s.lane, s.step, s.code, 0.25f);
    setStep(0, 0, 0, 5, 0.75f); // part 0: not shown
    engine().setParam(index(0, prm::seqPart), 1.0f / 3.0f);
    // A cell whose image is stale gets its beat group's again with the grid.
    editor().seqGridControls().note[2][5]->setBackground(image("back-seq03"));
    editor().updateSeqStep(-1, -1, true, true);
    EXPECT_EQ(noteImage(2, 5), image("back-seq02")) << "step 21, in the second beat group of four";
    for (const auto& s : steps) {
        EXPECT_EQ(text(s.lane, s.step - 16), s.text) << s.step;
        EXPECT_EQ(editor().seqGridControls().volume[s.lane][s.step - 16]->getValue(), 0.25f);
    }
    // A given step draws its column of the part on screen.
    setStep(0, 0, 16, 1, 0.5f);
    editor().updateSeqStep(0, 0, true, false);
    EXPECT_EQ(text(0, 0), "C#3");

    // Lane 2 off: its cells disabled, the cursor's highlighted.
    engine().setParam(index(0, prm::laneOn(2)), 0.0f);
    editor().setSeqCursor(3, 2, 3, 3, 2, 2);
    editor().updateSeqLaneFontColor(-1);
    EXPECT_EQ(colour(2, 0), skinColour(4));
    EXPECT_EQ(colour(2, 3), skinColour(3));
    EXPECT_EQ(colour(0, 3), skinColour(0));
    // The cursor moving on gives the cell back its lane's colour.
    ed.key(VKEY_RIGHT);
    EXPECT_EQ(colour(2, 3), skinColour(4));
    EXPECT_EQ(colour(2, 4), skinColour(3));
}

// ---- Cursor, selection and block edits ---------------------------------------------------------------

TEST_F(SeqPage, TheKeysMoveTheSelectionAndBlockEditsTouchOnlyTheChannelsSteps) {
    constexpr unsigned shift = kavoKeyModShift;
    constexpr unsigned control = kavoKeyModControl;
    struct tPress {
        int virtualKey; // 0: the character
        char character;
        unsigned modifiers;
        int times;
    };
    const tPress right{VKEY_RIGHT, 0, 0, 1}, shiftLeft{VKEY_LEFT, 0, shift, 1};
    const struct {
        const char* name;
        std::vector<tPress> presses;
        std::vector<int> selection; // first lane, last lane, first column, last column
    } rows[] = {
        {"Shift+Right x3", {{VKEY_RIGHT, 0, shift, 3}}, {0, 0, 0, 3}},
        {"then Shift+Left", {{VKEY_RIGHT, 0, shift, 3}, shiftLeft}, {0, 0, 0, 2}},
        {"then Right", {{VKEY_RIGHT, 0, shift, 3}, shiftLeft, right}, {0, 0, 3, 3}},
        {"Shift+Down x6", {{VKEY_DOWN, 0, shift, 6}}, {0, 4, 0, 0}},
        {"Shift+Right x15, Ctrl+B", {{VKEY_RIGHT, 0, shift, 15}, {0, 'b', control, 1}}, {0, 0, 0, 15}},
        {"Shift+Right x3, Ctrl+H", {{VKEY_RIGHT, 0, shift, 3}, {0, 'h', control, 1}}, {0, 0, 0, 1}},
        {"Right", {right}, {0, 0, 1, 1}},
    };
    const int chan = 3;
    editor().setCurChan(chan);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        editor().setSeqCursor(-1, -1, -1, -1, -1, -1);
        for (int lane = 0; lane < prm::numLanes; ++lane)
            for (int s = 0; s < prm::laneSteps; ++s)
                setStep(chan, lane, s, (lane * 7 + s) % 97 - 48, static_cast<float>((lane + s) % 10) / 10.0f);
        std::vector<float> before(prm::numParams);
        for (int i = 0; i < prm::numParams; ++i)
            before[static_cast<size_t>(i)] = engine().getParam(i);

        for (const tPress& p : row.presses)
            for (int k = 0; k < p.times; ++k) {
                if (p.virtualKey)
                    ed.key(static_cast<VstVirtualKey>(p.virtualKey), p.modifiers);
                else
                    ed.key(p.character, p.modifiers);
            }
        EXPECT_EQ(selection(), row.selection);
        ed.key('c', control);
        ed.key('v', control);
        ed.key('d', control);
        ed.key('p', control);
        EXPECT_EQ(selection(), row.selection);

        const int first = index(chan, prm::laneFirst);
        const int last = index(chan, prm::laneLast);
        int changedSteps = 0;
        for (int i = 0; i < prm::numParams; ++i) {
            const float now = engine().getParam(i);
            if (i >= first && i <= last)
                changedSteps += now != before[static_cast<size_t>(i)] ? 1 : 0;
            else
                EXPECT_EQ(now, before[static_cast<size_t>(i)]) << "value " << i;
        }
        EXPECT_GT(changedSteps, 0);
    }

    // A copy from a fresh cursor copies the cursor's cell.
    editor().setSeqCursor(-1, -1, -1, -1, -1, -1);
    setStep(chan, 0, 1, 7, 0.5f);
    setStep(chan, 0, 2, -9, 0.25f);
    ed.key(VKEY_RIGHT);
    ed.key('c', control);
    ed.key(VKEY_RIGHT);
    ed.key('p', control);
    EXPECT_EQ(engine().getSeqStepNote(chan, 0, 2), 7);
    EXPECT_EQ(engine().getSeqStepVolume(chan, 0, 2), 0.5f);
}

TEST_F(SeqPage, BlockEditsWithoutACursorDoNothing) {
    setStep(0, 0, 0, 3, 0.5f);
    const float before = engine().getParam(index(0, prm::laneStepCode(0, 1)));
    for (const char c : {'c', 'p', 'v', 'd', 'e', 'b', 'h'})
        ed.key(c, kavoKeyModControl);
    EXPECT_EQ(engine().getParam(index(0, prm::laneStepCode(0, 1))), before);
    EXPECT_EQ(engine().getSeqStepNote(0, 0, 0), 3);
    EXPECT_EQ(editor().seqCursorAt(Ondrix_Editor::seqCursorStep), -1);
}

// ---- Played back -------------------------------------------------------------------------------------

// Steps typed on the page (0, 4, then part 1 with Tab, 20 and 24), in an editor of its own: the
// channel's sequencer values as the engine stores them.
std::vector<float> typedPattern() {
    tEditorHarness ed;
    EXPECT_TRUE(ed.ready()) << ed.error();
    if (!ed.ready()) return {};
    Ondrix& engine = ed.engine();
    tOndrixEditorProbe& editor = ed.editor();
    editor.changeConfigValue([](tConfig& c) { c.computerKeyboard = 1; });
    for (int p = 0; p < Ondrix_Editor::numPanels; ++p)
        editor.setPanelOpen(p, p == Ondrix_Editor::panelSeq);
    ed.alerts.answer(kOsAlertFirstButton);
    ed.key('r'); // every step OFF, the lanes on the first held key
    engine.setParam(prm::chanIndex(0, prm::seqOn), 1.0f);
    engine.setParam(prm::chanIndex(0, prm::seqRate), 4.0f / 7.0f); // "1/16"
    ed.chooser.chooseId(32);
    editor.Ondrix_Editor::seqLengthMenu(nullptr, prm::chanIndex(0, prm::seqLength));
    EXPECT_EQ(engine.getSeqLen(0), 32);

    ed.key(VKEY_LEFT); // the cursor appears at column 0
    ed.key('0');
    for (int k = 0; k < 4; ++k)
        ed.key(VKEY_RIGHT);
    ed.key('0');
    ed.key(VKEY_TAB);
    EXPECT_EQ(engine.getSeqPart(0), 1);
    ed.key('0');
    for (int k = 0; k < 4; ++k)
        ed.key(VKEY_RIGHT);
    ed.key('0');
    for (const int s : {0, 4, 20, 24})
        EXPECT_EQ(engine.getSeqStepNote(0, 0, s), 0) << s;

    std::vector<float> values;
    for (int local = prm::seqFirst; local <= prm::laneLast; ++local)
        values.push_back(engine.getParam(prm::chanIndex(0, local)));
    return values;
}

TEST(SeqPagePlayback, APatternTypedOnThePagePlaysAtItsSteps) {
    tConfig saved;
    {
        kavoSyncScope hold(syncConfig);
        saved = config;
    }
    const std::vector<float> values = typedPattern();
    {
        kavoSyncScope hold(syncConfig);
        config = saved;
    }
    ASSERT_EQ(values.size(), 661u);

    // The editor is gone before the instrument that plays is made: both would take the editor
    // factory of the process.
    tPlayerRig rig;
    ASSERT_TRUE(rig.h.built()) << rig.h.error();
    rig.constantChannel(0);
    for (int local = prm::seqFirst; local <= prm::laneLast; ++local)
        rig.h.engine().setParam(prm::chanIndex(0, local), values[static_cast<size_t>(local - prm::seqFirst)]);
    rig.h.setTime(120.0, 0.0, true);
    // A key inside step 0 of the playing song starts the pattern at step 1; steps 4, 20 and 24
    // follow, then step 0 of the second round at 32 sixteenths.
    rig.press(4100, 0, 60);
    const tRenderOutput out = rig.h.render(200000);
    const std::vector<int64_t> found = onsets(out.left());
    const std::vector<int64_t> grid{4 * tPlayerRig::sixteenth, 20 * tPlayerRig::sixteenth,
                                    24 * tPlayerRig::sixteenth, 32 * tPlayerRig::sixteenth};
    ASSERT_EQ(found.size(), grid.size());
    for (size_t k = 0; k < grid.size(); ++k) {
        EXPECT_GE(found[k], grid[k] - 16) << k;
        EXPECT_LE(found[k], grid[k]) << k;
    }
}

} // namespace
