// The configuration as the instrument's operations reach it: the shared record, its file in the
// user folder, the locks held while the file is written, and the editor events of a skin change.
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "instrument/syncConfig.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/configFileBytes.h"
#include "tests/support/engineFixture.h"

namespace {

class OndrixConfig : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine().loadDefaultConfig();
        path = std::string(engine().getPathUser().c()) + "Ondrix.con";
    }
    void TearDown() override {
        configWriteSeam = nullptr;
        EngineTest::TearDown();
    }
    tConfig current() {
        tConfig record;
        engine().getConfigValue(&record);
        return record;
    }

    std::string path;
};

TEST_F(OndrixConfig, MissingFileLeavesTheDefaultsAndAnyLoadedFileSetsBendRangeAndRAMs) {
    ASSERT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(engine().loadConfig(), 3);
    EXPECT_EQ(current().keepBendRange, 0);
    EXPECT_EQ(current().ramsSwitch, 1);

    tPayload payload;
    payload.u32(0, 1).u8(9, 0).text(419, "Dark").u32(451, 100).u8(455, 8);
    spill(path, configFile(0x01040404, 456, payload.bytes, false));
    EXPECT_EQ(engine().loadConfig(), 0);
    EXPECT_EQ(current().velocityCurve, 1);
    EXPECT_EQ(current().keepBendRange, 1);
    EXPECT_EQ(current().ramsSwitch, 1);
    EXPECT_STREQ(current().skinName, "Dark");

    spill(path, configFile(0x02000000, 456, payload.bytes, false));
    engine().loadDefaultConfig();
    EXPECT_EQ(engine().loadConfig(), 5);
    EXPECT_EQ(current().velocityCurve, 3);
}

TEST_F(OndrixConfig, SetConfigValueStoresAndSavesWithoutHoldingTheAudioLocks) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    configWriteSeam = [&] {
        entered.set_value();
        released.wait();
    };
    tConfig changed = current();
    changed.velocityCurve = 5;
    changed.mixDown = 1;
    std::thread saver([&] { engine().setConfigValue(changed); });
    entered.get_future().wait();
    // The record is already in place while the file is being written, and every audio block
    // (instance lock, then syncConfig) can run meanwhile.
    const bool configFree = lockIsFree(syncConfig);
    const bool instanceFree = lockIsFree(instanceLockOf(engine()));
    // Read only when the locks are free, or this would wait for the save that waits for it.
    const int curveDuring = configFree && instanceFree ? current().velocityCurve : -1;
    release.set_value();
    saver.join();

    EXPECT_TRUE(configFree);
    EXPECT_TRUE(instanceFree);
    EXPECT_EQ(curveDuring, 5);
    const std::string bytes = slurp(path);
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(bytes[48], 5);
    EXPECT_EQ(bytes[48 + 8], 1);
}

// Two editors each change one field of a copy read at their last idle: through changeConfigValue
// neither undoes the other's change, in the record and in the file.
TEST_F(OndrixConfig, AChangeOfOneFieldKeepsWhatAnotherInstanceChangedMeanwhile) {
    auto other = makeInstance();
    ASSERT_TRUE(other->built()) << other->error();
    const tConfig copy = current();
    ASSERT_NE(copy.velocityCurve, 6);
    ASSERT_EQ(copy.mixDown, 0);

    other->engine().changeConfigValue([](tConfig& record) { record.velocityCurve = 6; });
    bool locksHeld = false;
    engine().changeConfigValue([&](tConfig& record) {
        locksHeld = !lockIsFree(syncConfig) && !lockIsFree(instanceLockOf(engine()));
        record.mixDown = 1;
    });

    EXPECT_TRUE(locksHeld);
    EXPECT_EQ(current().velocityCurve, 6);
    EXPECT_EQ(current().mixDown, 1);
    const std::string bytes = slurp(path);
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(bytes[48], 6);
    EXPECT_EQ(bytes[48 + 8], 1);
}

// The editor, told the skin changed, takes the name from a copy of the record and never reads
// through the entry's pointer: by the time the entry is queued, the record holds the stored name.
TEST_F(OndrixConfig, TheSkinNameIsInTheRecordWhenTheEditorIsTold) {
    class tSkinReader final : public AEffEditor, public kavoVSTParamQueue {
    public:
        explicit tSkinReader(Ondrix& engine) : engine(engine) {}
        void addParamChange(int index, void* value) override {
            (void)value;
            if (index != evSkin) return;
            tConfig copy;
            engine.getConfigValue(&copy);
            names.push_back(copy.skinName);
        }
        Ondrix& engine;
        std::vector<std::string> names;
    };
    auto* reader = new tSkinReader(engine());
    AEffEditor* const recorder = engine().getEditor();
    engine().setEditor(reader); // the instance deletes it
    delete recorder;

    engine().setSkin("Dark", 0);
    engine().setSkin("../../etc", 0);
    EXPECT_EQ(reader->names, (std::vector<std::string>{"Dark", "Default"}));
}

TEST_F(OndrixConfig, SaveThenLoadKeepsTheRecord) {
    tConfig changed = current();
    changed.keepBendRange = 1;
    changed.tuningScale = 11;
    changed.userScaleCents[2][5] = -33;
    changed.uiScale = 1;
    engine().setConfigValue(changed);
    engine().loadDefaultConfig();
    ASSERT_EQ(engine().loadConfig(), 0);
    EXPECT_EQ(std::memcmp(&changed, &config, sizeof changed), 0);
}

TEST_F(OndrixConfig, SkinWithoutANameOnlyTellsTheEditorTheScale) {
    instance->clearNotifications();
    engine().setSkin("", 150);
    EXPECT_EQ(instance->notifications(), (std::vector<tEditorNote>{{evScale, 150}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_STREQ(current().skinName, "Default");
}

TEST_F(OndrixConfig, SkinNameIsStoredSavedAndSentToTheEditor) {
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        {"Dark", "Dark"},
        {"../../etc", "Default"},
        {"a\\b", "Default"},
        {"A skin name longer than thirty-one bytes", "A skin name longer than thirty-"},
        // A cut at 31 bytes would split the two-byte "é" at bytes 30 and 31.
        {"Skin with an accent at the endé", "Skin with an accent at the end"},
    };
    for (const Case& c : cases) {
        instance->clearNotifications();
        engine().setSkin(c.name, 0);
        EXPECT_STREQ(current().skinName, c.stored) << c.name;
        EXPECT_EQ(instance->notifications(),
                  (std::vector<tEditorNote>{{evSkin, reinterpret_cast<uintptr_t>(config.skinName)}}))
            << c.name;
        const std::string bytes = slurp(path);
        ASSERT_EQ(bytes.size(), 504u) << c.name;
        EXPECT_STREQ(bytes.c_str() + 48 + 419, c.stored) << c.name;
    }
}

} // namespace
