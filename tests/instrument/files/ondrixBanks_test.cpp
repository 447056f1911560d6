// The instrument's factory banks as instances load and free them.
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/files/wavetableList.h"
#include "instrument/syncConfig.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/engineFixture.h"
#include "tests/support/logLines.h"
#include "tools/soundset/soundSet.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class OndrixBanks : public EngineTest {
protected:
    // The fixture's first instance found no banks; this one starts with the default set in place.
    void SetUp() override {
        EngineTest::SetUp();
        instance.reset();
        ASSERT_EQ(writeSoundSet(temp.file("app/Kestrova/Ondrix")), 0);
        log.clear();
        instance = makeInstance();
        ASSERT_TRUE(instance->built()) << instance->error();
    }

    // Position of the first log line that holds the text, -1 without one.
    long lineOf(const std::string& text) const {
        const std::vector<std::string> lines = log.lines();
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
        return it == lines.end() ? -1 : it - lines.begin();
    }

    tLogLines log;
};

TEST_F(OndrixBanks, TheFirstInstanceLoadsSamplesWavetablesAndPatchesAndTheLastFreesThem) {
    const long samples = lineOf("- Kestrova:Ondrix: Total 10 Samples (Loop 5, 1shot 5)");
    const long wavetables = lineOf("- Kestrova:Ondrix: Total 10 Wavetables (Melody 5, Drum 5)");
    const long patches = lineOf("- Kestrova:Ondrix: Total 7 Patches (Combi 1, Single 6)");
    ASSERT_GE(samples, 0);
    // The wavetables' regions are checked against the samples, so these come first.
    EXPECT_GT(wavetables, samples);
    EXPECT_GT(patches, wavetables);
    EXPECT_EQ(log.count("(warning)"), 0);
    EXPECT_EQ(sampleList.numBanks, 1);
    EXPECT_EQ(wavetableList.numCategories, 2);
    EXPECT_EQ(patchList.firstUser, 3);

    // A second instance shares the banks; only the last one to go frees them.
    std::unique_ptr<tEngineInstance> second = makeInstance();
    ASSERT_TRUE(second->built());
    EXPECT_EQ(log.count("Total 10 Samples"), 1);
    instance.reset();
    EXPECT_EQ(sampleList.numBanks, 1);
    EXPECT_NE(sampleList.banks[0].samples[0].data, nullptr);
    EXPECT_EQ(patchList.categories[2].numPatches, 1);
    second.reset();
    EXPECT_EQ(sampleList.numBanks, 0);
    EXPECT_EQ(wavetableList.numCategories, 0);
    EXPECT_EQ(patchList.numCategories, 0);
    EXPECT_EQ(seqnPatch[50], -1);
    EXPECT_EQ(seqnSample[0], -1);
    EXPECT_EQ(seqnWavetable[1], -1);
}

TEST_F(OndrixBanks, AWavetablesSamplesComeBackAfterTheirDataWasFreed) {
    const tSample& kick = sampleList.banks[0].samples[5];
    const std::vector<int16_t> before(kick.data, kick.data + kick.numFrames + 3);
    engine().freeSamples(false);
    EXPECT_EQ(kick.data, nullptr);

    Ondrix::tWavetableID drums{1, 1}; // "001 Drums", its first wavetable: the kick
    EXPECT_TRUE(engine().load1WavetableSamples(&drums));
    ASSERT_NE(kick.data, nullptr);
    EXPECT_EQ(std::vector<int16_t>(kick.data, kick.data + kick.numFrames + 3), before);
    // Only that wavetable's sample came back.
    EXPECT_EQ(sampleList.banks[0].samples[6].data, nullptr);

    Ondrix::tSampleID snare{0, 6, 60, 127};
    EXPECT_TRUE(engine().load1Sample(&snare));
    EXPECT_NE(sampleList.banks[0].samples[6].data, nullptr);
    // Wavetables that do not exist load nothing and say nothing against it.
    for (Ondrix::tWavetableID id : {Ondrix::tWavetableID{1, 6}, Ondrix::tWavetableID{2, 1},
                                    Ondrix::tWavetableID{-1, 1}, Ondrix::tWavetableID{1, 0}})
        EXPECT_TRUE(engine().load1WavetableSamples(&id));
}

TEST_F(OndrixBanks, ASampleBankThatCannotBeReadIsReportedOnceTheLocksAreLetGo) {
    // A box waits for the user; every audio block of the process would wait with it.
    engine().freeSamples(false);
    std::filesystem::remove(std::string(engine().getPathApp().c()) + sampleFileList[0].c());
    tAlertRecorder alerts;
    int boxesWithLocksFree = 0;
    alerts.onAlert([&](const OsAlertRequest&) {
        if (lockIsFree(syncConfig) && lockIsFree(instanceLockOf(engine()))) ++boxesWithLocksFree;
    });
    Ondrix::tSampleID snare{0, 6, 60, 127};
    EXPECT_FALSE(engine().load1Sample(&snare));
    Ondrix::tWavetableID drums{1, 1};
    EXPECT_TRUE(engine().load1WavetableSamples(&drums));
    EXPECT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(boxesWithLocksFree, 2);
}

TEST_F(OndrixBanks, ANewInstancePlaysMelodyOnChannelOneAndDrumsOnChannelTen) {
    instance->host.dispatch(effOpen);
    const tEngineState& live = engine().stateLive;
    const auto wave = [](const tWavetableID& id) { return std::pair<int, int>{id.category, id.wavetable}; };

    const tChanState& melody = live.chan[0];
    EXPECT_EQ(melody.mode, 0);
    EXPECT_TRUE(melody.on);
    EXPECT_EQ(wave(melody.melody.osc[0].wave), (std::pair{0, 2})); // "Saw"
    EXPECT_EQ(wave(melody.melody.osc[1].wave), (std::pair{0, 0}));
    for (int ch = 1; ch < 9; ++ch) {
        EXPECT_EQ(live.chan[ch].mode, 0) << ch;
        EXPECT_FALSE(live.chan[ch].on) << ch;
    }
    const tChanState& drums = live.chan[9];
    EXPECT_EQ(drums.mode, 1);
    EXPECT_TRUE(drums.on);
    EXPECT_EQ(wave(drums.drum.slot[12].wave), (std::pair{1, 1})); // note 36: "Kick"
    EXPECT_EQ(wave(drums.drum.slot[14].wave), (std::pair{1, 2})); // note 38: "Snare"

    // Patch 0 of category 50 in channels 1 to 10, and nothing after them.
    for (int ch = 0; ch < 10; ++ch) {
        EXPECT_EQ(engine().program.chan[ch].category, 50) << ch;
        EXPECT_EQ(engine().program.chan[ch].patch, 0) << ch;
    }
    EXPECT_EQ(engine().program.chan[10].patch, -1);
    EXPECT_STREQ(engine().getChanName(0), "Saw");
    EXPECT_STREQ(engine().getChanName(9), "Standard Kit");
    EXPECT_STREQ(engine().program.name, "Start");
}

} // namespace
