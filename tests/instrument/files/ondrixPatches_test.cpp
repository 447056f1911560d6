// Loading patches into an instance's program and storing its channels as patches.
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineFixture.h"
#include "tools/soundset/soundSet.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>

namespace {

// Values no parameter accepts; the hostile patch carries them so the load's value gate has
// something to turn back into defaults or limits.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The default program, which the fixture's channels start from.
const tProgram& defaults() {
    // Every "unchanged" expectation below compares against this program's value at the same index.
    return patchBaseProgram();
}

// A melody channel of the default program, on, with its volume as a mark of where it came from.
tPatchData::tChan melody(const std::string& name, float volume) {
    // 727 values is the count the store table expects for a channel left in its mode, so entry i
    // stands for the local prm::commonFirst + i, the indexing used by every write below.
    tPatchData::tChan chan{name, std::vector<float>(727)};
    for (int i = 0; i < 727; ++i)
        chan.values[i] = defaults().paramValue(prm::chanIndex(1, prm::commonFirst + i));
    // Switched on so the channel is one a combination store would count as in use.
    chan.values[prm::chanOn - prm::commonFirst] = 1.0f;
    chan.values[prm::chanVolume - prm::commonFirst] = volume;
    return chan;
}

// Nine globals: the first eight land on program indices 9 to 16 (the hostile check reads indices 9
// to 12), and the ninth is the tempo, where 0 leaves tempo and host following alone.
std::vector<float> globals(float tempo) {
    return {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f, 0.88f, tempo};
}

// A single whose running settings differ from every default: 12 semitones up, sends 0.9 and 0.8,
// a bend range of 12, sequencer part 4.
tPatchData single(const std::string& name, float tempo) {
    tPatchData::tChan chan = melody(name, 0.4f);
    // Transpose is stored over 96 steps with 48 as zero: 60/96 reads back as +12 semitones, and
    // 53/96 at the category-000 row as +5.
    chan.values[prm::chanTranspose - prm::commonFirst] = 60.0f / 96.0f;
    chan.values[prm::chanSendChorus - prm::commonFirst] = 0.9f;
    chan.values[prm::chanSendReverb - prm::commonFirst] = 0.8f;
    // Bend range is stored over 24: 0.5 reads back as 12, and 3/24 in the keepBendRange rows as 3.
    chan.values[prm::bendRange - prm::commonFirst] = 0.5f;
    // The sequencer part is stored over 3: 1/3 reads back as part 1, so 1.0 is part 3, the fourth.
    chan.values[prm::seqPart - prm::commonFirst] = 1.0f;
    // The second field is 1 here and 2 for the combination, the colours the store table expects
    // for a stored single and combination.
    return {name, 1, {chan}, globals(tempo)};
}

// "010 Test.pth": a combination of 4, a single, a single with a tempo, a single of hostile values.
std::vector<tPatchData> testPatches() {
    tPatchData combi{"Combi", 2, {}, globals(0.0f)};
    for (int k = 0; k < 4; ++k)
        combi.chans.push_back(melody(std::string(1, static_cast<char>('W' + k)), 0.1f * (k + 1)));
    // The tempo NaN and the channel values below must all be gated on load; the row "values from
    // the file pass the value gate" lists what each becomes.
    tPatchData hostile = single("Hostile", nan);
    std::vector<float>& values = hostile.chans[0].values;
    values[prm::chanVolume - prm::commonFirst] = nan;
    values[prm::chanPan - prm::commonFirst] = inf;
    values[prm::chanVoiceLimit - prm::commonFirst] = 5.0f;
    values[prm::chanOutputBus - prm::commonFirst] = -1.0f;
    // Globals 0 to 3 go to indices 9 to 12: NaN and infinity fall back to defaults, while 5 and -1
    // are held to 1 and 0.
    hostile.globals = {nan, inf, 5.0f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, inf};
    // The order here fixes the positions named on the next line.
    return {combi, single("Single", 0.0f), single("Tempo", 150.0f), hostile};
}
// Positions inside "010 Test.pth", which is list index 2 once the fixture's four files are read.
constexpr int combiPatch = 0, singlePatch = 1, tempoPatch = 2, hostilePatch = 3;

class Patches : public EngineTest {
protected:
    // Categories 000 and 001 (the general sets) hold the single too; 010 holds the test patches;
    // 020 is empty.
    void SetUp() override {
        EngineTest::SetUp();
        // The instance is dropped before the files are written, so the one built below reads this
        // folder at its start.
        instance.reset();
        const std::string folder = temp.file("app/Kestrova/Ondrix/");
        std::filesystem::create_directories(folder);
        // "020 Empty.pth" holds no patches; the nothing-to-load table relies on index 3 having
        // none to load.
        for (const auto& [name, patches] : {std::pair{"000 General.pth", std::vector{single("Single", 0.0f)}},
                                            std::pair{"001 Rhythm.pth", std::vector{single("Single", 0.0f)}},
                                            std::pair{"010 Test.pth", testPatches()},
                                            std::pair{"020 Empty.pth", std::vector<tPatchData>{}}})
            ASSERT_EQ(writeBankFile((folder + name).c_str(), patchBankImage(patches)), 0);
        instance = makeInstance();
        ASSERT_TRUE(instance->built()) << instance->error();
        // The four factory files fill list indices 0 to 3 ahead of any user bank.
        ASSERT_EQ(patchList.firstUser, 4);
        // The recorder counts the channels each load reports, as the combination row checks.
        engine().editor = &editor;
        // The config is copied under the same sync scope its writers use, so TearDown and each
        // table row can put it back.
        kavoSyncScope hold(syncConfig);
        savedConfig = config;
    }
    void TearDown() override {
        // The editor pointer is reached through engine(), so it is cleared only when the instance
        // was built.
        if (instance && instance->built()) engine().editor = nullptr;
        {
            kavoSyncScope hold(syncConfig);
            config = savedConfig;
        }
        EngineTest::TearDown();
    }

    // Reads the program's stored, normalised value, not the running state in stateLive.
    float value(int ch, int local) { return engine().program.paramValue(prm::chanIndex(ch, local)); }
    // Goes through the engine's own parameter handling, unlike the direct program write in the
    // value-count row.
    void set(int ch, int local, float v) { engine().setParam(prm::chanIndex(ch, local), v); }
    void setConfig(uint8_t tConfig::*field, uint8_t on) {
        kavoSyncScope hold(syncConfig);
        config.*field = on;
    }

    tEngineEditorRecorder editor;
    tConfig savedConfig;
};

TEST_F(Patches, LoadPatchTable) {
    struct Row {
        std::string name;
        std::function<void()> before;
        int ch, category, patch;
        std::function<void()> check;
    };
    // Channel names come from the program, so they show what the load wrote.
    const auto named = [this](int ch) { return std::string(engine().program.chan[ch].name); };
    const Row rows[] = {
        {"a combination of 4 into channel 14 fills 14 and 15 and unlinks nothing",
         [&] {
             set(14, prm::chanLink, 1.0f);
             set(13, prm::chanLink, 1.0f);
         },
         14, 2, combiPatch,
         [&] {
             // Channel 13 is outside the load; of the four channels only "W" and "X" fit into
             // channels 14 and 15.
             EXPECT_EQ(named(13), "");
             EXPECT_EQ(named(14), "W");
             EXPECT_EQ(named(15), "X");
             EXPECT_FLOAT_EQ(value(14, prm::chanVolume), 0.1f);
             EXPECT_FLOAT_EQ(value(15, prm::chanVolume), 0.2f);
             // The channel records the file's number 10, not the list index 2 that was passed in.
             EXPECT_EQ(engine().program.chan[15].category, 10);
             EXPECT_EQ(engine().program.chan[15].patch, combiPatch);
             // Both links set before the load survive, both as stored values and in the running
             // state.
             EXPECT_EQ(value(13, prm::chanLink), 1.0f);
             EXPECT_EQ(value(14, prm::chanLink), 1.0f);
             EXPECT_TRUE(engine().stateLive.chan[14].link);
             EXPECT_EQ(editor.patchChannelCount, 4);
             const std::vector<tEditorNote> notes = instance->notifications();
             ASSERT_GE(notes.size(), 2u);
             // A bulk update with -1 comes just before the load's own notification.
             EXPECT_EQ(notes[notes.size() - 2].index, evBulkUpdate);
             EXPECT_EQ(notes[notes.size() - 2].asFloat(), -1.0f);
             // The value packs patch, category and channel as patch | category << 8 | channel <<
             // 16: here 0 | 512 | 917504 = 918016.
             EXPECT_EQ(notes.back(), (tEditorNote{evPatchLoaded, combiPatch | 2 << 8 | 14 << 16}));
         }},
        {"a single into a linked channel 0 keeps its link and unlinks channel 1",
         [&] {
             set(0, prm::chanLink, 1.0f);
             set(1, prm::chanLink, 1.0f);
         },
         0, 2, singlePatch,
         [&] {
             EXPECT_EQ(named(0), "Single");
             EXPECT_EQ(value(0, prm::chanLink), 1.0f);
             // Loading a single into linked channel 0 clears the link on the channel after it.
             EXPECT_EQ(value(1, prm::chanLink), 0.0f);
             EXPECT_FALSE(engine().stateLive.chan[1].link);
             // The patch's own running settings, in another category than 000 and 001.
             EXPECT_EQ(engine().stateLive.chan[0].transpose, 12);
             EXPECT_FLOAT_EQ(engine().stateLive.chan[0].sendChorus, 0.9f);
             // A single also gives the program its own name.
             EXPECT_STREQ(engine().program.name, "Single");
         }},
        {"a position beyond the category loads its last patch", [] {}, 3, 2, 99,
         [&] {
             // Position 99 in a category of four clamps to index 3.
             EXPECT_EQ(named(3), "Hostile");
             EXPECT_EQ(engine().program.chan[3].patch, hostilePatch);
         }},
        {"category 000 keeps transpose and sends", [&] { set(5, prm::chanTranspose, 53.0f / 96.0f); }, 5, 0,
         0,
         [&] {
             EXPECT_EQ(named(5), "Single");
             EXPECT_EQ(engine().stateLive.chan[5].transpose, 5);
             EXPECT_FLOAT_EQ(value(5, prm::chanSendChorus),
                             defaults().paramValue(prm::chanIndex(5, prm::chanSendChorus)));
             EXPECT_FLOAT_EQ(value(5, prm::chanSendReverb),
                             defaults().paramValue(prm::chanIndex(5, prm::chanSendReverb)));
         }},
        {"category 001 keeps transpose and sends", [&] { set(5, prm::chanSendReverb, 0.25f); }, 5, 1, 0,
         [&] {
             // Transpose stays at the channel's 0 rather than the patch's +12.
             EXPECT_EQ(engine().stateLive.chan[5].transpose, 0);
             EXPECT_FLOAT_EQ(value(5, prm::chanSendReverb), 0.25f);
         }},
        {"a last global 0 leaves tempo and tempo following alone",
         [&] {
             engine().prmSetBPM(99.0f);
             engine().prmSetBPMSync(true);
         },
         0, 2, singlePatch,
         [&] {
             // The single's last global is 0, so the 99 BPM and host following set just before
             // survive.
             EXPECT_EQ(engine().prmGetBPM(), 99.0f);
             EXPECT_TRUE(engine().prmGetBPMSync());
         }},
        {"a tempo sets tempo and stops following the host", [&] { engine().prmSetBPMSync(true); }, 0, 2,
         tempoPatch,
         [&] {
             // A non-zero tempo is applied and also turns host following off.
             EXPECT_EQ(engine().prmGetBPM(), 150.0f);
             EXPECT_FALSE(engine().prmGetBPMSync());
         }},
        {"keepTempo leaves both alone",
         [&] {
             setConfig(&tConfig::keepTempo, 1);
             engine().prmSetBPMSync(true);
         },
         0, 2, tempoPatch,
         [&] {
             // 120 is the tempo after the row's reset, so neither the patch's 150 nor its switch
             // from following took effect.
             EXPECT_EQ(engine().prmGetBPM(), 120.0f);
             EXPECT_TRUE(engine().prmGetBPMSync());
         }},
        {"keepBendRange keeps a melody channel's bend range",
         [&] {
             setConfig(&tConfig::keepBendRange, 1);
             set(2, prm::bendRange, 3.0f / 24.0f);
         },
         2, 2, singlePatch, [&] { EXPECT_EQ(engine().stateLive.chan[2].melody.bendRange, 3); }},
        {"without keepBendRange the patch's bend range",
         [&] {
             setConfig(&tConfig::keepBendRange, 0);
             set(2, prm::bendRange, 3.0f / 24.0f);
         },
         2, 2, singlePatch, [&] { EXPECT_EQ(engine().stateLive.chan[2].melody.bendRange, 12); }},
        {"the sequencer part stays", [&] { set(4, prm::seqPart, 1.0f / 3.0f); }, 4, 2, singlePatch,
         [&] { EXPECT_EQ(engine().stateLive.chan[4].seqPart, 1); }},
        {"values from the file pass the value gate", [] {}, 0, 2, hostilePatch,
         [&] {
             const auto gated = [&](int index) { return engine().program.paramValue(index); };
             const auto local = [](int l) { return prm::chanIndex(0, l); };
             EXPECT_EQ(gated(local(prm::chanVolume)), defaults().paramValue(local(prm::chanVolume)));
             EXPECT_EQ(gated(local(prm::chanPan)), defaults().paramValue(local(prm::chanPan)));
             // Out-of-range finite values are held to the range 0 to 1, while NaN and infinity
             // return to defaults.
             EXPECT_EQ(gated(local(prm::chanVoiceLimit)), 1.0f);
             EXPECT_EQ(gated(local(prm::chanOutputBus)), 0.0f);
             EXPECT_EQ(gated(9), defaults().paramValue(9));
             EXPECT_EQ(gated(10), defaults().paramValue(10));
             EXPECT_EQ(gated(11), 1.0f);
             EXPECT_EQ(gated(12), 0.0f);
             // A tempo that is not a number is no tempo.
             EXPECT_EQ(engine().prmGetBPM(), 120.0f);
             EXPECT_TRUE(engine().prmGetBPMSync());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from default parameters, so the sets and loads of one row cannot reach
        // the next.
        engine().resetParams(-1);
        engine().updateParams(true);
        {
            kavoSyncScope hold(syncConfig);
            // Rows change keepTempo and keepBendRange, so the saved config is restored before each
            // one.
            config = savedConfig;
        }
        row.before();
        // Cleared so the checks see only this load's notifications.
        instance->clearNotifications();
        EXPECT_EQ(engine().loadPatch(row.ch, row.category, row.patch), 0);
        row.check();
    }
}

TEST_F(Patches, NothingToLoadLeavesTheProgramAsItWas) {
    // The user banks follow the factory categories in the list.
    const int outside = patchList.numCategories;
    const struct {
        int ch, category, patch;
    } rows[] = {{0, 3, 0}, {0, -1, 0}, {0, outside, 0}, {0, 128, 0}, {0, 2, -1}, {-1, 2, 0}, {16, 2, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ch << " " << row.category << " " << row.patch);
        const auto before = std::make_unique<tProgram>(engine().program);
        instance->clearNotifications();
        EXPECT_EQ(engine().loadPatch(row.ch, row.category, row.patch), 0);
        // A byte comparison of the whole program: not one byte may change, names and categories
        // included.
        EXPECT_EQ(std::memcmp(before.get(), &engine().program, sizeof(tProgram)), 0);
        EXPECT_TRUE(instance->notifications().empty());
    }
}

TEST_F(Patches, SavePatchTable) {
    struct Row {
        std::string name;
        std::function<void()> before;
        int patch;
        bool all;
        int first;
        std::function<void(const tPatch&)> check;
    };
    // Builds a check that the stored patch has exactly these channels, with these value counts in
    // order.
    const auto counts = [](std::vector<int32_t> expected) {
        return [expected](const tPatch& patch) {
            ASSERT_EQ(patch.numChs, static_cast<int16_t>(expected.size()));
            for (size_t k = 0; k < expected.size(); ++k)
                EXPECT_EQ(patch.chans[k].numValues, expected[k]) << k;
        };
    };
    const Row rows[] = {
        {"a single: the channel being edited, with its name",
         [&] {
             // With "all" false the store takes the current channel and returns its index, 3 here.
             engine().prmSetCurChan(3);
             engine().setChanName(3, "Three");
             set(3, prm::chanVolume, 0.3f);
         },
         -1, false, 3,
         [&](const tPatch& patch) {
             EXPECT_STREQ(patch.name, "Three");
             EXPECT_EQ(patch.colour, 1);
             ASSERT_EQ(patch.numChs, 1);
             EXPECT_STREQ(patch.chans[0].name, "Three");
             EXPECT_FLOAT_EQ(patch.chans[0].values[prm::chanVolume - prm::commonFirst], 0.3f);
             ASSERT_EQ(patch.numVals, 9);
             EXPECT_EQ(patch.vals[0], defaults().paramValue(9));
             EXPECT_EQ(patch.vals[8], 0.0f); // follows the host
         }},
        {"a combination: from the lowest to the highest channel that is on or named",
         [&] {
             set(0, prm::chanOn, 0.0f);
             engine().setChanName(2, "Two");
             set(5, prm::chanOn, 1.0f);
             // Host following is switched off, so the ninth global stores 133 instead of 0.
             engine().prmSetBPMSync(false);
             engine().prmSetBPM(133.0f);
             engine().setProgName("Prog", -1, -1);
         },
         -1, true, 2,
         [&](const tPatch& patch) {
             EXPECT_STREQ(patch.name, "Prog");
             EXPECT_EQ(patch.colour, 2);
             ASSERT_EQ(patch.numChs, 4);
             EXPECT_STREQ(patch.chans[0].name, "Two");
             EXPECT_EQ(patch.vals[8], 133.0f);
         }},
        {"no channel on or named: channel 0 alone, named after the program",
         [&] {
             set(0, prm::chanOn, 0.0f);
             // With nothing on or named, channel 0 is stored alone and both the patch and the
             // channel take the program's name.
             engine().setProgName("Empty", -1, -1);
         },
         -1, true, 0,
         [&](const tPatch& patch) {
             EXPECT_STREQ(patch.name, "Empty");
             EXPECT_EQ(patch.colour, 1);
             ASSERT_EQ(patch.numChs, 1);
             EXPECT_STREQ(patch.chans[0].name, "Empty");
             EXPECT_STREQ(engine().getChanName(0), "Empty");
         }},
        {"value counts follow each channel's mode",
         [&] {
             for (int ch = 0; ch < 3; ++ch)
                 set(ch, prm::chanOn, 1.0f);
             set(1, prm::chanMode, 1.0f);
             // Written straight into the program, so 2.0 does not go through setParam; modes 0, 1
             // and 2 store 727, 1789 and 681 values.
             engine().program.setParamValue(prm::chanIndex(2, prm::chanMode), 2.0f);
         },
         -1, true, 0, counts({727, 1789, 681})},
        {"replacing a patch", [&] { engine().setChanName(0, "Over"); }, singlePatch, false, 0,
         [&](const tPatch& patch) {
             EXPECT_STREQ(patch.name, "Over");
             EXPECT_EQ(patch.chans[0].numValues, 727);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine().resetParams(-1);
        engine().updateParams(true);
        row.before();
        // Patch -1 appends at the old count and grows the category by one; a real index replaces
        // in place and leaves the count alone.
        const int count = patchList.categories[2].numPatches;
        EXPECT_EQ(engine().savePatch(2, row.patch, row.all), row.first);
        const int stored = row.patch < 0 ? count : row.patch;
        EXPECT_EQ(patchList.categories[2].numPatches, row.patch < 0 ? count + 1 : count);
        // The stored channel now refers to the new patch: file number 10 and its index.
        EXPECT_EQ(engine().program.chan[row.first].category, 10);
        EXPECT_EQ(engine().program.chan[row.first].patch, stored);
        row.check(patchList.categories[2].patches[stored]);
    }
}

TEST_F(Patches, AppendingToAFullCategoryIsRefused) {
    // Category 3 starts empty and is filled up to maxPatches.
    for (int p = patchList.categories[3].numPatches; p < maxPatches; ++p)
        ASSERT_EQ(engine().savePatch(3, -1, false), 0) << p;
    ASSERT_EQ(patchList.categories[3].numPatches, maxPatches);
    const tPatch last = patchList.categories[3].patches[maxPatches - 1];
    engine().resetParams(-1);
    // Both an append and an explicit index equal to maxPatches are refused with -1.
    EXPECT_EQ(engine().savePatch(3, -1, false), -1);
    EXPECT_EQ(engine().savePatch(3, maxPatches, true), -1);
    EXPECT_EQ(patchList.categories[3].numPatches, maxPatches);
    // The last patch still holds the same channel array, so nothing was written over it.
    EXPECT_EQ(patchList.categories[3].patches[maxPatches - 1].chans, last.chans);
    // Channel 0's patch stays -1 from the reset, since the refused stores gave it no patch.
    EXPECT_EQ(engine().program.chan[0].patch, -1);
    // Replacing is still possible, and a category outside the list takes nothing.
    EXPECT_EQ(engine().savePatch(3, 5, false), 0);
    // Each of these categories is refused with -1.
    for (const int c : {-1, 4, 127})
        EXPECT_EQ(engine().savePatch(c, -1, false), -1) << c;
}

TEST_F(Patches, AStoredPatchLoadsBack) {
    engine().setChanName(0, "Mine");
    set(0, prm::chanVolume, 0.25f);
    ASSERT_EQ(engine().savePatch(2, -1, false), 0);
    engine().resetParams(-1);
    engine().updateParams(true);
    // The test file holds four patches, so the appended patch sits at index 4.
    engine().loadPatch(7, 2, 4);
    EXPECT_STREQ(engine().getChanName(7), "Mine");
    EXPECT_FLOAT_EQ(value(7, prm::chanVolume), 0.25f);
}

// One instance's editor stores patch 0 again and again while another instance loads it on its own
// thread, as a MIDI program change would. Run with AddressSanitizer: a load that read arrays freed
// by the store would stop the test.
TEST_F(Patches, AStoreWhileAnotherInstanceLoadsNeverReadsFreedMemory) {
    std::unique_ptr<tEngineInstance> other = makeInstance();
    ASSERT_TRUE(other->built());
    std::atomic<bool> done{false};
    std::thread loader([&] {
        int loads = 0;
        // Loads go on until the stores end, and at least 20 run even if the stores finish first.
        while (!done.load() || loads < 20) {
            other->engine().loadPatch(0, 2, combiPatch);
            ++loads;
        }
    });
    for (int i = 0; i < 400; ++i) {
        engine().setChanName(0, i % 2 ? "Odd" : "Even");
        // Every third store takes the whole program instead of the current channel, so the patch
        // being loaded keeps being replaced.
        ASSERT_EQ(engine().savePatch(2, combiPatch, i % 3 == 0), 0);
    }
    done = true;
    loader.join();
    // After the last load the other instance's channel 0 refers to file number 10, patch 0.
    EXPECT_EQ(other->engine().program.chan[0].category, 10);
    EXPECT_EQ(other->engine().program.chan[0].patch, combiPatch);
}

// Two instances store 200 patches each at once, as two editors of one host may, while the
// colour and user-bank writers run on a third thread: every patch lands in a slot of its own.
// Also built under ThreadSanitizer.
TEST_F(Patches, TwoInstancesStoringAtOnceKeepEveryPatch) {
    std::unique_ptr<tEngineInstance> other = makeInstance();
    ASSERT_TRUE(other->built());
    constexpr int perInstance = 200;
    std::atomic<bool> storing{true};
    // Names run from "A000" to "A199" (four characters and the terminator fit in 8 bytes), and i %
    // 4 spreads the appends over all four factory categories.
    const auto store = [](Ondrix& e, char mark) {
        for (int i = 0; i < perInstance; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "%c%03d", mark, i);
            e.setChanName(0, name);
            EXPECT_EQ(e.savePatch(i % 4, -1, false), 0) << name;
        }
    };
    // Runs the colour and user-bank saves over and over until both storing threads have joined.
    std::thread writer([&] {
        while (storing.load()) {
            engine().savePatchColor();
            engine().saveUser(-1);
        }
    });
    std::thread first([&] { store(engine(), 'A'); });
    std::thread second([&] { store(other->engine(), 'B'); });
    first.join();
    second.join();
    storing = false;
    writer.join();

    // The fixture's own singles are all named "Single", so only the 400 stored names can match
    // below.
    std::map<std::string, int> found;
    for (int c = 0; c < 4; ++c)
        for (int p = 0; p < patchList.categories[c].numPatches; ++p)
            ++found[patchList.categories[c].patches[p].name];
    for (const char mark : {'A', 'B'})
        for (int i = 0; i < perInstance; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "%c%03d", mark, i);
            // Each stored name must be found exactly once: a lost append shows as 0 and a doubled
            // one as 2.
            EXPECT_EQ(found[name], 1) << name;
        }
}

} // namespace
