// The audio thread allocates nothing: every heap allocation of the process goes through the
// replaced allocation functions below, which count those made while a block runs.
#include "framework/shell/kavoVSTParamQueue.h"
#include "platform/vst24/AEffEditor.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Atomics, because the replaced operators below run on whatever thread allocates, the audio thread
// included, and the counter is read from the test thread.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Every replaced operator new comes here. It counts one allocation while counting is set, turns
// size 0 into 1 so each call returns its own pointer, and uses posix_memalign only for alignments
// above max_align_t, since malloc already meets any alignment up to that. It returns nullptr on
// failure.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* memory = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&memory, alignment, size) != 0) memory = nullptr;
    } else {
        memory = std::malloc(size);
    }
    return memory;
}

} // namespace

// The throwing forms turn a null result into std::bad_alloc; the nothrow forms below return it
// unchanged.
void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = allocate(size, static_cast<std::size_t>(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* memory = allocate(size, static_cast<std::size_t>(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
// Each delete form goes to free, which accepts memory from both malloc and posix_memalign, so the
// size and alignment arguments are not needed.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace {

// An editor whose queue only counts: the block's notifications still go out, without the
// recorder's own allocations.
class tCountingEditor final : public AEffEditor, public kavoVSTParamQueue {
public:
    // Only counts, so the notifications a block sends cost no allocation of their own.
    void addParamChange(int, void*) override { ++changes; }
    long changes = 0;
};

using BlockAllocation = EngineTest;

TEST_F(BlockAllocation, ABlockWithoutEventsAllocatesNothing) {
    // The counter must see the allocations it is meant to catch.
    counting = true;
    // Before the real test, checks that the counter works: creating a vector with new allocates at
    // least once.
    delete new std::vector<int>(4);
    counting = false;
    // exchange(0) reads the count and clears it in one step.
    ASSERT_GE(allocations.exchange(0), 1);

    Ondrix& e = engine();
    AEffEditor* recorder = e.getEditor();
    auto* editor = new tCountingEditor;
    e.setEditor(editor);
    // The old editor is deleted only after setEditor has swapped it out, so the engine no longer
    // holds a pointer to it.
    delete recorder;

    instance->host.start(48000.0f, 512);
    // Everything on: all channels, both sends with their effects, detection passes.
    for (tChanState& chan : e.stateLive.chan)
        chan.on = true;
    e.stateLive.chan[9].mode = 1;
    e.stateLive.chan[3].outputBus = 1;
    for (int k = 0; k < 2; ++k) {
        tSFX& slot = e.stateLive.sfx[k];
        slot.on = true;
        // The send slots must already hold their effects, so that no effect is created inside a
        // measured block.
        ASSERT_NE(slot.effect, nullptr);
    }
    e.stateLive.masterVolume = 1.0f;
    e.detectMode = true;

    AEffect* plugin = instance->host.effect();
    std::vector<std::vector<float>> buffers(4, std::vector<float>(512));
    float* outputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    // The warm-up block runs outside the count.
    plugin->processReplacing(plugin, nullptr, outputs, 512); // warm-up

    // Several block lengths, up to the 512 frames the host was started with.
    for (const int32_t frames : {1, 16, 17, 512}) {
        SCOPED_TRACE(frames);
        const long changesBefore = editor->changes;
        allocations = 0;
        counting = true;
        plugin->processReplacing(plugin, nullptr, outputs, frames);
        // Both the replacing and the accumulating entry points run on the same buffers inside the
        // counted region.
        plugin->process(plugin, nullptr, outputs, frames);
        counting = false;
        EXPECT_EQ(allocations.load(), 0);
        // The editor's count must rise, which shows the block did send notifications and that the
        // zero allocation count is not just a sign that nothing was reported.
        EXPECT_GT(editor->changes, changesBefore);
    }
}

} // namespace
