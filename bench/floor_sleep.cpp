// The floor of an idle frame loop: wakes at every 10 ms deadline and does nothing else.
//
// Measured beside the game by measure_idle.py: what a program that only keeps time at 100 frames a
// second costs the processor. Runs until a signal ends it.
#include <ctime>

int main()
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        deadline.tv_nsec += 10000000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_nsec -= 1000000000;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
}
