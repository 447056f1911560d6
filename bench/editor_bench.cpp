// The instrument editor's costs as a host meets them, on the kit's image frame: every redraw goes
// into the frame's back buffer, a plain cairo image surface, and nothing is recorded on the way.
// The default sound set and the generated default skin lie in a temporary folder. The figures:
//   BM_InstanceOpen            the host's open request of a fresh instance whose editor never opens;
//   BM_EditorOpen/percent      from a fresh, resumed instance: the editor's window opened at the
//                              interface scale, then idle calls until the first complete picture
//                              (the editor's queue empty and an idle that draws nothing);
//   BM_EditorIdle/nothing      one idle call of an open editor with nothing changed;
//   BM_EditorIdle/meters       one idle call with the 16 channel meters moving;
//   BM_EditorIdleX11/nothing   as BM_EditorIdle/nothing in a real X window (only with a display).
// The open cases run on wall time (what a user waits for), with the open's CPU time on all threads
// as open_cpu_ms; the idle cases run on CPU time.
#include "editor/Ondrix_Editor.h"
#include "framework/core/kavoLog.h"
#include "instrument/Ondrix.h"
#include "instrument/editorLink.h"
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/IPlatformFrame.h"
#include "platform/gui/imagePlatformFrame.h"
#include "platform/gui/x11PlatformFrame.h"
#include "platform/os/osScreens.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/tempFolder.h"
#include "tools/skingen/skinWriter.h"
#include "tools/soundset/soundSet.h"

#include "bench/benchHost.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlock = 512;
// Idle calls that end an open's wait for its picture at the latest.
constexpr int kMostIdles = 32;

// The sound set and the skin stay in one temporary folder for the whole run; the instances' log
// lines stay out of the figures. A screen large enough for 300 % lets every scale through.
void prepareFolders() {
    static bool done = false;
    if (done) return;
    done = true;
    static tTempFolder folders;
    _logSetSink([](const char*) {});
    const std::string app = folders.file("app/Kestrova/Ondrix");
    std::string failed;
    if (writeSoundSet(app, &failed) != 0 || writeSkin(app + "/skins", skinImages(), &failed) != 0) {
        std::fprintf(stderr, "cannot write the sound set or skin: %s\n", failed.c_str());
        std::abort();
    }
    osSetSingleScreen(3840, 2160);
    setEditorFactory(&makeOndrixEditor);
}

// One instance as a host holds it, opened and resumed, with the editor factory installed.
class tEditorRig {
public:
    explicit tEditorRig(int percent = 100) {
        prepareFolders();
        if (!host.loadLinked(&vstEnterPlugin, "Ondrix")) {
            std::fprintf(stderr, "%s\n", host.error().c_str());
            std::abort();
        }
        host.dispatch(effOpen);
        host.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
        host.dispatch(effSetBlockSize, 0, kBlock);
        host.dispatch(effMainsChanged, 0, 1);
        const auto scale = static_cast<uint32_t>(percent);
        tConfig now;
        engine().getConfigValue(&now);
        if (now.uiScale != scale)
            engine().changeConfigValue([scale](tConfig& config) { config.uiScale = scale; });
    }
    ~tEditorRig() {
        host.dispatch(effEditClose);
        host.unload();
    }

    Ondrix& engine() { return *static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object)); }
    Ondrix_Editor& editor() { return *dynamic_cast<Ondrix_Editor*>(engine().editor); }

    bool open(void* parent) { return host.dispatch(effEditOpen, 0, 0, parent) == 1; }
    void idle() { host.dispatch(effEditIdle); }

    tBenchHost host;
};

// The shown areas of the rig's image frame.
VSTGUI::CImagePlatformFrame& imageFrame(tEditorRig& rig) {
    return *static_cast<VSTGUI::CImagePlatformFrame*>(rig.editor().getFrame()->getPlatformFrame());
}

// Idle calls until the queue is empty and one idle shows nothing new; how many it took.
int idleUntilComplete(tEditorRig& rig) {
    VSTGUI::CImagePlatformFrame& frame = imageFrame(rig);
    for (int idles = 1; idles <= kMostIdles; ++idles) {
        const int shown = frame.shownCount();
        rig.idle();
        if (rig.editor().getPendingParamChanges() == 0 && frame.shownCount() == shown) return idles;
    }
    return kMostIdles;
}

class tImageFrames {
public:
    tImageFrames() : previous(VSTGUI::setPlatformFrameFactory(&VSTGUI::createImagePlatformFrame)) {}
    ~tImageFrames() { VSTGUI::setPlatformFrameFactory(previous); }

private:
    VSTGUI::PlatformFrameFactory previous;
};

int parentWindow = 0;

void BM_InstanceOpen(benchmark::State& state) {
    prepareFolders();
    for (auto _ : state) {
        tBenchHost host;
        const auto start = std::chrono::steady_clock::now();
        if (!host.loadLinked(&vstEnterPlugin, "Ondrix")) std::abort();
        host.dispatch(effOpen);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        host.unload();
    }
}
BENCHMARK(BM_InstanceOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// The CPU time of every thread of the process so far, in seconds.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_EditorOpen(benchmark::State& state) {
    tImageFrames frames;
    int idles = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        tEditorRig rig(static_cast<int>(state.range(0)));
        const double cpuStart = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!rig.open(&parentWindow)) std::abort();
        idles = idleUntilComplete(rig);
        const auto end = std::chrono::steady_clock::now();
        cpu += processSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["idles"] = idles;
    // The open's CPU time on all threads (the decoding threads too), which a busy machine
    // stretches far less than the wall time.
    state.counters["open_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditorOpen)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// An open editor settled on its first page; with `meters` the 16 channel meters get new values
// before every idle, as the audio thread queues them after every block.
void runIdle(benchmark::State& state, tEditorRig& rig, bool meters) {
    float level = 0.0f;
    for (auto _ : state) {
        if (meters) {
            level = level > 0.9f ? 0.1f : level + 0.05f;
            for (int ch = 0; ch < 16; ++ch)
                rig.engine().sendParamChange(evChanLevel + ch, level);
        }
        rig.idle();
    }
}

void BM_EditorIdle(benchmark::State& state) {
    tImageFrames frames;
    tEditorRig rig;
    if (!rig.open(&parentWindow)) std::abort();
    idleUntilComplete(rig);
    VSTGUI::CImagePlatformFrame& frame = imageFrame(rig);
    frame.clearShown();
    const bool meters = state.range(0) != 0;
    runIdle(state, rig, meters);
    state.counters["shown_per_idle"] =
        benchmark::Counter(frame.shownCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditorIdle)->ArgName("meters")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// In a real window when a display is there: a top-level window of the program's own is the parent.
void BM_EditorIdleX11(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    {
        const VSTGUI::PlatformFrameFactory previous =
            VSTGUI::setPlatformFrameFactory(&VSTGUI::createX11PlatformFrame);
        tEditorRig rig;
        if (!rig.open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)))) std::abort();
        for (int i = 0; i < kMostIdles; ++i)
            rig.idle();
        runIdle(state, rig, state.range(0) != 0);
        rig.host.dispatch(effEditClose);
        VSTGUI::setPlatformFrameFactory(previous);
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}
BENCHMARK(BM_EditorIdleX11)->ArgName("meters")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
