// The patch browser over the editor banks: stepping through patches, categories without patches,
// the loads that clear a previous combination's channels, the channel patch menu, the save menu,
// the colour menu and the program-name field.
#include "editor/Ondrix_Editor.h"
#include "instrument/files/patchList.h"
#include "instrument/state/paramSpace.h"
#include "platform/gui/CTextLabel.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editorBanks.h"
#include "tests/support/signalAnalysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Place = std::pair<int, int>;

class Browser : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        forty = seqnPatch[editorBanks::fortyPatches];
        noPatches = seqnPatch[editorBanks::noPatches];
        ten = seqnPatch[editorBanks::tenUserPatches];
        ASSERT_GE(forty, 0);
        ASSERT_GE(noPatches, 0);
        ASSERT_GE(ten, 0);
    }
    Ondrix_Editor& browser() { return ed.editor(); }
    void select(int ctg, int pth) {
        browser().setCurCtg(ctg, -1);
        browser().setCurPth(pth, -1, false, true);
    }
    Place selection() { return {browser().currentCategory(), browser().currentPatch()}; }
    // Each step from its selection, without loading, ends on its place.
    struct Step {
        Place from;
        int delta;
        Place to;
    };
    void takeSteps(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.from.first * 1000 + step.from.second);
            select(step.from.first, step.from.second);
            ASSERT_EQ(selection(), step.from);
            browser().navigatePatch(step.delta, false);
            EXPECT_EQ(selection(), step.to);
        }
    }
    Place loadedIn(int chan) {
        int k = -1, p = -1;
        ed.engine().getCurPatch(chan, &k, &p);
        return {k, p};
    }
    int patchesOf(int ctg) {
        tPatchCategorySummary category;
        return copyPatchCategory(ctg, &category, false) ? category.numPatches : -1;
    }
    std::string userFile(const char* name) {
        return ed.folder().file(std::string("user/Kestrova/Ondrix/") + name);
    }

    int forty = -1, noPatches = -1, ten = -1;
};

// The titles of a menu's items as shown (the menu layer takes a "&" as the mnemonic mark), separators
// as "-".
std::vector<std::string> titles(const std::vector<OsMenuItem>& items) {
    std::vector<std::string> out;
    for (const OsMenuItem& item : items)
        out.push_back(item.separator ? "-" : item.title);
    return out;
}

const OsMenuItem* findTitle(const std::vector<OsMenuItem>& items, const std::string& title) {
    for (const OsMenuItem& item : items)
        if (item.title == title) return &item;
    return nullptr;
}

} // namespace

// ---- Stepping ---------------------------------------------------------------------------------------

TEST_F(Browser, StepsStopAtTheCategorysEndsBeforeCrossingAndLoadOnlyWhenAsked) {
    const int next = seqnPatch[50];
    const int last = numPatchCategories() - 1;
    ASSERT_EQ(next, forty + 1);
    const Place before = loadedIn(0);

    const std::vector<Step> steps = {
        {{forty, 5}, 32, {forty, 37}},
        {{forty, 37}, 32, {forty, 39}},
        {{forty, 39}, 32, {next, 0}},
        {{next, 0}, -1, {forty, 39}},
        {{forty, 3}, -32, {forty, 0}},
        {{0, 0}, -1, {0, 0}},
        {{last, patchesOf(last) - 1}, 1, {last, patchesOf(last) - 1}},
    };
    takeSteps(steps);
    EXPECT_EQ(loadedIn(0), before) << "nothing loads when not asked";

    select(forty, 5);
    browser().navigatePatch(1, true);
    EXPECT_EQ(selection(), Place(forty, 6));
    EXPECT_EQ(loadedIn(0), Place(forty, 6));
}

TEST_F(Browser, NoStepAndNoLoadWithoutAPatchTheCategoryHolds) {
    select(forty, 39);
    const Place loaded = loadedIn(0);
    // The category without patches is current while the patch index is still the last one's.
    browser().setCurCtg(noPatches, -1);
    ASSERT_EQ(selection(), Place(noPatches, 39));
    for (const int delta : {1, -1, 32, -32}) {
        browser().navigatePatch(delta, true);
        EXPECT_EQ(selection(), Place(noPatches, 39));
    }
    // Loads of a patch the category does not hold: the engine would take the last patch of the
    // category for an index beyond its count.
    browser().loadPatch(0, noPatches, 0);
    browser().loadPatch(0, forty, editorBanks::numFortyPatches);
    browser().loadPatch(0, forty, -1);
    browser().loadPatch(0, -1, 0);
    EXPECT_EQ(loadedIn(0), loaded);
}

TEST_F(Browser, StepsPassOverEmptyUserSlotsAndStayWhereNoFilledPatchLiesFurther) {
    // The user banks after "Ten" are empty: 128 placeholders each, the last of them the last
    // category. Two patches stored into the first of them, at 5 and 9.
    const int user = ten + 1;
    ASSERT_EQ(patchesOf(user), 128);
    ASSERT_EQ(numPatchCategories() - 1, ten + 3);
    ed.engine().prmSetCurChan(0);
    browser().loadPatch(0, forty, 4);
    ASSERT_EQ(ed.engine().savePatch(user, 5, false), 0);
    browser().loadPatch(0, forty, 8);
    ASSERT_EQ(ed.engine().savePatch(user, 9, false), 0);

    const std::vector<Step> steps = {
        {{ten, 9}, 1, {user, 5}},
        {{user, 5}, 1, {user, 9}},
        {{user, 9}, -1, {user, 5}},
        {{user, 5}, -1, {ten, 9}},
        {{user, 5}, 32, {user, 9}},
        {{user, 9}, 1, {user, 9}},
        {{user, 9}, 32, {user, 9}},
        // From a placeholder the user clicked.
        {{user, 7}, 1, {user, 9}},
        {{user, 7}, -32, {user, 5}},
        {{ten + 2, 40}, 1, {ten + 2, 40}},
        {{ten + 2, 40}, -1, {user, 9}},
        // A category without patches is passed over too.
        {{forty, 0}, -1, {noPatches - 1, patchesOf(noPatches - 1) - 1}},
    };
    takeSteps(steps);
    EXPECT_TRUE(ed.alerts.alerts().empty()) << "no category without patches was selected";

    // A step with loading on where no filled patch lies further loads nothing: the channel keeps
    // its patch (the stored one, which the channel points at since the save).
    select(user, 9);
    browser().navigatePatch(1, true);
    EXPECT_EQ(loadedIn(0), Place(user, 9));
    select(ten + 3, 127);
    browser().navigatePatch(1, true);
    EXPECT_EQ(loadedIn(0), Place(user, 9));
}

TEST_F(Browser, ACategoryWithoutPatchesWarnsEachTimeAndItsRowsTakeNoClicks) {
    select(forty, 2);
    const std::size_t before = ed.alerts.alerts().size();
    browser().setCurCtg(noPatches, -1);
    browser().setCurCtg(forty, -1);
    browser().setCurCtg(noPatches, -1);
    const std::vector<OsAlertRequest> alerts = ed.alerts.alerts();
    ASSERT_EQ(alerts.size() - before, 2u);
    EXPECT_EQ(alerts.back().message, "Kestrova Ondrix");
    EXPECT_EQ(alerts.back().informative,
              "Patch bank version is not supported.\n\nPlease update Ondrix to the latest version.");

    const auto& rows = ed.editor().browserControls();
    for (const int row : {0, 39, 127}) {
        ASSERT_NE(rows.pthName[row], nullptr);
        EXPECT_FALSE(rows.pthName[row]->getMouseEnabled()) << row;
        EXPECT_FALSE(rows.pthNumber[row]->getMouseEnabled()) << row;
    }
    browser().setCurCtg(forty, -1);
    EXPECT_TRUE(rows.pthName[39]->getMouseEnabled());
    EXPECT_FALSE(rows.pthName[40]->getMouseEnabled());
}

TEST_F(Browser, ACategoryNumberThatIsNotLoadedSelectsTheFirstCategory) {
    for (const uint16_t number : {uint16_t{77}, uint16_t{999}, uint16_t{65535}}) {
        SCOPED_TRACE(number);
        select(forty, 4);
        ed.engine().program.chan[0].category = number;
        ed.engine().program.chan[0].patch = 3;
        browser().setCurCtg(-1, 0);
        EXPECT_EQ(browser().currentCategory(), 0);
    }
}

// ---- Loading -----------------------------------------------------------------------------------------

TEST_F(Browser, ALoadClearsOnlyTheChannelsThePreviousCombinationHeldBeyondTheNewPatch) {
    const float marked = 0.123f;
    for (int ch = 2; ch < 8; ++ch)
        ed.engine().setParam(prm::chanIndex(ch, prm::chanVolume), marked);
    // A 4-channel combination was loaded into channel 3 (1-based).
    ed.editor().patchChannelCount = 4;
    browser().loadPatch(2, forty, 1);
    EXPECT_EQ(loadedIn(2), Place(forty, 1));
    for (int ch = 3; ch < 8; ++ch) {
        const bool cleared = ch >= 3 && ch <= 5;
        EXPECT_EQ(ed.engine().getParam(prm::chanIndex(ch, prm::chanVolume)) != marked, cleared) << ch;
    }
}

TEST_F(Browser, TheChannelPatchMenuLoadsMovesTheSelectionAndEmpties) {
    ed.chooser.chooseId(static_cast<int64_t>(forty) * 128 + 7 + 2);
    browser().loadPatch(1);
    EXPECT_EQ(loadedIn(1), Place(forty, 7));
    EXPECT_EQ(selection(), Place(forty, 7));

    // Again: the loaded patch is highlighted; "<&empty>" resets the channel.
    ed.chooser.chooseId(1);
    browser().loadPatch(1);
    const std::vector<OsMenuItem> items = ed.chooser.requests().back().items;
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].title, "<empty>"); // "<&empty>", shown without its mnemonic mark
    EXPECT_EQ(items[0].id, 1);
    EXPECT_TRUE(items[1].separator);
    // Separators between category numbers that are not adjacent: 000, 001 | 010 | 020 | 050 | 120..
    std::vector<std::string> top = titles(items);
    top.resize(std::min<std::size_t>(top.size(), 11));
    EXPECT_THAT(top, ::testing::ElementsAre("<empty>", "-", ::testing::StartsWith("000 "),
                                            ::testing::StartsWith("001 "), "-", "010 No Patches", "-",
                                            "020 Forty", "-", ::testing::StartsWith("050 "), "-"));
    const OsMenuItem* fortyMenu = findTitle(items, "020 Forty");
    ASSERT_NE(fortyMenu, nullptr);
    const std::vector<std::string> patches = titles(fortyMenu->submenu);
    ASSERT_EQ(patches.size(), 40u + 4u);
    EXPECT_EQ(patches[0], "000 1 Forty 01");
    EXPECT_EQ(patches[8], "-");
    EXPECT_EQ(patches[9], "008 1 Forty 09");
    const OsMenuItem& seventh = fortyMenu->submenu[7];
    EXPECT_EQ(seventh.id, static_cast<int64_t>(forty) * 128 + 7 + 2);
    EXPECT_TRUE(seventh.ticked);
    EXPECT_FALSE(fortyMenu->submenu[6].ticked);

    EXPECT_EQ(loadedIn(1), Place(-1, -1));
    EXPECT_EQ(selection(), Place(forty, 7)) << "an empty channel moves no selection";
}

// The patch chosen in the menu is what the channel plays: the editor banks' patches cycle through
// sine, saw, square and triangle, and only the square of these two has a strong third harmonic.
TEST_F(Browser, APatchChosenInTheChannelMenuPlaysWithItsWave) {
    const auto thirdHarmonicShare = [&](int patch) {
        ed.chooser.chooseId(static_cast<int64_t>(forty) * 128 + patch + 2);
        browser().loadPatch(0);
        EXPECT_EQ(loadedIn(0), Place(forty, patch));
        ed.host().sendMidi({{0, 0x90, 57, 100}});
        std::vector<float> sound;
        for (int block = 0; block < 40; ++block) {
            ed.host().processReplacing(512);
            const std::vector<float>& out = ed.host().output(0);
            sound.insert(sound.end(), out.begin(), out.begin() + 512);
        }
        ed.host().sendMidi({{0, 0x80, 57, 0}});
        ed.idle(0.5);
        const std::vector<float> steady = slice(sound, sound.size() / 4, sound.size());
        const double f = dftPeakHz(steady, 48000.0, 100.0, 1000.0);
        EXPECT_GT(f, 0.0);
        const tPowerSpectrum spectrum = powerSpectrum(steady, 48000.0);
        const double fundamental = spectrum.band(f * 0.9, f * 1.1);
        EXPECT_GT(fundamental, 0.0) << "the note sounds";
        return fundamental > 0.0 ? spectrum.band(f * 2.7, f * 3.3) / fundamental : 0.0;
    };
    EXPECT_LT(thirdHarmonicShare(0), 0.01) << "sine";
    EXPECT_GT(thirdHarmonicShare(2), 0.03) << "square";
}

// ---- Saving ------------------------------------------------------------------------------------------

TEST_F(Browser, TheSaveMenuAsksBeforeAnotherSlotAndListsTheBankUpToItsNextSlot) {
    constexpr int64_t asPatch = 16384;
    const auto slot = [&](int p) { return asPatch + static_cast<int64_t>(ten) * 128 + p + 1; };
    const std::string bankFile = userFile("120 Ten.usr");
    const auto bankSize = std::filesystem::file_size(bankFile);
    ASSERT_EQ(ed.engine().loadPatch(0, ten, 5), 0);
    ed.engine().setChanName(0, "Strings");

    // Another slot, cancelled: nothing is stored.
    ed.alerts.answer(kOsAlertFirstButton + 1);
    ed.chooser.chooseId(slot(2));
    browser().savePatch();
    ASSERT_FALSE(ed.alerts.alerts().empty());
    EXPECT_EQ(ed.alerts.alerts().back().message, "Kestrova Ondrix");
    EXPECT_EQ(ed.alerts.alerts().back().informative,
              "Are you sure?\n\nSave as Patch to [120 Ten] 002 Ten 03");
    EXPECT_EQ(ed.alerts.alerts().back().buttons, (std::vector<std::string>{"OK", "CANCEL"}));
    EXPECT_EQ(ed.alerts.alerts().back().defaultButton, 1u) << "Return alone must not store over the slot";
    EXPECT_EQ(std::filesystem::file_size(bankFile), bankSize);

    // The menu: the current slot's two items, then the submenus of the user banks.
    const std::vector<OsMenuItem> items = ed.chooser.requests().back().items;
    EXPECT_THAT(titles(items), ::testing::ElementsAre("Save to Combi [120 Ten] 005 Ten 06",
                                                      "Save to Patch [120 Ten] 005 Strings", "-",
                                                      "Save as Combi...", "Save as Patch..."));
    EXPECT_EQ(items[1].id, slot(5));
    const OsMenuItem* bank = findTitle(items[4].submenu, "120 Ten");
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->ticked);
    ASSERT_EQ(bank->submenu.size(), 1u) << "no block beyond the next slot";
    EXPECT_EQ(bank->submenu[0].title, "000~031");
    const std::vector<std::string> block = titles(bank->submenu[0].submenu);
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(block[9], "008 Ten 09");
    EXPECT_EQ(block[11], "010 <empty>");
    EXPECT_EQ(bank->submenu[0].submenu[11].id, slot(10));

    // The current slot: stored without a question.
    const std::size_t asked = ed.alerts.alerts().size();
    // The row of the channel edited, stale.
    VSTGUI::CBitmap* row = ed.editor().shown().chanSeq[0]->getBackground();
    ASSERT_NE(row, nullptr);
    ed.editor().shown().chanSeq[0]->setBackground(nullptr);
    ed.chooser.chooseId(slot(5));
    browser().savePatch();
    EXPECT_EQ(ed.alerts.alerts().size(), asked);
    tPatchCategorySummary stored;
    ASSERT_TRUE(copyPatchCategory(ten, &stored));
    EXPECT_STREQ(stored.patches[5].name, "Strings");
    // The channel the patch starts on is selected again, its row drawn as the one edited.
    EXPECT_EQ(ed.editor().getCurChan(), 0);
    EXPECT_EQ(ed.editor().shown().chanSeq[0]->getBackground(), row);

    // The next slot as a patch: asked about "<empty>", appended, and written to the bank's file.
    ed.alerts.answer(kOsAlertFirstButton);
    ed.chooser.chooseId(slot(10));
    browser().savePatch();
    EXPECT_EQ(ed.alerts.alerts().back().informative,
              "Are you sure?\n\nSave as Patch to [120 Ten] 010 <empty>");
    EXPECT_EQ(patchesOf(ten), 11);
    EXPECT_GT(std::filesystem::file_size(bankFile), bankSize);
    EXPECT_EQ(selection(), Place(ten, 10)) << "the browser shows the saved patch";
}

// ---- Colours -----------------------------------------------------------------------------------------

TEST_F(Browser, TheColourMenuSetsResetsAndMakesTheInitialPreset) {
    select(forty, 3);
    browser().setPatchColor(3, 6, false);
    ed.chooser.cancel();
    browser().patchColorMenu(3);
    const std::vector<OsMenuItem> items = ed.chooser.requests().back().items;
    EXPECT_THAT(titles(items),
                ::testing::ElementsAre("Olive \t9", "Cyan  \t8", "Purple\t7", "Orange\t6", "Red   \t5",
                                       "Green \t4", "Blue  \t3", "Black \t2", "Gray  \t1", "-",
                                       "Reset colors", "-", "Set as initial preset"));
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(items[i].id, static_cast<int64_t>(9 - i));
        EXPECT_EQ(items[i].ticked, items[i].id == 7) << i;
    }

    ed.chooser.chooseId(5);
    browser().patchColorMenu(3);
    tPatchCategorySummary category;
    ASSERT_TRUE(copyPatchCategory(forty, &category));
    EXPECT_EQ(category.patches[3].colour, 4);
    EXPECT_TRUE(std::filesystem::exists(userFile("Ondrix.plc")));

    // Reset: the category's singles take colour 1.
    std::filesystem::remove(userFile("Ondrix.plc"));
    ed.chooser.chooseId(10);
    browser().patchColorMenu(3);
    ASSERT_TRUE(copyPatchCategory(forty, &category));
    for (int p = 0; p < category.numPatches; ++p)
        EXPECT_EQ(category.patches[p].colour, 1) << p;
    EXPECT_TRUE(std::filesystem::exists(userFile("Ondrix.plc")));

    ed.chooser.chooseId(11);
    browser().patchColorMenu(3);
    // The user's preference, as the engine stores it: category number and patch in three digits.
    kavoStr preset;
    ASSERT_TRUE(ed.engine().propGetStr(0x10001u, kavoStr("Initial Preset"), &preset));
    EXPECT_STREQ(preset.c(), "020003");
}

// ---- Names -------------------------------------------------------------------------------------------

TEST_F(Browser, TheKeyboardStripShowsThePatchOfTheChannelBeingEdited) {
    const auto text = [](VSTGUI::CControl* control) -> std::string {
        auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control);
        return label ? label->getText() : "<no label>";
    };
    const auto names = [](int ctg, int pth) -> std::pair<std::string, std::string> {
        tPatchCategorySummary category;
        if (!copyPatchCategory(ctg, &category)) return {"<none>", "<none>"};
        return {category.name, category.patches[pth].name};
    };
    browser().setCurChan(0);
    browser().loadPatch(0, forty, 5);
    browser().loadPatch(9, ten, 2);
    ed.settle();
    const struct {
        int chan;
        std::pair<std::string, std::string> shown;
    } rows[] = {
        {9, names(ten, 2)},
        {0, names(forty, 5)},
        {4, {"", ""}},
        {9, names(ten, 2)},
    };
    ASSERT_EQ(loadedIn(4), Place(-1, -1));
    auto& strip = ed.editor().browserControls();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chan);
        browser().setCurChan(row.chan);
        ed.settle();
        EXPECT_EQ(text(strip.categoryLine), row.shown.first);
        EXPECT_EQ(text(strip.programName), row.shown.second);
    }
    // A load into the channel being edited shows at once; one into another channel does not.
    browser().loadPatch(9, forty, 7);
    browser().loadPatch(0, forty, 9);
    ed.settle();
    EXPECT_EQ(text(strip.categoryLine), names(forty, 7).first);
    EXPECT_EQ(text(strip.programName), names(forty, 7).second);
    // The channel menu's "<empty>" leaves the channel without a patch.
    ed.chooser.chooseId(1);
    browser().loadPatch(9);
    ed.settle();
    EXPECT_EQ(text(strip.categoryLine), "");
    EXPECT_EQ(text(strip.programName), "");
}

TEST_F(Browser, TheProgramNameIsCutAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvw", 10, "abcdefghi"},
        // "é" takes bytes 8 and 9: the cut at 9 goes back to its start.
        {"abcdefgh\xC3\xA9jklmnopqrstu", 10, "abcdefgh"},
        {"short", 10, "short"},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser().setProgramName(c.name, nullptr);
        char out[32];
        std::memset(out, 'Z', sizeof out);
        browser().getProgramName(out, c.size);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(out[c.size], 'Z') << "nothing beyond the buffer";
    }
}
