// A musician's work on its way to the user folder and back: every stored value of a channel the
// user edited comes back as it was, in the same instance and in one that reads the files again.
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int lastLocal = prm::lastChanLocal;
constexpr int firstSendGlobal = prm::sfxParam, lastSendGlobal = prm::numGlobal - 1;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        e.setParam(prm::chanIndex(c.ch, prm::chanMode), c.mode);
        for (int local = prm::chanMode + 1; local <= lastLocal; ++local)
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
        for (int local = prm::chanMode; local <= lastStoredLocal; ++local)
            values.push_back(value(ch, local));
        return values;
    }
    // The differences "local: want -> got", apart from what a load keeps of the target channel.
    std::vector<std::string> differences(const std::vector<float>& want, int ch) {
        std::vector<std::string> found;
        for (size_t i = 0; i < want.size(); ++i) {
            const int local = prm::chanMode + static_cast<int>(i);
            if (local == prm::chanLink || local == prm::seqPart) continue;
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
    e.setParam(prm::chanIndex(5, prm::chanOn), 1.0f);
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

// Assignments made by learning, by the menus and in the host map are kept by the last instance
// and found again by the next start.
TEST_F(UserWork, ControllerAssignmentsAndTheHostMapSurviveARestart) {
    engine().resetMIDIassign(true, false);
    // The menu arms "Filter.Env.Amount" of the melody row; the next controller is learnt.
    constexpr int learnt = 728 - assignBaseMD;
    {
        kavoSyncScope hold(syncConfig);
        MIDIASSIGN_MD[0][learnt].state |= tMIDIAssign::armed;
    }
    countMIDIassign();
    instance->host.sendMidi({{0, 0xB0, 20, 90}});
    instance->host.processReplacing(64);
    ASSERT_EQ(MIDIASSIGN_MD[0][learnt].code, 20);
    engine().regMIDIassignSQ(130, 37 + 5, 0.25f, 0.75f, true);
    engine().regMIDIassignMD(1, 131, prm::drumSlotLocal(40, prm::drumVolume), 0.1f, 0.9f, false);
    AUTOMATION_PRM[3] = prm::chanIndex(9, prm::drumSlotLocal(40, prm::drumVolume)) + 1;
    AUTOMATION_PRM[127] = prm::numParams;
    rebuildAutomationIDX();

    const auto tables = [] {
        std::vector<uint8_t> bytes;
        const auto add = [&](const void* at, size_t size) {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(at),
                         static_cast<const uint8_t*>(at) + size);
        };
        add(MIDIASSIGN_GL, sizeof MIDIASSIGN_GL);
        add(MIDIASSIGN_CH, sizeof MIDIASSIGN_CH);
        add(MIDIASSIGN_SQ, sizeof MIDIASSIGN_SQ);
        add(MIDIASSIGN_MD, sizeof MIDIASSIGN_MD);
        add(MIDIASSIGN_CT, sizeof MIDIASSIGN_CT);
        add(AUTOMATION_PRM, sizeof AUTOMATION_PRM);
        add(AUTOMATION_IDX, sizeof AUTOMATION_IDX);
        return bytes;
    };
    const std::vector<uint8_t> before = tables();

    instance.reset();
    clearMIDIassign();
    std::fill(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), 0);
    rebuildAutomationIDX();
    instance = opened();
    ASSERT_TRUE(instance->built()) << instance->error();
    EXPECT_TRUE(tables() == before);
    EXPECT_EQ(AUTOMATION_IDX[prm::numParams - 1], 128);
}

// Every option of the setup page, user scales at the ends of their range, the skin and its scale
// come back after all instances closed. Only the two switches every start turns on stay on.
TEST_F(UserWork, TheConfigurationSurvivesARestart) {
    tConfig options;
    engine().getConfigValue(&options);
    options.velocityCurve = 6;
    options.drumMasterTranspose = options.drumMasterTune = options.keepTempo = 1;
    options.keepBendRange = options.ramsSwitch = 1;
    options.mixDown = options.computerKeyboard = 1;
    options.autoLoadPatch = 0;
    options.paramHover = 0;
    options.showAssignMap = 1;
    options.rxProgramChange = options.rxSpare = options.rxExpression = options.rxSostenuto = 0;
    options.rxSustain = options.rxNRPN = options.rxRPN = options.rxOmni = 0;
    options.tuningScale = 13;
    for (int scale = 0; scale < 8; ++scale)
        for (int pitch = 0; pitch < 12; ++pitch)
            options.userScaleCents[scale][pitch] = (scale * 12 + pitch) % 2 ? 99 - pitch : -99 + scale;
    options.seqPartFollow = options.rxVolume = options.rxPan = 0;
    std::snprintf(options.skinName, sizeof options.skinName, "%s", "Slate Night");
    options.uiScale = 275;
    options.subVoices = 2;
    engine().setConfigValue(options);

    instance.reset();
    instance = opened();
    ASSERT_TRUE(instance->built()) << instance->error();
    tConfig back;
    engine().getConfigValue(&back);
    EXPECT_EQ(std::memcmp(&back, &options, sizeof options), 0);
    EXPECT_EQ(back.uiScale, 275u);
    EXPECT_EQ(back.userScaleCents[7][11], 88);
}

// A user patch chosen as the initial preset opens in the first channel of the next session.
TEST_F(UserWork, AUserPatchChosenAsInitialPresetOpensTheNextSession) {
    const int bank = patchList.firstUser + 1;
    edit({0, 0.0f, 743});
    const std::vector<float> want = stored(0, 743);
    ASSERT_EQ(engine().savePatch(bank, 7, false), 0);
    ASSERT_TRUE(engine().saveUser(bank));
    ASSERT_TRUE(engine().setInitialPreset(bank, 7));

    instance.reset();
    instance = opened();
    ASSERT_TRUE(instance->built()) << instance->error();
    int category = -1, patch = -1;
    ASSERT_TRUE(engine().getCurPatch(0, &category, &patch));
    EXPECT_EQ(category, bank);
    EXPECT_EQ(patch, 7);
    EXPECT_STREQ(engine().getChanName(0), "Glass Lead");
    // Every start that reads a configuration file keeps the channels' bend ranges on loads.
    EXPECT_EQ(differences(want, 0),
              std::vector<std::string>{"704: " + std::to_string(want[704 - prm::chanMode]) + " -> " +
                                       std::to_string(2.0f / 24.0f)});
}

// Two instances store at once, as two editors of one host may: whoever reads the user files
// meanwhile finds each one whole, as one save or the other left it.
TEST_F(UserWork, TwoInstancesSavingAtOnceLeaveWholeFiles) {
    const int bank = patchList.firstUser;
    ASSERT_TRUE(engine().saveUser(bank));
    ASSERT_TRUE(engine().savePatchColor());
    ASSERT_EQ(engine().saveConfig(), 0);
    const std::string folder = temp.file("user/Kestrova/Ondrix/");
    const std::vector<std::string> files = {folder + "120 User 1.usr", folder + "Ondrix.plc",
                                            folder + "Ondrix.con"};
    std::vector<std::string> whole;
    for (const std::string& file : files)
        whole.push_back(contents(file));

    const std::unique_ptr<tEngineInstance> other = opened();
    ASSERT_TRUE(other->built()) << other->error();
    std::atomic<bool> saving{true};
    std::atomic<int> failures{0};
    const auto save = [&](Ondrix& e) {
        for (int round = 0; round < 20; ++round) {
            if (!e.saveUser(bank) || !e.savePatchColor() || e.saveConfig() != 0) ++failures;
        }
    };
    std::vector<std::string> torn;
    std::thread reader([&] {
        while (saving.load()) {
            for (size_t k = 0; k < files.size(); ++k)
                if (contents(files[k]) != whole[k]) torn.push_back(files[k]);
        }
    });
    std::thread first([&] { save(engine()); });
    std::thread second([&] { save(other->engine()); });
    first.join();
    second.join();
    saving = false;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn, std::vector<std::string>{});
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

} // namespace
