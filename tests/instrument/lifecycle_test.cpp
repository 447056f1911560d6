// The first instance of the process loads the process-wide data and the last one saves and frees
// it, whatever the order and even when instances come and go on two threads at once; every
// instance starts with its MIDI controllers reset.
#include "framework/core/kavoTime.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/backupFile.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "platform/vst24/vstEntry.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/instrument/files/automationFileBytes.h"
#include "tests/support/callRecord.h"
#include "tests/support/engineCallRecorder.h"
#include "tests/support/engineFixture.h"
#include "tests/support/logLines.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/bankImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// The file's identity on disk: a save through a temporary file gives the target a new one.
ino_t fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Instances made by the test itself, in the fixture's temporary folders.
// The application folder holds one patch bank, so that loading and freeing the banks shows in the
// patch list and in the log; the user banks follow it in the list.
class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        clearNotedCalls();
        const std::filesystem::path bank = temp.file("app/Kestrova/Ondrix/000 Probe.pth");
        std::filesystem::create_directories(bank.parent_path());
        ASSERT_EQ(writeBankFile(bank.c_str(), patchBankImage({{"Probe", 1, {{"", {0.0f}}}, {}}})), 0);
        mapSaves = 0;
        automationWriteSeam = [this] { ++mapSaves; };
    }
    int loadedBanks() const { return log.count("Kestrova:Ondrix: Total 1 Patches"); }
    int loadedUserBanks() const { return log.count("Kestrova:Ondrix: Total User "); }
    static constexpr int loadedCategories = 1 + minUserBanks;
    void TearDown() override {
        automationWriteSeam = nullptr;
        backupClockSeam = nullptr;
    }

    std::filesystem::path configFile() const { return temp.file("user/Kestrova/Ondrix/Ondrix.con"); }
    std::filesystem::path mapFile() const { return temp.file("user/Kestrova/Ondrix/Ondrix.atm"); }
    std::filesystem::path userFile(const std::string& name) const {
        return temp.file("user/Kestrova/Ondrix/" + name);
    }

    tLogLines log;
    std::atomic<int> mapSaves{0};
};

TEST_F(Lifecycle, FirstBuiltLoadsAndLastDestroyedSavesAndFrees) {
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first built goes first" : "last built goes first");
        clearNotedCalls();
        log.clear();
        mapSaves = 0;
        std::filesystem::remove(configFile());
        std::filesystem::remove(mapFile());

        auto first = makeInstance();
        EXPECT_EQ(loadedUserBanks(), 1);
        auto second = makeInstance();
        ASSERT_TRUE(first->built() && second->built());
        for (auto* each : {first.get(), second.get()}) {
            each->host.start();
            each->host.processReplacing(64);
        }
        EXPECT_EQ(loadedBanks(), 1);
        EXPECT_EQ(loadedUserBanks(), 1);

        auto& leaving = firstGoesFirst ? first : second;
        auto& staying = firstGoesFirst ? second : first;
        leaving->close();
        EXPECT_EQ(mapSaves, 0);
        EXPECT_EQ(patchList.numCategories, loadedCategories);
        EXPECT_FALSE(std::filesystem::exists(configFile()));
        EXPECT_FALSE(std::filesystem::exists(mapFile()));

        const auto colours = fileIdentity(userFile(patchColorFileName)); // the start-up wrote it
        staying->close();
        EXPECT_EQ(mapSaves, 1);
        EXPECT_NE(fileIdentity(userFile(patchColorFileName)), colours); // written again on the way out
        EXPECT_EQ(patchList.numCategories, 0);
        EXPECT_TRUE(std::filesystem::exists(configFile()));
        EXPECT_TRUE(std::filesystem::exists(mapFile()));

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
    log.clear();
    auto again = makeInstance();
    ASSERT_TRUE(again->built());
    EXPECT_EQ(loadedUserBanks(), 1);
    EXPECT_EQ(patchList.numCategories, loadedCategories);
}

TEST_F(Lifecycle, InstancesRacingToComeAndGoLoadOnceAndSaveOnce) {
    int wrongRounds = 0;
    for (int round = 0; round < 200; ++round) {
        clearNotedCalls();
        mapSaves = 0;
        log.clear();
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
        const bool loadedOnce = loadedUserBanks() == 1 && patchList.numCategories == loadedCategories;
        onTwoThreads([&](int k) { built[k]->close(); });
        if (!loadedOnce || mapSaves != 1 || patchList.numCategories != 0) ++wrongRounds;
    }
    EXPECT_EQ(wrongRounds, 0);
}

TEST_F(Lifecycle, AFailedConstructionSavesNothing) {
    // Colours that load keep the start-up from writing the colour file, so that every save seen
    // comes from a last instance. Their one record names a category that is not loaded, which no
    // save would write again.
    tBankImage colours;
    tByteWriter out(colours, tByteOrder::machine);
    out.putBankHeader(dataPatchColor, patchColorVersion);
    out.put<int32_t>(1);
    out.put<uint32_t>(777);
    out.put<int32_t>(0);
    ASSERT_EQ(writeBankFile(userFile(patchColorFileName).c_str(), colours), 0);
    const ino_t written = fileIdentity(userFile(patchColorFileName));

    // No host callback: the build fails, and the failed instance is both the first and the last.
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    EXPECT_EQ(loadedBanks(), 1);
    EXPECT_EQ(patchList.numCategories, 0);
    EXPECT_EQ(mapSaves, 0);
    EXPECT_EQ(fileIdentity(userFile(patchColorFileName)), written);
    EXPECT_FALSE(std::filesystem::exists(configFile()));

    // A failed construction while a healthy instance lives does not stop that one from saving.
    auto healthy = makeInstance();
    ASSERT_TRUE(healthy->built());
    clearNotedCalls();
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    EXPECT_EQ(patchList.numCategories, loadedCategories);
    EXPECT_EQ(fileIdentity(userFile(patchColorFileName)), written);
    healthy->close();
    EXPECT_EQ(mapSaves, 1);
    EXPECT_NE(fileIdentity(userFile(patchColorFileName)), written);
    EXPECT_TRUE(std::filesystem::exists(configFile()));
}

// Without a factory bank anywhere the instrument opens, answers its host and plays silence; one
// error line, on the console and in the log file, names every folder it looked in, once in the
// process however many instances come and go. (Each test runs in a process of its own.)
TEST(MissingFactoryData, OneErrorLineNamesEveryFolderSearched) {
    tTempFolder temp;
    unsetenv("KAVO_APP_DATA_ROOT");
    setenv("XDG_DATA_DIRS", (temp.file("a") + ":" + temp.file("b")).c_str(), 1);
    // A product folder with no factory bank in it holds no factory data.
    std::filesystem::create_directories(temp.file("a/Kestrova/Ondrix"));
    std::ofstream(temp.file("a/Kestrova/Ondrix/120 User 1.usr")) << "x";
    tLogLines log;
    for (int round = 0; round < 2; ++round) {
        tEngineInstance one;
        tEngineInstance two;
        ASSERT_TRUE(one.built() && two.built()) << one.error();
        one.host.start();
        one.host.processReplacing(512);
        EXPECT_EQ(one.host.effectName(), "Ondrix");
    }
    const std::string line =
        "[ERROR] Kestrova:Ondrix: No factory data found; searched: " + temp.file("a/Kestrova/Ondrix/") +
        ", " + temp.file("b/Kestrova/Ondrix/") + "\n";
    EXPECT_EQ(log.count(line), 1);
    std::ifstream file(temp.file("user/Kestrova/Ondrix/Ondrix.log"));
    int inFile = 0;
    for (std::string text; std::getline(file, text);)
        inFile += (text + "\n").ends_with(line) ? 1 : 0;
    EXPECT_EQ(inFile, 1);
}

// A FIFO where a data file or the log is expected would block the opening, and with it a host's
// plug-in scan, for ever: every one is refused like a file that cannot be read.
TEST(FifosInPlaceOfFiles, TheInstrumentStillOpens) {
    tTempFolder temp;
    for (const char* name : {"app/Kestrova/Ondrix/000 Basic.smp", "app/Kestrova/Ondrix/000 Basic Waves.wvt",
                             "app/Kestrova/Ondrix/000 Melody.pth", "user/Kestrova/Ondrix/120 User 1.usr",
                             "user/Kestrova/Ondrix/Ondrix.plc", "user/Kestrova/Ondrix/Ondrix.con",
                             "user/Kestrova/Ondrix/Ondrix.atm", "user/Kestrova/Ondrix/Ondrix.log"}) {
        std::filesystem::create_directories(std::filesystem::path(temp.file(name)).parent_path());
        ASSERT_EQ(mkfifo(temp.file(name).c_str(), 0600), 0) << name;
    }
    tLogLines log;
    tEngineInstance instance;
    ASSERT_TRUE(instance.built()) << instance.error();
    instance.host.start();
    instance.host.processReplacing(512);
    EXPECT_EQ(instance.host.effectName(), "Ondrix");
}

TEST_F(Lifecycle, FewerThanFourUserBanksAreBuiltAndWritten) {
    const struct {
        int userBanks;
        bool rebuilt;
    } cases[] = {{0, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userBanks);
        std::filesystem::remove_all(userFile(""));
        std::vector<ino_t> before;
        for (int k = 0; k < c.userBanks; ++k) {
            tBankImage bank = patchBankImage({{"Mine", 1, {{"", {0.0f}}}, {0.0f}}});
            std::copy_n(dataFileIdent(dataUser), dataIdentSize, bank.begin());
            const std::string name = std::to_string(130 + k) + " Mine.usr";
            ASSERT_EQ(writeBankFile(userFile(name).c_str(), bank), 0);
            before.push_back(fileIdentity(userFile(name)));
        }
        auto only = makeInstance();
        ASSERT_TRUE(only->built());
        EXPECT_EQ(patchList.numCategories - patchList.firstUser, minUserBanks);
        int banksOnDisk = 0;
        for (const auto& entry : std::filesystem::directory_iterator(userFile("")))
            banksOnDisk += entry.path().extension() == userBankExtension ? 1 : 0;
        EXPECT_EQ(banksOnDisk, minUserBanks);
        // Every bank is written again, the ones that were read too.
        for (int k = 0; k < c.userBanks; ++k)
            EXPECT_EQ(fileIdentity(userFile(std::to_string(130 + k) + " Mine.usr")) != before[k], c.rebuilt);
        only->close();
    }
}

// A settings file that is there but cannot be used may come from a newer version or be damaged
// only partway: it is kept aside before anything writes over it, and the defaults take its place.
TEST_F(Lifecycle, UnreadableSettingsAreLoggedKeptAsABackupAndTheDefaultsStay) {
    tAtmFile ownMap;
    ownMap.tables[atmGL][0].code = 20;
    tAtmFile newerMap;
    newerMap.version = 7;
    tAtmFile damagedMap;
    damagedMap.countOverride[atmSQ] = -1;
    const auto colourFile = [](uint32_t version, int32_t numColors) {
        tBankImage image;
        tByteWriter out(image, tByteOrder::machine);
        out.putBankHeader(dataPatchColor, version);
        out.put<int32_t>(1);
        out.put<uint32_t>(777);
        out.put<int32_t>(numColors);
        return std::optional<tBankImage>(image);
    };

    const struct {
        const char* name;
        const char* configBytes;           // null: no configuration file
        std::optional<tAtmFile> map;       // none: no controller map file
        std::optional<tBankImage> colours; // none: no colour file
        std::vector<std::string> errors;
        std::vector<std::string> kept; // the files moved aside
    } cases[] = {
        {"no files yet", nullptr, std::nullopt, std::nullopt, {}, {}},
        {"foreign configuration",
         "not a configuration file, but long enough to hold a header",
         std::nullopt,
         std::nullopt,
         {"[ERROR] Ondrix.con - file format doesn't matched.\n"},
         {"Ondrix.con"}},
        {"controller map of an unknown version",
         nullptr,
         newerMap,
         std::nullopt,
         {"[ERROR] Ondrix.atm - file version doesn't matched.\n"},
         {"Ondrix.atm"}},
        {"damaged controller map",
         nullptr,
         damagedMap,
         std::nullopt,
         {"[ERROR] Ondrix.atm - file has invalid data.\n"},
         {"Ondrix.atm"}},
        {"controller map read", nullptr, ownMap, std::nullopt, {}, {}},
        {"colours read", nullptr, std::nullopt, colourFile(patchColorVersion, 0), {}, {}},
        {"colours of a newer version",
         nullptr,
         std::nullopt,
         colourFile(patchColorVersion + 1, 0),
         {},
         {patchColorFileName}},
        {"colours damaged partway",
         nullptr,
         std::nullopt,
         colourFile(patchColorVersion, 1000),
         {},
         {patchColorFileName}},
    };
    backupClockSeam = [] { return kavoTime::time2microsec(kavoTime(2031, 4, 9, 17, 5, 42, 0)); };
    const std::string stamp = ".2031-04-09 17-05-42.bak";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(userFile(""));
        std::filesystem::create_directories(userFile(""));
        if (c.configBytes) std::ofstream(configFile()) << c.configBytes;
        if (c.map) spill(mapFile().string(), c.map->bytes());
        if (c.colours) {
            ASSERT_EQ(writeBankFile(userFile(patchColorFileName).c_str(), *c.colours), 0);
        }
        std::vector<std::pair<std::string, std::string>> before; // each kept file's name and bytes
        for (const std::string& name : c.kept)
            before.emplace_back(name, slurp(userFile(name).string()));
        log.clear();

        auto only = makeInstance();
        ASSERT_TRUE(only->built());

        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        for (const std::string& line : log.lines()) {
            if (line.find("[ERROR] Ondrix.con - ") != std::string::npos ||
                line.find("[ERROR] Ondrix.atm - ") != std::string::npos)
                errors.push_back(line.substr(line.find("[ERROR]")));
            if (line.find("(warning) ") != std::string::npos && line.find(".bak") != std::string::npos)
                warnings.push_back(line);
        }
        EXPECT_EQ(errors, c.errors);
        // The factory assignments (CC 1 on "LFO.Level" among them) come back after any map that was
        // not read.
        const bool mapRead = c.map && c.map->version == ownMap.version && !c.map->countOverride[atmSQ];
        EXPECT_EQ(MIDIASSIGN_MD[0][709 - 698].code, mapRead ? 0 : 1);
        EXPECT_EQ(MIDIASSIGN_GL[0].code, mapRead ? 20 : 0);

        // Each file kept says where it went, in the log file too.
        ASSERT_EQ(warnings.size(), c.kept.size());
        for (std::size_t k = 0; k < c.kept.size(); ++k) {
            const std::string backup = userFile(c.kept[k]).string() + stamp;
            EXPECT_NE(warnings[k].find(backup), std::string::npos) << warnings[k];
        }
        const std::string logged = slurp(userFile("Ondrix.log").string());
        for (const std::string& name : c.kept)
            EXPECT_NE(logged.find(userFile(name).string() + stamp), std::string::npos) << name;
        only->close();

        // The saves of the last instance wrote fresh files, and the backups are still as they came.
        int backups = 0;
        for (const auto& entry : std::filesystem::directory_iterator(userFile("")))
            backups += entry.path().extension() == ".bak" ? 1 : 0;
        EXPECT_EQ(backups, static_cast<int>(c.kept.size()));
        for (const auto& [name, bytes] : before) {
            EXPECT_EQ(slurp(userFile(name).string() + stamp), bytes) << name;
            EXPECT_NE(slurp(userFile(name).string()), bytes) << name;
        }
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
        tEngineCallRecorder calls;

        e.resetMIDIControls(c.ch, c.keep);

        std::vector<std::string> messages;
        for (int ch = 0; ch < numChannels; ++ch) {
            SCOPED_TRACE(ch);
            if (c.ch < 0 || c.ch == ch) {
                expectReset(e.chanMIDI[ch], ch, c.keep);
                // The message lets the engine and the editor's wheel follow.
                const char hex[] = "0123456789ABCDEF";
                messages.push_back(std::string("midi(E") + hex[ch] + " 00 40)");
            } else {
                EXPECT_EQ(e.chanMIDI[ch].pitchBend, 0);
                EXPECT_EQ(e.chanMIDI[ch].sustain, 1);
            }
        }
        EXPECT_EQ(calls.texts({tEngineCall::tKind::midi}), messages);
    }
}

} // namespace
