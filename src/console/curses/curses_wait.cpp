// The curses console's frame wait: a sleep to the start of the target millisecond through the terminal
// guard, which now and then waits on the terminal instead and ends the game on a hang-up.
#include <ctime>

#include "console/console.h"
#include "system/clock.h"
#include "system/posix/terminal_guard.h"

void waitUntil(uint32_t target)
{
    // The system's millisecond first, then the count: should a millisecond pass between the two readings,
    // the wake comes a millisecond early, and the frame's pacing simply waits once more.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint32_t ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) return;
    const uint64_t nowMs =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Wake at the start of the target millisecond, not a whole millisecond late.
    const uint64_t wakeNs = (nowMs + ahead) * 1000000u;
    const timespec wake{static_cast<time_t>(wakeNs / 1000000000u), static_cast<long>(wakeNs % 1000000000u)};
    guardSleepUntil(wake);
}
