// The first instance of the process loads the process-wide data and the last one saves and frees
// it, whatever the order and even when instances come and go on two threads at once; every
// instance starts with its MIDI controllers reset.
#include "instrument/callRecord.h"
#include "instrument/files/patchList.h"
#include "instrument/standIns.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/engineFixture.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// Who made each noted call with that text, in call order.
std::vector<const void*> callers(const std::string& call) {
    std::vector<const void*> found;
    for (const tCallNote& note : notedCalls())
        if (note.call == call) found.push_back(note.instance);
    return found;
}

int noted(const std::string& call) {
    return static_cast<int>(callers(call).size());
}

// Instances made by the test itself, in the fixture's temporary folders.
class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        standInAnswers = {};
        clearNotedCalls();
    }
    void TearDown() override { standInAnswers = {}; }

    std::filesystem::path configFile() const { return temp.file("user/Kestrova/Ondrix/Ondrix.con"); }

    tLogLines log;
};

TEST_F(Lifecycle, FirstBuiltLoadsAndLastDestroyedSavesAndFrees) {
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first built goes first" : "last built goes first");
        clearNotedCalls();
        log.clear();
        std::filesystem::remove(configFile());

        auto first = makeInstance();
        auto second = makeInstance();
        ASSERT_TRUE(first->built() && second->built());
        const void* const firstEngine = &first->engine();
        for (auto* each : {first.get(), second.get()}) {
            each->host.start();
            each->host.processReplacing(64);
        }
        EXPECT_EQ(callers("loadPatches()"), std::vector<const void*>{firstEngine});
        EXPECT_EQ(callers("loadUser()"), std::vector<const void*>{firstEngine});

        auto& leaving = firstGoesFirst ? first : second;
        auto& staying = firstGoesFirst ? second : first;
        const void* const stayingEngine = &staying->engine();
        leaving->close();
        EXPECT_EQ(noted("saveAutomation()"), 0);
        EXPECT_EQ(noted("freePatches()"), 0);
        EXPECT_FALSE(std::filesystem::exists(configFile()));

        staying->close();
        EXPECT_EQ(callers("saveAutomation()"), std::vector<const void*>{stayingEngine});
        EXPECT_EQ(callers("freePatches()"), std::vector<const void*>{stayingEngine});
        EXPECT_TRUE(std::filesystem::exists(configFile()));

        EXPECT_EQ(log.count("Kestrova:Ondrix: instance #1\n"), 1);
        EXPECT_EQ(log.count("Kestrova:Ondrix: instance #2\n"), 1);
        EXPECT_EQ(log.count("Kestrova:Ondrix: closing... #2\n"), 1);
        EXPECT_EQ(log.count("Kestrova:Ondrix: closing... #1\n"), 1);
        // Progress lines stay off the log file.
        std::ifstream logFile(temp.file("user/Kestrova/Ondrix/Ondrix.log"));
        const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(logged.find("closing"), std::string::npos);
        EXPECT_EQ(logged.find("instance #"), std::string::npos);
    }

    // Once all are gone, the next instance is the first again.
    clearNotedCalls();
    auto again = makeInstance();
    ASSERT_TRUE(again->built());
    EXPECT_EQ(callers("loadPatches()"), std::vector<const void*>{&again->engine()});
}

TEST_F(Lifecycle, InstancesRacingToComeAndGoLoadOnceAndSaveOnce) {
    int wrongRounds = 0;
    for (int round = 0; round < 200; ++round) {
        clearNotedCalls();
        std::unique_ptr<tEngineInstance> built[2];
        const auto onTwoThreads = [](auto work) {
            std::latch start(2);
            std::thread other([&] {
                start.arrive_and_wait();
                work(1);
            });
            start.arrive_and_wait();
            work(0);
            other.join();
        };
        onTwoThreads([&](int k) { built[k] = makeInstance(); });
        ASSERT_TRUE(built[0]->built() && built[1]->built());
        const bool loadedOnce = noted("loadPatches()") == 1;
        onTwoThreads([&](int k) { built[k]->close(); });
        if (!loadedOnce || noted("saveAutomation()") != 1 || noted("freePatches()") != 1) ++wrongRounds;
    }
    EXPECT_EQ(wrongRounds, 0);
}

TEST_F(Lifecycle, AFailedConstructionSavesNothing) {
    // Colours that load keep the start-up from writing the colour file, so that every save seen
    // comes from a last instance.
    standInAnswers.patchColorLoaded = true;

    // No host callback: the build fails, and the failed instance is both the first and the last.
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    EXPECT_EQ(noted("loadPatches()"), 1);
    EXPECT_EQ(noted("freePatches()"), 1);
    EXPECT_EQ(noted("saveAutomation()"), 0);
    EXPECT_EQ(noted("savePatchColor()"), 0);
    EXPECT_FALSE(std::filesystem::exists(configFile()));

    // A failed construction while a healthy instance lives does not stop that one from saving.
    auto healthy = makeInstance();
    ASSERT_TRUE(healthy->built());
    clearNotedCalls();
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    EXPECT_EQ(noted("freePatches()"), 0);
    healthy->close();
    EXPECT_EQ(noted("saveAutomation()"), 1);
    EXPECT_EQ(noted("savePatchColor()"), 1);
    EXPECT_TRUE(std::filesystem::exists(configFile()));
}

TEST_F(Lifecycle, FewerThanFourUserBanksAreBuiltAndWritten) {
    const tPatchList before = patchList;
    const struct {
        int userBanks;
        bool rebuilt;
    } cases[] = {{0, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userBanks);
        clearNotedCalls();
        // What the user-bank loader leaves behind it.
        patchList.firstUser = 2;
        patchList.numCategories = 2 + c.userBanks;
        auto only = makeInstance();
        ASSERT_TRUE(only->built());
        EXPECT_EQ(noted("initUser(-1)"), c.rebuilt ? 1 : 0);
        EXPECT_EQ(noted("saveUser(-1)"), c.rebuilt ? 1 : 0);
    }
    patchList = before;
}

TEST_F(Lifecycle, UnreadableSettingsAreLoggedAndTheDefaultsStay) {
    const struct {
        const char* name;
        const char* configBytes; // null: no configuration file
        int mapResult;
        std::vector<std::string> errors;
    } cases[] = {
        {"no files yet", nullptr, 3, {}},
        {"foreign configuration",
         "not a configuration file, but long enough to hold a header",
         3,
         {"[ERROR] Ondrix.con - file format doesn't matched.\n"}},
        {"controller map of an unknown version",
         nullptr,
         5,
         {"[ERROR] Ondrix.atm - file version doesn't matched.\n"}},
        {"controller map read", nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(configFile());
        if (c.configBytes) {
            std::filesystem::create_directories(configFile().parent_path());
            std::ofstream(configFile()) << c.configBytes;
        }
        standInAnswers.automationResult = c.mapResult;
        clearNotedCalls();
        log.clear();

        auto only = makeInstance();
        ASSERT_TRUE(only->built());

        std::vector<std::string> errors;
        for (const std::string& line : log.lines())
            if (line.find("Ondrix.con - ") != std::string::npos ||
                line.find("Ondrix.atm - ") != std::string::npos)
                errors.push_back(line.substr(line.find("[ERROR]")));
        EXPECT_EQ(errors, c.errors);
        // The factory assignments come back after any map that was not read.
        EXPECT_EQ(noted("resetMIDIassign(1,0)"), c.mapResult == 0 ? 1 : 2);
        only->close();
    }
}

// Each channel's controller state as the reset leaves it, kept or not.
void expectReset(const tChanMIDI& midi, int ch, bool kept) {
    EXPECT_EQ(midi.pitchBend, 8192);
    EXPECT_EQ(midi.midiVolume[0], 100.0f);
    EXPECT_EQ(midi.midiVolume[1], 100.0f);
    EXPECT_EQ(midi.midiPan[0], 64.0f);
    EXPECT_EQ(midi.midiPan[1], 64.0f);
    EXPECT_EQ(midi.midiExpression[0], 127.0f);
    EXPECT_EQ(midi.midiExpression[1], 127.0f);
    EXPECT_EQ(midi.sustain, 0);
    EXPECT_EQ(midi.sostenuto, 0);
    EXPECT_EQ(midi.nrpn, 0x7F7F);
    EXPECT_EQ(midi.rpn, 0x7F7F);
    EXPECT_EQ(midi.dataEntry, 0);
    EXPECT_EQ(midi.bankMSB, kept ? 5 : 0);
    EXPECT_EQ(midi.bankLSB, kept ? 6 : 0);
    EXPECT_EQ(midi.modulation, kept ? 7 : 0);
    EXPECT_EQ(midi.polyMode, kept ? 1 : 0);
    EXPECT_EQ(midi.rhythmPart, kept || ch == 9 ? 1 : 0);
}

using MIDIControls = EngineTest;

TEST_F(MIDIControls, ABuiltInstanceStartsCentredWithChannelTenAsRhythmPart) {
    for (int ch = 0; ch < numChannels; ++ch) {
        SCOPED_TRACE(ch);
        expectReset(engine().chanMIDI[ch], ch, false);
    }
}

TEST_F(MIDIControls, ResetTouchesOnlyItsChannelsAndKeepsWhatItIsTold) {
    const struct {
        int ch;
        bool keep;
    } cases[] = {{-1, false}, {-1, true}, {3, false}, {9, true}, {16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "channel " << c.ch << (c.keep ? " keeping" : ""));
        Ondrix& e = engine();
        for (tChanMIDI& midi : e.chanMIDI)
            midi = {1, 5, 6, 0, 7, {1, 2}, {3, 4}, {5, 6}, 99, 1, 3, 4, 5, 1};
        e.standInCallCount = 0;

        e.resetMIDIControls(c.ch, c.keep);

        int reset = 0;
        for (int ch = 0; ch < numChannels; ++ch) {
            SCOPED_TRACE(ch);
            if (c.ch < 0 || c.ch == ch) {
                expectReset(e.chanMIDI[ch], ch, c.keep);
                // The message lets the engine and the editor's wheel follow.
                ASSERT_LT(reset, e.standInCallCount);
                const Ondrix::tStandInCall& call = e.standInCalls[reset++];
                EXPECT_STREQ(call.operation, "executeEvent");
                EXPECT_EQ(std::vector<int32_t>(call.args, call.args + 4),
                          (std::vector<int32_t>{ch, 0xE0, 0, 64}));
            } else {
                EXPECT_EQ(e.chanMIDI[ch].pitchBend, 0);
                EXPECT_EQ(e.chanMIDI[ch].sustain, 1);
            }
        }
        EXPECT_EQ(e.standInCallCount, reset);
    }
}

} // namespace
