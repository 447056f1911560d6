// The sequencer page's pattern and lane files and its MIDI import: the type menu, the dialogs with
// their remembered paths, the error box, the files as the commands write and read them, and what a
// failed or hostile load leaves of the channel's pattern. An editor is costly to build, so the
// suite builds one and its three tests run their cases as parts of a few bodies.
#include "editor/files/patternFiles.h"
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/paramLocals.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/smfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tValues = std::vector<float>;

// The pattern's and a lane's value counts as int, so they can size slices and offsets without
// casts; laneCount is the width of each lane's run of values within the pattern's values.
constexpr int seqCount = static_cast<int>(patternValueCount);
constexpr int laneCount = static_cast<int>(laneValueCount);

// Reads the whole file as bytes. A file that cannot be opened reads as an empty vector, so a
// comparison with it fails rather than throwing.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes as the whole file, cutting off whatever the file held before. The fixtures
// below use it to plant files of a chosen size and content.
void spill(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Maps a step's note code to its parameter value. Code 0 gives 0.48, code -12 gives 0.36 and code
// 2 gives 0.50, so the codes -12..12 that fill writes stay within 0.36..0.60.
float noteValue(int code) {
    return static_cast<float>(code + 48) / 100.0f;
}

// A two-bar melody at division 480 (120 ticks a sixteenth): eight notes, one every four steps,
// each held two steps, the last one three: it is let go on step 31.
constexpr uint16_t division = 480;
// At division 480 a quarter note is 480 ticks, so a sixteenth step is 480 / 4 = 120.
constexpr uint32_t tick = 120;
// The first key, 60, is the base the whole-pattern import is expected to copy back. The second
// key, 62, lies two above it and gives step 4 the code 2.
constexpr int melodyKeys[] = {60, 62, 64, 65, 67, 69, 71, 72};

// Note deltas are relative. Note 0 starts at tick 0, and each later note starts two steps after
// the previous note-off, so onsets fall every four steps. The last note starts on step 28 and is
// held three steps. The file is format 0 with one track.
Bytes twoBarMelody() {
    tSmfTrack track;
    const int count = static_cast<int>(std::size(melodyKeys));
    for (int n = 0; n < count; ++n) {
        const uint32_t hold = n == count - 1 ? 3 : 2;
        track.on(n == 0 ? 0 : 2 * tick, 0, melodyKeys[n], 100).off(hold * tick, 0, melodyKeys[n]);
    }
    return header(0, 1, division) + track.chunk();
}

// One harness, and so one editor, is shared by the whole suite. It is made in SetUpTestSuite and
// dropped in TearDownTestSuite.
class PatternFiles : public ::testing::Test {
protected:
    // If the harness fails to come up, the suite setup only returns. Each test's SetUp then stops
    // with the harness's error text.
    static void SetUpTestSuite() {
        harness = std::make_unique<tEditorHarness>();
        if (!harness->ready()) return;
        // The sequencer page is the one shown.
        harness->engine().prmSetMode(Ondrix_Editor::pageSeq);
        harness->settle();
    }
    static void TearDownTestSuite() { harness.reset(); }

    void SetUp() override { ASSERT_TRUE(harness->ready()) << harness->error(); }

    static tEditorHarness& ed() { return *harness; }
    static Ondrix& engine() { return harness->engine(); }
    static tOndrixEditorProbe& editor() { return harness->editor(); }
    // Turns a local into channel 1's (index 0) global parameter index.
    static int index(int local) { return prm::chanIndex(0, local); }
    // Every fixture and saved file lies in the harness's own folder.
    static std::string file(const char* name) { return harness->folder().file(name); }
    // The editor's direct load and save calls take a kavoStr path.
    static kavoStr path(const std::string& name) { return kavoStr(name.c_str()); }

    // Channel 1's sequencer values, locals 37..697.
    static tValues seqValues() {
        // Reads patternValueCount values from channel 0, starting at patternFirstLocal.
        tValues values(patternValueCount);
        collectSeqValues(engine(), 0, patternFirstLocal, std::span<float>(values));
        return values;
    }
    // Relies on each lane's values being one contiguous run inside the pattern's values, starting
    // at laneFirstLocal(lane).
    static tValues laneValues(int lane) {
        const tValues all = seqValues();
        const auto first = all.begin() + (laneFirstLocal(lane) - patternFirstLocal);
        return {first, first + laneCount};
    }

    // A pattern that differs with every seed: sequencer on at 1/16, a length of 16 + seed, each
    // lane on with its own base and notes.
    static void fill(int seed) {
        // Each parameter is written through the engine, so the editor sees the same values the
        // files must carry.
        engine().setParam(index(prm::seqOn), 1.0f);
        // The rate menu has eight entries, so index 4 ("1/16") is 4 / 7 on the 0..1 scale.
        engine().setParam(index(prm::seqRate), 4.0f / 7.0f);
        // A value of k / 63 gives a length of k + 1 steps. Seed 0 gives 15 / 63, the length 16
        // that the round trip checks.
        engine().setParam(index(prm::seqLength), static_cast<float>(15 + seed) / 63.0f);
        engine().setParam(index(prm::seqPart), 0.0f);
        for (int lane = 0; lane < prm::numLanes; ++lane) {
            // Lanes alternate on and off, and the parity of seed flips which lanes are on.
            engine().setParam(index(prm::laneOn(lane)), (lane + seed) % 2 ? 1.0f : 0.0f);
            // The base is (48 + 3 * lane + seed) / 132. Lane 2 with seed 0 gives 54 / 132.
            engine().setParam(index(prm::laneBase(lane)), static_cast<float>(48 + 3 * lane + seed) / 132.0f);
            for (int step = 0; step < prm::laneSteps; ++step) {
                // The step codes cycle through -12..12, and the volumes through tenths from 0.0 to
                // 0.9. Every seed shifts both patterns.
                engine().setParam(index(prm::laneStepCode(lane, step)),
                                  noteValue((step * 7 + lane + seed) % 25 - 12));
                engine().setParam(index(prm::laneStepVolume(lane, step)),
                                  static_cast<float>((step + 3 * lane + seed) % 10) / 10.0f);
            }
        }
    }

    // The last error box: its text (the path, then the result's text) and its title.
    static void expectBox(std::size_t before, const std::string& shownPath, int result) {
        // Exactly one new alert is expected since the count was taken.
        const auto alerts = ed().alerts.alerts();
        ASSERT_EQ(alerts.size(), before + 1);
        EXPECT_EQ(alerts.back().message, "Kestrova Ondrix");
        // The informative text is the path, a blank line, then the error's text. Results are
        // numbered from 1, so result r reads errorString[r - 1].
        EXPECT_EQ(alerts.back().informative, shownPath + "\n\n" + errorString[result - 1]);
    }

    // Each part starts from a known pattern with no menu or dialog answer set.
    static void reset() {
        // Clears any menu choice and dialog answer a previous part left behind, so that part's
        // answer cannot reach the next one.
        ed().chooser.cancel();
        ed().chooser.cancelDialog();
        fill(0);
    }

    // The parts of the three tests below: every test builds an editor of its own, so the parts
    // share them.
    static void SavedPatternAndLaneFilesLoadBackToTheSameValuesAndBytes();
    static void AFileOfTheOtherByteOrderLoadsToTheSameValues();
    static void HostileFilesAreRefusedWhenShortAndGatedWhenAccepted();
    static void AFailedLoadKeepsThePatternAndShowsWhy();
    static void MIDIImportsFillTheirLanes();
    static void ALaneSaveProposesTheLastLoadedNameInTheLastSaveFolder();
    static void AWriteThatFailsPartWayKeepsTheOldFile();

    // Static, so all the parts and tests share the one editor.
    static std::unique_ptr<tEditorHarness> harness;
};

std::unique_ptr<tEditorHarness> PatternFiles::harness;

void PatternFiles::SavedPatternAndLaneFilesLoadBackToTheSameValuesAndBytes() {
    const std::string ptn = file("round.ptn"), again = file("again.ptn");
    // The answered dialog names the file seqSave writes.
    ed().chooser.answerDialog(ptn);
    editor().seqSave();
    // A full pattern file is 2,645 bytes. The hostile cases measure their sizes from this.
    ASSERT_EQ(slurp(ptn).size(), 2645u);
    const tValues saved = seqValues();

    // Another part and another pattern, then the file through the type menu.
    engine().setParam(index(prm::seqPart), 2.0f / 3.0f);
    fill(5);
    // Guards the check below: the load has to change values to pass it.
    ASSERT_NE(seqValues(), saved);
    const std::size_t menus = ed().chooser.requests().size();
    // Menu id 1 is the pattern or lane file type, and id 2 is MIDI, as the dialog titles further
    // down show.
    ed().chooser.chooseId(1);
    editor().seqLoad();
    // One more request shows that the type menu was put up.
    ASSERT_EQ(ed().chooser.requests().size(), menus + 1);
    EXPECT_EQ(seqValues(), saved);
    EXPECT_EQ(engine().getSeqPart(0), 0);
    // The length 16 comes from fill(0)'s length value of 15 / 63.
    EXPECT_EQ(engine().getSeqLen(0), 16);

    ed().chooser.answerDialog(again);
    editor().seqSave();
    // Saving the loaded values again must give the same bytes, so the save is deterministic.
    EXPECT_EQ(slurp(again), slurp(ptn));

    // A lane: its file leaves the part where it is.
    const std::string lan = file("round.lan"), laneAgain = file("again.lan");
    ed().chooser.answerDialog(lan);
    editor().seqLaneSave(3);
    // A lane file is 521 bytes.
    ASSERT_EQ(slurp(lan).size(), 521u);
    const tValues lane3 = laneValues(3);
    fill(7);
    // Set after fill, so that part 2 is the one in force while the lane loads.
    engine().setParam(index(prm::seqPart), 2.0f / 3.0f);
    const tValues others = seqValues();
    editor().seqLaneLoad(3);
    EXPECT_EQ(laneValues(3), lane3);
    // A lane load leaves the current part unchanged.
    EXPECT_EQ(engine().getSeqPart(0), 2);
    for (int lane : {0, 1, 2, 4}) {
        const tValues expected(others.begin() + (laneFirstLocal(lane) - patternFirstLocal),
                               others.begin() + (laneFirstLocal(lane) - patternFirstLocal) + laneCount);
        EXPECT_EQ(laneValues(lane), expected) << "lane " << lane;
    }
    ed().chooser.answerDialog(laneAgain);
    editor().seqLaneSave(3);
    // The lane file also round-trips byte for byte.
    EXPECT_EQ(slurp(laneAgain), slurp(lan));
}

void PatternFiles::AFileOfTheOtherByteOrderLoadsToTheSameValues() {
    fill(3);
    tPatternValues values;
    collectSeqValues(engine(), 0, patternFirstLocal, values);
    // Both byte orders are written from the same values and must load back to them.
    const std::pair<const char*, tByteOrder> orders[] = {{"mark B", tByteOrder::reversed},
                                                         {"mark L", tByteOrder::machine}};
    for (const auto& [name, order] : orders) {
        SCOPED_TRACE(name);
        const std::string fixture = file("order.ptn");
        spill(fixture, seqValuesImage(values, order));
        // Changes the pattern first, so a load that did nothing would fail the comparison.
        fill(9);
        ASSERT_EQ(editor().seqLoadPTN(path(fixture), 0), fileOK);
        EXPECT_EQ(seqValues(), tValues(values.begin(), values.end()));
    }
}

void PatternFiles::HostileFilesAreRefusedWhenShortAndGatedWhenAccepted() {
    tPatternValues values;
    collectSeqValues(engine(), 0, patternFirstLocal, values);
    const auto at = [](int local) { return static_cast<std::size_t>(local - patternFirstLocal); };
    // The rate, the length and one step volume (lane 1, step 5) receive the out-of-range values.
    const std::size_t gated[] = {at(prm::seqRate), at(prm::seqLength), at(prm::laneStepVolume(1, 5))};

    struct tCase {
        const char* name;
        std::size_t size;
        float value; // written into the gated values when finite or not, unless 0
        int result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Any size short of 2,645 is refused. One extra byte is still accepted. At full size,
    // non-finite or out-of-range values are accepted but must be held within 0..1.
    const tCase cases[] = {
        {"empty", 0, 0.0f, fileInvalidData},
        {"1 byte", 1, 0.0f, fileInvalidData},
        {"2,644 bytes", 2644, 0.0f, fileInvalidData},
        {"2,646 bytes", 2646, 0.0f, fileOK},
        {"NaN", 2645, nan, fileOK},
        {"+inf", 2645, std::numeric_limits<float>::infinity(), fileOK},
        {"1e9", 2645, 1e9f, fileOK},
        {"-1.0", 2645, -1.0f, fileOK},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        tPatternValues hostile = values;
        // A value of 0 leaves the gated slots as they are, so the size cases keep valid values.
        if (c.value != 0.0f)
            for (const std::size_t slot : gated)
                hostile[slot] = c.value;
        tByteImage bytes = seqValuesImage(hostile);
        // Cuts the image down to the case's size, or pads it with filler bytes.
        bytes.resize(c.size, 0x41);
        const std::string fixture = file("hostile.ptn");
        spill(fixture, bytes);

        // A different pattern from the one in the file, so that a refused load can be told apart
        // from one that applied.
        fill(2);
        const tValues before = seqValues();
        ASSERT_EQ(editor().seqLoadPTN(path(fixture), 0), c.result);
        // A refused file must leave every sequencer value as it was.
        if (c.result != fileOK) {
            EXPECT_EQ(seqValues(), before);
            continue;
        }
        const tProgram& program = *engine().getCurProgram();
        // Every parameter of the current program, not only the sequencer's, must end up finite and
        // within 0..1.
        for (int i = 0; i < tProgram::numParams; ++i) {
            const float v = program.paramValue(i);
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << "index " << i << ": " << v;
        }
        // Renders one 64-sample block. No hostile value may turn into a non-finite output sample.
        ed().host().processReplacing(64);
        for (int out = 0; out < 2; ++out)
            for (const float sample : ed().host().output(out))
                ASSERT_TRUE(std::isfinite(sample));
    }

    // A lane file one byte short changes nothing either.
    tByteImage shortLane = seqValuesImage(tLaneValues{});
    // Dropping the last byte makes it one byte short of a lane file.
    shortLane.pop_back();
    spill(file("short.lan"), shortLane);
    const tValues before = seqValues();
    EXPECT_EQ(editor().seqLoadLAN(path(file("short.lan")), 0, 1), fileInvalidData);
    EXPECT_EQ(seqValues(), before);
}

void PatternFiles::AFailedLoadKeepsThePatternAndShowsWhy() {
    // 2,644 bytes is one byte short of a pattern file.
    spill(file("short.ptn"), std::vector<unsigned char>(2644, 0x4C));
    const std::string text = "not a MIDI file, just words\n";
    spill(file("words.mid"), std::vector<unsigned char>(text.begin(), text.end()));
    const Bytes melody = twoBarMelody();
    // A Standard MIDI File header chunk is 14 bytes: the tag, the length and three 16-bit fields.
    // The track is kept and only the division is set to 0.
    constexpr std::ptrdiff_t headerSize = 14;
    saveSmf(file("division-0.mid"), header(0, 1, 0) + Bytes(melody.begin() + headerSize, melody.end()));

    struct tCase {
        const char* name;
        int lane; // -1: the pattern's load
        // The type-menu answer: 1 for pattern or lane files, 2 for MIDI.
        int64_t menuId;
        std::string chosen;
        int result;
    };
    const tCase cases[] = {
        {"a missing pattern file", -1, 1, file("missing.ptn"), fileNotAccessible},
        {"a short pattern file", -1, 1, file("short.ptn"), fileInvalidData},
        {"a text file chosen as MIDI", -1, 2, file("words.mid"), fileWrongFormat},
        {"a MIDI file of division 0", -1, 2, file("division-0.mid"), fileWrongFormat},
        {"a missing lane file", 2, 1, file("missing.lan"), fileNotAccessible},
        {"a text file chosen as MIDI for a lane", 2, 2, file("words.mid"), fileWrongFormat},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known pattern, and the pattern must come out unchanged, whatever
        // the failure.
        fill(4);
        const tValues before = seqValues();
        const std::size_t boxes = ed().alerts.alerts().size();
        ed().chooser.chooseId(c.menuId);
        ed().chooser.answerDialog(c.chosen);
        if (c.lane < 0)
            editor().seqLoad();
        else
            editor().seqLaneLoad(c.lane);
        EXPECT_EQ(seqValues(), before);
        // The box names the chosen path and the text for the case's result.
        expectBox(boxes, c.chosen, c.result);
    }
}

void PatternFiles::MIDIImportsFillTheirLanes() {
    const std::string song = file("two-bars.mid");
    saveSmf(song, twoBarMelody());

    // Into lane 3: the other lanes stay as they were.
    const tValues before = seqValues();
    ed().chooser.chooseId(2);
    ed().chooser.answerDialog(song);
    // Lane index 2 is lane 3.
    editor().seqLaneLoad(2);
    for (int lane : {0, 1, 3, 4}) {
        const auto first = before.begin() + (laneFirstLocal(lane) - patternFirstLocal);
        EXPECT_EQ(laneValues(lane), tValues(first, first + laneCount)) << "lane " << lane;
    }
    // Key 60 on step 0 gives code 0, and key 62 on step 4 gives code 2.
    EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneStepCode(2, 0))), noteValue(0));
    EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneStepCode(2, 4))), noteValue(2));
    // The lane's switch parameter must agree with the engine's lane state after the import.
    EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneOn(2))), engine().getSeqLaneOn(0, 2) ? 1.0f : 0.0f);

    // The whole pattern: lanes by MIDI channel, the length and the bases copied back.
    fill(1);
    ed().chooser.chooseId(2);
    editor().seqLoad();
    // The last note ends on step 31, so the pattern takes 32 steps, which is 31 / 63 as a
    // parameter.
    EXPECT_EQ(engine().getSeqLen(0), 32);
    EXPECT_FLOAT_EQ(engine().getParam(index(prm::seqLength)), 31.0f / 63.0f);
    // The base becomes the first key, 60, as 60 / 132.
    EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneBase(0))), 60.0f / 132.0f);
    EXPECT_EQ(engine().getSeqStepNote(0, 0, 0), 0);
    // Step 31 holds the end marker where the held last note stops.
    EXPECT_EQ(engine().getSeqStepNote(0, 0, 31), seqCodeContinueEnd);
    for (int step = 0; step < prm::laneSteps; ++step) {
        SCOPED_TRACE(step);
        if (step >= 32) {
            EXPECT_EQ(engine().getSeqStepNote(0, 0, step), seqCodeOff);
        }
        // The step parameters are copied back from the engine's sequencer, so each must equal
        // noteValue of the engine's code and the engine's volume.
        EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneStepCode(0, step))),
                        noteValue(engine().getSeqStepNote(0, 0, step)));
        EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneStepVolume(0, step))),
                        engine().getSeqStepVolume(0, 0, step));
    }
    // A whole-pattern import fills only the lanes its MIDI channels name, here lane 0, so each
    // other lane's first step is rewritten.
    for (int lane = 1; lane < prm::numLanes; ++lane)
        EXPECT_FLOAT_EQ(engine().getParam(index(prm::laneStepCode(lane, 0))), 1.0f)
            << "cleared lane " << lane;
}

void PatternFiles::ALaneSaveProposesTheLastLoadedNameInTheLastSaveFolder() {
    const std::string loadFolder = file("F"), saveFolder = file("G");
    fs::create_directories(loadFolder);
    fs::create_directories(saveFolder);
    const std::string loaded = loadFolder + "/x.lan";
    spill(loaded, seqValuesImage(tLaneValues{}));
    // Empties the remembered lane-save folder, so the first proposal below can only come from the
    // load.
    engine().propSavePath(kavoStr("Path - Pattern Lane Save"), kavoStr(""));

    ed().chooser.chooseId(1);
    ed().chooser.answerDialog(loaded);
    editor().seqLaneLoad(0);
    const auto open = ed().chooser.dialogs().back();
    EXPECT_EQ(open.kind, OsFileDialogRequest::Kind::open);
    EXPECT_EQ(open.title, "Import Ondrix Lane Pattern");
    ASSERT_EQ(open.types.size(), 1u);
    EXPECT_EQ(open.types[0].description, "Lane Pattern");
    EXPECT_EQ(open.types[0].extension, "lan");

    // No lane save yet: the folder of the file loaded.
    ed().chooser.cancelDialog();
    editor().seqLaneSave(0);
    EXPECT_EQ(ed().chooser.dialogs().back().kind, OsFileDialogRequest::Kind::save);
    EXPECT_EQ(ed().chooser.dialogs().back().title, "Export Ondrix Lane Pattern");
    EXPECT_EQ(ed().chooser.dialogs().back().defaultName, "x.lan");
    EXPECT_EQ(ed().chooser.dialogs().back().initialFolder, loadFolder);

    // After a save elsewhere: that folder, still the loaded file's name.
    ed().chooser.answerDialog(saveFolder + "/y.lan");
    editor().seqLaneSave(0);
    ed().chooser.cancelDialog();
    editor().seqLaneSave(0);
    EXPECT_EQ(ed().chooser.dialogs().back().defaultName, "x.lan");
    EXPECT_EQ(ed().chooser.dialogs().back().initialFolder, saveFolder);

    // The MIDI dialog has no subject.
    ed().chooser.chooseId(2);
    editor().seqLoad();
    EXPECT_EQ(ed().chooser.dialogs().back().title, "Import Standard MIDI File");
    EXPECT_EQ(ed().chooser.dialogs().back().types[0].extension, "mid");
}

void PatternFiles::AWriteThatFailsPartWayKeepsTheOldFile() {
    const std::string target = file("full-disk.ptn");
    // A different size and content, so any overwrite would show.
    const std::vector<unsigned char> old(1000, 0x33);
    spill(target, old);

    // 2,000 bytes fit, the pattern needs 2,645: the disk fills up part-way.
    const int code = runWithFileSizeLimit(2000, [&] {
        // The direct call reports fileNotAccessible. The menu path below must show that in one
        // box.
        if (editor().seqSavePTN(path(target), 0) != fileNotAccessible) return 1;
        const std::size_t boxes = ed().alerts.alerts().size();
        ed().chooser.answerDialog(target);
        editor().seqSave();
        const auto alerts = ed().alerts.alerts();
        if (alerts.size() != boxes + 1) return 2;
        return alerts.back().informative == target + "\n\nfile can't be accessed." ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    // The old file must keep its 1,000 bytes.
    EXPECT_EQ(slurp(target), Bytes(old.begin(), old.end()));
    // No temporary file may be left in the folder after the failed write.
    for (const auto& entry : fs::directory_iterator(harness->folder().path()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

// Each part starts from reset, and SCOPED_TRACE names the part in any failure.
TEST_F(PatternFiles, SavedFilesLoadBackAndRememberTheirFolders) {
    {
        SCOPED_TRACE("SavedPatternAndLaneFilesLoadBackToTheSameValuesAndBytes");
        reset();
        SavedPatternAndLaneFilesLoadBackToTheSameValuesAndBytes();
    }
    {
        SCOPED_TRACE("AFileOfTheOtherByteOrderLoadsToTheSameValues");
        reset();
        AFileOfTheOtherByteOrderLoadsToTheSameValues();
    }
    {
        SCOPED_TRACE("ALaneSaveProposesTheLastLoadedNameInTheLastSaveFolder");
        reset();
        ALaneSaveProposesTheLastLoadedNameInTheLastSaveFolder();
    }
    {
        SCOPED_TRACE("AWriteThatFailsPartWayKeepsTheOldFile");
        reset();
        AWriteThatFailsPartWayKeepsTheOldFile();
    }
}

// Hostile files first, then failed loads. Both start from reset.
TEST_F(PatternFiles, FailedAndHostileLoadsKeepOrGateThePattern) {
    {
        SCOPED_TRACE("HostileFilesAreRefusedWhenShortAndGatedWhenAccepted");
        reset();
        HostileFilesAreRefusedWhenShortAndGatedWhenAccepted();
    }
    {
        SCOPED_TRACE("AFailedLoadKeepsThePatternAndShowsWhy");
        reset();
        AFailedLoadKeepsThePatternAndShowsWhy();
    }
}

// The MIDI parts run last in this body, after their own reset.
TEST_F(PatternFiles, MIDIImportsFillTheirLanesAndCopyTheEngineBack) {
    {
        SCOPED_TRACE("MIDIImportsFillTheirLanes");
        reset();
        MIDIImportsFillTheirLanes();
    }
}

} // namespace
