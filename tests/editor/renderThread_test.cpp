// The editor beside a render thread that runs blocks back to back, as an offline bounce, a
// freewheeling host or an overloaded machine does: the thread takes the instance lock again as
// soon as a block lets it go. Every engine call of the editor must still get its turn after the
// block that runs. These tests also build in the ThreadSanitizer tree.
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(EditorBesideRendering, EveryEngineCallOfTheEditorWaitsAboutOneBlockWhileBlocksRunBackToBack) {
    tEditorHarness ed;
    ASSERT_TRUE(ed.ready()) << ed.error();
    ed.closeWindow();
    InProcessHost& host = ed.host();
    Ondrix& engine = ed.engine();

    // Generous for a loaded machine: a block of 64 frames takes far less, even under a sanitizer.
    constexpr double kLongestWaitMs = 50.0;
    // The render thread stops by itself when one call of the editor has not come back for this
    // long, so that an editor that never gets the lock fails the test rather than hanging it.
    constexpr auto kStuckAfter = std::chrono::seconds(10);

    std::atomic<bool> editorDone{false};
    std::atomic<int> editorCalls{0};
    std::atomic<bool> renderGaveUp{false};
    std::atomic<int> blocks{0};
    std::thread render([&] {
        int callsSeen = -1;
        Clock::time_point seenAt = Clock::now();
        for (int i = 0; !editorDone; ++i) {
            if (editorCalls != callsSeen) {
                callsSeen = editorCalls;
                seenAt = Clock::now();
            } else if (Clock::now() - seenAt > kStuckAfter) {
                renderGaveUp = true;
                break;
            }
            // A chord now and then keeps voices playing, as a song does.
            const auto key = static_cast<uint8_t>(48 + i / 16 % 24);
            if (i % 16 == 0)
                host.sendMidi(
                    {{0, 0x90, key, 100}, {1, 0x91, static_cast<uint8_t>(key + 4), 90}, {2, 0x99, 38, 100}});
            else if (i % 16 == 8)
                host.sendMidi({{0, 0x80, key, 0}, {1, 0x81, static_cast<uint8_t>(key + 4), 0}});
            else
                host.sendMidi({});
            host.processReplacing(64);
            ++blocks;
        }
    });
    while (blocks < 20)
        std::this_thread::yield();

    // The host's calls: the open, then 200 idles, the first of which rebuilds every page. Between
    // two idles the editor's thread reads the engine ten times, each one lock's wait.
    const int volume = prm::chanIndex(0, prm::chanVolume);
    double longestRead = 0.0;
    const auto timed = [&](auto call) {
        const Clock::time_point start = Clock::now();
        call();
        ++editorCalls;
        return millisecondsSince(start);
    };
    bool opened = false;
    timed([&] { opened = ed.openWindow(); });
    for (int i = 0; i < 200; ++i) {
        timed([&] { ed.idle(); });
        for (int read = 0; read < 10; ++read)
            longestRead = std::max(longestRead, timed([&] { (void)engine.getParam(volume); }));
    }
    const int blocksBeside = blocks;
    editorDone = true;
    render.join();

    EXPECT_TRUE(opened);
    // Every call came back while the blocks still ran: none waited for them to stop.
    EXPECT_FALSE(renderGaveUp);
    EXPECT_GT(blocksBeside, 40);
    EXPECT_LT(longestRead, kLongestWaitMs);
}

} // namespace
