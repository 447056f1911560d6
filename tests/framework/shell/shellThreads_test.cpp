// The shell under the threads a host runs at once. These tests also build in the ThreadSanitizer
// tree, which reports any access that the shell's locks leave unordered.
#include "framework/shell/kavoVSTInstrument.h"
#include "tests/support/InProcessHost.h"
#include "tests/support/shellProbe/ShellProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two threads run against one loaded shell at once: the audio thread sends a note-on and runs a
// 64-frame block each round, while the automation thread sets, reads and formats one parameter per
// round, cycling through the probe's parameters.
TEST(ShellThreads, BlocksRaceParameterChangesOfTheHost) {
    InProcessHost host;
    ASSERT_TRUE(host.loadShellProbe()) << host.error();
    host.start();
    constexpr int kRounds = 2000;
    std::thread audio([&] {
        for (int i = 0; i < kRounds; ++i) {
            host.sendMidi({{0, 0x90, 60, 100}});
            host.processReplacing(64);
        }
    });
    std::thread automation([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Round i writes i / kRounds to parameter i % kParams, so each parameter's value keeps
            // changing while blocks run.
            host.setParameter(i % shellProbe::kParams, static_cast<float>(i) / kRounds);
            host.getParameter(i % shellProbe::kParams);
            host.parameterDisplay(i % shellProbe::kParams);
        }
    });
    audio.join();
    automation.join();

    // One more block after both threads have joined, so the probe writes the parameters' final
    // values into output channel 0, starting at index kFirstParam.
    host.processReplacing(64);
    for (int32_t i = 0; i < shellProbe::kParams; ++i) {
        // The expected value comes from the final pass over the parameters: round kRounds -
        // kParams + i, which stored (kRounds - kParams + i) / kRounds.
        const int last = kRounds - shellProbe::kParams + i;
        EXPECT_EQ(host.output(0)[static_cast<std::size_t>(shellProbe::kFirstParam + i)],
                  static_cast<float>(last) / kRounds);
    }
}

// Host callback that answers the version query with kVstVersion and returns 0 for every other
// opcode.
intptr_t versionOnlyHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Process-wide data that must be built whenever an instance lives, and only then.
class SharedData : public kavoVSTProcessWork {
public:
    // A call while the data is still built means two builds without a release between them.
    void firstInstance() override {
        if (built) ++faults; // built twice without a release between
        built = true;
        ++builds;
    }
    // Releasing data that is not built is a fault; the bool argument is not used here.
    void lastInstance(bool) override {
        if (!built) ++faults;
        built = false;
    }
    // Atomic because four threads create and destroy instances on the same object.
    std::atomic<bool> built{false};
    std::atomic<int> builds{0};
    std::atomic<int> faults{0};
};

TEST(ShellThreads, InstancesBuiltAndDestroyedTogetherAlwaysFindTheSharedDataBuilt) {
    SharedData shared;
    std::atomic<int> missing{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                auto* instance =
                    new kavoVSTInstrument(versionOnlyHost, 1, 1, 0, 2, "Kestrova", "Threads", 0, 1, &shared);
                // Read right after construction while other threads may be deleting theirs; a miss
                // means the data was released while this instance was alive.
                if (!shared.built) ++missing;
                delete instance;
            }
        });
    for (std::thread& host : hosts)
        host.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(shared.faults, 0);
    EXPECT_FALSE(shared.built);
    // At least one build; there may be more, since the data can be released and rebuilt whenever
    // every thread is between instances.
    EXPECT_GE(shared.builds, 1);
    EXPECT_EQ(kavoVSTGetNumInstances(), 0);
}

} // namespace
