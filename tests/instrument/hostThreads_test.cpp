// The instrument under the threads a host runs at once: blocks with notes on the audio thread while
// the host's own thread saves and restores the chunk, renames the program, changes parameters,
// asks for their texts, sends vendor commands, and suspends to change the sample rate; and a host
// driving one instance while another rebuilds the process's host automation map. These tests also
// build in the ThreadSanitizer tree.
#include "framework/core/kavoStr.h"
#include "instrument/files/automationMap.h"
#include "instrument/state/paramSpace.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineCallRecorder.h"
#include "tests/support/renderHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The instance's lock, which the shell takes for every block.
struct tShellLock : Ondrix {
    static kavoSyncCritical& of(Ondrix& instance) { return instance.*(&tShellLock::instanceLock); }
};

// The block's events, its players' notes and its removal of finished voices run in forms that take
// no lock: they rely on the block holding the instance lock and syncConfig from its first event
// to its last sample, so that a note of the editor's thread, which takes both, waits for the end.
TEST(HostThreads, NoOtherThreadEntersTheBlocksLocksBetweenItsEvents) {
    tRenderHarness h{tRenderSetup{.sampleRate = 48000.0, .blockSize = 64}};
    ASSERT_TRUE(h.built()) << h.error();
    h.engine().stateLive.chan[0].on = true;
    tEngineCallRecorder calls;
    int looks = 0;
    int takenElsewhere = 0;
    calls.onSeq = [&](Ondrix& instance, int chan, int) {
        if (chan != 0) return;
        ++looks;
        std::thread other([&] {
            for (kavoSyncCritical* lock : {&tShellLock::of(instance), &syncConfig.lock()})
                if (lock->tryEnter()) {
                    ++takenElsewhere;
                    lock->leave();
                }
        });
        other.join();
    };
    h.midi(20, 0x90, 60, 100);
    h.midi(40, 0x80, 60, 0);
    h.render(64);
    calls.onSeq = nullptr;
    EXPECT_EQ(looks, 6); // 0-16, 16-20, 20-36, 36-40, 40-56, 56-64
    EXPECT_EQ(takenElsewhere, 0);
}

TEST(HostThreads, BlocksRaceEveryRequestOfTheHostsOwnThread) {
    tRenderHarness h{tRenderSetup{.sampleRate = 44100.0, .blockSize = 256}};
    ASSERT_TRUE(h.built()) << h.error();
    InProcessHost& host = h.host();
    const std::vector<uint8_t> saved = host.getChunk();
    ASSERT_FALSE(saved.empty());

    constexpr int kRounds = 300;
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        for (int i = 0; i < kRounds * 4; ++i) {
            const auto key = static_cast<uint8_t>(48 + i % 24);
            host.sendMidi({{0, 0x90, key, 100}, {100, 0x80, key, 0}, {5, 0x99, 36, 100}});
            host.processReplacing(i % 3 == 0 ? 33 : 256);
            for (int k = 0; k < 4; ++k)
                for (int s = 0; s < 33; ++s)
                    if (!std::isfinite(host.output(k)[static_cast<std::size_t>(s)])) finite = false;
        }
    });
    std::thread ui([&] {
        char name[] = "Raced";
        for (int i = 0; i < kRounds; ++i) {
            switch (i % 6) {
            case 0:
                host.setChunk(saved, i % 12 == 0);
                break;
            case 1:
                (void)host.getChunk(i % 2 != 0);
                break;
            case 2:
                host.dispatch(effSetProgramName, 0, 0, name);
                (void)host.programName();
                break;
            case 3:
                h.engine().setParam(prm::chanIndex(0, prm::commonFirst + i % prm::numCommon),
                                    static_cast<float>(i % 7) / 6.0f);
                (void)host.parameterDisplay(i % 128);
                (void)host.parameterName(i % 128);
                break;
            case 4:
                host.dispatch(effVendorSpecific, vstFourCC('h', 'o', 's', 't'),
                              vstFourCC('a', 'n', 'o', 'f'));
                host.dispatch(effVendorSpecific, vstFourCC('h', 'o', 's', 't'), vstFourCC('p', 'o', 'l', 'y'),
                              nullptr, 16.0f);
                break;
            default:
                host.suspend();
                host.dispatch(effSetSampleRate, 0, 0, nullptr, i % 12 == 5 ? 48000.0f : 44100.0f);
                host.resume();
                break;
            }
        }
    });
    audio.join();
    ui.join();
    EXPECT_TRUE(finite);

    // Afterwards the instance still plays, and its chunk is still whole.
    host.sendMidi({{0, 0x90, 60, 100}});
    host.processReplacing(256);
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b) {
        host.sendMidi({});
        host.processReplacing(256);
        for (int s = 0; s < 256; ++s)
            peak = std::max(peak, std::fabs(host.output(0)[static_cast<std::size_t>(s)]));
    }
    EXPECT_GT(peak, 1e-3f);
    EXPECT_EQ(host.getChunk().size(), saved.size());
}

// Two instances of one process, each on its own audio thread at its own rate, share the process's
// tables, banks and configuration.
TEST(HostThreads, TwoInstancesPlayOnTwoAudioThreadsAtOnce) {
    tRenderHarness first{tRenderSetup{.sampleRate = 44100.0, .blockSize = 256}};
    ASSERT_TRUE(first.built()) << first.error();
    tEngineInstance second;
    ASSERT_TRUE(second.built()) << second.error();
    second.host.start(96000.0f, 128);

    std::atomic<bool> finite{true};
    const auto play = [&finite](InProcessHost& host, int32_t frames) {
        for (int i = 0; i < 250; ++i) {
            const auto key = static_cast<uint8_t>(40 + i % 40);
            host.sendMidi({{0, 0x90, key, 100},
                           {frames / 2, 0x80, key, 0},
                           {1, 0x99, 38, 90},
                           {2, 0xB0, 1, static_cast<uint8_t>(i % 128)}});
            host.processReplacing(frames);
            for (int k = 0; k < 4; ++k)
                for (int32_t s = 0; s < frames; ++s)
                    if (!std::isfinite(host.output(k)[static_cast<std::size_t>(s)])) finite = false;
        }
    };
    std::thread a([&] { play(first.host(), 256); });
    std::thread b([&] { play(second.host, 128); });
    std::thread ui([&] {
        for (int i = 0; i < 80; ++i) {
            first.engine().setParam(prm::chanIndex(i % 16, prm::commonFirst + 1),
                                    static_cast<float>(i % 5) / 4.0f);
            second.host.setChunk(first.host().getChunk());
        }
    });
    a.join();
    b.join();
    ui.join();
    EXPECT_TRUE(finite);
}

// Two complete host maps over the same 128 parameters (the step volumes of channels 2 and 3),
// each at other slots: slot s drives parameter s of the list in the first map and parameter s + 1
// in the second. A value that lands on neither of a slot's two came through a map half built.
int wholeMapParam(int map, int slot) {
    const int k = (slot + map) % numHostParams;
    return prm::chanIndex(1 + k / prm::laneSteps, prm::laneFirst + 2 * (k % prm::laneSteps) + 1);
}

int wholeMapSlot(int map, int index) {
    for (int slot = 0; slot < numHostParams; ++slot)
        if (wholeMapParam(map, slot) == index) return slot;
    return -1;
}

TEST(HostThreads, AHostMeetsOnlyWholeAutomationMapsWhileAnotherInstanceLoadsThem) {
    tRenderHarness loader{tRenderSetup{.sampleRate = 44100.0, .blockSize = 256}};
    ASSERT_TRUE(loader.built()) << loader.error();
    tEngineInstance driven;
    ASSERT_TRUE(driven.built()) << driven.error();
    driven.host.start(44100.0f, 256);

    kavoStr files[2];
    for (int map = 0; map < 2; ++map) {
        const auto maps = std::make_unique<tAutomationMaps>();
        for (int slot = 0; slot < numHostParams; ++slot)
            maps->prm[slot] = wholeMapParam(map, slot) + 1;
        files[map] = loader.engine().getPathUser() + (map == 0 ? "first.atm" : "second.atm");
        ASSERT_EQ(writeAutomationFile(files[map], *maps), 0);
    }
    ASSERT_EQ(loader.engine().importAutomationATM(files[0]), 0);

    std::atomic<bool> driving{true};
    std::atomic<int> loads{0};
    std::thread load([&] {
        for (int i = 1; driving; ++i) {
            loader.engine().importAutomationATM(files[i % 2]);
            ++loads;
        }
    });

    // Every value is new, so that finding it on a parameter shows that it landed there.
    Ondrix& engine = driven.engine();
    InProcessHost& host = driven.host;
    int hostMisses = 0, editorMisses = 0, editorUnreported = 0;
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        for (int slot = 0; slot < numHostParams; ++slot) {
            const float value = static_cast<float>(round * numHostParams * 2 + slot * 2 + 1) / 8192.0f;
            // The host's automation of a slot lands on the parameter one whole map gives it.
            host.setParameter(slot, value);
            if (engine.getParam(wholeMapParam(0, slot)) != value &&
                engine.getParam(wholeMapParam(1, slot)) != value)
                ++hostMisses;

            // The editor's change of a parameter that both maps give a slot lands on that parameter
            // and reaches the host as a change of one of its two slots.
            const int index = wholeMapParam(0, slot);
            const float edited = value + 1.0f / 8192.0f;
            host.clearRecord();
            engine.setParamAutomated(index, edited);
            if (engine.getParam(index) != edited) ++editorMisses;
            const std::vector<InProcessHost::Automation> told = host.automation();
            if (told.size() != 1 || told[0].value != edited ||
                (told[0].index != wholeMapSlot(0, index) && told[0].index != wholeMapSlot(1, index)))
                ++editorUnreported;
        }
    }
    driving = false;
    load.join();

    EXPECT_GT(loads, 2);
    EXPECT_EQ(hostMisses, 0);
    EXPECT_EQ(editorMisses, 0);
    EXPECT_EQ(editorUnreported, 0);
}

} // namespace
