// The host suspends and resumes the skinned editor's plug-in on a thread of its own while the
// user-interface thread idles: the views are touched on the user-interface thread only. Also built
// into the ThreadSanitizer tree.
#include "tests/support/editorHarness.h"
#include "tests/support/guiHarness.h"
#include "tests/support/logLines.h"
#include "tests/support/skinnedTestEditor.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace VSTGUI;

// Records on which threads it lost the focus.
class tFocusProbe : public CView {
public:
    using CView::CView;
    void looseFocus() override { losers.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id> losers;
};

TEST(SkinnedEditorThreads, SuspendFromTheHostsThreadDropsTheFocusAtTheNextIdle) {
    tLogLines log;
    tNullPlatformScope platform;
    tEditorHost host;
    ASSERT_TRUE(host.loadEffect(&SkinnedTestSynth::build));
    host.start();
    tSkinnedTestEditor* editor = SkinnedTestSynth::editorOf(host.plugin());
    tFocusProbe* probe = nullptr;
    editor->onOpen = [&](tSkinnedTestEditor& ed) { probe = ed.add(new tFocusProbe(CRect(0, 500, 40, 540))); };
    int parent = 0;
    ASSERT_TRUE(editor->open(&parent));
    editor->idle();
    CFrame* frame = editor->getFrame();

    // One suspend on its own: nothing happens to the view until the user-interface thread idles.
    frame->setFocusView(probe);
    std::thread([&] { host.suspend(); }).join();
    EXPECT_EQ(editor->suspends.load(), 1);
    EXPECT_TRUE(probe->losers.empty());
    EXPECT_EQ(frame->getFocusView(), probe);
    editor->idle();
    ASSERT_EQ(probe->losers.size(), 1u);
    EXPECT_EQ(probe->losers[0], std::this_thread::get_id());
    EXPECT_EQ(frame->getFocusView(), nullptr);

    // Many, while this thread idles and keeps giving the probe the focus back.
    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::thread hostThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            host.resume();
            host.suspend();
        }
        done = true;
    });
    while (!done.load()) {
        frame->setFocusView(probe);
        editor->idle();
    }
    hostThread.join();
    editor->idle();
    EXPECT_EQ(editor->suspends.load(), 1 + kRounds);
    EXPECT_EQ(editor->resumes.load(), 1 + kRounds);
    for (const std::thread::id& loser : probe->losers)
        EXPECT_EQ(loser, std::this_thread::get_id());
}

} // namespace
