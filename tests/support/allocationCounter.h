#pragma once

// Counts the program's heap allocations while counting is on. allocationCounter.cpp replaces the
// global allocation functions, so it is linked only into executables of their own (the allocation
// tests, the voice benchmark), never beside other tests.

#include <atomic>

extern std::atomic<bool> countAllocations;
extern std::atomic<long> allocationCount;
