// A host that calls exit while its audio thread is inside a block: the static destructors of the
// program run under that thread, and the block goes on afterwards. Whatever a block touches must
// outlive them. In an executable of its own: the object that holds the audio thread back is built
// before every other static object of the program, so that it is destroyed after all of them.
#include "framework/shell/kavoVST.h"
#include "instrument/engineCallHook.h"
#include "instrument/syncConfig.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <type_traits>

namespace {

// Where the audio thread stands; trivially destructible, so that no destructor ever touches it.
enum tStage : int { idle, insideBlock, released, blockDone };
constinit std::atomic<int> stage{idle};

void moveTo(int next) {
    stage.store(next);
    stage.notify_all();
}

void waitFor(int wanted) {
    for (int now = stage.load(); now != wanted; now = stage.load())
        stage.wait(now);
}

// Holds the audio thread at the note-on, with the instance lock and syncConfig held, until the
// program's last static destructor lets it go.
class tHoldingHook final : public tEngineCallHook {
public:
    void seq(Ondrix&, int, int) override {}
    void melody(Ondrix&, int, float**, int, float**, float**) override {}
    void drum(Ondrix&, int, float**, int, float**, float**) override {}
    void midi(Ondrix&, int, int type, int, int) override {
        if (type != 0x90) return;
        moveTo(insideBlock);
        waitFor(released);
    }
    void sysEx(Ondrix&, const uint8_t*, std::size_t) override {}
};
constinit tHoldingHook holdingHook;

// Destroyed after every other static object of the program: lets the held block go on and waits
// until it is over, as when the host's exit wins the race against its own audio thread.
struct tReleaseAtLastExit {
    ~tReleaseAtLastExit() {
        if (stage.load() != insideBlock) return;
        moveTo(released);
        waitFor(blockDone);
    }
};
__attribute__((init_priority(101))) tReleaseAtLastExit releaseAtLastExit;

// The locks that every block and every instance take are objects without a destructor: none is
// registered to run at exit.
static_assert(std::is_trivially_destructible_v<decltype(syncConfig)>);
static_assert(std::is_trivially_destructible_v<decltype(kavoVSTSyncCS)>);

using ExitDuringBlock = EngineTest;

TEST_F(ExitDuringBlock, BlockFinishesAfterEveryStaticDestructorWithoutAReport) {
    InProcessHost& host = instance->host;
    host.start();
    // The sanitizers end the child with a report and a failing status on any use of a destroyed
    // object.
    EXPECT_EXIT(
        {
            setEngineCallHook(&holdingHook);
            std::thread audio([&host] {
                host.sendMidi({{0, 0x90, 60, 100}});
                host.processReplacing(256);
                moveTo(blockDone);
            });
            audio.detach();
            // A block that never reached the hook would leave nothing to test.
            for (int now = stage.load(); now == idle; now = stage.load())
                stage.wait(now);
            if (stage.load() != insideBlock) std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
