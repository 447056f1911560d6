// The panels' construction: every control the dispatch and the display know is made once on its
// page, with its skin image, inside its panel; the repeated groups follow their rules; the
// direct-input areas lie beside their controls and replace one another per slot; the reset
// gesture restores the listed defaults; the selector lists carry the engine's own names.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "effects/efxTables.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramNames.h"
#include "instrument/syncConfig.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CScrollView.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using Probe = tOndrixEditorProbe;
using E = Ondrix_Editor;

using Panels = EditorTest;

bool isArea(const CView* view) {
    return dynamic_cast<const vgcArea*>(view) != nullptr;
}

// The controls a panel's container holds (the envelope displays and areas left out).
// The controls a panel's container holds (the envelope displays and the areas left out); for the
// category list, those of its scrolled container.
std::vector<CControl*> controlsIn(const CViewContainer* panel) {
    if (auto* list = dynamic_cast<const CScrollView*>(panel)) panel = list->getContainer();
    std::vector<CControl*> found;
    for (int32_t i = 0; i < panel->getNbViews(); ++i) {
        CView* view = panel->getView(i);
        if (auto* control = dynamic_cast<CControl*>(view);
            control && !isArea(control) && !dynamic_cast<vgcEnvAR*>(view))
            found.push_back(control);
    }
    return found;
}

// The read-out and the send effects' block, which the mixer, melody and drum pages all hold.
std::set<CControl*> sendBlock(Probe& editor) {
    E::tShownControls& shown = editor.shown();
    std::set<CControl*> block = {shown.indicatorName, shown.indicatorValue};
    for (int e = 0; e < 2; ++e) {
        block.insert(shown.sendOn[e]);
        block.insert(shown.sendLevel[e]);
        for (CControl* knob : shown.sendKnob[e])
            block.insert(knob);
    }
    return block;
}

// Tags that name more than one control of a page by design: each patch and category row's number
// and name, the three voice counters.
int allowedCount(int tag) {
    if (tag >= prm::browserCategories && tag < prm::browserPatches + E::numPatchRows) return 2;
    if (tag == evVoiceCount) return E::numVoiceCounters;
    return 1;
}

// Every tag the dispatch and the display act on, with the number of loaded patch categories.
std::set<int> knownTags(int categories) {
    std::set<int> tags;
    const auto range = [&tags](int first, int count) {
        for (int k = 0; k < count; ++k)
            tags.insert(first + k);
    };
    // Globals but the page (the page buttons carry it), and the send effects.
    range(prm::masterVolume, prm::editorPage);
    range(prm::sfxOn, 2 + 2 * prm::sfxParams);
    for (int ch = 0; ch < prm::numChans; ++ch) {
        for (int local = prm::chanMode; local <= prm::chanSendReverb; ++local)
            if (local != prm::chanLink || ch > 0) tags.insert(prm::chanIndex(ch, local));
    }
    // Channel 1's: inserts, sequencer (the part through its buttons), lanes, melody, drum slot 0
    // (mute group and insert choice through their buttons), the drum channel's own.
    range(prm::ifxOn, prm::seqFirst - prm::ifxOn);
    range(prm::seqOn, prm::numSeq);
    tags.erase(prm::seqPart);
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        for (int s = 0; s < E::numSeqColumns; ++s)
            range(prm::laneStepCode(lane, s), 2);
        tags.insert(prm::laneOn(lane));
        tags.insert(prm::laneBase(lane));
    }
    range(prm::modeFirst, prm::numMelody);
    range(prm::drumCommonFirst, prm::numDrumCommon);
    // Controls that store nothing, and events shown on controls.
    range(prm::editorFirst, 3);
    range(prm::browserCategories, categories);
    range(prm::browserPatches, E::numPatchRows);
    range(prm::chanList, 2 * prm::numChans);
    range(prm::seqPageButtons, prm::editorLast - prm::seqPageButtons + 1);
    range(evChanLevel, prm::numChans);
    range(evDrumPad, numDrumPads);
    range(evKey + firstKeyNote, lastKeyNote - firstKeyNote + 1);
    range(evPitchWheel, 2);
    range(evMasterLevel, 4);
    range(evMasterClip, 2);
    // The last page button's tag is also the tuning report's number.
    range(evProgramName, tagGMReset - evProgramName + 1);
    tags.insert(evBulkUpdate);
    range(tagLoadDefaultConfig, tagTuningCents + numTuningCents - tagLoadDefaultConfig);
    tags.erase(tagKeepBendRange);
    tags.insert(tagVersionLine);
    tags.insert(tagManual);
    tags.insert(tagUserFolder);
    return tags;
}

int loadedCategories() {
    kavoSyncScope hold(syncConfig);
    return patchList.numCategories;
}

TEST_F(Panels, EveryKnownTagIsMadeOncePerPageWithItsImageInsideItsPanel) {
    Probe& editor = ed.editor();
    const std::set<CControl*> block = sendBlock(editor);
    std::set<int> made;
    int sampleBanks = 0;
    {
        kavoSyncScope hold(syncConfig);
        sampleBanks = sampleList.numBanks;
    }
    const std::set<CControl*> belowThePage = {editor.pageControls().sampleBank[16],
                                              editor.pageControls().sampleBank[17]};
    for (int n = 0; n < E::numPanels; ++n) {
        SCOPED_TRACE("panel " + std::to_string(n));
        CViewContainer* panel = editor.panel(n);
        ASSERT_NE(panel, nullptr);
        // A scroll view's own size is its view; its rows lie in the scrolled area.
        const CRect bounds = n == E::panelCategories ? CRect(0, 0, 102, 14 * 128) : panel->getViewSize();
        std::map<int, int> counts;
        for (CControl* control : controlsIn(panel)) {
            const CRect r = control->getViewSize();
            const int tag = control->getTag();
            EXPECT_GT(r.getWidth(), 0) << "tag " << tag;
            EXPECT_GT(r.getHeight(), 0) << "tag " << tag;
            // Without an image only the transparent text labels, the browser's rows, which show
            // their state in their back colour, and the setup page's RAM switch, which shows its
            // state but is no button. Envelope points show a handle only.
            const bool browserRow =
                tag >= prm::browserCategories && tag < prm::browserPatches + E::numPatchRows;
            if (!control->getTransparency() && !dynamic_cast<vgcMultiFaderComponent*>(control) &&
                !browserRow && tag != tagRamsSwitch) {
                EXPECT_NE(control->getBackground(), nullptr) << "tag " << tag;
            }
            if (block.count(control)) continue;
            if (!belowThePage.count(control)) {
                EXPECT_GE(r.left, 0) << "tag " << tag;
                EXPECT_GE(r.top, 0) << "tag " << tag;
                EXPECT_LE(r.right, bounds.getWidth()) << "tag " << tag;
                EXPECT_LE(r.bottom, bounds.getHeight()) << "tag " << tag;
            }
            if (tag < 0) continue;
            ++counts[tag];
            made.insert(tag);
        }
        for (const auto& [tag, count] : counts)
            EXPECT_EQ(count, allowedCount(tag)) << "tag " << tag;
    }
    // The read-out and the send block: on the mixer, melody and drum pages, inside each.
    for (const int n : {E::panelMixer, E::panelMelody, E::panelDrum}) {
        const CRect page = editor.panel(n)->getViewSize();
        for (CControl* control : block) {
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(editor.panel(n)->isChild(control));
            EXPECT_LE(control->getViewSize().right, page.getWidth());
            EXPECT_LE(control->getViewSize().bottom, page.getHeight());
            if (control->getTag() >= 0) made.insert(control->getTag());
        }
    }
    const std::set<int> known = knownTags(loadedCategories());
    std::vector<int> missing, unknown;
    std::set_difference(known.begin(), known.end(), made.begin(), made.end(), std::back_inserter(missing));
    std::set_difference(made.begin(), made.end(), known.begin(), known.end(), std::back_inserter(unknown));
    EXPECT_EQ(missing, std::vector<int>{});
    EXPECT_EQ(unknown, std::vector<int>{});
    EXPECT_EQ(std::count_if(std::begin(editor.pageControls().sampleBank),
                            std::end(editor.pageControls().sampleBank),
                            [](CControl* c) { return c != nullptr; }),
              std::min(sampleBanks, E::maxSampleBankLabels));

    // The members the other parts of the editor act on.
    EXPECT_EQ(editor.clipLamp(0), editor.controlOf(evMasterClip));
    EXPECT_EQ(editor.clipLamp(1), editor.controlOf(evMasterClip + 1));
    EXPECT_EQ(static_cast<CControl*>(editor.peakLabel()), editor.shown().voiceCounter[2]);
    EXPECT_NE(editor.peakLabel(), nullptr);
    EXPECT_EQ(static_cast<CControl*>(editor.valueField()), editor.shown().indicatorValue);
    for (int k = 0; k < E::numScreenKeys; ++k)
        EXPECT_EQ(editor.playControls().key[k], editor.controlOf(evKey + firstKeyNote + k));
    for (int k = 0; k < prm::numDrumSlots; ++k) {
        EXPECT_EQ(editor.playControls().drumPad[k], editor.controlOf(evDrumPad + k));
        ASSERT_NE(editor.playControls().drumLamp[k], nullptr);
        EXPECT_FALSE(editor.playControls().drumLamp[k]->getMouseEnabled());
    }
    EXPECT_EQ(editor.browserControls().saveButton, editor.controlOf(tagSavePatch));
    EXPECT_EQ(editor.browserControls().programName, editor.controlOf(evProgramName));
    EXPECT_NE(editor.shown().melodyEnv[E::envAmp][1], nullptr);
    EXPECT_NE(editor.shown().drumEnv, nullptr);
}

TEST_F(Panels, TheRegistryIsSortedAndNeverGrowsAndEveryPageTagResolvesToAParameter) {
    Probe& editor = ed.editor();
    const std::vector<int> sorted = editor.sortedTags();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    const int size = editor.registeredControls();
    for (int page = 0; page < E::numPages; ++page) {
        ed.click(tagPageButtons + page, 1.0f);
        ed.idle();
    }
    ed.closeWindow();
    ASSERT_TRUE(ed.openWindow());
    ed.idle();
    EXPECT_EQ(editor.registeredControls(), size);

    // Every stored tag on a page names an existing parameter for every channel, each edit page in
    // its own mode, and on the drum page for every drum slot.
    const auto tagsOf = [&editor](int n) {
        std::set<int> tags;
        for (CControl* control : controlsIn(editor.panel(n)))
            if (control->getTag() >= 0 && control->getTag() < prm::numParams) tags.insert(control->getTag());
        return tags;
    };
    for (const auto& [n, mode] : std::vector<std::pair<int, int>>{
             {E::panelMixer, 0}, {E::panelSeq, 0}, {E::panelMelody, 0}, {E::panelDrum, 1}}) {
        const std::set<int> tags = tagsOf(n);
        ASSERT_FALSE(tags.empty());
        for (int ch = 0; ch < prm::numChans; ++ch) {
            ed.engine().setParam(prm::chanIndex(ch, prm::chanMode), static_cast<float>(mode));
            editor.setCurrentChannel(ch);
            for (int slot = 0; slot < (mode == 1 ? prm::numDrumSlots : 1); ++slot) {
                if (mode == 1) ed.engine().prmSetCurDrumSlot(ch, slot);
                for (int tag : tags) {
                    const int given = tag;
                    editor.tag2index(&tag, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                    ASSERT_GE(tag, 0) << "tag " << given << " channel " << ch << " slot " << slot;
                    ASSERT_LT(tag, prm::numParams)
                        << "tag " << given << " channel " << ch << " slot " << slot;
                }
            }
        }
    }
}

TEST_F(Panels, RepeatedGroupsFollowTheirRules) {
    Probe& editor = ed.editor();
    const auto corner = [](CControl* control) {
        const CRect r = control->getViewSize();
        return std::pair<int, int>(static_cast<int>(r.left), static_cast<int>(r.top));
    };
    using P = std::pair<int, int>;
    // The keys: 52 white from x 149 11 apart, 36 black by their steps.
    int white = 0, black = 0;
    for (int note = firstKeyNote; note <= lastKeyNote; ++note) {
        CControl* key = editor.playControls().key[note - firstKeyNote];
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(corner(key).second, 78);
        const int pc = note % 12;
        (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10 ? black : white)++;
    }
    EXPECT_EQ(white, 52);
    EXPECT_EQ(black, 36);
    const std::vector<P> keys = {{60, 402}, {22, 158}, {25, 178}, {27, 191},
                                 {30, 211}, {32, 223}, {34, 235}, {108, 710}};
    for (const auto& [note, x] : keys)
        EXPECT_EQ(corner(editor.playControls().key[note - firstKeyNote]).first, x) << "note " << note;

    // The pads: columns of 24 from the bottom up, black for the black keys' pitch classes.
    const std::vector<std::pair<int, P>> pads = {
        {0, {26, 392}}, {23, {26, 70}}, {24, {81, 392}}, {64, {136, 168}}};
    for (const auto& [slot, at] : pads)
        EXPECT_EQ(corner(editor.playControls().drumPad[slot]), at) << "slot " << slot;
    EXPECT_EQ(corner(editor.playControls().drumLamp[24]), P(84, 394));
    CBitmap* whitePad = editor.playControls().drumPad[0]->getBackground();
    CBitmap* blackPad = editor.playControls().drumPad[1]->getBackground();
    ASSERT_NE(whitePad, blackPad);
    for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
        const int pc = slot % 12;
        const bool isBlack = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        EXPECT_EQ(editor.playControls().drumPad[slot]->getBackground(), isBlack ? blackPad : whitePad)
            << slot;
    }

    // The browser: 128 rows in four columns of 32, one number and one name per loaded category.
    EXPECT_EQ(corner(editor.browserControls().pthNumber[40]), P(114, 129));
    EXPECT_EQ(corner(editor.browserControls().pthName[40]), P(134, 129));
    EXPECT_STREQ(dynamic_cast<CTextLabel*>(editor.browserControls().pthNumber[127])->getText(), "127");
    EXPECT_EQ(controlsIn(editor.panel(E::panelCategories)).size(), 2u * loadedCategories());

    // The step grid: lane 2's note cell of column 5 and its volume bar.
    CControl* cell = editor.seqGridControls().note[2][5];
    EXPECT_EQ(corner(cell), P(206, 276));
    EXPECT_EQ(cell->getTag(), 48 + 260 + 10);
    EXPECT_EQ(corner(editor.seqGridControls().volume[2][5]), P(206, 237));
    EXPECT_EQ(editor.seqGridControls().volume[2][5]->getTag(), 48 + 260 + 11);

    // The channel list: 26 pixels a channel; the first channel has no link button.
    EXPECT_EQ(corner(editor.shown().chanNumber[15]), P(31, 26 + 26 * 15));
    EXPECT_EQ(editor.shown().chanLink[0], nullptr);
    EXPECT_EQ(corner(editor.shown().chanLink[1]), P(46, 41));
    EXPECT_EQ(corner(editor.shown().mixer[3].send[1]), P(334, 27 + 78));

    // The setup page's cent fields: black keys above the white.
    const int centX[numTuningCents] = {337, 348, 367, 386, 397, 427, 435, 457, 472, 487, 509, 517};
    for (int k = 0; k < numTuningCents; ++k) {
        const int pc = k % 12;
        const bool isBlack = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        EXPECT_EQ(corner(editor.pageControls().cents[k]), P(centX[k], isBlack ? 95 : 113)) << k;
    }
    // The information lines: 13 apart with a blank line after the fourth and the eighth.
    EXPECT_EQ(corner(editor.pageControls().infoLine[3]), P(328, 234));
    EXPECT_EQ(corner(editor.pageControls().infoLine[4]), P(328, 260));
    EXPECT_EQ(corner(editor.pageControls().infoLine[10]), P(328, 351));
}

TEST_F(Panels, DirectInputAreasLieBesideTheirControlsOnePerSlot) {
    Probe& editor = ed.editor();
    E::tDirectInputs& areas = editor.directInputs();
    E::tShownControls& shown = editor.shown();
    struct Row {
        const char* name;
        CControl* control;
        CControl* area;
        int dx, dy, w, h, tag;
    };
    const int drumReverb = prm::drumSendReverb - prm::modeFirst;
    const std::vector<Row> rows = {
        {"master volume", shown.masterFader, areas.main[0], 20, 13, 45, 9, prm::masterVolume},
        {"chorus width", shown.sendKnob[0][1], editor.lifeControls().sendArea[1], -7, 29, 39, 9,
         prm::sfxParamIndex(0, 1)},
        {"reverb level", shown.sendLevel[1], editor.lifeControls().sendArea[7], 83, 0, 25, 9,
         prm::sfxParamIndex(1, 3)},
        {"mixer volume of channel 4", shown.mixer[3].volume,
         areas.mixer[3][prm::chanVolume - prm::commonFirst], 59, 12, 27, 9,
         prm::chanIndex(3, prm::chanVolume)},
        {"the drum page's pan", shown.edit[1].strip.pan, areas.global[1][prm::chanPan - prm::commonFirst], 31,
         12, 19, 9, prm::chanPan},
        {"melody cutoff", shown.melody[prm::filterCutoff - prm::modeFirst],
         areas.melody[prm::filterCutoff - prm::modeFirst], -4, 27, 33, 9, prm::filterCutoff},
        {"drum reverb send", shown.drumSlot[drumReverb], areas.drum[drumReverb], -32, 17, 32, 10,
         prm::drumSendReverb},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        ASSERT_NE(row.area, nullptr);
        const CRect c = row.control->getViewSize();
        const CRect a = row.area->getViewSize();
        EXPECT_EQ(a, CRect(c.left + row.dx, c.top + row.dy, c.left + row.dx + row.w, c.top + row.dy + row.h));
        EXPECT_EQ(row.area->getTag(), row.tag);
        EXPECT_TRUE(isArea(row.area));
    }

    // A second call for a slot leaves one area of the tag.
    const auto areasOf = [&editor](int tag) {
        const std::vector<CControl*> all = editor.registryControls();
        return std::count_if(all.begin(), all.end(),
                             [tag](CControl* c) { return c && isArea(c) && c->getTag() == tag; });
    };
    EXPECT_EQ(areasOf(prm::masterVolume), 1);
    editor.regDImain(prm::masterVolume, 20, 13, 45, 9);
    EXPECT_EQ(areasOf(prm::masterVolume), 1);
    ASSERT_NE(areas.main[0], nullptr);
    EXPECT_EQ(areas.main[0]->getParentView(), editor.panel(E::panelKeyboard));
}

TEST_F(Panels, TheResetGestureRestoresTheListedDefaults) {
    Probe& editor = ed.editor();
    E::tShownControls& shown = editor.shown();
    const auto melody = [&shown](int local) { return shown.melody[local - prm::modeFirst]; };
    const auto drum = [&shown](int local) { return shown.drumSlot[local - prm::modeFirst]; };
    const std::vector<std::pair<CControl*, float>> defaults = {
        {shown.masterFader, 0.7071068f},      {shown.mixer[0].volume, 0.7071068f},
        {shown.mixer[15].volume, 0.7071068f}, {shown.edit[0].strip.volume, 0.7071068f},
        {shown.sendLevel[0], 0.7071068f},     {shown.sendKnob[1][1], 0.25f},
        {melody(prm::lfoRate), 0.36817f},     {melody(prm::filterEnvSustain), 1.0f},
        {melody(prm::ampEnvVelAmount), 0.9f}, {drum(prm::drumAmpVelAmount), 0.95f},
        {drum(prm::drumVolume), 0.7071068f},
    };
    for (const auto& [control, value] : defaults) {
        ASSERT_NE(control, nullptr);
        EXPECT_FLOAT_EQ(control->getDefaultValue(), value) << "tag " << control->getTag();
    }

    // Control and a left click on the master fader (the keyboard strip lies at 0, 446).
    ed.engine().setParam(prm::masterVolume, 0.2f);
    ed.idle();
    ASSERT_FLOAT_EQ(shown.masterFader->getValue(), 0.2f);
    const CRect r = shown.masterFader->getViewSize();
    const CPoint at((r.left + r.right) / 2, 446 + (r.top + r.bottom) / 2);
    ed.input().setModifiers(kOsModifierControl);
    ed.input().down(at, kLButton | kControl);
    ed.input().up(at, kLButton | kControl);
    ed.input().setModifiers(0);
    EXPECT_FLOAT_EQ(shown.masterFader->getValue(), 0.7071068f);
    EXPECT_FLOAT_EQ(ed.engine().getParam(prm::masterVolume), 0.7071068f);
}

TEST_F(Panels, SelectorListsCarryTheEnginesNames) {
    Probe& editor = ed.editor();
    const auto menu = [](CControl* control) { return dynamic_cast<COptionMenu*>(control); };
    const auto titles = [](COptionMenu* m) {
        std::vector<std::string> all;
        for (int32_t i = 0; i < m->getNbEntries(); ++i)
            all.push_back(m->getEntry(i));
        return all;
    };
    COptionMenu* inserts = menu(editor.shown().edit[1].ifxType[1]);
    ASSERT_NE(inserts, nullptr);
    EXPECT_EQ(inserts->getNbEntries(), numIFXTypes);
    EXPECT_EQ(numIFXTypes, 34);
    EXPECT_EQ(inserts->getNbItemsPerColumn(), 17);
    EXPECT_STREQ(inserts->getEntry(33), ifxName[33]);

    COptionMenu* rate = menu(editor.shown().seqRate);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(titles(rate),
              (std::vector<std::string>{"1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128"}));

    COptionMenu* arpRate = menu(editor.shown().melody[prm::arpRate - prm::modeFirst]);
    ASSERT_NE(arpRate, nullptr);
    EXPECT_EQ(arpRate->getNbEntries(), 18);
    EXPECT_EQ(arpRate->getNbItemsPerColumn(), 6);
    COptionMenu* bend = menu(editor.shown().melody[prm::bendRange - prm::modeFirst]);
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend->getNbEntries(), 25);
    EXPECT_STREQ(bend->getEntry(24), "24");
    EXPECT_EQ(bend->getNbItemsPerColumn(), 12);

    COptionMenu* bus = menu(editor.shown().mixer[4].bus);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(titles(bus), (std::vector<std::string>{"main", "sub"}));
    bus->setValue(1.0f);
    EXPECT_EQ(bus->getCurrentIndex(), 1);
    EXPECT_STREQ(bus->getEntry(bus->getCurrentIndex()), "sub");

    COptionMenu* subVoices = menu(editor.pageControls().subVoices);
    ASSERT_NE(subVoices, nullptr);
    EXPECT_EQ(titles(subVoices), (std::vector<std::string>{"none", "2x", "4x", "8x", "16x"}));
}

TEST_F(Panels, AssignmentLabelsSitOnTheOverlaysControlsOnly) {
    Probe& editor = ed.editor();
    const std::set<CControl*> block = sendBlock(editor);
    // Keyboard strip: priority, master, panic, two auditions. Mixer: channel 1's volume, pan,
    // transpose and sends, the master transpose, tuning and inserts. Sequencer: five switches and
    // knobs, five lane switches. Edit pages: the strip's five and each insert's five, then 39
    // melody values or MIDI select and 14 slot values.
    const std::map<int, int> expected = {
        {E::panelChannels, 0},     {E::panelKeyboard, 5},   {E::panelMixer, 8},
        {E::panelBrowser, 0},      {E::panelCategories, 0}, {E::panelSeq, 10},
        {E::panelMelody, 15 + 39}, {E::panelDrum, 15 + 15}, {E::panelSetup, 0}};
    for (const auto& [n, count] : expected) {
        int labelled = 0;
        for (CControl* control : controlsIn(editor.panel(n)))
            if (!block.count(control) && vgcAttachedLabel(control)) ++labelled;
        EXPECT_EQ(labelled, count) << "panel " << n;
    }
    // The send effects' buttons, knobs and faders; not the read-out.
    for (CControl* control : block)
        EXPECT_EQ(vgcAttachedLabel(control) != nullptr,
                  control->getTag() >= prm::sfxOn && control->getTag() <= 16)
            << "tag " << control->getTag();
    EXPECT_NE(vgcAttachedLabel(editor.shown().mixer[0].volume), nullptr);
    EXPECT_EQ(vgcAttachedLabel(editor.shown().mixer[1].volume), nullptr);
    EXPECT_EQ(vgcAttachedLabel(editor.shown().mixer[0].voiceLimit), nullptr);
    EXPECT_NE(vgcAttachedLabel(editor.shown().melody[prm::filterEnvSustain - prm::modeFirst]), nullptr);
    EXPECT_EQ(vgcAttachedLabel(editor.shown().melody[prm::oscWave - prm::modeFirst]), nullptr);
    EXPECT_EQ(vgcAttachedLabel(editor.shown().drumSlot[prm::drumWave - prm::modeFirst]), nullptr);
}

TEST_F(Panels, TheSetupPageNamesTheVersionAndTheSampleBanks) {
    Probe& editor = ed.editor();
    auto* version = dynamic_cast<CTextLabel*>(editor.pageControls().versionLine);
    ASSERT_NE(version, nullptr);
    const std::string line = version->getText();
    EXPECT_EQ(line.rfind("Version 1.4.7 (", 0), 0u) << line;
    EXPECT_NE(line.find(") Intel 64-bit"), std::string::npos) << line;
    // The build day as YYYY-MM-DD.
    const std::string day = line.substr(std::string("Version 1.4.7 (").size(), 10);
    EXPECT_EQ(day.size(), 10u);
    EXPECT_EQ(day[4], '-');
    EXPECT_EQ(day[7], '-');

    kavoSyncScope hold(syncConfig);
    ASSERT_GT(sampleList.numBanks, 0);
    auto* first = dynamic_cast<CTextLabel*>(editor.pageControls().sampleBank[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getText(), sampleList.banks[0].name);
    EXPECT_TRUE(first->getTransparency());
}

} // namespace
