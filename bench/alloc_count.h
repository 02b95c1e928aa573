// Heap allocation counters for the benchmarks: every operator new and every malloc of the process.
#pragma once

#include <cstdint>

// Calls of the global operator new (all forms) since the program started.
uint64_t newCalls();
// Calls of malloc, calloc and realloc since the program started, C++ and C libraries alike
// (operator new goes through malloc, so it is counted here too).
uint64_t mallocCalls();
