// The millisecond clock on Windows: the performance counter in whole milliseconds, 32 bits, wrapping.
// GetTickCount would do the same in steps of the system timer, 10 to 16 ms, too coarse for 10 ms frames.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "system/clock.h"

uint32_t tickCount()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    // In two parts, so that the product never overflows however long the system has run.
    const int64_t whole = counter.QuadPart / frequency.QuadPart, rest = counter.QuadPart % frequency.QuadPart;
    return static_cast<uint32_t>(whole * 1000 + rest * 1000 / frequency.QuadPart);
}
