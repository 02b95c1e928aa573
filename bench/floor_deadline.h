// The floors' pacing: a sleep to each 10 ms deadline on the monotonic clock, nothing else.
#pragma once

#include <ctime>

// Moves `deadline` on by 10 ms and sleeps until it (an absolute time, so no drift builds up).
inline void sleepToNextDeadline(timespec& deadline)
{
    deadline.tv_nsec += 10000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}
