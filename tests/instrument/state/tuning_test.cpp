// Tuning scales: selecting, editing, the write-through to the configuration's user scales and the
// limits that keep every offset inside the cent table.
#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/render/melodyDsp.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineFixture.h"

#include <cmath>

namespace {

class Tuning : public EngineTest {
protected:
    // The configuration is the process's: every test leaves it as it found it.
    void SetUp() override {
        EngineTest::SetUp();
        engine().getConfigValue(&saved);
    }
    void TearDown() override {
        {
            kavoSyncScope hold(syncConfig);
            config = saved;
        }
        EngineTest::TearDown();
    }

    void setUserCents(int user, int pitchClass, int cents) {
        kavoSyncScope hold(syncConfig);
        config.userScaleCents[user][pitchClass] = cents;
    }
    int userCents(int user, int pitchClass) {
        tConfig record;
        engine().getConfigValue(&record);
        return record.userScaleCents[user][pitchClass];
    }
    int tuningEvents() {
        int count = 0;
        for (const tEditorNote& note : instance->notifications())
            if (note.index == evTuningChanged) {
                EXPECT_EQ(note.asFloat(), -1.0f);
                ++count;
            }
        return count;
    }

    tConfig saved;
};

TEST_F(Tuning, EveryPresetRetunesEachPitchClassByItsOffset) {
    for (int scale = 0; scale < numTuningPresets; ++scale) {
        engine().setTuningScale(scale);
        Ondrix::tTuningScale selected{};
        engine().getTuningScale(&selected);
        EXPECT_EQ(selected.index, scale);
        for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass) {
            SCOPED_TRACE(testing::Message()
                         << tuningScalePresetName[scale] << ", pitch class " << pitchClass);
            const int cents = engine().getTuningScaleCent(pitchClass);
            EXPECT_EQ(cents, tuningScalePresets[scale][pitchClass]);
            EXPECT_EQ(selected.cents[pitchClass], cents);
            // A note of that class, played on a sine whose root plays 440 Hz.
            const int note = 60 + pitchClass;
            const tOscPitchTerms terms{.pitch = static_cast<float>(note * pitchUnit), .rootKey = 69};
            const double hz = oscIncrement(1.0f, terms, cents);
            const double equal = 440.0 * std::exp2((note - 69) / 12.0);
            EXPECT_NEAR(1200.0 * std::log2(hz / equal), tuningScalePresets[scale][pitchClass], 0.01);
        }
    }
    EXPECT_EQ(tuningEvents(), numTuningPresets);
    engine().getTuningScale(nullptr); // nothing to fill, nothing happens
}

TEST_F(Tuning, AnEditedPresetOffsetIsLostWhenThePresetIsSelectedAgain) {
    engine().setTuningScale(6); // "Arabic Scale"
    engine().setTuningScaleCent(4, 13);
    EXPECT_EQ(engine().getTuningScaleCent(4), 13);
    EXPECT_EQ(engine().program.tuningCents[4], 13);
    engine().setTuningScale(6);
    EXPECT_EQ(engine().getTuningScaleCent(4), -50);
    // The preset table itself never changes.
    EXPECT_EQ(tuningScalePresets[6][4], -50);
}

TEST_F(Tuning, AnEditOfASelectedUserScaleReachesTheConfigurationAndItsFile) {
    setUserCents(2, 1, 11);
    engine().setTuningScale(10); // user scale 3
    EXPECT_EQ(engine().getTuningScaleCent(1), 11);
    engine().setTuningScaleCent(4, -37);
    EXPECT_EQ(engine().getTuningScaleCent(4), -37);
    EXPECT_EQ(userCents(2, 4), -37);
    EXPECT_EQ(userCents(1, 4), 0);
    EXPECT_EQ(userCents(3, 4), 0);

    // Offsets beyond the Scala import's half semitone, as the setup page accepts them, survive the
    // file too.
    engine().setTuningScaleCent(5, 80);
    ASSERT_EQ(engine().saveConfig(), 0);
    setUserCents(2, 4, 0);
    setUserCents(2, 5, 0);
    ASSERT_EQ(engine().loadConfig(), 0);
    EXPECT_EQ(userCents(2, 4), -37);
    EXPECT_EQ(userCents(2, 5), 80);

    // While a preset is selected, an edit stays in the program.
    engine().setTuningScale(1);
    engine().setTuningScaleCent(4, 5);
    for (int user = 0; user < 8; ++user)
        EXPECT_EQ(userCents(user, 4), user == 2 ? -37 : 0) << user;
}

TEST_F(Tuning, ANumberThatNamesNoScaleSelectsTheFirst) {
    struct tCase {
        int number;
        uint32_t programNumber; // what the program holds before the call
        int32_t selected;
    };
    for (const tCase& c : {tCase{16, 3, 0}, tCase{1000, 3, 0}, tCase{-1, static_cast<uint32_t>(-3), 0},
                           tCase{-1, 7, 7}, tCase{-1, 16, 0}, tCase{-2, 9, 9}, tCase{15, 0, 15}}) {
        SCOPED_TRACE(testing::Message() << c.number << " with the program at " << c.programNumber);
        engine().setTuningScale(6);
        engine().program.tuningIndex = c.programNumber;
        engine().setTuningScale(c.number);
        EXPECT_EQ(static_cast<int32_t>(engine().program.tuningIndex), c.selected);
        for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass) {
            const int32_t expected = c.selected < numTuningPresets
                                         ? tuningScalePresets[c.selected][pitchClass]
                                         : userCents(c.selected - 8, pitchClass);
            EXPECT_EQ(engine().getTuningScaleCent(pitchClass), expected) << pitchClass;
        }
    }
}

TEST_F(Tuning, ReselectingTheProgramsScaleReplacesOffsetsItCameWith) {
    // A program restored from a host chunk with offsets of its own, and a number out of range.
    engine().program.tuningIndex = 3;
    for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass)
        engine().program.tuningCents[pitchClass] = 500 - pitchClass;
    EXPECT_EQ(engine().getTuningScaleCent(0), 99); // read within the cent table's reach
    engine().setTuningScale(-1);
    for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass)
        EXPECT_EQ(engine().program.tuningCents[pitchClass], tuningScalePresets[3][pitchClass]);
}

TEST_F(Tuning, OffsetsStayInsideTheCentTable) {
    struct tCase {
        int given;
        int kept;
    };
    for (const tCase& c : {tCase{150, 99}, tCase{-150, -99}, tCase{99, 99}, tCase{-99, -99}, tCase{0, 0},
                           tCase{INT32_MAX, 99}, tCase{INT32_MIN, -99}}) {
        engine().setTuningScale(12); // user scale 5
        engine().setTuningScaleCent(7, c.given);
        EXPECT_EQ(engine().getTuningScaleCent(7), c.kept) << c.given;
        EXPECT_EQ(userCents(4, 7), c.kept) << c.given;
    }
    // A pitch class outside 0..11 changes nothing and reads the nearest class.
    engine().setTuningScale(6);
    engine().setTuningScaleCent(12, 40);
    engine().setTuningScaleCent(-1, 40);
    for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass)
        EXPECT_EQ(engine().getTuningScaleCent(pitchClass), tuningScalePresets[6][pitchClass]);
    EXPECT_EQ(engine().getTuningScaleCent(12), tuningScalePresets[6][11]);
    EXPECT_EQ(engine().getTuningScaleCent(-5), tuningScalePresets[6][0]);
}

} // namespace
