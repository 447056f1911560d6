// Scala tuning files: the reader's rules on a table of texts, the exact file the writer makes, and
// the tuning menu over a real engine, whose loaded user scale must sound, stay in the engine and
// the configuration, and reach "Ondrix.con".
#include "editor/files/scalaFile.h"
#include "instrument/files/config.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/state/paramLocals.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/renderHarness.h"
#include "tests/support/saveTargets.h"
#include "tests/support/signalAnalysis.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Offsets = tScalaOffsets;

// A Scala text: a comment, the description, the note count, a comment, one line per pitch.
std::string scala(const std::string& count, const std::vector<std::string>& pitches,
                  const std::string& end = "\n") {
    std::string text = "! test.scl" + end + "!" + end + "A test scale" + end + " " + count + end + "!" + end;
    for (const std::string& pitch : pitches)
        text += pitch + end;
    return text;
}

// Pitches 1 .. n in cents, each `shift` cents off equal temperament.
std::vector<std::string> shifted(int n, int shift) {
    std::vector<std::string> pitches;
    for (int k = 1; k <= n; ++k)
        pitches.push_back(std::to_string(100 * k + shift) + ".0");
    return pitches;
}

// Offsets with the given pitch classes set, the others 0.
Offsets with(std::initializer_list<std::pair<int, int>> classes) {
    Offsets offsets{};
    for (const auto& [pitchClass, cents] : classes)
        offsets[pitchClass] = cents;
    return offsets;
}

Offsets all(int cents) {
    Offsets offsets;
    offsets.fill(cents);
    return offsets;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ScalaReader, ReadsPitchesIntoOffsetsByTheRulesOfTheFormatAndRefusesTextsThatHoldNoScale) {
    std::vector<std::string> octaveAsRatio = shifted(11, 0);
    octaveAsRatio.push_back("2/1");
    std::vector<std::string> sharpOctave = shifted(11, 0);
    sharpOctave.push_back("1210.0");
    std::string noFinalLineEnd = scala("2", shifted(2, 10));
    noFinalLineEnd.pop_back();

    struct Case {
        const char* name;
        std::string text;
        std::optional<Offsets> expected; // none: refused
    };
    constexpr std::nullopt_t refused = std::nullopt;
    const std::vector<Case> cases = {
        {"equal temperament in cents", scala("12", shifted(12, 0)), Offsets{}},
        {"equal temperament, the octave as 2/1", scala("12", octaveAsRatio), Offsets{}},
        {"just intonation as ratios",
         scala("12",
               {"16/15", "9/8", "6/5", "5/4", "4/3", "45/32", "3/2", "8/5", "5/3", "9/5", "15/8", "2/1"}),
         Offsets{0, 12, 4, 16, -14, -2, -10, 2, 14, -16, 18, -12}},
        {"160 cents as the first pitch is limited to +50", scala("1", {"160.0"}), with({{1, 50}})},
        {"a note count of 5 reads 5 pitches", scala("5", shifted(12, 10)),
         with({{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}})},
        {"the twelfth pitch sets C", scala("12", sharpOctave), with({{0, 10}})},
        {"a ratio's first token", scala("2", {"100.0", "9/8 major second"}), with({{2, 4}})},
        {"a cent value's first token", scala("2", {"100.0", "203.91 ! comment"}), with({{2, 4}})},
        {"comments and blank lines between pitches",
         scala("2", {"! between", "", " \t ", "\t110.0\tx", "220.0"}), with({{1, 10}, {2, 20}})},
        {"a note count beyond any integer counts as 12", scala("99999999999", shifted(13, 10)), all(10)},
        {"a note count of 0 is refused", scala("0", shifted(12, 10)), refused},
        {"a negative note count is refused", scala("-3", shifted(12, 10)), refused},
        {"a note count that is no number is refused", scala("many", shifted(12, 10)), refused},
        {"an empty count line counts as that line, and is refused", "!\n\n\n110.0\n210.0\n", refused},
        {"no pitch line is refused", scala("12", {}), refused},
        {"a description only is refused", "! x.scl\nA scale\n", refused},
        {"pitches that are no number or ratio above 0 only are refused", scala("3", {"abc", "0", "1/0"}),
         refused},
        {"a readable pitch among others passes", scala("3", {"abc", "210.0", "1/0"}),
         with({{1, -50}, {2, 10}, {3, -50}})},
        {"a readable pitch past the note count passes nothing", scala("1", {"abc", "210.0"}), refused},
        {"an empty description counts", "\n3\n110.0\n210.0\n310.0\n", with({{1, 10}, {2, 10}, {3, 10}})},
        {"a byte-order mark before the first comment", "\xEF\xBB\xBF" + scala("2", shifted(2, 10)),
         with({{1, 10}, {2, 10}})},
        {"lines ending in CR only", scala("2", shifted(2, 10), "\r"), with({{1, 10}, {2, 10}})},
        {"lines ending in CR LF", scala("2", shifted(2, 10), "\r\n"), with({{1, 10}, {2, 10}})},
        {"no line end after the last pitch", noFinalLineEnd, with({{1, 10}, {2, 10}})},
        {"a comment line longer than a kept line",
         "!" + std::string(100000, 'x') + "\n" + scala("1", {"110.0"}), with({{1, 10}})},
        {"an empty text is refused", "", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseScala(c.text), c.expected);
        // The file is read in pieces: one byte at a time must read the same, CR LF split too.
        tScalaReader reader;
        bool wantsMore = true;
        for (std::size_t i = 0; i < c.text.size() && wantsMore; ++i)
            wantsMore = reader.feed(std::string_view(c.text).substr(i, 1));
        if (wantsMore) reader.finish();
        EXPECT_EQ(reader.isScale(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(reader.offsets(), *c.expected);
        }
    }
}

TEST(ScalaReader, PitchesThatAreNoFiniteNumberOrRatioCountAsZeroCentsAndStayWithinFifty) {
    // As pitch 1: 0 cents gives -100, limited to -50; a huge value is limited to +50. The second
    // pitch is a number, so that the file is a scale.
    const std::pair<const char*, int> cases[] = {
        {"0", -50},     {"0/5", -50},          {"-3/2", -50},     {"3/-2", -50}, {"1/0", -50},
        {"1e308", 50},  {"99999999999/1", 50}, {"1e999", -50},    {"abc", -50},  {"nan", -50},
        {"inf", -50},   {"1e308.0", 50},       {"-1e308.0", -50}, {"/", -50},    {"3/", -50},
        {"+150.0", 50}, {"-0.5", -50},         {"150.4", 50},
    };
    for (const auto& [pitch, cents] : cases) {
        SCOPED_TRACE(pitch);
        EXPECT_EQ(parseScala(scala("2", {pitch, "200.0"})), with({{1, cents}}));
    }
}

TEST(ScalaLoader, AFileLargerThanOneMebibyteIsRefusedBeforeItIsRead) {
    tTempFolder temp;
    // Sparse files: they take no disk, and reading 4 GiB would hold the editor for seconds.
    const auto sized = [&](const char* name, const std::string& head, std::uintmax_t size) {
        const std::string path = temp.file(name);
        writeText(path, head);
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::string scale = scala("12", shifted(12, 10));
    struct Case {
        const char* name;
        std::string path;
        int result;
    };
    const Case cases[] = {
        {"4 GiB of zero bytes, no line end", sized("zeros.scl", "", 4ull << 30), fileInvalidData},
        {"a scale followed by 4 GiB", sized("long.scl", scale, 4ull << 30), fileInvalidData},
        {"a scale padded to 1 MiB and a byte", sized("over.scl", scale, scalaMaxFileSize + 1),
         fileInvalidData},
        {"a scale padded to 1 MiB", sized("limit.scl", scale, scalaMaxFileSize), fileOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tScalaOffsets offsets = all(7);
        ASSERT_EQ(loadScala(kavoStr(c.path.c_str()), &offsets), c.result);
        EXPECT_EQ(offsets, c.result == fileOK ? all(10) : all(7));
    }
}

TEST(ScalaReader, LooksAtNoByteBeyondItsLimit) {
    // The pitch ends with the 13th byte; a 14th is never wanted.
    const std::string text = "Desc\n1\n110.0\nmore";
    for (const std::size_t limit : {13u, 12u}) {
        SCOPED_TRACE(limit);
        tScalaReader reader(limit);
        for (const char c : text)
            if (!reader.feed({&c, 1})) break;
        EXPECT_EQ(reader.tooLarge(), limit < 13);
        if (limit == 13) {
            EXPECT_EQ(reader.offsets(), with({{1, 10}}));
        }
    }
    // A line without an end stops the reader at its limit too; a text that fits is read whole.
    tScalaReader endless(10);
    EXPECT_FALSE(endless.feed(std::string(100, '1')));
    EXPECT_TRUE(endless.tooLarge());
    tScalaReader fits(12);
    EXPECT_TRUE(fits.feed("Desc\n1\n110.0"));
    fits.finish();
    EXPECT_FALSE(fits.tooLarge());
    EXPECT_EQ(fits.offsets(), with({{1, 10}}));
}

TEST(ScalaWriter, WritesTheEighteenLinesOfAScaleAndReadsThemBackLimited) {
    tTempFolder temp;
    const std::string presetPath = temp.file("Equal Temperament.scl");
    ASSERT_EQ(saveScala(kavoStr(presetPath.c_str()), tTuningScale{0, {}}), 0);
    EXPECT_EQ(readText(presetPath), "! Equal Temperament.scl\n"
                                    "!\n"
                                    "Equal Temperament (exported by Kestrova Ondrix)\n"
                                    "!\n"
                                    " 12\t\tthe number of notes\n"
                                    "!\n"
                                    "  100.0\tC#\n"
                                    "  200.0\tD\n"
                                    "  300.0\tD#\n"
                                    "  400.0\tE\n"
                                    "  500.0\tF\n"
                                    "  600.0\tF#\n"
                                    "  700.0\tG\n"
                                    "  800.0\tG#\n"
                                    "  900.0\tA\n"
                                    " 1000.0\tA#\n"
                                    " 1100.0\tB\n"
                                    " 1200.0\tC\n");

    // A user scale names no scale; the fields accept up to 99 cents, a load limits to 50.
    tTuningScale user{8, {-20, 70, 0, 0, 0, 0, 0, 0, 0, -99, 0, 5}};
    const std::string userPath = temp.file("mine.scl");
    ASSERT_EQ(saveScala(kavoStr(userPath.c_str()), user), 0);
    const std::string text = readText(userPath);
    EXPECT_EQ(text.substr(0, text.find("!\n 12")), "! mine.scl\n!\n(exported by Kestrova Ondrix)\n");
    EXPECT_NE(text.find("  170.0\tC#\n"), std::string::npos);
    EXPECT_NE(text.find(" 1180.0\tC\n"), std::string::npos);
    tScalaOffsets read{};
    ASSERT_EQ(loadScala(kavoStr(userPath.c_str()), &read), 0);
    EXPECT_EQ(read, (Offsets{-20, 50, 0, 0, 0, 0, 0, 0, 0, -50, 0, 5}));
}

TEST(ScalaWriter, ASaveThatFailsPartWayReportsThreeAndLeavesTheOldFile) {
    tTempFolder temp;
    const std::string path = temp.file("kept.scl");
    writeText(path, "old");
    const int result = runWithFileSizeLimit(64, [&] {
        return saveScala(kavoStr(path.c_str()), tTuningScale{3, {}});
    });
    EXPECT_EQ(result, 3);
    EXPECT_EQ(readText(path), "old");

    tScalaOffsets offsets = all(7);
    EXPECT_EQ(loadScala(kavoStr(temp.file("missing.scl").c_str()), &offsets), 3);
    EXPECT_EQ(offsets, all(7)) << "a failed load leaves the offsets as they were";
}

// The editor's export goes to the file a link names, the link staying; a FIFO, folder or device in
// the chosen file's place stays as it is and the save reports 3.
TEST(ScalaWriter, SavesThroughLinksAndNeverOverAnythingButAFile) {
    tTempFolder temp;
    forEachSaveTarget(
        temp.path(), [](const tSaveTarget& target, const std::string& folder, tSnapshot expected) {
            SCOPED_TRACE(target.name);
            EXPECT_EQ(saveScala(kavoStr((folder + "/target").c_str()), tTuningScale{0, {}}),
                      target.written ? 0 : 3);
            if (target.written) {
                expected[target.written] = "file " + readText(folder + "/" + target.written);
                EXPECT_NE(expected[target.written].find("Equal Temperament"), std::string::npos);
            }
            EXPECT_EQ(folderSnapshot(folder), expected);
        });
}

// ---- The tuning menu -----------------------------------------------------------------------------

constexpr int userScale1 = numTuningPresets;
constexpr unsigned long long presetItem = 1;
constexpr unsigned long long userItem1 = numTuningPresets + 1;

class TuningMenu : public EditorTest {
protected:
    Ondrix& engine() { return ed.engine(); }
    tTuningScale scale() {
        tTuningScale out{};
        engine().getTuningScale(&out);
        return out;
    }
    Offsets programOffsets() {
        const tTuningScale s = scale();
        Offsets out;
        std::copy(std::begin(s.cents), std::end(s.cents), out.begin());
        return out;
    }
    static Offsets userOffsets(const tConfig& record, int user) {
        // The record is packed: its bytes, not references into it.
        Offsets out;
        static_assert(sizeof out == sizeof record.userScaleCents[0]);
        std::memcpy(out.data(),
                    reinterpret_cast<const char*>(&record) + offsetof(tConfig, userScaleCents) +
                        static_cast<std::size_t>(user) * sizeof out,
                    sizeof out);
        return out;
    }
    tConfig engineConfig() {
        tConfig record;
        engine().getConfigValue(&record);
        return record;
    }
    // The menu, answered with an item.
    OsMenuRequest menu(unsigned long long id) {
        ed.chooser.chooseId(static_cast<int64_t>(id));
        const std::size_t before = ed.chooser.requests().size();
        ed.editor().tuningScaleMenu();
        EXPECT_EQ(ed.chooser.requests().size(), before + 1);
        return ed.chooser.requests().back();
    }
    // Note 69 (A) on channel 1's sine, one second after 50 ms: its pitch.
    double pitchOfA() {
        constexpr int block = 512;
        constexpr double rate = 48000.0;
        const int ch = 0;
        engine().setParam(prm::chanIndex(ch, prm::chanOn), 1.0f);
        engine().setParam(prm::chanIndex(ch, prm::oscWave), waveValue(sineWave));
        engine().setParam(prm::chanIndex(ch, prm::oscWave + 1), waveValue(0));
        engine().setParam(prm::chanIndex(ch, prm::lfoLevel), 0.0f);
        engine().setParam(prm::chanIndex(ch, prm::chanSendChorus), 0.0f);
        engine().setParam(prm::chanIndex(ch, prm::chanSendReverb), 0.0f);
        std::vector<float> out;
        const auto render = [&](int frames) {
            for (int done = 0; done < frames; done += block) {
                ed.host().processReplacing(block);
                const std::vector<float>& left = ed.host().output(0);
                out.insert(out.end(), left.begin(), left.begin() + block);
            }
        };
        render(4096); // the smoothed settings reach their values
        out.clear();
        engine().noteOn(ch, ch, 69, 127, false, false, 0, -1);
        render(static_cast<int>(1.1 * rate));
        engine().noteOff(ch, ch, 69, false);
        return dftPeakHz(slice(out, 2400, 2400 + 48000), rate, 20.0, 20000.0);
    }
};

TEST_F(TuningMenu, SelectsScalesAndLoadsAScalaFileThatSoundsAndStaysInTheConfiguration) {
    // A preset is selected: the load item is disabled, and a direct load opens nothing.
    engine().setTuningScale(0);
    OsMenuRequest request = menu(0);
    ASSERT_EQ(request.items.size(), 20u);
    EXPECT_EQ(request.items[0].title, "Equal Temperament");
    EXPECT_EQ(request.items[7].title, "Pythagorean Tuning");
    EXPECT_TRUE(request.items[8].separator);
    EXPECT_EQ(request.items[9].title, "User Tuning Scale 1");
    EXPECT_EQ(request.items[16].title, "User Tuning Scale 8");
    EXPECT_TRUE(request.items[0].ticked) << "the current scale";
    EXPECT_EQ(request.items[18].title, "Load Scala scale(.scl) file to User...");
    EXPECT_TRUE(request.items[18].disabled);
    EXPECT_EQ(request.items[19].title, "Save Scala scale(.scl) file...");
    EXPECT_FALSE(request.items[19].disabled);
    const std::string file = ed.folder().file("scales/just.scl");
    std::filesystem::create_directories(ed.folder().file("scales"));
    writeText(file, scala("12", {"16/15", "9/8", "6/5", "5/4", "4/3", "45/32", "3/2", "8/5", "930.0", "9/5",
                                 "15/8", "2/1"}));
    EXPECT_EQ(ed.editor().loadScalaScale(kavoStr(file.c_str())), 1);
    EXPECT_EQ(programOffsets(), Offsets{});

    // Items 1 .. 16 select; the copy of the configuration is read again.
    menu(userItem1);
    EXPECT_EQ(scale().index, userScale1);
    EXPECT_FALSE(menu(0).items[18].disabled);
    engine().setTuningScaleCent(3, 7); // the engine's configuration only
    menu(userItem1 + 1);
    EXPECT_EQ(scale().index, userScale1 + 1);
    EXPECT_EQ(ed.editor().configValue().userScaleCents[0][3], 7);
    menu(presetItem + 6);
    EXPECT_EQ(scale().index, 6);
    menu(userItem1);

    // The load: the dialog, the remembered path, the offsets everywhere.
    ed.chooser.answerDialog(file);
    menu(Ondrix_Editor::tuningMenuLoad);
    ASSERT_FALSE(ed.chooser.dialogs().empty());
    const OsFileDialogRequest dialog = ed.chooser.dialogs().back();
    EXPECT_EQ(dialog.kind, OsFileDialogRequest::Kind::open);
    EXPECT_EQ(dialog.title, "Import Scala scale");
    const Offsets loaded{0, 12, 4, 16, -14, -2, -10, 2, 14, 30, 18, -12};
    EXPECT_EQ(programOffsets(), loaded);
    EXPECT_EQ(userOffsets(engineConfig(), 0), loaded);
    EXPECT_EQ(userOffsets(ed.editor().configValue(), 0), loaded);
    EXPECT_TRUE(ed.alerts.alerts().empty());

    // The next idle, a suspend and a resume keep it; the configuration file holds it.
    ed.idle();
    ed.host().suspend();
    ed.host().resume();
    ed.settle();
    EXPECT_EQ(programOffsets(), loaded);
    EXPECT_EQ(userOffsets(engineConfig(), 0), loaded);
    tConfig stored;
    ASSERT_EQ(readConfigFile(kavoStr(ed.folder().file("user/Kestrova/Ondrix/Ondrix.con").c_str()), stored),
              0);
    EXPECT_EQ(userOffsets(stored, 0), loaded);

    // A sounds 30 cents sharp.
    EXPECT_NEAR(centsBetween(pitchOfA(), 440.0), 30.0, 1.0);

    // The next load proposes the last file in its folder.
    ed.chooser.cancelDialog();
    menu(Ondrix_Editor::tuningMenuLoad);
    EXPECT_EQ(ed.chooser.dialogs().back().defaultName, "just.scl");
    EXPECT_EQ(ed.chooser.dialogs().back().initialFolder, ed.folder().file("scales/"));

    // The save proposes the scale's name in the last loaded file's folder.
    const std::string saved = ed.folder().file("scales/out.scl");
    ed.chooser.answerDialog(saved);
    menu(Ondrix_Editor::tuningMenuSave);
    EXPECT_EQ(ed.chooser.dialogs().back().kind, OsFileDialogRequest::Kind::save);
    EXPECT_EQ(ed.chooser.dialogs().back().defaultName, "User Tuning Scale 1.scl");
    EXPECT_EQ(ed.chooser.dialogs().back().initialFolder, ed.folder().file("scales/"));
    EXPECT_NE(readText(saved).find("  930.0\tA\n"), std::string::npos);

    // Failures show the path and the result's text.
    const std::string blocked = ed.folder().file("scales/just.scl/x.scl");
    for (const unsigned long long item : {Ondrix_Editor::tuningMenuLoad, Ondrix_Editor::tuningMenuSave}) {
        ed.chooser.answerDialog(blocked);
        menu(item);
    }
    const std::vector<OsAlertRequest> alerts = ed.alerts.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    for (const OsAlertRequest& alert : alerts) {
        EXPECT_EQ(alert.message, "Kestrova Ondrix");
        EXPECT_EQ(alert.informative, blocked + "\n\nfile can't be accessed.");
    }
    EXPECT_EQ(programOffsets(), loaded) << "a failed load changes nothing";
}

// The text of a file in UTF-16, little-endian with its byte-order mark, as some editors save text.
std::string utf16(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(TuningMenu, AFileThatHoldsNoScaleIsRefusedWithABoxAndChangesNothing) {
    // User scale 1 with offsets of its own, in the engine, the editor's copy and "Ondrix.con".
    const Offsets before{5, -5, 10, 0, 0, 0, 0, 0, 0, 0, 0, 20};
    menu(userItem1);
    for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass)
        engine().setTuningScaleCent(pitchClass, before[pitchClass]);
    menu(userItem1);
    ASSERT_EQ(engine().saveConfig(), 0);
    const std::string configPath = ed.folder().file("user/Kestrova/Ondrix/Ondrix.con");
    const std::string configBytes = readText(configPath);
    ASSERT_FALSE(configBytes.empty());

    std::string random(1024, '\0');
    std::mt19937 generator(7);
    for (char& c : random)
        c = static_cast<char>(generator());
    std::string binary = "\x89PNG\r\n\x1A\n";
    binary += std::string("\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 21);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"comments only", "! x.scl\n!\n"},
        {"a description only", "! x.scl\nA scale\n"},
        {"no pitch line", scala("12", {})},
        {"a note count of 0", scala("0", shifted(12, 10))},
        {"a negative note count", scala("-3", shifted(12, 10))},
        {"a note count that is no number", scala("many", shifted(12, 10))},
        {"no pitch is a number or a ratio above 0", scala("3", {"abc", "0/5", "1/0"})},
        {"a scale saved as UTF-16", utf16(scala("12", shifted(12, 10)))},
        {"a binary file", binary},
        {"random bytes", random},
    };
    const std::string path = ed.folder().file("scales.scl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(path, c.text);
        const std::size_t alertsBefore = ed.alerts.alerts().size();
        ed.chooser.answerDialog(path);
        menu(Ondrix_Editor::tuningMenuLoad);
        const std::vector<OsAlertRequest> alerts = ed.alerts.alerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1);
        EXPECT_EQ(alerts.back().message, "Kestrova Ondrix");
        EXPECT_EQ(alerts.back().informative, path + "\n\nfile has invalid data.");
        EXPECT_EQ(programOffsets(), before);
        EXPECT_EQ(userOffsets(engineConfig(), 0), before);
        EXPECT_EQ(userOffsets(ed.editor().configValue(), 0), before);
        EXPECT_EQ(readText(configPath), configBytes);
        EXPECT_EQ(ed.editor().loadScalaScale(kavoStr(path.c_str())), fileInvalidData);
    }

    // A name may hold any byte: the box shows what is no UTF-8, a control character and a mark
    // that turns the direction of writing as U+FFFD.
    const std::string hostile = ed.folder().file("line\nbreak\x1B[2J\xFF\xE2\x80\xAElcs.scl");
    writeText(hostile, "");
    ed.chooser.answerDialog(hostile);
    menu(Ondrix_Editor::tuningMenuLoad);
    ASSERT_FALSE(ed.alerts.alerts().empty());
    EXPECT_EQ(ed.alerts.alerts().back().informative,
              ed.folder().file("line\uFFFDbreak\uFFFD[2J\uFFFD\uFFFDlcs.scl\n\nfile has invalid data."));

    // A file that passes still reads a pitch that is no number as 0 cents, and every pitch class
    // no pitch reaches as 0.
    writeText(path, scala("3", {"abc", "210.0"}));
    EXPECT_EQ(ed.editor().loadScalaScale(kavoStr(path.c_str())), fileOK);
    EXPECT_EQ(programOffsets(), with({{1, -50}, {2, 10}}));
    EXPECT_NE(readText(configPath), configBytes);
}

} // namespace
