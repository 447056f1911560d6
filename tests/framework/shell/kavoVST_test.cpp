// The shell's classes built directly in the test, for what a host cannot reach through a plug-in
// library: the variants side by side, the editor's queue, the registrations of a host's editor
// callback, the instance registry with its first- and last-instance work, and the clock over
// hours of audio. Requests still go through the plug-in record's dispatcher where a host sends them.
#include "framework/core/kavoLog.h"
#include "framework/shell/kavoVSTEffect.h"
#include "framework/shell/kavoVSTInstrument.h"
#include "framework/shell/kavoVSTParamQueue.h"
#include "platform/vst24/AEffEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counters shared by every shell through testHost; tests reset them right before the step they
// measure.
std::atomic<int> wantMidiCalls{0};
std::atomic<int> editCalls{0};

// Answers the version request and agrees to MIDI and edit notifications, counting each of them;
// every other request gets 0.
intptr_t testHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    (void)effect;
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterWantMidi:
        ++wantMidiCalls;
        return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        ++editCalls;
        return 1;
    default:
        return 0;
    }
}

constexpr int32_t kTestId = vstFourCC('T', 'e', 's', 't');
// With three parameters the valid indexes are 0 to 2, so 3 is the first index out of range.
constexpr int32_t kTestParams = 3;

// An instrument built with testHost, an optional process-work object and a version that defaults
// to 0x01020304; its hooks only count their calls.
class TestShell : public kavoVSTInstrument {
public:
    explicit TestShell(audioMasterCallback callback = testHost, kavoVSTProcessWork* work = nullptr,
                       uint32_t version = 0x01020304)
        : kavoVSTInstrument(callback, 2, kTestParams, 0, 2, "Kestrova", "Test", version, kTestId, work) {}

    // Sends a request through the plug-in record's dispatcher, as a host does, so the shell's own
    // routing is exercised.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return getAeffect()->dispatcher(getAeffect(), opcode, index, value, ptr, opt);
    }

    int setParameterCalls = 0;
    int sampleRateCalls = 0;
    int editHookCalls = 0;

protected:
    void doSetParameter(int32_t index, float value) override {
        (void)index;
        (void)value;
        ++setParameterCalls;
    }
    void doSetSampleRate(float rate) override {
        (void)rate;
        ++sampleRateCalls;
    }
    void doBeginEdit(int32_t index) override {
        (void)index;
        ++editHookCalls;
    }
};

// An editor that shows parameter changes, as the editor base will: it records them.
class QueueEditor : public AEffEditor, public kavoVSTParamQueue {
public:
    // The value is kept as an integer so that packed numbers and pointers compare exactly.
    void addParamChange(int index, void* value) override {
        entries.emplace_back(index, reinterpret_cast<uintptr_t>(value));
    }
    bool onWheel(float distance) override {
        wheel = distance;
        return true;
    }

    std::vector<std::pair<int, uintptr_t>> entries;
    float wheel = 0.0f;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    // _logSetSink returns the sink it replaces, and the destructor puts that sink back; lines are
    // appended as written, with no separator added.
    LogCapture() : previous(_logSetSink([this](const char* line) { lines += line; })) {}
    ~LogCapture() { _logSetSink(previous); }
    std::string lines;

private:
    kavoLogSink previous;
};

// Each variant is checked for its category, its synth flag, its canDo answers and whether resuming
// asks the host for MIDI. Only the plain effect refuses receiveVstMidiEvent and skips that
// request.
TEST(kavoVSTVariants, CategoryFlagsAndMidiTable) {
    const struct {
        const char* name;
        std::function<kavoVST*()> make;
        int32_t category;
        bool synth;
        int32_t canDoMidi;
        int wantMidiOnResume;
    } cases[] = {
        {"instrument",
         [] { return new kavoVSTInstrument(testHost, 1, 1, 0, 2, "Kestrova", "I", 0, kTestId); },
         kPlugCategSynth, true, 1, 1},
        {"effect", [] { return new kavoVSTEffect(testHost, 1, 1, 2, 2, "Kestrova", "E", 0, kTestId); },
         kPlugCategEffect, false, -1, 0},
        {"effect automated",
         [] { return new kavoVSTEffectAutomated(testHost, 1, 1, 2, 2, "Kestrova", "A", 0, kTestId); },
         kPlugCategEffect, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kavoVST> shell(c.make());
        AEffect* record = shell->getAeffect();
        const auto dispatch = [record](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
            return record->dispatcher(record, opcode, 0, value, ptr, 0.0f);
        };
        EXPECT_EQ(dispatch(effGetPlugCategory), c.category);
        EXPECT_EQ((record->flags & effFlagsIsSynth) != 0, c.synth);
        char midi[] = "receiveVstMidiEvent", events[] = "receiveVstEvents", time[] = "receiveVstTimeInfo",
             other[] = "offline";
        EXPECT_EQ(dispatch(effCanDo, 0, midi), c.canDoMidi);
        EXPECT_EQ(dispatch(effCanDo, 0, events), 1);
        EXPECT_EQ(dispatch(effCanDo, 0, time), 1);
        EXPECT_EQ(dispatch(effCanDo, 0, other), -1);
        // The counter is global, so it is cleared just before the resume it measures.
        wantMidiCalls = 0;
        dispatch(effMainsChanged, 1);
        EXPECT_EQ(wantMidiCalls, c.wantMidiOnResume);
    }
}

// Each version byte becomes one decimal digit, highest byte first: 0x01040700 gives 1, 4, 7 and 0,
// so 1470.
TEST(kavoVST, VersionAndBankIdentityTable) {
    const struct {
        uint32_t version;
        int32_t answer;
    } versions[] = {{0x01040700, 1470}, {0x01020304, 1234}, {0x00000000, 0}, {0x09090909, 9999}};
    for (const auto& v : versions) {
        TestShell shell(testHost, nullptr, v.version);
        EXPECT_EQ(shell.dispatch(effGetVendorVersion), v.answer) << std::hex << v.version;
    }

    TestShell shell;
    VstPatchChunkInfo ours{}, theirs{};
    ours.pluginUniqueID = kTestId;
    theirs.pluginUniqueID = vstFourCC('O', 't', 'h', 'r');
    // Loading a bank or program is accepted only for a chunk carrying this shell's ID; another ID
    // or no chunk at all gets -1.
    for (int32_t opcode : {effBeginLoadBank, effBeginLoadProgram}) {
        EXPECT_EQ(shell.dispatch(opcode, 0, 0, &ours), 1);
        EXPECT_EQ(shell.dispatch(opcode, 0, 0, &theirs), -1);
        EXPECT_EQ(shell.dispatch(opcode, 0, 0, nullptr), -1);
    }
    EXPECT_EQ(shell.dispatch(effBeginSetProgram), 1);
    EXPECT_EQ(shell.dispatch(effEndSetProgram), 1);
}

TEST(kavoVST, ParamChangesReachTheEditorsQueuePacked) {
    TestShell shell;
    shell.sendParamChange(1, 0.5f); // no editor yet: nothing happens
    auto* editor = new QueueEditor;
    shell.setEditor(editor);

    int marker = 0;
    shell.sendParamChange(1, static_cast<void*>(&marker));
    shell.sendParamChange(2, 0.5f);
    shell.sendParamChange(3, -0.0f);
    shell.sendParamChange(4, 0xFFFFFFFFu);
    // The first char lands in the lowest byte: 0x01, 0x80, 0xFF and 0x7F read from low to high
    // give 0x7FFF8001.
    shell.sendParamChange(5, char(0x01), char(0x80), char(0xFF), char(0x7F));
    const std::vector<std::pair<int, uintptr_t>> expected = {
        {1, reinterpret_cast<uintptr_t>(&marker)},
        {2, 0x3F000000u}, // the float's bits in the low half, nothing above
        {3, 0x80000000u},
        {4, 0xFFFFFFFFu}, // zero-extended
        {5, 0x7FFF8001u}, // every byte unsigned: no sign spreads into its neighbours
    };
    EXPECT_EQ(editor->entries, expected);

    // An editor that shows no parameter changes gets none.
    shell.setEditor(new AEffEditor);
    // The first editor is deleted only once the shell holds another one, and the change sent
    // afterwards reaches no queue.
    delete editor;
    shell.sendParamChange(6, 1.0f);
}

// An owner that holds its editor through another base of the editor finds out whether the shell
// holds the same object, so that it takes it back before deleting it.
TEST(kavoVST, TellsWhetherItHoldsAnObjectAsItsEditor) {
    struct tOwnerSide {
        virtual ~tOwnerSide() = default;
        int mark = 0;
    };
    struct tBothSides : tOwnerSide, QueueEditor {};
    TestShell shell;
    auto* editor = new tBothSides;
    // ownerView points at the tOwnerSide part, whose address differs from the editor base the
    // shell holds. dynamic_cast to const void* yields the whole object's address, which both sides
    // share.
    const tOwnerSide* ownerView = editor;
    EXPECT_FALSE(shell.holdsEditor(dynamic_cast<const void*>(ownerView))); // none held yet
    shell.setEditor(editor);
    EXPECT_TRUE(shell.holdsEditor(dynamic_cast<const void*>(ownerView)));
    EXPECT_NE(static_cast<const void*>(ownerView), static_cast<const void*>(shell.getEditor()));
    const tBothSides other;
    // A different object of the same type is not recognized, and neither is a null pointer.
    EXPECT_FALSE(shell.holdsEditor(dynamic_cast<const void*>(static_cast<const tOwnerSide*>(&other))));
    EXPECT_FALSE(shell.holdsEditor(nullptr));
    // The shell lets go of the editor before it is deleted.
    shell.setEditor(nullptr);
    delete editor;
}

TEST(kavoVST, KeysAndWheelFollowTheEditor) {
    TestShell shell;
    const auto keysRequired = [&] { return shell.dispatch(effKeysRequired) == 0; }; // the answer is inverted
    // Value 1 on effMainsChanged resumes and value 0 suspends; keys are wanted only while resumed
    // with an editor whose window is open.
    shell.dispatch(effMainsChanged, 0, 1);
    EXPECT_FALSE(keysRequired()); // no editor

    auto* editor = new QueueEditor;
    shell.setEditor(editor);
    EXPECT_FALSE(keysRequired()); // window closed
    int parent = 0;
    shell.dispatch(effEditOpen, 0, 0, &parent);
    EXPECT_TRUE(keysRequired());
    shell.dispatch(effMainsChanged, 0, 0);
    EXPECT_FALSE(keysRequired()); // suspended

    // The wheel request carries its distance in opt; the call returns 1, and the open editor's
    // onWheel receives 2.5.
    EXPECT_EQ(shell.dispatch(effVendorSpecific, vstFourCC('s', 't', 'C', 'A'), vstFourCC('W', 'h', 'e', 'e'),
                             nullptr, 2.5f),
              1);
    EXPECT_EQ(editor->wheel, 2.5f);
}

// Each call to the registered function is recorded with its context, index and value; the test
// clears this list when it starts.
std::vector<std::pair<void*, std::pair<int, float>>> forwarded;

void recordSetParam(void* context, int index, float value) {
    forwarded.push_back({context, {index, value}});
}

TEST(kavoVST, EditorChangesGoToTheFunctionTheHostRegistered) {
    TestShell shell;
    forwarded.clear();
    shell.setParameterToHost(1, 0.5f); // nothing registered
    EXPECT_TRUE(forwarded.empty());

    int context = 0;
    const int32_t host = vstFourCC('h', 'o', 's', 't');
    // One vendor request registers the function, passed in ptr, and another registers the context;
    // setParameterToHost then calls the function with that context, index and value.
    EXPECT_EQ(shell.dispatch(effVendorSpecific, host, vstFourCC('p', 'S', 'P', 'r'),
                             reinterpret_cast<void*>(&recordSetParam)),
              0);
    shell.dispatch(effVendorSpecific, host, vstFourCC('p', 'H', 's', 't'), &context);
    shell.setParameterToHost(7, 0.25f);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].first, &context);
    EXPECT_EQ(forwarded[0].second, std::make_pair(7, 0.25f));
}

TEST(kavoVST, EditsReachTheHookThenTheHost) {
    TestShell shell;
    editCalls = 0;
    // beginEdit runs doBeginEdit once and tells the host, and endEdit tells the host again, so
    // editCalls reaches 2; without a host callback beginEdit fails.
    EXPECT_TRUE(shell.beginEdit(1));
    EXPECT_TRUE(shell.endEdit(1));
    EXPECT_EQ(shell.editHookCalls, 1);
    EXPECT_EQ(editCalls, 2);
    TestShell unhosted(nullptr);
    EXPECT_FALSE(unhosted.beginEdit(1));
}

TEST(kavoVST, ParameterIndexOutOfRangeReachesNoHook) {
    TestShell shell;
    // -1, 3 and INT32_MAX must not reach doSetParameter and must read back only 0, while index 2
    // reaches the hook once.
    for (int32_t index : {-1, kTestParams, INT32_MAX}) {
        shell.getAeffect()->setParameter(shell.getAeffect(), index, 0.5f);
        EXPECT_EQ(shell.getAeffect()->getParameter(shell.getAeffect(), index), 0.0f);
    }
    EXPECT_EQ(shell.setParameterCalls, 0);
    shell.getAeffect()->setParameter(shell.getAeffect(), kTestParams - 1, 0.5f);
    EXPECT_EQ(shell.setParameterCalls, 1);
}

TEST(kavoVSTRegistry, FailedConstructionIsMarkedOnThatInstanceOnly) {
    LogCapture log;
    const int32_t before = kavoVSTGetNumInstances();
    // A null host callback makes construction fail. The instance is still counted, its log line
    // carries the number before + 1, and its record's uniqueID stays 0.
    TestShell failed(nullptr);
    TestShell built;
    EXPECT_TRUE(failed.constructorFailed);
    EXPECT_FALSE(built.constructorFailed);
    EXPECT_EQ(kavoVSTGetNumInstances(), before + 2); // a failed instance is counted all the same
    EXPECT_NE(log.lines.find("[ERROR] Kestrova:Test: ctor failed #" + std::to_string(before + 1)),
              std::string::npos)
        << log.lines;
    EXPECT_EQ(failed.getAeffect()->uniqueID, 0); // a failed instance shows the host nothing
    EXPECT_EQ(built.getAeffect()->uniqueID, kTestId);
}

// Records which instance work ran, and whether the last instance had failed construction.
class RecordingWork : public kavoVSTProcessWork {
public:
    void firstInstance() override { calls.push_back("first"); }
    void lastInstance(bool constructorFailed) override {
        calls.push_back(constructorFailed ? "last after failure" : "last");
    }
    std::vector<std::string> calls;
};

TEST(kavoVSTRegistry, FirstAndLastWorkRunWithTheCountChange) {
    // The count must be zero here, so every earlier test must have destroyed all its shells.
    ASSERT_EQ(kavoVSTGetNumInstances(), 0);
    using Calls = std::vector<std::string>;
    // Both destruction orders are tried: first-instance work runs only as the count goes from 0 to
    // 1, and last-instance work only as the count returns to 0.
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        RecordingWork work;
        auto a = std::make_unique<TestShell>(testHost, &work);
        EXPECT_EQ(work.calls, Calls{"first"});
        auto b = std::make_unique<TestShell>(testHost, &work);
        EXPECT_EQ(work.calls, Calls{"first"});
        (firstGoesFirst ? a : b).reset();
        EXPECT_EQ(work.calls, Calls{"first"});
        (firstGoesFirst ? b : a).reset();
        EXPECT_EQ(work.calls, (Calls{"first", "last"}));
    }

    RecordingWork work;
    // A failed instance still triggers both calls, and the last one is told that construction
    // failed.
    std::make_unique<TestShell>(nullptr, &work).reset();
    EXPECT_EQ(work.calls, (Calls{"first", "last after failure"}));
    EXPECT_EQ(kavoVSTGetNumInstances(), 0);
}

TEST(kavoVSTRegistry, UnmatchedDestructionKeepsTheCountAtZero) {
    LogCapture log;
    RecordingWork work;
    auto shell = std::make_unique<TestShell>(testHost, &work);
    {
        // The count is forced to 0 under kavoVSTSyncCS, so the shell's destructor finds nothing to
        // match. It logs that, keeps the count at 0 and runs no last-instance work.
        kavoSyncScope hold(kavoVSTSyncCS);
        kavoVSTNumInstances = 0;
    }
    shell.reset();
    EXPECT_EQ(kavoVSTGetNumInstances(), 0);
    EXPECT_NE(log.lines.find("[ERROR] Kestrova:Test: dtor not matched"), std::string::npos) << log.lines;
    EXPECT_EQ(work.calls, std::vector<std::string>{"first"});
}

TEST(kavoVSTClock, KeepsCountingAfterDaysOfAudio) {
    TestShell shell;
    shell.setSampleRate(44100.0f);
    shell.resume();
    // The default hooks write nothing, so the buffers need not hold these blocks.
    float left[1], right[1];
    float* outputs[] = {left, right};
    for (int i = 0; i < 100; ++i)
        shell.processReplacing(nullptr, outputs, INT32_MAX); // about 56 days in all
    const double before = shell.getTimeInfoSec();
    // 100 blocks of INT32_MAX frames are 214,748,364,700 frames, more than 32 bits can hold, or
    // about 4,869,577.4 seconds at 44100 Hz.
    EXPECT_NEAR(before, 100.0 * INT32_MAX / 44100.0, 1e-3);
    shell.processReplacing(nullptr, outputs, 16);
    // 16 more frames must still add 16/44100 seconds to within 1e-9, so the clock keeps fine
    // resolution at that size.
    EXPECT_NEAR(shell.getTimeInfoSec() - before, 16.0 / 44100.0, 1e-9);
}

TEST(kavoVSTClock, RateChangesKeepTheSecondsAndHostileRatesAreIgnored) {
    TestShell shell;
    shell.resume();
    float left[1], right[1]; // as above: nothing is written
    float* outputs[] = {left, right};
    shell.setSampleRate(48000.0f);
    shell.processReplacing(nullptr, outputs, 48000);
    // 48000 frames at 48000 Hz make 1 s, then 96000 frames at 96000 Hz add another second; the
    // seconds already counted survive the rate change.
    EXPECT_DOUBLE_EQ(shell.getTimeInfoSec(), 1.0);
    shell.setSampleRate(96000.0f);
    shell.processReplacing(nullptr, outputs, 96000);
    EXPECT_DOUBLE_EQ(shell.getTimeInfoSec(), 2.0);

    const int calls = shell.sampleRateCalls;
    // Zero, negative, NaN and infinite rates are refused without calling doSetSampleRate. Each
    // 9600-frame block therefore still adds 0.1 s at 96000 Hz, and four of them bring the total to
    // 2.4.
    for (float rate : {0.0f, -48000.0f, std::nanf(""), HUGE_VALF}) {
        shell.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        shell.processReplacing(nullptr, outputs, 9600);
    }
    EXPECT_EQ(shell.getSampleRate(), 96000.0f);
    EXPECT_EQ(shell.sampleRateCalls, calls);
    EXPECT_DOUBLE_EQ(shell.getTimeInfoSec(), 2.4);
}

} // namespace
