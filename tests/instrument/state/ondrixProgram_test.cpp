// The program of an instance as the host and the editor reach it: the chunk, program selection,
// names, the patch records, the range check and the initial preset.
#include "framework/shell/KestrovaVST.h"
#include "instrument/Ondrix.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"
#include "tests/instrument/state/programChunks.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace programChunks;

bool sameRecord(const tProgram& a, const tProgram& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<uint8_t> bytesOf(const tProgram& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return {bytes, bytes + sizeof record};
}

// Notes of one event number, in order.
std::vector<tEditorNote> notesOf(const std::vector<tEditorNote>& notes, int index) {
    std::vector<tEditorNote> found;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(found),
                 [&](const tEditorNote& note) { return note.index == index; });
    return found;
}

// Two engine states hold the same values, apart from which effect objects their slots own.
bool sameEngineState(const tEngineState& a, const tEngineState& b) {
    const auto withoutEffects = [](const tEngineState& state) {
        auto copy = std::make_unique<tEngineState>();
        std::memcpy(static_cast<void*>(copy.get()), &state, sizeof state);
        for (tSFX& slot : copy->sfx)
            slot.effect = nullptr;
        for (tChanState& chan : copy->chan)
            for (tIFX& slot : chan.ifx)
                slot.effect = nullptr;
        return copy;
    };
    const auto left = withoutEffects(a), right = withoutEffects(b);
    return std::memcmp(static_cast<const void*>(left.get()), right.get(), sizeof a) == 0;
}

// An instance that records, in order, the silencing and the values it applies.
class SpyOndrix : public Ondrix {
public:
    struct Call {
        char what; // 'S' silence, 'P' a parameter value
        int arg;   // channel or index
    };

    using Ondrix::Ondrix;
    void allSoundOff(int ch, bool keepInserts) override {
        calls.push_back({'S', ch});
        Ondrix::allSoundOff(ch, keepInserts);
    }
    void setParam(int index, float value) override {
        calls.push_back({'P', index});
        Ondrix::setParam(index, value);
    }

    std::vector<Call> calls;
};

AEffect* spyEntry(audioMasterCallback hostCallback) {
    auto* spy = new SpyOndrix(hostCallback);
    if (spy->constructorFailed) {
        delete spy;
        return nullptr;
    }
    return spy->getAeffect();
}

// The process-wide patch list and configuration as a test sets them, restored afterwards. The
// categories a test adds make the whole list: the banks of the start-up are set aside meanwhile
// and come back with restore(), which must run while the instance that loaded them lives.
class ProcessStateScope {
public:
    ProcessStateScope() : savedConfig(config) {}
    ~ProcessStateScope() {
        kavoSyncScope hold(syncConfig);
        config = savedConfig;
    }
    ProcessStateScope(const ProcessStateScope&) = delete;
    ProcessStateScope& operator=(const ProcessStateScope&) = delete;

    // Loads a category of numPatches patches under its number at the next list position; the
    // patches themselves are not there, only their count.
    void addCategory(int number, int numPatches) {
        if (!setAside) {
            aside = patchList;
            asideSeqn = seqnPatch;
            patchList = tPatchList{};
            seqnPatch = emptyBankNumberTable();
            setAside = true;
        }
        const int position = patchList.numCategories++;
        patchList.categories[position] = tPatchCategory{};
        patchList.categories[position].number = number;
        patchList.categories[position].numPatches = numPatches;
        seqnPatch[number] = position;
    }
    void restore() {
        if (!setAside) return;
        patchList = aside;
        seqnPatch = asideSeqn;
        setAside = false;
    }

private:
    bool setAside = false;
    tPatchList aside;
    tBankNumberTable asideSeqn;
    tConfig savedConfig;
};

class ProgramOfInstance : public EngineTest {
protected:
    // The editor the host's open request would create; the instance does not own this one.
    void attachEditor() { engine().editor = &editor; }
    void TearDown() override {
        if (instance && instance->built()) engine().editor = nullptr;
        processState.restore();
        EngineTest::TearDown();
    }

    tEngineEditorRecorder editor;
    ProcessStateScope processState;
};

using HostChunkOfInstance = ProgramOfInstance;

TEST_F(HostChunkOfInstance, ChunkOfOneInstanceRestoresAnotherByteForByte) {
    Ondrix& first = engine();
    EXPECT_TRUE(sameRecord(first.program, defaultProgram)); // a new instance starts from it
    first.setParam(0, 0.25f);
    first.setParam(prm::chanIndex(9, prm::drumSlotLocal(17, prm::drumMuteGroup)), 0.75f);
    first.setProgName("Song", -1, -1);
    first.setChanName(9, "Kit");
    first.program.chan[9].category = 1;
    first.program.chan[9].patch = 3;
    first.program.tempo = 133.0f;
    first.program.tuningIndex = 6;
    first.program.tuningCents[1] = 50;

    const std::vector<uint8_t> chunk = instance->host.getChunk();
    ASSERT_EQ(chunk.size(), tProgram::size);
    EXPECT_EQ(chunk[0], 'L');
    EXPECT_EQ(instance->host.getChunk(), chunk);

    auto second = makeInstance();
    ASSERT_TRUE(second->built()) << second->error();
    EXPECT_EQ(second->host.setChunk(chunk), 1);
    EXPECT_EQ(second->host.getChunk(), chunk);
    EXPECT_EQ(second->engine().getParam(0), 0.25f);
    EXPECT_STREQ(second->engine().getChanName(9), "Kit");

    // Both engines then play the same: the first applies its own program as a host's program
    // selection does.
    instance->host.dispatch(effSetProgram, 0, 0);
    EXPECT_TRUE(sameEngineState(first.stateLive, second->engine().stateLive));
    EXPECT_EQ(second->engine().stateLive.masterVolume, 0.25f);
    EXPECT_EQ(second->engine().stateLive.chan[9].mode, 1);
}

TEST_F(HostChunkOfInstance, HandedOutChunkDoesNotFollowLaterChanges) {
    void* data = nullptr;
    ASSERT_EQ(engine().getChunk(&data, false), static_cast<int32_t>(tProgram::size));
    const auto* handedOut = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> before(handedOut, handedOut + tProgram::size);

    engine().setParam(0, 0.125f);
    engine().setProgName("Later", -1, -1);

    EXPECT_TRUE(std::equal(before.begin(), before.end(), handedOut));
    EXPECT_NE(handedOut, reinterpret_cast<const uint8_t*>(&engine().program));
}

// Every hostile chunk through the host: refused ones return 0 and change nothing the instance
// holds or shows; accepted ones return 1 and the instance holds the sanitised record.
TEST_F(HostChunkOfInstance, HostileChunksLeaveTheProgramOrArriveSanitised) {
    {
        kavoSyncScope hold(syncConfig);
        config.tuningScale = static_cast<int32_t>(hostileConfigScale);
    }
    Ondrix& e = engine();
    EXPECT_EQ(e.setChunk(nullptr, static_cast<int32_t>(tProgram::size), false), 0);
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        e.setProgName("Before", -1, -1);
        const std::vector<uint8_t> before = bytesOf(e.program);
        const std::vector<uint8_t> bytes = chunkBytes(c);
        instance->clearNotifications();

        ASSERT_EQ(e.setChunk(bytes.data(), static_cast<int32_t>(c.size), false), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(bytesOf(e.program), before);
            EXPECT_TRUE(instance->notifications().empty());
            continue;
        }
        EXPECT_STRNE(e.program.name, "Before"); // the chunk's record is the program now
        c.check(e.program);
    }
}

TEST_F(HostChunkOfInstance, RestoreAndProgramSelectionSilenceBeforeTheFirstValue) {
    instance.reset();
    instance = makeInstance(&spyEntry);
    ASSERT_TRUE(instance->built()) << instance->error();
    auto& spy = static_cast<SpyOndrix&>(engine());
    const std::vector<uint8_t> chunk = instance->host.getChunk();

    for (const char* how : {"restore", "program selection"}) {
        SCOPED_TRACE(how);
        spy.calls.clear();
        if (how[0] == 'r') {
            ASSERT_EQ(instance->host.setChunk(chunk), 1);
        } else {
            instance->host.dispatch(effSetProgram, 0, 0);
        }
        ASSERT_FALSE(spy.calls.empty());
        EXPECT_EQ(spy.calls.front().what, 'S');
        EXPECT_EQ(spy.calls.front().arg, -1);
        // Then every value once, in ascending order.
        int next = 0;
        for (const SpyOndrix::Call& call : spy.calls) {
            if (call.what != 'P' || next >= prm::numParams) continue;
            ASSERT_EQ(call.arg, next);
            ++next;
        }
        EXPECT_EQ(next, prm::numParams);
    }
}

TEST_F(HostChunkOfInstance, ProgramSelectionHasTheEditorShowEverythingAgain) {
    attachEditor();
    editor.patchChannelCount = 3;
    engine().program.chan[0].category = 50;
    engine().program.chan[0].patch = 2;
    processState.addCategory(7, 1);
    processState.addCategory(50, 5);
    std::strcpy(engine().program.name, "Pad");
    instance->clearNotifications();

    instance->host.dispatch(effSetProgram, 0, 0);

    EXPECT_EQ(editor.resetParamChangesCalls, 1);
    EXPECT_EQ(editor.updateGlobalParamsCalls, 1);
    EXPECT_EQ(editor.patchChannelCount, 0);
    const std::vector<tEditorNote> notes = instance->notifications();
    for (int ch = 0; ch < 16; ++ch) {
        const std::vector<tEditorNote> names = notesOf(notes, evChanName + ch);
        ASSERT_EQ(names.size(), 1u) << ch;
        EXPECT_EQ(names[0].asFloat(), 1.0f);
    }
    // The bulk frame, then the read-out cleared.
    const std::vector<tEditorNote> bulk = notesOf(notes, evBulkUpdate);
    ASSERT_EQ(bulk.size(), 3u);
    EXPECT_EQ(bulk[0].asFloat(), 1.0f);
    EXPECT_EQ(bulk[1].asFloat(), 0.0f);
    EXPECT_EQ(bulk[2].asFloat(), -1.0f);
    ASSERT_EQ(notesOf(notes, evAssignMap).size(), 1u);
    EXPECT_EQ(notesOf(notes, evAssignMap)[0].asFloat(), -1.0f);
    // Named after channel 1's patch: category position 1, reported as 2.
    ASSERT_EQ(notesOf(notes, evProgramName).size(), 1u);
    EXPECT_EQ(notesOf(notes, evProgramName)[0].value, 2u);
    EXPECT_EQ(notes.back().index, evProgramName);
    EXPECT_STREQ(engine().program.name, "Pad");
}

struct ProgNameCase {
    const char* name;
    int category;
    int patch;
    uintptr_t reported;
    const char* stored;
};

TEST_F(ProgramOfInstance, NamesAreCutToTheirFieldAndReported) {
    const std::string thirty(30, 'x');
    const std::string cut(23, 'x');
    const ProgNameCase cases[] = {
        {"Pad", 3, 7, 4, "Pad"},
        {"Pad", 0, 0, 1, "Pad"},
        {"Pad", -1, 7, 0, "Pad"},
        {"Pad", 3, -1, 0, "Pad"},
        {thirty.c_str(), 3, 7, 4, cut.c_str()},
        {nullptr, 3, 7, 4, ""},
    };
    for (const ProgNameCase& c : cases) {
        SCOPED_TRACE(c.stored);
        instance->clearNotifications();
        engine().setProgName(c.name, c.category, c.patch);
        EXPECT_EQ(instance->notifications(), (std::vector<tEditorNote>{{evProgramName, c.reported}}));
        EXPECT_EQ(instance->host.programName(), c.stored);
    }

    // The host's rename reports no category.
    instance->clearNotifications();
    instance->host.dispatch(effSetProgramName, 0, 0, const_cast<char*>("Host Name"));
    EXPECT_EQ(instance->notifications(), (std::vector<tEditorNote>{{evProgramName, 0}}));
    EXPECT_EQ(instance->host.programName(), "Host Name");

    instance->clearNotifications();
    engine().setChanName(4, thirty.c_str());
    engine().setChanName(15, "Bass");
    engine().setChanName(16, "None");
    EXPECT_EQ(engine().getChanName(4), cut);
    EXPECT_STREQ(engine().getChanName(15), "Bass");
    EXPECT_STREQ(engine().getChanName(16), "");
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].index, evChanName + 4);
    EXPECT_EQ(notes[1].index, evChanName + 15);
    EXPECT_EQ(notes[1].asFloat(), 1.0f);
}

struct CurPatchCase {
    int number; // the channel record's category number
    int patch;
    bool found;
    int position;
};

TEST_F(ProgramOfInstance, CurrentPatchNeedsALoadedCategoryAndAPatchInside) {
    processState.addCategory(50, 3);
    processState.addCategory(7, 0);
    const CurPatchCase cases[] = {
        {50, 0, true, 0},    {50, 2, true, 0},     {50, 3, false, -1},
        {50, -1, false, -1}, {51, 0, false, -1},   {7, 0, false, -1},
        {999, 0, false, -1}, {1000, 0, false, -1}, {65535, 0, false, -1},
    };
    for (const CurPatchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << '/' << c.patch);
        engine().program.chan[5].category = static_cast<uint16_t>(c.number);
        engine().program.chan[5].patch = static_cast<int16_t>(c.patch);
        int category = 99, patch = 99;
        EXPECT_EQ(engine().getCurPatch(5, &category, &patch), c.found);
        EXPECT_EQ(category, c.position);
        EXPECT_EQ(patch, c.found ? c.patch : -1);
    }
}

struct RangeCase {
    int ch;
    int lowLocal; // the high end follows it
    int low, high;
};

// Reversed ranges are turned around through setParam; ordered ones stay as they are.
TEST_F(ProgramOfInstance, ReversedRangesAreTurnedAround) {
    const RangeCase cases[] = {
        {2, 698, 80, 40},  {2, 698, 40, 80},  // melody keys
        {2, 700, 80, 40},  {2, 700, 40, 80},  // melody velocities
        {9, 1803, 80, 40}, {9, 1803, 40, 80}, // drum keys
    };
    const float untouched = 0.5f;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowLocal << ": " << c.low << ".." << c.high);
        Ondrix& e = engine();
        const int lowIndex = prm::chanIndex(c.ch, c.lowLocal);
        e.setParam(lowIndex, untouched);
        e.setParam(lowIndex + 1, untouched);
        tChanState& chan = e.stateLive.chan[c.ch];
        if (c.lowLocal == 1803) {
            chan.drum.keyLow = c.low;
            chan.drum.keyHigh = c.high;
            e.checkChanRange(c.ch, &chan.drum);
        } else {
            int* fields = c.lowLocal == 698 ? &chan.melody.keyLow : &chan.melody.velLow;
            fields[0] = c.low;
            fields[1] = c.high;
            e.checkChanRange(c.ch, &chan.melody);
        }
        const bool reversed = c.low > c.high;
        EXPECT_EQ(e.getParam(lowIndex), reversed ? 40.0f / 127 : untouched);
        EXPECT_EQ(e.getParam(lowIndex + 1), reversed ? 80.0f / 127 : untouched);
    }
}

TEST_F(ProgramOfInstance, ResetsCopyTheDefaultProgram) {
    Ondrix& e = engine();
    const int ch = 3;
    for (int c : {ch, ch + 1}) {
        e.setParam(prm::chanIndex(c, prm::chanVolume), 0.1f);
        e.setParam(prm::chanIndex(c, prm::lastChanLocal), 0.9f);
        e.setChanName(c, "Lead");
        e.program.chan[c].category = 12;
        e.program.chan[c].patch = 4;
    }
    e.setParam(0, 0.3f);

    e.resetChanParams(ch, -1);

    EXPECT_STREQ(e.getChanName(ch), "");
    EXPECT_EQ(e.program.chan[ch].category, 0);
    EXPECT_EQ(e.program.chan[ch].patch, -1);
    for (int local = prm::firstChanLocal; local <= prm::lastChanLocal; ++local) {
        const int index = prm::chanIndex(ch, local);
        ASSERT_EQ(e.getParam(index), defaultProgram.paramValue(index)) << local;
    }
    EXPECT_STREQ(e.getChanName(ch + 1), "Lead");
    EXPECT_EQ(e.getParam(prm::chanIndex(ch + 1, prm::lastChanLocal)), 0.9f);
    EXPECT_EQ(e.getParam(0), 0.3f);

    e.resetParams(-1);
    EXPECT_TRUE(sameRecord(e.program, defaultProgram));
}

// Other instances read the process-wide default program under the configuration lock alone, on
// their audio threads too: a rebuild of one of its channels must wait for that lock.
TEST_F(ProgramOfInstance, DefaultChannelRebuildWaitsForTheConfigurationLock) {
    const int ch = 3;
    std::future<void> rebuilt;
    bool finishedWhileHeld = false;
    std::string nameWhileHeld;
    {
        kavoSyncScope hold(syncConfig);
        std::strcpy(defaultProgram.chan[ch].name, "Kept");
        rebuilt = std::async(std::launch::async, [&] { engine().makeDefaultChanProgram(ch); });
        // Only a rebuild that skips the lock can finish while it is held; the wait is how long it
        // gets to show that fault, and a passing run never depends on it.
        finishedWhileHeld = rebuilt.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
        nameWhileHeld = defaultProgram.chan[ch].name;
    }
    rebuilt.get();
    EXPECT_FALSE(finishedWhileHeld);
    EXPECT_EQ(nameWhileHeld, "Kept");
    EXPECT_STREQ(defaultProgram.chan[ch].name, "");
}

TEST_F(ProgramOfInstance, InitialPresetIsStoredForTheCurrentUser) {
    tAlertRecorder alerts;
    processState.addCategory(7, 1);
    processState.addCategory(50, 5);

    EXPECT_TRUE(engine().setInitialPreset(1, 0));
    kavoStr stored;
    ASSERT_TRUE(engine().propGetStr(0x10001, kavoStr("Initial Preset"), &stored));
    EXPECT_STREQ(stored.c(), "050000");
    EXPECT_FALSE(engine().propGetStr(0, kavoStr("Initial Preset"), &stored));

    // A position outside the list stores nothing.
    EXPECT_FALSE(engine().setInitialPreset(2, 0));
    EXPECT_FALSE(engine().setInitialPreset(-1, 0));
    EXPECT_TRUE(alerts.alerts().empty());

    // A store that cannot be written: its folder is a file.
    const std::filesystem::path configHome = temp.file("xdg/config");
    std::filesystem::remove_all(configHome);
    std::filesystem::create_directories(configHome.parent_path());
    std::ofstream(configHome) << "not a folder";
    EXPECT_FALSE(engine().setInitialPreset(0, 12));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].message, "Kestrova Ondrix");
    EXPECT_NE(alerts.alerts()[0].informative.find("failed to set as initial preset"), std::string::npos);
    EXPECT_NE(alerts.alerts()[0].informative.find("007012"), std::string::npos);
}

} // namespace
