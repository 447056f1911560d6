// Names in their boxes: every General MIDI program name and kit name, in the editor's own controls
// over the default skin (the browser's cells, the channel list's name fields, the program-name
// field of the keyboard strip), measured and drawn through the kit at 100 % and 200 %: each shows
// every one whole, in the narrow face or a smaller size where the regular one is too wide (the
// kit's own tests cover the ellipsis of a box too small). The drum pads of every factory kit, as the
// build generates the set, name their sounds whole too. The windows are written as PNG into
// $KAVO_TEST_PNG_DIR for people to look at.
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor/Ondrix_Editor.h"
#include "instrument/files/wavetableNames.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramSpace.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "tests/editor/shippedSkinEditor.h"
#include "tests/support/guiHarness.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/gmSoundSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

constexpr int kBrowserPage = 1;
constexpr int kEditPage = 3;
constexpr int kDrumChannel = 9;
// The factory kits: patches 0 to 7 of the second category.
constexpr int kKitCategory = 1;

// The name label of a browser row: of the row's two labels, which share the tag, the wider.
CControl* nameLabel(const CFrame& frame, int tag) {
    CControl* found = nullptr;
    forEachShownControl(frame, [&](CControl& control) {
        if (control.getTag() == tag && (!found || control.getWidth() > found->getWidth())) found = &control;
    });
    return found;
}

// The place a text control writes into: its box less its left and right margins.
double textWidth(const CControl& control) {
    const vgcTextBox* box = nullptr;
    if (const auto* label = dynamic_cast<const vgcTextLabel*>(&control)) box = &label->getTextBox();
    if (const auto* edit = dynamic_cast<const vgcTextEdit*>(&control)) box = &edit->getTextBox();
    const double width = control.getWidth();
    return box ? width - box->marginLeft - box->marginRight : width;
}

std::vector<std::string> gmNames() {
    std::vector<std::string> names(std::begin(kGmProgramNames), std::end(kGmProgramNames));
    names.insert(names.end(), std::begin(kGmKitNames), std::end(kGmKitNames));
    return names;
}

// Measures and draws one text control's names at a scale through the kit: how each fits the
// control's place, and the text its drawing writes.
class tNameCheck {
public:
    explicit tNameCheck(double scale) : pixels(IPlatformBitmap::create(8, 8)) {
        context = std::make_unique<CRecordingDrawContext>(pixels, scale, log);
    }
    ~tNameCheck() {
        context.reset();
        pixels->forget();
    }
    tNameCheck(const tNameCheck&) = delete;
    tNameCheck& operator=(const tNameCheck&) = delete;

    CTextFit fit(CControl& control, const std::string& name) {
        auto& display = dynamic_cast<CParamDisplay&>(control);
        context->setFont(display.getFont());
        return context->fitString(name.c_str(), textWidth(control));
    }
    // What the control's drawing writes once it shows the name.
    std::string drawn(CControl& control, const std::string& name) {
        dynamic_cast<CTextLabel&>(control).setText(name.c_str());
        log.clear();
        control.draw(context.get());
        std::string text;
        for (const CDrawRecord& record : log)
            if (record.operation == "string") text = record.text;
        return text;
    }

private:
    IPlatformBitmap* pixels;
    std::vector<CDrawRecord> log;
    std::unique_ptr<CRecordingDrawContext> context;
};

// Shows the window at the percent; it opens at 100 %.
void scaleTo(tShippedSkinEditor& ed, int percent) {
    if (percent == 100) return;
    ed.engine().sendParamChange(evScale, static_cast<uint32_t>(percent));
    ed.settle();
    ASSERT_DOUBLE_EQ(ed.frame().getZoom(), percent / 100.0) << "the window is drawn at another scale";
}

TEST(NameFit, EveryGeneralMidiNameShowsWholeInTheBrowserAndNoneIsCutMidLetter) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    tShippedSkinEditor ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    ed.click(tagPageButtons + kBrowserPage, 1.0f);
    ed.settle();
    const std::vector<std::string> names = gmNames();
    ASSERT_EQ(names.size(), 136u);

    for (const int percent : {100, 200}) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        scaleTo(ed, percent);
        tNameCheck check(percent / 100.0);
        CControl* cell = nameLabel(ed.frame(), prm::browserPatches);
        CControl* channel = ed.shownControl(evChanName);
        CControl* program = ed.shownControl(evProgramName);
        ASSERT_TRUE(cell && channel && program);
        ASSERT_EQ(cell->getWidth(), 89);

        // Every name whole, at 8 units or more, in each box: the browser's cells, the channel list's
        // name fields and the program name.
        for (CControl* box : {cell, channel, program})
            for (const std::string& name : names) {
                SCOPED_TRACE(testing::Message() << name << " in the box of the tag " << box->getTag());
                const CTextFit fit = check.fit(*box, name);
                EXPECT_EQ(fit.text, name);
                EXPECT_FALSE(fit.shortened);
                EXPECT_LE(fit.width, textWidth(*box) + 1e-6);
                EXPECT_GE(fit.size, kMinFittedFontSize);
                EXPECT_EQ(check.drawn(*box, name), name);
            }

        // The page as a musician sees it: the browser's rows and the channel list full of the
        // longest names, then the PNG.
        // (The test bank's category holds a few patches: the empty rows get a light text here.)
        for (int r = 0; r < 128; ++r)
            if (auto* label = dynamic_cast<vgcTextLabel*>(nameLabel(ed.frame(), prm::browserPatches + r))) {
                label->setText(kGmProgramNames[r]);
                if (r > 0) label->setFontColor(CColor(0xE6, 0xE6, 0xE6, 0xFF), 0);
            }
        const char* const longNames[] = {"Acoustic Grand Piano", "Electric Bass (finger)",
                                         "Electric Grand Piano", "Synth Brass 2"};
        for (int ch = 0; ch < prm::numChans; ++ch)
            if (auto* field = dynamic_cast<CTextLabel*>(ed.shownControl(evChanName + ch)))
                field->setText(longNames[ch % 4]);
        dynamic_cast<CTextLabel&>(*program).setText("Electric Bass (finger)");
        ed.settle();
        tDumpFramePNG(ed.frame(), "name-fit-browser-" + std::to_string(percent));
    }
}

// The drum page's pads: the name written on each, by pad (null where a pad has none).
std::vector<CTextLabel*> padNames(const CFrame& frame) {
    std::vector<CControl*> pads(numDrumPads, nullptr);
    forEachShownControl(frame, [&](CControl& control) {
        if (control.getTag() >= evDrumPad && control.getTag() < evDrumPad + numDrumPads)
            pads[control.getTag() - evDrumPad] = &control;
    });
    std::vector<CTextLabel*> names(numDrumPads, nullptr);
    forEachShownControl(frame, [&](CControl& control) {
        auto* label = dynamic_cast<CTextLabel*>(&control);
        if (!label || control.getTag() != -1) return;
        for (int s = 0; s < numDrumPads; ++s)
            if (pads[s] && pads[s]->getParentView() == control.getParentView() &&
                pads[s]->getViewSize().rectOverlap(control.getViewSize()))
                names[s] = label;
    });
    return names;
}

TEST(NameFit, EveryPadOfEveryFactoryKitShowsItsNameWholeAndMarksAnEmptyOne) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    // The factory set the build generated, over the small one the shipped data holds.
    std::error_code failed;
    std::filesystem::copy(
        ONDRIX_SOUNDSET_DIR, temp.file("app/Kestrova/Ondrix"),
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, failed);
    ASSERT_FALSE(failed) << failed.message();
    tShippedSkinEditor ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    ed.editor().setCurChan(kDrumChannel);
    ed.click(tagPageButtons + kEditPage, 1.0f);
    ed.settle();
    for (const int percent : {100, 200}) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        scaleTo(ed, percent);
        tNameCheck check(percent / 100.0);
        for (int kit = 0; kit < 8; ++kit) {
            SCOPED_TRACE(kGmKitNames[kit]);
            ed.engine().loadPatch(kDrumChannel, kKitCategory, kit);
            ed.settle();
            ASSERT_EQ(ed.engine().getChanMode(kDrumChannel), 1);
            const std::vector<CTextLabel*> names = padNames(ed.frame());
            for (int slot = 0; slot < numDrumPads; ++slot) {
                SCOPED_TRACE(testing::Message() << "pad " << slot);
                ASSERT_NE(names[slot], nullptr);
                const std::string name = names[slot]->getText() ? names[slot]->getText() : "";
                tWavetableID wave{};
                ed.engine().getOscWavetableD(kDrumChannel, slot, &wave);
                const char* sound = wave.wavetable != 0 ? wavetableName(wave) : nullptr;
                EXPECT_EQ(name, sound ? sound : "(empty)") << "the pad names another sound, or none";
                const CTextFit fit = check.fit(*names[slot], name);
                EXPECT_FALSE(fit.shortened) << name << " drawn as " << fit.text;
                EXPECT_GE(fit.size, kMinFittedFontSize) << name;
            }
            if (kit == 0) tDumpFramePNG(ed.frame(), "name-fit-pads-" + std::to_string(percent));
        }
    }
}

} // namespace
