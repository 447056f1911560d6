// The instrument editor's skins: the browser palette read with a skin's colours, the colours of
// the text controls, the scale default, and what a skin switch moves.
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVGSkin.h"
#include "framework/files/kavoFileCFG.h"
#include "instrument/Ondrix.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CScrollView.h"
#include "platform/os/osScreens.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/testSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The palette index that a colour file's "red" key sets, as the first test checks.
constexpr int paletteRed = 4;

// The skin's colour indices the text controls take.
constexpr int fontDefault = 0;
// Each back index is its font index plus five: 0 and 5, 2 and 7, 4 and 9.
constexpr int fontGlossy = 2;
constexpr int fontDisabled = 4;
constexpr int backDefault = 5;
constexpr int backGlossy = 7;
constexpr int backDisabled = 9;

// EditorTest supplies the open editor, its engine and the temporary application folder whose skins
// these helpers read and write.
class SkinColors : public EditorTest {
protected:
    Ondrix_Editor& editor() { return ed.editor(); }
    // The same editor as its kit base class, through which the tests load colours and skins and
    // look up images.
    kavoVSTEditor& base() { return ed.editor(); }
    std::string skinsRoot() { return ed.folder().file("app/Kestrova/Ondrix/skins"); }
    // A copy of the test skin's images under another name, with its own colour file.
    void copySkin(const std::string& name, const std::vector<std::pair<std::string, std::string>>& colours) {
        // Copies every file of the Default skin, then writes the copy's colour file, so a new skin
        // differs from Default only in colours or in images a test writes afterwards.
        const std::string root = skinsRoot() + "/";
        std::filesystem::copy(root + "Default", root + name, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(tTestSkinWriter(root).writeColors(name, colours));
    }
    // Counts the recorded page calls whose text begins with "applyColors"; rfind from position 0
    // is a prefix test, and tests compare counts taken before and after a load.
    long applyColorsCount() {
        const auto& calls = ed.editor().pageCalls;
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("applyColors", 0) == 0; });
    }
    // A reference into the skin in use, so a read after a reload sees the new table.
    const VSTGUI::CColor& skinColour(int i) { return base().getCurrentSkin()->colors[i]; }
    // Empty for a control that is no label or has no text, so a mismatch fails the check instead
    // of crashing.
    static std::string labelText(VSTGUI::CControl* control) {
        auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control);
        return label && label->getText() ? label->getText() : "";
    }
};

TEST_F(SkinColors, PaletteKeysReadLikeTheSkinColoursAndKeepWhatAFileLeavesOut) {
    struct Case {
        const char* value; // null: the file has no "red" key
        VSTGUI::CColor red;
    };
    // The cases run in order and each file replaces the last, so a missing key or an empty value
    // keeps what the case before set: row 2 keeps FF000080 from row 1, row 5 keeps alpha 12 from
    // row 4; "FF" gives 000000FF and "12zz" gives alpha 12.
    const Case cases[] = {
        {"FF000080", {0xFF, 0x00, 0x00, 0x80}}, {nullptr, {0xFF, 0x00, 0x00, 0x80}},
        {"FF", {0x00, 0x00, 0x00, 0xFF}},       {"12zz", {0x00, 0x00, 0x00, 0x12}},
        {"", {0x00, 0x00, 0x00, 0x12}},
    };
    // Taken before any load; no file here writes index 8's key, so every load must leave it.
    const VSTGUI::CColor olive = editor().paletteColour(8);
    tTestSkinWriter skins(skinsRoot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no key)");
        // Every file holds one valid key, so even the no-key and empty-value cases write a
        // readable file.
        std::vector<std::pair<std::string, std::string>> colours{{"font-default", "FFFFFFFF"}};
        if (c.value) colours.emplace_back("red", c.value);
        ASSERT_TRUE(skins.writeColors("Palette", colours));
        const long before = applyColorsCount();
        EXPECT_TRUE(base().loadColors(kavoStr((skins.root() + "Palette/colors.txt").c_str())));
        EXPECT_EQ(editor().paletteColour(paletteRed), c.red);
        EXPECT_EQ(editor().paletteColour(8), olive);
        // Each successful load reapplies the colours exactly once.
        EXPECT_EQ(applyColorsCount(), before + 1);
    }
}

// Snapshots the skin's colour table, the whole palette and the applyColors count, then makes two
// loads that must fail without touching any of them.
TEST_F(SkinColors, AnUnreadableColourFileChangesNoColour) {
    const kavo::tVGSkin* skin = base().getCurrentSkin();
    std::vector<VSTGUI::CColor> colours(skin->colors, skin->colors + skin->colorCount);
    std::vector<VSTGUI::CColor> palette;
    for (int i = 0; i < Ondrix_Editor::numPaletteColours; ++i)
        palette.push_back(editor().paletteColour(i));
    const long before = applyColorsCount();

    EXPECT_FALSE(base().loadColors(kavoStr((skinsRoot() + "/Missing/colors.txt").c_str())));
    // A file past the reader's bounds is refused like one that cannot be read.
    const std::string oversized = skinsRoot() + "/Oversized/colors.txt";
    // Two valid lines followed by kMaxFileBytes newlines, so the file passes the bound by the
    // length of those lines and is refused although its first lines read well.
    ASSERT_TRUE(tTestSkinWriter(skinsRoot())
                    .writeFile("Oversized/colors.txt", "red = 00FF00FF\nfont-default = 00FF00FF\n" +
                                                           std::string(kavoFileCFG::kMaxFileBytes, '\n')));
    EXPECT_FALSE(base().loadColors(kavoStr(oversized.c_str())));

    EXPECT_EQ(std::vector<VSTGUI::CColor>(skin->colors, skin->colors + skin->colorCount), colours);
    for (int i = 0; i < Ondrix_Editor::numPaletteColours; ++i)
        EXPECT_EQ(editor().paletteColour(i), palette[i]) << i;
    EXPECT_EQ(applyColorsCount(), before);
}

// Gives each of the ten text colours its own value, then checks which index each control's font
// and back colours come from.
TEST_F(SkinColors, TextControlsTakeTheDefaultPairBarTheGlossyAndDisabledOnes) {
    // Every text colour distinct, so that a pair taken from the wrong index shows.
    copySkin("Distinct", {{"font-default", "010101FF"},
                          {"font-second", "020202FF"},
                          {"font-glossy", "030303FF"},
                          {"font-highlight", "040404FF"},
                          {"font-disabled", "050505FF"},
                          {"back-default", "111111FF"},
                          {"back-second", "121212FF"},
                          {"back-glossy", "131313FF"},
                          {"back-highlight", "141414FF"},
                          {"back-disabled", "151515FF"}});
    // A lane switched off shows its note cells in the disabled colour, also after new colours.
    ed.engine().setParam(prm::chanIndex(ed.editor().getCurChan(), prm::laneOn(1)), 0.0f);
    // Loaded after lane 1 is switched off, so the note cell must take the disabled colour again
    // when the colours are reapplied.
    ASSERT_TRUE(base().loadColors(kavoStr((skinsRoot() + "/Distinct/colors.txt").c_str())));
    // A default pair for a control that is no CParamDisplay, so a wrong control type fails the
    // comparison.
    const auto pair = [](VSTGUI::CControl* control) {
        auto* text = dynamic_cast<VSTGUI::CParamDisplay*>(control);
        return text ? std::pair{text->getFontColor(), text->getBackColor()}
                    : std::pair<VSTGUI::CColor, VSTGUI::CColor>{};
    };
    auto& browser = ed.editor().browserControls();
    EXPECT_EQ(pair(browser.programName), std::pair(skinColour(fontGlossy), skinColour(backGlossy)));
    EXPECT_EQ(pair(browser.categoryLine), std::pair(skinColour(fontGlossy), skinColour(backGlossy)));
    auto& shown = ed.editor().shown();
    // The first voice counter takes the disabled pair; the second, checked below, takes the
    // default one.
    EXPECT_EQ(pair(shown.voiceCounter[0]), std::pair(skinColour(fontDisabled), skinColour(backDisabled)));
    // The other counters, a setup label and the tuning field (with its shadow) take the default pair.
    const std::pair plain{skinColour(fontDefault), skinColour(backDefault)};
    EXPECT_EQ(pair(shown.voiceCounter[1]), plain);
    EXPECT_EQ(pair(ed.editor().pageControls().versionLine), plain);
    EXPECT_EQ(pair(shown.tuningField), plain);
    auto* tune = dynamic_cast<VSTGUI::CParamDisplay*>(shown.tuningField);
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->getShadowColor(), skinColour(backDefault));
    // Lane 1 was switched off above; only its note cell's font colour is checked.
    EXPECT_EQ(pair(ed.editor().seqGridControls().note[1][0]).first, skinColour(fontDisabled));
}

// The call with 11 stores the scale in use, 150, as uiScale and leaves the scale unchanged; the
// call with 1 followed by 11 then stores 1.
TEST_F(SkinColors, ScaleDefaultStoresTheCurrentScaleAndKeepsOtherInstancesChanges) {
    base().setSkin(kavoStr(""), 150);
    const double scale = base().getScale();
    // Another instance changes a field after this editor's last look at the configuration.
    ed.engine().changeConfigValue([](tConfig& config) { config.rxNRPN = 0; });

    base().setSkin(kavoStr(""), 11);

    tConfig stored{};
    ed.engine().getConfigValue(&stored);
    EXPECT_EQ(stored.uiScale, 150u);
    EXPECT_EQ(stored.rxNRPN, 0);
    EXPECT_EQ(base().getScale(), scale);

    base().setSkin(kavoStr(""), 1);
    base().setSkin(kavoStr(""), 11);
    ed.engine().getConfigValue(&stored);
    EXPECT_EQ(stored.uiScale, 1u);
}

// An empty name keeps the skin in use, as the steps' shown column traces: "Second" stays after the
// step with name "" and 200.
TEST_F(SkinColors, SkinSwitchMovesPanelBackgroundsAndHandlesToTheNewImages) {
    copySkin("Second", {{"font-default", "FFFFFFFF"}});
    // With another instance alive a new scale moves this editor to a record of its own, so every
    // image the window shows must change hands; a new name alone reloads the pixels in place.
    auto other = ed.makeInstance();
    kavo::tVGSkin* first = base().getCurrentSkin();
    bool recordChanged = false;
    struct Step {
        const char* name;
        int percent;
        const char* shown; // the skin then in use
    };
    // Two rounds, so the second starts from Default at 100 after a full switch and back.
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : {Step{"Second", 0, "Second"}, Step{"", 200, "Second"},
                                 Step{"Default", 0, "Default"}, Step{"", 100, "Default"}}) {
            SCOPED_TRACE(std::string(step.name) + " " + std::to_string(step.percent));
            ed.engine().setSkin(kavoStr(step.name), step.percent);
            ed.settle();
            kavo::tVGSkin* now = base().getCurrentSkin();
            // Over both rounds the skin record must change at least once, else the hand-over of
            // images goes unchecked.
            recordChanged |= now != first;
            EXPECT_EQ(std::string(now->name.c()), step.shown);
            EXPECT_EQ(labelText(ed.editor().pageControls().skinLabel), step.shown);
            int panelsSeen = 0;
            for (int n = 0; n < Ondrix_Editor::numPanels; ++n) {
                VSTGUI::CViewContainer* panel = ed.editor().panel(n);
                if (!panel || !panel->getBackground()) continue;
                ++panelsSeen;
                // An index of 0 or more means the background belongs to the current record's
                // images, not to a record left behind.
                EXPECT_GE(base().findImageIndex(panel->getBackground(), now), 0) << "panel " << n;
            }
            // At least two panels and more than 80 handles must be checked, so the loops cannot
            // pass over an empty window.
            EXPECT_GE(panelsSeen, 2);
            int handles = 0;
            for (int i = 0; i < ed.editor().registeredControls(); ++i) {
                auto* fader = dynamic_cast<vgcFader*>(ed.editor().registeredControl(i));
                if (!fader || !fader->getHandle()) continue;
                ++handles;
                EXPECT_GE(base().findImageIndex(fader->getHandle(), now), 0) << "control " << i;
            }
            EXPECT_GT(handles, 80);
        }
    }
    EXPECT_TRUE(recordChanged);
}

// The largest mode, 7680, is twice the current 3840, so percent 1 reads as "System : 200%" while
// 150 reads as a plain "150%".
TEST_F(SkinColors, TheSetupPageNamesTheSystemScale) {
    // A screen whose largest mode is twice its current one: the system scale is 200 %.
    OsScreen screen;
    screen.frame = {0, 0, 3840, 2160};
    screen.displayNumber = 1;
    screen.pixelWidth = 3840;
    screen.pixelHeight = 2160;
    screen.modes = {{3840, 2160, true, true}, {7680, 4320, true, true}};
    ed.setScreens({screen});
    auto& page = ed.editor().pageControls();

    base().setSkin(kavoStr(""), 1);
    EXPECT_EQ(labelText(page.scaleLabel), "System : 200%");
    base().setSkin(kavoStr(""), 150);
    EXPECT_EQ(labelText(page.scaleLabel), "150%");
    // Screens are process-wide; the checks above are EXPECTs that never return early, so this
    // restore always runs.
    osResetScreens();
}

TEST_F(SkinColors, ASkinOverThePixelBudgetIsRefusedAndTheEditorOpensWithTheDefaultSkin) {
    // A copy of the default skin whose first five images claim 4096 x 4096 pixels each: every one
    // within its own bound, 80 M pixels together.
    copySkin("Huge", {{"font-default", "FFFFFFFF"}});
    tTestSkinWriter skins(skinsRoot());
    const auto& names = kavo::vgFnameImages();
    int oversized = 0;
    // Names beginning with '$' get no file; the loop goes on until five images are written.
    for (int i = 0; i < names.len() && oversized < 5; ++i) {
        const std::string name = names.getItem(i)->c();
        if (name[0] == '$') continue;
        // Only a PNG header claiming 4096 x 4096, that is 16777216 pixels: five of them make
        // 83886080, past the 67108864 budget that four would exactly meet.
        ASSERT_TRUE(skins.writeFile("Huge/" + name + ".png", tTestSkinWriter::pngHeader(4096, 4096)));
        ++oversized;
    }
    // The skin is read when the window opens, so it is closed, the skin set, then reopened.
    ed.closeWindow();
    ed.engine().setSkin(kavoStr("Huge"), 0);
    ASSERT_TRUE(ed.openWindow());
    ed.settle();

    ASSERT_EQ(ed.alerts.alerts().size(), 1u);
    EXPECT_NE(ed.alerts.alerts()[0].informative.find("more than the 67108864 pixels a skin may hold"),
              std::string::npos);
    kavo::tVGSkin* now = base().getCurrentSkin();
    EXPECT_STREQ(now->name.c(), "Default");
    EXPECT_EQ(labelText(ed.editor().pageControls().skinLabel), "Default");
    int panelsSeen = 0;
    for (int n = 0; n < Ondrix_Editor::numPanels; ++n) {
        VSTGUI::CViewContainer* panel = ed.editor().panel(n);
        if (!panel || !panel->getBackground()) continue;
        const int at = base().findImageIndex(panel->getBackground(), now);
        ASSERT_GE(at, 0) << "panel " << n;
        // Pixel (0, 0) must equal the colour the test writer drew for Default's image of that
        // name, so real Default pixels were loaded, not merely the name.
        EXPECT_EQ(panel->getBackground()->getPlatformBitmap()->getPixel(0, 0),
                  tTestSkinWriter::frameColor("Default", names.getItem(at)->c()))
            << "panel " << n;
        ++panelsSeen;
    }
    EXPECT_GE(panelsSeen, 2);
}

TEST_F(SkinColors, AnUnsafeSkinNameShowsTheDefaultSkin) {
    // A name with a parent step is not used; both the label and the record show Default.
    ed.engine().setSkin(kavoStr("../Default"), 0);
    ed.settle();
    EXPECT_EQ(labelText(ed.editor().pageControls().skinLabel), "Default");
    EXPECT_EQ(std::string(base().getCurrentSkin()->name.c()), "Default");
}

} // namespace
