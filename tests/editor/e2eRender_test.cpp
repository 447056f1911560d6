// The six pages of the instrument editor drawn as a host shows them: opened through the plug-in's
// entry on the headless frame, the state set through the controls and the engine, the whole
// window rendered at 100 % and 200 % and written as PNG into $KAVO_TEST_PNG_DIR for people to
// look at. Nothing is compared with a stored image: fonts and smoothing differ between machines.
//
// With the test skin every frame of every image is one flat colour, so pixel probes away from any
// text tell which image and which frame each control shows. With the project's own skin the check
// is that nothing is missing: no image reported absent and every control shown of some size.
//
// Each editor costs a whole construction under the sanitizers, so each skin has one test that
// walks every page at both scales.
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor/Ondrix_Editor.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/menuLayout.h"
#include "tests/editor/shippedSkinEditor.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/logLines.h"
#include "tests/support/testSkin.h"
#include "tools/skingen/skinImages.h"
#include "tools/skingen/skinLooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace VSTGUI;
using E = Ondrix_Editor;

constexpr int kPageMixer = 0, kPageBrowser = 1, kPageSeq = 2, kPageEdit = 3, kPageSetup = 4;
constexpr int kMelodyChannel = 0;
constexpr int kOffChannel = 2;
constexpr int kDrumChannel = 9; // the rhythm part of a new instance
constexpr int kKnobFrames = 228;
// Two drum slots of the kit: one held, one struck just now.
constexpr int kHeldSlot = 12, kStruckSlot = 14;

struct tPage {
    const char* name;
    int button; // its page button: tagPageButtons + button
    const char* background;
};
const tPage kPages[] = {
    {"mixer", kPageMixer, "03-back-mixer"}, {"browser", kPageBrowser, "04-back-browser"},
    {"sequencer", kPageSeq, "05-back-seq"}, {"melody", kPageEdit, "06-back-melody"},
    {"drum", kPageEdit, "07-back-drum"},    {"setup", kPageSetup, "08-back-setup"},
};

bool pngFolderSet() {
    const char* folder = std::getenv("KAVO_TEST_PNG_DIR");
    return folder && *folder;
}

// Writes the window as "<skin>-<page>-<percent>.png" when the folder is named.
void dump(const CFrame& frame, const std::string& skin, const tPage& page, int percent) {
    const std::string name = "e2e-" + skin + "-" + page.name + "-" + std::to_string(percent);
    const std::string path = tDumpFramePNG(frame, name);
    if (pngFolderSet()) {
        EXPECT_FALSE(path.empty()) << name << " was not written";
    }
}

// Of a browser row's two labels, which carry the same tag, the name (widest) or the number.
CControl* rowLabel(const CFrame& frame, int tag, bool name) {
    CControl* found = nullptr;
    forEachShownControl(frame, [&](CControl& control) {
        if (control.getTag() == tag && (!found || (control.getWidth() > found->getWidth()) == name))
            found = &control;
    });
    return found;
}

CColor rgba(uint32_t value) {
    return CColor(static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value));
}

// A colour of the skin's colour file by its key ("back-default", "gray" ...).
CColor skinColour(const std::string& key) {
    for (const tSkinColor& colour : skinColors())
        if (key == colour.key) return rgba(colour.rgba);
    ADD_FAILURE() << "no skin colour " << key;
    return CColor();
}

// ---- The test skin ---------------------------------------------------------------------------------

class TestSkinPages {
public:
    explicit TestSkinPages(tEditorHarness& ed) : ed(ed) {}

    void renderAll(int factor) {
        factorNow = factor;
        SCOPED_TRACE(testing::Message() << factor * 100 << " %");
        ed.editor().setCurChan(kMelodyChannel);
        mixer();
        browser();
        sequencer();
        melody();
        drum();
        setup();
    }

private:
    const CFrame& frame() { return *ed.editor().getFrame(); }
    CColor colour(const std::string& image, int frameIndex = 0) {
        return tTestSkinWriter::frameColor("Default", image, frameIndex, factorNow);
    }
    // A point inside the control, a few pixels from its top left corner: away from centred and
    // right-aligned texts, and from the images' edges.
    CPoint corner(const CControl& control, double inset = 3) {
        const CRect r = frameRectOf(control);
        return CPoint(r.left + inset, r.top + inset);
    }
    CColor at(CPoint where) { return tFramePixel(frame(), where); }

    void open(const tPage& page) {
        ed.click(tagPageButtons + page.button, 1.0f);
        ed.settle();
    }
    // The page buttons, the page's background, the channel list's rows (browsed: the channels the
    // patch selected in the browser fills, from the current one); then the PNG.
    void common(const tPage& page, int currentChannel, int browsed = 0) {
        SCOPED_TRACE(page.name);
        // The frame draws what changed at the host's idle.
        ed.idle();
        for (int k = 0; k < numPageButtons; ++k) {
            CControl* button = ed.editor().controlOf(tagPageButtons + k);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(at(corner(*button)), colour("keyboard-button", k == page.button ? 3 : 0))
                << "page button " << k;
        }
        // The page's own top left corner: no control sits there.
        EXPECT_EQ(at(CPoint(157 + 4, 4)), colour(page.background));
        EXPECT_EQ(at(CPoint(4, 4)), colour("02-back-channel"));
        EXPECT_EQ(at(CPoint(4, 446 + 4)), colour("01-back-keyboard"));

        const auto row = [&](int chan) {
            CControl* strip = findShownControl(frame(), prm::chanIndex(chan, prm::chanMode));
            return strip ? at(corner(*strip)) : CColor();
        };
        const auto rowImage = [&](int chan, const char* kind, bool on) {
            std::string name = std::string("channel-") + kind;
            name += chan == currentChannel ? "-selected" : on ? "-normal" : "-off";
            if (chan > currentChannel && chan < currentChannel + browsed) name += "-combi";
            return name;
        };
        EXPECT_EQ(row(kMelodyChannel), colour(rowImage(kMelodyChannel, "melody", true)))
            << "the first channel";
        EXPECT_EQ(row(kOffChannel), colour(rowImage(kOffChannel, "melody", false)))
            << "a channel switched off";
        EXPECT_EQ(row(kDrumChannel), colour(rowImage(kDrumChannel, "drum", true))) << "a drum channel";
        dump(frame(), "test-skin", page, factorNow * 100);
    }

    void mixer() {
        const tPage& page = kPages[0];
        ed.engine().setParam(prm::chanIndex(kMelodyChannel, prm::chanSendChorus), 1.0f);
        ed.engine().setParam(prm::chanIndex(kMelodyChannel, prm::chanSendReverb), 0.0f);
        open(page);
        common(page, kMelodyChannel);
        CControl* chorus = findShownControl(frame(), prm::chanIndex(kMelodyChannel, prm::chanSendChorus));
        CControl* reverb = findShownControl(frame(), prm::chanIndex(kMelodyChannel, prm::chanSendReverb));
        ASSERT_TRUE(chorus && reverb);
        EXPECT_EQ(at(ctlMiddle(*chorus)), colour("knob2-small-left", kKnobFrames - 1)) << "a knob at 1.0";
        EXPECT_EQ(at(ctlMiddle(*reverb)), colour("knob2-small-left", 0)) << "a knob at 0.0";
    }

    void browser() {
        const tPage& page = kPages[1];
        open(page);
        int ctg = -1, pth = -1;
        ASSERT_TRUE(ed.engine().getCurPatch(kMelodyChannel, &ctg, &pth)) << "channel 1 holds a patch";
        static tPatchCategorySummary category;
        ASSERT_TRUE(copyPatchCategory(ctg, &category));
        common(page, kMelodyChannel, category.patches[pth].numChs);
        // The selected row's background is its palette colour; a row beside it keeps the browser's
        // alternating row colour. The probe lies right of the name, whose text is left aligned;
        // an empty row draws no name at all, but its number (written in its back colour).
        const auto rowBack = [&](int tag, bool name = true) {
            CControl* label = rowLabel(frame(), tag, name);
            EXPECT_NE(label, nullptr) << "no row of the tag " << tag;
            return label ? at(CPoint(frameRectOf(*label).right - 2, frameRectOf(*label).top + 1)) : CColor();
        };
        const auto alternate = [&](int row) {
            return ed.editor().paletteColour(E::numPatchColours + row % 2);
        };
        const auto palette = [](int index) {
            static const char* const names[] = {"gray",   "black",  "blue", "green", "red",
                                                "orange", "purple", "cyan", "olive"};
            return skinColour(names[index]);
        };
        EXPECT_EQ(rowBack(prm::browserCategories + ctg), palette(category.colour)) << "the selected category";
        const int otherCtg = ctg + 1 < numPatchCategories() ? ctg + 1 : ctg - 1;
        EXPECT_EQ(rowBack(prm::browserCategories + otherCtg), alternate(otherCtg));
        EXPECT_EQ(rowBack(prm::browserPatches + pth), palette(category.patches[pth].colour))
            << "the selected patch";
        const int otherPth = pth + 1 < E::numPatchRows ? pth + 1 : pth - 1;
        EXPECT_EQ(rowBack(prm::browserPatches + otherPth, category.numPatches > otherPth),
                  alternate(otherPth));
    }

    void sequencer() {
        const tPage& page = kPages[2];
        open(page);
        // A selection over lanes 2..3, columns 5..7, and the sequencer playing the third step.
        ed.editor().setSeqCursor(5, 1, 4, 6, 1, 2);
        ed.editor().updateSeqStepBackColor(-1, -1);
        ed.editor().setSeqCurStep(kMelodyChannel, 2);
        ed.settle();
        common(page, kMelodyChannel);
        const auto cell = [&](int lane, int step) {
            CControl* note = findShownControl(frame(), prm::laneStepCode(lane, step));
            return note ? at(corner(*note, 1)) : CColor();
        };
        EXPECT_EQ(cell(0, 0), colour("back-seq01")) << "the first beat group";
        EXPECT_EQ(cell(0, 4), colour("back-seq02")) << "the second beat group";
        EXPECT_EQ(cell(0, 8), colour("back-seq01")) << "the third beat group";
        EXPECT_EQ(cell(1, 5), colour("back-seq03")) << "inside the selection";
        EXPECT_EQ(cell(3, 5), colour("back-seq02")) << "beside the selection";
        EXPECT_EQ(cell(0, 2), colour("back-seq04")) << "the play column";
        EXPECT_EQ(cell(4, 2), colour("back-seq04")) << "the play column";
        ed.editor().setSeqCursor(-1, -1, -1, -1, -1, -1);
        ed.editor().updateSeqStepBackColor(-1, -1);
    }

    void melody() {
        const tPage& page = kPages[3];
        ed.engine().setParam(prm::chanIndex(kMelodyChannel, prm::filterCutoff), 1.0f);
        ed.engine().setParam(prm::chanIndex(kMelodyChannel, prm::filterResonance), 0.0f);
        open(page);
        ASSERT_TRUE(ed.editor().isPanelOpen(E::panelMelody));
        common(page, kMelodyChannel);
        CControl* cutoff = findShownControl(frame(), prm::filterCutoff);
        CControl* resonance = findShownControl(frame(), prm::filterResonance);
        ASSERT_TRUE(cutoff && resonance);
        EXPECT_EQ(at(ctlMiddle(*cutoff)), colour("knob1-big-left", kKnobFrames - 1)) << "a knob at 1.0";
        EXPECT_EQ(at(ctlMiddle(*resonance)), colour("knob1-big-left", 0)) << "a knob at 0.0";
    }

    void drum() {
        const tPage& page = kPages[4];
        ed.editor().setCurChan(kDrumChannel);
        open(page);
        ASSERT_TRUE(ed.editor().isPanelOpen(E::panelDrum));
        // The engine reports a voice of one slot, whose flash ends while it is still held, then a
        // voice of another slot, which flashes now.
        ed.editor().playDrumSlot(kDrumChannel, kHeldSlot, true);
        ed.idle(0.15);
        ed.editor().playDrumSlot(kDrumChannel, kStruckSlot, true);
        ed.idle();
        common(page, kDrumChannel);
        std::vector<CColor> lampFrames;
        for (int f = 0; f < 4; ++f)
            lampFrames.push_back(colour("cell-drum-LED", f));
        const auto lampFrame = [&](int slot) {
            CControl* lamp = ed.editor().playControls().drumLamp[slot];
            const CColor shown = lamp ? at(ctlMiddle(*lamp)) : CColor();
            for (int f = 0; f < 4; ++f)
                if (shown == lampFrames[f]) return f;
            return -1;
        };
        const int held = lampFrame(kHeldSlot), struck = lampFrame(kStruckSlot), idle = lampFrame(0);
        EXPECT_EQ(idle, 0) << "a pad nothing plays";
        EXPECT_GT(held, 0) << "a held pad";
        EXPECT_GT(struck, 0) << "a pad struck just now";
        EXPECT_NE(held, struck) << "a held pad and a flashing one";
        ed.editor().playDrumSlot(kDrumChannel, kHeldSlot, false);
        ed.editor().playDrumSlot(kDrumChannel, kStruckSlot, false);
        ed.editor().setCurChan(kMelodyChannel);
    }

    void setup() {
        const tPage& page = kPages[5];
        open(page);
        common(page, kMelodyChannel);
    }

    static CPoint ctlMiddle(const CControl& control) {
        const CRect r = frameRectOf(control);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    tEditorHarness& ed;
    int factorNow = 1;
};

TEST(EndToEndRender, EveryPageOfTheTestSkinShowsItsStateAt100And200Percent) {
    tEditorHarness ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    ASSERT_EQ(ed.engine().getChanMode(kDrumChannel), 1);
    ed.engine().setParam(prm::chanIndex(kOffChannel, prm::chanOn), 0.0f);
    TestSkinPages pages(ed);
    pages.renderAll(1);
    ed.engine().sendParamChange(evScale, 200u);
    ed.settle();
    ASSERT_EQ(ed.editor().getScalePercent(), 200);
    pages.renderAll(2);
}

// ---- The project's own skin ------------------------------------------------------------------------

TEST(EndToEndRender, EveryPageOfTheDefaultSkinShowsAllItsImagesAt100And200Percent) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    tLogLines log;
    tShippedSkinEditor ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    for (const int percent : {100, 200}) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        if (percent != 100) {
            ed.engine().sendParamChange(evScale, static_cast<uint32_t>(percent));
            ed.settle();
        }
        ASSERT_DOUBLE_EQ(ed.frame().getZoom(), percent / 100.0) << "the window is drawn at another scale";
        for (const tPage& page : kPages) {
            SCOPED_TRACE(page.name);
            // The edit button opens the drum page for a drum channel, the melody page otherwise.
            ed.editor().setCurChan(&page == &kPages[4] ? kDrumChannel : kMelodyChannel);
            ed.click(tagPageButtons + page.button, 1.0f);
            ed.settle();
            int controls = 0;
            forEachShownControl(ed.frame(), [&](CControl& control) {
                ++controls;
                EXPECT_TRUE(control.getWidth() > 0 && control.getHeight() > 0)
                    << "a control of the tag " << control.getTag() << " has no size";
            });
            EXPECT_GT(controls, 100);
            dump(ed.frame(), "default-skin", page, percent);
        }
    }
    // The skin reader's complaints: an image list, image or skin folder it could not find or load.
    std::string missing;
    for (const std::string& line : log.lines())
        if (line.find("image") != std::string::npos || line.find("not found") != std::string::npos)
            missing += line;
    EXPECT_EQ(missing, "");
}

// ---- Legibility ------------------------------------------------------------------------------------

// Relative luminance of an sRGB colour, each channel linearised.
double luminance(const CColor& c) {
    const auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double contrast(const CColor& a, const CColor& b) {
    return contrast(luminance(a), luminance(b));
}

std::string hex(const CColor& c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

// Normal text must reach 4.5 : 1 against what lies under it, greyed text 3 : 1.
constexpr double kReadable = 4.5, kReadableDisabled = 3.0;

bool blank(const char* text) {
    return !text || std::string_view(text).find_first_not_of(' ') == std::string_view::npos;
}

// The colours a text control draws its text in: a label's lines that hold text, else its one
// font colour; none when it shows no text or hides it in its own back colour (an empty row).
std::vector<CColor> shownTextColours(const CControl& control) {
    const auto* display = dynamic_cast<const CParamDisplay*>(&control);
    if (!display || !control.isVisible()) return {};
    std::vector<CColor> colours;
    if (const auto* lines = dynamic_cast<const vgcTextLabel*>(&control)) {
        for (long line = 0; line < lines->getNumLines(); ++line) {
            if (!blank(lines->getText(line))) colours.push_back(lines->getFontColor(line));
        }
    } else if (const auto* label = dynamic_cast<const CTextLabel*>(&control)) {
        if (!blank(label->getText())) colours.push_back(display->getFontColor());
    } else {
        colours.push_back(display->getFontColor());
    }
    std::erase_if(colours, [&](const CColor& c) {
        return c.alpha == 0 || (c == display->getBackColor() && !display->getBackground());
    });
    return colours;
}

// The median luminance of the frame's pixels under the rectangle (unzoomed frame coordinates):
// the background a text is read against, its own strokes being the minority.
double medianLuminance(const CFrame& frame, const CRect& r) {
    std::vector<double> values;
    const double zoom = frame.getZoom();
    for (double y = std::floor(r.top * zoom); y < std::ceil(r.bottom * zoom); ++y)
        for (double x = std::floor(r.left * zoom); x < std::ceil(r.right * zoom); ++x)
            values.push_back(luminance(tFramePixel(frame, CPoint(x / zoom, y / zoom))));
    if (values.empty()) return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Every text control the window shows: its text colour against the median under its rectangle.
// Returns how many were measured.
int expectLegibleTexts(const CFrame& frame, const CColor& disabled) {
    int measured = 0;
    const CRect window(0, 0, frame.getWidth(), frame.getHeight());
    forEachShownControl(frame, [&](CControl& control) {
        const CRect r = frameRectOf(control);
        if (r.getWidth() < 2 || r.getHeight() < 2 || r.left < window.left || r.top < window.top ||
            r.right > window.right || r.bottom > window.bottom)
            return;
        const std::vector<CColor> colours = shownTextColours(control);
        if (colours.empty()) return;
        const double back = medianLuminance(frame, r);
        for (const CColor& text : colours) {
            ++measured;
            const double needed = text == disabled ? kReadableDisabled : kReadable;
            EXPECT_GE(contrast(luminance(text), back), needed)
                << "text " << hex(text) << " of the control of the tag " << control.getTag() << " at "
                << r.left << "," << r.top << " (" << r.getWidth() << " x " << r.getHeight() << ")";
        }
    });
    return measured;
}

// The browser's colours as pairs, for the patch colours no shown row happens to wear: every patch
// colour as a row's name (and an unselected number, in "Gray") on both row colours, and as a
// selected row's background under that row's colour.
void expectLegiblePalette(const Ondrix_Editor& editor) {
    for (int row = 0; row < 2; ++row) {
        const CColor& back = editor.paletteColour(E::numPatchColours + row);
        SCOPED_TRACE("row " + hex(back));
        for (int i = 0; i < E::numPatchColours; ++i) {
            const CColor& patch = editor.paletteColour(i);
            EXPECT_GE(contrast(patch, back), kReadable) << "patch colour " << i << " " << hex(patch);
        }
    }
}

// The median luminance of each pixel row under the rectangle: a gradient's rows one by one.
std::vector<double> rowLuminances(const CFrame& frame, const CRect& r) {
    std::vector<double> rows;
    const double zoom = frame.getZoom();
    for (double y = std::floor(r.top * zoom); y < std::ceil(r.bottom * zoom); ++y)
        rows.push_back(medianLuminance(frame, CRect(r.left, y / zoom, r.right, (y + 1) / zoom)));
    return rows;
}

// The drum page's pads and the slot names written on them: each name against every row of its
// pad's picture under it, the name hidden, with the pads unlit and lit (a held or struck pad).
// Returns how many names were measured.
int expectLegiblePadNames(tShippedSkinEditor& ed) {
    struct tNamedPad {
        CControl* pad;
        CControl* name;
        CColor text;
    };
    std::vector<tNamedPad> named;
    std::vector<CControl*> pads;
    forEachShownControl(ed.frame(), [&](CControl& control) {
        if (control.getTag() >= evDrumPad && control.getTag() < evDrumPad + numDrumPads)
            pads.push_back(&control);
    });
    forEachShownControl(ed.frame(), [&](CControl& control) {
        const std::vector<CColor> colours = shownTextColours(control);
        if (control.getTag() != -1 || colours.empty()) return;
        for (CControl* pad : pads)
            if (pad->getViewSize().rectOverlap(control.getViewSize()) &&
                control.getParentView() == pad->getParentView())
                named.push_back({pad, &control, colours.front()});
    });
    for (const float lit : {0.0f, 1.0f}) {
        SCOPED_TRACE(lit > 0 ? "lit" : "unlit");
        for (const tNamedPad& n : named) {
            n.name->setVisible(false);
            n.pad->setValue(lit);
            n.pad->setDirty();
        }
        ed.settle();
        for (const tNamedPad& n : named) {
            EXPECT_EQ(n.pad->getValue(), lit);
            const CRect r = frameRectOf(*n.name);
            for (const double row : rowLuminances(ed.frame(), r))
                EXPECT_GE(contrast(luminance(n.text), row), kReadable)
                    << "the name of the pad of the tag " << n.pad->getTag() << " in " << hex(n.text);
        }
        for (const tNamedPad& n : named) {
            n.name->setVisible(true);
            n.pad->setValue(0.0f);
            n.pad->setDirty();
        }
        ed.settle();
    }
    return static_cast<int>(named.size());
}

// Lines and curves the controls draw (the envelope displays) need 3 : 1 against what lies under
// them, as greyed text does. Returns how many were measured.
constexpr double kVisibleGraphic = 3.0;

int expectVisibleLines(const CFrame& frame) {
    int measured = 0;
    forEachShownControl(frame, [&](CControl& control) {
        const auto* display = dynamic_cast<const vgcEnvAR*>(&control);
        if (!display) return;
        ++measured;
        const CRect r = frameRectOf(control);
        const CColor& line = display->getLineColour();
        EXPECT_GE(contrast(luminance(line), medianLuminance(frame, r)), kVisibleGraphic)
            << "the envelope line " << hex(line) << " at " << r.left << "," << r.top;
    });
    return measured;
}

// What a text's pixels show at their strongest: the pixel under the rectangle that differs most
// from the median around it, against that median. Thin strokes at 100 % never reach their full
// colour, so a colour that passes as a pair may still read faintly as drawn.
double renderedContrast(const CFrame& frame, const CRect& r) {
    const double back = medianLuminance(frame, r);
    double strongest = 1.0;
    const double zoom = frame.getZoom();
    for (double y = std::floor(r.top * zoom); y < std::ceil(r.bottom * zoom); ++y)
        for (double x = std::floor(r.left * zoom); x < std::ceil(r.right * zoom); ++x)
            strongest = std::max(strongest,
                                 contrast(luminance(tFramePixel(frame, CPoint(x / zoom, y / zoom))), back));
    return strongest;
}

// The browser's rows as drawn: each number and name that shows text reaches 4.5 : 1 with its
// strongest pixels. Returns how many were measured.
int expectRenderedRowsLegible(const CFrame& frame) {
    int measured = 0;
    forEachShownControl(frame, [&](CControl& control) {
        const int tag = control.getTag();
        const bool row = tag >= prm::browserCategories && tag < prm::browserPatches + E::numPatchRows;
        if (!row || shownTextColours(control).empty()) return;
        ++measured;
        const CRect r = frameRectOf(control);
        const auto* label = dynamic_cast<const CTextLabel*>(&control);
        EXPECT_GE(renderedContrast(frame, r), kReadable)
            << "the row text \"" << (label && label->getText() ? label->getText() : "") << "\" of the tag "
            << tag;
    });
    return measured;
}

// A free step's cell keeps the character of its code but must not draw it: a grave accent at the
// top of the cell reads as a stray mark. What it draws instead sits in the middle of the cell.
// Returns how many free cells were seen.
int expectFreeStepsDrawAMark(const CFrame& frame) {
    int seen = 0;
    forEachShownControl(frame, [&](CControl& control) {
        const auto* cell = dynamic_cast<const vgcTextLabel*>(&control);
        const int tag = control.getTag();
        if (!cell || tag < prm::laneStepCode(0, 0) ||
            tag > prm::laneStepCode(prm::numLanes - 1, E::numSeqColumns - 1) ||
            std::string_view(cell->getText(0)) != "`")
            return;
        ++seen;
        const CRect r = frameRectOf(control);
        const double back = medianLuminance(frame, r), zoom = frame.getZoom();
        double top = 1e9, bottom = -1e9;
        for (double y = std::floor(r.top * zoom); y < std::ceil(r.bottom * zoom); ++y)
            for (double x = std::floor(r.left * zoom); x < std::ceil(r.right * zoom); ++x)
                if (contrast(luminance(tFramePixel(frame, CPoint(x / zoom, y / zoom))), back) >=
                    kVisibleGraphic) {
                    top = std::min(top, y / zoom);
                    bottom = std::max(bottom, (y + 1) / zoom);
                }
        ASSERT_LT(top, bottom) << "the free step of the tag " << tag << " shows nothing";
        EXPECT_NEAR((top + bottom) / 2, (r.top + r.bottom) / 2, 1.0)
            << "the free step of the tag " << tag << " draws from " << top << " to " << bottom << " in "
            << r.top << ".." << r.bottom;
    });
    return seen;
}

// The pop-up menus draw in the kit's own colours whatever the skin: their items, greyed items and
// the item under the pointer against the grounds they are drawn on.
TEST(EndToEndRender, EveryMenuTextReadsAgainstItsGround) {
    const VSTGUI::MenuColors& menu = VSTGUI::kMenuColors;
    EXPECT_GE(contrast(menu.text, menu.back), kReadable) << hex(menu.text) << " on " << hex(menu.back);
    EXPECT_GE(contrast(menu.hotText, menu.hot), kReadable) << hex(menu.hotText) << " on " << hex(menu.hot);
    EXPECT_GE(contrast(menu.disabledText, menu.back), kReadableDisabled)
        << hex(menu.disabledText) << " on " << hex(menu.back);
}

// The skins a user can choose, each walked at both scales: one more row is one more skin.
const char* const kSkins[] = {"Default", "Light"};

TEST(EndToEndRender, EveryTextOfEverySkinReadsAgainstWhatLiesUnderIt) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    tShippedSkinEditor ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    for (const char* skin : kSkins) {
        SCOPED_TRACE(skin);
        for (const int percent : {100, 200}) {
            SCOPED_TRACE(testing::Message() << percent << " %");
            ed.editor().setSkin(kavoStr(skin), percent);
            ed.settle();
            ASSERT_EQ(ed.editor().getScalePercent(), percent);
            ASSERT_DOUBLE_EQ(ed.frame().getZoom(), percent / 100.0) << "the window is drawn at another scale";
            const kavo::tVGSkin* current = ed.editor().getCurrentSkin();
            ASSERT_TRUE(current && current->colors && current->colorCount > 4);
            const CColor disabled = current->colors[4];
            expectLegiblePalette(ed.editor());
            for (const tPage& page : kPages) {
                SCOPED_TRACE(page.name);
                ed.editor().setCurChan(&page == &kPages[4] ? kDrumChannel : kMelodyChannel);
                ed.click(tagPageButtons + page.button, 1.0f);
                ed.settle();
                EXPECT_GT(expectLegibleTexts(ed.frame(), disabled), 10);
                const int lines = expectVisibleLines(ed.frame());
                if (&page == &kPages[3] || &page == &kPages[4]) {
                    EXPECT_GT(lines, 0);
                }
                if (&page == &kPages[1]) {
                    EXPECT_GT(expectRenderedRowsLegible(ed.frame()), 10);
                }
                if (&page == &kPages[2]) {
                    EXPECT_GT(expectFreeStepsDrawAMark(ed.frame()), 0);
                }
                if (&page == &kPages[4]) {
                    EXPECT_GT(expectLegiblePadNames(ed), 0);
                }
            }
        }
    }
}

// ---- Skin changes -----------------------------------------------------------------------------------

// The skin menu's change on the files the build installs: from "Default" to "Light" and back, at
// both scales. Every listed image of the new skin is loaded, every page's panel shows the new
// skin's drawing (its background, the channel list's and the keyboard strip's), the text takes the
// new skin's colours, and the skin reader reports nothing missing.
TEST(EndToEndRender, SkinChangesFromDefaultToLightAndBackAtBothScalesMissNoImage) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    tLogLines log;
    tShippedSkinEditor ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    // The panel colour of the default drawing, as each look draws it.
    constexpr uint32_t kPanel = 0x2B3340;
    for (const int percent : {100, 200}) {
        for (const char* skin : {"Default", "Light", "Default"}) {
            SCOPED_TRACE(testing::Message() << skin << " at " << percent << " %");
            const tSkinLook* look = findSkinLook(skin);
            ASSERT_NE(look, nullptr);
            ed.editor().setSkin(kavoStr(skin), percent);
            ed.settle();
            ASSERT_EQ(ed.editor().getScalePercent(), percent);
            ASSERT_DOUBLE_EQ(ed.frame().getZoom(), percent / 100.0) << "the window is drawn at another scale";
            const kavo::tVGSkin* current = ed.editor().getCurrentSkin();
            ASSERT_TRUE(current && current->images && current->colors);
            EXPECT_STREQ(current->name.c(), skin);
            EXPECT_EQ(current->scalePercent, percent);
            for (int i = 0; i < kavo::vgFnameImages().len(); ++i)
                EXPECT_NE(current->images[i], nullptr) << kavo::vgFnameImages().getItem(i)->c();
            EXPECT_EQ(current->colors[0], rgba(look->colors()[0].rgba)) << "font-default";
            const uint32_t panel = look->tone ? look->tone(kPanel) : kPanel;
            const CColor panelColour(static_cast<uint8_t>(panel >> 16), static_cast<uint8_t>(panel >> 8),
                                     static_cast<uint8_t>(panel), 255);
            for (const tPage& page : kPages) {
                SCOPED_TRACE(page.name);
                ed.editor().setCurChan(&page == &kPages[4] ? kDrumChannel : kMelodyChannel);
                ed.click(tagPageButtons + page.button, 1.0f);
                ed.settle();
                EXPECT_EQ(tFramePixel(ed.frame(), CPoint(157 + 4, 4)), panelColour) << "the page";
                EXPECT_EQ(tFramePixel(ed.frame(), CPoint(4, 4)), panelColour) << "the channel list";
                EXPECT_EQ(tFramePixel(ed.frame(), CPoint(4, 446 + 4)), panelColour) << "the keyboard strip";
                if (std::string_view(skin) == "Light") dump(ed.frame(), "light-skin", page, percent);
            }
        }
    }
    std::string missing;
    for (const std::string& line : log.lines())
        if (line.find("image") != std::string::npos || line.find("not found") != std::string::npos)
            missing += line;
    EXPECT_EQ(missing, "");
}

} // namespace
