// Drum-slot files and the drum-slot menu: the ".pds" reader and writer on their own (byte order,
// short and long files, a failed save), and the menu over a real engine with its process-wide
// clipboard, its files, the values it sends through the engine's value gate and the slot it re-sends
// to the controls after every chosen item.
#include "editor/files/drumSlotFile.h"
#include "instrument/files/byteWriter.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/program.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int numFields = prm::drumSlotSize;
constexpr int toIFX = prm::drumToIFX - prm::drumWave;
constexpr int muteGroup = prm::drumMuteGroup - prm::drumWave;

// Distinct values within 0..1, from `first` on.
tDrumSlotValues distinct(float first) {
    tDrumSlotValues values;
    for (int k = 0; k < numFields; ++k)
        values[k] = first + 0.01f * static_cast<float>(k);
    return values;
}

void writeBytes(const std::string& path, const tByteImage& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

tByteImage readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

kavoStr pathOf(const std::string& path) {
    return kavoStr(path.c_str());
}

TEST(DrumSlotFile, RoundTripsItsSixtyNineBytesAndReadsTheOtherByteOrderAlike) {
    tTempFolder temp;
    const tDrumSlotValues values = distinct(0.3f);
    const std::string path = temp.file("slot.pds");
    ASSERT_EQ(writeDrumSlot(pathOf(path), values), 0);
    const tByteImage bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 69u);
    EXPECT_EQ(bytes[0], 'L');
    tDrumSlotValues read{};
    ASSERT_EQ(readDrumSlot(pathOf(path), &read), 0);
    EXPECT_EQ(read, values);

    // Written on a machine of the other order: the foreign mark reverses every value.
    const std::string reversed = temp.file("reversed.pds");
    writeBytes(reversed, drumSlotImage(values, tByteOrder::reversed));
    ASSERT_NE(readBytes(reversed), bytes);
    read = {};
    ASSERT_EQ(readDrumSlot(pathOf(reversed), &read), 0);
    EXPECT_EQ(read, values);
}

TEST(DrumSlotFile, RefusesAShortFileWithoutTouchingTheValuesAndIgnoresExtraBytes) {
    tTempFolder temp;
    const tByteImage whole = drumSlotImage(distinct(0.5f));
    struct Case {
        std::size_t size;
        int result;
    };
    for (const Case& c : {Case{0, 6}, Case{1, 6}, Case{68, 6}, Case{69, 0}, Case{80, 0}}) {
        SCOPED_TRACE(c.size);
        tByteImage bytes = whole;
        bytes.resize(c.size, 0x7F);
        const std::string path = temp.file("case.pds");
        writeBytes(path, bytes);
        tDrumSlotValues values = distinct(0.1f);
        EXPECT_EQ(readDrumSlot(pathOf(path), &values), c.result);
        EXPECT_EQ(values, c.result == 0 ? distinct(0.5f) : distinct(0.1f));
    }
    tDrumSlotValues values{};
    EXPECT_EQ(readDrumSlot(pathOf(temp.file("missing.pds")), &values), 3);
}

TEST(DrumSlotFile, ASaveThatFailsPartWayReportsThreeAndLeavesTheOldFile) {
    tTempFolder temp;
    const std::string path = temp.file("kept.pds");
    writeBytes(path, {'o', 'l', 'd'});
    EXPECT_EQ(runWithFileSizeLimit(32, [&] { return writeDrumSlot(pathOf(path), distinct(0.2f)); }), 3);
    EXPECT_EQ(readBytes(path), (tByteImage{'o', 'l', 'd'}));
}

// ---- The menu --------------------------------------------------------------------------------------

constexpr int drumChannel = 9; // channel 10, a drum channel in the default program
constexpr int otherChannel = 1;

class DrumSlotMenu : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The clipboard outlives every editor of the process: the test starts with it empty.
        Ondrix_Editor::drumSlotClip = {};
        ed.engine().setParam(prm::chanIndex(otherChannel, prm::chanMode), 1.0f);
        ed.editor().setCurChan(drumChannel);
        ed.settle();
    }
    void TearDown() override { Ondrix_Editor::drumSlotClip = {}; }

    static int index(int chan, int slot, int k) {
        return prm::chanIndex(chan, prm::drumSlotLocal(slot, prm::drumWave + k));
    }
    tDrumSlotValues slotValues(int chan, int slot) {
        tDrumSlotValues values;
        for (int k = 0; k < numFields; ++k)
            values[k] = ed.engine().getParam(index(chan, slot, k));
        return values;
    }
    void setSlot(int chan, int slot, const tDrumSlotValues& values) {
        for (int k = 0; k < numFields; ++k)
            ed.engine().setParam(index(chan, slot, k), values[k]);
    }
    static tDrumSlotValues clip() {
        tDrumSlotValues values;
        std::copy(std::begin(Ondrix_Editor::drumSlotClip.values),
                  std::end(Ondrix_Editor::drumSlotClip.values), values.begin());
        return values;
    }
    // The menu at a slot, answered with an item.
    OsMenuRequest menu(int slot, unsigned long long id) {
        ed.chooser.chooseId(static_cast<int64_t>(id));
        ed.editor().drumSlotMenu(nullptr, slot);
        return ed.chooser.requests().back();
    }
    // Whatever the editor had queued is shown and forgotten.
    void clearShown() {
        ed.settle();
        ed.editor().clearRecord();
    }
    // Whether the engine re-sent every value of the slot of the channel being edited to the display
    // since clearShown.
    bool resent(int slot) {
        ed.settle();
        const int chan = ed.editor().getCurChan();
        for (int k = 0; k < numFields; ++k) {
            const int wanted = index(chan, slot, k);
            const auto& shown = ed.editor().displays;
            if (std::none_of(shown.begin(), shown.end(), [&](const auto& d) { return d.id == wanted; }))
                return false;
        }
        return true;
    }
};

TEST_F(DrumSlotMenu, CopiesPastesAndSwapsSlotsAcrossChannelsAndResendsTheSlotAfterEveryItem) {
    OsMenuRequest request = menu(3, 0);
    ASSERT_EQ(request.items.size(), 6u);
    // As shown: the platform's menus take the mnemonic marks off.
    const char* const titles[] = {"Copy Drum Slot", "Paste Drum Slot", "Swap Drum Slot", "",
                                  "Load Drum Slot", "Save Drum Slot"};
    for (int i = 0; i < 6; ++i) {
        if (i != 3) {
            EXPECT_EQ(request.items[i].title, titles[i]);
        }
    }
    EXPECT_TRUE(request.items[3].separator);
    EXPECT_FALSE(request.items[0].disabled);
    EXPECT_TRUE(request.items[1].disabled) << "nothing copied yet";
    EXPECT_TRUE(request.items[2].disabled) << "nothing copied yet";

    setSlot(drumChannel, 3, distinct(0.2f));
    const tDrumSlotValues source = slotValues(drumChannel, 3);
    clearShown();
    menu(3, Ondrix_Editor::drumSlotMenuCopy);
    EXPECT_TRUE(resent(3));
    EXPECT_TRUE(Ondrix_Editor::drumSlotClip.valid);
    EXPECT_EQ(clip(), source);

    // Channel 2, slot 40: all 17 values arrive.
    ed.editor().setCurChan(otherChannel);
    clearShown();
    request = menu(40, Ondrix_Editor::drumSlotMenuPaste);
    EXPECT_FALSE(request.items[1].disabled);
    EXPECT_FALSE(request.items[2].disabled);
    EXPECT_EQ(slotValues(otherChannel, 40), source);
    EXPECT_TRUE(resent(40));

    // Swap twice is the identity; once exchanges slot and clipboard.
    setSlot(otherChannel, 41, distinct(0.6f));
    const tDrumSlotValues own = slotValues(otherChannel, 41);
    menu(41, Ondrix_Editor::drumSlotMenuSwap);
    EXPECT_EQ(slotValues(otherChannel, 41), source);
    EXPECT_EQ(clip(), own);
    menu(41, Ondrix_Editor::drumSlotMenuSwap);
    EXPECT_EQ(slotValues(otherChannel, 41), own);
    EXPECT_EQ(clip(), source);

    // A cancelled menu changes and re-sends nothing; a cancelled file dialog re-sends the slot.
    clearShown();
    menu(41, 0);
    EXPECT_FALSE(resent(41));
    ed.chooser.cancelDialog();
    menu(41, Ondrix_Editor::drumSlotMenuLoad);
    EXPECT_TRUE(resent(41));
    EXPECT_EQ(slotValues(otherChannel, 41), own);
}

TEST_F(DrumSlotMenu, SavesAndLoadsSlotFilesThroughTheValueGate) {
    std::filesystem::create_directories(ed.folder().file("kits"));
    const std::string saved = ed.folder().file("kits/snare.pds");
    setSlot(drumChannel, 5, distinct(0.4f));
    const tDrumSlotValues values = slotValues(drumChannel, 5);

    ed.chooser.answerDialog(saved);
    menu(5, Ondrix_Editor::drumSlotMenuSave);
    ASSERT_FALSE(ed.chooser.dialogs().empty());
    OsFileDialogRequest dialog = ed.chooser.dialogs().back();
    EXPECT_EQ(dialog.kind, OsFileDialogRequest::Kind::save);
    EXPECT_EQ(dialog.title, "Export Ondrix Drum Slot");
    ASSERT_FALSE(dialog.types.empty());
    EXPECT_EQ(readBytes(saved).size(), 69u);

    clearShown();
    menu(6, Ondrix_Editor::drumSlotMenuLoad);
    EXPECT_EQ(ed.chooser.dialogs().back().kind, OsFileDialogRequest::Kind::open);
    EXPECT_EQ(slotValues(drumChannel, 6), values);
    EXPECT_TRUE(resent(6));
    // Each key remembers its own last file, proposed in its folder.
    ed.chooser.cancelDialog();
    menu(6, Ondrix_Editor::drumSlotMenuSave);
    EXPECT_EQ(ed.chooser.dialogs().back().defaultName, "snare.pds");
    EXPECT_EQ(ed.chooser.dialogs().back().initialFolder, ed.folder().file("kits/"));
    EXPECT_TRUE(ed.alerts.alerts().empty());

    // Hostile values: not finite gives the default, anything else is limited to 0..1.
    tDrumSlotValues hostile = distinct(0.3f);
    hostile[0] = std::numeric_limits<float>::quiet_NaN();
    hostile[1] = -5.0f;
    hostile[toIFX] = 100.0f;
    hostile[muteGroup] = 100.0f;
    const std::string bad = ed.folder().file("kits/hostile.pds");
    writeBytes(bad, drumSlotImage(hostile, tByteOrder::reversed));
    const int slot = 7;
    ASSERT_EQ(ed.editor().drumSlotLoad(slot, pathOf(bad)), 0);
    const tDrumSlotValues gated = slotValues(drumChannel, slot);
    EXPECT_EQ(gated[0], defaultProgram.paramValue(index(drumChannel, slot, 0)));
    EXPECT_EQ(gated[1], 0.0f);
    EXPECT_EQ(gated[toIFX], 1.0f);
    EXPECT_EQ(gated[muteGroup], 1.0f);
    for (int k = 0; k < numFields; ++k)
        EXPECT_TRUE(gated[k] >= 0.0f && gated[k] <= 1.0f) << k;
    // Every key of the drum channel plays one block: every sample finite.
    for (int key = 0; key < 128; ++key)
        ed.engine().noteOn(drumChannel, drumChannel, key, 127, false, false, 0, -1);
    ed.host().processReplacing(64);
    for (int out = 0; out < 4; ++out)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(ed.host().output(out)[static_cast<std::size_t>(i)])) << out << " " << i;

    // A short file is refused with its text; the slot keeps its values.
    const std::string shortFile = ed.folder().file("kits/short.pds");
    tByteImage bytes = drumSlotImage(distinct(0.9f));
    bytes.resize(40);
    writeBytes(shortFile, bytes);
    ed.chooser.answerDialog(shortFile);
    menu(slot, Ondrix_Editor::drumSlotMenuLoad);
    EXPECT_EQ(slotValues(drumChannel, slot), gated);
    ASSERT_EQ(ed.alerts.alerts().size(), 1u);
    EXPECT_EQ(ed.alerts.alerts().back().message, "Kestrova Ondrix");
    EXPECT_EQ(ed.alerts.alerts().back().informative, shortFile + "\n\nfile has invalid data.");
}

} // namespace
