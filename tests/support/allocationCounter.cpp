// The replaced allocation functions of an executable that counts its heap allocations.
#include "tests/support/allocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// Relaxed atomics: allocations on any thread bump the count without ordering other memory.
// Counting starts switched off.
std::atomic<bool> countAllocations{false};
std::atomic<long> allocationCount{0};

namespace {

// Out of line, like release(): an optimising compiler that inlined them would pair the library's
// operator new with the free() below and warn.
[[gnu::noinline]] void* allocate(std::size_t size, std::size_t alignment = 0) {
    // Every form of operator new ends up here, nothrow and aligned ones included. While counting
    // is on, each call adds one before allocating, so a call that fails is counted too.
    if (countAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would turn into bad_alloc. Asking for
    // one byte keeps a zero-size new valid.
    if (size == 0) size = 1;
    void* memory = nullptr;
    // Alignments above max_align_t need posix_memalign, while malloc already honours smaller ones.
    // posix_memalign reports failure by its return value, not by the pointer.
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&memory, alignment, size) != 0) memory = nullptr;
    } else {
        memory = std::malloc(size);
    }
    return memory;
}

// Every delete form ends here. free() releases memory from both malloc and posix_memalign, so the
// sized and aligned variants can ignore their extra arguments.
[[gnu::noinline]] void release(void* memory) {
    std::free(memory);
}

} // namespace

// The throwing forms turn a null from allocate() into bad_alloc, and the nothrow forms return it
// as it is.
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
void operator delete(void* memory) noexcept {
    release(memory);
}
void operator delete[](void* memory) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
