// Replaces the global operator new/delete and glibc's malloc family with counting ones.
#include "alloc_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {

// The terminal benchmark has a reader thread; it does not allocate, but the counts stay exact.
std::atomic<uint64_t> newCount{0};
std::atomic<uint64_t> mallocCount{0};

void* countedNew(size_t size)
{
    newCount.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) std::abort();  // the game has no way to go on without memory
    return p;
}

}  // namespace

uint64_t newCalls() { return newCount.load(std::memory_order_relaxed); }
uint64_t mallocCalls() { return mallocCount.load(std::memory_order_relaxed); }

extern "C" {
void* malloc(size_t size)
{
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(size_t size) { return countedNew(size); }
void* operator new[](size_t size) { return countedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return countedNew(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return countedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
