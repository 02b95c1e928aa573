// The millisecond clock on the monotonic system clock, and a nap that wakes on time (the terminal
// guard's sleep, which also keeps an eye on the terminal while the game plays on one).
#include "platform/clock.h"

#include <ctime>

#include "console/curses/terminal_guard.h"

uint32_t tickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void napUntil(uint32_t target)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t nowNs = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    uint32_t nowMs = static_cast<uint32_t>(nowNs / 1000000u);
    uint32_t ahead = target - nowMs;  // wraps like the count
    if (ahead == 0 || ahead > 1000) return;
    // Wake at the start of the target millisecond, not a whole millisecond late.
    uint64_t wakeNs = (nowNs / 1000000u + ahead) * 1000000u;
    timespec wake{static_cast<time_t>(wakeNs / 1000000000u), static_cast<long>(wakeNs % 1000000000u)};
    guardSleepUntil(wake);
}
