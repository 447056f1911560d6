// A musician's work on its way to the user folder and back: every stored value of a channel the
// user edited comes back as it was, in the same instance and in one that reads the files again.
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int localMode = 17, localLink = 19, localSeqPart = 43;
constexpr int lastLocal = prm::firstChanLocal + 1789 - 1;
constexpr int firstSendGlobal = 9, lastSendGlobal = 16;

// A value for every local of the channel that no default holds, spread over 0..1 so that every
// integer form (waves, insert types, step codes, lane bases) lands somewhere else than 0.
float editedValue(int ch, int local) {
    const double x = std::fmod(local * 0.6180339887 + ch * 0.1372, 1.0);
    return static_cast<float>(0.02 + 0.96 * x);
}

struct tChanEdit {
    int ch;
    float mode;     // "Chan.Mode": 0 melody, 1 drum
    int lastStored; // the last local a patch of this mode keeps
};

class UserWork : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        instance->host.start();
    }
    // A new instance, opened as a host opens one before it hands over anything.
    static std::unique_ptr<tEngineInstance> opened() {
        std::unique_ptr<tEngineInstance> made = makeInstance();
        if (made->built()) made->host.start();
        return made;
    }
    float value(int ch, int local) { return engine().program.paramValue(prm::chanIndex(ch, local)); }

    // Edits every local of the channel through the engine, then gives both ranges an order the
    // range check keeps.
    void edit(const tChanEdit& c) {
        Ondrix& e = engine();
        e.setParam(prm::chanIndex(c.ch, localMode), c.mode);
        for (int local = localMode + 1; local <= lastLocal; ++local)
            e.setParam(prm::chanIndex(c.ch, local), editedValue(c.ch, local));
        const std::vector<std::pair<int, int>> ranges =
            c.mode == 0 ? std::vector<std::pair<int, int>>{{698, 699}, {700, 701}}
                        : std::vector<std::pair<int, int>>{{1803, 1804}};
        for (const auto& [low, high] : ranges) {
            e.setParam(prm::chanIndex(c.ch, low), 20.0f / 127.0f);
            e.setParam(prm::chanIndex(c.ch, high), 100.0f / 127.0f);
        }
        e.setChanName(c.ch, c.mode == 0 ? "Glass Lead" : "Dusty Kit");
    }
    std::vector<float> stored(int ch, int lastStoredLocal) {
        std::vector<float> values;
        for (int local = localMode; local <= lastStoredLocal; ++local)
            values.push_back(value(ch, local));
        return values;
    }
    // The differences "local: want -> got", apart from what a load keeps of the target channel.
    std::vector<std::string> differences(const std::vector<float>& want, int ch) {
        std::vector<std::string> found;
        for (size_t i = 0; i < want.size(); ++i) {
            const int local = localMode + static_cast<int>(i);
            if (local == localLink || local == localSeqPart) continue;
            const float got = value(ch, local);
            if (got != want[i])
                found.push_back(std::to_string(local) + ": " + std::to_string(want[i]) + " -> " +
                                std::to_string(got));
        }
        return found;
    }
};

TEST_F(UserWork, EditedMelodyAndDrumChannelsComeBackFromAUserBank) {
    const std::vector<tChanEdit> channels = {{2, 0.0f, 743}, {9, 1.0f, lastLocal}};
    const int bank = patchList.firstUser;
    // The patches keep the send effects and the tempo of the moment they were stored.
    for (int index = firstSendGlobal; index <= lastSendGlobal; ++index)
        engine().setParam(index, editedValue(0, index));
    engine().prmSetBPMSync(false);
    engine().prmSetBPM(97.5f);
    std::vector<float> sends;
    for (int index = firstSendGlobal; index <= lastSendGlobal; ++index)
        sends.push_back(engine().program.paramValue(index));
    std::vector<std::vector<float>> want;
    for (size_t k = 0; k < channels.size(); ++k) {
        const tChanEdit& c = channels[k];
        edit(c);
        want.push_back(stored(c.ch, c.lastStored));
        engine().prmSetCurChan(c.ch);
        ASSERT_EQ(engine().savePatch(bank, static_cast<int>(k), false), c.ch);
    }
    ASSERT_TRUE(engine().saveUser(bank));

    // Into other channels of the same instance.
    for (size_t k = 0; k < channels.size(); ++k) {
        const int target = 12 + static_cast<int>(k);
        engine().loadPatch(target, bank, static_cast<int>(k));
        EXPECT_EQ(differences(want[k], target), std::vector<std::string>{}) << "channel " << channels[k].ch;
        EXPECT_STREQ(engine().getChanName(target), engine().getChanName(channels[k].ch));
    }

    // Into a fresh instance after the last one closed, so that the banks are read from the files.
    instance.reset();
    instance = opened();
    ASSERT_TRUE(instance->built()) << instance->error();
    // A start that reads a configuration file keeps the channels' bend ranges on loads: the
    // stored bend range shows only with that switched off.
    tConfig options;
    engine().getConfigValue(&options);
    options.keepBendRange = 0;
    engine().setConfigValue(options);
    // The melody goes into the first channel, where a patch brings its send effects along.
    for (size_t k = 0; k < channels.size(); ++k) {
        const int target = k == 0 ? 0 : 13;
        engine().loadPatch(target, bank, static_cast<int>(k));
        EXPECT_EQ(differences(want[k], target), std::vector<std::string>{}) << "channel " << channels[k].ch;
        EXPECT_STREQ(engine().getChanName(target), k == 0 ? "Glass Lead" : "Dusty Kit");
    }
    for (int index = firstSendGlobal; index <= lastSendGlobal; ++index)
        EXPECT_EQ(engine().program.paramValue(index), sends[index - firstSendGlobal]) << index;
    EXPECT_FALSE(engine().prmGetBPMSync());
    EXPECT_EQ(engine().prmGetBPM(), 97.5f);
}

// The host keeps the chunk with its project and hands it to a new instance when the project opens
// again: what the user set in the first comes back byte for byte, for a bank and a program request.
TEST_F(UserWork, TheChunkOfAnEditedInstanceRestoresIntoAFreshOne) {
    Ondrix& e = engine();
    edit({2, 0.0f, 743});
    edit({9, 1.0f, lastLocal});
    for (int index = 0; index < prm::firstChanLocal; ++index)
        if (index != 6) e.setParam(index, editedValue(0, index));
    e.setParam(prm::chanIndex(5, 18), 1.0f);
    e.setProgName("Night Set", -1, -1);
    e.prmSetBPMSync(false);
    e.prmSetBPM(97.5f);
    e.prmSetMode(2);
    e.prmSetCurChan(9);
    e.prmSetCurDrumSlot(9, 37);
    e.setTuningScale(3);
    e.setTuningScaleCent(4, -13);

    std::vector<std::vector<uint8_t>> taken;
    for (const bool isPreset : {false, true}) {
        taken.push_back(instance->host.getChunk(isPreset));
        ASSERT_EQ(taken.back().size(), tProgram::size);
    }

    // Beside the instance that gave it, and in a new session where the restoring instance is the
    // first again and starts from the files.
    for (const bool alone : {false, true}) {
        if (alone) instance.reset();
        for (const bool isPreset : {false, true}) {
            const std::vector<uint8_t>& chunk = taken[isPreset ? 1 : 0];
            const std::unique_ptr<tEngineInstance> fresh = opened();
            ASSERT_TRUE(fresh->built()) << fresh->error();
            ASSERT_EQ(fresh->host.setChunk(chunk, isPreset), 1);
            const std::vector<uint8_t> restored = fresh->host.getChunk(isPreset);
            ASSERT_EQ(restored.size(), chunk.size());
            std::vector<size_t> changed;
            for (size_t at = 0; at < chunk.size(); ++at)
                if (restored[at] != chunk[at]) changed.push_back(at);
            EXPECT_EQ(changed, std::vector<size_t>{})
                << (isPreset ? "program" : "bank") << (alone ? " alone" : "");
        }
    }
}

} // namespace
