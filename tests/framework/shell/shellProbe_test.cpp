// The shell through a plug-in library built on it, as a host drives it: entry point, dispatcher and
// processing slots only. The probe's report (output 1) shows what the shell handed its hooks.
#include "tests/support/InProcessHost.h"
#include "tests/support/shellProbe/ShellProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace shellProbe;

// Drives a library built on the shell through InProcessHost, the way a host would: each test loads
// it in SetUp, then sends dispatcher commands, MIDI, time information and parameters and runs
// process blocks. The probe writes what the shell handed its hooks into the first output channel
// at the ReportSlot positions, which block() copies out. probe() reaches the probe's own commands
// under kProbeIndex, and hostCommand() reaches the shell's four-letter commands under kHostIndex,
// each passing its argument in opt. Because every report costs a block, calls to reported()
// advance the clock and consume pending events.
constexpr int32_t kHostIndex = vstFourCC('h', 'o', 's', 't');
constexpr int32_t kFrames = 64;
constexpr std::size_t kValueText = 64; // bytes the value-text commands read or write at most

class ShellProbeTest : public ::testing::Test {
protected:
    // A library that fails to load ends the test here with the host's error.
    void SetUp() override { ASSERT_TRUE(host.loadShellProbe()) << host.error(); }

    // One replacing block and the probe's report of it.
    std::array<float, kReportLength> block(int32_t frames = kFrames) {
        host.processReplacing(frames);
        std::array<float, kReportLength> values{};
        for (int i = 0; i < kReportLength; ++i)
            values[static_cast<std::size_t>(i)] = host.output(0)[static_cast<std::size_t>(i)];
        return values;
    }
    // Each call runs a whole block, so two calls in a row report two different blocks.
    float reported(ReportSlot slot, int32_t frames = kFrames) { return block(frames)[slot]; }

    intptr_t probe(int32_t command, float opt = 0.0f) {
        return host.dispatch(effVendorSpecific, kProbeIndex, command, nullptr, opt);
    }
    // Builds the four-character code from the first four characters, so the text must hold at
    // least four.
    intptr_t hostCommand(const char* command, void* ptr, float opt = 0.0f) {
        return host.dispatch(effVendorSpecific, kHostIndex,
                             vstFourCC(command[0], command[1], command[2], command[3]), ptr, opt);
    }

    InProcessHost host;
};

// Events reach the first block after they are sent and are gone in the block after that.
TEST_F(ShellProbeTest, EventsReachOnlyTheNextBlockOfARunningInstance) {
    host.start();
    host.sendMidi({{0, 0x90, 60, 100}, {5, 0x80, 60, 0}});
    EXPECT_EQ(reported(kEvents), 2.0f);
    EXPECT_EQ(reported(kEvents), 0.0f); // dropped after its block

    // Handed over while suspended: never seen.
    host.suspend();
    // The dispatcher still answers 1 for the hand-over, though the probe never sees the event.
    EXPECT_EQ(host.sendMidi({{0, 0x90, 60, 100}}), 1);
    host.resume();
    EXPECT_EQ(reported(kEvents), 0.0f);

    // Handed over before a suspend: the host's list is stale after it.
    host.sendMidi({{0, 0x90, 60, 100}});
    host.suspend();
    host.resume();
    EXPECT_EQ(reported(kEvents), 0.0f);
}

// Before resume the adding slot leaves the 0.25 fill untouched and the replacing slot writes
// silence. After resume the clock reports the time before each block: 0 for the first, then 480 /
// 48000 = 0.01 s. The block run while suspended is not counted, so the next report is 0.02.
TEST_F(ShellProbeTest, ClockCountsOnlyBlocksOfARunningInstance) {
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.fillOutputs(0.25f, kFrames);
    host.process(kFrames);
    EXPECT_EQ(host.output(0)[kSeconds], 0.25f); // the adding slot left the buffer alone
    host.processReplacing(kFrames);
    EXPECT_EQ(host.output(0)[kSeconds], 0.0f); // the replacing slot wrote silence

    host.resume();
    EXPECT_EQ(reported(kSeconds, 480), 0.0f);
    EXPECT_FLOAT_EQ(reported(kSeconds, 480), 0.01f);
    host.suspend();
    host.processReplacing(480);
    host.resume();
    EXPECT_FLOAT_EQ(reported(kSeconds, 480), 0.02f);
}

// Each case first runs a block at tempo 100 and position 3. The position is kept when it is
// invalid, NaN, infinite or the transport is stopped, and a negative position becomes 0. An
// unusable tempo (flag off, 0, negative, NaN, infinite) falls back to 120, not to the previous
// 100, while finite positive tempos are clamped to 1..999, e.g. 999.5 gives 999. An invalid time
// signature falls back to 4/4.
TEST_F(ShellProbeTest, TimeInformationTable) {
    const auto info = [](int32_t flags, double tempo, double ppq, int32_t num = 0, int32_t den = 0) {
        VstTimeInfo time{};
        time.flags = flags;
        time.tempo = tempo;
        time.ppqPos = ppq;
        time.timeSigNumerator = num;
        time.timeSigDenominator = den;
        return std::optional<VstTimeInfo>(time);
    };
    constexpr int32_t all = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const struct {
        const char* name;
        std::optional<VstTimeInfo> time;
        float tempo, position, playing, sigNum, sigDen;
    } cases[] = {
        {"no answer", std::nullopt, 120, 3, 0, 4, 4},
        {"playing", info(all, 90, 10.5), 90, 10.5f, 1, 4, 4},
        {"stopped keeps the position", info(kVstTempoValid | kVstPpqPosValid, 90, 10), 90, 3, 0, 4, 4},
        {"position not valid", info(kVstTempoValid | kVstTransportPlaying, 90, 10), 90, 3, 1, 4, 4},
        {"negative position", info(all, 90, -2), 90, 0, 1, 4, 4},
        {"tempo flag off", info(kVstPpqPosValid | kVstTransportPlaying, 150, 5), 120, 5, 1, 4, 4},
        {"time signature", info(all | kVstTimeSigValid, 90, 5, 7, 8), 90, 5, 1, 7, 8},
        {"time signature flag off", info(all, 90, 5, 7, 8), 90, 5, 1, 4, 4},
        {"tempo 0", info(all, 0, 5), 120, 5, 1, 4, 4},
        {"tempo negative", info(all, -60, 5), 120, 5, 1, 4, 4},
        {"tempo NaN", info(all, nan, 5), 120, 5, 1, 4, 4},
        {"tempo infinite", info(all, inf, 5), 120, 5, 1, 4, 4},
        {"tempo far too high", info(all, 1e300, 5), 999, 5, 1, 4, 4},
        {"tempo just above the range", info(all, 999.5, 5), 999, 5, 1, 4, 4},
        {"tempo at the top", info(all, 999, 5), 999, 5, 1, 4, 4},
        {"tempo at the bottom", info(all, 1, 5), 1, 5, 1, 4, 4},
        {"tempo below the range", info(all, 1e-300, 5), 1, 5, 1, 4, 4},
        {"position NaN", info(all, 90, nan), 90, 3, 1, 4, 4},
        {"position infinite", info(all, 90, -inf), 90, 3, 1, 4, 4},
        {"denominator 0", info(all | kVstTimeSigValid, 90, 5, 3, 0), 90, 5, 1, 4, 4},
        {"numerator negative", info(all | kVstTimeSigValid, 90, 5, -3, 4), 90, 5, 1, 4, 4},
    };
    host.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.setTimeInfo(info(all, 100, 3)); // every case starts at position 3
        block();
        host.setTimeInfo(c.time);
        const auto report = block();
        EXPECT_EQ(report[kTempo], c.tempo);
        EXPECT_EQ(report[kPosition], c.position);
        EXPECT_EQ(report[kPlaying], c.playing);
        EXPECT_EQ(report[kSigNum], c.sigNum);
        EXPECT_EQ(report[kSigDen], c.sigDen);
    }
    EXPECT_EQ(host.lastTimeFilter(), 0x602);
}

// With no context kept, a null query answers 0; once a pointer is given, null queries keep
// returning it.
TEST_F(ShellProbeTest, HostContextIsKeptWhenAskedWithoutOne) {
    int context = 0;
    EXPECT_EQ(hostCommand("pHst", nullptr), 0);
    EXPECT_EQ(hostCommand("pHst", &context), reinterpret_cast<intptr_t>(&context));
    EXPECT_EQ(hostCommand("pHst", nullptr), reinterpret_cast<intptr_t>(&context));
    EXPECT_EQ(hostCommand("pHst", nullptr), reinterpret_cast<intptr_t>(&context));
}

// cV2S reads a float from the buffer's first bytes and writes its text there with six decimals;
// cS2V parses the text and writes the float back into the same buffer.
TEST_F(ShellProbeTest, ValueTextCommandsTable) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0.000000"}, {0.5f, "0.500000"}, {1.0f, "1.000000"}, {-0.25f, "-0.250000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64] = {};
        std::memcpy(buffer, &c.value, sizeof c.value);
        ASSERT_EQ(hostCommand("cV2S", buffer, 3.0f), 1);
        EXPECT_STREQ(buffer, c.text);
        ASSERT_EQ(hostCommand("cS2V", buffer, 3.0f), 1);
        float back = -1.0f;
        std::memcpy(&back, buffer, sizeof back);
        EXPECT_EQ(back, c.value);
    }

    // Leading spaces and a plus sign are accepted and trailing text is ignored; text that does not
    // parse gives 0, yet the command still answers 1.
    const struct {
        const char* text;
        float value;
    } reads[] = {{"  +1.5", 1.5f}, {"2.5 dB", 2.5f}, {"abc", 0.0f}, {"", 0.0f}, {"+-1", 0.0f}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        char buffer[64] = {};
        std::strcpy(buffer, r.text);
        ASSERT_EQ(hostCommand("cS2V", buffer), 1);
        float value = -1.0f;
        std::memcpy(&value, buffer, sizeof value);
        EXPECT_EQ(value, r.value);
    }
}

TEST_F(ShellProbeTest, ValueTextCommandsAreBoundedAndRefuseWhatTheyCannotUse) {
    // The widest value text fits the 64 bytes the command may write; nothing behind them changes.
    char buffer[kValueText + 16];
    // 0x7F fills every byte so any write past the 64-byte bound shows up.
    std::memset(buffer, 0x7F, sizeof buffer);
    const float widest = -3.4e38f;
    std::memcpy(buffer, &widest, sizeof widest);
    ASSERT_EQ(hostCommand("cV2S", buffer), 1);
    EXPECT_LT(std::strlen(buffer), kValueText);
    for (std::size_t i = kValueText; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0x7F) << i;

    // A host text without its terminating zero is read no further than the bound.
    std::vector<char> unterminated(kValueText, '1');
    EXPECT_EQ(hostCommand("cS2V", unterminated.data()), 1);

    // A null buffer, a NaN or too-large opt, and an unknown code all answer 0, and the text is
    // left as it was.
    EXPECT_EQ(hostCommand("cS2V", nullptr), 0);
    EXPECT_EQ(hostCommand("cV2S", nullptr), 0);
    char text[64] = "0.5";
    EXPECT_EQ(hostCommand("cS2V", text, std::nanf("")), 0);
    EXPECT_EQ(hostCommand("cV2S", text, 1e20f), 0);
    EXPECT_STREQ(text, "0.5");
    EXPECT_EQ(hostCommand("none", text), 0);
}

// A non-zero hook answer replaces the shell's, whether the shell failed or succeeded; answer 0
// lets the shell's answer through again.
TEST_F(ShellProbeTest, HooksNonZeroAnswerWinsOverTheShells) {
    int context = 0;
    probe(kSetHookAnswer, 77.0f);
    EXPECT_EQ(hostCommand("cS2V", nullptr), 77);  // the shell's own command failed
    EXPECT_EQ(hostCommand("pHst", &context), 77); // the shell's own answer was the context
    probe(kSetHookAnswer, 0.0f);
    EXPECT_EQ(hostCommand("pHst", nullptr), reinterpret_cast<intptr_t>(&context));
}

TEST_F(ShellProbeTest, MouseWheelWithoutEditorAnswersZeroWithoutWaitingForTheInstanceLock) {
    host.start();
    // The block holds the instance lock for two seconds; a wheel command that waited for it would
    // answer only after them.
    probe(kGate, 2000.0f);
    std::thread audio([this] { host.processReplacing(kFrames); });
    // The probe calls audioMasterIdle once the block reaches the gate, so polling for that call,
    // bounded by ten seconds, makes sure the lock is held before the wheel command is sent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.calls(audioMasterIdle) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (host.calls(audioMasterIdle) == 0) {
        audio.join();
        FAIL() << "the block never reached the gate";
    }

    auto wheel = std::async(std::launch::async, [this] {
        return host.dispatch(effVendorSpecific, vstFourCC('s', 't', 'C', 'A'), vstFourCC('W', 'h', 'e', 'e'),
                             nullptr, 1.0f);
    });
    // 1500 ms is shorter than the 2000 ms gate, so a command that waited for the lock could not be
    // ready in time.
    EXPECT_EQ(wheel.wait_for(std::chrono::milliseconds(1500)), std::future_status::ready)
        << "the wheel command waited for the block";
    EXPECT_EQ(wheel.get(), 0);
    audio.join();
}

// A second host loading the same library in the same process gets instance number before + 1 and
// raises the shared count, which falls back once it is destroyed, while the first instance keeps
// its number.
TEST_F(ShellProbeTest, InstancesOfOneLibraryAreCountedInAndOut) {
    host.start();
    const float before = reported(kInstances);
    const float number = reported(kInstance);
    {
        InProcessHost second;
        ASSERT_TRUE(second.loadShellProbe()) << second.error();
        second.start();
        second.processReplacing(kFrames);
        EXPECT_EQ(second.output(0)[kInstance], before + 1);
        EXPECT_EQ(second.output(0)[kInstances], before + 1);
        EXPECT_EQ(reported(kInstances), before + 1);
    }
    EXPECT_EQ(reported(kInstances), before);
    EXPECT_EQ(reported(kInstance), number);
}

// Indices -1, kParams and 1 << 30 are all dropped: parameter 0 stays 0, only parameter 1 holds
// 0.75, and an index past the end reads 0 and displays as empty text.
TEST_F(ShellProbeTest, ParametersOutOfRangeAreIgnored) {
    host.setParameter(1, 0.75f);
    for (int32_t index : {-1, kParams, 1 << 30})
        host.setParameter(index, 0.5f);
    host.start();
    const auto report = block();
    EXPECT_EQ(report[kFirstParam + 1], 0.75f);
    EXPECT_EQ(report[kFirstParam], 0.0f);
    EXPECT_EQ(host.getParameter(1), 0.75f);
    EXPECT_EQ(host.getParameter(kParams), 0.0f);
    EXPECT_EQ(host.parameterDisplay(1), "0.750000");
    EXPECT_EQ(host.parameterDisplay(kParams), "");
}

} // namespace
