// The controller assignments and the host automation map: the two built-in sets, the file
// "Ondrix.atm" (round trip, the other byte order, the older version, damaged files, a failed save)
// and the text report.
#include "instrument/files/automationMap.h"
#include "instrument/state/paramLocals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/midi/midiAssign.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/instrument/files/automationFileBytes.h"
#include "tests/support/engineFixture.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/launcherRecorder.h"
#include "tests/support/logLines.h"

namespace fs = std::filesystem;

namespace {

// The learn tables in the order the file stores them, matching atmGL to atmCT in the byte builder.
constexpr tLearnTable fileOrder[] = {learnGL, learnCH, learnSQ, learnMelody, learnDrum, learnCT};

// Everything the maps hold, to compare before and after.
struct tMapsSnapshot {
    std::string tables;
    std::vector<int32_t> prm;
    std::vector<int32_t> idx;
    std::vector<int16_t> counters;

    // Copies every table byte for byte, both host maps and each learn counter, so that the
    // defaulted == compares all of the mapping state at once.
    static tMapsSnapshot take() {
        tMapsSnapshot s;
        for (const tLearnTable row : fileOrder)
            s.tables.append(reinterpret_cast<const char*>(assignTable(row)),
                            sizeof(tMIDIAssign) * static_cast<std::size_t>(assignTableSize(row)));
        s.prm.assign(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM));
        s.idx.assign(std::begin(AUTOMATION_IDX), std::end(AUTOMATION_IDX));
        for (const auto& row : learnCount)
            for (const auto& counter : row)
                s.counters.push_back(counter.load());
        return s;
    }
    bool operator==(const tMapsSnapshot&) const = default;
};

// Every entry with a code, as "table:entry:code".
std::vector<std::string> assigned() {
    // Indexed by each table's tLearnTable value, not by file order.
    static const char* const names[] = {"GL", "CH", "MD0", "MD1", "SQ", "CT"};
    std::vector<std::string> found;
    for (const tLearnTable row : fileOrder) {
        const tMIDIAssign* table = assignTable(row);
        for (int k = 0; k < assignTableSize(row); ++k)
            if (table[k].code)
                found.push_back(std::string(names[row]) + ":" + std::to_string(k) + ":" +
                                std::to_string(table[k].code));
    }
    return found;
}

// The counters as they must be: per table, armed entries and entries per code.
void expectCountersMatchTables() {
    // Rebuilds the counters from the tables and compares them with the live ones. Counter 0 counts
    // entries with state bit 0 set, and counter 1 + code counts entries with that code; for
    // example, an entry with code 20 adds one to counter 21.
    for (const tLearnTable row : fileOrder) {
        int16_t expected[numLearnCounters] = {};
        const tMIDIAssign* table = assignTable(row);
        for (int k = 0; k < assignTableSize(row); ++k) {
            if (table[k].state & 1) ++expected[0];
            if (table[k].code) ++expected[1 + table[k].code];
        }
        for (int c = 0; c < numLearnCounters; ++c)
            ASSERT_EQ(learnCount[row][c].load(), expected[c]) << "row " << row << " counter " << c;
    }
}

// The logged lines from their level on, without the date and time that lines for the log file carry.
std::vector<std::string> logged(const tLogLines& log) {
    std::vector<std::string> found;
    for (const std::string& line : log.lines()) {
        // Lines that contain "[ERROR]" are cut to start there; other lines are kept whole.
        const std::size_t level = line.find("[ERROR]");
        found.push_back(level == std::string::npos ? line : line.substr(level));
    }
    return found;
}

// Clears every host slot, sets the ones given, then rebuilds the reverse map from AUTOMATION_PRM.
void setHostMap(std::initializer_list<std::pair<int, int32_t>> entries) {
    std::fill(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), 0);
    for (const auto& [slot, entry] : entries)
        AUTOMATION_PRM[slot] = entry;
    rebuildAutomationIDX();
}

// Slots hold 1-based parameter numbers, with 0 meaning unassigned, and AUTOMATION_IDX[parameter -
// 1] must hold slot + 1. For example, slot 5 set to 100 needs AUTOMATION_IDX[99] == 6. Equal
// counts on both sides mean no stale reverse entry is left.
void expectIdxIsInverseOfPrm() {
    int assignedSlots = 0;
    for (int slot = 0; slot < numHostParams; ++slot) {
        if (AUTOMATION_PRM[slot] == 0) continue;
        ++assignedSlots;
        ASSERT_EQ(AUTOMATION_IDX[AUTOMATION_PRM[slot] - 1], slot + 1) << "slot " << slot;
    }
    int assignedParams = 0;
    for (int index = 0; index < prm::numParams; ++index)
        if (AUTOMATION_IDX[index]) ++assignedParams;
    EXPECT_EQ(assignedParams, assignedSlots);
}

class AutomationMap : public EngineTest {
protected:
    // The host map is global, so it is cleared before and after each test so that it does not
    // carry over into the next.
    void SetUp() override {
        EngineTest::SetUp();
        setHostMap({});
    }
    void TearDown() override {
        setHostMap({});
        EngineTest::TearDown();
    }
    std::string mapPath(const char* name = "map.atm") const { return temp.file(name); }
    // Writes the bytes to a temporary file and returns the importer's result code.
    int import(const std::string& bytes) {
        spill(mapPath(), bytes);
        return engine().importAutomationATM(mapPath().c_str());
    }
};

// The factory set alone installs 13 entries; adding the Corvell set brings 19 more plus 65 drum
// entries; the Corvell set without the factory set installs nothing. Host slot 5 keeps its entry
// through every reset.
TEST_F(AutomationMap, ResetInstallsTheFactorySetAndTheCorvellSetOnlyWithIt) {
    const struct {
        bool factory, corvell;
        int entries;
    } cases[] = {{true, false, 13}, {true, true, 13 + 19 + 65}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factory << c.corvell);
        setHostMap({{5, 100}});
        engine().resetMIDIassign(c.factory, c.corvell);
        EXPECT_EQ(assigned().size(), static_cast<std::size_t>(c.entries));
        expectCountersMatchTables();
        EXPECT_EQ(AUTOMATION_PRM[5], 100);
        // Parameter 100 on slot 5, each stored one above its 0-based value.
        EXPECT_EQ(AUTOMATION_IDX[99], 6);
    }
}

TEST_F(AutomationMap, EveryBuiltInEntryDrivesTheParameterItIsMeantFor) {
    engine().resetMIDIassign(true, true);
    const struct {
        tLearnTable row;
        int entry;
        int code;
        const char* name; // of the parameter the entry assigns, channel 1 taken as melody
    } cases[] = {
        {learnMelody, prm::lfoLevel - prm::modeFirst, 1, "Melody:LFO.Level"},
        {learnMelody, prm::glideTime - prm::modeFirst, 5, "Melody:Glide.Time"},
        {learnMelody, prm::glideAuto - prm::modeFirst, 65, "Melody:Glide.Auto"},
        {learnMelody, prm::filterResonance - prm::modeFirst, 71, "Melody:Filter.Resonance"},
        {learnMelody, prm::ampEnvRelease - prm::modeFirst, 72, "Melody:Amp.Env.R"},
        {learnMelody, prm::ampEnvAttack - prm::modeFirst, 73, "Melody:Amp.Env.A"},
        {learnMelody, prm::filterCutoff - prm::modeFirst, 74, "Melody:Filter.Cutoff"},
        {learnMelody, prm::ampEnvDecay - prm::modeFirst, 75, "Melody:Amp.Env.D"},
        {learnMelody, prm::lfoRate - prm::modeFirst, 76, "Melody:LFO.Rate"},
        {learnMelody, prm::oscLFOAmount - prm::modeFirst, 77, "Melody:Osc.LFO Amount"},
        {learnMelody, prm::lfoDelayTime - prm::modeFirst, 78, "Melody:LFO.Delay Time"},
        {learnCH, prm::chanSendReverb - prm::commonFirst, 91, "Chan.SFX.Reverb"},
        {learnCH, prm::chanSendChorus - prm::commonFirst, 93, "Chan.SFX.Chorus"},
        {learnCH, prm::ifxOn - prm::commonFirst, 57, "IFX.1.On/off"},
        {learnCH, prm::ifxType - prm::commonFirst, 61, "IFX.1.Type"},
        {learnCH, prm::ifxParam - prm::commonFirst, 45, "IFX.1.Param.1"},
        {learnCH, prm::ifxParam + 1 - prm::commonFirst, 46, "IFX.1.Param.2"},
        {learnCH, prm::ifxParam + 2 - prm::commonFirst, 47, "IFX.1.Param.3"},
        {learnCH, prm::ifxOn + 1 - prm::commonFirst, 58, "IFX.2.On/off"},
        {learnCH, prm::ifxType + 1 - prm::commonFirst, 62, "IFX.2.Type"},
        {learnCH, prm::ifxParam + 3 - prm::commonFirst, 48, "IFX.2.Param.1"},
        {learnCH, prm::ifxParam + 4 - prm::commonFirst, 49, "IFX.2.Param.2"},
        {learnCH, prm::ifxParam + 5 - prm::commonFirst, 50, "IFX.2.Param.3"},
        {learnGL, 7, 59, "SFX.Chorus.On/off"},
        {learnGL, 9, 51, "SFX.Chorus.Rate"},
        {learnGL, 10, 52, "SFX.Chorus.Width"},
        {learnGL, 11, 53, "SFX.Chorus.Spread"},
        {learnGL, 8, 60, "SFX.Reverb.On/off"},
        {learnGL, 13, 54, "SFX.Reverb.Pre-delay"},
        {learnGL, 14, 55, "SFX.Reverb.Time"},
        {learnGL, 15, 56, "SFX.Reverb.Tone"},
        {learnMelody, prm::ampEnvVelAmount - prm::modeFirst, 63, "Melody:Amp.Env.Vel.Amount"},
    };
    // Parameter number of each table's first entry, indexed like the names above; both MD rows
    // start at 698, which is why channel 1's mode picks the melody name.
    const int bases[] = {0, 17, 698, 698, 37, 28641};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tMIDIAssign& entry = assignTable(c.row)[c.entry];
        EXPECT_EQ(entry.code, c.code);
        EXPECT_EQ(entry.minimum, 0.0f);
        EXPECT_EQ(entry.maximum, 1.0f);
        EXPECT_EQ(entry.reversed, 0);
        char name[64];
        engine().getParamName(bases[c.row] + c.entry, name, true);
        EXPECT_STREQ(name, c.name);
    }
    // Every drum slot's velocity amount, on the melody's controller.
    int drumEntries = 0;
    // Drum row: 65 entries with a code, all 63, each at position 12 within a block of 17 entries,
    // so there is one per drum slot.
    for (int k = 0; k < numAssignMD; ++k) {
        if (!MIDIASSIGN_MD[1][k].code) continue;
        ++drumEntries;
        EXPECT_EQ(MIDIASSIGN_MD[1][k].code, 63);
        EXPECT_EQ(k % 17, 12) << k;
    }
    EXPECT_EQ(drumEntries, 65);
}

TEST_F(AutomationMap, ExportThenImportGivesBackTablesCountersAndHostMap) {
    engine().resetMIDIassign(true, true);
    // Sources 128, 130 and 131 lie beyond the 0 to 127 controller range, and the GL entry has a
    // minimum above its maximum.
    regMIDIassignSQ(130, 37 + 5, 0.25f, 0.75f, true);
    regMIDIassignCT(131, 28641 + 2, 0.1f, 0.9f, false);
    regMIDIassignGL(128, 16, 1.0f, 0.0f, false);
    setHostMap({{0, 17 + 1}, {64, 1}, {127, 28641}});
    const tMapsSnapshot saved = tMapsSnapshot::take();

    ASSERT_EQ(engine().exportAutomationATM(mapPath().c_str()), 0);
    // 35588 bytes = a 44-byte header + six tables of (4 + 12 × entries), 4 × 6 + 12 × 2917 =
    // 35028, + a host count and 128 entries of 4 bytes each, 516.
    EXPECT_EQ(fs::file_size(mapPath()), 35588u);

    engine().resetMIDIassign(false, false);
    setHostMap({{3, 5}});
    ASSERT_EQ(engine().importAutomationATM(mapPath().c_str()), 0);
    EXPECT_EQ(tMapsSnapshot::take(), saved);
    // Parameter 28641 on slot 127, both stored one above their 0-based values.
    EXPECT_EQ(AUTOMATION_IDX[28640], 128);
    expectIdxIsInverseOfPrm();
}

TEST_F(AutomationMap, AFileOfTheOtherByteOrderLoadsTheSame) {
    tAtmFile file;
    file.tables[atmSQ][5] = {0, 130, 0.25f, 0.75f, 1};
    file.tables[atmMelody][11] = {0, 1, 0.0f, 1.0f, 0};
    file.tables[atmDrum][1104] = {0, 63, 0.5f, 0.125f, 0};
    file.hosts[0] = 18;
    file.hosts[127] = 28641;

    ASSERT_EQ(import(file.bytes()), 0);
    const tMapsSnapshot native = tMapsSnapshot::take();
    EXPECT_EQ(MIDIASSIGN_SQ[5].code, 130);
    EXPECT_EQ(MIDIASSIGN_SQ[5].minimum, 0.25f);
    EXPECT_EQ(MIDIASSIGN_SQ[5].maximum, 0.75f);
    EXPECT_EQ(MIDIASSIGN_SQ[5].reversed, 1);
    EXPECT_EQ(AUTOMATION_PRM[127], 28641);

    engine().resetMIDIassign(false, false);
    setHostMap({});
    // The same entries written big-endian must give the same snapshot as the little-endian file.
    file.bigEndian = true;
    ASSERT_EQ(import(file.bytes()), 0);
    EXPECT_EQ(tMapsSnapshot::take(), native);
}

// A version-1000 file loses CH entry 3 on code 7 and CH entry 4 on code 10 each on its own; other
// codes stay, and the current version keeps both.
TEST_F(AutomationMap, TheOlderVersionDropsVolumeAndPanOnTheirOwnControllers) {
    const struct {
        uint32_t version;
        uint16_t volumeCode, panCode;
        uint16_t volumeAfter, panAfter;
    } cases[] = {
        {1000, 7, 10, 0, 0},
        {1000, 8, 11, 8, 11}, // other controllers stay
        {1000, 7, 0, 0, 0},
        {0x01010200, 7, 10, 7, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.volumeCode << " " << c.panCode);
        tAtmFile file;
        file.version = c.version;
        file.tables[atmCH][3] = {0, c.volumeCode, 0.25f, 0.5f, 1};
        file.tables[atmCH][4] = {0, c.panCode, 0.25f, 0.5f, 1};
        ASSERT_EQ(import(file.bytes()), 0);
        EXPECT_EQ(MIDIASSIGN_CH[3].code, c.volumeAfter);
        EXPECT_EQ(MIDIASSIGN_CH[4].code, c.panAfter);
        // An entry that was dropped goes back to the range 0 to 1, not reversed.
        if (c.volumeAfter == 0) {
            EXPECT_EQ(MIDIASSIGN_CH[3].minimum, 0.0f);
            EXPECT_EQ(MIDIASSIGN_CH[3].maximum, 1.0f);
            EXPECT_EQ(MIDIASSIGN_CH[3].reversed, 0);
        }
        expectCountersMatchTables();
    }
}

// On load, codes above 131 become 131, the armed bit is cleared, and range ends that are not
// finite or lie outside 0 to 1 are reset or clamped. For example, a NaN minimum becomes 0, a
// maximum of 1e30 or minus infinity becomes 1, and -3 to 2 becomes 0 to 1.
TEST_F(AutomationMap, LoadedValuesAreLimitedAndLearnBitsCleared) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        tAtmEntry inFile;
        tMIDIAssign loaded;
    } cases[] = {
        {"code above the last", {0, 500, 0.0f, 1.0f, 0}, {0, 131, 0.0f, 1.0f, 0}},
        {"armed", {1, 20, 0.0f, 1.0f, 0}, {0, 20, 0.0f, 1.0f, 0}},
        {"minimum not a number", {0, 20, nan, 0.5f, 0}, {0, 20, 0.0f, 0.5f, 0}},
        {"maximum far too high", {0, 20, 0.5f, 1e30f, 0}, {0, 20, 0.5f, 1.0f, 0}},
        {"maximum not finite", {0, 20, 0.5f, -inf, 1}, {0, 20, 0.5f, 1.0f, 1}},
        {"ends below 0 and above 1", {0, 20, -3.0f, 2.0f, 0}, {0, 20, 0.0f, 1.0f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tAtmFile file;
        file.tables[atmGL][2] = c.inFile;
        ASSERT_EQ(import(file.bytes()), 0);
        EXPECT_EQ(std::memcmp(&MIDIASSIGN_GL[2], &c.loaded, sizeof(tMIDIAssign)), 0)
            << int(MIDIASSIGN_GL[2].state) << " " << MIDIASSIGN_GL[2].code << " " << MIDIASSIGN_GL[2].minimum
            << " " << MIDIASSIGN_GL[2].maximum;
        expectCountersMatchTables();
    }
}

// Host entries above 28641 are clamped to it, and negative ones leave the slot unassigned. When
// two slots name one parameter, the higher slot keeps it and the lower one is cleared, so the
// reverse map stays exact.
TEST_F(AutomationMap, HostMapEntriesAreLimitedAndStayTheInverseOfEachOther) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int32_t>> inFile;
        std::vector<std::pair<int, int32_t>> loaded; // every other slot unassigned
    } cases[] = {
        {"last parameter", {{127, 28641}}, {{127, 28641}}},
        {"above the last parameter", {{4, 30000}}, {{4, 28641}}},
        {"negative", {{4, -7}}, {}},
        {"two slots on one parameter: the higher keeps it",
         {{3, 50}, {9, 50}, {10, 51}},
         {{9, 50}, {10, 51}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tAtmFile file;
        for (const auto& [slot, entry] : c.inFile)
            file.hosts[slot] = entry;
        ASSERT_EQ(import(file.bytes()), 0);
        std::vector<std::pair<int, int32_t>> loaded;
        for (int slot = 0; slot < numHostParams; ++slot)
            if (AUTOMATION_PRM[slot]) loaded.emplace_back(slot, AUTOMATION_PRM[slot]);
        EXPECT_EQ(loaded, c.loaded);
        expectIdxIsInverseOfPrm();
    }
}

// A count below the table's size is read as that many entries; everything after them is left
// empty. This replaces the factory set and host slot 100 that were there before.
TEST_F(AutomationMap, ShorterTablesAreValidAndLeaveTheRestEmpty) {
    tAtmFile file;
    file.tables[atmSQ].resize(6);
    file.tables[atmSQ][5].code = 40;
    file.tables[atmCT].clear();
    file.hosts.resize(2);
    file.hosts[1] = 100;
    engine().resetMIDIassign(true, true);
    setHostMap({{100, 5}});
    ASSERT_EQ(import(file.bytes()), 0);
    EXPECT_EQ(assigned(), std::vector<std::string>{"SQ:5:40"});
    std::vector<int32_t> prmAfter(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM));
    std::vector<int32_t> expected(numHostParams);
    expected[1] = 100;
    EXPECT_EQ(prmAfter, expected);
}

// Negative counts, or counts above a table's size or above 128 host slots, give 6, as does any cut
// after the header; a cut inside the header gives 5. Every refused file leaves the maps byte for
// byte as they were.
TEST_F(AutomationMap, DamagedFilesAreRefusedAndLeaveTheMapsAsTheyWere) {
    const std::string whole = tAtmFile().bytes();
    ASSERT_EQ(whole.size(), 35588u);
    const auto withCount = [](int table, int32_t count) {
        tAtmFile file;
        if (table < 6)
            file.countOverride[table] = count;
        else
            file.hostCountOverride = count;
        return file.bytes();
    };
    struct tCase {
        std::string name;
        std::string bytes;
        int result;
    };
    std::vector<tCase> cases = {
        {"table count -1", withCount(atmSQ, -1), 6},
        {"table count 0x7FFFFFFF", withCount(atmSQ, 0x7FFFFFFF), 6},
        {"table count one above the table", withCount(atmCT, 4), 6},
        {"melody count one above the table", withCount(atmMelody, 1109), 6},
        {"host count -1", withCount(6, -1), 6},
        {"host count one above 128", withCount(6, 129), 6},
        {"table count -2^31", withCount(atmGL, std::numeric_limits<int32_t>::min()), 6},
        {"cut inside the header", whole.substr(0, 42), 5},
        {"cut inside the last host entry", whole.substr(0, whole.size() - 1), 6},
        {"cut inside a drum entry", whole.substr(0, tAtmFile::tableOffset(atmDrum) + 4 + 12 * 7 + 5), 6},
    };
    // t = 6 cuts the file just before the host count.
    for (int t = 0; t <= 6; ++t)
        cases.push_back(
            {"cut before table " + std::to_string(t), whole.substr(0, tAtmFile::tableOffset(t)), 6});

    engine().resetMIDIassign(true, true);
    setHostMap({{2, 300}, {127, 28641}});
    const tMapsSnapshot before = tMapsSnapshot::take();
    tLogLines log;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.bytes), c.result);
        EXPECT_EQ(tMapsSnapshot::take(), before);
    }
    // Damage is reported by the result; the start-up logs it.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// A damaged identifier gives 4 and logs the identifier it found, version 7 gives 5, and a missing
// file gives 3; none of these changes the maps.
TEST_F(AutomationMap, ForeignMissingAndNewerFilesGiveTheirResults) {
    std::string foreign = tAtmFile().bytes();
    // Overwrites 10 bytes of the identifier, so it no longer matches.
    foreign.replace(20, 10, "Configurat");
    tAtmFile newer;
    newer.version = 7;
    const struct {
        const char* name;
        std::string bytes; // empty: no file
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {"foreign",
         foreign,
         4,
         {"[ERROR] file ID mismatch : " + mapPath() + " [QUELLAN -Ondrix    -Configurat       \x1A]\n"}},
        {"newer version", newer.bytes(), 5, {}},
        {"missing", "", 3, {}},
    };
    engine().resetMIDIassign(true, false);
    const tMapsSnapshot before = tMapsSnapshot::take();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the missing case finds no file and the others a fresh one.
        fs::remove(mapPath());
        if (!c.bytes.empty()) spill(mapPath(), c.bytes);
        tLogLines log;
        EXPECT_EQ(engine().importAutomationATM(mapPath().c_str()), c.result);
        EXPECT_EQ(logged(log), c.log);
        EXPECT_EQ(tMapsSnapshot::take(), before);
    }
}

TEST_F(AutomationMap, AFailedSaveLeavesTheOldFileAndSaysSo) {
    engine().resetMIDIassign(true, false);
    ASSERT_EQ(engine().saveAutomation(), 0);
    const std::string path = std::string(engine().getPathUser().c()) + "Ondrix.atm";
    const std::string old = slurp(path);
    ASSERT_EQ(old.size(), 35588u);

    engine().resetMIDIassign(true, true);
    // The child may not grow a file beyond 1000 bytes: the save fails as on a full disk.
    const int code = runWithFileSizeLimit(1000, [&] {
        tLogLines log;
        if (engine().saveAutomation() != 3) return 10;
        const std::vector<std::string> expected = {"[ERROR] file not created : " + path + " [0000001B]\n"};
        return logged(log) == expected ? 0 : 11;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(path), old);
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(fs::path(path).parent_path()))
        if (item.path().string().find(".atm") != std::string::npos) names.push_back(item.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Ondrix.atm"});
}

class AutomationReport : public AutomationMap {
protected:
    // The report file sits in the user folder, where reportMIDIassign writes it.
    std::string reportPath() { return std::string(engine().getPathUser().c()) + "Ondrix-MIDI.txt"; }
    // Writes the report, expects exactly one launch, of the report file, and returns the file's
    // text.
    std::string report() {
        launcher.clear();
        EXPECT_EQ(engine().reportMIDIassign(), 0);
        EXPECT_EQ(launcher.targets(), std::vector<std::string>{reportPath()});
        return slurp(reportPath());
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            found.push_back(line);
        return found;
    }

    tLauncherRecorder launcher;
};

// Header and footer shared by every report, with 88-character rules.
const std::string reportHead =
    " Kestrova - Ondrix - MIDI Contoller Assignments\n" + std::string(88, '=') +
    "\n\n CC#                       Parameter                       Min       Min\n" + std::string(88, '-') +
    "\n";
const std::string reportTail = std::string(88, '-') + "\n";

// One line per factory entry, sorted by controller number, each with its controller name,
// parameter name and range.
TEST_F(AutomationReport, TheFactorySetByController) {
    engine().resetMIDIassign(true, false);
    EXPECT_EQ(report(),
              reportHead +
                  "   1 (Modulation)          Melody:LFO.Level                0.000000  1.000000\n"
                  "   5 (Portamento Time)     Melody:Glide.Time               0.000000  1.000000\n"
                  "  65 (Portamento)          Melody:Glide.Auto               0.000000  1.000000\n"
                  "  71 (Resonance)           Melody:Filter.Resonance         0.000000  1.000000\n"
                  "  72 (Release Time)        Melody:Amp.Env.R                0.000000  1.000000\n"
                  "  73 (Attack Time)         Melody:Amp.Env.A                0.000000  1.000000\n"
                  "  74 (Cutoff)              Melody:Filter.Cutoff            0.000000  1.000000\n"
                  "  75 (Decay Time)          Melody:Amp.Env.D                0.000000  1.000000\n"
                  "  76 (Vibrato Rate)        Melody:LFO.Rate                 0.000000  1.000000\n"
                  "  77 (Vibrato Depth)       Melody:Osc.LFO Amount           0.000000  1.000000\n"
                  "  78 (Vibrato Delay)       Melody:LFO.Delay Time           0.000000  1.000000\n"
                  "  91 (Reverb Depth)        Chan.SFX.Reverb                 0.000000  1.000000\n"
                  "  93 (Chorus Depth)        Chan.SFX.Chorus                 0.000000  1.000000\n" +
                  reportTail);
}

// A controller used by many entries is named on its first line only; the other 65 lines are
// indented 27 spaces and list the drum slots, from C0 through E5, before controller 65 follows.
TEST_F(AutomationReport, OneControllerOnManyParametersNamesTheControllerOnce) {
    engine().resetMIDIassign(true, true);
    const std::vector<std::string> all = lines(report());
    const auto at =
        std::find(all.begin(), all.end(),
                  "  63 (ctrl 63)             Melody:Amp.Env.Vel.Amount       0.000000  1.000000");
    ASSERT_NE(at, all.end());
    // Room for the 65 drum lines and the next controller's line after the melody line.
    ASSERT_GT(all.end() - at, 66);
    const std::string indent(27, ' ');
    // Each drum slot under its own note, whatever mode channel 1 is in.
    EXPECT_EQ(at[1], indent + "Drum:[C0]Amp.Env.Vel.Amount     0.000000  1.000000");
    EXPECT_EQ(at[65], indent + "Drum:[E5]Amp.Env.Vel.Amount     0.000000  1.000000");
    for (int i = 1; i <= 65; ++i)
        EXPECT_EQ(at[i].substr(0, 32), indent + "Drum:") << i;
    EXPECT_EQ(at[66].substr(0, 17), "  65 (Portamento)");
}

// Sources 128 and 130 get their own labels and sort after the controllers. A reversed range adds
// "Reversed" to the line, and a second entry on the same source continues without a label.
TEST_F(AutomationReport, SourcesBeyondTheControllersAndReversedRanges) {
    engine().resetMIDIassign(false, false);
    regMIDIassignGL(130, 0, 0.25f, 0.75f, true);
    regMIDIassignCH(130, 20, 0.0f, 1.0f, false);
    regMIDIassignCT(128, 28641, 0.0f, 0.5f, false);
    char master[64], chan[64];
    engine().getParamName(0, master, true);
    engine().getParamName(20, chan, true);
    char first[128], second[128];
    std::snprintf(first, sizeof first, " PTB (Pitchbend)           %-30s  0.250000  0.750000  Reversed\n",
                  master);
    // Continuation line: 27 spaces, then the parameter name padded to 30 characters.
    std::snprintf(second, sizeof second, "%27s%-30s  0.000000  1.000000\n", "", chan);
    EXPECT_EQ(report(),
              reportHead +
                  // A control of the editor has no parameter name.
                  " ONV (On Velocity)                                         0.000000  0.500000\n" + first +
                  second + reportTail);
}

// With no entries, one line says so between the header and the footer.
TEST_F(AutomationReport, NothingAssigned) {
    engine().resetMIDIassign(false, false);
    EXPECT_EQ(report(), reportHead + " no MIDI control assigned#\n" + reportTail);
}

} // namespace
